/*
 * Tests song timing: tick to bar-beat text and back across meter changes, padding a style's end to
 * a beat, and changing the resolution. A reference walk steps the beat grid one beat at a time and
 * is compared with BarBeatToTick on random songs. Each song is built by SongOf from an event list
 * that ends with End of Track.
 */
#include <gtest/gtest.h>

#include <random>

#include "SmfBytes.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// Data length 4, then the numerator, the denominator as a power of two, and the constants 24 and
// 8.
TEventTab TimeSig(int delta, int num, int power) {
    return {delta, kMetaTimeSig, 4, num, power, 24, 8};
}

// The beat grid walked one beat at a time, as a reference for the direct computation.
int BarBeatToTickByBeats(const TRdzen& song, int bar, int beat) {
    const auto& ev = song.Events;
    std::size_t i = 0, last = ev.size() - 1;
    // d is the distance from the current meter start to the next event, s the ticks walked since
    // that start, base the absolute tick of the start, and bars the full bars before it; B and P
    // are beats per bar and ticks per beat, starting as 4/4 of Ppqn.
    int64_t d = ev[0][0], base = 0, s = 0, bars = 0, B = 4, P = song.Ppqn;
    for (int guard = 0; guard < 1000000; ++guard) {
        // Events at or before the current beat are applied before it is reported; the last event,
        // End of Track, is never applied and only stops the advance.
        if (d <= s && i != last) {
            const TEventTab& e = ev[i];
            // A signature counts only on a bar line of the meter in force and with a numerator
            // above 0; in 4/4 at Ppqn 480 that means d is 0, 1920, 3840 and so on.
            if (e[1] == kMetaTimeSig && d % P == 0 && (d / P) % B == 0 && e[3] > 0) {
                // Power 2 (quarter) keeps Ppqn, 3 halves it and 1 doubles it; a power large enough
                // to shift the beat to 0 ticks leaves the meter unchanged.
                int64_t np = e[4] >= 2 ? int64_t{song.Ppqn} >> (e[4] - 2) : int64_t{song.Ppqn} << (2 - e[4]);
                if (np > 0) {
                    // The bars finished under the old meter are added, and counting restarts at
                    // the signature's tick.
                    bars += d / P / B;
                    base += s;
                    s = 0;
                    d = 0;
                    B = e[3];
                    P = np;
                }
            }
            ++i;
            d += ev[i][0];
            continue;
        }
        // b and k are the 1-based bar and beat at absolute tick base + s.
        int64_t b = bars + s / P / B + 1, k = (s / P) % B + 1, tick = base + s;
        s += P;
        // Returns the first beat at or past the one asked, so beat 5 of a 4-beat bar gives the
        // next bar's start.
        if ((b == bar && k == beat) || b > bar) return static_cast<int>(tick);
    }
    // -2 means the guard ran out before the target was reached.
    return -2;
}

}  // namespace

TEST(Time, PositionsWithoutTimeSignature) {
    auto song = SongOf({{3000, 0x90, 60, 1}, {0, kEndOfTrack, 0}}, 480);
    struct Case {
        int tick;
        const char* text;
    } cases[] = {{0, "001-01"}, {479, "001-01"}, {480, "001-02"}, {1920, "002-01"}, {1920 * 999, "1000-01"}};
    for (const Case& c : cases) EXPECT_EQ(song->TickToBarBeat(c.tick), c.text) << c.tick;
    EXPECT_EQ(song->BarBeatToTick(2, 1), 1920);
    EXPECT_EQ(song->BarBeatToTick(1, 5), 1920);        // no fifth beat: start of the next bar
    // Bars past the song's end keep counting in the last meter: (50 - 1) × 1920.
    EXPECT_EQ(song->BarBeatToTick(50, 1), 49 * 1920);  // beyond the end, in the last meter
}

