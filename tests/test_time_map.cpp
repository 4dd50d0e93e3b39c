// The time map: meters, tempos, positions and beat grids from one walk,
// checked on a table of awkward songs and against a walk that counts the song
// one tick at a time.
#include <gtest/gtest.h>

#include <random>

#include "LiteralTiming.h"
#include "SmfBytes.h"
#include "TimeMap.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

TEventTab Sig(int32_t delta, int num, int power) {
    return {delta, kMetaTimeSig, 4, num, power, 24, 8};
}
TEventTab Tempo(int32_t delta, int32_t us) {
    return {delta, kMetaTempo, 3, (us >> 16) & 0xFF, (us >> 8) & 0xFF, us & 0xFF};
}
TEventTab Note(int32_t delta) {
    return {delta, kNoteOn, 60, 100};
}
TEventTab End(int32_t delta = 0) {
    return {delta, kEndOfTrack, 0};
}

// What a counting walk knows at one tick: the position, the beat length and
// bar length in force, and the tempo and time from tick 0.
struct Count {
    int64_t bar = 1, beat = 1, inBeat = 0;
    int64_t beats = 4, beatTicks = 0;
    int64_t tempo = 500000, time = 0;  // time in microseconds x Ppqn
};

// The song counted one tick at a time from tick 0 through `until`: at every
// tick the records of that tick act in list order (a time signature sets its
// meter when the count stands at the start of a bar and it has beats of at
// least one tick), then the tick is recorded, then the count moves one tick on.
// `honoured[i]` tells whether record i set a meter.
std::vector<Count> CountTicks(const std::vector<TEventTab>& ev, int64_t ppqn, int64_t until,
                              std::vector<uint8_t>& honoured) {
    std::vector<Count> out;
    honoured.assign(ev.size(), 0);
    Count c;
    c.beatTicks = ppqn;
    std::size_t i = 0;
    int64_t next = ev.empty() ? 0 : ev[0][0];
    for (int64_t t = 0; t <= until; ++t) {
        while (i < ev.size() && next == t) {
            const TEventTab& e = ev[i];
            if (e.Code() == kMetaTimeSig && c.beatTicks > 0 && c.beat == 1 && c.inBeat == 0) {
                int64_t beats = 0, beatTicks = 0;
                if (TimeSignatureMeter(e, ppqn, beats, beatTicks)) {
                    c.beats = beats;
                    c.beatTicks = beatTicks;
                    honoured[i] = 1;
                }
            } else if (e.Code() == kMetaTempo && e.size() >= 6 && e[2] >= 3) {
                const int64_t us = (e[3] << 16) | (e[4] << 8) | e[5];
                if (us > 0) c.tempo = us;
            }
            ++i;
            if (i < ev.size()) next += ev[i][0];
        }
        out.push_back(c);
        c.time += c.tempo;
        if (c.beatTicks > 0 && ++c.inBeat == c.beatTicks) {
            c.inBeat = 0;
            if (++c.beat > c.beats) {
                c.beat = 1;
                ++c.bar;
            }
        }
    }
    return out;
}

// The first tick where the count reaches `beat` of `bar`, or a later bar.
int64_t CountedTickOf(const std::vector<Count>& counts, int64_t bar, int64_t beat) {
    for (std::size_t t = 0; t < counts.size(); ++t) {
        const Count& c = counts[t];
        if ((c.bar == bar && c.beat == beat && c.inBeat == 0) || c.bar > bar) return static_cast<int64_t>(t);
    }
    return -1;
}

}  // namespace

