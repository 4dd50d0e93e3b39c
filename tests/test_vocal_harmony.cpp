// The vocal harmony creator's operations: the vocal channel's analysis, the
// melodic channels, chord events and their pitch classes, and the one-pass
// song operations against their one-record-at-a-time versions.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

#include "LiteralTiming.h"
#include "LiteralVocal.h"
#include "SongRecords.h"
#include "VocalHarmony.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

using Abs = std::vector<TEventTab>;

// Records with absolute ticks in element 0.
TEventTab Cc(int t, int ch, int cc, int v) {
    return {t, kControl + ch, cc, v};
}
TEventTab Pc(int t, int ch, int program) {
    return {t, kProgram + ch, program};
}
TEventTab Bend(int t, int ch, int value) {
    // The signed value -8192..8191 is offset by 8192 to 0..16383 and split into 7 low bits and 7
    // high bits; for example 0 becomes LSB 0, MSB 64.
    return {t, kPitchBend + ch, (value + 8192) & 0x7F, (value + 8192) >> 7};
}
TEventTab Paf(int t, int ch, int key, int v) {
    return {t, kPolyPressure + ch, key, v};
}
TEventTab Caf(int t, int ch, int v) {
    return {t, kChannelPressure + ch, v};
}
TEventTab Seq(int t, std::initializer_list<int32_t> bytes) {
    // The meta sequencer record holds its data length before the data bytes.
    TEventTab e{t, kMetaSequencer, static_cast<int32_t>(bytes.size())};
    for (int32_t b : bytes) e.push_back(b);
    return e;
}
TEventTab ChordEv(int t, int type, int bass, int root) {
    // The record carries exactly seven data bytes: 0x42 0x60 0x08, the chord type, the bass, the
    // root and 0. The cases with six and eight bytes are not counted.
    return Seq(t, {0x42, 0x60, 0x08, type, bass, root, 0});
}
TEventTab Yamaha(int t, int root, int type, int kind = 0x7B) {
    // The root and the type are written twice. The third byte is 0x01 for kind 0x7B and 0x09 for
    // the other kind.
    return Seq(t, {0x43, kind, kind == 0x7B ? 0x01 : 0x09, root, type, root, type});
}
TEventTab End(int t) {
    return {t, kEndOfTrack, 0};
}

// Records are taken by value and their absolute ticks are rewritten as deltas. Ticks must not
// decrease, or a delta would come out negative.
std::unique_ptr<TGMidi2> SongAt(Abs records, uint16_t ppqn = 480) {
    int64_t prev = 0;
    for (TEventTab& e : records) {
        const int64_t t = e[0];
        e[0] = static_cast<int32_t>(t - prev);
        prev = t;
    }
    return SongOf(std::move(records), ppqn);
}

// The inverse of SongAt's conversion: a running sum of the deltas.
Abs Absolute(const std::vector<TEventTab>& events) {
    Abs r = events;
    int64_t t = 0;
    for (TEventTab& e : r) {
        t += e[0];
        e[0] = static_cast<int32_t>(t);
    }
    return r;
}

uint16_t Pcs(std::initializer_list<int> classes) {
    uint16_t m = 0;
    // Pitch class c sets bit c, so {0, 4, 7} gives 0x091.
    for (int c : classes) m = static_cast<uint16_t>(m | (1u << c));
    return m;
}

