// The values of the small event dialogs: texts with their line breaks and
// code page, tempo, key signatures, the bass following the root, offsets.
#include <gtest/gtest.h>

#include "EventListRows.h"
#include "MetaEdits.h"

using namespace sonaro;

TEST(MetaEdits, TextShowsCarriageReturnsAsBulletsAndBack) {
    const TEventTab lyric{0, kMetaLyric, 3, 'l', 'a', 13};
    ASSERT_TRUE(IsTextMeta(lyric));
    const std::string shown = TextForEdit(TextMetaBytes(lyric), TCodePage::Windows1250);
    EXPECT_EQ(shown, "la\xE2\x80\xA2");
    std::string bytes;
    ASSERT_TRUE(TextFromEdit(shown, TCodePage::Windows1250, bytes));
    EXPECT_EQ(bytes, "la\r");
    // Letters of the code page keep their byte; a bullet in the middle breaks the line there.
    ASSERT_TRUE(TextFromEdit("\xC5\xBC\xE2\x80\xA2y", TCodePage::Windows1250, bytes));  // "ż•y"
    EXPECT_EQ(bytes, "\xBF\ry");
    EXPECT_EQ(TextForEdit("\xBF", TCodePage::Windows1250), "\xC5\xBC");
}

TEST(MetaEdits, TextOutsideTheCodePageIsRefusedWithItsCharacters) {
    std::string bytes = "old", refused;
    // "Žж€": Ž and € are in cp1250, the Cyrillic letter is not.
    EXPECT_FALSE(TextFromEdit("\xC5\xBD\xD0\xB6\xE2\x82\xAC", TCodePage::Windows1250, bytes, &refused));
    EXPECT_EQ(refused, "\xD0\xB6");
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(TextFromEdit("\xD0\xB6", TCodePage::Windows1251, bytes, &refused));
    EXPECT_EQ(bytes, "\xE6");
}

TEST(MetaEdits, SetTextMetaResizesAndChangesTheKind) {
    TEventTab e{77, kMetaText, 5, 'H', 'e', 'l', 'l', 'o'};
    SetTextMeta(e, 5, "la\r");
    EXPECT_EQ(e, (TEventTab{77, kMetaLyric, 3, 'l', 'a', 13}));
    SetTextMeta(e, 6, "");
    EXPECT_EQ(e, (TEventTab{77, kMetaMarker, 0}));
    SetTextMeta(e, 1, "\xE9\x95");
    EXPECT_EQ(e, (TEventTab{77, kMetaText, 2, 0xE9, 0x95}));
}

TEST(MetaEdits, WhichRecordsAreTextEvents) {
    struct Case {
        TEventTab e;
        bool text;
    } cases[] = {
        {{0, 0xFF01, 1, 'a'}, true},
        {{0, 0xFF07, 0}, true},
        {{0, 0xFF00, 2, 0, 1}, false},
        {{0, 0xFF08, 1, 'a'}, false},
        {{0, 0xFF05, 4, 'a', 'b'}, false},  // its length claims more than it holds
        {{0, 0xFF05}, false},
        {{0, 0x90, 60, 100}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTextMeta(c.e), c.text) << c.e.Code();
        if (!c.text) {
            EXPECT_EQ(TextMetaBytes(c.e), "");
        }
    }
}

TEST(MetaEdits, TempoInBeatsPerMinute) {
    EXPECT_EQ(BpmMicroseconds(120), 500000);
    EXPECT_EQ(BpmMicroseconds(300), 200000);
    EXPECT_EQ(BpmMicroseconds(20), 3000000);
    EXPECT_EQ(TempoBpm(500000), 120);
    EXPECT_EQ(TempoBpm(461538), 130);
    EXPECT_EQ(TempoBpm(0), 0);

    TEventTab tempo{0, kMetaTempo, 3, 0x07, 0xA1, 0x20};
    EXPECT_EQ(TempoMicroseconds(tempo), 500000);
    SetTempoMicroseconds(tempo, BpmMicroseconds(300));
    EXPECT_EQ(tempo, (TEventTab{0, kMetaTempo, 3, 0x03, 0x0D, 0x40}));
    // A record too short to hold a tempo is neither read nor written.
    TEventTab cut{0, kMetaTempo, 3, 0x07};
    EXPECT_EQ(TempoMicroseconds(cut), 0);
    SetTempoMicroseconds(cut, 500000);
    EXPECT_EQ(cut, (TEventTab{0, kMetaTempo, 3, 0x07}));
    EXPECT_FALSE(IsMetaOf(TEventTab{0, kMetaTempo, 2, 1, 2, 3}, kMetaTempo, 3));
    EXPECT_TRUE(IsMetaOf(TEventTab{0, 0xFF59, 2, 253, 1}, 0xFF59, 2));
}