TEST(TimeMap, MetersOfAwkwardSongs) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        int64_t ppqn;
        int64_t tick;
        TPosition position;
        std::vector<int32_t> honoured;  // the records that set a meter
    };
    const Case cases[] = {
        {"no signature: 4/4", {Note(3000), End()}, 480, 1920 + 480 + 7, {2, 2, 7}, {}},
        {"6/8 from the start", {Sig(0, 6, 3), End()}, 480, 1440 + 250, {2, 2, 10}, {0}},
        {"numerator 0 is passed over", {Sig(0, 0, 2), Sig(1920, 3, 2), End()}, 480, 1920 + 1440, {3, 1, 0}, {1}},
        {"a beat of 0 ticks is passed over", {Sig(0, 4, 40), Sig(0, 3, 9), End()}, 96, 384, {2, 1, 0}, {}},
        {"a record with one data byte is passed over", {{0, kMetaTimeSig, 1, 3}, End()}, 480, 1440, {1, 4, 0}, {}},
        {"off the bar line: ignored", {Sig(0, 3, 2), Sig(1000, 2, 2), End()}, 480, 1440, {2, 1, 0}, {0}},
        {"on a later bar line of the meter in force",
         {Sig(0, 3, 2), Sig(2880, 2, 2), Sig(1920, 5, 3), End()},
         480,
         2880 + 1920 + 240,
         {5, 2, 0},
         {0, 1, 2}},
        {"counted from the signature that set the meter, not from tick 0",
         {Sig(0, 3, 3), Sig(720, 4, 2), Sig(1920, 2, 2), End()},
         480,
         720 + 1920,
         {3, 1, 0},
         {0, 1, 2}},
        {"two signatures at one tick: the last one counts",
         {Sig(0, 3, 2), Sig(0, 5, 2), End()},
         480,
         2400,
         {2, 1, 0},
         {0, 1}},
        {"no resolution: nothing counts", {Sig(0, 4, 2), Note(100), End()}, 0, 100, {1, 1, 100}, {}},
    };
    for (const Case& c : cases) {
        const TTimeMap map(c.events, c.ppqn);
        EXPECT_EQ(map.Position(c.tick), c.position) << c.name;
        std::vector<int32_t> honoured;
        for (std::size_t i = 0; i < c.events.size(); ++i)
            if (map.Honoured(i)) honoured.push_back(static_cast<int32_t>(i));
        EXPECT_EQ(honoured, c.honoured) << c.name;
        ASSERT_EQ(map.Meters().size(), c.honoured.size() + 1) << c.name;
        for (std::size_t k = 0; k < c.honoured.size(); ++k)
            EXPECT_EQ(map.Meters()[k + 1].index, c.honoured[k]) << c.name;
    }
}

TEST(TimeMap, BarBeatQueries) {
    const TTimeMap map({Sig(0, 3, 2), Note(1440), Sig(0, 6, 3), End(5000)}, 480);
    EXPECT_EQ(map.BarBeatText(0), "001-01");
    EXPECT_EQ(map.BarBeatText(1439), "001-03");
    EXPECT_EQ(map.BarBeatText(1440 + 240 * 7), "003-02");
    EXPECT_EQ(map.TickOf(2, 1), 1440);
    EXPECT_EQ(map.TickOf(2, 6), 1440 + 5 * 240);
    EXPECT_EQ(map.TickOf(1, 4), 1440);  // 3/4 has no fourth beat: the next bar
    EXPECT_EQ(map.TickOf(1, 0), 1440);
    EXPECT_EQ(map.TickOf(0, 1), 0);
    EXPECT_EQ(map.TickOf(-3, 2), 0);
    EXPECT_EQ(map.MeterBefore(2).beats, 3);  // the 6/8 acts once reached
    EXPECT_EQ(map.MeterAfter(2).beats, 6);
    EXPECT_EQ(map.MeterAt(1440).beats, 6);
    EXPECT_EQ(map.LastSignature(1), 0);
    EXPECT_EQ(map.LastSignature(3), 2);
    EXPECT_EQ(TTimeMap({Note(0), End()}, 480).LastSignature(1), -1);
}

