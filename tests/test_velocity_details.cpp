/*
 * Tests the velocity details operations: the rules for dragging the two velocity bars, where the
 * mean label sits, loading per-key and whole-channel statistics from a song, applying new ranges
 * and transpositions, the transposition limits and the layer bands. Each song is built from event
 * records with SongOf. LoadKeyDetails fills the key records, highest key first, and the caller
 * edits their New fields and Transposition before ApplyVelocityDetails writes them back. A
 * randomized test checks the one-walk loader against a version that calls CollectNoteStats once
 * per key, and also compares the song's ChannelStats left behind by both.
 */
#include <gtest/gtest.h>

#include <random>

#include "SmfBytes.h"
#include "SongRecords.h"
#include "VelocityDetails.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// A delta of 0 puts the End of Track on the tick of the record before it.
TEventTab Eot() {
    return {0, kEndOfTrack, 0};
}

// Channel 1: keys 60, 62, 64 with velocities 30, 60, 90 (mean 60); channel 2 one note.
std::vector<TEventTab> ThreeNotes() {
    // Channel argument 0 is the first channel, and 1 is the second. Each note off comes 10 ticks
    // after its note on, so no two notes overlap.
    return {On(0, 60, 0, 30), Off(10, 60),       On(0, 62, 0, 60), Off(10, 62), On(0, 64, 0, 90),
            Off(10, 64),      On(0, 70, 1, 100), Off(10, 70, 1),   Eot()};
}

// (key, velocity) of the note ons of channel 1.
std::vector<std::pair<int, int>> NoteOns(const TMidi& song) {
    std::vector<std::pair<int, int>> r;
    for (const TEventTab& e : song.Events)
        if (e.size() >= 4 && e[1] == 0x90 && e[3] != 0) r.emplace_back(e[2], e[3]);
    return r;
}

std::vector<std::pair<int, int>> Records(const VelocityPitchDetails& d) {
    std::vector<std::pair<int, int>> r;
    // Only the first KeyCount records are listed; the record after them holds kNoKey, as the load
    // test checks.
    for (int i = 0; i < d.KeyCount(); ++i) r.emplace_back(d.KeyDetails[i].Key, d.KeyDetails[i].Mean);
    return r;
}

}  // namespace

// ---------------------------------------------------------------- bars

struct BarCase {
    const char* name;
    bool linked;
    TVelocityBar moved;
    int toVelocity;
    int lowest, highest;  // afterwards
};

class VelocityBars : public ::testing::TestWithParam<BarCase> {};

TEST_P(VelocityBars, FromLowest40Highest60) {
    const BarCase& c = GetParam();
    const BarPositions start{PositionOfVelocity(40), PositionOfVelocity(60)};
    // The distance between the two start positions is the gap a linked move keeps. Here that gap
    // is 20 velocities, so a linked Highest moved to 127 leaves Lowest at 107.
    const int gap = start.Min - start.Max;
    const BarPositions p = MoveBar(c.moved, PositionOfVelocity(c.toVelocity), start, c.linked, gap);
    EXPECT_EQ(VelocityOfPosition(p.Min), c.lowest);
    EXPECT_EQ(VelocityOfPosition(p.Max), c.highest);
}

