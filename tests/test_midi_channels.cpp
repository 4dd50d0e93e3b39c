// Channel operations: copy, move, merge, remove and split, with the part
// addressed system exclusive messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "LiteralChannels.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

using R = std::vector<std::vector<int32_t>>;

TEventTab Cc(int d, int ch, int ctl, int val) {
    return {d, 0xB0 + ch, ctl, val};
}
TEventTab Pc(int d, int ch, int prog) {
    return {d, 0xC0 + ch, prog};
}
TEventTab Pb(int d, int ch, int lsb = 0, int msb = 0x50) {
    return {d, 0xE0 + ch, lsb, msb};
}
TEventTab Eot(int d = 0) {
    return {d, kEndOfTrack, 0};
}
TEventTab Marker(int d, const std::string& text) {
    TEventTab e{d, kMetaMarker, static_cast<int32_t>(text.size())};
    for (char c : text) e.push_back(static_cast<unsigned char>(c));
    return e;
}
// XG parameter change; param 0x08 or 0x0A with the part in element 7 is a multi part message.
TEventTab Xg(int d, int param, int part, int value = 0x40) {
    return {d, 0xF0, 8, 0x43, 0x10, 0x4C, param, part, 0x07, value, 0xF7};
}
TEventTab XgIns(int d, int part) {
    return {d, 0xF0, 8, 0x43, 0x10, 0x4C, 0x03, 0x00, 0x0C, part, 0xF7};
}
// GS part parameter: address 40 <code> <lo>, one value, checksum.
TEventTab Gs(int d, int code, int lo, int value, int sum) {
    return {d, 0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, code, lo, value, sum, 0xF7};
}
// Keyboard part message: 29 bytes after 0xF0, part in element 12, element 13 a value, the rest 0.
TEventTab Kbd(int d, int part, int value, int sum) {
    TEventTab e{d, 0xF0, 29, 0x43, 0x73, 0x01, 0x06, 0x0B, 0x00, 0x00, 0x01, 0x06, part, value};
    while (e.size() < 30) e.push_back(0);
    e.push_back(sum);
    e.push_back(0xF7);
    return e;
}
// A GS part message of n bytes after 0xF0 (padding zeros between the value and the checksum).
TEventTab GsOfLength(int d, int n, int code, int sum) {
    TEventTab e{d, 0xF0, n, 0x41, 0x10, 0x42, 0x12, 0x40, code, 0x15};
    while (static_cast<int>(e.size()) < n + 1) e.push_back(0);
    e.push_back(sum);
    e.push_back(0xF7);
    return e;
}

std::vector<int32_t> Row(const TEventTab& e) {
    return {e.begin(), e.end()};
}

// After any tool: records, one End of Track and it is last, no negative delta.
void ExpectListInvariants(const std::vector<TEventTab>& ev, const std::string& what) {
    ASSERT_FALSE(ev.empty()) << what;
    EXPECT_EQ(ev.back().Code(), kEndOfTrack) << what;
    std::size_t ends = 0;
    for (const TEventTab& e : ev) {
        ends += e.Code() == kEndOfTrack;
        EXPECT_GE(e[0], 0) << what;
    }
    EXPECT_EQ(ends, 1u) << what;
}

std::vector<std::string> LogTail(const TMidi& s, std::size_t from) {
    return {s.Log.begin() + static_cast<std::ptrdiff_t>(from), s.Log.end()};
}

using Tool = std::function<void(TMidi&)>;

struct Case {
    const char* name;
    std::vector<TEventTab> song;
    Tool run;
    R expected;
    std::vector<std::string> log;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        auto song = SongOf(c.song);
        const std::size_t lines = song->Log.size();
        c.run(*song);
        EXPECT_EQ(Rows(song->Events), c.expected) << c.name;
        EXPECT_EQ(LogTail(*song, lines), c.log) << c.name;
    }
}

const std::string kMissing = "for the removed note wasn't found NoteOff event";

}  // namespace

