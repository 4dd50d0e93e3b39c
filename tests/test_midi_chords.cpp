/*
 * Tests the chord tools of a loaded song: recognising a set of pitch classes, naming the chord
 * heard on one channel over a tick range, building a per-beat chord base for a channel mask,
 * choosing the channels that carry the harmony, and adding a channel of short chords at each chord
 * change. Test songs are written with absolute ticks, merged and sorted by tick in Join, and
 * turned into delta times by SongAt before loading. The chord base and the channel choice are
 * compared with literal tick-walk versions on hand-written, random and real songs. Several tests
 * also clear Loaded to show that the tools then leave the song and their outputs alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "LiteralTiming.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// Records with absolute ticks in element 0; `End(t)` is the End of Track at t.
TEventTab End(int t) {
    // The trailing 0 is the data length of the meta record, so End of Track carries no data bytes.
    return {t, kEndOfTrack, 0};
}
TEventTab TimeSig(int t, int num, int den) {
    // The 4 is the data length of the four bytes after it. As in the standard file format, den is
    // a power-of-two exponent, so 6/8 is written TimeSig(t, 6, 3). The 24 and 8 are the usual
    // clocks-per-click and 32nds-per-quarter values.
    return {t, kMetaTimeSig, 4, num, den, 24, 8};
}

using Abs = std::vector<TEventTab>;

// Works on its own copy of the records and rewrites absolute ticks as deltas in place. For
// example, ticks 0, 480, 480 become 0, 480, 0. The input must be sorted by tick, which Join
// ensures and hand-written lists keep, or a delta turns negative.
std::unique_ptr<TGMidi2> SongAt(Abs records, uint16_t ppqn = 480) {
    int64_t prev = 0;
    for (TEventTab& e : records) {
        int64_t t = e[0];
        e[0] = static_cast<int32_t>(t - prev);
        prev = t;
    }
    return SongOf(std::move(records), ppqn);
}

// Notes of the given keys from `t` for `len` ticks on one channel: all note ons,
// then all note offs.
Abs Chord(int t, int len, std::initializer_list<int> keys, int ch = 0) {
    Abs r;
    for (int k : keys) r.push_back(On(t, k, ch));
    for (int k : keys) r.push_back(Off(t + len, k, ch));
    return r;
}

// The stable sort keeps records of equal tick in the order they were given. Earlier parts
// therefore stay ahead of later ones, and at tick 480 the offs of Chord(0, 480, ...) come before
// the ons of Chord(480, ...). End of Track is appended after sorting so it is always last; `end`
// must not lie before the last record.
Abs Join(std::initializer_list<Abs> parts, int end) {
    Abs r;
    for (const Abs& p : parts) r.insert(r.end(), p.begin(), p.end());
    std::stable_sort(r.begin(), r.end(), [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; });
    r.push_back(End(end));
    return r;
}

// One bit per pitch class, with C as bit 0. {0, 4, 7} gives 0x91, and a repeated class sets the
// same bit again.
uint16_t Pcs(std::initializer_list<int> classes) {
    uint16_t m = 0;
    for (int c : classes) m = static_cast<uint16_t>(m | (1u << c));
    return m;
}

}  // namespace

// The B major mask {11, 3, 6} shows that transposed chords are known too. 0x1000 is bit 12, above
// the twelve classes, and one stray bit there makes an otherwise known mask unknown.
TEST(ChordTable, KnownChords) {
    TMidi song;
    EXPECT_TRUE(song.IsKnownChord(Pcs({0, 4, 7})));
    EXPECT_TRUE(song.IsKnownChord(Pcs({11, 3, 6})));     // B major
    EXPECT_TRUE(song.IsKnownChord(Pcs({2, 5, 8, 11})));  // a diminished seventh
    EXPECT_FALSE(song.IsKnownChord(0));
    EXPECT_FALSE(song.IsKnownChord(Pcs({0, 4})));
    EXPECT_FALSE(song.IsKnownChord(Pcs({0, 1, 2})));
    EXPECT_FALSE(song.IsKnownChord(static_cast<uint16_t>(Pcs({0, 4, 7}) | 0x1000)));  // a bit above B
}

TEST(ChordName, NamesTheChordOfARange) {
    struct Case {
        const char* name;
        Abs song;
        int start, end, channel;
        std::string expected;
    };
    // Notes count by their start tick within [start, end) and by a length of at least two ticks; a
    // note sounding into the range but started earlier is left out. "*" is written when the
    // classes form no known chord. In the one-tick case, 60 and 64 count and 67 does not, which
    // leaves two classes.
    const Case cases[] = {
        {"C, E, G", Join({Chord(0, 480, {60, 64, 67})}, 480), 0, 480, 0, "C-Maj"},
        {"adding A gives the sixth on C, not the minor seventh on A",
         Join({Chord(0, 480, {60, 64, 67}), Chord(240, 100, {69})}, 480), 0, 480, 0, "C-Maj6"},
        {"A, C, E", Join({Chord(0, 480, {57, 60, 64})}, 480), 0, 480, 0, "A-min"},
        {"a diminished seventh is named on its lowest root from C", Join({Chord(0, 480, {63, 66, 69, 72})}, 480), 0,
         480, 0, "C-dim7"},
        {"octaves fold into pitch classes", Join({Chord(0, 480, {50, 66, 81, 93})}, 480), 0, 480, 0, "D-Maj"},
        {"two pitch classes", Join({Chord(0, 480, {60, 64, 72})}, 480), 0, 480, 0, "*"},
        {"keys from 96 up do not count", Join({Chord(0, 480, {96, 100, 103})}, 480), 0, 480, 0, "*"},
        {"a one-tick note is ignored, a two-tick note counts", Join({Chord(0, 2, {60, 64}), Chord(0, 1, {67})}, 480), 0,
         480, 0, "*"},
        {"two-tick notes", Join({Chord(0, 2, {60, 64, 67})}, 480), 0, 480, 0, "C-Maj"},
        {"a note without note off does not count", Join({Chord(0, 480, {60, 64}), {On(0, 67)}}, 480), 0, 480, 0, "*"},
        {"the end of the range is excluded", Join({Chord(0, 480, {60, 64, 67}), Chord(480, 480, {61})}, 960), 0, 480, 0,
         "C-Maj"},
        {"notes before the range start are left out", Join({Chord(0, 480, {61}), Chord(10, 480, {60, 64, 67})}, 960),
         10, 480, 0, "C-Maj"},
        {"only the channel asked for", Join({Chord(0, 480, {60, 64, 67}), Chord(0, 480, {61}, 3)}, 480), 0, 480, 0,
         "C-Maj"},
        {"channel 16", Join({Chord(0, 480, {62, 65, 69}, 15)}, 480), 0, 480, 15, "D-min"},
    };
    // The name is preset to "unchanged" so each check also shows whether ChordNameAt wrote
    // anything at all.
    for (const Case& c : cases) {
        auto song = SongAt(c.song);
        std::string name = "unchanged";
        song->ChordNameAt(c.start, c.end, c.channel, name);
        EXPECT_EQ(name, c.expected) << c.name;
    }
    // Channel 16 lies outside 0..15, and an unloaded song is refused; neither call writes the
    // name.
    auto song = SongAt(Join({Chord(0, 480, {60, 64, 67})}, 480));
    std::string name = "unchanged";
    song->ChordNameAt(0, 480, 16, name);
    EXPECT_EQ(name, "unchanged");
    song->Loaded = false;
    song->ChordNameAt(0, 480, 0, name);
    EXPECT_EQ(name, "unchanged");
}

TEST(ChordBase, OneEntryPerBeat) {
    struct Case {
        const char* name;
        Abs song;
        uint16_t ppqn, channels;
        TAkorBaza expected;
    };
    const uint16_t ceg = Pcs({0, 4, 7});
    TAkorBaza sixteen;
    // The chord sounds for 7679 ticks but lies only in beat 0, since a note counts only in the
    // beat where it starts. The last note off at 7679 closes the walk after the beat at 7200,
    // giving 16 entries.
    for (int b = 0; b < 16; ++b) sixteen.push_back({b * 480, static_cast<uint16_t>(b == 0 ? ceg : 0)});
    // Case traces: with ppqn 480, 60 (3 ticks) and 67 (starting at 479) count in beat 0, while 64
    // (2 ticks) does not. With ppqn 4 and a 2/4 signature at 0, the On at 3 counts as 4 and moves
    // to beat 4, and the Off at 7 becomes 8, adding a beat at 8. In 6/8 a beat is 480 * 4 / 8 =
    // 240 ticks. The skipped signatures give the same beats as no signature.
    const Case cases[] = {
        {"4 bars of 4/4 at 480: 16 beats", Join({Chord(0, 7679, {60, 64, 67})}, 7680), 480, 0xFFFF, sixteen},
        {"a note counts in the beat where it starts, from 3 ticks long",
         Join({Chord(0, 3, {60}), Chord(100, 2, {64}), Chord(479, 100, {67}), Chord(480, 300, {62, 65})}, 960),
         480,
         0xFFFF,
         {{0, Pcs({0, 7})}, {480, Pcs({2, 5})}}},
        {"only the channels of the mask",
         Join({Chord(0, 100, {60}, 0), Chord(0, 100, {64}, 1), Chord(0, 100, {67}, 2)}, 480),
         480,
         0x0005,
         {{0, Pcs({0, 7})}}},
        {"a signature on the bar start: the records after it count one tick later",
         {TimeSig(0, 2, 2), On(3, 60), Off(7, 60), End(8)},
         4,
         0xFFFF,
         {{0, 0}, {4, Pcs({0})}, {8, 0}}},
        {"without the signature", {On(3, 60), Off(7, 60), End(8)}, 4, 0xFFFF, {{0, Pcs({0})}, {4, 0}}},
        {"6/8: beats of 240 ticks",
         {TimeSig(0, 6, 3), On(200, 60), Off(300, 60), On(500, 64), Off(600, 64), End(600)},
         480,
         0xFFFF,
         {{0, Pcs({0})}, {240, 0}, {480, Pcs({4})}}},
        {"a signature off the bar start is ignored",
         {TimeSig(100, 6, 3), On(200, 60), Off(300, 60), On(500, 64), Off(600, 64), End(600)},
         480,
         0xFFFF,
         {{0, Pcs({0})}, {480, Pcs({4})}}},
        {"a signature with numerator 0 or a beat of 0 ticks is skipped",
         {TimeSig(0, 0, 3), TimeSig(0, 3, 31), On(200, 60), Off(300, 60), On(500, 64), Off(600, 64), End(600)},
         480,
         0xFFFF,
         {{0, Pcs({0})}, {480, Pcs({4})}}},
        {"the walk ends at the last record before the End of Track",
         Join({Chord(0, 100, {60, 64, 67})}, 5000),
         480,
         0xFFFF,
         {{0, ceg}}},
        {"an empty song has no beats", {End(0)}, 480, 0xFFFF, {}},
    };
    for (const Case& c : cases) {
        auto song = SongAt(c.song, c.ppqn);
        // BuildChordBase returns the song's own ChordBase member, as the address check shows, not
        // a separate copy.
        const TAkorBaza& base = song->BuildChordBase(c.channels);
        EXPECT_EQ(&base, &song->ChordBase);
        EXPECT_EQ(base, c.expected) << c.name;
        EXPECT_EQ(LiteralChordBase(*song, c.channels), c.expected) << c.name;
    }
    // An unloaded song yields an empty base.
    auto song = SongAt(Join({Chord(0, 100, {60, 64, 67})}, 480));
    song->Loaded = false;
    EXPECT_TRUE(song->BuildChordBase(0xFFFF).empty());
}

TEST(ChordBase, MatchesTheTickWalkOnRandomSongs) {
    std::mt19937 rng(1234);
    const uint16_t ppqns[] = {1, 2, 4, 6, 24, 96, 120, 480};
    for (int round = 0; round < 500; ++round) {
        // The ppqn values cycle through eight values including 1 and 2, so beats may be only a
        // tick or two long. Every fifth round builds a longer song of 300 records instead of 60.
        const uint16_t ppqn = ppqns[static_cast<std::size_t>(round) % std::size(ppqns)];
        auto song = SongOf(RandomSong(rng, ppqn, round % 5 == 0 ? 300 : 60), ppqn);
        // All channels every third round, a random mask otherwise.
        const uint16_t mask = round % 3 == 0 ? 0xFFFF : static_cast<uint16_t>(rng());
        const TAkorBaza expected = LiteralChordBase(*song, mask);
        ASSERT_EQ(song->BuildChordBase(mask), expected) << "round " << round;

        // ChooseChordChannels narrows the mask in place. Both versions start from the same mask
        // and must agree on the count of changes, the final mask and the base left in ChordBase.
        uint16_t fastMask = static_cast<uint16_t>(rng() % 2 ? 0xFFFF : rng()), literalMask = fastMask;
        TAkorBaza lastBase;
        const int literal = LiteralChooseChordChannels(*song, literalMask, lastBase);
        ASSERT_EQ(song->ChooseChordChannels(fastMask), literal) << "round " << round;
        ASSERT_EQ(fastMask, literalMask) << "round " << round;
        ASSERT_EQ(song->ChordBase, lastBase) << "round " << round;
    }
}

TEST(ChordChannel, AddsOneShortChordPerChordChange) {
    // C major for two beats, then F major for one beat.
    auto song = SongAt(Join({Chord(0, 960, {48, 52, 55}), Chord(960, 480, {53, 57, 60})}, 1440));
    // The return value is the number of chord changes, one here from C to F; the second channel-0
    // chord makes it 2 because the first chord is also counted.
    EXPECT_EQ(song->AddChordChannel(0x0001, 5), 2);
    // Each change adds three note ons on channel 5 at velocity 120 at the beat of the change, with
    // their offs 120 ticks later. The chords are voiced from 60 up (C as 60, 64, 67; F as 60, 65,
    // 69) whatever octave the source plays. On a shared tick the added records stand before the
    // song's own.
    const Abs expected = {
        On(0, 60, 5, 120),   On(0, 64, 5, 120),   On(0, 67, 5, 120), On(0, 48),        On(0, 52),
        On(0, 55),           Off(120, 60, 5),     Off(120, 64, 5),   Off(120, 67, 5),  On(960, 60, 5, 120),
        On(960, 65, 5, 120), On(960, 69, 5, 120), Off(960, 48),      Off(960, 52),     Off(960, 55),
        On(960, 53),         On(960, 57),         On(960, 60),       Off(1080, 60, 5), Off(1080, 65, 5),
        Off(1080, 69, 5),    Off(1440, 53),       Off(1440, 57),     Off(1440, 60),    End(1440)};
    auto want = SongAt(expected);
    EXPECT_EQ(Rows(song->Events), Rows(want->Events));
    EXPECT_EQ(song->Log.back(), "the channel of chords has been added, amount of chords: 2");
}

TEST(ChordChannel, RepeatedAndUnknownChords) {
    // C, (nothing), C again, a two-note beat, C again, then G: two changes.
    auto song = SongAt(Join({Chord(0, 100, {60, 64, 67}), Chord(960, 100, {60, 64, 67}), Chord(1440, 100, {60, 64}),
                             Chord(1920, 100, {60, 64, 67}), Chord(2400, 100, {55, 59, 62})},
                            2500));
    // The C after the empty beats and the C after the unknown two-note beat are no change, since
    // they match the last known chord. Only the first C and the G count.
    EXPECT_EQ(song->AddChordChannel(0x0001, 1), 2);
    int added = 0;
    // 0x91 is the note status of channel 1, shared by ons and velocity-0 offs: 2 chords × 3 keys ×
    // (on + off) = 12.
    for (const TEventTab& e : song->Events) added += e[1] == 0x91 ? 1 : 0;
    EXPECT_EQ(added, 12);
    EXPECT_EQ(song->Log.back(), "the channel of chords has been added, amount of chords: 2");
}

TEST(ChordChannel, RefusalsAndNoChords) {
    const Abs chords = Join({Chord(0, 100, {60, 64, 67})}, 480);
    struct Case {
        const char* name;
        Abs song;
        uint16_t channels;
        int target;
        bool loaded;
    };
    // In the fourth case mask 0x0002 selects channel 1, which holds no notes.
    const Case cases[] = {
        {"target channel 16", chords, 0x0001, 16, true},  {"negative target", chords, 0x0001, -1, true},
        {"song not loaded", chords, 0x0001, 3, false},    {"no chord in the channels", chords, 0x0002, 3, true},
        {"no notes at all", {End(480)}, 0xFFFF, 3, true},
    };
    for (const Case& c : cases) {
        auto song = SongAt(c.song);
        song->Loaded = c.loaded;
        const auto before = Rows(song->Events);
        // Each refusal returns 0, leaves the records as they were and adds no log line.
        EXPECT_EQ(song->AddChordChannel(c.channels, c.target), 0) << c.name;
        EXPECT_EQ(Rows(song->Events), before) << c.name;
        EXPECT_EQ(song->Log.size(), 1u) << c.name;
    }
}

TEST(ChordChoose, ChoosesTheChannelsThatCarryTheHarmony) {
    // Channel 1: C, F, G; channel 2: one D (no chord alone); channel 3: A minor
    // twice (one change). Together 1 and 3 give four changes.
    auto song =
        SongAt(Join({Chord(0, 100, {60, 64, 67}), Chord(480, 100, {53, 57, 60}), Chord(960, 100, {55, 59, 62}),
                     Chord(480, 100, {74}, 1), Chord(0, 100, {57, 60, 64}, 2), Chord(1440, 100, {57, 60, 64}, 2)},
                    1920));
    uint16_t mask = 0x0007;
    // Channels 0 and 2 together give four changes, and channel 1 is dropped from the mask.
    EXPECT_EQ(song->ChooseChordChannels(mask), 4);
    EXPECT_EQ(mask, 0x0005);
    // The base left behind is the one of the last set tried: channel 1 alone.
    EXPECT_EQ(song->ChordBase, LiteralChordBase(*song, 0x0001));

    mask = 0x0004;  // a single channel: that channel and its changes
    EXPECT_EQ(song->ChooseChordChannels(mask), 1);
    EXPECT_EQ(mask, 0x0004);

    mask = 0x0002;  // no chords at all: nothing chosen
    EXPECT_EQ(song->ChooseChordChannels(mask), 0);
    // With no chord in the chosen channel the mask is cleared to 0.
    EXPECT_EQ(mask, 0);

    mask = 0x0007;
    song->Loaded = false;
    EXPECT_EQ(song->ChooseChordChannels(mask), 0);
    // An unloaded song returns 0 and leaves the mask as given.
    EXPECT_EQ(mask, 0x0007);
}

TEST(ChordRealFiles, ChordToolsOnRealSongs) {
    namespace fs = std::filesystem;
    const fs::path folder = sonaro::test::kRealSongFolder;
    // Real songs are read from a fixed folder; the test is skipped when that folder is absent.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "openttd-openmsx is not installed";
    int songs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        auto song = std::make_unique<TGMidi2>();
        song->ApplyLanguage(kEnglish);
        song->LoadFromFile(entry.path().string());
        ASSERT_TRUE(song->Loaded) << entry.path();
        EXPECT_EQ(song->BuildChordBase(0xFFFF), LiteralChordBase(*song, 0xFFFF)) << entry.path();
        uint16_t mask = 0xFFFF;
        const int changes = song->ChooseChordChannels(mask);
        // The literal channel choice is only compared on songs under 6000 records.
        if (song->Events.size() < 6000) {
            uint16_t literalMask = 0xFFFF;
            TAkorBaza lastBase;
            EXPECT_EQ(LiteralChooseChordChannels(*song, literalMask, lastBase), changes) << entry.path();
            EXPECT_EQ(literalMask, mask) << entry.path();
        }
        const std::size_t size = song->Events.size();
        const int added = song->AddChordChannel(mask, 15);
        EXPECT_EQ(added, changes) << entry.path();
        // Each added chord brings at least three note ons and three note offs, hence six records
        // per change.
        EXPECT_GE(song->Events.size(), size + 6u * static_cast<std::size_t>(added)) << entry.path();
        ASSERT_TRUE(ListIsSound(song->Events)) << entry.path();
    }
    EXPECT_GT(songs, 10);
}