// A random song with pressures, modulation and other controllers, pitch bends
// and chord events of every kind added, some of them last before the End of Track.
std::vector<TEventTab> SpicedSong(std::mt19937& rng, int ppqn, std::size_t maxRecords) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::vector<TEventTab> plain = RandomSong(rng, ppqn, maxRecords);
    Abs recs = Absolute(plain);
    // endGap is the End of Track's distance from the record before it. It is handed to WithDeltas
    // along with the records, which no longer include the End.
    const int32_t endGap = recs.back()[0] - (recs.size() > 1 ? recs[recs.size() - 2][0] : 0);
    recs.pop_back();
    const int last = recs.empty() ? 0 : recs.back()[0];
    // The span is at least four beats, so even a short song gets added records spread over several
    // beats.
    const int span = std::max(last, ppqn * 4);
    const int extra = 1 + pick(static_cast<int>(maxRecords / 2 + 1));
    for (int k = 0; k < extra; ++k) {
        // Two thirds of the added records go to channel 0 or 1, the rest to any of the 16
        // channels.
        const int ch = pick(3) == 0 ? pick(16) : pick(2);
        // One in eight lands on the last tick before the End of Track. The others fall on any tick
        // of the span or exactly on a beat.
        const int t = pick(8) == 0 ? last : pick(2) ? pick(span + 1) : pick(span / std::max(1, ppqn) + 1) * ppqn;
        // Controllers 1, 2, 76, 77 and 78 count as modulation in the analysis cases; 7, 0 and 11
        // do not.
        static const int kCcs[] = {1, 2, 76, 77, 78, 7, 0, 11};
        switch (pick(7)) {
            case 0:
                recs.push_back(Paf(t, ch, 60 + pick(12), pick(128)));
                break;
            case 1:
                recs.push_back(Caf(t, ch, pick(128)));
                break;
            case 2:
            case 3:
                recs.push_back(Cc(t, ch, kCcs[pick(8)], pick(128)));
                break;
            case 4:
                recs.push_back(Bend(t, ch, pick(16384) - 8192));
                break;
            case 5:
                // A bass of 12 and chord types 20 and 21 give records that count but name no pitch
                // classes.
                recs.push_back(ChordEv(t, pick(24), pick(13), pick(12)));
                break;
            default:
                // Any root byte and types up to 39 cover records whose note, accidental or type
                // names nothing.
                recs.push_back(Yamaha(t, pick(0x80), pick(40), pick(2) ? 0x7B : 0x73));
        }
    }
    // The stable sort keeps same-tick records in order, so each added record follows the song's
    // own records at its tick.
    std::stable_sort(recs.begin(), recs.end(), [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; });
    return WithDeltas(std::move(recs), endGap);
}

std::string Show(const TVocalAnalysis& a) {
    char text[160];
    // All fields go into one string, so a failing comparison shows the whole analysis.
    std::snprintf(text, sizeof text, "voice %d-%d-%d bend %d..%d paf %d caf %d mod %d notes %d", a.msb, a.lsb,
                  a.program, a.pitchMin, a.pitchMax, a.polyPressureMax, a.channelPressureMax, a.modulation ? 1 : 0,
                  a.noteOns);
    return text;
}

}  // namespace

TEST(VocalAnalysis, ReadsTheChannel) {
    struct Case {
        const char* name;
        Abs song;
        int channel;
        TVocalAnalysis expected;
    };
    // Each expectation starts from a default TVocalAnalysis, which the "other channels" case shows
    // to be all zeros and no modulation, and changes only the given fields.
    auto with = [](auto set) {
        TVocalAnalysis a;
        set(a);
        return a;
    };
    const Case cases[] = {
        {"no pitch bend: min 0, max 0", {On(0, 60), Off(10, 60), End(10)}, 0, with([](auto& a) { a.noteOns = 1; })},
        {"all bends positive keep the minimum 0",
         {Bend(0, 0, 100), Bend(5, 0, 3000), Bend(6, 0, 20), End(10)},
         0,
         with([](auto& a) { a.pitchMax = 3000; })},
        {"the extremes",
         {Bend(0, 2, -5), Bend(1, 2, 8191), Bend(2, 2, -8192), Bend(3, 2, 0), End(10)},
         2,
         with([](auto& a) { a.pitchMin = -8192, a.pitchMax = 8191; })},
        {"the voice before the first note; a later program change does not change it",
         {Cc(0, 3, 0, 121), Cc(0, 3, 32, 1), Pc(0, 3, 5), On(10, 60, 3), Cc(20, 3, 0, 120), Pc(20, 3, 0),
          Off(30, 60, 3), End(30)},
         3,
         with([](auto& a) { a.msb = 121, a.lsb = 1, a.program = 5, a.noteOns = 1; })},
        {"a note off is not the first note",
         {Cc(0, 0, 0, 8), Off(0, 60), Pc(5, 0, 7), On(10, 60), Off(20, 60), End(20)},
         0,
         with([](auto& a) { a.msb = 8, a.program = 7, a.noteOns = 1; })},
        {"other channels do not count",
         {Cc(0, 1, 0, 8), Pc(0, 1, 7), Bend(0, 1, -300), Paf(0, 1, 60, 90), Caf(0, 1, 80), Cc(0, 1, 1, 64),
          On(0, 60, 1), End(10)},
         0,
         TVocalAnalysis{}},
        {"pressure maxima and a modulation controller anywhere",
         {On(0, 60), Paf(5, 0, 60, 20), Caf(6, 0, 50), Off(10, 60), On(10, 62, 0, 1), Paf(12, 0, 62, 90), Caf(13, 0, 4),
          Cc(15, 0, 77, 0), Off(20, 62), End(20)},
         0,
         with([](auto& a) { a.polyPressureMax = 90, a.channelPressureMax = 50, a.modulation = true, a.noteOns = 2; })},
        {"controllers 2, 76 and 78 are modulation, 3 is not",
         {Cc(0, 5, 3, 9), Cc(0, 6, 76, 9), Cc(0, 7, 78, 9), Cc(0, 8, 2, 9), End(1)},
         8,
         with([](auto& a) { a.modulation = true; })},
        {"the last record is not read", {On(0, 60), Off(10, 60), Caf(10, 0, 99)}, 0, with([](auto& a) {
             // This song has no End of Track. Its last record, a channel pressure of 99, is not
             // analysed, so channelPressureMax stays 0.
             a.noteOns = 1;
         })},
    };
    for (const Case& c : cases) {
        auto song = SongAt(c.song);
        const TVocalAnalysis a = AnalyseVocalChannel(*song, c.channel);
        EXPECT_EQ(Show(a), Show(c.expected)) << c.name;
        // CanRemove holds exactly when there is modulation or any pressure above 0.
        EXPECT_EQ(a.CanRemove(),
                  c.expected.modulation || c.expected.polyPressureMax > 0 || c.expected.channelPressureMax > 0)
            << c.name;
    }
}

