// The logic of the channel-message editors and the insert dialog: note pairs,
// gate time limits and pictures, length steps, the writes and their refusals,
// pitch bend bytes, and the twelve kinds of inserted event.
#include <gtest/gtest.h>

#include "ChannelEdits.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

using R = std::vector<std::vector<int32_t>>;
const TEventTab kEot{0, kEndOfTrack, 0};
std::vector<int64_t> Ticks(const std::vector<TEventTab>& ev) {
    std::vector<int64_t> r;
    int64_t t = 0;
    for (const auto& e : ev) r.push_back(t += e[0]);
    return r;
}

// 0 on 60 | 1 on 60 ch2 | 2 off 62 | 3 off 60 ch2 | 4 off 60 | 5 on 64 | 6 off 60 (no on left)
// | 7 cc | 8 End of Track
std::unique_ptr<TGMidi2> PairSong() {
    return SongOf({On(10, 60),
                   On(5, 60, 1),
                   Off(5, 62),
                   Off(10, 60, 1),
                   Off(20, 60),
                   On(0, 64),
                   Off(7, 60),
                   {3, 0xB0, 7, 100},
                   kEot},
                  96);
}

}  // namespace

TEST(NotePair, FoundFromEitherHalf) {
    auto song = PairSong();
    struct Case {
        int index, on, off;
        int64_t gate;
    };
    const Case cases[] = {
        {0, 0, 4, 40},    // other channels and keys are passed over
        {4, 0, 4, 40},    // from the note off: the same pair
        {1, 1, 3, 15},    // channel 2 pairs with its own note off
        {6, 0, 6, 47},    // the nearest earlier note on of the code and key
        {5, 5, -1, 10},   // no note off before the End of Track: the walk's ticks
        {2, -1, 2, 20},   // a note off without a note on: the ticks back to the first record
        {7, -1, -1, 0},   // not a note
        {8, -1, -1, 0},   // the End of Track
        {-1, -1, -1, 0},  // out of the list
        {9, -1, -1, 0},
    };
    for (const Case& c : cases) {
        const TNotePair p = FindNotePair(*song, c.index);
        EXPECT_EQ(p.NoteOn, c.on) << c.index;
        EXPECT_EQ(p.NoteOff, c.off) << c.index;
        EXPECT_EQ(p.GateTime, c.gate) << c.index;
        EXPECT_EQ(p.Found(), c.on >= 0 && c.off >= 0) << c.index;
    }
}

TEST(NotePair, GateTimeLimitsPicturesAndButtons) {
    // The bar reaches four quarter notes, or twice a note that long or longer.
    EXPECT_EQ(GateTimeMaximum(0, 96), 384);
    EXPECT_EQ(GateTimeMaximum(383, 96), 384);
    EXPECT_EQ(GateTimeMaximum(384, 96), 768);
    EXPECT_EQ(GateTimeMaximum(1000, 480), 1920);

    struct Case {
        int64_t ticks;
        int ppqn;
        const char* picture;
    };
    const Case pictures[] = {
        {1, 96, "TRZYDWA"},   {14, 96, "TRZYDWA"},  {15, 96, "SZESNAS"},  {28, 96, "SZESNAS"},   {29, 96, "OOSEMKA"},
        {57, 96, "OOSEMKA"},  {58, 96, "CWIARTK"},  {115, 96, "CWIARTK"}, {116, 96, "POLNUTA"},  {230, 96, "POLNUTA"},
        {231, 96, "CALANUT"}, {72, 480, "TRZYDWA"}, {73, 480, "SZESNAS"}, {576, 480, "CWIARTK"}, {577, 480, "POLNUTA"},
        {1, 7, "SZESNAS"},  // 7 div 8 = 0: no tick fits a thirty-second
    };
    for (const Case& c : pictures)
        EXPECT_STREQ(NoteLengthPicture(NoteLengthOf(c.ticks, c.ppqn)), c.picture) << c.ticks << " at " << c.ppqn;

    const std::pair<TNoteLength, int64_t> buttons[] = {
        {TNoteLength::Whole, 345}, {TNoteLength::Half, 172},     {TNoteLength::Quarter, 86},
        {TNoteLength::Eighth, 43}, {TNoteLength::Sixteenth, 21}, {TNoteLength::ThirtySecond, 10},
    };
    for (const auto& [length, ticks] : buttons) EXPECT_EQ(NoteLengthButtonTicks(length, 96), ticks);
    EXPECT_EQ(NoteLengthButtonTicks(TNoteLength::Eighth, 97), 43);  // 97 div 2 first, then 90 %
}

