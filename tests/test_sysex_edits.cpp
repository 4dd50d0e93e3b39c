// The system exclusive editor's logic: the hexadecimal text, the forgiving
// parse of typing, the strict check before writing, the page a message gets
// and the bytes the slider pages read and write.
#include <gtest/gtest.h>

#include "SysexEdits.h"

namespace sonaro {
namespace {

// Builds a system exclusive record from its data bytes, without the F0, with a delta of 7 unless
// given, so the tests can check that edits keep the delta.
TEventTab Sx(const std::vector<int>& bytes, int32_t delta = 7) {
    TEventTab e{delta, kSysEx};
    SetSysexData(e, bytes);
    return e;
}

// A 7F 7F 04 05 message of 14 bytes; byte 10 holds the reverb type (4) and byte 12 the time
// (0x40), as the reverb test reads them.
const std::vector<int> kReverb = {0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x04, 0x01, 0x40, 0xF7};
// The same header in 20 bytes; bytes 10, 12, 14, 16 and 18 hold the chorus type, rate, depth,
// feedback and send.
const std::vector<int> kChorus = {0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00,
                                  0x02, 0x01, 0x03, 0x02, 0x13, 0x03, 0x08, 0x04, 0x00, 0xF7};
// Channels 2, 4, 6 (byte 6), 8, 10, 12, 14 (byte 5) and 15 (byte 4, whose
// upper bits are not channels), C tuned to 0x30 and B to 0x50.
const std::vector<int> kTuning = {0x7E, 0x7F, 0x08, 0x08, 0x7D, 0x55, 0x2A, 0x30, 0x40, 0x40,
                                  0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x50, 0xF7};

TEST(SysexEdits, HexTextOfARecord) {
    EXPECT_EQ(SysexHexText(Sx({0x7E, 0x7F, 0x09, 0x01, 0xF7})), "7E 7F 09 01 F7");
    EXPECT_EQ(SysexHexText(Sx({0x0A})), "0A");
    // A record whose code is not kSysEx gives empty text even though it carries a byte.
    EXPECT_EQ(SysexHexText(TEventTab{0, 0xFF01, 1, 'a'}), "");
    // A count that disagrees with the bytes carried is no record to edit.
    EXPECT_FALSE(IsSysexRecord(TEventTab{0, kSysEx, 3, 0x7E, 0xF7}));
    EXPECT_EQ(SysexHexText(TEventTab{0, kSysEx, 3, 0x7E, 0xF7}), "");
}

struct TParseCase {
    const char* text;
    std::vector<int> bytes;
};

class SysexParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(SysexParse, FollowsTheTyping) {
    const TParseCase& c = GetParam();
    // Starts from a two-byte record with delta 96; parsing must replace its bytes but keep both
    // the delta and the code.
    TEventTab copy = Sx({0x41, 0xF7}, 96);
    ParseSysexHex(c.text, copy);
    EXPECT_EQ(copy.Delta(), 96);
    EXPECT_EQ(copy.Code(), kSysEx);
    EXPECT_TRUE(IsSysexRecord(copy));
    EXPECT_EQ(SysexData(copy), c.bytes);
}

// Runs of digits pair from the left ("abc" gives AB 0C), a lone digit becomes a byte, and F7 is
// added only when the text does not already end with it. In "0x7E" the 0 pairs with the 7 across
// the x, which leaves E alone as 0E.
INSTANTIATE_TEST_SUITE_P(Cases, SysexParse,
                         ::testing::Values(TParseCase{"7E 7F 9 1", {0x7E, 0x7F, 0x09, 0x01, 0xF7}},
                                           TParseCase{"", {0xF7}}, TParseCase{"   ", {0xF7}},
                                           TParseCase{"7e7f09", {0x7E, 0x7F, 0x09, 0xF7}},
                                           TParseCase{"7E 7F F7", {0x7E, 0x7F, 0xF7}},
                                           TParseCase{"abc", {0xAB, 0x0C, 0xF7}},
                                           // A digit pairs across anything but a blank.
                                           TParseCase{"7,E", {0x7E, 0xF7}}, TParseCase{"7 ,E", {0x07, 0x0E, 0xF7}},
                                           TParseCase{"0x7E", {0x07, 0x0E, 0xF7}}, TParseCase{"F7 F7", {0xF7, 0xF7}}));

struct TCheckCase {
    const char* text;
    TSysexFault fault;
    std::string digits;
    int position, value;
};

class SysexCheck : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(SysexCheck, RefusesWhatIsNoMessage) {
    const TCheckCase& c = GetParam();
    // Unlike the parse, the check treats a comma as a separator, so "7,E" fails as the odd group
    // "7". A HighByte position counts bytes from 1, so in "7E 80 F7" the 0x80 is at position 2,
    // and an F7 before the last byte also counts as high. Text that does not end in F7 gives NoF7
    // even when its last byte is high, as in "7E 90".
    const TSysexCheck check = CheckSysexHex(c.text);
    EXPECT_EQ(check.Fault, c.fault);
    EXPECT_EQ(check.Digits, c.digits);
    EXPECT_EQ(check.Position, c.position);
    EXPECT_EQ(check.Value, c.value);
    if (check.Ok()) {
        // A text that passes is written as typed: nothing padded, no F7 added.
        TEventTab copy = Sx({});
        ParseSysexHex(c.text, copy);
        EXPECT_EQ(SysexData(copy), SysexHexBytes(c.text));
        EXPECT_TRUE(CheckSysexRecord(copy).Ok());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SysexCheck,
                         ::testing::Values(TCheckCase{"7E 7F 09 01 F7", TSysexFault::None, "", 0, 0},
                                           TCheckCase{"7e7f0901f7", TSysexFault::None, "", 0, 0},
                                           TCheckCase{" F7 ", TSysexFault::None, "", 0, 0},
                                           TCheckCase{"7E,7F,F7", TSysexFault::None, "", 0, 0},
                                           TCheckCase{"7E 7F 9 1 F7", TSysexFault::OddDigits, "9", 0, 0},
                                           TCheckCase{"7E 123 F7", TSysexFault::OddDigits, "123", 0, 0},
                                           TCheckCase{"7,E F7", TSysexFault::OddDigits, "7", 0, 0},
                                           TCheckCase{"7E 80 F7", TSysexFault::HighByte, "", 2, 0x80},
                                           TCheckCase{"7E 7F F7 01 F7", TSysexFault::HighByte, "", 3, 0xF7},
                                           TCheckCase{"7E 7F 09 01", TSysexFault::NoF7, "", 0, 0},
                                           TCheckCase{"7E 90", TSysexFault::NoF7, "", 0, 0},
                                           TCheckCase{"", TSysexFault::NoF7, "", 0, 0}));

TEST(SysexEdits, RecordCheckFindsHighBytesAndAMissingEnd) {
    EXPECT_TRUE(CheckSysexRecord(Sx(kReverb)).Ok());
    // The third byte, 0xFF, is reported at position 3 with its value.
    const TSysexCheck high = CheckSysexRecord(Sx({0x43, 0x10, 0xFF, 0xF7}));
    EXPECT_EQ(high.Fault, TSysexFault::HighByte);
    EXPECT_EQ(high.Position, 3);
    EXPECT_EQ(high.Value, 0xFF);
    EXPECT_EQ(CheckSysexRecord(Sx({0x43, 0x10})).Fault, TSysexFault::NoF7);
    // A record that is not system exclusive gives NoF7 even though its only byte is F7.
    EXPECT_EQ(CheckSysexRecord(TEventTab{0, 0xFF01, 1, 0xF7}).Fault, TSysexFault::NoF7);
}

TEST(SysexEdits, WireBytesStartWithF0) {
    // The F0 status byte is put in front of the stored data, which starts after it.
    EXPECT_EQ(SysexWireBytes(Sx({0x7E, 0x7F, 0x09, 0x01, 0xF7})),
              (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
}

TEST(SysexEdits, PageByFirstByteAndLengthOnly) {
    struct Case {
        std::vector<int> bytes;
        TSysexPage page;
    };
    std::vector<int> other20(20, 0x01);  // a non-real-time message that is no tuning
    other20[0] = 0x7E;
    // From these cases: a 20-byte message beginning 7E gets the scale/octave page whatever its
    // other bytes are, and one byte fewer drops it to Hex. The 14-byte and 20-byte 7F 7F 04 05
    // messages get Reverb and Chorus. 7F 7F 04 01 gets Master at 7 bytes but Hex at 8.
    const Case cases[] = {
        {kTuning, TSysexPage::ScaleOctave},
        {other20, TSysexPage::ScaleOctave},
        {std::vector<int>(kTuning.begin(), kTuning.end() - 1), TSysexPage::Hex},
        {kReverb, TSysexPage::Reverb},
        {kChorus, TSysexPage::Chorus},
        {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7}, TSysexPage::Master},
        {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0x00, 0xF7}, TSysexPage::Hex},
        {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0xF7}, TSysexPage::Hex},
        {{0x7F, 0x7F, 0xF7}, TSysexPage::Hex},
        {{0xF7}, TSysexPage::Hex},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseSysexPage(Sx(c.bytes)), c.page) << SysexHexText(Sx(c.bytes));
    // A record that claims 20 bytes but carries one is no valid record, so it gets Hex.
    EXPECT_EQ(ChooseSysexPage(TEventTab{0, kSysEx, 20, 0x7E}), TSysexPage::Hex);
}

TEST(SysexEdits, ScaleOctaveChannelsAndTunings) {
    TEventTab e = Sx(kTuning);
    // Byte 6 holds channels 1 to 7 and byte 5 holds channels 8 to 14, one bit each from bit 0 up;
    // bits 0 and 1 of byte 4 are channels 15 and 16. Bytes 7 to 18 are Tuning[0] to Tuning[11].
    const TScaleOctave read = ReadScaleOctave(e);
    const std::array<bool, 16> channels = {false, true, false, true, false, true, false, true,
                                           false, true, false, true, false, true, true,  false};
    EXPECT_EQ(read.Channels, channels);
    EXPECT_EQ(read.Tuning[0], 0x30);
    EXPECT_EQ(read.Tuning[11], 0x50);

    TScaleOctave v{};
    v.Channels[0] = v.Channels[13] = v.Channels[15] = true;  // channels 1, 14, 16
    v.Tuning.fill(64);
    v.Tuning[1] = 127;
    v.Tuning[2] = -1;  // nothing chosen: the byte stays
    ASSERT_TRUE(WriteScaleOctave(e, v));
    const std::vector<int> data = SysexData(e);
    // 0x7D had bit 0 (channel 15) set and bit 1 clear, so turning 15 off and 16 on with the upper
    // 0x7C kept gives 0x7E; channel 14 is bit 6 of byte 5 (0x40), and channel 1 is bit 0 of byte
    // 6.
    EXPECT_EQ(data[4], 0x7E);  // the upper bits stay, channel 15 off, 16 on
    EXPECT_EQ(data[5], 0x40);
    EXPECT_EQ(data[6], 0x01);
    EXPECT_EQ(data[7], 64);
    EXPECT_EQ(data[8], 127);
    // Tuning[2] is -1, so byte 9 keeps its old 0x40.
    EXPECT_EQ(data[9], 0x40);
    EXPECT_EQ(ReadScaleOctave(e).Channels, v.Channels);
    EXPECT_EQ(data.back(), 0xF7);
}

TEST(SysexEdits, ReverbAndChorusBytes) {
    TEventTab reverb = Sx(kReverb);
    EXPECT_EQ(ReadGlobalReverb(reverb).Type, 4);
    EXPECT_EQ(ReadGlobalReverb(reverb).Time, 0x40);
    ASSERT_TRUE(WriteGlobalReverb(reverb, {8, 100}));
    std::vector<int> want = kReverb;
    want[10] = 8;
    want[12] = 100;
    EXPECT_EQ(SysexData(reverb), want);
    // Both -1 and 128 are outside 0 to 127, so neither byte changes, yet the write still reports
    // true because the layout matches.
    ASSERT_TRUE(WriteGlobalReverb(reverb, {-1, 128}));  // out of range: nothing lands
    EXPECT_EQ(SysexData(reverb), want);

    TEventTab chorus = Sx(kChorus);
    const TGlobalChorus c = ReadGlobalChorus(chorus);
    EXPECT_EQ(c.Type, 2);
    EXPECT_EQ(c.Rate, 3);
    EXPECT_EQ(c.Depth, 0x13);
    EXPECT_EQ(c.Feedback, 8);
    EXPECT_EQ(c.Send, 0);
    ASSERT_TRUE(WriteGlobalChorus(chorus, {5, 10, 20, 30, 40}));
    want = kChorus;
    want[10] = 5;
    want[12] = 10;
    want[14] = 20;
    want[16] = 30;
    want[18] = 40;
    EXPECT_EQ(SysexData(chorus), want);

    // A page's writer touches only a message of its layout.
    TEventTab tuning = Sx(kTuning);
    // Each writer returns false and leaves the bytes untouched when the message lacks its page's
    // layout.
    EXPECT_FALSE(WriteGlobalReverb(tuning, {1, 1}));
    EXPECT_FALSE(WriteGlobalChorus(reverb, {1, 1, 1, 1, 1}));
    EXPECT_FALSE(WriteScaleOctave(chorus, TScaleOctave{}));
    EXPECT_FALSE(WriteMasterValue(tuning, 1));
    EXPECT_EQ(SysexData(tuning), kTuning);
}

TEST(SysexEdits, MasterWritesTheMsbOfItsThreeKinds) {
    struct Case {
        int kind;
        bool written;
    };
    for (const Case& c : {Case{kMasterVolume, true}, Case{2, false}, Case{kMasterFine, true}, Case{kMasterCoarse, true},
                          Case{5, false}}) {
        // Byte 3 holds the kind and byte 5, the last before F7, holds the value read and written;
        // byte 4 (0x11) is never touched.
        TEventTab e = Sx({0x7F, 0x7F, 0x04, c.kind, 0x11, 0x40, 0xF7});
        EXPECT_EQ(MasterKind(e), c.kind);
        EXPECT_EQ(ReadMasterValue(e), 0x40);
        EXPECT_TRUE(WriteMasterValue(e, 100));
        // Kinds 2 and 5 are read but not written, yet WriteMasterValue still returns true for
        // them.
        EXPECT_EQ(SysexData(e), (std::vector<int>{0x7F, 0x7F, 0x04, c.kind, 0x11, c.written ? 100 : 0x40, 0xF7}))
            << c.kind;
    }
}

}  // namespace
}  // namespace sonaro