// The dialog shows the note count of the note statistics.
TEST(VocalAnalysis, NoteCountAgreesWithTheNoteStatistics) {
    std::mt19937 rng(77);
    for (int round = 0; round < 100; ++round) {
        auto song = SongOf(SpicedSong(rng, 96, 120), 96);
        // The statistics are collected over the full key range 0..127 once. Element 1 of each
        // channel's statistics must then equal the analysed note count.
        song->CollectNoteStats(-1, 0, 127);
        for (int ch = 0; ch < 16; ++ch)
            ASSERT_EQ(AnalyseVocalChannel(*song, ch).noteOns, song->GetChannelStats(ch)[1])
                << "round " << round << " channel " << ch;
    }
}

// Value 1..5 stands for ppqn / 4, ppqn / 2, ppqn, 2 * ppqn and 4 * ppqn, times the multiplier. For
// 96, value 3 and multiplier 2 that is 192, and for 480, value 5 and multiplier 10 it is 1920 *
// 10. With 97 the division truncates to 24 and 48.
TEST(VocalPause, ThresholdOfNoteValueAndMultiplier) {
    const struct {
        int ppqn, value, multiplier, expected;
    } cases[] = {
        {96, 3, 2, 192}, {96, 1, 1, 24},      {97, 1, 1, 24},    {97, 2, 1, 48},
        {96, 4, 3, 576}, {480, 5, 10, 19200}, {480, 2, 7, 1680},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PauseThreshold(c.ppqn, c.value, c.multiplier), c.expected)
            << c.ppqn << " " << c.value << " " << c.multiplier;
}