TEST(Time, MeterChanges) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        int tick;
        const char* text;
        int bar, beat, barTick;
    } cases[] = {
        {"6/8", {TimeSig(0, 6, 3), {0, kEndOfTrack, 0}}, 1440, "002-01", 2, 1, 1440},
        {"3/4 off the bar start is ignored",
         {TimeSig(0, 4, 2), TimeSig(1000, 3, 2), {0, kEndOfTrack, 0}},
         1920,
         "002-01",
         2,
         1,
         1920},
        {"3/4 then 4/4 on bar 2",
         {TimeSig(0, 3, 2), TimeSig(1440, 4, 2), {0, kEndOfTrack, 0}},
         3360,
         "003-01",
         3,
         1,
         3360},
        {"2/2", {TimeSig(0, 2, 1), {0, kEndOfTrack, 0}}, 960, "001-02", 2, 1, 1920},
        {"numerator 0 is skipped", {TimeSig(0, 0, 2), {0, kEndOfTrack, 0}}, 1920, "002-01", 2, 1, 1920},
        {"beat of 0 ticks is skipped", {TimeSig(0, 4, 40), {0, kEndOfTrack, 0}}, 1920, "002-01", 2, 1, 1920},
        {"short record is skipped", {{0, kMetaTimeSig, 1, 3}, {0, kEndOfTrack, 0}}, 1920, "002-01", 2, 1, 1920},
    };
    // For example, 6/8 has beats of 240 ticks and 1440-tick bars; 3/4 then 4/4 at 1440 puts bar 3
    // at 1440 + 1920 = 3360; 2/2 has 960-tick beats, so tick 960 is beat 2.
    for (const Case& c : cases) {
        auto song = SongOf(c.events, 480);
        EXPECT_EQ(song->TickToBarBeat(c.tick), c.text) << c.name;
        EXPECT_EQ(song->BarBeatToTick(c.bar, c.beat), c.barTick) << c.name;
    }
}

TEST(Time, UnloadedSongHasNoPositions) {
    TGMidi2 song;
    // A song that was never loaded gives -1.
    EXPECT_EQ(song.BarBeatToTick(1, 1), -1);
}

TEST(Time, BarBeatToTickMatchesTheBeatWalkOnRandomSongs) {
    std::mt19937 rng(99);
    const int ppqns[] = {96, 120, 480};
    for (int round = 0; round < 300; ++round) {
        int ppqn = ppqns[rng() % 3];
        std::vector<TEventTab> ev;
        int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            // Deltas are 0 to 3 beats or half beats, times 0 to 2, so signatures often land on bar
            // lines and sometimes off them.
            int delta = static_cast<int>(rng() % 4) * ppqn / (rng() % 2 ? 1 : 2) * static_cast<int>(rng() % 3);
            if (rng() % 3 == 0)
                ev.push_back(TimeSig(delta, 1 + static_cast<int>(rng() % 7), 1 + static_cast<int>(rng() % 3)));
            else
                ev.push_back({delta, 0x90, 60, 1});
        }
        ev.push_back({0, kEndOfTrack, 0});
        auto song = SongOf(ev, static_cast<uint16_t>(ppqn));
        // Beat 0 and beats past the bar's count are included so that both answers must agree on
        // them too.
        for (int bar = 1; bar <= 12; ++bar)
            for (int beat = 0; beat <= 8; ++beat)
                ASSERT_EQ(song->BarBeatToTick(bar, beat), BarBeatToTickByBeats(*song, bar, beat))
                    << "round " << round << " bar " << bar << " beat " << beat;
        // Round trip: the tick of a bar start reads as that bar.
        int t = song->BarBeatToTick(5, 1);
        char want[16];
        // Gives "005-01", the text a bar-5 start must read as.
        std::snprintf(want, sizeof want, "%03d-01", 5);
        EXPECT_EQ(song->TickToBarBeat(t), want) << "round " << round;
    }
}

