// The channels manager's reading of the song: the voice records, key spans and
// pitch classes of one walk, the black-key count under a pending shift, the
// transposition limits at the edge of the scale and the chord events' shift.
#include <gtest/gtest.h>

#include "ChannelManager.h"
#include "SmfBytes.h"
#include "SongRecords.h"
#include "VocalHarmony.h"
#include "VoiceMap.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// Each test appends this end-of-track record after its own events, so no case list has to end its
// track itself.
const TEventTab kEot{0, kEndOfTrack, 0};
// Builds a controller record on a 0-based channel. For example, Cc(0, 9, 0, 121) has status 0xB9
// and is a bank select MSB of 121 on channel 10. Controller 32 in the cases below is the bank
// select LSB.
TEventTab Cc(int d, int ch, int number, int value) {
    return {d, 0xB0 + ch, number, value};
}
// Program change on a 0-based channel. For example, Pc(0, 1, 7) gives status 0xC1 with program 7.
TEventTab Pc(int d, int ch, int program) {
    return {d, 0xC0 + ch, program};
}
// A sequencer-specific record of length 7, laid out as delta, type, length, 0x42 0x60 0x08 0, then
// bass at index 7, root at index 8 and a closing 0. Only records with this leading pattern are
// shifted by TransposeChordEvents; the 0x43 record below shows that.
TEventTab Chord(int d, int bass, int root) {
    return {d, kMetaSequencer, 7, 0x42, 0x60, 0x08, 0, bass, root, 0};
}

// One expectation per column of the channel's record: bank MSB and LSB, program, whether a program
// change came after a note, the melodic flag, and isDrumBank of the MSB.
struct RecordCase {
    const char* name;
    std::vector<TEventTab> events;
    int channel;
    int msb, lsb, program;
    bool late, melodic, drum;
};

class ChannelRecordTest : public ::testing::TestWithParam<RecordCase> {};

// ReadChannelRecords returns one record per channel, indexed by the 0-based channel number.
TEST_P(ChannelRecordTest, VoiceLateChangeAndMelodicFlag) {
    const RecordCase& c = GetParam();
    std::vector<TEventTab> events = c.events;
    events.push_back(kEot);
    auto song = SongOf(events, 96);
    const TChannelRecord r = ReadChannelRecords(*song)[static_cast<std::size_t>(c.channel)];
    EXPECT_EQ(r.BankMsb, c.msb);
    EXPECT_EQ(r.BankLsb, c.lsb);
    EXPECT_EQ(r.Program, c.program);
    EXPECT_EQ(r.LateProgramChange, c.late);
    EXPECT_EQ(r.Melodic, c.melodic);
    // The drum column checks isDrumBank of the MSB alone, not the record's Drum field; that field
    // is checked by the next test.
    EXPECT_EQ(isDrumBank(r.BankMsb), c.drum);
}

// Whether the manager offers a channel for transposition follows the vocal
// harmony creator's rule: channel 10 is drums unless a melodic bank comes first.
TEST(ChannelRecords, DrumVoiceFollowsTheSharedRule) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        int channel;
        bool drum;
    };
    const Case cases[] = {
        {"channel 10 without a program change", {On(0, 54, 9)}, 9, true},
        {"channel 10 with a program change alone", {Pc(0, 9, 0), On(0, 54, 9)}, 9, true},
        {"channel 10 with bank 0", {Cc(0, 9, 0, 0), Pc(0, 9, 0), On(0, 54, 9)}, 9, true},
        {"channel 10 with a melodic bank", {Cc(0, 9, 0, 121), Pc(0, 9, 0), On(0, 54, 9)}, 9, false},
        {"another channel with bank 0", {Cc(0, 2, 0, 0), Pc(0, 2, 0), On(0, 54, 2)}, 2, false},
        {"another channel with a drum bank", {Cc(0, 2, 0, 120), Pc(0, 2, 0), On(0, 54, 2)}, 2, true},
    };
    for (const Case& c : cases) {
        std::vector<TEventTab> events = c.events;
        events.push_back(kEot);
        auto song = SongOf(events, 96);
        // The record's Drum field and a clear bit in the MelodicChannels mask must agree. For
        // example, channel 10 with bank 121 sets bit 9, so !bit is false, which matches drum
        // false.
        EXPECT_EQ(ReadChannelRecords(*song)[static_cast<std::size_t>(c.channel)].Drum, c.drum) << c.name;
        EXPECT_EQ(!((MelodicChannels(*song) >> c.channel) & 1), c.drum) << c.name;
    }
}