// Linked moves keep the 20-velocity distance and stop at the ends of the scale. Moving Lowest to
// 120 is held back so that Highest stays at 127 and Lowest at 107. Unlinked, a bar moved past the
// other one drags it to the same velocity, and 300 is clamped to 127.
INSTANTIATE_TEST_SUITE_P(
    Rules, VelocityBars,
    ::testing::Values(BarCase{"linked_highest_to_127", true, TVelocityBar::Highest, 127, 107, 127},
                      BarCase{"linked_lowest_to_1", true, TVelocityBar::Lowest, 1, 1, 21},
                      BarCase{"linked_lowest_held_back", true, TVelocityBar::Lowest, 120, 107, 127},
                      BarCase{"linked_highest_held_back", true, TVelocityBar::Highest, 5, 1, 21},
                      BarCase{"unlinked_highest_pulls_lowest", false, TVelocityBar::Highest, 30, 30, 30},
                      BarCase{"unlinked_lowest_pulls_highest", false, TVelocityBar::Lowest, 70, 70, 70},
                      BarCase{"unlinked_highest_alone", false, TVelocityBar::Highest, 100, 40, 100},
                      BarCase{"unlinked_beyond_the_scale", false, TVelocityBar::Highest, 300, 40, 127}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- mean

TEST(VelocityMean, LabelFollowsTheRatioAndRoundsHalvesToEven) {
    // (60 - 30) / (90 - 30) gives 0.5, and MeanLabel places 0.5 of the way from 40 to 80, which is
    // 60.
    EXPECT_FLOAT_EQ(MeanRatioOf(60, 30, 90, false), 0.5f);
    EXPECT_EQ(MeanLabel(40, 80, MeanRatioOf(60, 30, 90, false)), 60);
    // Ratio 0 takes the middle: 20.5 -> 20, 21.5 -> 22.
    EXPECT_EQ(MeanLabel(40, 81, 0), 60);
    EXPECT_EQ(MeanLabel(40, 83, 0), 62);
    // 0 + 0.5 * 5 = 2.5, a half, which rounds to the even 2.
    EXPECT_EQ(MeanLabel(0, 5, 0.5f), 2);
    // No range: a key keeps its mean at the top, the channel in the middle.
    EXPECT_FLOAT_EQ(MeanRatioOf(50, 50, 50, true), 1.0f);
    EXPECT_FLOAT_EQ(MeanRatioOf(50, 50, 50, false), 0.0f);
}

// ---------------------------------------------------------------- load and execute

TEST(VelocityDetailsLoad, KeysHighestFirstAndTheChannel) {
    auto song = SongOf(ThreeNotes());
    // Only channel 0's keys 60, 62 and 64 are loaded; the note of the second channel stays out.
    const VelocityPitchDetails d = LoadKeyDetails(*song, 0);
    EXPECT_EQ(Records(d), (std::vector<std::pair<int, int>>{{64, 90}, {62, 60}, {60, 30}}));
    EXPECT_EQ(d.KeyDetails[3].Key, kNoKey);
    EXPECT_EQ(d.Channel.NoteOns, 3);
    EXPECT_EQ(d.Channel.Lowest, 30);
    EXPECT_EQ(d.Channel.Highest, 90);
    EXPECT_EQ(d.Channel.Mean, 60);
    // A fresh load copies each old value into its New field, so nothing differs yet.
    EXPECT_FALSE(HasUnappliedChanges(d));
}

TEST(VelocityDetailsExecute, WholeChannelRangeMaps30To40And90To80) {
    auto song = SongOf(ThreeNotes());
    VelocityPitchDetails d = LoadKeyDetails(*song, 0);
    // The whole-channel range maps linearly: 30 goes to 40, 90 to 80, and the middle velocity 60
    // stays 60. HasWork in key-by-key mode sees no change, because only the channel fields were
    // set.
    d.Channel.NewLowest = 40;
    d.Channel.NewHighest = 80;
    EXPECT_TRUE(HasUnappliedChanges(d));
    EXPECT_FALSE(HasWork(d, true));
    ASSERT_TRUE(ApplyVelocityDetails(*song, d, 0, false));
    EXPECT_EQ(NoteOns(*song), (std::vector<std::pair<int, int>>{{60, 40}, {62, 60}, {64, 80}}));
}

TEST(VelocityDetailsExecute, KeyByKeyScalesOnlyChangedKeysAndTransposesSelectively) {
    auto song = SongOf(ThreeNotes());
    VelocityPitchDetails d = LoadKeyDetails(*song, 0);
    // Records run from the highest key down, so index 0 is key 64 and index 2 is key 60. A range
    // of 100 to 100 turns every velocity of key 64 into 100.
    d.KeyDetails[0].NewLowest = d.KeyDetails[0].NewHighest = 100;  // key 64
    d.KeyDetails[2].Transposition = -3;                            // key 60
    d.Channel.Transposition = 12;                                  // the whole-channel value is not used key by key
    ASSERT_TRUE(ApplyVelocityDetails(*song, d, 0, true));
    // Key 60 moves to 57 and keeps its velocity 30; key 62 is untouched, and the channel's +12 is
    // ignored.
    EXPECT_EQ(NoteOns(*song), (std::vector<std::pair<int, int>>{{57, 30}, {62, 60}, {64, 100}}));
}

TEST(VelocityDetailsExecute, WholeChannelTransposition) {
    auto song = SongOf(ThreeNotes());
    VelocityPitchDetails d = LoadKeyDetails(*song, 0);
    // Every key of the channel rises by 5 and every velocity is kept.
    d.Channel.Transposition = 5;
    ASSERT_TRUE(ApplyVelocityDetails(*song, d, 0, false));
    EXPECT_EQ(NoteOns(*song), (std::vector<std::pair<int, int>>{{65, 30}, {67, 60}, {69, 90}}));
}

TEST(VelocityDetailsExecute, ChannelWithoutNotesHasNothingToDo) {
    auto song = SongOf(ThreeNotes());
    const std::vector<TEventTab> before = song->Events;
    // Channel 5 has no notes, and 16 and -1 lie outside 0..15. All three load empty, both apply
    // modes return false, and the events stay as they were.
    for (int channel : {5, 16, -1}) {
        SCOPED_TRACE(channel);
        const VelocityPitchDetails d = LoadKeyDetails(*song, channel);
        EXPECT_EQ(d.KeyCount(), 0);
        EXPECT_EQ(d.Channel.NoteOns, 0);
        EXPECT_FALSE(HasUnappliedChanges(d));
        EXPECT_FALSE(ApplyVelocityDetails(*song, d, channel, true));
        EXPECT_FALSE(ApplyVelocityDetails(*song, d, channel, false));
        EXPECT_EQ(song->Events, before);
    }
}

TEST(VelocityTransposition, KeyMustStayOnTheScale) {
    // Key plus transposition must stay within 0..127. 120 + 10 = 130 fails, 127 passes, 0 - 1
    // fails, 64 - 64 = 0 passes, and 165 fails.
    EXPECT_FALSE(TranspositionAllowed(120, 10));
    EXPECT_TRUE(TranspositionAllowed(120, 7));
    EXPECT_FALSE(TranspositionAllowed(0, -1));
    EXPECT_TRUE(TranspositionAllowed(64, -64));
    EXPECT_FALSE(TranspositionAllowed(100, 65));
}

TEST(VelocityLayers, BandsFromTheBottomUp) {
    // The bands rise from the bottom, and each one reaches up to the position of its velocity. On
    // the 254-position scale 40 lies at 254 - 80 = 174, 90 at 254 - 180 = 74, and 127 at 0.
    EXPECT_EQ(LayerBands({40, 90, 127}),
              (std::vector<LayerBand>{{174, 254, 0, 40}, {74, 174, 1, 90}, {0, 74, 2, 127}}));
    EXPECT_EQ(LayerBands({}), std::vector<LayerBand>{});
}

// ---------------------------------------------------------------- one walk against CollectNoteStats per key

namespace {

// The loading step the slow way: CollectNoteStats once per marked key.
VelocityPitchDetails LiteralLoad(TMidi& song, int channel) {
    VelocityPitchDetails d;
    std::array<bool, 128> marked{};
    for (const TEventTab& e : song.Events)
        if (e.size() >= 4 && e[1] == 0x90 + channel && e[3] >= 1 && e[2] >= 0 && e[2] <= 127) marked[e[2]] = true;
    std::size_t n = 0;
    for (int key = 127; key >= 0; --key) {
        if (!marked[static_cast<std::size_t>(key)]) continue;
        // Restricting the statistics to one key gives that key's values. As used here, element 1
        // is the note-on count, 2 the lowest velocity, 3 the mean and 4 the highest.
        song.CollectNoteStats(-1, key, key);
        const TChannelStat s = song.GetChannelStats(channel);
        VelocityKeyRecord& r = d.KeyDetails[n++];
        r.Key = static_cast<uint8_t>(key);
        r.Lowest = r.NewLowest = s[2];
        r.Highest = r.NewHighest = s[4];
        r.Mean = s[3];
    }
    // The last collection covers all keys. It yields the channel values and leaves ChannelStats in
    // the state the test compares against the fast loader.
    song.CollectNoteStats(-1, 0, 127);
    const TChannelStat s = song.GetChannelStats(channel);
    d.Channel.NoteOns = s[1];
    d.Channel.Lowest = d.Channel.NewLowest = s[2];
    d.Channel.Highest = d.Channel.NewHighest = s[4];
    d.Channel.Mean = s[3];
    return d;
}

std::vector<TEventTab> RandomSong(std::mt19937& rng) {
    // pick(n) yields 0..n-1 by taking the generator's output modulo n.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<TEventTab> ev;
    const int n = 1 + pick(80);
    for (int i = 0; i < n; ++i) {
        // A third of the records get delta 0, so several records share a tick.
        const int d = pick(3) == 0 ? 0 : pick(40);
        const int ch = pick(3);
        // Keys are mostly 58..63, so notes on the same key overlap. One in ten falls at the
        // scale's edges, 0..2 or 125..127.
        const int key = pick(10) == 0 ? (pick(2) ? pick(3) : 125 + pick(3)) : 58 + pick(6);
        const int roll = pick(100);
        if (roll < 50) {
            // Now and then a velocity no instrument sends.
            const int vel = pick(20) == 0 ? (pick(2) ? -3 : 200) : 1 + pick(127);
            ev.push_back(On(d, key, ch, vel));
        } else if (roll < 85) {
            ev.push_back(Off(d, key, ch));
        } else if (roll < 92) {
            // Controller 7 records on the same channels are there to be ignored by the note
            // statistics.
            ev.push_back({d, 0xB0 + ch, 7, pick(128)});
        } else {
            // A marker meta event with 4 data bytes.
            ev.push_back({d, kMetaMarker, 4, 'M', 'a', 'i', 'n'});
        }
    }
    ev.push_back(Eot());
    return ev;
}

void ExpectSame(const VelocityPitchDetails& a, const VelocityPitchDetails& b) {
    // All 128 records are compared, including the unused ones after KeyCount.
    for (std::size_t i = 0; i < 128; ++i) {
        const VelocityKeyRecord &x = a.KeyDetails[i], &y = b.KeyDetails[i];
        EXPECT_EQ(x.Key, y.Key) << "record " << i;
        EXPECT_EQ(x.Lowest, y.Lowest) << "record " << i;
        EXPECT_EQ(x.Highest, y.Highest) << "record " << i;
        EXPECT_EQ(x.Mean, y.Mean) << "record " << i;
        EXPECT_EQ(x.NewLowest, y.NewLowest) << "record " << i;
        EXPECT_EQ(x.NewHighest, y.NewHighest) << "record " << i;
    }
    EXPECT_EQ(a.Channel.NoteOns, b.Channel.NoteOns);
    EXPECT_EQ(a.Channel.Lowest, b.Channel.Lowest);
    EXPECT_EQ(a.Channel.Highest, b.Channel.Highest);
    EXPECT_EQ(a.Channel.Mean, b.Channel.Mean);
}

}  // namespace

TEST(VelocityDetailsLoad, OneWalkMatchesCollectNoteStatsPerKey) {
    // The fixed seed makes every round repeatable.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 400; ++round) {
        const std::vector<TEventTab> ev = RandomSong(rng);
        // RandomSong only uses channels 0..2, so channel 3 exercises a channel without notes.
        const int channel = static_cast<int>(rng() % 4);
        auto fast = SongOf(ev);
        auto lit = SongOf(ev);
        SCOPED_TRACE(testing::Message() << "round " << round << " channel " << channel);
        ExpectSame(LoadKeyDetails(*fast, channel), LiteralLoad(*lit, channel));
        EXPECT_EQ(fast->ChannelStats, lit->ChannelStats);
    }
}