TEST(Time, PadEndToBeat) {
    auto style = SongOf({{1000, 0x90, 60, 1}, {0, kEndOfTrack, 0}}, 480);
    // Returns 0 and leaves the End delta alone while StyleData is false.
    EXPECT_EQ(style->PadEndToBeat(false), 0);  // not a style: nothing
    EXPECT_EQ(style->Events.back()[0], 0);
    style->StyleData = true;
    // The note at 1000 is padded to the next quarter beat at 1440, so the End delta becomes 440.
    EXPECT_EQ(style->PadEndToBeat(false), 1440);
    EXPECT_EQ(style->Events.back()[0], 440);
    EXPECT_EQ(style->PadEndToBeat(false), 1440);  // already on a beat
    auto eighths = SongOf({TimeSig(0, 6, 3), {1000, 0x90, 60, 1}, {0, kEndOfTrack, 0}}, 480);
    // In 6/8 the beats are 240 ticks, so 1000 pads to 1200.
    EXPECT_EQ(eighths->PadEndToBeat(true), 1200);
    // Padding counts bar lines from tick 0: the 6/8 at 2400 is a bar line of
    // the 2/4 from 1440, but not from 0, so quarter beats still rule the end.
    auto counted = SongOf(
        {TimeSig(0, 3, 2), TimeSig(1440, 2, 2), TimeSig(960, 6, 3), {240, 0x90, 60, 1}, {0, kEndOfTrack, 0}}, 480);
    // The last note is at 2400 + 240 = 2640; had the 6/8 ruled, 2640 would already be on an eighth
    // beat, but the quarter grid pads it to 2880.
    EXPECT_EQ(counted->PadEndToBeat(true), 2880);
}

TEST(Time, ChangeResolution) {
    struct Case {
        const char* name;
        uint16_t ppqn;
        std::vector<int32_t> deltas;
        int asked;
        uint16_t wantPpqn;
        std::vector<int32_t> wantDeltas;
    } cases[] = {
        {"96 to 480", 96, {0, 96, 48}, 480, 480, {0, 480, 240}},
        {"192 asked 480 gives 384", 192, {10, 20}, 480, 384, {20, 40}},
        {"960 halved", 960, {0, 480, 2}, 480, 480, {0, 240, 1}},
        {"odd delta blocks halving", 960, {0, 481}, 480, 960, {0, 481}},
        {"not a divisor", 960, {0, 480}, 700, 960, {0, 480}},
        {"same", 480, {1}, 480, 480, {1}},
        {"zero asked", 480, {1}, 0, 480, {1}},
        {"would overflow", 96, {kMaxDelta / 2}, 480, 96, {kMaxDelta / 2}},
    };
    // 480/192 is 2.5 and the result is 384, twice 192; halving 960 needs every delta to be even;
    // 700 does not go into 960 and is refused; 0, the same value, or a delta that would pass
    // kMaxDelta leaves everything as it was.
    for (const Case& c : cases) {
        std::vector<TEventTab> ev;
        for (int32_t d : c.deltas) ev.push_back({d, 0x90, 60, 1});
        ev.push_back({0, kEndOfTrack, 0});
        auto song = SongOf(ev, c.ppqn);
        song->ChangeResolution(c.asked);
        EXPECT_EQ(song->Ppqn, c.wantPpqn) << c.name;
        for (std::size_t i = 0; i < c.wantDeltas.size(); ++i) EXPECT_EQ(song->Events[i][0], c.wantDeltas[i]) << c.name;
    }
}

TEST(Time, ZeroResolutionNeverDivides) {
    // With Ppqn 0 nothing is divided: every tick reads as bar 1, beat 1, BarBeatToTick gives 0,
    // padding leaves the end at 100, and the resolution stays 0.
    auto song = SongOf({TimeSig(0, 4, 2), {100, 0x90, 60, 1}, {0, kEndOfTrack, 0}}, 0);
    EXPECT_EQ(song->TickToBarBeat(100), "001-01");
    EXPECT_EQ(song->BarBeatToTick(3, 1), 0);
    song->StyleData = true;
    EXPECT_EQ(song->PadEndToBeat(false), 100);
    song->ChangeResolution(480);
    EXPECT_EQ(song->Ppqn, 0);
}