TEST(NoteEdit, WritesBothHalvesAndMovesTheNoteOff) {
    auto song = PairSong();
    const TNotePair p = FindNotePair(*song, 4);
    ASSERT_TRUE(ApplyNoteEdit(*song, p, {3, 67, 90, 15}));
    // Channel and key in both halves, the velocity in the note on, the note
    // off 15 ticks after the note on: it passes the channel 2 note off.
    EXPECT_EQ(Rows(song->Events), (R{{10, 0x93, 67, 90},
                                     {5, 0x91, 60, 100},
                                     {5, 0x90, 62, 0},
                                     {5, 0x93, 67, 0},
                                     {5, 0x91, 60, 0},
                                     {20, 0x90, 64, 100},
                                     {7, 0x90, 60, 0},
                                     {3, 0xB0, 7, 100},
                                     {0, kEndOfTrack, 0}}));
}

TEST(NoteEdit, ANoteOfNoLengthGetsOneTick) {
    auto song = SongOf({On(10, 60), Off(0, 60), {5, 0xC0, 1}, kEot}, 96);
    const TNotePair p = FindNotePair(*song, 1);
    ASSERT_EQ(p.GateTime, 0);
    ASSERT_TRUE(ApplyNoteEdit(*song, p, {0, 60, 100, 1}));  // unchanged values, the bar at its least
    EXPECT_EQ(Ticks(song->Events), (std::vector<int64_t>{10, 11, 15, 15}));
    EXPECT_EQ(song->Events[1][1], 0x90);
}

TEST(NoteEdit, RefusesStalePairsAndValuesOutOfRange) {
    auto song = PairSong();
    const TNotePair good = FindNotePair(*song, 0);
    TNotePair wrongOff = good;
    wrongOff.NoteOff = 3;  // another channel's note off
    TNotePair wrongGate = good;
    wrongGate.GateTime = 39;
    TNotePair swapped = good;
    std::swap(swapped.NoteOn, swapped.NoteOff);
    TNotePair outside = good;
    outside.NoteOff = 40;
    struct Case {
        TNotePair pair;
        TNoteEdit edit;
    };
    const Case cases[] = {
        {good, {16, 60, 100, 40}},   {good, {-1, 60, 100, 40}},    {good, {0, 128, 100, 40}},
        {good, {0, -1, 100, 40}},    {good, {0, 60, 0, 40}},       {good, {0, 60, 128, 40}},
        {good, {0, 60, 100, 0}},     {wrongOff, {0, 60, 100, 40}}, {wrongGate, {0, 60, 100, 40}},
        {swapped, {0, 60, 100, 40}}, {outside, {0, 60, 100, 40}},  {TNotePair{}, {}},
    };
    const auto before = Rows(song->Events);
    for (const Case& c : cases) {
        EXPECT_FALSE(ApplyNoteEdit(*song, c.pair, c.edit));
        EXPECT_EQ(Rows(song->Events), before);
    }
}

