/*
 * Tests the gate time correction and the removal of duplicate notes. Table cases load delta-time
 * records with SongOf, call one tool through a member pointer, and compare the resulting rows and
 * the log lines the tool added. Random and real songs go through the fast tools and the literal
 * versions on separate copies, in two orders, comparing records, log and Loaded state. These runs
 * also check the list invariants, and after gate correction the strict on/off pairing. A tally
 * parsed from the log lines confirms that the random songs reach each repair path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "LiteralClean.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {
using R = std::vector<std::vector<int32_t>>;
TEventTab Cc(int d, int num, int val, int ch = 0) {
    // Control change: status 0xB0 plus the channel, then controller number and value.
    return {d, 0xB0 + ch, num, val};
}
TEventTab Eot(int d = 0) {
    return {d, kEndOfTrack, 0};
}
TEventTab Text(int d, char c) {
    // A text meta record with length 1 and the single character c.
    return {d, kMetaText, 1, c};
}

// The log line written for each removed duplicate whose note off was not found; it is compared
// word for word.
const char* const kMissing = "for the removed note wasn't found NoteOff event";

// MAX counts notes that were closed (stuck, or struck again while sounding), and MIN counts
// zero-length notes that were lengthened. Tally::Gate parses the same text in the same order.
std::string GateLine(int closed, int lengthened, int redundant) {
    return "GateTime correction was done - Gate Time MAX: " + std::to_string(closed) +
           " notes, Gate Time MIN: " + std::to_string(lengthened) +
           " notes, redundant NoteOff were removed: " + std::to_string(redundant) + " notes";
}
std::string DupLine(int removed) {
    return "were removed " + std::to_string(removed) + " duplicates of notes";
}

// The log lines a tool added.
std::vector<std::string> NewLines(const TMidi& song, std::size_t before) {
    // `before` is the log size taken before the tool ran, so only the lines that tool wrote are
    // returned.
    return {song.Log.begin() + static_cast<std::ptrdiff_t>(before), song.Log.end()};
}

// The list invariants every tool keeps.
void ExpectValidList(const std::vector<TEventTab>& ev, const std::string& what) {
    ASSERT_FALSE(ev.empty()) << what;
    int ends = 0;
    for (const TEventTab& e : ev) {
        ends += e.Code() == kEndOfTrack;
        EXPECT_GE(e[0], 0) << what;
    }
    EXPECT_EQ(ends, 1) << what;
    EXPECT_EQ(ev.back().Code(), kEndOfTrack) << what;
}

// After gate time correction every channel and key alternates strictly between
// note on and note off, and nothing sounds at the end.
void ExpectNotesPaired(const std::vector<TEventTab>& ev, const std::string& what) {
    // One slot per channel and key, at index channel * 128 + key, holding 1 while that note
    // sounds.
    std::array<int, 16 * 128> sounding{};
    for (std::size_t i = 0; i < ev.size(); ++i) {
        const TEventTab& e = ev[i];
        // Only note records (0x90..0x9F) with a key in 0..127 take part; velocity 0 is a note off.
        // Keys out of range are skipped, matching the table case where gate correction leaves them
        // alone.
        if (e.size() < 4 || e[1] < 0x90 || e[1] > 0x9F || e[2] < 0 || e[2] > 127) continue;
        int& s = sounding[static_cast<std::size_t>((e[1] & 0x0F) * 128 + e[2])];
        if (e[3] == 0) {
            // ASSERT returns from this helper at the first broken pair, so later records are not
            // checked.
            ASSERT_EQ(s, 1) << what << ": note off that ends nothing at " << i;
            s = 0;
        } else {
            ASSERT_EQ(s, 0) << what << ": key struck while sounding at " << i;
            s = 1;
        }
    }
    for (int s : sounding) ASSERT_EQ(s, 0) << what << ": a note never ends";
}

struct Case {
    const char* name;
    std::vector<TEventTab> in;
    R out;
    std::vector<std::string> log;
};

void RunCases(const std::vector<Case>& cases, void (TMidi::*tool)()) {
    for (const Case& c : cases) {
        auto song = SongOf(c.in);
        const std::size_t before = song->Log.size();
        ((*song).*tool)();
        EXPECT_EQ(Rows(song->Events), c.out) << c.name;
        EXPECT_EQ(NewLines(*song, before), c.log) << c.name;
        // Both tools must leave the song loaded.
        EXPECT_TRUE(song->Loaded) << c.name;
    }
}
}  // namespace

TEST(CleanUpGateTimes, Table) {
    // Traces: in the first case the note at tick 10 with its off on the same tick gets its off at
    // tick 11. The off goes ahead of the controller already at tick 11, whose delta drops from 1
    // to 0. Stuck notes are ended on the End of Track tick, whose own delta then becomes 0. When a
    // zero-length note at the end moves, the End of Track is pulled to the new tick.
    const std::vector<Case> cases = {
        {"a note that ends on its own tick gets one tick, past the rest of its tick",
         {On(10, 60), Off(0, 60), Cc(0, 7, 100), Cc(1, 10, 64), Eot()},
         {{10, 0x90, 60, 100}, {0, 0xB0, 7, 100}, {1, 0x90, 60, 0}, {0, 0xB0, 10, 64}, {0, kEndOfTrack, 0}},
         {GateLine(0, 1, 0)}},
        {"two zero-length notes: the note off moved later stands in front",
         {On(5, 60), On(0, 62), Off(0, 60), Off(0, 62), Cc(7, 1, 1), Eot()},
         {{5, 0x90, 60, 100},
          {0, 0x90, 62, 100},
          {1, 0x90, 62, 0},
          {0, 0x90, 60, 0},
          {6, 0xB0, 1, 1},
          {0, kEndOfTrack, 0}},
         {GateLine(0, 2, 0)}},
        {"a zero-length note at the end pulls an End of Track with a delta to its new tick",
         {On(0, 60, 3), Off(0, 60, 3), Eot(50)},
         {{0, 0x93, 60, 100}, {1, 0x93, 60, 0}, {0, kEndOfTrack, 0}},
         {GateLine(0, 1, 0)}},
        {"the same key struck again ends the first note there",
         {On(0, 60), On(100, 60), Off(50, 60), Off(50, 60), Eot()},
         {{0, 0x90, 60, 100}, {100, 0x90, 60, 0}, {0, 0x90, 60, 100}, {100, 0x90, 60, 0}, {0, kEndOfTrack, 0}},
         {GateLine(1, 0, 0)}},
        {"a note off that ends nothing goes and hands its delta on",
         {Off(30, 64), On(10, 60), Off(20, 60), Eot()},
         {{40, 0x90, 60, 100}, {20, 0x90, 60, 0}, {0, kEndOfTrack, 0}},
         {GateLine(0, 0, 1)}},
        {"a stray note off right before the End of Track leaves it at delta 0",
         {On(0, 60), Off(10, 60), Off(5, 60), Eot(7)},
         {{0, 0x90, 60, 100}, {10, 0x90, 60, 0}, {0, kEndOfTrack, 0}},
         {GateLine(0, 0, 1)}},
        {"notes that never end stop at the End of Track, the last channel and key first",
         {On(0, 60, 2), On(0, 61, 0), On(0, 59, 2), Cc(10, 7, 1), Eot(90)},
         {{0, 0x92, 60, 100},
          {0, 0x90, 61, 100},
          {0, 0x92, 59, 100},
          {10, 0xB0, 7, 1},
          {90, 0x92, 60, 0},
          {0, 0x92, 59, 0},
          {0, 0x90, 61, 0},
          {0, kEndOfTrack, 0}},
         {GateLine(3, 0, 0)}},
        {"a strike without note off is ended before the next strike, which then lasts to the end",
         {On(0, 60), On(40, 60), Off(20, 60), On(20, 60), Eot(5)},
         {{0, 0x90, 60, 100},
          {40, 0x90, 60, 0},
          {0, 0x90, 60, 100},
          {40, 0x90, 60, 0},
          {0, 0x90, 60, 100},
          {5, 0x90, 60, 0},
          {0, kEndOfTrack, 0}},
         {GateLine(3, 0, 0)}},
        {"other channels and keys are separate notes",
         {On(0, 60, 0), On(0, 60, 1), On(0, 61, 0), Off(10, 60, 1), Off(0, 61, 0), Off(0, 60, 0), Eot()},
         {{0, 0x90, 60, 100},
          {0, 0x91, 60, 100},
          {0, 0x90, 61, 100},
          {10, 0x91, 60, 0},
          {0, 0x90, 61, 0},
          {0, 0x90, 60, 0},
          {0, kEndOfTrack, 0}},
         {GateLine(0, 0, 0)}},
        {"a clean song and a song of nothing but its end are unchanged",
         {Eot(12)},
         {{12, kEndOfTrack, 0}},
         {GateLine(0, 0, 0)}},
        {"a note record with a key outside 0..127 is left alone",
         {On(0, 200), Off(0, 200), Off(3, 200), Eot()},
         {{0, 0x90, 200, 100}, {0, 0x90, 200, 0}, {3, 0x90, 200, 0}, {0, kEndOfTrack, 0}},
         {GateLine(0, 0, 0)}},
    };
    RunCases(cases, &TMidi::CorrectGateTimes);
}

TEST(CleanUpDuplicates, Table) {
    // Traces: of several strikes of one key, channel and tick, a single note survives with the
    // loudest velocity (90 of 50, 90, 70), and the removed notes take their note offs with them.
    // Strikes on the tick of the song's first record are never treated as duplicates. The log
    // reports each note off not found before the count, later ticks first.
    const std::vector<Case> cases = {
        {"of three strikes the last stays with the loudest velocity",
         {Cc(0, 7, 100), On(480, 60, 0, 50), On(0, 60, 0, 90), On(0, 60, 0, 70), Off(240, 60), Off(0, 60), Off(0, 60),
          Eot()},
         {{0, 0xB0, 7, 100}, {480, 0x90, 60, 90}, {240, 0x90, 60, 0}, {0, kEndOfTrack, 0}},
         {DupLine(2)}},
        {"the same key on two channels and at two ticks is no duplicate",
         {Cc(0, 7, 100), On(10, 60, 0, 50), On(0, 60, 1, 90), Off(5, 60, 0), Off(0, 60, 1), On(0, 60, 0, 70),
          Off(5, 60), Eot()},
         {{0, 0xB0, 7, 100},
          {10, 0x90, 60, 50},
          {0, 0x91, 60, 90},
          {5, 0x90, 60, 0},
          {0, 0x91, 60, 0},
          {0, 0x90, 60, 70},
          {5, 0x90, 60, 0},
          {0, kEndOfTrack, 0}},
         {DupLine(0)}},
        {"duplicates at the tick of the first record stay",
         {On(10, 60, 0, 50), On(0, 60, 0, 90), Off(5, 60), Off(0, 60), Eot()},
         {{10, 0x90, 60, 50}, {0, 0x90, 60, 90}, {5, 0x90, 60, 0}, {0, 0x90, 60, 0}, {0, kEndOfTrack, 0}},
         {DupLine(0)}},
        {"a shared note off goes with the removed note: the one kept has none",
         {Cc(0, 7, 1), On(10, 62, 0, 80), On(0, 62, 0, 40), Off(5, 62), Cc(5, 7, 2), Eot()},
         {{0, 0xB0, 7, 1}, {10, 0x90, 62, 80}, {10, 0xB0, 7, 2}, {0, kEndOfTrack, 0}},
         {DupLine(1)}},
        {"a removed note without note off is reported, later ticks first",
         {Cc(0, 7, 1), On(10, 60), On(0, 60), On(10, 61, 4), On(0, 61, 4), On(0, 61, 4), Eot(3)},
         {{0, 0xB0, 7, 1}, {10, 0x90, 60, 100}, {10, 0x94, 61, 100}, {3, kEndOfTrack, 0}},
         {kMissing, kMissing, kMissing, DupLine(3)}},
        {"a removed first record of its tick hands its delta on",
         {Cc(0, 7, 1), On(30, 60, 2, 20), Cc(0, 10, 5, 2), On(0, 60, 2, 10), Off(7, 60, 2), Off(1, 60, 2), Eot()},
         {{0, 0xB0, 7, 1}, {30, 0xB2, 10, 5}, {0, 0x92, 60, 20}, {8, 0x92, 60, 0}, {0, kEndOfTrack, 0}},
         {DupLine(1)}},
        {"a removed note off right before the End of Track leaves it at delta 0",
         {Cc(0, 7, 1), On(10, 60), On(0, 60), Off(5, 60), Eot(9)},
         {{0, 0xB0, 7, 1}, {10, 0x90, 60, 100}, {0, kEndOfTrack, 0}},
         {DupLine(1)}},
        {"zero-length duplicates take their own note offs",
         {Cc(0, 7, 1), On(10, 60, 0, 30), Off(0, 60), On(0, 60, 0, 60), Off(0, 60), Eot(4)},
         {{0, 0xB0, 7, 1}, {10, 0x90, 60, 60}, {0, 0x90, 60, 0}, {4, kEndOfTrack, 0}},
         {DupLine(1)}},
    };
    RunCases(cases, &TMidi::RemoveDuplicateNotes);
}

TEST(CleanUpTools, RefuseASongThatIsNotLoaded) {
    // Both tools are run through the same member-pointer type, each on a fresh song that contains
    // a duplicate.
    for (void (TMidi::*tool)() : {&TMidi::CorrectGateTimes, &TMidi::RemoveDuplicateNotes}) {
        auto song = SongOf({Cc(0, 7, 1), On(0, 60), On(0, 60), Off(0, 60), Eot()});
        song->Loaded = false;
        const R rows = Rows(song->Events);
        const std::size_t lines = song->Log.size();
        ((*song).*tool)();
        // An unloaded song stays untouched, with no records changed, no log line and the flag
        // still false.
        EXPECT_EQ(Rows(song->Events), rows);
        EXPECT_EQ(song->Log.size(), lines);
        EXPECT_FALSE(song->Loaded);
    }
}

namespace {

// Small songs built to hit the awkward cases: few keys on few channels, many
// records on one tick, zero-length notes, overlapping strikes, stray and missing
// note offs, bursts of duplicates (at the first tick too) with shared, own or
// missing note offs, End of Track with or without a delta.
std::vector<TEventTab> RandomSong(uint32_t seed, uint32_t maxLength) {
    // The seed fixes the whole song, so any failure is reproduced by its seed number.
    std::mt19937 rng(seed);
    auto pick = [&](uint32_t n) { return static_cast<int>(rng() % n); };
    const int channels[] = {0, 9, 15};
    // One to three channels from {0, 9, 15} and one to four keys from 60 make strikes of the same
    // note collide often.
    const int nch = 1 + pick(3), nkeys = 1 + pick(4);
    auto delta = [&] {
        const int r = pick(100);
        // Delta 0 in 55 of 100 draws, 1 in 25, and 2..41 otherwise, so many records share a tick.
        return r < 55 ? 0 : r < 80 ? 1 : 2 + pick(40);
    };
    auto note = [&](int d, bool on) {
        const int ch = channels[pick(static_cast<uint32_t>(nch))];
        // Strikes get a velocity of 1..127; velocity 0 makes a note off.
        return TEventTab{d, 0x90 + ch, 60 + pick(static_cast<uint32_t>(nkeys)), on ? 1 + pick(127) : 0};
    };
    std::vector<TEventTab> ev;
    const int length = pick(maxLength);
    // One song in three starts with a burst of strikes on its first tick. Half the time that burst
    // has delta 0, otherwise 0..19.
    if (pick(3) == 0) {  // duplicates on the first tick
        const int d = pick(2) * pick(20);
        TEventTab first = note(d, true);
        ev.push_back(first);
        // One to three more strikes of the same channel and key follow at delta 0, each with a new
        // velocity.
        for (int k = pick(3); k >= 0; --k) ev.push_back({0, first[1], first[2], 1 + pick(127)});
    }
    for (int i = 0; i < length; ++i) {
        // The first record of the song gets delta 0..2.
        const int d = ev.empty() ? pick(3) : delta();
        const int r = pick(100);
        // Record mix per draw: 36% strike, 30% note off, 10% burst, 10% controller, 4% program
        // change, 4% SysEx, 3% text, 3% marker.
        if (r < 36) {
            ev.push_back(note(d, true));
        } else if (r < 66) {
            ev.push_back(note(d, false));
        } else if (r < 76) {
            // A burst of strikes of one key on one tick, their note offs
            // shared, one each, some missing or on the same tick.
            TEventTab on = note(d, true);
            const int strikes = 2 + pick(3);
            for (int k = 0; k < strikes; ++k) ev.push_back({k == 0 ? d : 0, on[1], on[2], 1 + pick(127)});
            // Between zero and `strikes` note offs, so some strikes of a burst may have none.
            const int offs = pick(static_cast<uint32_t>(strikes + 1));
            for (int k = 0; k < offs; ++k) ev.push_back({pick(2) == 0 ? 0 : delta(), on[1], on[2], 0});
        } else if (r < 86) {
            ev.push_back(Cc(d, pick(128), pick(128), channels[pick(static_cast<uint32_t>(nch))]));
        } else if (r < 90) {
            ev.push_back({d, 0xC0 + channels[pick(static_cast<uint32_t>(nch))], pick(128)});
        } else if (r < 94) {
            ev.push_back({d, kSysEx, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
        } else if (r < 97) {
            ev.push_back(Text(d, 'a'));
        } else {
            ev.push_back({d, kMetaMarker, 6, 'M', 'a', 'i', 'n', ' ', 'A'});
        }
    }
    // End of Track comes with delta 0 half the time, otherwise with 1..30.
    ev.push_back(Eot(pick(2) == 0 ? 0 : 1 + pick(30)));
    return ev;
}

struct Tally {
    // Songs that needed each repair; `missing` counts note offs not found.
    int lengthened = 0, closed = 0, redundant = 0, duplicates = 0, missing = 0, endPulled = 0;
    void Gate(const std::string& line) {
        int c = 0, l = 0, r = 0;
        const char* format =
            "GateTime correction was done - Gate Time MAX: %d notes, Gate Time MIN: %d notes, "
            "redundant NoteOff were removed: %d notes";
        if (std::sscanf(line.c_str(), format, &c, &l, &r) == 3) {
            // Each field counts songs, not notes: a song adds 1 when its count is above 0.
            closed += c > 0;
            lengthened += l > 0;
            redundant += r > 0;
        }
    }
    void Dup(const std::vector<std::string>& lines) {
        int n = 0;
        for (const std::string& l : lines) {
            // Every missing-note-off line counts, so one song may add several.
            missing += l == kMissing;
            if (std::sscanf(l.c_str(), "were removed %d duplicates of notes", &n) == 1) duplicates += n > 0;
        }
    }
};

// Runs the fast tools on one copy and the literal ones on another; both must
// leave the same records, the same log and the same state.
void Compare(const std::vector<TEventTab>& records, const std::string& what, Tally* tally = nullptr) {
    // A failed ASSERT leaves only this lambda; Compare goes on, and the test loop stops on
    // HasFatalFailure.
    auto check = [&](TMidi& fast, TMidi& slow, const std::string& step) {
        ASSERT_EQ(Rows(fast.Events), Rows(slow.Events)) << what << " (" << step << ")";
        ASSERT_EQ(fast.Log, slow.Log) << what << " (" << step << ")";
        ASSERT_EQ(fast.Loaded, slow.Loaded) << what << " (" << step << ")";
        ExpectValidList(fast.Events, what + " (" + step + ")");
    };
    // The removal of duplicates, then the gate time correction after it (the
    // order of the validation run).
    auto fast = SongOf(records), slow = SongOf(records);
    const std::size_t before = fast->Log.size();
    fast->RemoveDuplicateNotes();
    LiteralRemoveDuplicateNotes(*slow);
    check(*fast, *slow, "duplicates");
    if (tally) tally->Dup(NewLines(*fast, before));
    fast->CorrectGateTimes();
    LiteralCorrectGateTimes(*slow);
    check(*fast, *slow, "gate times after duplicates");
    ExpectNotesPaired(fast->Events, what);

    // The gate time correction on the song as it was.
    fast = SongOf(records);
    slow = SongOf(records);
    const int64_t endBefore = fast->SongLength();
    fast->CorrectGateTimes();
    LiteralCorrectGateTimes(*slow);
    check(*fast, *slow, "gate times");
    ExpectNotesPaired(fast->Events, what);
    if (tally) {
        tally->Gate(fast->Log.back());
        // Counts songs whose length shrank, for example when a stray note off right before the End
        // of Track goes and the End's delta becomes 0.
        tally->endPulled += fast->SongLength() < endBefore;
    }
}

}  // namespace

TEST(CleanUpTools, FastToolsMatchTheLiteralOnesOnRandomSongs) {
    Tally tally;
    // Seeds 1..600 give songs of up to 59 drawn records; the thresholds below show that the mix
    // reaches each repair often.
    for (uint32_t seed = 1; seed <= 600; ++seed) {
        Compare(RandomSong(seed, 60), "seed " + std::to_string(seed), &tally);
        // Stops at the first fatal failure, so one broken seed does not bury the report.
        if (HasFatalFailure()) return;
    }
    // The songs really reach the awkward paths.
    EXPECT_GT(tally.lengthened, 300);
    EXPECT_GT(tally.closed, 300);
    EXPECT_GT(tally.redundant, 300);
    EXPECT_GT(tally.duplicates, 300);
    EXPECT_GT(tally.missing, 300);
    EXPECT_GT(tally.endPulled, 50);
    // Longer songs: long chains of shared and removed note offs.
    for (uint32_t seed = 1001; seed <= 1030; ++seed) {
        Compare(RandomSong(seed, 1500), "long seed " + std::to_string(seed));
        if (HasFatalFailure()) return;
    }
}

TEST(CleanUpTools, RealSongs) {
    const fs::path folder = sonaro::test::kRealSongFolder;
    if (!fs::is_directory(folder)) GTEST_SKIP() << "openttd-openmsx is not installed";
    int songs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        TGMidi2 song;
        song.ApplyLanguage(2000);
        song.LoadFromFile(entry.path().string());
        ASSERT_TRUE(song.Loaded) << entry.path();
        // The loaded records are used as input for fresh copies, so both orders of the tools run
        // on each real song.
        Compare(song.Events, entry.path().filename().string());
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(songs, 10);
}