// CopyChannel is called as (section, source, target). Section -1 is logged as range "SInt", and
// section 0 is logged as "Main A". Channels are 0–15 in calls and one-based in the log line.
TEST(ChannelCopy, Cases) {
    // Builds expected marker rows through the same helper as the input, so the text bytes match
    // exactly.
    const auto M = [](int d, const char* t) { return Row(Marker(d, t)); };
    // First case traced: the marker sits at tick 1920 and the source note runs from 1920 to 2400.
    // The copy's note on lands at 1921 (delta 1). Its note off stays at 2400 (delta 479), in front
    // of the source's note off at delta 0. In the Main A case, only the controller inside the
    // section is copied, and it goes in front of its source at tick 25. The program change of
    // channel 2 and the note off of a note begun before the section are not copied.
    RunCases({
        {"a note at a section marker is copied one tick later, its long note's note off at its own tick",
         {Marker(1920, "Main A"), On(0, 60), Off(480, 60), Eot()},
         [](TMidi& s) { s.CopyChannel(-1, 0, 1); },
         {M(1920, "Main A"),
          {0, 0x90, 60, 100},
          {1, 0x91, 60, 100},
          {479, 0x91, 60, 0},
          {0, 0x90, 60, 0},
          {0, kEndOfTrack, 0}},
         {"channel copying was done - range: SInt, source channel: 1, target channel: 2"}},
        {"a one-tick note at a marker keeps its length; the flag ends at the next positive delta",
         {Marker(100, "Main B"), On(0, 60), Off(1, 60), Cc(0, 0, 7, 100), Eot()},
         [](TMidi& s) { s.CopyChannel(-1, 0, 1); },
         {M(100, "Main B"),
          {0, 0x90, 60, 100},
          {1, 0x91, 60, 100},
          {0, 0xB1, 7, 100},
          {0, 0x90, 60, 0},
          {0, 0xB0, 7, 100},
          {1, 0x91, 60, 0},
          {0, kEndOfTrack, 0}},
         {"channel copying was done - range: SInt, source channel: 1, target channel: 2"}},
        {"a marker that names no section shifts nothing: the copy goes in front of it",
         {Marker(100, "Verse"), On(0, 60), Off(10, 60), Eot(5)},
         [](TMidi& s) { s.CopyChannel(-1, 0, 1); },
         {{100, 0x91, 60, 100},
          M(0, "Verse"),
          {0, 0x90, 60, 100},
          {10, 0x91, 60, 0},
          {0, 0x90, 60, 0},
          {5, kEndOfTrack, 0}},
         {"channel copying was done - range: SInt, source channel: 1, target channel: 2"}},
        {"only the section's records; note offs, notes of other channels and program changes of others stay",
         {On(0, 50), Off(10, 50), Marker(10, "Main A"), Cc(5, 0, 7, 90), Pc(0, 1, 3), Off(0, 50), Marker(5, "Main B"),
          Cc(5, 0, 7, 80), Marker(0, "Verse"), Eot(10)},
         [](TMidi& s) { s.CopyChannel(0, 0, 2); },
         {{0, 0x90, 50, 100},
          {10, 0x90, 50, 0},
          M(10, "Main A"),
          {5, 0xB2, 7, 90},
          {0, 0xB0, 7, 90},
          {0, 0xC1, 3},
          {0, 0x90, 50, 0},
          M(5, "Main B"),
          {5, 0xB0, 7, 80},
          M(0, "Verse"),
          {10, kEndOfTrack, 0}},
         {"channel copying was done - range: Main A, source channel: 1, target channel: 3"}},
        {"part messages: XG multi part, GS and keyboard part are copied for the target; XG insertion is not",
         // GS for channel 1 (0x11) copied to channel 5: 0x15; 40+15+15+02 = 0x6C -> checksum 0x14.
         // Keyboard part 0 -> 4: covered 04+10 = 0x14 -> checksum 0x6C.
         {Xg(10, 0x08, 0), XgIns(0, 0), Gs(0, 0x11, 0x15, 0x02, 0x18), Kbd(0, 0, 0x10, 0x70), Xg(0, 0x08, 1), Eot()},
         [](TMidi& s) { s.CopyChannel(-1, 0, 4); },
         {Row(Xg(10, 0x08, 4)), Row(Gs(0, 0x15, 0x15, 0x02, 0x14)), Row(Kbd(0, 4, 0x10, 0x6C)), Row(Xg(0, 0x08, 0)),
          Row(XgIns(0, 0)), Row(Gs(0, 0x11, 0x15, 0x02, 0x18)), Row(Kbd(0, 0, 0x10, 0x70)), Row(Xg(0, 0x08, 1)),
          Row(Eot())},
         {"channel copying was done - range: SInt, source channel: 1, target channel: 5"}},
        {"overlapping notes of one key both take the first note off",
         {On(0, 60), On(10, 60), Off(10, 60), Off(10, 60), Eot()},
         [](TMidi& s) { s.CopyChannel(-1, 0, 3); },
         {{0, 0x93, 60, 100},
          {0, 0x90, 60, 100},
          {10, 0x93, 60, 100},
          {0, 0x90, 60, 100},
          {10, 0x93, 60, 0},
          {0, 0x93, 60, 0},
          {0, 0x90, 60, 0},
          {10, 0x90, 60, 0},
          {0, kEndOfTrack, 0}},
         {"channel copying was done - range: SInt, source channel: 1, target channel: 4"}},
    });
}