// Channel 10 with no bank select reads as MSB 120, while an explicit bank 0 on channel 10 reads as
// MSB 0. The drum column then follows isDrumBank of that MSB. Bank 63 with LSB 32 clears the
// melodic flag, while 63 with LSB 0 keeps it.
INSTANTIATE_TEST_SUITE_P(
    Songs, ChannelRecordTest,
    ::testing::Values(
        RecordCase{"DrumChannelWithoutProgramChange", {On(0, 36, 9), Off(96, 36, 9)}, 9, 120, 0, 0, false, true, true},
        RecordCase{"OtherChannelWithoutProgramChange", {On(0, 60, 2), Off(96, 60, 2)}, 2, 0, 0, 0, false, true, false},
        // The bank select in force at the program change; a later one alone changes nothing.
        RecordCase{"BankAtTheProgramChange",
                   {Cc(0, 0, 0, 8), Cc(0, 0, 32, 3), Pc(0, 0, 5), On(0, 60), Off(96, 60), Cc(0, 0, 0, 9)},
                   0,
                   8,
                   3,
                   5,
                   false,
                   true,
                   false},
        RecordCase{"ProgramChangeAfterANote",
                   {Pc(0, 1, 4), On(0, 60, 1), Off(96, 60, 1), Pc(0, 1, 7)},
                   1,
                   0,
                   0,
                   7,
                   true,
                   true,
                   false},
        // A velocity 0 note on is a note off: the change is not late.
        RecordCase{
            "NoteOffBeforeTheChange", {Off(0, 60, 1), Pc(0, 1, 7), On(0, 60, 1)}, 1, 0, 0, 7, false, true, false},
        RecordCase{"DrumKitOnAMelodicBank",
                   {Cc(0, 3, 0, 63), Cc(0, 3, 32, 32), Pc(0, 3, 2), On(0, 60, 3), Off(9, 60, 3)},
                   3,
                   63,
                   32,
                   2,
                   false,
                   false,
                   false},
        RecordCase{"Bank63WithAnotherLsb",
                   {Cc(0, 3, 0, 63), Cc(0, 3, 32, 0), Pc(0, 3, 2), On(0, 60, 3), Off(9, 60, 3)},
                   3,
                   63,
                   0,
                   2,
                   false,
                   true,
                   false},
        // Channel 10 with a melodic bank: no longer a drum bank.
        RecordCase{"DrumChannelOnBank0", {Cc(0, 9, 0, 0), Pc(0, 9, 0), On(0, 36, 9)}, 9, 0, 0, 0, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The one walk answers what TransposeSection and CollectNoteStats answer.
TEST(ChannelRecords, KeySpansAndNoteCountsMatchTheSongTools) {
    // Channel 1 plays keys 40 and 125, so its span is 125*256+40 = 32040. Channel 5 plays 72, 24
    // and a velocity 0 note on 61. Channel 7 has only a controller and no notes.
    auto song = SongOf({On(0, 40), On(0, 125, 0), Off(10, 40), Off(0, 125), On(0, 72, 4), On(0, 61, 4, 0), On(0, 24, 4),
                        Off(5, 72, 4), Off(0, 24, 4), Cc(0, 6, 7, 100), kEot},
                       96);
    const TChannelRecords records = ReadChannelRecords(*song);
    // This fills the statistics for all keys before the loop reads GetChannelStats. The record's
    // NoteOns is compared against those numbers for every channel, including the ones with no
    // notes.
    song->CollectNoteStats(-1, 0, 127);
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        // TransposeSection over the whole song must answer with the same high*256+low encoding
        // that the record holds.
        EXPECT_EQ(records[static_cast<std::size_t>(c)].KeySpan, song->TransposeSection(-1, c, 127, 0, 0));
        EXPECT_EQ(records[static_cast<std::size_t>(c)].NoteOns, song->GetChannelStats(c)[1]);
    }
    EXPECT_EQ(records[0].KeySpan, 125 * 256 + 40);
    // 72 % 12 = 0 and 24 % 12 = 0, so only bit 0 is set. The velocity 0 note on 61 would have set
    // bit 1.
    EXPECT_EQ(records[4].PitchClasses, 1u << 0);  // C4 and C0: the 61 has velocity 0
}

TEST(BlackKeys, CountedAfterThePendingShift) {
    const uint16_t cMajor = (1u << 0) | (1u << 4) | (1u << 7);  // C E G
    struct Case {
        uint16_t classes;
        int pending, count;
    };
    // The shift is taken modulo 12, negatives included. C E G moved by -1 gives B D# F#, which has
    // two black keys. A shift of ±12 changes nothing. All twelve classes (0x0FFF) always hold five
    // black keys, whatever the shift.
    const Case cases[] = {
        {cMajor, 0, 0},  {cMajor, 1, 2},                                                       // C# F G#
        {cMajor, -1, 2},                                                                       // B D# F#
        {cMajor, 12, 0}, {cMajor, -12, 0}, {cMajor, 6, 3},                                     // F# A# C#
        {0x0FFF, 5, 5},  {0x0FFF, -7, 5},  {0, 3, 0},      {1u << 1, 0, 1}, {1u << 1, 11, 0},  // C# + 11 = C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classes << " + " << c.pending);
        EXPECT_EQ(BlackKeyCount(c.classes, c.pending), c.count);
    }
}

TEST(BlackKeys, FromTheSongsNotesWithAPendingTransposition) {
    auto song = SongOf({On(0, 60, 2), On(0, 64, 2), On(0, 67, 2), On(0, 79, 2), Off(9, 60, 2), Off(0, 64, 2),
                        Off(0, 67, 2), Off(0, 79, 2), kEot},
                       96);
    // Channel 3 plays 60, 64, 67 and 79, which are the classes C, E, G and G again. Moved by +1
    // they become C#, F and G#, giving two black keys.
    const TChannelRecord r = ReadChannelRecords(*song)[2];
    EXPECT_EQ(BlackKeyCount(r.PitchClasses, 0), 0);
    EXPECT_EQ(BlackKeyCount(r.PitchClasses, 1), 2);
    EXPECT_EQ(BlackKeyCount(r.PitchClasses, 3), 2);  // D# G A#
}

TEST(TransposeLimits, NotesAtTheEdgeStayWhereTheyAre) {
    struct Case {
        int span, pending;
        TTransposeLimits limits;
    };
    // The span packs high*256+low. For 125/40 with +5, the top note would reach 130, so the first
    // expected value becomes 127 − 5 = 122 and the flag is set. With a top of 122 the shift lands
    // exactly on 127 and the flag stays clear. For -5, a low note of 3 gives 5 and the flag, while
    // a low of 5 just fits. A span of 127 (low above high) means no notes.
    const Case cases[] = {
        {125 * 256 + 40, 5, {122, 0, true}},  {122 * 256 + 40, 5, {127, 0, false}}, {100 * 256 + 3, -5, {127, 5, true}},
        {100 * 256 + 5, -5, {127, 0, false}}, {127, 12, {127, 0, false}},  // no notes
        {127, -12, {127, 0, false}},          {127 * 256 + 0, 0, {127, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.span << " " << c.pending);
        EXPECT_EQ(TransposeLimits(c.span, c.pending), c.limits);
    }
}

TEST(ChordEvents, RootAndBassWrapIntoTheOctave) {
    struct Case {
        int pitch, interval, moved;
    };
    // Results wrap into 0..11. For example, 10+3=13 becomes 1, 0−1 becomes 11, and 4+8=12 becomes
    // 0.
    const Case cases[] = {{10, 3, 1}, {0, -1, 11}, {11, 12, 11}, {5, 0, 5}, {0, -12, 0}, {4, 7, 11}, {4, 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " + " << c.interval);
        EXPECT_EQ(ShiftChordPitch(c.pitch, c.interval), c.moved);
    }
    // Another sequencer-specific record of the same length is left alone.
    auto song =
        SongOf({Chord(0, 10, 10), Chord(0, 2, 7), {0, kMetaSequencer, 7, 0x43, 0x60, 0x08, 0, 10, 10, 0}, kEot}, 96);
    // Two of the three records match and are shifted. For Chord(0, 10, 10), bass and root both
    // become (10+3)%12 = 1. For Chord(0, 2, 7), the bass becomes 5 and the root 10. The 0x43
    // record keeps its 10. A shift of 0 counts no records.
    EXPECT_EQ(TransposeChordEvents(*song, 3), 2);
    EXPECT_EQ(song->Events[0][7], 1);
    EXPECT_EQ(song->Events[0][8], 1);
    EXPECT_EQ(song->Events[1][7], 5);
    EXPECT_EQ(song->Events[1][8], 10);
    EXPECT_EQ(song->Events[2][8], 10);
    EXPECT_EQ(TransposeChordEvents(*song, 0), 0);
}

}  // namespace