TEST(ChannelMessage, WritesChannelAndDataOfItsKindOnly) {
    auto song = SongOf({{0, 0xA1, 64, 10}, {0, 0xB2, 7, 100}, {0, 0xC3, 5}, {0, 0xD4, 9}, {0, 0xE5, 0, 64}, kEot});
    EXPECT_TRUE(WriteChannelMessage(*song, 0, 0xA0, 9, {61, 127}));
    EXPECT_TRUE(WriteChannelMessage(*song, 1, 0xB0, 0, {10, 0}));
    EXPECT_TRUE(WriteChannelMessage(*song, 2, 0xC0, 15, {127}));
    EXPECT_TRUE(WriteChannelMessage(*song, 3, 0xD0, 2, {33}));
    EXPECT_TRUE(WriteChannelMessage(*song, 4, 0xE0, -1, {127, 127}));  // the channel stays
    EXPECT_EQ(Rows(song->Events), (R{{0, 0xA9, 61, 127},
                                     {0, 0xB0, 10, 0},
                                     {0, 0xCF, 127},
                                     {0, 0xD2, 33},
                                     {0, 0xE5, 127, 127},
                                     {0, kEndOfTrack, 0}}));

    struct Case {
        int index;
        int32_t status;
        int channel;
        std::vector<int> data;
    };
    const Case refused[] = {
        {0, 0xB0, 0, {1, 1}},    // a poly after touch is no controller
        {5, 0xB0, 0, {1, 1}},    // the End of Track
        {6, 0xA0, 0, {1, 1}},    // out of the list
        {-1, 0xA0, 0, {1, 1}},   //
        {0, 0xA0, 16, {1, 1}},   // channel
        {0, 0xA0, -2, {1, 1}},   //
        {0, 0xA0, 0, {128, 1}},  // data bytes
        {0, 0xA0, 0, {1, -1}},   //
        {2, 0xC0, 0, {1, 1}},    // a program change has one data byte
        {1, 0xB0, 0, {1}},       //
        {1, 0xB5, 0, {1, 1}},    // not a status
    };
    const auto before = Rows(song->Events);
    for (const Case& c : refused) {
        EXPECT_FALSE(WriteChannelMessage(*song, c.index, c.status, c.channel, c.data)) << c.index;
        EXPECT_EQ(Rows(song->Events), before);
    }
    EXPECT_TRUE(IsChannelMessageAt(*song, 2, 0xC0));
    EXPECT_FALSE(IsChannelMessageAt(*song, 2, 0xD0));
}

TEST(PitchBend, BytesAndValue) {
    const std::pair<int, std::pair<int, int>> cases[] = {
        {0, {0, 64}}, {-8192, {0, 0}}, {8191, {127, 127}}, {-1, {127, 63}}, {1, {1, 64}}, {-8191, {1, 0}},
    };
    for (const auto& [value, bytes] : cases) EXPECT_EQ(PitchBendBytes(value), bytes) << value;
    for (int v = kPitchBendMin; v <= kPitchBendMax; ++v) {
        const auto [lsb, msb] = PitchBendBytes(v);
        ASSERT_TRUE(lsb >= 0 && lsb <= 127 && msb >= 0 && msb <= 127) << v;
        ASSERT_EQ(PitchBendValue(lsb, msb), v);
    }
}