TEST(TimeMap, TemposAndMilliseconds) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        int64_t tick;
        int64_t tempo;
        double ms;
    };
    const Case cases[] = {
        {"120 a minute until a tempo", {End(960)}, 960, 500000, 1000.0},
        {"a tempo of 0 is no tempo", {Tempo(0, 0), End(960)}, 960, 500000, 1000.0},
        {"a record too short is no tempo", {{0, kMetaTempo, 2, 7, 161}, End(960)}, 960, 500000, 1000.0},
        {"tempo changes add up", {Tempo(480, 250000), Tempo(480, 1000000), End(480)}, 1440, 1000000, 500 + 250 + 1000},
        {"two at one tick: the last one", {Tempo(0, 250000), Tempo(0, 750000), End(480)}, 480, 750000, 750.0},
    };
    for (const Case& c : cases) {
        const TTimeMap map(c.events, 480);
        EXPECT_EQ(map.TempoAt(c.tick), c.tempo) << c.name;
        EXPECT_DOUBLE_EQ(map.MsAt(c.tick), c.ms) << c.name;
        EXPECT_EQ(map.TickAtMs(c.ms), c.tick) << c.name;
        EXPECT_EQ(map.TickAtMs(c.ms - 0.001), c.tick) << c.name;
        EXPECT_EQ(map.TickAtMs(c.ms + 0.001), c.tick + 1) << c.name;
    }
    const TTimeMap tempos({Tempo(0, 250000), Note(480), Tempo(0, 1000000), End()}, 480);
    EXPECT_EQ(tempos.TempoBefore(0), 500000);
    EXPECT_EQ(tempos.TempoBefore(2), 250000);
    EXPECT_EQ(tempos.TempoBefore(3), 1000000);
    EXPECT_EQ(TTimeMap({Tempo(0, 250000), End(480)}, 0).MsAt(480), 0.0);
}

TEST(TimeMap, HugeTicks) {
    // Deltas of the largest int32: ticks far beyond a 32-bit number; the
    // signature lands on a bar line of 4/4.
    const TTimeMap map({Note(INT32_MAX), Note(INT32_MAX), Sig(1921666, 3, 2), Note(1440), End()}, 480);
    const int64_t sig = 2 * int64_t{INT32_MAX} + 1921666;
    ASSERT_EQ(sig % 1920, 0);
    EXPECT_EQ(map.Tick(2), sig);
    EXPECT_TRUE(map.Honoured(2));
    EXPECT_EQ(map.Position(sig + 1440), (TPosition{sig / 1920 + 2, 1, 0}));
    EXPECT_EQ(map.TickOf(sig / 1920 + 2, 1), sig + 1440);
    EXPECT_EQ(map.TickOf(INT64_MAX, 1), INT64_MAX);     // held, not wrapped
    EXPECT_EQ(map.TickAtMs(map.MsAt(sig) - 0.5), sig);  // a tick lasts 1.04 ms
    EXPECT_EQ(map.Beats(sig - 480, sig + 480), (std::vector<TBeatMark>{{sig - 480, sig / 1920, 4, false},
                                                                       {sig, sig / 1920 + 1, 1, true},
                                                                       {sig + 480, sig / 1920 + 1, 2, false}}));
    auto song = SongOf({Note(INT32_MAX), Note(INT32_MAX), End()});
    EXPECT_EQ(song->BarBeatToTick(2000000, 1), INT32_MAX);
}

TEST(TimeMap, NegativeDeltas) {
    const std::vector<TEventTab> ev = {Note(960), Note(-960), Sig(1920, 3, 2), Note(-480), End()};
    const TTimeMap written(ev, 480), player(ev, 480, TDeltaRule::NoNegative);
    EXPECT_EQ(written.Ticks(), (std::vector<int64_t>{960, 0, 1920, 1440, 1440}));
    EXPECT_EQ(player.Ticks(), (std::vector<int64_t>{960, 960, 2880, 2880, 2880}));
    EXPECT_TRUE(written.Honoured(2));  // on the second bar line as written
    EXPECT_FALSE(player.Honoured(2));  // half way through bar 2 when nothing steps back
}

TEST(TimeMap, FollowsTheSongsRevision) {
    auto song = SongOf({Note(480), End()});
    TTimeMap map;
    EXPECT_FALSE(map.Current(*song));
    EXPECT_EQ(map.Follow(*song).Length(), 480);
    song->Events[0][0] = 960;
    EXPECT_TRUE(map.Current(*song));  // unannounced: the map still answers for what it saw
    EXPECT_EQ(map.Follow(*song).Length(), 480);
    ++song->Revision;
    EXPECT_EQ(map.Follow(*song).Length(), 960);
    EXPECT_TRUE(map.Current(*song));
    auto other = SongOf({Note(480), End()});
    other->Revision = song->Revision;
    EXPECT_FALSE(map.Current(*other));
    song->Loaded = false;
    ++song->Revision;
    EXPECT_EQ(map.Follow(*song).Size(), 0u);
}