// Legato closes pauses up to the threshold (inclusive) and no longer ones;
// gluing joins a note to the next strike of its key. Other channels stay.
TEST(VocalLegatoGlue, WholeSongOnOneChannel) {
    struct Case {
        const char* name;
        Abs song, expected;
        bool glue;
        int pause;
    };
    // First case: the pause from 100 to 292 is exactly 192, so channel 0's off moves to 292 while
    // channel 1's off stays at 100. Second case: 193 ticks exceeds 192. Third case: the off and
    // the next on of key 60 at tick 100 go away on channel 0, giving one note from 0 to 200.
    const Case cases[] = {
        {"a pause at the threshold is closed",
         {On(0, 60), On(0, 60, 1), Off(100, 60), Off(100, 60, 1), On(292, 62), Off(400, 62), End(400)},
         {On(0, 60), On(0, 60, 1), Off(100, 60, 1), Off(292, 60), On(292, 62), Off(400, 62), End(400)},
         false,
         192},
        {"a longer pause stays",
         {On(0, 60), Off(100, 60), On(293, 62), Off(400, 62), End(400)},
         {On(0, 60), Off(100, 60), On(293, 62), Off(400, 62), End(400)},
         false,
         192},
        {"a repeated key is glued",
         {On(0, 60), On(0, 60, 1), Off(100, 60), Off(100, 60, 1), On(100, 60), On(100, 60, 1), Off(200, 60),
          Off(200, 60, 1), End(200)},
         {On(0, 60), On(0, 60, 1), Off(100, 60, 1), On(100, 60, 1), Off(200, 60), Off(200, 60, 1), End(200)},
         true,
         0},
    };
    for (const Case& c : cases) {
        auto song = SongAt(c.song, 96);
        if (c.glue)
            VocalGlue(*song, 0);
        else
            VocalLegato(*song, 0, c.pause, false);
        // The expected records pass through SongAt with the same PPQN, so both sides are compared
        // as delta lists.
        EXPECT_EQ(Rows(song->Events), Rows(SongAt(c.expected, 96)->Events)) << c.name;
    }
}

// Legato over the whole song logs its range: the end of the song, never the
// "to the end" marker of the call.
TEST(VocalLegatoGlue, TheLogShowsTheSongsEnd) {
    auto song = SongAt({On(0, 60), Off(100, 60), On(200, 62), Off(400, 62), End(400)}, 96);
    VocalLegato(*song, 0, 192, false);
    // The log must report the End of Track's tick 400 as the range's end.
    EXPECT_NE(song->Log.back().find("range from: 0 thru: 400,"), std::string::npos) << song->Log.back();
}

// One bit per channel; 0xFDFF lacks only bit 9, channel 10. The cases treat bank MSBs 86, 118,
// 120, 126 and 127 as drum banks and 121 as melodic. A drum bank clears its channel's bit only
// once a program change follows it, and only before the channel's first note on. In the note-off
// case, channel 6's bit is cleared, giving 0xFDBF.
TEST(VocalMelodic, AutoLeavesDrumChannelsOut) {
    struct Case {
        const char* name;
        Abs song;
        uint16_t expected;
    };
    const Case cases[] = {
        {"no voices: all but channel 10", {On(0, 60), Off(1, 60), End(1)}, 0xFDFF},
        {"a drum bank with the program", {Cc(0, 2, 0, 120), Pc(0, 2, 0), End(1)}, 0xFDFB},
        {"every drum bank",
         {Cc(0, 0, 0, 86), Pc(0, 0, 0), Cc(0, 1, 0, 118), Pc(0, 1, 0), Cc(0, 3, 0, 126), Pc(0, 3, 0), Cc(0, 4, 0, 127),
          Pc(0, 4, 0), Cc(0, 5, 0, 121), Pc(0, 5, 0), End(1)},
         0xFDE4},
        {"a bank without a program change does nothing", {Cc(0, 2, 0, 120), End(1)}, 0xFDFF},
        {"channel 10 stays out with a program change alone", {Pc(0, 9, 3), End(1)}, 0xFDFF},
        {"a melodic bank brings channel 10 in", {Cc(0, 9, 0, 121), Pc(0, 9, 3), End(1)}, 0xFFFF},
        {"bank 0 chooses no melodic bank for channel 10", {Cc(0, 9, 0, 0), Pc(0, 9, 3), End(1)}, 0xFDFF},
        {"bank 0 elsewhere is melodic", {Cc(0, 4, 0, 120), Pc(0, 4, 0), Cc(0, 4, 0, 0), Pc(0, 4, 1), End(1)}, 0xFDFF},
        {"the last program change before the first note decides",
         {Cc(0, 4, 0, 120), Pc(0, 4, 0), Cc(1, 4, 0, 0), Pc(1, 4, 1), End(2)},
         0xFDFF},
        {"after the first note the channel is no longer watched",
         {On(0, 60, 6), Cc(1, 6, 0, 120), Pc(1, 6, 0), Off(2, 60, 6), End(2)},
         0xFDFF},
        {"a note off does not end the watch", {Off(0, 60, 6), Cc(1, 6, 0, 120), Pc(1, 6, 0), End(2)}, 0xFDBF},
    };
    for (const Case& c : cases) EXPECT_EQ(MelodicChannels(*SongAt(c.song)), c.expected) << c.name;
}