TEST(InsertKinds, EachKindGoesBeforeTheChosenRecordAtItsTick) {
    struct Case {
        TInsertKind kind;
        std::vector<int32_t> record;  // with the delta the record in front of it had
    };
    const Case cases[] = {
        {TInsertKind::ProgramChange, {20, 0xC5, 0}},
        {TInsertKind::ChannelAfter, {20, 0xD5, 0}},
        {TInsertKind::PolyAfter, {20, 0xA5, 64, 0}},
        {TInsertKind::ControlChange, {20, 0xB5, 0, 8}},
        {TInsertKind::PitchBend, {20, 0xE5, 0, 64}},
        {TInsertKind::Tempo, {20, kMetaTempo, 3, 0x07, 0xA1, 0x20}},
        {TInsertKind::TimeSignature, {20, kMetaTimeSig, 4, 4, 2, 24, 8}},
        {TInsertKind::Text, {20, kMetaText, 5, 'T', 'E', 'K', 'S', 'T'}},
        {TInsertKind::SystemExclusive, {20, kSysEx, 5, 0x7E, 0x7F, 0x09, 0x03, 0xF7}},
        {TInsertKind::ChordName, {20, kMetaSequencer, 7, 0x42, 0x60, 0x08, 0, 0, 0, 0}},
        {TInsertKind::KeySignature, {20, 0xFF59, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        auto song = SongOf({{10, 0xC0, 1}, {20, 0xB0, 7, 1}, {5, 0xB0, 7, 2}, kEot}, 96);
        ASSERT_TRUE(InsertEventBefore(*song, 1, c.kind, 5)) << static_cast<int>(c.kind);
        EXPECT_EQ(Rows(song->Events),
                  (R{{10, 0xC0, 1}, c.record, {0, 0xB0, 7, 1}, {5, 0xB0, 7, 2}, {0, kEndOfTrack, 0}}))
            << static_cast<int>(c.kind);
        EXPECT_EQ(InsertKindTakesChannel(c.kind), c.record[1] < 0xF0);
    }
}

TEST(InsertKinds, ANoteEndsTwoTicksLater) {
    // The records within the two ticks stay between the note's halves.
    auto song = SongOf({{10, 0xC0, 1}, {20, 0xB0, 7, 1}, {1, 0xB0, 7, 2}, {5, 0xB0, 7, 3}, kEot}, 96);
    ASSERT_TRUE(InsertEventBefore(*song, 1, TInsertKind::Note, 2));
    EXPECT_EQ(Rows(song->Events), (R{{10, 0xC0, 1},
                                     {20, 0x92, 64, 64},
                                     {0, 0xB0, 7, 1},
                                     {1, 0xB0, 7, 2},
                                     {1, 0x92, 64, 0},
                                     {4, 0xB0, 7, 3},
                                     {0, kEndOfTrack, 0}}));
    EXPECT_TRUE(FindNotePair(*song, 1).Found());
    // The same key struck again within the two ticks ends the note there.
    auto again = SongOf({On(10, 64), Off(1, 64), kEot}, 96);
    ASSERT_TRUE(InsertEventBefore(*again, 0, TInsertKind::Note, 0));
    EXPECT_EQ(Ticks(again->Events), (std::vector<int64_t>{10, 10, 10, 11, 11}));
    EXPECT_EQ(again->Events[1][3], 0);
}

TEST(InsertKinds, RefusalsWriteNothing) {
    auto song = SongOf({{10, 0xC0, 1}, kEot}, 96);
    const auto before = Rows(song->Events);
    EXPECT_FALSE(InsertEventBefore(*song, 2, TInsertKind::Tempo, 0));
    EXPECT_FALSE(InsertEventBefore(*song, -1, TInsertKind::Tempo, 0));
    EXPECT_FALSE(InsertEventBefore(*song, 0, TInsertKind::Note, 16));
    EXPECT_FALSE(InsertEventBefore(*song, 0, TInsertKind::PitchBend, -1));
    EXPECT_FALSE(InsertEventBefore(*song, 0, static_cast<TInsertKind>(12), 0));
    EXPECT_EQ(Rows(song->Events), before);
    EXPECT_TRUE(InsertEventBefore(*song, 0, TInsertKind::Tempo, 99));  // no channel: not looked at
    song->Loaded = false;
    EXPECT_FALSE(InsertEventBefore(*song, 0, TInsertKind::Tempo, 0));
    // Before the End of Track: the new record takes the end's tick.
    auto end = SongOf({{10, 0xC0, 1}, {30, kEndOfTrack, 0}}, 96);
    ASSERT_TRUE(InsertEventBefore(*end, 1, TInsertKind::ProgramChange, 0));
    EXPECT_EQ(Ticks(end->Events), (std::vector<int64_t>{10, 40, 40}));
}

TEST(ProgramList, NumberedFromOneWithTheShortName) {
    EXPECT_EQ(ProgramListEntry(0), "1=GrandPiano");
    EXPECT_EQ(ProgramListEntry(27), "28=Clean Guitar");
    EXPECT_EQ(ProgramListEntry(87), "88=Bass&Lead");
    EXPECT_EQ(ProgramListEntry(127), "128=Gunshot");
    EXPECT_EQ(ProgramListEntry(128), "");
    EXPECT_EQ(ProgramListEntry(-1), "");
}