TEST(MetaEdits, KeySignatureByteAndName) {
    EXPECT_EQ(KeyByte(-3), 253);
    EXPECT_EQ(KeyByte(7), 7);
    EXPECT_EQ(SignedKey(253), -3);
    EXPECT_EQ(SignedKey(249), -7);
    EXPECT_EQ(SignedKey(5), 5);
    EXPECT_EQ(KeySignatureName(-3, 1), "C-mol");
    EXPECT_EQ(KeySignatureName(-3, 0), "Eb-dur");
    EXPECT_EQ(KeySignatureName(0, 1), "A-mol");
    EXPECT_EQ(KeySignatureName(7, 0), "C#-dur");
}

TEST(MetaEdits, BassFollowsTheRoot) {
    struct Case {
        int bass, root, chosen, want;
    } cases[] = {
        {7, 0, 2, 9},    // C/G, root D: D/A
        {11, 0, 2, 1},   // past B it comes round to C#
        {0, 5, 0, 7},    // F/C, root C: C/G
        {4, 4, 9, 9},    // a bass on the root stays on it
        {15, 0, 11, 2},  // a bass of "*" is brought into 0..11 too
        {3, 14, 0, 1},   // so is a root of "*"
    };
    for (const Case& c : cases) EXPECT_EQ(BassForRoot(c.bass, c.root, c.chosen), c.want) << c.bass << " " << c.root;
}

TEST(MetaEdits, WholeNumbersTyped) {
    struct Case {
        const char* text;
        int64_t low, high;
        bool ok;
        int64_t value;
    } cases[] = {
        {"0", 0, kMaxDelta, true, 0},
        {"268435455", 0, kMaxDelta, true, kMaxDelta},
        {"268435456", 0, kMaxDelta, false, 0},
        {"99999999999999999999999999", 0, kMaxDelta, false, 0},
        {"", 0, kMaxDelta, false, 0},
        {"12a", 0, kMaxDelta, false, 0},
        {"-1", 0, kMaxDelta, false, 0},
        {" 5", 0, kMaxDelta, false, 0},
        {"19", 20, 300, false, 0},
        {"020", 20, 300, true, 20},
        {"301", 20, 300, false, 0},
    };
    for (const Case& c : cases) {
        int64_t v = -7;
        EXPECT_EQ(ParseWholeNumber(c.text, c.low, c.high, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
}

TEST(MetaEdits, OffsetSteps) {
    const int ppqn = 96;
    const int32_t quarter = NoteValueTicks(3, ppqn);
    EXPECT_EQ(StepDelta(24, quarter, false), 24);  // would go below 0
    EXPECT_EQ(StepDelta(96, quarter, false), 96);  // would reach 0
    EXPECT_EQ(StepDelta(100, quarter, false), 4);
    EXPECT_EQ(StepDelta(24, quarter, true), 120);
    EXPECT_EQ(StepDelta(kMaxDelta - 96, quarter, true), kMaxDelta);
    EXPECT_EQ(StepDelta(kMaxDelta - 95, quarter, true), kMaxDelta - 95);  // past what a file can hold
    const int32_t want[] = {12, 24, 48, 96, 192, 384};
    for (int b = 0; b < 6; ++b) EXPECT_EQ(NoteValueTicks(b, ppqn), want[b]) << b;
    EXPECT_EQ(NoteValueTicks(6, ppqn), 0);
}