// Which records count as chord name events and the pitch classes they name.
TEST(VocalChordRecords, KindsAndMasks) {
    struct Case {
        const char* name;
        TEventTab record;
        bool counted, program;
        std::optional<uint16_t> mask;
    };
    // counted is checked against CountChordNameEvents, program against HasChordEvents, which holds
    // only for the 0x42 kind, and mask against ChordMaskOfRecord. Type 7 with bass 2 names D F A,
    // so the pitch class comes from the bass byte, not the root byte. In the Yamaha cases the
    // root's low nibble picks the note (1 is C, 5 is G, 7 is B; 0 and 8 name nothing). Its high
    // nibble picks the accidental (3 none, 2 one flat, 4 one sharp, 0 three flats, 6 three sharps;
    // 7 nothing).
    const Case cases[] = {
        {"C Maj", ChordEv(0, 0, 0, 0), true, true, Pcs({0, 4, 7})},
        {"the pitch class from the bass byte", ChordEv(0, 7, 2, 0), true, true, Pcs({2, 5, 9})},
        {"type 19 augMaj7 on B", ChordEv(0, 19, 11, 11), true, true, Pcs({11, 3, 7, 10})},
        {"type 22 is (b5)", ChordEv(0, 22, 0, 0), true, true, Pcs({0, 4, 6})},
        {"type 23 is dim7", ChordEv(0, 23, 1, 1), true, true, Pcs({1, 4, 7, 10})},
        {"(1+5) has no mask", ChordEv(0, 20, 0, 0), true, true, std::nullopt},
        {"(1+8) has no mask", ChordEv(0, 21, 0, 0), true, true, std::nullopt},
        {"a bass above 11", ChordEv(0, 0, 12, 0), true, true, std::nullopt},
        {"a type above 23", ChordEv(0, 24, 0, 0), true, true, std::nullopt},
        {"Yamaha C Maj", Yamaha(0, 0x31, 0), true, false, Pcs({0, 4, 7})},
        {"Yamaha C# min, the other kind", Yamaha(0, 0x41, 8, 0x73), true, false, Pcs({1, 4, 8})},
        {"Yamaha Bb 7", Yamaha(0, 0x27, 19), true, false, Pcs({10, 2, 5, 8})},
        {"Yamaha three flats on C", Yamaha(0, 0x01, 4), true, false, Pcs({9, 1, 4})},
        {"Yamaha three sharps on B", Yamaha(0, 0x67, 17), true, false, Pcs({2, 5, 8})},
        {"Yamaha 7sus4", Yamaha(0, 0x35, 20), true, false, Pcs({7, 0, 2, 5})},
        {"Yamaha 7(b5)", Yamaha(0, 0x35, 21), true, false, Pcs({7, 11, 1, 5})},
        {"Yamaha type 27 is 7", Yamaha(0, 0x31, 27), true, false, Pcs({0, 4, 7, 10})},
        {"Yamaha augMaj7", Yamaha(0, 0x31, 28), true, false, Pcs({0, 4, 8, 11})},
        {"Yamaha aug7", Yamaha(0, 0x31, 29), true, false, Pcs({0, 4, 8, 10})},
        {"Yamaha sus4", Yamaha(0, 0x31, 32), true, false, Pcs({0, 5, 7})},
        {"Yamaha sus2", Yamaha(0, 0x31, 33), true, false, Pcs({0, 2, 7})},
        {"Yamaha Maj7(b5)", Yamaha(0, 0x31, 35), true, false, Pcs({0, 4, 6, 11})},
        {"Yamaha (b5)", Yamaha(0, 0x31, 36), true, false, Pcs({0, 4, 6})},
        {"Yamaha dimMaj7", Yamaha(0, 0x31, 37), true, false, Pcs({0, 3, 6, 11})},
        {"Yamaha dim7", Yamaha(0, 0x31, 18), true, false, Pcs({0, 3, 6, 9})},
        {"Yamaha min7(b5)", Yamaha(0, 0x31, 11), true, false, Pcs({0, 3, 6, 10})},
        {"Yamaha minMaj7", Yamaha(0, 0x31, 16), true, false, Pcs({0, 3, 7, 11})},
        {"Yamaha min6", Yamaha(0, 0x31, 9), true, false, Pcs({0, 3, 7, 9})},
        {"Yamaha Maj6", Yamaha(0, 0x31, 6), true, false, Pcs({0, 4, 7, 9})},
        {"Yamaha Maj7", Yamaha(0, 0x31, 5), true, false, Pcs({0, 4, 7, 11})},
        {"Yamaha min7", Yamaha(0, 0x31, 14), true, false, Pcs({0, 3, 7, 10})},
        {"Yamaha type 30", Yamaha(0, 0x31, 30), true, false, std::nullopt},
        {"Yamaha type 34", Yamaha(0, 0x31, 34), true, false, std::nullopt},
        {"Yamaha type 38", Yamaha(0, 0x31, 38), true, false, std::nullopt},
        {"Yamaha note 0", Yamaha(0, 0x30, 0), true, false, std::nullopt},
        {"Yamaha note 8", Yamaha(0, 0x38, 0), true, false, std::nullopt},
        {"Yamaha accidental 7", Yamaha(0, 0x71, 0), true, false, std::nullopt},
        {"another Yamaha record", Seq(0, {0x43, 0x7B, 0x02, 0x31, 0, 0x31, 0}), false, false, std::nullopt},
        {"six data bytes", Seq(0, {0x42, 0x60, 0x08, 0, 0, 0}), false, false, std::nullopt},
        {"eight data bytes", Seq(0, {0x42, 0x60, 0x08, 0, 0, 0, 0, 0}), false, false, std::nullopt},
        {"a text event", TEventTab{0, kMetaText, 7, 0x42, 0x60, 0x08, 0, 0, 0, 0}, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case is a one-record song followed by its End of Track.
        auto song = SongAt({c.record, End(0)});
        EXPECT_EQ(CountChordNameEvents(*song), c.counted ? 1 : 0) << c.name;
        EXPECT_EQ(HasChordEvents(*song), c.program) << c.name;
        EXPECT_EQ(ChordMaskOfRecord(*song, c.record), c.mask) << c.name;
    }
}

// Every Yamaha chord type on C: the pitch classes it names; the types not
// listed name none.
TEST(VocalChordRecords, YamahaTypes) {
    const struct {
        std::vector<int> types;
        uint16_t mask;
    } groups[] = {
        {{0, 4}, Pcs({0, 4, 7})},
        {{1, 6}, Pcs({0, 4, 7, 9})},
        {{2, 3, 5}, Pcs({0, 4, 7, 11})},
        {{7}, Pcs({0, 4, 8})},
        {{8, 12}, Pcs({0, 3, 7})},
        {{9}, Pcs({0, 3, 7, 9})},
        {{10, 13, 14}, Pcs({0, 3, 7, 10})},
        {{11}, Pcs({0, 3, 6, 10})},
        {{15, 16}, Pcs({0, 3, 7, 11})},
        {{17}, Pcs({0, 3, 6})},
        {{18}, Pcs({0, 3, 6, 9})},
        {{19, 22, 23, 24, 25, 26, 27}, Pcs({0, 4, 7, 10})},
        {{20}, Pcs({0, 5, 7, 10})},
        {{21}, Pcs({0, 4, 6, 10})},
        {{28}, Pcs({0, 4, 8, 11})},
        {{29}, Pcs({0, 4, 8, 10})},
        {{32}, Pcs({0, 5, 7})},
        {{33}, Pcs({0, 2, 7})},
        {{35}, Pcs({0, 4, 6, 11})},
        {{36}, Pcs({0, 4, 6})},
        {{37}, Pcs({0, 3, 6, 11})},
    };
    // Types not in any group stay nullopt: 30, 31, 34 and 38..63.
    std::array<std::optional<uint16_t>, 64> expected{};
    for (const auto& g : groups)
        for (int type : g.types) expected[static_cast<std::size_t>(type)] = g.mask;
    // A default song is passed; only the record changes from type to type.
    TMidi song;
    for (int type = 0; type < 64; ++type)
        EXPECT_EQ(ChordMaskOfRecord(song, Yamaha(0, 0x31, type)), expected[static_cast<std::size_t>(type)])
            << "type " << type;
}

TEST(VocalChordNotes, OneSetOfNotesPerChange) {
    // C, C again, (1+5), C again, Yamaha G7 (with a note of channel 2 at its
    // tick), D min from the bass byte; PPQN 96 gives notes of 24 ticks.
    auto song = SongAt({ChordEv(0, 0, 0, 0), ChordEv(96, 0, 0, 0), ChordEv(192, 20, 2, 2), ChordEv(240, 0, 0, 0),
                        On(288, 40, 2), Yamaha(288, 0x35, 19), Off(300, 40, 2), ChordEv(384, 7, 2, 0), End(480)},
                       96);
    const Abs before = Absolute(song->Events);
    // The repeated C at 96 and at 240 add no notes, and neither does the maskless (1+5) at 192, so
    // only C, G7 and D min do. The notes fall in 60..71 with velocity 80 and last a sixteenth, 24
    // ticks at PPQN 96.
    ASSERT_EQ(song->NotesFromChordNames(4), 3);
    EXPECT_EQ(song->Log.back(), "the channel of chords has been added, amount of chords: 3");

    // The End of Track follows the merge's rule; the other records stay.
    Abs notes, rest;
    for (const TEventTab& e : Absolute(song->Events))
        if (e.Code() != kEndOfTrack) (e.Code() == kNoteOn + 4 ? notes : rest).push_back(e);
    EXPECT_EQ(Rows(rest), Rows(Abs(before.begin(), before.end() - 1)));
    EXPECT_TRUE(ListIsSound(song->Events));
    const Abs expected = {On(0, 60, 4, 80),   On(0, 64, 4, 80),   On(0, 67, 4, 80),   Off(24, 60, 4),
                          Off(24, 64, 4),     Off(24, 67, 4),     On(288, 62, 4, 80), On(288, 65, 4, 80),
                          On(288, 67, 4, 80), On(288, 71, 4, 80), Off(312, 62, 4),    Off(312, 65, 4),
                          Off(312, 67, 4),    Off(312, 71, 4),    On(384, 62, 4, 80), On(384, 65, 4, 80),
                          On(384, 69, 4, 80), Off(408, 62, 4),    Off(408, 65, 4),    Off(408, 69, 4)};
    EXPECT_EQ(Rows(notes), Rows(expected));
    // The new notes stand in front of the records of their tick.
    const Abs after = Absolute(song->Events);
    // The first record at tick 288 must be the new D, ahead of channel 2's note and the Yamaha
    // record.
    const auto at288 = std::find_if(after.begin(), after.end(), [](const TEventTab& e) { return e[0] == 288; });
    ASSERT_NE(at288, after.end());
    EXPECT_EQ(Rows({*at288}), Rows({On(288, 62, 4, 80)}));

    // Targets outside 0..15 return 0 and leave the events and the log untouched.
    for (int target : {-1, 16}) {
        auto other = SongAt({ChordEv(0, 0, 0, 0), End(10)}, 96);
        const auto rows = Rows(other->Events);
        const std::size_t lines = other->Log.size();
        EXPECT_EQ(other->NotesFromChordNames(target), 0);
        EXPECT_EQ(Rows(other->Events), rows);
        EXPECT_EQ(other->Log.size(), lines);
    }
}

// The song's first event at tick 480: each chord event lands on its beat's
// tick, in front of the records there, including a chord event kept there.
TEST(VocalChordNames, EachOnItsBeatInFrontOfTheRecordsThere) {
    // C major at 480, C major again at 960 and F major (65 69 72) at 1440.
    const Abs notes = {On(480, 60),  On(480, 64),  On(480, 67),  Off(960, 60),  Off(960, 64),  Off(960, 67),
                       On(960, 60),  On(960, 64),  On(960, 67),  Off(1440, 60), Off(1440, 64), Off(1440, 67),
                       On(1440, 65), On(1440, 69), On(1440, 72), Off(1900, 65), Off(1900, 69), Off(1900, 72)};
    Abs input(notes.begin(), notes.end());
    // An A min kept in the song, first at tick 1440.
    input.insert(input.begin() + 9, ChordEv(1440, 7, 9, 9));
    input.push_back(End(1920));
    auto song = SongAt(input);

    Abs expected = input;
    // This insertion goes in before the one at the front, so index 9 still points at the kept A
    // min. The F major chord event (type 0, bass 5, root 5) thus lands before it.
    expected.insert(expected.begin() + 9, ChordEv(1440, 0, 5, 5));
    expected.insert(expected.begin(), ChordEv(480, 0, 0, 0));
    // 0x0001 has only bit 0 set, the channel all these notes are on. The repeated C at 960 adds no
    // event, giving 2.
    ASSERT_EQ(song->ChordNamesFromNotes(0x0001), 2);
    EXPECT_EQ(Rows(song->Events), Rows(SongAt(expected)->Events));
    EXPECT_EQ(song->Log.back(), "added 2 Specific Sequencer Chord Name messages");

    auto literal = SongAt(input);
    EXPECT_EQ(LiteralChordNamesFromNotes(*literal, 0x0001), 2);
    EXPECT_EQ(Rows(literal->Events), Rows(song->Events));
}

TEST(VocalChordNames, MatchesTheLiteralVersionOnRandomSongs) {
    std::mt19937 rng(4321);
    // PPQN values from 1 to 480 ticks per beat.
    const uint16_t ppqns[] = {1, 4, 24, 96, 480};
    for (int round = 0; round < 300; ++round) {
        const uint16_t ppqn = ppqns[static_cast<std::size_t>(round) % std::size(ppqns)];
        // Every fifth round uses a larger song of up to 300 records.
        const std::vector<TEventTab> events = SpicedSong(rng, ppqn, round % 5 == 0 ? 300 : 60);
        // Every third round sets all 16 bits; the others use a random mask.
        const uint16_t mask = round % 3 == 0 ? 0xFFFF : static_cast<uint16_t>(rng());
        auto fast = SongOf(events, ppqn);
        auto literal = SongOf(events, ppqn);
        const int expected = LiteralChordNamesFromNotes(*literal, mask);
        ASSERT_EQ(fast->ChordNamesFromNotes(mask), expected) << "round " << round;
        ASSERT_EQ(Rows(fast->Events), Rows(literal->Events)) << "round " << round;
        ASSERT_EQ(fast->Log, literal->Log) << "round " << round;
        ASSERT_TRUE(ListIsSound(fast->Events)) << "round " << round;
    }
}

TEST(VocalModulators, MatchesDeletionOneByOneOnRandomSongs) {
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        const std::vector<TEventTab> events = SpicedSong(rng, 96, round % 5 == 0 ? 300 : 60);
        // One round in four uses any of the 16 channels. The others use 0 or 1, where most added
        // records land.
        const int channel = round % 4 == 0 ? static_cast<int>(rng() % 16) : static_cast<int>(rng() % 2);
        auto fast = SongOf(events, 96);
        auto literal = SongOf(events, 96);
        const int expected = LiteralRemoveModulators(*literal, channel);
        ASSERT_EQ(fast->RemoveModulators(channel), expected) << "round " << round;
        ASSERT_EQ(Rows(fast->Events), Rows(literal->Events)) << "round " << round;
        ASSERT_EQ(fast->Log, literal->Log) << "round " << round;
        // After the removal, nothing removable is left on the channel.
        ASSERT_FALSE(AnalyseVocalChannel(*fast, channel).CanRemove()) << "round " << round;
    }
    // A channel outside 0..15 changes and logs nothing.
    for (int channel : {-1, 16}) {
        // The pressure on channel 0 and the modulation on channel 15 would be removable on their
        // own channels.
        auto song = SongAt({Caf(0, 0, 5), Cc(0, 15, 1, 5), End(1)}, 96);
        const auto rows = Rows(song->Events);
        const std::size_t lines = song->Log.size();
        EXPECT_EQ(song->RemoveModulators(channel), 0);
        EXPECT_EQ(Rows(song->Events), rows);
        EXPECT_EQ(song->Log.size(), lines);
    }
}

TEST(VocalChordEvents, DeleteAllAsTheRangeDeletionDoes) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        const std::vector<TEventTab> events = SpicedSong(rng, 96, 80);
        auto fast = SongOf(events, 96);
        auto reference = SongOf(events, 96);
        DeleteAllChordEvents(*fast);
        // The range deletion from tick 0 to INT_MAX is the reference the one-call deletion must
        // match record for record.
        reference->DeleteChordsInRange(0, INT_MAX);
        ASSERT_EQ(Rows(fast->Events), Rows(reference->Events)) << "round " << round;
        ASSERT_FALSE(HasChordEvents(*fast)) << "round " << round;
    }
}
