/*
 * Tests the note-range tools of a song: transposition by section, tick range and key table,
 * velocity scaling, tempo change, and copying and removal of tick ranges, plus their refusals and
 * a check of the fast tools against the `literal::` versions. Each case builds a fresh song with
 * SongOf, notes the size of Log, runs one tool, then compares the event rows and only the log
 * lines that call added. Records are written as {delta, status, data...}, with channel index 0
 * shown as "channel: 1" in the log. The last two tests run random songs and real `.mid` files
 * through both implementations and compare every state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <random>

#include "LiteralNotes.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Control change record: status 0xB0 plus the 0-based channel, then controller number and value.
TEventTab Cc(int d, int number, int value, int ch = 0) {
    return {d, 0xB0 + ch, number, value};
}
// A positive delta places the song's end that many ticks after the last record; several removal
// and copy cases depend on whether that delta is kept or reset.
TEventTab Eot(int d = 0) {
    return {d, kEndOfTrack, 0};
}
// Meta marker: the third field is the byte count, then one field per character, cast through
// unsigned char so bytes above 127 do not turn negative.
TEventTab Marker(int d, const std::string& text) {
    TEventTab e{d, kMetaMarker, static_cast<int32_t>(text.size())};
    for (char c : text) e.push_back(static_cast<unsigned char>(c));
    return e;
}
// Tempo in microseconds per quarter, split big-endian into three data bytes; for example 500000 is
// 0x07A120 and becomes 7, 161, 32.
TEventTab Tempo(int d, int us) {
    return {d, kMetaTempo, 3, (us >> 16) & 0xFF, (us >> 8) & 0xFF, us & 0xFF};
}
// Reverses Tempo; it reads fields 3 to 5, so it only suits records that hold all three tempo
// bytes.
int TempoOf(const TEventTab& e) {
    return (e[3] << 16) | (e[4] << 8) | e[5];
}

// The lines a call added to the log.
Lines NewLines(const TMidi& song, std::size_t before) {
    // `before` must not exceed the current Log size; the copy starts at that index, so lines
    // present before the call are left out.
    return Lines(song.Log.begin() + static_cast<std::ptrdiff_t>(before), song.Log.end());
}

// Events non-empty, exactly one End of Track and it is last, no negative delta.
::testing::AssertionResult ListInvariants(const std::vector<TEventTab>& ev) {
    if (ev.empty()) return ::testing::AssertionFailure() << "empty list";
    for (std::size_t i = 0; i < ev.size(); ++i) {
        // Checked before reading field 1, so a record with fewer than two fields is reported
        // instead of being read out of bounds.
        if (ev[i].size() < 2) return ::testing::AssertionFailure() << "short record at " << i;
        if (ev[i][0] < 0) return ::testing::AssertionFailure() << "negative delta at " << i;
        // The two conditions must match: a record is an End of Track exactly when it is the last
        // one, which rejects both a missing End of Track and an extra one earlier in the list.
        if ((ev[i][1] == kEndOfTrack) != (i + 1 == ev.size()))
            return ::testing::AssertionFailure() << "End of Track misplaced at " << i;
    }
    return ::testing::AssertionSuccess();
}

// Message for a refused whole-song transposition; "SInt" is the range name the log uses for
// section -1, and channel 1 is channel index 0.
const std::string kRefusedWhole =
    "transposition wasn't done, pitch of notes outside the scale - section: SInt, channel: 1";

}  // namespace

// ---------------------------------------------------------------- transpositions

TEST(NoteRangeTranspose, Section) {
    // `result` is the return value of TransposeSection; an empty `after` means the events must
    // come out unchanged, and `log` lists only the lines this call adds.
    struct Case {
        const char* name;
        std::vector<TEventTab> song;
        int section, channel, high, low, interval;
        int result;
        std::vector<TEventTab> after;  // empty: unchanged
        Lines log;
    };
    // Channel 0 holds keys 40 and 72 and channel 1 holds key 90, so the channel-0 survey returns
    // 72 * 256 + 40. The lowest key can drop by at most 40, which is why -40 succeeds and -41 is
    // refused.
    const std::vector<TEventTab> span = {On(0, 40),    Off(10, 40),   On(0, 72), Off(10, 72),
                                         On(0, 90, 1), Off(5, 90, 1), Eot()};
    // Section 0 is "Main A", entered twice. "Verse" does not close it and "Main B" does, so keys
    // 61, 62 and 64 move while 60 (before it) and 63 (inside Main B) stay. The note offs of 61 and
    // 62, which lie in Main B, still move with their notes. Key 63 alone gives the section-1
    // survey 63 * 256 + 63.
    const std::vector<TEventTab> sections = {
        On(0, 60),  Marker(0, "Main A"), On(0, 61), Marker(10, "Verse"), On(0, 62),           Marker(10, "Main B"),
        Off(0, 61), Off(0, 62),          On(0, 63), Off(10, 63),         Marker(0, "Main A"), On(0, 64),
        Off(5, 64), Off(0, 60),          Eot()};
    // Return codes seen here: interval 0 gives the survey (highest key * 256 + lowest key), 127
    // means no matching note, -1 a refusal, and 0xEEEE a completed transposition.
    const Case cases[] = {
        {"interval 0 only surveys", span, -1, 0, 127, 0, 0, 72 * 256 + 40, {}, {}},
        {"no note in the key range", span, -1, 0, 30, 0, 5, 127, {}, {}},
        {"empty channel", span, -1, 5, 127, 0, 5, 127, {}, {}},
        {"refused above 127",
         {On(0, 120), Off(10, 120), On(0, 60), Off(10, 60), Eot()},
         -1,
         0,
         127,
         0,
         12,
         -1,
         {},
         {kRefusedWhole}},
        {"refused below 0", span, -1, 0, 127, 0, -41, -1, {}, {kRefusedWhole}},
        {"the lowest key may reach 0",
         span,
         -1,
         0,
         127,
         0,
         -40,
         0xEEEE,
         {On(0, 0), Off(10, 0), On(0, 32), Off(10, 32), On(0, 90, 1), Off(5, 90, 1), Eot()},
         {"transposition was done - range: SInt, channel: 1, notes from 0 thru 127"}},
        {"overlapping notes of one key, each note off once",
         {On(0, 60), On(10, 60), Off(10, 60), Off(10, 60), Eot()},
         -1,
         0,
         127,
         0,
         2,
         0xEEEE,
         {On(0, 62), On(10, 62), Off(10, 62), Off(10, 62), Eot()},
         {"transposition was done - range: SInt, channel: 1, notes from 0 thru 127"}},
        {"a moved note off is not taken by the key it moved to",
         {On(0, 60), On(10, 62), Off(10, 60), Off(10, 62), Eot()},
         -1,
         0,
         127,
         0,
         2,
         0xEEEE,
         {On(0, 62), On(10, 64), Off(10, 62), Off(10, 64), Eot()},
         {"transposition was done - range: SInt, channel: 1, notes from 0 thru 127"}},
        {"key range and channel",
         {On(0, 60), On(0, 70), On(0, 60, 1), Off(10, 60), Off(0, 70), Off(0, 60, 1), Eot()},
         -1,
         0,
         65,
         50,
         1,
         0xEEEE,
         {On(0, 61), On(0, 70), On(0, 60, 1), Off(10, 61), Off(0, 70), Off(0, 60, 1), Eot()},
         {"transposition was done - range: SInt, channel: 1, notes from 50 thru 65"}},
        {"stray and missing note offs",
         {Off(0, 60), On(10, 60), On(10, 61), Off(5, 61), Off(0, 5), Eot()},
         -1,
         0,
         127,
         0,
         3,
         0xEEEE,
         {Off(0, 60), On(10, 63), On(10, 64), Off(5, 64), Off(0, 5), Eot()},
         {"transposition was done - range: SInt, channel: 1, notes from 0 thru 127"}},
        {"a section, opened twice; note offs follow their notes out of it",
         sections,
         0,
         0,
         127,
         0,
         1,
         0xEEEE,
         {On(0, 60), Marker(0, "Main A"), On(0, 62), Marker(10, "Verse"), On(0, 63), Marker(10, "Main B"), Off(0, 62),
          Off(0, 63), On(0, 63), Off(10, 63), Marker(0, "Main A"), On(0, 65), Off(5, 65), Off(0, 60), Eot()},
         {"transposition was done - range: Main A, channel: 1, notes from 0 thru 127"}},
        {"survey of a section", sections, 1, 0, 127, 0, 0, 63 * 256 + 63, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongOf(c.song);
        const std::size_t before = song->Log.size();
        // The interval is passed as int8_t, so cases must stay within -128..127.
        EXPECT_EQ(song->TransposeSection(c.section, c.channel, c.high, c.low, static_cast<int8_t>(c.interval)),
                  c.result);
        EXPECT_EQ(Rows(song->Events), Rows(c.after.empty() ? c.song : c.after));
        EXPECT_EQ(NewLines(*song, before), c.log);
    }
}

// Absolute ticks: key 60 from 0 to 100, key 62 from 100 to 200, key 66 (channel 0, velocity 1)
// from 150 to 400, key 64 from 200 to 250. A range of 100..200 therefore moves 62 and 66 with
// their note offs but not 64, which starts at the end tick. The survey of 0..200 finds 60 and 66,
// and keys 61..65 find 62 and 64.
TEST(NoteRangeTranspose, TickRange) {
    // Notes at ticks 0, 100 and 200; the one at 150 ends at 400, outside the range.
    const std::vector<TEventTab> song0 = {
        On(0, 60), Off(100, 60), On(0, 62), On(50, 66, 0, 1), Off(50, 62), On(0, 64), Off(50, 64), Off(150, 66), Eot()};
    // No section field: TransposeRange takes a tick range and, as its last argument, the channel,
    // which is always 0 here.
    struct Case {
        const char* name;
        int start, end, high, low, interval;
        int result;
        std::vector<TEventTab> after;
        Lines log;
    };
    // Unlike TransposeSection, a refused range transposition returns 0xFFFF; for example 66 + 70 =
    // 136 lies above 127. Start after end is treated as an empty range and returns 127 like a
    // range without notes.
    const Case cases[] = {
        {"start included, end excluded",
         100,
         200,
         127,
         0,
         1,
         0xEEEE,
         {On(0, 60), Off(100, 60), On(0, 63), On(50, 67, 0, 1), Off(50, 63), On(0, 64), Off(50, 64), Off(150, 67),
          Eot()},
         {"transposition was done - range from: 100 thru: 200, channel: 1, notes from 0 thru 127"}},
        {"survey", 0, 200, 127, 0, 0, 66 * 256 + 60, {}, {}},
        {"survey of a key range", 0, 1000, 65, 61, 0, 64 * 256 + 62, {}, {}},
        {"empty range", 200, 100, 127, 0, 1, 127, {}, {}},
        {"refused",
         0,
         300,
         127,
         0,
         70,
         0xFFFF,
         {},
         {"transposition wasn't done, pitch of notes outside the scale - range from: 0 thru 300, channel: 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongOf(song0);
        const std::size_t before = song->Log.size();
        EXPECT_EQ(song->TransposeRange(c.start, c.end, c.high, c.low, static_cast<int8_t>(c.interval), 0), c.result);
        EXPECT_EQ(Rows(song->Events), Rows(c.after.empty() ? song0 : c.after));
        EXPECT_EQ(NewLines(*song, before), c.log);
    }
}

TEST(NoteRangeTranspose, Selective) {
    // One signed offset per key: key 60 moves up 2 and key 62 down 2, so the two keys swap. Each
    // note off must move once, by the offset of its own note, not again by the offset of the key
    // it landed on.
    std::vector<int8_t> swap(128, 0);
    swap[60] = 2;
    swap[62] = -2;
    // Only key 127 has a non-zero entry, so on channel 0 nothing moves, while on channel 2 the
    // note 127 would become 128 and the whole call is refused.
    std::vector<int8_t> up(128, 0);
    up[127] = 1;
    const std::vector<TEventTab> song0 = {On(0, 60),     On(10, 62),     Off(10, 60), Off(10, 62),
                                          On(0, 127, 2), Off(5, 127, 2), Eot()};
    struct Case {
        const char* name;
        int channel, highest;
        std::vector<int8_t> table;
        bool result;
        std::vector<TEventTab> after;
        Lines log;
    };
    // A refusal returns false and logs a line. A highest index of 126, or a 100-entry table with
    // highest index 127, also returns false but logs nothing.
    const Case cases[] = {
        {"keys swapped, each note off once",
         0,
         127,
         swap,
         true,
         {On(0, 62), On(10, 60), Off(10, 62), Off(10, 60), On(0, 127, 2), Off(5, 127, 2), Eot()},
         {"the selective transpositions was done - range: SInt, channel 1"}},
        {"a table entry 0 leaves the note",
         0,
         127,
         up,
         true,
         song0,
         {"the selective transpositions was done - range: SInt, channel 1"}},
        {"refused",
         2,
         127,
         up,
         false,
         song0,
         {"transposition wasn't done, pitch of notes outside the scale - section: SInt, channel: 3"}},
        {"highest index 126", 0, 126, swap, false, song0, {}},
        {"a table too short for its highest index", 0, 127, std::vector<int8_t>(100, 1), false, song0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongOf(song0);
        const std::size_t before = song->Log.size();
        EXPECT_EQ(song->TransposeSelective(-1, c.channel, c.highest, c.table), c.result);
        EXPECT_EQ(Rows(song->Events), Rows(c.after));
        EXPECT_EQ(NewLines(*song, before), c.log);
    }
}

// ---------------------------------------------------------------- velocity

TEST(NoteRangeVelocity, Scale) {
    struct Case {
        const char* name;
        // Each velocity becomes a note on of key 60 followed 10 ticks later by its note off.
        std::vector<int> velocities;  // of successive notes of key 60, channel 1
        int newMax, newMin;
        std::vector<int> expected;
    };
    // Velocities map linearly from the old span onto newMin..newMax, rounding halves to even. For
    // example 12 in 10..18 goes to 50 + 2 * 2 / 8 = 50.5, giving 50, and 16 gives 51.5, giving 52.
    // Equal spans shift instead, results are clamped to 1..127, and equal old velocities take the
    // middle, where (81 + 40) / 2 = 60.5 gives 60. A reversed target span flips the order.
    const Case cases[] = {
        {"span mapped", {20, 60, 100}, 80, 40, {40, 60, 80}},
        {"one value", {20, 60, 100}, 90, 90, {90, 90, 90}},
        {"equal spans shift", {20, 60, 100}, 110, 30, {30, 70, 110}},
        {"shift limited to 127", {50, 120}, 130, 60, {60, 127}},
        {"one value limited to 1", {50, 120}, 0, 0, {1, 1}},
        {"all alike go to the middle, halves to even", {60, 60}, 81, 40, {60, 60}},
        {"all alike, the other half", {60, 60}, 83, 40, {62, 62}},
        {"rounding halves to even", {10, 12, 16, 18}, 52, 50, {50, 50, 52, 52}},
        {"reversed target span", {20, 60, 100}, 40, 80, {80, 60, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TEventTab> ev;
        for (int v : c.velocities) {
            ev.push_back(On(0, 60, 0, v));
            ev.push_back(Off(10, 60));
        }
        ev.push_back(Eot());
        auto song = SongOf(ev);
        const std::size_t before = song->Log.size();
        song->ScaleVelocity(-1, 0, 127, 0, c.newMax, c.newMin);
        std::vector<int> got;
        for (const TEventTab& e : song->Events)
            if (e[1] == 0x90) {
                if (e[3] != 0) got.push_back(e[3]);
            }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(NewLines(*song, before),
                  Lines{"Velocity was modified - range: SInt, channel: 1, notes from 0 thru 127"});
    }
}

TEST(NoteRangeVelocity, TakesOnlyTheChannelSectionAndKeys) {
    auto song = SongOf({On(0, 60, 0, 20), Marker(0, "Main A"), On(0, 60, 0, 30), On(0, 70, 0, 50), On(0, 60, 1, 30),
                        Off(10, 60), Off(0, 70), Marker(0, "Main B"), On(0, 61, 0, 90), Off(5, 61), Eot()});
    const std::size_t before = song->Log.size();
    song->ScaleVelocity(0, 0, 65, 50, 100, 100);
    EXPECT_EQ(Rows(song->Events),
              Rows({On(0, 60, 0, 20), Marker(0, "Main A"), On(0, 60, 0, 100), On(0, 70, 0, 50), On(0, 60, 1, 30),
                    Off(10, 60), Off(0, 70), Marker(0, "Main B"), On(0, 61, 0, 90), Off(5, 61), Eot()}));
    // The statistics warn about the note of channel 2 that has no note off.
    EXPECT_EQ(NewLines(*song, before),
              (Lines{"too much NoteOn ( 1 ) - range: Main A, channel: 2",
                     "Velocity was modified - range: Main A, channel: 1, notes from 50 thru 65"}));
}

// ---------------------------------------------------------------- tempo

TEST(NoteRangeTempo, ChangeTempo) {
    struct Case {
        int us, delta, expected;
    };
    // The delta is in beats per minute and results are truncated: 60000000 / 130 = 461538.46 gives
    // 461538, and 60000000 / 95 = 631578.9 gives 631578. A bpm below 10 is raised to 10, which
    // gives 6000000, and the result never drops below 1.
    const Case cases[] = {
        {500000, 10, 461538},     // 120 -> 130 bpm
        {500000, -200, 6000000},  // never below 10 bpm
        {500000, 0, 500000},
        {600000, -5, 631578},  // 100 -> 95 bpm
        {1, 1, 1},             // the fastest tempo there is, never 0
        {0, 10, 0},            // nothing to start from: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.us);
        // Two tempo records, at index 0 and 3, both have to change.
        auto song = SongOf({Tempo(0, c.us), On(0, 60), Off(10, 60), Tempo(0, c.us), Eot()});
        song->ChangeTempo(static_cast<int16_t>(c.delta));
        EXPECT_EQ(TempoOf(song->Events[0]), c.expected);
        EXPECT_EQ(TempoOf(song->Events[3]), c.expected);
        EXPECT_EQ(song->Log.back(), "modification tempo was done successfully");
    }
    // A tempo of 0 and a cut-off tempo record are skipped, the tempo after them is not.
    const TEventTab cut{0, kMetaTempo, 2, 7, 161};
    auto song = SongOf({Tempo(0, 0), cut, On(0, 60), Off(10, 60), Tempo(0, 500000), Eot()});
    song->ChangeTempo(10);
    EXPECT_EQ(Rows(song->Events), Rows({Tempo(0, 0), cut, On(0, 60), Off(10, 60), Tempo(0, 461538), Eot()}));
    // A song without tempo still gets its line.
    const std::vector<TEventTab> plain = {On(0, 60), Off(10, 60), Eot()};
    song = SongOf(plain);
    const std::size_t before = song->Log.size();
    song->ChangeTempo(10);
    EXPECT_EQ(Rows(song->Events), Rows(plain));
    EXPECT_EQ(NewLines(*song, before), Lines{"modification tempo was done successfully"});
}

// ---------------------------------------------------------------- copy

TEST(NoteRangeCopy, CopyRange) {
    // System exclusive record; CopyRange never copies it, even when other messages are copied.
    const TEventTab sysex{0, kSysEx, 2, 0x41, 0xF7};
    // Bar 1 at 480 ppqn is ticks 0..1919; the note at 1440 ends at 2400.
    const std::vector<TEventTab> bar = {On(0, 60),    Cc(100, 7, 90), sysex,        Marker(0, "x"),
                                        Off(380, 60), On(960, 64),    Off(960, 64), Eot()};
    struct Case {
        const char* name;
        std::vector<TEventTab> song;
        int start, end, high, low;
        bool others;
        int target, source, targetTick;
        std::vector<TEventTab> after;
        Lines log;
    };
    // A copy lands at targetTick + (tick - start). With start 5 and target 30, a note at 10 goes
    // to 35. Copied notes keep their full length even past the range end, so key 64 copied to 3360
    // ends at 4320 and the song grows to that tick. At a shared tick, copies go in front of the
    // existing records, and a copied note off precedes the next copied note on.
    const Case cases[] = {
        {"a bar to the next bar and channel; a long note keeps its length",
         bar,
         0,
         1920,
         127,
         0,
         false,
         1,
         0,
         1920,
         {On(0, 60), Cc(100, 7, 90), sysex, Marker(0, "x"), Off(380, 60), On(960, 64), On(480, 60, 1), Off(480, 60, 1),
          Off(0, 64), On(960, 64, 1), Off(960, 64, 1), Eot()},
         {"midi events were copied - range from: 0 thru: 1920, channel: 1, target place: 1920, target channel: 2"}},
        {"other channel messages, not system exclusive or meta",
         bar,
         0,
         1920,
         63,
         0,
         true,
         1,
         0,
         1920,
         {On(0, 60), Cc(100, 7, 90), sysex, Marker(0, "x"), Off(380, 60), On(960, 64), On(480, 60, 1),
          Cc(100, 7, 90, 1), Off(380, 60, 1), Off(0, 64), Eot()},
         {"midi events were copied - range from: 0 thru: 1920, channel: 1, target place: 1920, target channel: 2"}},
        {"overlapping notes of one key and a note without note off",
         {On(0, 60), On(10, 60), Off(10, 60), Off(10, 60), On(10, 61), Eot()},
         0,
         100,
         127,
         0,
         false,
         1,
         0,
         100,
         {On(0, 60), On(10, 60), Off(10, 60), Off(10, 60), On(10, 61), On(60, 60, 1), On(10, 60, 1), Off(10, 60, 1),
          Off(10, 60, 1), On(10, 61, 1), Eot()},
         {"midi events were copied - range from: 0 thru: 100, channel: 1, target place: 100, target channel: 2"}},
        {"copies go in front of records at their tick, note offs first",
         {On(0, 60), Off(10, 60), On(0, 60), Off(10, 60), Eot()},
         0,
         100,
         127,
         0,
         false,
         1,
         0,
         0,
         {On(0, 60, 1), On(0, 60), Off(10, 60, 1), On(0, 60, 1), Off(0, 60), On(0, 60), Off(10, 60, 1), Off(0, 60),
          Eot()},
         {"midi events were copied - range from: 0 thru: 100, channel: 1, target place: 0, target channel: 2"}},
        {"the same channel later; a note on before start is not copied",
         {On(0, 50), On(10, 60), Off(10, 60), Off(0, 50), Eot(5)},
         5,
         100,
         127,
         0,
         false,
         0,
         0,
         30,
         {On(0, 50), On(10, 60), Off(10, 60), Off(0, 50), On(15, 60), Off(10, 60), Eot()},
         {"midi events were copied - range from: 5 thru: 100, channel: 1, target place: 30, target channel: 1"}},
        {"an empty range still reports",
         bar,
         1000,
         1000,
         127,
         0,
         true,
         1,
         0,
         0,
         bar,
         {"midi events were copied - range from: 1000 thru: 1000, channel: 1, target place: 0, target channel: 2"}},
        {"target channel 16", bar, 0, 1920, 127, 0, true, 16, 0, 0, bar, {}},
        {"target channel -1", bar, 0, 1920, 127, 0, true, -1, 0, 0, bar, {}},
        {"source channel 16", bar, 0, 1920, 127, 0, true, 1, 16, 0, bar, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongOf(c.song);
        const std::size_t before = song->Log.size();
        // Argument order: start, end, highest key, lowest key, copy other channel messages, target
        // channel, source channel, target tick.
        song->CopyRange(c.start, c.end, c.high, c.low, c.others, c.target, c.source, c.targetTick);
        EXPECT_EQ(Rows(song->Events), Rows(c.after));
        EXPECT_EQ(NewLines(*song, before), c.log);
    }
}

// ---------------------------------------------------------------- remove

TEST(NoteRangeRemove, RemoveRange) {
    const std::string missing = "for the removed note wasn't found NoteOff event";
    const TEventTab sysex{0, kSysEx, 2, 0x41, 0xF7};
    struct Case {
        const char* name;
        std::vector<TEventTab> song;
        int start, end, high, low;
        bool others;
        std::vector<TEventTab> after;
        Lines log;
    };
    // A note is removed only when its note on lies in start..end, the end being excluded; its note
    // off goes with it wherever it lies. With `others`, channel messages of the channel go too,
    // except those at the end tick. The End of Track keeps its delta when the record before it
    // stays, and otherwise ends the song at the last record kept. One note off serves at most one
    // removed note, and the missing one is logged before the result line.
    const Case cases[] = {
        {"a note goes with its note off beyond the range; controllers stay",
         {On(0, 60), Cc(10, 7, 1), Off(100, 60), On(0, 62), Off(10, 62), Eot()},
         0,
         100,
         127,
         0,
         false,
         {Cc(10, 7, 1), On(100, 62), Off(10, 62), Eot()},
         {"midi events were removed - range from: 0 thru: 100, channel: 1, amount of notes: 1"}},
        {"other channel messages go, not system exclusive, meta or other channels",
         {Cc(0, 7, 1),
          sysex,
          Marker(0, "x"),
          {5, 0xC0, 3},
          {0, 0xE0, 0, 64},
          Cc(0, 7, 1, 1),
          {5, 0xD0, 10},
          {0, 0xA0, 60, 10},
          Eot(7)},
         0,
         10,
         127,
         0,
         true,
         {sysex, Marker(0, "x"), Cc(5, 7, 1, 1), {5, 0xD0, 10}, {0, 0xA0, 60, 10}, Eot(7)},
         {"midi events were removed - range from: 0 thru: 10, channel: 1, amount of notes: 0"}},
        {"a note on before start stays",
         {On(0, 60), Off(50, 60), Eot()},
         10,
         100,
         127,
         0,
         true,
         {On(0, 60), Off(50, 60), Eot()},
         {"midi events were removed - range from: 10 thru: 100, channel: 1, amount of notes: 0"}},
        {"a missing note off is reported before the result",
         {On(0, 60), On(10, 61), Off(10, 61), Eot(5)},
         0,
         100,
         127,
         0,
         false,
         {Eot(0)},
         {missing, "midi events were removed - range from: 0 thru: 100, channel: 1, amount of notes: 2"}},
        {"the End of Track keeps its delta behind a record kept",
         {On(0, 60), Off(10, 60), Cc(5, 1, 1), Eot(20)},
         0,
         8,
         127,
         0,
         false,
         {Cc(15, 1, 1), Eot(20)},
         {"midi events were removed - range from: 0 thru: 8, channel: 1, amount of notes: 1"}},
        {"the song ends at the last record kept",
         {Cc(0, 1, 1), On(10, 60), Off(10, 60), Eot(30)},
         5,
         100,
         127,
         0,
         false,
         {Cc(0, 1, 1), Eot(0)},
         {"midi events were removed - range from: 5 thru: 100, channel: 1, amount of notes: 1"}},
        {"overlapping notes of one key in a key range",
         {On(0, 60), On(0, 64), On(10, 60), Off(10, 60), Off(0, 64), Off(10, 60), Eot()},
         0,
         100,
         61,
         59,
         false,
         {On(0, 64), Off(20, 64), Eot()},
         {"midi events were removed - range from: 0 thru: 100, channel: 1, amount of notes: 2"}},
        {"a stray note off stays; one note off for two notes",
         {Off(0, 60), On(5, 60), On(5, 60), Off(5, 60), Cc(5, 1, 1), Eot()},
         0,
         100,
         127,
         0,
         false,
         {Off(0, 60), Cc(20, 1, 1), Eot()},
         {missing, "midi events were removed - range from: 0 thru: 100, channel: 1, amount of notes: 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongOf(c.song);
        const std::size_t before = song->Log.size();
        // The last argument is the channel, 0 in every case.
        song->RemoveRange(c.start, c.end, c.high, c.low, c.others, 0);
        EXPECT_EQ(Rows(song->Events), Rows(c.after));
        EXPECT_EQ(NewLines(*song, before), c.log);
    }
}

// ---------------------------------------------------------------- refusals

TEST(NoteRangeRefusals, NotLoadedOrOutOfRange) {
    // Every tool below must leave both the events and the log untouched in these cases:
    // TransposeSection returns 127 and TransposeSelective returns false.
    const std::vector<TEventTab> ev = {Tempo(0, 500000), On(0, 60), Off(10, 60), Cc(0, 7, 1), Eot()};
    const std::vector<int8_t> table(128, 1);
    struct Case {
        const char* name;
        bool loaded;
        int channel, section;
    };
    // Sections 19 and -2 are refused, as are channels 16 and -1, and every tool is refused while
    // the song is not marked loaded.
    const Case cases[] = {
        {"not loaded", false, 0, -1}, {"channel 16", true, 16, -1}, {"channel -1", true, -1, -1},
        {"section 19", true, 0, 19},  {"section -2", true, 0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongOf(ev);
        song->Loaded = c.loaded;
        const Lines log = song->Log;
        EXPECT_EQ(song->TransposeSection(c.section, c.channel, 127, 0, 1), 127);
        EXPECT_FALSE(song->TransposeSelective(c.section, c.channel, 127, table));
        song->ScaleVelocity(c.section, c.channel, 127, 0, 100, 10);
        if (c.section == -1) {  // the tick-range tools take no section
            EXPECT_EQ(song->TransposeRange(0, 100, 127, 0, 1, c.channel), 127);
            // The out-of-range channel is passed first as the source and then as the target of the
            // copy.
            song->CopyRange(0, 100, 127, 0, true, 1, c.channel, 0);
            song->CopyRange(0, 100, 127, 0, true, c.channel, 0, 0);
            song->RemoveRange(0, 100, 127, 0, true, c.channel);
        }
        // ChangeTempo takes neither channel nor section, so it only meets a refusal when the song
        // is not loaded; in the other cases it would change the tempo and add a log line.
        if (!c.loaded) song->ChangeTempo(10);
        EXPECT_EQ(Rows(song->Events), Rows(ev));
        EXPECT_EQ(song->Log, log);
    }
}

// ---------------------------------------------------------------- fast against literal

namespace {

// Small songs full of awkward cases: equal ticks, overlapping notes of one key,
// missing and stray note offs, section markers, several channels, keys at the
// ends of the scale, an End of Track with a positive delta.
std::vector<TEventTab> RandomSong(std::mt19937& rng) {
    // Returns a value in 0..n-1.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* const kMarkers[] = {"Main A", "Main B", "Intro A", "Verse"};
    std::vector<TEventTab> ev;
    const int n = 1 + pick(60);
    for (int i = 0; i < n; ++i) {
        // Four in ten deltas are 0, so many records share a tick and the tie rules get exercised.
        const int d = pick(10) < 4 ? 0 : 1 + pick(30);
        const int ch = pick(3);
        // One key in ten sits at an end of the scale (0..2 or 125..127) to trigger refusals; the
        // rest fall in 58..63, so the same key often repeats and notes overlap.
        const int key = pick(10) == 0 ? (pick(2) ? pick(3) : 125 + pick(3)) : 58 + pick(6);
        // Of each hundred rolls, 35 give note ons and 30 note offs that are not paired with them,
        // which leaves stray and missing note offs. The rest are other channel messages, markers,
        // system exclusive records, tempos (one in twenty of them 0) and lyrics.
        const int roll = pick(100);
        if (roll < 35)
            ev.push_back(On(d, key, ch, 1 + pick(127)));
        else if (roll < 65)
            ev.push_back(Off(d, key, ch));
        else if (roll < 73)
            ev.push_back(Cc(d, pick(128), pick(128), ch));
        else if (roll < 76)
            ev.push_back({d, 0xC0 + ch, pick(128)});
        else if (roll < 79)
            ev.push_back({d, 0xE0 + ch, pick(128), pick(128)});
        else if (roll < 81)
            ev.push_back({d, 0xA0 + ch, key, pick(128)});
        else if (roll < 83)
            ev.push_back({d, 0xD0 + ch, pick(128)});
        else if (roll < 91)
            ev.push_back(Marker(d, kMarkers[pick(4)]));
        else if (roll < 94)
            ev.push_back({d, kSysEx, 3, 0x43, 0x10, 0xF7});
        else if (roll < 97)
            ev.push_back(Tempo(d, pick(20) == 0 ? 0 : 200000 + pick(800000)));
        else
            ev.push_back({d, kMetaLyric, 1, 'a'});
    }
    // One song in three ends with a positive End of Track delta of 1..50.
    ev.push_back(Eot(pick(3) == 0 ? 1 + pick(50) : 0));
    return ev;
}

}  // namespace

TEST(NoteRangeFastVsLiteral, RandomSongs) {
    // A fixed seed makes every round repeatable, and the trace below names the round, call and
    // tool of a failure.
    std::mt19937 rng(20261213);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // -1 appears twice, so the whole song is picked twice as often as any single section.
    static const int kSections[] = {-1, -1, 0, 1, 8};
    for (int round = 0; round < 600; ++round) {
        const std::vector<TEventTab> ev = RandomSong(rng);
        auto fast = SongOf(ev);
        auto lit = SongOf(ev);
        // Measured once before the calls; a copy can lengthen the song, so later ranges may fall
        // short of its new end.
        const int64_t length = fast->SongLength();
        // Two or three tools one after the other on the same song.
        const int calls = 2 + pick(2);
        for (int k = 0; k < calls; ++k) {
            const int tool = pick(5);
            const int section = kSections[pick(5)];
            // RandomSong uses channels 0..2, so channel 3 exercises a channel without notes.
            const int channel = pick(4);
            // Low and high are drawn independently and can cross, for example low 62 with high 58,
            // which gives an empty key range.
            int low = pick(3) == 0 ? 0 : 55 + pick(8);
            int high = pick(3) == 0 ? 127 : 58 + pick(8);
            const int start = pick(4) == 0 ? 0 : pick(static_cast<int>(length) + 10);
            // INT_MAX reaches past any song end; otherwise the end is at least the start, and an
            // end equal to the start gives an empty range.
            const int end = pick(4) == 0 ? INT_MAX : start + pick(static_cast<int>(length) + 10);
            // Mostly a small interval of -3..3; one time in ten it is any int8_t, which mostly
            // forces refusals.
            const int8_t interval = static_cast<int8_t>(pick(10) == 0 ? pick(256) - 128 : pick(7) - 3);
            SCOPED_TRACE(testing::Message() << "round " << round << " call " << k << " tool " << tool);
            switch (tool) {
                case 0:
                    EXPECT_EQ(fast->TransposeSection(section, channel, high, low, interval),
                              literal::TransposeSection(*lit, section, channel, high, low, interval));
                    break;
                case 1:
                    EXPECT_EQ(fast->TransposeRange(start, end, high, low, interval, channel),
                              literal::TransposeRange(*lit, start, end, high, low, interval, channel));
                    break;
                case 2: {
                    std::vector<int8_t> table(128);
                    for (auto& t : table) t = static_cast<int8_t>(pick(5) - 2);
                    EXPECT_EQ(fast->TransposeSelective(section, channel, 127, table),
                              literal::TransposeSelective(*lit, section, channel, 127, table));
                    break;
                }
                case 3: {
                    const bool others = pick(2) == 0;
                    const int target = pick(3), tick = pick(static_cast<int>(length) + 40);
                    fast->CopyRange(start, end, high, low, others, target, channel, tick);
                    literal::CopyRange(*lit, start, end, high, low, others, target, channel, tick);
                    break;
                }
                default: {
                    const bool others = pick(2) == 0;
                    fast->RemoveRange(start, end, high, low, others, channel);
                    literal::RemoveRange(*lit, start, end, high, low, others, channel);
                    break;
                }
            }
            // ASSERT stops the round at the first difference, because the later calls work on the
            // state this call left behind.
            ASSERT_EQ(Rows(fast->Events), Rows(lit->Events));
            ASSERT_EQ(fast->Log, lit->Log);
            ASSERT_TRUE(ListInvariants(fast->Events));
        }
    }
}

// ---------------------------------------------------------------- real songs

TEST(NoteRangeRealSongs, WholeSongTools) {
    const fs::path folder = sonaro::test::kRealSongFolder;
    // Without the folder of real songs the test is skipped rather than failed.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "openttd-openmsx is not installed";
    int songs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        SCOPED_TRACE(entry.path().string());
        TGMidi2 fast, lit;
        for (TGMidi2* s : {&fast, &lit}) {
            // Both copies take the same language, so their log lines can be compared text for
            // text.
            s->ApplyLanguage(kEnglish);
            s->LoadFromFile(entry.path().string());
        }
        ASSERT_TRUE(fast.Loaded);
        // The busiest channel.
        std::array<int, 16> notes{};
        for (const TEventTab& e : fast.Events)
            if (IsNoteOn(e)) ++notes[static_cast<std::size_t>(e[1] & 0x0F)];
        // max_element returns the first channel with the most note ons, so a tie goes to the lower
        // channel.
        const int ch = static_cast<int>(std::max_element(notes.begin(), notes.end()) - notes.begin());
        const int other = (ch + 1) % 16;
        const int length = static_cast<int>(fast.SongLength());
        // With interval 0 this only surveys; span >> 8 is the highest key, so the step below goes
        // down only when a note already sits at 127.
        const int span = fast.TransposeSection(-1, ch, 127, 0, 0);
        EXPECT_EQ(span, literal::TransposeSection(lit, -1, ch, 127, 0, 0));
        const int8_t step = (span >> 8) < 127 ? 1 : -1;
        std::vector<int8_t> table(128);
        // Keys below 64 go up one and the rest down one, so no key leaves 0..127 and the selective
        // call is not refused for range.
        for (int k = 0; k < 128; ++k) table[static_cast<std::size_t>(k)] = static_cast<int8_t>(k < 64 ? 1 : -1);

        EXPECT_EQ(fast.TransposeSection(-1, ch, 127, 0, step), literal::TransposeSection(lit, -1, ch, 127, 0, step));
        EXPECT_EQ(fast.TransposeRange(0, length / 2, 127, 0, static_cast<int8_t>(-step), ch),
                  literal::TransposeRange(lit, 0, length / 2, 127, 0, static_cast<int8_t>(-step), ch));
        EXPECT_EQ(fast.TransposeSelective(-1, ch, 127, table), literal::TransposeSelective(lit, -1, ch, 127, table));
        // Copies the first half of the busiest channel onto the next channel at a third of the
        // song, including its other channel messages.
        fast.CopyRange(0, length / 2, 127, 0, true, other, ch, length / 3);
        literal::CopyRange(lit, 0, length / 2, 127, 0, true, other, ch, length / 3);
        EXPECT_TRUE(ListInvariants(fast.Events));
        // The literal removal shifts the rest of the list once per record: the
        // last quarter of the song keeps it quick, the rest goes with the fast
        // tool alone.
        fast.RemoveRange(length / 4 * 3, INT_MAX, 127, 0, true, ch);
        // Both runs must still agree after the removal of the last quarter; only the fast tool
        // then removes the whole channel.
        literal::RemoveRange(lit, length / 4 * 3, INT_MAX, 127, 0, true, ch);
        ASSERT_EQ(Rows(fast.Events), Rows(lit.Events));
        EXPECT_EQ(fast.Log, lit.Log);
        // After removing every tick of the channel with `others`, only note offs of that channel
        // may be left, since stray note offs are never removed.
        fast.RemoveRange(0, INT_MAX, 127, 0, true, ch);
        EXPECT_TRUE(ListInvariants(fast.Events));
        for (const TEventTab& e : fast.Events)
            EXPECT_FALSE(IsChannelCode(e[1]) && (e[1] & 0x0F) == ch && !IsNoteOff(e)) << "channel left over";

        // The velocities of the copied channel are scaled into 30..110, and the loop below checks
        // that every note on of that channel lies inside that span.
        fast.ScaleVelocity(-1, other, 127, 0, 110, 30);
        fast.ChangeTempo(7);
        EXPECT_TRUE(ListInvariants(fast.Events));
        for (const TEventTab& e : fast.Events)
            if (IsNoteOn(e) && (e[1] & 0x0F) == other) {
                EXPECT_TRUE(e[3] >= 30 && e[3] <= 110);
            }
    }
    // Expects more than ten songs in the folder, so an almost empty folder fails instead of
    // passing.
    EXPECT_GT(songs, 10);
}