// MoveChannel rewrites the matching records of the source channel to the target in place. Unlike
// copy, the source keeps nothing of what moved.
TEST(ChannelMove, Cases) {
    const auto M = [](int d, const char* t) { return Row(Marker(d, t)); };
    // In the overlap case, note ons at 0 and 10 take the note offs at 20 and 30. The third note
    // off at 40 finds no note on and stays on channel 1. In the section case, the record after the
    // second "Main A" and "Verse" still moves: the repeated name starts the section again, and the
    // text marker does not end it. The short GS message is the 9-byte form without a value byte,
    // so it is left alone.
    RunCases({
        {"notes, note offs and controllers move; a lone note off and the target's own notes stay",
         {Off(0, 62), On(10, 60), On(0, 60, 1), Off(10, 60), Off(0, 60, 1), Pb(0, 0), {0, 0xD0, 5}, Eot()},
         [](TMidi& s) { s.MoveChannel(-1, 0, 1); },
         {{0, 0x90, 62, 0},
          {10, 0x91, 60, 100},
          {0, 0x91, 60, 100},
          {10, 0x91, 60, 0},
          {0, 0x91, 60, 0},
          {0, 0xE1, 0, 0x50},
          {0, 0xD1, 5},
          {0, kEndOfTrack, 0}},
         {"channel moving was done - range: SInt, source channel: 1, target channel: 2"}},
        {"a section: its note's note off moves even past the section end; a text marker keeps the section",
         {Marker(0, "Main A"), On(0, 60), Marker(10, "Main B"), Off(0, 60), On(0, 61), Off(5, 61), Marker(0, "Main A"),
          Marker(0, "Verse"), Cc(0, 0, 10, 64), Eot()},
         [](TMidi& s) { s.MoveChannel(0, 0, 1); },
         {M(0, "Main A"),
          {0, 0x91, 60, 100},
          M(10, "Main B"),
          {0, 0x91, 60, 0},
          {0, 0x90, 61, 100},
          {5, 0x90, 61, 0},
          M(0, "Main A"),
          M(0, "Verse"),
          {0, 0xB1, 10, 64},
          {0, kEndOfTrack, 0}},
         {"channel moving was done - range: Main A, source channel: 1, target channel: 2"}},
        {"overlapping notes of one key: each note on takes the next note off",
         {On(0, 60), On(10, 60), Off(10, 60), Off(10, 60), Off(10, 60), Eot()},
         [](TMidi& s) { s.MoveChannel(-1, 0, 2); },
         {{0, 0x92, 60, 100},
          {10, 0x92, 60, 100},
          {10, 0x92, 60, 0},
          {10, 0x92, 60, 0},
          {10, 0x90, 60, 0},
          {0, kEndOfTrack, 0}},
         {"channel moving was done - range: SInt, source channel: 1, target channel: 3"}},
        {"GS part for channel 10 moved to channel 3: 0x13 and a new checksum, 0 for a multiple of 128",
         // 40+13+15+02 = 0x6A -> 0x16; 40+13+15+18 = 0x80 -> 0; 40+43+15+02 = 0x9A -> 0x66.
         {Gs(0, 0x10, 0x15, 0x02, 0x19), Gs(0, 0x10, 0x15, 0x18, 0x03), Gs(0, 0x40, 0x15, 0x02, 0x69), Eot()},
         [](TMidi& s) { s.MoveChannel(-1, 9, 2); },
         {Row(Gs(0, 0x13, 0x15, 0x02, 0x16)), Row(Gs(0, 0x13, 0x15, 0x18, 0x00)), Row(Gs(0, 0x43, 0x15, 0x02, 0x66)),
          Row(Eot())},
         {"channel moving was done - range: SInt, source channel: 10, target channel: 3"}},
        {"all four part forms move; other parts, a short GS message and other messages do not",
         {Xg(0, 0x0A, 5),
          XgIns(0, 5),
          Kbd(0, 5, 0, 0x7B),
          Gs(0, 0x26, 0x15, 0x02, 0),
          Xg(0, 0x08, 6),
          Xg(0, 0x01, 5),
          {0, 0xF0, 9, 0x41, 0x10, 0x42, 0x12, 0x40, 0x16, 0x15, 0x7F, 0xF7},
          {0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
          {0, kMetaText, 1, 5},
          Eot()},
         // Keyboard 5 -> 11: checksum 0x75. GS 0x26 (channel 6) -> 0x2B (channel 12): 40+2B+15+02 = 0x82 -> 0x7E.
         [](TMidi& s) { s.MoveChannel(-1, 5, 11); },
         {Row(Xg(0, 0x0A, 11)),
          Row(XgIns(0, 11)),
          Row(Kbd(0, 11, 0, 0x75)),
          Row(Gs(0, 0x2B, 0x15, 0x02, 0x7E)),
          Row(Xg(0, 0x08, 6)),
          Row(Xg(0, 0x01, 5)),
          {0, 0xF0, 9, 0x41, 0x10, 0x42, 0x12, 0x40, 0x16, 0x15, 0x7F, 0xF7},
          {0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
          {0, kMetaText, 1, 5},
          Row(Eot())},
         {"channel moving was done - range: SInt, source channel: 6, target channel: 12"}},
    });

    // A GS message too long for the checksum rule gets its new part but keeps its checksum.
    for (int n : {255, 256}) {
        // The length element is 255 or 256, so the checksum sits at index n+1 and 0xF7 sits at
        // n+2.
        auto song = SongOf({GsOfLength(0, n, 0x11, 0x33), Eot()});
        // Channel 0 to 1 turns GS code 0x11 into 0x12 whatever the length, as the next check
        // shows.
        song->MoveChannel(-1, 0, 1);
        const TEventTab& e = song->Events[0];
        EXPECT_EQ(e[8], 0x12) << n;
        // 40+12+15 = 0x67 -> 0x19 when the rule applies (last element index 257).
        EXPECT_EQ(e[e.size() - 2], n == 255 ? 0x19 : 0x33) << n;
    }
}

// MergeChannel is called as (section, source, options, target). The log names the source first,
// one-based, so source 1 and target 0 print as "channel 2 and channel 1".
TEST(ChannelMerge, Cases) {
    const auto M = [](int d, const char* t) { return Row(Marker(d, t)); };
    // Only the notes flag is set; every other record kind of the source in the range is deleted,
    // not moved.
    const TMergeOptions notesOnly{.notes = true};
    // Eight flags given by position, the first false and the other seven true. The case below that
    // uses it says this is every option but notes.
    const TMergeOptions allButNotes{false, true, true, true, true, true, true, true};
    const std::string merged21 =
        "merged channel 2 and channel 1 in range SInt was done, recommend execute the 'Remove duplicate notes' "
        "function";
    // The notes-only trace: the source note spans ticks 0 to 15 (5+5+5). The deleted controllers,
    // pitch bend and program change give their deltas to the next kept record. The note off
    // therefore lands at delta 15 and channel 1's program change at delta 0. In the last case, the
    // two notes with no note off each add one kMissing line, after the merge line. The program
    // change of channel 1 collects all earlier deltas: 10+10+5 = 25.
    RunCases({
        {"notes only: the notes move, every other record of the source in the range goes",
         {Pc(0, 1, 5), Cc(0, 1, 7, 100), On(0, 60, 1), Cc(5, 1, 1, 64), Pb(5, 1), Off(5, 60, 1), Pc(0, 0, 9), Eot(10)},
         [=](TMidi& s) { s.MergeChannel(-1, 1, notesOnly, 0); },
         {{0, 0x90, 60, 100}, {15, 0x90, 60, 0}, {0, 0xC0, 9}, {10, kEndOfTrack, 0}},
         {merged21}},
        {"every option but notes: each kind moves, the notes and the program change are deleted",
         {On(0, 60, 1),
          {0, 0xA1, 60, 30},
          Cc(0, 1, 1, 10),
          Cc(0, 1, 2, 20),
          Cc(0, 1, 64, 127),
          {0, 0xD1, 40},
          Pb(0, 1),
          Pc(0, 1, 7),
          Xg(0, 0x08, 1),
          Off(10, 60, 1),
          Eot(10)},
         [=](TMidi& s) { s.MergeChannel(-1, 1, allButNotes, 0); },
         {{0, 0xA0, 60, 30},
          {0, 0xB0, 1, 10},
          {0, 0xB0, 2, 20},
          {0, 0xB0, 64, 127},
          {0, 0xD0, 40},
          {0, 0xE0, 0, 0x50},
          Row(Xg(0, 0x08, 0)),
          {0, kEndOfTrack, 0}},
         {merged21}},
        {"options pick controllers by number; part messages of the source stay when not chosen",
         {Cc(0, 1, 1, 10), Cc(0, 1, 2, 20), Cc(0, 1, 11, 30), Xg(0, 0x08, 1), Eot()},
         [](TMidi& s) { s.MergeChannel(-1, 1, TMergeOptions{.breath = true}, 0); },
         {{0, 0xB0, 2, 20}, Row(Xg(0, 0x08, 1)), {0, kEndOfTrack, 0}},
         {merged21}},
        {"a section whose first note started before it: the lone note off is deleted",
         {Marker(0, "Main A"), On(0, 60, 1), Marker(10, "Main B"), Off(0, 60, 1), Cc(5, 1, 7, 1), Eot()},
         [=](TMidi& s) { s.MergeChannel(1, 1, notesOnly, 0); },
         {M(0, "Main A"), {0, 0x91, 60, 100}, M(10, "Main B"), {0, kEndOfTrack, 0}},
         {"merged channel 2 and channel 1 in range Main B was done, recommend execute the 'Remove duplicate notes' "
          "function"}},
        {"notes not chosen: deleted with their note offs, a note without one is reported after the merge line",
         {On(0, 61, 1), On(0, 60, 1), Off(10, 60, 1), Cc(10, 1, 7, 1), On(0, 62, 1), Pc(5, 0, 1), Eot(3)},
         [](TMidi& s) { s.MergeChannel(-1, 1, TMergeOptions{.modulation = true}, 0); },
         {{25, 0xC0, 1}, {3, kEndOfTrack, 0}},
         {merged21, kMissing, kMissing}},
    });
}

// RemoveChannel is called as (section, channel). Its log line gives the channel one-based as
// "number".
TEST(ChannelRemove, Cases) {
    const auto M = [](int d, const char* t) { return Row(Marker(d, t)); };
    // First case traced: the kept channel 4 note runs from 0 to 10, and the kept XG message at
    // tick 15 gets delta 5. The End of Track was at tick 40 behind a removed controller. It ends
    // at delta 0, so the track ends at tick 15. In the second case, the record in front of it is
    // kept, so its 20 stays. In the overlap case, the third note on (at 15) has no note off left
    // and gives the one kMissing line.
    RunCases({
        {"notes, controllers and every part form of the channel go; missing note offs are reported first",
         {On(0, 60, 2), Gs(0, 0x13, 0x15, 0x02, 0), XgIns(0, 2), On(0, 61, 3), Off(10, 60, 2), Off(0, 61, 3),
          On(5, 62, 2), Kbd(0, 2, 0, 0), Xg(0, 0x08, 2), Xg(0, 0x08, 3), Cc(5, 2, 7, 1), Eot(20)},
         [](TMidi& s) { s.RemoveChannel(-1, 2); },
         {{0, 0x93, 61, 100},
          {10, 0x93, 61, 0},
          {5, 0xF0, 8, 0x43, 0x10, 0x4C, 0x08, 3, 0x07, 0x40, 0xF7},
          {0, kEndOfTrack, 0}},
         {kMissing, "channel was removed - range: SInt, number 3"}},
        {"the End of Track keeps its delta when the record in front of it stays",
         {Cc(5, 0, 7, 1), Pc(5, 1, 1), Eot(20)},
         [](TMidi& s) { s.RemoveChannel(-1, 0); },
         {{10, 0xC1, 1}, {20, kEndOfTrack, 0}},
         {"channel was removed - range: SInt, number 1"}},
        {"a section: a note's note off after the section goes with it; the next section's notes stay",
         {Marker(0, "Main A"), On(0, 60), Marker(10, "Main B"), Off(0, 60), On(0, 60), Off(10, 60), Eot()},
         [](TMidi& s) { s.RemoveChannel(0, 0); },
         {M(0, "Main A"), M(10, "Main B"), {0, 0x90, 60, 100}, {10, 0x90, 60, 0}, {0, kEndOfTrack, 0}},
         {"channel was removed - range: Main A, number 1"}},
        {"overlapping notes of one key: each takes the next note off, the last one has none",
         {On(0, 60), On(5, 60), Off(5, 60), On(5, 60), Off(5, 60), Pc(5, 1, 0), Eot()},
         [](TMidi& s) { s.RemoveChannel(-1, 0); },
         {{25, 0xC1, 0}, {0, kEndOfTrack, 0}},
         {kMissing, "channel was removed - range: SInt, number 1"}},
    });
}

// SplitChannel is called as (section, source, keys, target). Notes whose key is in the list go to
// the target. The source's other channel records in range are duplicated for the target, and the
// duplicate goes directly in front of the original.
TEST(ChannelSplit, Cases) {
    const auto M = [](int d, const char* t) { return Row(Marker(d, t)); };
    // In the drum case, key 38 stays on channel 10. The second note off of key 36 has no note on
    // left for the target, so it stays on the source. The XG part message is not duplicated. In
    // the section case, section 8 is logged as "Intro A". The controllers before that marker and
    // after "Ending A" are not duplicated, but the note off past "Ending A" moves with its note.
    RunCases({
        {"drum keys 35 and 36 of channel 10 to channel 11; its other records are duplicated in front",
         {Pc(0, 9, 0), Cc(0, 9, 7, 100), On(0, 35, 9), On(0, 38, 9), On(0, 36, 9), Off(10, 35, 9), Off(0, 38, 9),
          Off(0, 36, 9), Off(0, 36, 9), Pb(5, 9), Xg(0, 0x08, 9), Eot(7)},
         [](TMidi& s) {
             // Only the two listed keys move; the duplicated program change, controller and pitch
             // bend keep their deltas, and the originals follow at delta 0.
             s.SplitChannel(-1, 9, {35, 36}, 10);
         },
         {{0, 0xCA, 0},
          {0, 0xC9, 0},
          {0, 0xBA, 7, 100},
          {0, 0xB9, 7, 100},
          {0, 0x9A, 35, 100},
          {0, 0x99, 38, 100},
          {0, 0x9A, 36, 100},
          {10, 0x9A, 35, 0},
          {0, 0x99, 38, 0},
          {0, 0x9A, 36, 0},
          {0, 0x99, 36, 0},
          {5, 0xEA, 0, 0x50},
          {0, 0xE9, 0, 0x50},
          Row(Xg(0, 0x08, 9)),
          {7, kEndOfTrack, 0}},
         {"splitting of channels was done - range: SInt, source channel 10 , target channel 11"}},
        {"a section: only its notes and records; a note's note off beyond the section goes along",
         {Cc(0, 0, 7, 1), Marker(0, "Intro A"), Cc(3, 0, 7, 2), On(0, 60), Marker(10, "Ending A"), Off(0, 60),
          Cc(0, 0, 7, 3), Eot()},
         [](TMidi& s) {
             // A key list that also holds a value above 127 is still accepted here: the key 60
             // note moves to channel 2.
             s.SplitChannel(8, 0, {60, 200}, 1);
         },
         {{0, 0xB0, 7, 1},
          M(0, "Intro A"),
          {3, 0xB1, 7, 2},
          {0, 0xB0, 7, 2},
          {0, 0x91, 60, 100},
          M(10, "Ending A"),
          {0, 0x91, 60, 0},
          {0, 0xB0, 7, 3},
          {0, kEndOfTrack, 0}},
         {"splitting of channels was done - range: Intro A, source channel 1 , target channel 2"}},
        {"a record whose data is no byte is not duplicated",
         {{4, 0xB0, 7, 300}, {0, 0xC0}, Cc(1, 0, 7, 5), Eot()},
         [](TMidi& s) { s.SplitChannel(-1, 0, {60}, 1); },
         {{4, 0xB0, 7, 300}, {0, 0xC0}, {1, 0xB1, 7, 5}, {0, 0xB0, 7, 5}, {0, kEndOfTrack, 0}},
         {"splitting of channels was done - range: SInt, source channel 1 , target channel 2"}},
    });
}

// Each call below breaks one precondition. Shown refusals include a channel outside 0–15, a target
// equal to the source, and sections -2, 19 and 40. An empty key list for split is also refused.
TEST(ChannelOperations, RefusalsChangeNothingAndLogNothing) {
    // The records hold a note, a controller and a note off on channel 1, so any accepted tool
    // would change them.
    const std::vector<TEventTab> records = {On(0, 60), Cc(0, 0, 7, 1), Off(10, 60), Eot()};
    const std::vector<std::pair<const char*, Tool>> calls = {
        {"copy onto itself", [](TMidi& s) { s.CopyChannel(-1, 3, 3); }},
        {"copy from 16", [](TMidi& s) { s.CopyChannel(-1, 16, 0); }},
        {"copy to -1", [](TMidi& s) { s.CopyChannel(-1, 0, -1); }},
        {"copy, section 19", [](TMidi& s) { s.CopyChannel(19, 0, 1); }},
        {"move onto itself", [](TMidi& s) { s.MoveChannel(-1, 0, 0); }},
        {"move to 16", [](TMidi& s) { s.MoveChannel(-1, 0, 16); }},
        {"move, section -2", [](TMidi& s) { s.MoveChannel(-2, 0, 1); }},
        {"merge onto itself", [](TMidi& s) { s.MergeChannel(-1, 0, TMergeOptions{.notes = true}, 0); }},
        {"merge from -1", [](TMidi& s) { s.MergeChannel(-1, -1, TMergeOptions{.notes = true}, 0); }},
        {"remove 16", [](TMidi& s) { s.RemoveChannel(-1, 16); }},
        {"remove -1", [](TMidi& s) { s.RemoveChannel(-1, -1); }},
        {"remove, section 40", [](TMidi& s) { s.RemoveChannel(40, 0); }},
        {"split without keys", [](TMidi& s) { s.SplitChannel(-1, 0, {}, 1); }},
        {"split onto itself", [](TMidi& s) { s.SplitChannel(-1, 0, {60}, 0); }},
        {"split to 16", [](TMidi& s) { s.SplitChannel(-1, 0, {60}, 16); }},
    };
    for (const auto& [name, call] : calls) {
        auto song = SongOf(records);
        // A copy of the log taken before the call; a refusal must leave it equal, not just the
        // same size.
        const auto log = song->Log;
        call(*song);
        EXPECT_EQ(Rows(song->Events), Rows(records)) << name;
        EXPECT_EQ(song->Log, log) << name;
    }
    // A song that is not loaded.
    for (const auto& [name, call] : std::vector<std::pair<const char*, Tool>>{
             {"copy", [](TMidi& s) { s.CopyChannel(-1, 0, 1); }},
             {"move", [](TMidi& s) { s.MoveChannel(-1, 0, 1); }},
             {"merge", [](TMidi& s) { s.MergeChannel(-1, 0, TMergeOptions{.notes = true}, 1); }},
             {"remove", [](TMidi& s) { s.RemoveChannel(-1, 0); }},
             {"split", [](TMidi& s) { s.SplitChannel(-1, 0, {60}, 1); }},
         }) {
        auto song = SongOf(records);
        // With Loaded false, every tool is expected to leave the events untouched and to end with
        // exactly one log line.
        song->Loaded = false;
        call(*song);
        EXPECT_EQ(Rows(song->Events), Rows(records)) << name;
        EXPECT_EQ(song->Log.size(), 1u) << name;
    }
}

namespace {

// Random songs built to hit the awkward cases: equal ticks, one-tick notes,
// overlapping notes of a key, missing and stray note offs, sections (also
// repeated, and text markers that name none), notes across section borders,
// part messages of every form for several channels, and an End of Track with
// a positive delta.
constexpr int kChannels[] = {0, 1, 2, 9, 10};

// Builds length random records plus a final End of Track, from the rng only, so a fixed seed gives
// the same song every run.
std::vector<TEventTab> RandomSong(std::mt19937& rng, int length) {
    static const char* const kMarkers[] = {"Main A", "Main B", "Fill In AA", "Verse", "main a", "END_SEC"};
    // Reduces rng() modulo n, giving 0 to n-1; the slight bias does not matter for these tests.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<TEventTab> ev;
    for (int i = 0; i < length; ++i) {
        const int r = pick(4);
        // Delta is 0 half of the time, 1 to 3 a quarter of the time, and 0 to 39 otherwise. This
        // makes equal ticks and one-tick gaps common.
        const int d = r < 2 ? 0 : r == 2 ? 1 + pick(3) : pick(40);
        // Channels come only from kChannels, so source and target picked from the same list often
        // share records.
        const int ch = kChannels[pick(5)];
        // Only three keys (60 to 62), so a key often has several note ons open at once, and note
        // offs often lack a note on.
        const int key = 60 + pick(3);
        // Weights out of 21: note ons 5, note offs 4, markers 2, and 1 for each other kind. The
        // default takes only the value 20.
        switch (pick(21)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                ev.push_back(On(d, key, ch, 1 + pick(127)));
                break;
            case 5:
            case 6:
            case 7:
            case 8:
                ev.push_back(Off(d, key, ch));
                break;
            case 9:
                // The controller number is one of 1, 2, 7 or 64, which the merge options pick by
                // number.
                ev.push_back(Cc(d, ch, std::array{1, 2, 7, 64}[static_cast<std::size_t>(pick(4))], pick(128)));
                break;
            case 10:
                // The other half of the time this is a key pressure record (0xA0 plus channel) on
                // the same key range.
                ev.push_back(pick(2) ? Pc(d, ch, pick(128)) : TEventTab{d, 0xA0 + ch, key, pick(128)});
                break;
            case 11:
                // The other half of the time this is a channel pressure record (0xD0 plus channel)
                // with one data element.
                ev.push_back(pick(2) ? Pb(d, ch, pick(128), pick(128)) : TEventTab{d, 0xD0 + ch, pick(128)});
                break;
            case 12:
            case 13:
                ev.push_back(Marker(d, kMarkers[pick(6)]));
                break;
            case 14:
                // The XG multi part forms use param 0x08 or 0x0A with the part at index 7. The
                // insertion form has the part at index 9.
                ev.push_back(pick(2) ? Xg(d, pick(2) ? 0x08 : 0x0A, ch) : XgIns(d, ch));
                break;
            case 15:
                ev.push_back(Kbd(d, ch, pick(128), pick(128)));
                break;
            case 16: {
                // GS part codes, with random lo, value and checksum bytes, so checksums usually do
                // not match the rule before any tool runs.
                static const int kGsCodes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x1A, 0x21, 0x30, 0x4B, 0x50, 0x0F};
                ev.push_back(Gs(d, kGsCodes[pick(11)], pick(128), pick(128), pick(128)));
                break;
            }
            case 17: {
                // Lengths around 255/256, where the move test shows the checksum rule stops
                // applying, plus 9, the short form with no value byte.
                const int n = std::array{9, 10, 40, 255, 256, 300}[static_cast<std::size_t>(pick(6))];
                ev.push_back(
                    GsOfLength(d, n, 0x10 * (1 + pick(4)) + std::array{1, 2, 3, 10}[static_cast<std::size_t>(pick(4))],
                               pick(128)));
                break;
            }
            case 18:
                // A lyric meta record whose text byte is 'a'; no tool is expected to treat it as a
                // channel record.
                ev.push_back({d, kMetaLyric, 1, 'a'});
                break;
            case 19:  // a short note right behind a marker
                ev.push_back(Marker(d, kMarkers[pick(6)]));
                ev.push_back(On(0, key, ch));
                ev.push_back(Off(pick(3), key, ch));
                break;
            default:
                // A 5-byte system exclusive message that carries no part, so tools are expected to
                // leave it as it is.
                ev.push_back({d, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
                break;
        }
    }
    // The End of Track delta is 0 one third of the time, otherwise 0 to 29, so both the zero and
    // the positive delta paths are hit.
    ev.push_back(Eot(pick(3) == 0 ? 0 : pick(30)));
    return ev;
}

// Runs one tool on a song in both versions and compares records and log.
void Compare(const std::vector<TEventTab>& records, const std::function<void(TMidi&)>& fast,
             const std::function<void(TMidi&)>& plain, const std::string& what) {
    // Two separate songs from the same records, so neither run can see the other's changes.
    auto a = SongOf(records);
    auto b = SongOf(records);
    fast(*a);
    plain(*b);
    // ASSERT_EQ leaves only Compare on failure; the calling loop goes on with the next tool.
    ASSERT_EQ(Rows(a->Events), Rows(b->Events)) << what;
    ASSERT_EQ(a->Log, b->Log) << what;
    // Checked on one result only, since the two results have just been asserted equal.
    ExpectListInvariants(a->Events, what);
}

}  // namespace

// The fixed seed makes any failing round reproducible by its round number in the message.
TEST(ChannelOperations, SameAsThePlainWalksOnRandomSongs) {
    std::mt19937 rng(20240611u);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int shrunk = 0, missingReported = 0;
    for (int round = 0; round < 400; ++round) {
        // The first 200 rounds use songs of 1 to 30 records, which are easy to read on failure;
        // later rounds use up to 120.
        const auto song = RandomSong(rng, 1 + pick(round < 200 ? 30 : 120));
        // Sections -1 (weighted twice), 0, 1, 3, 4 and 18 are mixed, so whole-song runs and
        // section runs both occur.
        const int section = std::array{-1, -1, 0, 1, 4, 18, 3}[static_cast<std::size_t>(pick(7))];
        // The target equals the source in about one round in six plus chance matches, which
        // exercises the refusal path as well.
        const int source = kChannels[pick(5)], target = pick(6) == 0 ? source : kChannels[pick(5)];
        const std::string what = "round " + std::to_string(round) + " section " + std::to_string(section) + " " +
                                 std::to_string(source) + "->" + std::to_string(target);
        Compare(
            song, [&](TMidi& s) { s.CopyChannel(section, source, target); },
            [&](TMidi& s) { literal::CopyChannel(s, section, source, target); }, "copy " + what);
        Compare(
            song, [&](TMidi& s) { s.MoveChannel(section, source, target); },
            [&](TMidi& s) { literal::MoveChannel(s, section, source, target); }, "move " + what);
        // Each of the eight flags is set with probability one half, so a round may also pick no
        // option at all.
        TMergeOptions o{pick(2) == 0, pick(2) == 0, pick(2) == 0, pick(2) == 0,
                        pick(2) == 0, pick(2) == 0, pick(2) == 0, pick(2) == 0};
        Compare(
            song, [&](TMidi& s) { s.MergeChannel(section, source, o, target); },
            [&](TMidi& s) { literal::MergeChannel(s, section, source, o, target); }, "merge " + what);
        Compare(
            song, [&](TMidi& s) { s.RemoveChannel(section, source); },
            [&](TMidi& s) { literal::RemoveChannel(s, section, source); }, "remove " + what);
        // Keys 59 to 62, each kept with probability one half. Key 59 never occurs in a song, and
        // an empty list tests the split refusal.
        std::vector<int> keys;
        for (int k = 59; k <= 62; ++k)
            if (pick(2)) keys.push_back(k);
        Compare(
            song, [&](TMidi& s) { s.SplitChannel(section, source, keys, target); },
            [&](TMidi& s) { literal::SplitChannel(s, section, source, keys, target); }, "split " + what);

        // The generator must reach the interesting paths, not only refusals.
        auto probe = SongOf(song);
        // Run on a separate song, so the checks below do not depend on the compared runs.
        probe->RemoveChannel(section, source);
        shrunk += probe->Events.size() < song.size();
        // A log longer than two lines is counted as a round in which missing note offs were
        // reported along with the remove line.
        missingReported += probe->Log.size() > 2;
    }
    // Guards the generator: without these counts, a run of refusals only would pass the
    // comparisons trivially.
    EXPECT_GT(shrunk, 100);
    EXPECT_GT(missingReported, 20);
}

// Runs every tool on each .mid file of kRealSongFolder. Every tool must keep the list invariants
// and must change the events. On songs of up to 8000 records, the result must match the literal::
// function's events and log.
TEST(ChannelOperations, RealSongs) {
    const std::filesystem::path folder = sonaro::test::kRealSongFolder;
    // The test is skipped, not failed, when the folder is absent.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "openttd-openmsx is not installed";
    int songs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        TGMidi2 probe;
        // Language is set before loading, presumably so log lines come out in English, as the
        // literal:: comparison expects identical text.
        probe.ApplyLanguage(kEnglish);
        probe.LoadFromFile(entry.path().string());
        ASSERT_TRUE(probe.Loaded) << entry.path();
        // Copied out of probe, so each tool below starts from the same unchanged records.
        const std::vector<TEventTab> records = probe.Events;
        // The two busiest channels and the keys of the first one.
        std::array<int, 16> count{};
        std::vector<int> keys;
        for (const TEventTab& e : records)
            if (IsNoteOn(e)) ++count[static_cast<std::size_t>(e[1] & 0x0F)];
        // max_element returns the first maximum, so ties and a song with no notes give the lowest
        // channel, 0 when all counts are 0.
        const int a = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
        // b starts at a channel other than a, and the loop takes only strictly larger counts. So b
        // is the second busiest channel, the lowest on ties.
        int b = a == 0 ? 1 : 0;
        for (int c = 0; c < 16; ++c)
            if (c != a && count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(b)]) b = c;
        for (const TEventTab& e : records)
            if (IsNoteOn(e) && (e[1] & 0x0F) == a && keys.size() < 3) keys.push_back(e[2]);
        const TMergeOptions all{true, true, true, true, true, true, true, true};
        const TMergeOptions some{.notes = true, .pitchBend = true};
        // The plain walks are quadratic: compare on the songs of moderate size.
        const bool compare = records.size() <= 8000;
        const std::string name = entry.path().filename().string();
        const std::vector<std::tuple<std::string, Tool, Tool>> tools = {
            {"copy", [&](TMidi& s) { s.CopyChannel(-1, a, b); }, [&](TMidi& s) { literal::CopyChannel(s, -1, a, b); }},
            {"move", [&](TMidi& s) { s.MoveChannel(-1, a, b); }, [&](TMidi& s) { literal::MoveChannel(s, -1, a, b); }},
            {"merge all", [&](TMidi& s) { s.MergeChannel(-1, a, all, b); },
             [&](TMidi& s) { literal::MergeChannel(s, -1, a, all, b); }},
            {"merge some", [&](TMidi& s) { s.MergeChannel(-1, b, some, a); },
             [&](TMidi& s) { literal::MergeChannel(s, -1, b, some, a); }},
            {"remove", [&](TMidi& s) { s.RemoveChannel(-1, a); }, [&](TMidi& s) { literal::RemoveChannel(s, -1, a); }},
            {"split", [&](TMidi& s) { s.SplitChannel(-1, a, keys, 15); },
             [&](TMidi& s) { literal::SplitChannel(s, -1, a, keys, 15); }},
        };
        for (const auto& [tool, fast, plain] : tools) {
            // The song's own resolution is passed along with the records.
            auto song = SongOf(records, probe.Ppqn);
            fast(*song);
            ExpectListInvariants(song->Events, tool + " " + name);
            // Each tool on the busiest channel is expected to change something; an unchanged list
            // would mean it was refused or found nothing.
            EXPECT_NE(Rows(song->Events), Rows(records)) << tool << " " << name;
            if (!compare) continue;
            auto ref = SongOf(records, probe.Ppqn);
            plain(*ref);
            EXPECT_EQ(Rows(song->Events), Rows(ref->Events)) << tool << " " << name;
            EXPECT_EQ(song->Log, ref->Log) << tool << " " << name;
        }
    }
    // More than ten .mid files must have been found, so a near-empty folder does not pass
    // silently.
    EXPECT_GT(songs, 10);
}