TEST(TimeMap, MatchesTheTickCountOnRandomSongs) {
    std::mt19937 rng(4242);
    const int ppqns[] = {1, 2, 4, 6, 8, 12, 24};
    for (int round = 0; round < 300; ++round) {
        const int ppqn = ppqns[static_cast<std::size_t>(round) % std::size(ppqns)];
        std::vector<TEventTab> ev = RandomSong(rng, ppqn, 40);
        // Now and then two tempos and a tempo of 0.
        if (round % 4 == 0) ev.insert(ev.begin(), Tempo(0, 250000 + static_cast<int32_t>(rng() % 500000)));
        if (round % 7 == 0) ev.insert(ev.begin() + 1, Tempo(0, 0));
        const TTimeMap map(ev, ppqn);
        const int64_t until = map.Length() + 12 * ppqn;
        std::vector<uint8_t> honoured;
        const std::vector<Count> counts = CountTicks(ev, ppqn, until, honoured);
        for (std::size_t i = 0; i < ev.size(); ++i) ASSERT_EQ(map.Honoured(i), honoured[i] != 0) << round << " " << i;
        for (int64_t t = 0; t <= until; ++t) {
            const Count& c = counts[static_cast<std::size_t>(t)];
            ASSERT_EQ(map.Position(t), (TPosition{c.bar, c.beat, c.inBeat})) << round << " tick " << t;
            ASSERT_EQ(map.TempoAt(t), c.tempo) << round << " tick " << t;
            ASSERT_DOUBLE_EQ(map.MsAt(t), static_cast<double>(c.time) / (ppqn * 1000.0)) << round << " tick " << t;
            if (t == 0 || counts[static_cast<std::size_t>(t - 1)].time < c.time) {
                ASSERT_EQ(map.TickAtMs(static_cast<double>(c.time) / (ppqn * 1000.0)), t) << round << " tick " << t;
            }
        }
        for (int64_t bar = 0; bar < counts.back().bar; ++bar)
            for (int64_t beat = 0; beat <= 8; ++beat)
                ASSERT_EQ(map.TickOf(bar, beat), CountedTickOf(counts, bar, beat))
                    << round << " bar " << bar << " beat " << beat;
        const int64_t left = static_cast<int64_t>(rng() % static_cast<uint32_t>(until + 1));
        const int64_t right = left + static_cast<int64_t>(rng() % static_cast<uint32_t>(until - left + 1));
        std::vector<TBeatMark> beats;
        for (int64_t t = left; t <= right; ++t) {
            const Count& c = counts[static_cast<std::size_t>(t)];
            if (c.inBeat == 0) beats.push_back({t, c.bar, static_cast<int>(c.beat), c.beat == 1});
        }
        ASSERT_EQ(map.Beats(left, right), beats) << round;
    }
}

// The chord grid's beats up to the last record before the End of Track are
// the entries of the chord base, walked one tick at a time.
TEST(TimeMap, ChordGridMatchesTheChordBaseWalk) {
    std::mt19937 rng(77);
    const uint16_t ppqns[] = {1, 2, 4, 6, 24, 96};
    for (int round = 0; round < 300; ++round) {
        const uint16_t ppqn = ppqns[static_cast<std::size_t>(round) % std::size(ppqns)];
        auto song = SongOf(RandomSong(rng, ppqn, 50), ppqn);
        const TTimeMap map(song->Events, ppqn);
        std::vector<int64_t> expected;
        for (const TAkorBazaEntry& e : LiteralChordBase(*song, 0)) expected.push_back(e.tick);
        const std::size_t last = song->Events.size() - 1;
        const std::vector<int64_t> beats =
            last == 0 ? std::vector<int64_t>{}
                      : map.BeatStarts(0, map.GridTick(last - 1, TBeatGrid::ChordBase), TBeatGrid::ChordBase);
        ASSERT_EQ(beats, expected) << round;
    }
    // A signature at tick 0 delays what follows it by one tick; its beats of
    // two ticks then fall on even ticks.
    const TTimeMap map({Sig(0, 2, 2), Note(3), End()}, 2);
    EXPECT_EQ(map.GridTick(1, TBeatGrid::ChordBase), 4);
    EXPECT_EQ(map.GridTick(1, TBeatGrid::Bars), 3);
    EXPECT_EQ(map.BeatStarts(0, 4, TBeatGrid::ChordBase), (std::vector<int64_t>{0, 2, 4}));
}
