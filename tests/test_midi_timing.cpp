/*
 * Tests the song's timing tools (overlap removal, legato, gate time, quantization and note gluing)
 * on songs written with absolute ticks. SongAt turns those ticks into the delta ticks a song
 * stores, the tool runs, and AbsRows turns them back so the result compares row by row with an
 * expected list and the last log line. Table cases pin exact moves, and random songs check that
 * the list stays sound, keeps every record and moves only the chosen channel's notes. GlueNotes is
 * also compared with LiteralGlueNotes on random songs and, when the folder exists, on real files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "LiteralTiming.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// Passed as range end, longest note or largest gap to mean "no limit"; where a tool logs the range
// end, it writes the song's length in its place, which AtSongEnd accounts for.
constexpr int kAll = INT_MAX;

// Records with absolute ticks in element 0; `End(t)` is the End of Track at t.
TEventTab Cc(int t, int ch = 0) {
    // Rows are {tick, status, data1, data2}: status 0xB0 + ch is a control change on channel ch (0
    // to 15), here controller 7 set to 100.
    return {t, 0xB0 + ch, 7, 100};
}
TEventTab End(int t) {
    // Three elements only, so code that reads data2 must check the row size first.
    return {t, kEndOfTrack, 0};
}
TEventTab Marker(int t, const std::string& text) {
    return TextMeta(t, kMetaMarker, text);
}

using Abs = std::vector<TEventTab>;

// A log line as expected, with the "to the end" marker of the call (kAll)
// shown as the song's end.
std::string AtSongEnd(std::string line, const TRdzen& song) {
    // Every occurrence is replaced, so a line may hold the marker more than once.
    const std::string marker = std::to_string(kAll);
    for (std::size_t at; (at = line.find(marker)) != std::string::npos;)
        line.replace(at, marker.size(), std::to_string(song.SongLength()));
    return line;
}

// A song from records with absolute ticks (the last one the End of Track).
std::unique_ptr<TGMidi2> SongAt(Abs records, uint16_t ppqn = 480) {
    // Works on the by-value copy. Ticks are subtracted in 64 bits, and records must come in
    // nondecreasing tick order, e.g. absolute 0, 400, 500 become deltas 0, 400, 100.
    int64_t prev = 0;
    for (TEventTab& e : records) {
        int64_t t = e[0];
        e[0] = static_cast<int32_t>(t - prev);
        prev = t;
    }
    return SongOf(std::move(records), ppqn);
}

// The song's rows with absolute ticks in element 0.
std::vector<std::vector<int32_t>> AbsRows(const std::vector<TEventTab>& ev) {
    std::vector<std::vector<int32_t>> r;
    int32_t t = 0;
    for (const TEventTab& e : ev) {
        r.emplace_back(e.begin(), e.end());
        // Running sum restores absolute ticks: deltas 0, 400, 100 give 0, 400, 500.
        r.back()[0] = t += e[0];
    }
    return r;
}

// Expected records already carry absolute ticks, so they are only copied into the row type AbsRows
// returns, letting EXPECT_EQ compare the two.
std::vector<std::vector<int32_t>> AbsRowsOf(const Abs& records) {
    std::vector<std::vector<int32_t>> r;
    for (const TEventTab& e : records) r.emplace_back(e.begin(), e.end());
    return r;
}

// Random rounds cycle through these resolutions, so grids and lengths range from a single tick per
// beat to fine ones.
const std::vector<int> kPpqns = {1, 3, 24, 96, 120, 480, 960};

}  // namespace

// --- overlaps ---

TEST(TimingOverlaps, ShortOverlapsEndWhereTheNextNoteBegins) {
    // start/end bound the note-on ticks taken, high/low the keys, and channel is 0-based (0 to
    // 15).
    struct Case {
        const char* name;
        Abs song;
        int start, end, high, low, channel;
        Abs expected;
    };
    // At ppqn 480, an overlap of 100 ticks is cut back to the next note's start, while one of 120
    // (380 to 500) is left alone; a key above high, a start before the range or channel 16 also
    // leaves the list unchanged.
    const Case cases[] = {
        {"overlap of 100 ticks: the first note ends at the second's start",
         {On(0, 60), On(400, 64), Off(500, 60), Off(900, 64), End(900)},
         0,
         kAll,
         127,
         0,
         0,
         {On(0, 60), Off(400, 60), On(400, 64), Off(900, 64), End(900)}},
        {"a note off behind a note on of its own tick is put in front of it",
         {On(0, 60), On(480, 64), Off(480, 60), Off(900, 64), End(900)},
         0,
         kAll,
         127,
         0,
         0,
         {On(0, 60), Off(480, 60), On(480, 64), Off(900, 64), End(900)}},
        {"an overlap of a sixteenth stays",
         {On(0, 60), On(380, 64), Off(500, 60), Off(900, 64), End(900)},
         0,
         kAll,
         127,
         0,
         0,
         {On(0, 60), On(380, 64), Off(500, 60), Off(900, 64), End(900)}},
        {"the same key struck again counts",
         {On(0, 60), On(450, 60), Off(500, 60), Off(900, 60), End(900)},
         0,
         kAll,
         127,
         0,
         0,
         {On(0, 60), Off(450, 60), On(450, 60), Off(900, 60), End(900)}},
        {"the overlapping key lies outside the key range",
         {On(0, 60), On(400, 64), Off(500, 60), Off(900, 64), End(900)},
         0,
         kAll,
         62,
         0,
         0,
         {On(0, 60), On(400, 64), Off(500, 60), Off(900, 64), End(900)}},
        {"a note of another channel does not overlap",
         {On(0, 60), On(400, 64, 1), Off(500, 60), Off(900, 64, 1), End(900)},
         0,
         kAll,
         127,
         0,
         0,
         {On(0, 60), On(400, 64, 1), Off(500, 60), Off(900, 64, 1), End(900)}},
        {"a note starting before the range is not taken",
         {On(0, 60), On(400, 64), Off(500, 60), Off(900, 64), End(900)},
         1,
         kAll,
         127,
         0,
         0,
         {On(0, 60), On(400, 64), Off(500, 60), Off(900, 64), End(900)}},
        {"channel 16 does not exist",
         {On(0, 60), On(400, 64), Off(500, 60), Off(900, 64), End(900)},
         0,
         kAll,
         127,
         0,
         16,
         {On(0, 60), On(400, 64), Off(500, 60), Off(900, 64), End(900)}},
    };
    // Each case gets a fresh song, so no case sees another's edits.
    for (const Case& c : cases) {
        auto song = SongAt(c.song);
        const std::size_t lines = song->Log.size();
        song->RemoveShortOverlaps(c.start, c.end, c.high, c.low, c.channel);
        EXPECT_EQ(AbsRows(song->Events), AbsRowsOf(c.expected)) << c.name;
        // The log size stays the same even in cases where notes move.
        EXPECT_EQ(song->Log.size(), lines) << c.name;  // logs nothing
    }
}

// --- legato ---

TEST(TimingLegato, NotesReachTheNextNoteOrAreRoundedUp) {
    // Log prefix for the full range on channel index 0 (shown as 1) and all keys; each case
    // appends its note count.
    const std::string all = "range from: 0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: ";
    struct Case {
        const char* name;
        Abs song;
        int longest, shortest;
        bool roundUp;
        int gap;
        Abs expected;
        std::string log;
    };
    // Three notes at 0, 480 and 960 with lengths 200, 220 and 40; the End of Track at 1920 lies
    // well after the last note off.
    const Abs melody = {On(0, 60), Off(200, 60), On(480, 62), Off(700, 62), On(960, 64), Off(1000, 64), End(1920)};
    // Traces: with an unlimited gap, the offs at 200 and 700 move to 480 and 960, and the last
    // note has no next note. With round-up the lengths 40, 200 and 220 become 119, 239 and 239.
    // With gap 100 and no round-up, gaps of 280 and 260 are too wide, so nothing moves and the
    // count is 0.
    const Case cases[] = {
        {"every note ends where the next one begins; the last stays",
         melody,
         kAll,
         1,
         false,
         kAll,
         {On(0, 60), Off(480, 60), On(480, 62), Off(960, 62), On(960, 64), Off(1000, 64), End(1920)},
         all + "2"},
        {"gaps above the largest gap round the notes up",
         melody,
         kAll,
         1,
         true,
         100,
         {On(0, 60), Off(239, 60), On(480, 62), Off(719, 62), On(960, 64), Off(1079, 64), End(1920)},
         all + "3"},
        {"the largest gap exceeded without round-up: nothing moves", melody, kAll, 1, false, 100, melody, all + "0"},
        {"only the notes within shortest..longest",
         melody,
         210,
         100,
         false,
         kAll,
         {On(0, 60), Off(480, 60), On(480, 62), Off(700, 62), On(960, 64), Off(1000, 64), End(1920)},
         all + "1"},
        {"300 ticks become 479; 2000 ticks stay as they are (counted all the same)",
         {On(0, 60), Off(300, 60), On(2400, 62), Off(4400, 62), End(6000)},
         kAll,
         1,
         true,
         100,
         {On(0, 60), Off(479, 60), On(2400, 62), Off(4400, 62), End(6000)},
         all + "2"},
        {"the note stops at a section marker",
         {On(0, 60), Off(100, 60), Marker(300, "Main B"), On(480, 62), Off(600, 62), End(600)},
         kAll,
         1,
         false,
         kAll,
         {On(0, 60), Off(300, 60), Marker(300, "Main B"), On(480, 62), Off(600, 62), End(600)},
         all + "1"},
        {"a short overlap is removed first",
         {On(0, 60), On(400, 64), Off(500, 60), Off(900, 64), End(900)},
         kAll,
         1,
         false,
         kAll,
         {On(0, 60), Off(400, 60), On(400, 64), Off(900, 64), End(900)},
         all + "1"},
        {"another channel's note is passed",
         {On(0, 60), Off(100, 60), On(200, 62, 3), Off(300, 62, 3), On(480, 64), Off(500, 64), End(500)},
         kAll,
         1,
         false,
         kAll,
         {On(0, 60), On(200, 62, 3), Off(300, 62, 3), Off(480, 60), On(480, 64), Off(500, 64), End(500)},
         all + "1"},
    };
    for (const Case& c : cases) {
        auto song = SongAt(c.song);
        // Arguments: start, end, longest, shortest, high key, low key, round-up, largest gap,
        // channel.
        song->GateTimeLegato(0, kAll, c.longest, c.shortest, 127, 0, c.roundUp, c.gap, 0);
        EXPECT_EQ(AbsRows(song->Events), AbsRowsOf(c.expected)) << c.name;
        // Only the last log line is checked, because each song already holds a log line from
        // SongOf.
        EXPECT_EQ(song->Log.back(), AtSongEnd("Gate Time was modified - " + c.log, *song)) << c.name;
    }
}

TEST(TimingLegato, RefusesChannelAbove15AndSongNotLoaded) {
    const Abs melody = {On(0, 60), Off(200, 60), On(480, 62), Off(700, 62), End(700)};
    // Channel indexes 16 and -1 are refused: the events stay as they were and the log keeps its
    // one line.
    for (int channel : {16, -1}) {
        auto song = SongAt(melody);
        const auto before = Rows(song->Events);
        song->GateTimeLegato(0, kAll, kAll, 1, 127, 0, true, 0, channel);
        EXPECT_EQ(Rows(song->Events), before);
        EXPECT_EQ(song->Log.size(), 1u);
    }
    auto song = SongAt(melody);
    // With Loaded cleared, all four tools return without editing or logging.
    song->Loaded = false;
    const auto before = Rows(song->Events);
    song->GateTimeLegato(0, kAll, kAll, 1, 127, 0, true, 0, 0);
    song->ChangeGateTime(0, kAll, kAll, 1, 127, 0, true, 5, 0);
    song->Quantize(0, kAll, 127, 0, 0, 5, 120, 0);
    song->GlueNotes(0);
    EXPECT_EQ(Rows(song->Events), before);
    EXPECT_EQ(song->Log.size(), 1u);
}

// --- gate time ---

TEST(TimingGateTime, AbsoluteAndRelativeLengths) {
    // Each case's log text is appended to this prefix.
    const std::string head = "Gate Time was modified - range from: ";
    struct Case {
        const char* name;
        Abs song;
        int start, end, longest, shortest, high, low;
        bool absolute;
        int amount, channel;
        Abs expected;
        std::string log;
    };
    // Absolute 240 sets lengths 100 and 600 to 240. A note of 1200 lies above longest 1000 and is
    // skipped. Shortening 96 ticks by 1000 stops at one tick. Lengthening by 500 stops at the
    // key's next strike (200) or at the End of Track (150).
    const Case cases[] = {
        {"absolute 240 on notes of 100 and 600 ticks",
         {On(0, 60), Off(100, 60), On(960, 62), Off(1560, 62), End(1920)},
         0,
         kAll,
         1000,
         1,
         127,
         0,
         true,
         240,
         0,
         {On(0, 60), Off(240, 60), On(960, 62), Off(1200, 62), End(1920)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 2"},
        {"only notes within shortest..longest are counted",
         {On(0, 60), Off(100, 60), On(960, 62), Off(2160, 62), End(2160)},
         0,
         kAll,
         1000,
         1,
         127,
         0,
         true,
         240,
         0,
         {On(0, 60), Off(240, 60), On(960, 62), Off(2160, 62), End(2160)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 1"},
        {"shortening by more than the length leaves one tick",
         {On(0, 60), Off(96, 60), Cc(50), End(200)},
         0,
         100,
         kAll,
         1,
         127,
         0,
         false,
         -1000,
         0,
         {On(0, 60), Off(1, 60), Cc(50), End(200)},
         "0 thru: 100, channel: 1, notes from 0 thru 127, amount of notes: 1"},
        {"lengthening stops at the next strike of the key",
         {On(0, 60), Off(100, 60), On(200, 60), Off(300, 60), End(1000)},
         0,
         1,
         kAll,
         1,
         127,
         0,
         false,
         500,
         0,
         {On(0, 60), Off(200, 60), On(200, 60), Off(300, 60), End(1000)},
         "0 thru: 1, channel: 1, notes from 0 thru 127, amount of notes: 1"},
        {"lengthening stops at the End of Track",
         {On(0, 60), Off(100, 60), End(150)},
         0,
         kAll,
         kAll,
         1,
         127,
         0,
         false,
         500,
         0,
         {On(0, 60), Off(150, 60), End(150)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 1"},
        {"keys outside the range and other channels stay",
         {On(0, 60), On(0, 70), On(0, 60, 2), Off(100, 60), Off(100, 70), Off(100, 60, 2), End(1000)},
         0,
         kAll,
         kAll,
         1,
         65,
         50,
         false,
         50,
         0,
         {On(0, 60), On(0, 70), On(0, 60, 2), Off(100, 70), Off(100, 60, 2), Off(150, 60), End(1000)},
         "0 thru: 2147483647, channel: 1, notes from 50 thru 65, amount of notes: 1"},
        {"a note without note off is skipped",
         {On(0, 60), Off(100, 62), End(1000)},
         0,
         kAll,
         kAll,
         1,
         127,
         0,
         false,
         50,
         0,
         {On(0, 60), Off(100, 62), End(1000)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 0"},
        {"channel 16 shown as 16 on the notes of the last channel",
         {On(0, 60, 15), Off(100, 60, 15), End(1000)},
         0,
         kAll,
         kAll,
         1,
         127,
         0,
         true,
         10,
         15,
         {On(0, 60, 15), Off(10, 60, 15), End(1000)},
         "0 thru: 2147483647, channel: 16, notes from 0 thru 127, amount of notes: 1"},
    };
    // Arguments: start, end, longest, shortest, high, low, absolute, amount, channel.
    for (const Case& c : cases) {
        auto song = SongAt(c.song);
        song->ChangeGateTime(c.start, c.end, c.longest, c.shortest, c.high, c.low, c.absolute, c.amount, c.channel);
        EXPECT_EQ(AbsRows(song->Events), AbsRowsOf(c.expected)) << c.name;
        EXPECT_EQ(song->Log.back(), AtSongEnd(head + c.log, *song)) << c.name;
    }
    // Channel index 16 leaves both events and log untouched.
    auto song = SongAt({On(0, 60), Off(100, 60), End(1000)});
    song->ChangeGateTime(0, kAll, kAll, 1, 127, 0, true, 10, 16);  // no such channel
    EXPECT_EQ(AbsRows(song->Events), AbsRowsOf({On(0, 60), Off(100, 60), End(1000)}));
    EXPECT_EQ(song->Log.size(), 1u);
}

// --- quantization ---

TEST(TimingQuantize, NotesMoveToTheGridLines) {
    // Each case's log text is appended to this prefix.
    const std::string head = "quantization was done -  - range from: ";
    struct Case {
        const char* name;
        Abs song;
        int start, end, tolerance, window, grid;
        Abs expected;
        std::string log;
    };
    // With grid 120 and window 5, a note at 130 (10 past 120) goes back to 120 and one at 190 (70
    // past) goes forward to 240. With window 9 the same 190 goes back to 120. Its note off moves
    // the same distance, so lengths are kept.
    const Case cases[] = {
        {"early notes go back, late notes forward, each keeping its length",
         {On(130, 60), Off(170, 60), On(190, 62), Off(230, 62), End(480)},
         0,
         kAll,
         0,
         5,
         120,
         {On(120, 60), Off(160, 60), On(240, 62), Off(280, 62), End(480)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 2"},
        {"with a tolerance of 6 ticks: 130 goes to 126, 124 stays, 190 goes to 234",
         {On(124, 64), Off(125, 64), On(130, 60), Off(170, 60), On(190, 62), Off(230, 62), End(480)},
         0,
         kAll,
         1,
         5,
         120,
         {On(124, 64), Off(125, 64), On(126, 60), Off(166, 60), On(234, 62), Off(274, 62), End(480)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 2"},
        {"a wider window takes the note back instead; the End of Track follows the moved last record",
         {On(190, 62), Off(230, 62), End(480)},
         0,
         kAll,
         0,
         9,
         120,
         {On(120, 62), Off(160, 62), End(160)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 1"},
        {"a note stops at a section marker, its note off follows it",
         {Marker(125, "Main A"), On(130, 60), Off(170, 60), End(480)},
         0,
         kAll,
         0,
         5,
         120,
         {Marker(125, "Main A"), On(125, 60), Off(165, 60), End(165)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 1"},
        {"a late note is held back by the next strike of its key until that one has moved on",
         {On(100, 60), Off(110, 60), On(115, 60), Off(200, 60), End(480)},
         0,
         kAll,
         0,
         5,
         120,
         {On(110, 60), Off(120, 60), On(120, 60), Off(205, 60), End(480)},
         "0 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 3"},
        {"only notes in the tick range",
         {On(130, 60), Off(170, 60), On(370, 62), Off(400, 62), End(480)},
         240,
         480,
         0,
         5,
         120,
         {On(130, 60), Off(170, 60), On(360, 62), Off(390, 62), End(390)},
         "240 thru: 480, channel: 1, notes from 0 thru 127, amount of notes: 1"},
        {"a range that starts between grid lines: ticks stay right after a note moves in front of the restart",
         {Cc(50), On(105, 60), Off(110, 60), On(150, 62), Off(160, 62), End(480)},
         100,
         kAll,
         0,
         9,
         120,
         {On(0, 60), Off(5, 60), Cc(50), On(120, 62), Off(130, 62), End(130)},
         "100 thru: 2147483647, channel: 1, notes from 0 thru 127, amount of notes: 2"},
    };
    for (const Case& c : cases) {
        auto song = SongAt(c.song);
        // Arguments: start, end, high 127, low 0, tolerance, window, grid, channel.
        song->Quantize(c.start, c.end, 127, 0, c.tolerance, c.window, c.grid, 0);
        EXPECT_EQ(AbsRows(song->Events), AbsRowsOf(c.expected)) << c.name;
        EXPECT_EQ(song->Log.back(), AtSongEnd(head + c.log, *song)) << c.name;
    }
}

TEST(TimingQuantize, ParametersOutsideTheirRangeDoNothing) {
    const Abs notes = {On(130, 60), Off(170, 60), On(190, 62), Off(230, 62), End(480)};
    struct Case {
        int tolerance, window, grid, channel;
    };
    // Refused values: grid 0 or negative, window 0 or 10, tolerance -1 or 10, and channel index 16
    // or -1. The random test below uses tolerance 0 to 9 and window 1 to 9 and expects a log line
    // each time.
    const Case cases[] = {{0, 5, 0, 0},    {0, 5, -120, 0}, {0, 0, 120, 0},  {0, 10, 120, 0},
                          {-1, 5, 120, 0}, {10, 5, 120, 0}, {0, 5, 120, 16}, {0, 5, 120, -1}};
    for (const Case& c : cases) {
        auto song = SongAt(notes);
        song->Quantize(0, kAll, 127, 0, c.tolerance, c.window, c.grid, c.channel);
        EXPECT_EQ(AbsRows(song->Events), AbsRowsOf(notes)) << c.tolerance << " " << c.window << " " << c.grid;
        EXPECT_EQ(song->Log.size(), 1u);
    }
}

// The records a timing tool of `channel` must leave where they are: everything
// but the channel's note records and the End of Track, with absolute ticks.
std::vector<std::vector<int32_t>> Untouched(const std::vector<TEventTab>& ev, int channel, bool noteOnsToo) {
    // Note records are status 0x90 + channel, and a velocity of 0 marks a note off. Quantize
    // (noteOnsToo false) drops all of them, while the gate-time tools keep note ons in the
    // comparison. The End of Track is always dropped, since tools may move it.
    std::vector<std::vector<int32_t>> r;
    for (const auto& row : AbsRows(ev)) {
        // The size check keeps three-element rows such as the End of Track from being indexed at
        // element 3.
        const bool note = row.size() >= 4 && row[1] == 0x90 + channel;
        if (row[1] == kEndOfTrack || (note && (row[3] == 0 || !noteOnsToo))) continue;
        r.push_back(row);
    }
    return r;
}

// The records of a list without their times, sorted: moves never change them.
std::vector<std::vector<int32_t>> Contents(const std::vector<TEventTab>& ev) {
    std::vector<std::vector<int32_t>> r;
    // Drops element 0 and sorts, so two lists compare equal when they hold the same records in any
    // order and at any ticks.
    for (const TEventTab& e : ev) r.emplace_back(e.begin() + 1, e.end());
    std::sort(r.begin(), r.end());
    return r;
}

// On random songs the timing tools end, keep the list sound, keep every record
// and move nothing but the notes of their channel (the gate-time tools only
// their note offs).
TEST(TimingRandom, ToolsMoveOnlyTheirNotes) {
    // Fixed seed, so a failing round number can be replayed.
    std::mt19937 rng(2718);
    for (int round = 0; round < 400; ++round) {
        const int ppqn = kPpqns[static_cast<std::size_t>(round) % kPpqns.size()];
        auto song = SongOf(RandomSong(rng, ppqn, 80), static_cast<uint16_t>(ppqn));
        // Channel index 0 to 2. The range starts at 0 in about two rounds of three and is
        // unbounded in about two of three; otherwise start is 0 to 499 and end lies 0 to 1999
        // ticks after it.
        const int channel = static_cast<int>(rng() % 3);
        const int start = rng() % 3 == 0 ? static_cast<int>(rng() % 500) : 0;
        const int end = rng() % 3 == 0 ? start + static_cast<int>(rng() % 2000) : kAll;
        const auto before = song->Events;
        // Tools rotate with the round: 0 quantize, 1 legato, 2 gate time.
        const int tool = round % 3;
        if (tool == 0) {
            // Grid is 1 to ppqn + 1, tolerance 0 to 9 and window 1 to 9, all accepted values, so
            // every call must log.
            const int grid = 1 + static_cast<int>(rng() % static_cast<unsigned>(ppqn + 1));
            song->Quantize(start, end, 127, 0, static_cast<int>(rng() % 10), 1 + static_cast<int>(rng() % 9), grid,
                           channel);
        } else if (tool == 1) {
            song->GateTimeLegato(start, end, kAll, 1, 127, 0, rng() % 2 == 0, static_cast<int>(rng() % 1000), channel);
        } else {
            song->ChangeGateTime(start, end, kAll, 1, 127, 0, rng() % 2 == 0, static_cast<int>(rng() % 1000) - 500,
                                 channel);
        }
        // ASSERT ends the test here, since the comparisons below mean little on a broken list.
        ASSERT_TRUE(ListIsSound(song->Events)) << round;
        EXPECT_EQ(Contents(song->Events), Contents(before)) << round;
        EXPECT_EQ(Untouched(song->Events, channel, tool != 0), Untouched(before, channel, tool != 0)) << round;
        // One line from SongOf plus exactly one from the tool.
        EXPECT_EQ(song->Log.size(), 2u) << round;
    }
}

// --- gluing ---

TEST(TimingGlue, NotesStruckAgainWhereTheyEndBecomeOne) {
    struct Case {
        const char* name;
        Abs song;
        int channel;
        Abs expected;
        int glued;
    };
    // Gluing removes an off and an on of the same key and channel at one tick when the off comes
    // first. One tick apart or another key or channel is not glued, and three notes in a row give
    // two glues.
    const Case cases[] = {
        {"two notes of one key back to back",
         {On(0, 60), Off(480, 60), On(480, 60), Off(960, 60), End(960)},
         0,
         {On(0, 60), Off(960, 60), End(960)},
         1},
        {"one tick apart: not glued",
         {On(0, 60), Off(480, 60), On(481, 60), Off(960, 60), End(960)},
         0,
         {On(0, 60), Off(480, 60), On(481, 60), Off(960, 60), End(960)},
         0},
        {"three notes in a row",
         {On(0, 60), Off(100, 60), On(100, 60), Off(200, 60), On(200, 60), Off(300, 60), End(300)},
         0,
         {On(0, 60), Off(300, 60), End(300)},
         2},
        {"another key or channel at the same tick is left",
         {On(0, 60), On(0, 60, 1), Off(100, 60), Off(100, 60, 1), On(100, 62), On(100, 60, 1), Off(200, 62),
          Off(200, 60, 1), End(200)},
         0,
         {On(0, 60), On(0, 60, 1), Off(100, 60), Off(100, 60, 1), On(100, 62), On(100, 60, 1), Off(200, 62),
          Off(200, 60, 1), End(200)},
         0},
        {"the channel's own pair among others; a note on before the note off is not glued",
         {On(0, 60, 1), Off(100, 62, 1), On(100, 60, 1), Off(100, 60, 1), Cc(100, 1), On(100, 60, 1), Off(300, 60, 1),
          Off(300, 60, 1), End(300)},
         1,
         {On(0, 60, 1), Off(100, 62, 1), On(100, 60, 1), Cc(100, 1), Off(300, 60, 1), Off(300, 60, 1), End(300)},
         1},
        {"two note offs, one note on: the first note off glues",
         {On(0, 60), On(50, 60), Off(100, 60), Off(100, 60), On(100, 60), Off(200, 60), End(200)},
         0,
         {On(0, 60), On(50, 60), Off(100, 60), Off(200, 60), End(200)},
         1},
        {"several keys at one tick",
         {On(0, 60), On(0, 64), Off(100, 60), Off(100, 64), On(100, 64), On(100, 60), Off(200, 60), Off(200, 64),
          End(200)},
         0,
         {On(0, 60), On(0, 64), Off(200, 60), Off(200, 64), End(200)},
         2},
        {"the last note lacks its note off: the song ends at its last record",
         {On(0, 60), Off(100, 60), On(100, 60), End(500)},
         0,
         {On(0, 60), End(0)},
         1},
        {"the gap before the pair goes to the record after it",
         {On(0, 60), Cc(10), Off(100, 60), On(100, 60), Cc(150), Off(200, 60), End(200)},
         0,
         {On(0, 60), Cc(10), Cc(150), Off(200, 60), End(200)},
         1},
        {"channel 16",
         {On(0, 60, 15), Off(100, 60, 15), On(100, 60, 15), Off(200, 60, 15), End(200)},
         15,
         {On(0, 60, 15), Off(200, 60, 15), End(200)},
         1},
    };
    for (const Case& c : cases) {
        auto song = SongAt(c.song);
        song->GlueNotes(c.channel);
        EXPECT_EQ(AbsRows(song->Events), AbsRowsOf(c.expected)) << c.name;
        // The log shows the 1-based channel and the number of glued pairs.
        EXPECT_EQ(song->Log.back(), "gluing of notes was done - channel: " + std::to_string(c.channel + 1) +
                                        ", amount: " + std::to_string(c.glued))
            << c.name;
    }
    // Channel index 16 is refused: five records remain and no log line is added.
    auto song = SongAt({On(0, 60), Off(100, 60), On(100, 60), Off(200, 60), End(200)});
    song->GlueNotes(16);
    EXPECT_EQ(song->Events.size(), 5u);
    EXPECT_EQ(song->Log.size(), 1u);
}

// Two songs from the same records, one run through GlueNotes and one through LiteralGlueNotes,
// must end with equal events and equal logs.
TEST(TimingGlue, MatchesOneAtATimeDeletionOnRandomSongs) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 400; ++round) {
        const int ppqn = kPpqns[static_cast<std::size_t>(round) % kPpqns.size()];
        // Every fourth round uses 400 records instead of 60, and every fifth picks any of the 16
        // channels rather than 0 to 2.
        const auto records = RandomSong(rng, ppqn, round % 4 == 0 ? 400 : 60);
        const int channel = round % 5 == 0 ? static_cast<int>(rng() % 16) : static_cast<int>(rng() % 3);
        auto fast = SongOf(records, static_cast<uint16_t>(ppqn));
        auto literal = SongOf(records, static_cast<uint16_t>(ppqn));
        fast->GlueNotes(channel);
        LiteralGlueNotes(*literal, channel);
        ASSERT_EQ(Rows(fast->Events), Rows(literal->Events)) << "round " << round;
        ASSERT_EQ(fast->Log, literal->Log) << "round " << round;
        ASSERT_TRUE(ListIsSound(fast->Events));
    }
}

// --- real songs ---

TEST(TimingRealFiles, WholeSongToolsKeepTheListSound) {
    namespace fs = std::filesystem;
    const fs::path folder = sonaro::test::kRealSongFolder;
    // The test is skipped rather than failed when the song folder is absent.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "openttd-openmsx is not installed";
    int songs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        auto song = std::make_unique<TGMidi2>();
        song->ApplyLanguage(kEnglish);
        song->LoadFromFile(entry.path().string());
        ASSERT_TRUE(song->Loaded) << entry.path();
        // The reference is built from the loaded events and resolution, so both sides start from
        // the same list.
        auto literal = SongOf(song->Events, song->Ppqn);
        for (int ch = 0; ch < 16; ++ch) {
            song->GlueNotes(ch);
            LiteralGlueNotes(*literal, ch);
        }
        EXPECT_EQ(Rows(song->Events), Rows(literal->Events)) << entry.path();
        ASSERT_TRUE(ListIsSound(song->Events)) << entry.path();
        const std::size_t size = song->Events.size();
        for (int ch = 0; ch < 16; ++ch) {
            // Legato with round-up and a gap of one beat, shortening by an eighth of a beat, then
            // quantizing to a quarter beat with tolerance 1 and window 5, channel by channel;
            // soundness is checked after each channel.
            song->GateTimeLegato(0, kAll, kAll, 1, 127, 0, true, song->Ppqn, ch);
            song->ChangeGateTime(0, kAll, kAll, 1, 127, 0, false, -song->Ppqn / 8, ch);
            song->Quantize(0, kAll, 127, 0, 1, 5, song->Ppqn / 4, ch);
            ASSERT_TRUE(ListIsSound(song->Events)) << entry.path() << " channel " << ch;
        }
        // These three tools only move records, so the count after gluing must hold.
        EXPECT_EQ(song->Events.size(), size) << entry.path();
    }
    // More than ten songs must be read, so a folder with few .mid files fails.
    EXPECT_GT(songs, 10);
}
