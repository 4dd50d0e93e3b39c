// Song texts between the code pages and UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"

using namespace sonaro;

namespace {
// The same sentence serves every case below, held as UTF-8.
const std::string kPolish = "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144";  // Zażółć gęślą jaźń
}

TEST(CodePage, PolishRoundTrip) {
    struct Case {
        TCodePage page;
        std::string bytes;
    } cases[] = {{TCodePage::Windows1250, "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1"},
                 {TCodePage::Iso8859_2, "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1"},
                 {TCodePage::Utf8, kPolish}};
    for (const Case& c : cases) {
        // refused starts non-empty to show that a successful encode clears it.
        std::string out, refused = "stale";
        EXPECT_TRUE(EncodeText(kPolish, c.page, out, &refused)) << static_cast<int>(c.page);
        EXPECT_EQ(out, c.bytes);
        EXPECT_EQ(refused, "");
        // Decoding the encoded bytes with the same page gives the UTF-8 text back.
        EXPECT_EQ(DecodeText(c.bytes, c.page), kPolish);
    }
}

TEST(CodePage, RefusesWhatThePageLacksAndWritesNothing) {
    struct Case {
        TCodePage page;
        std::string text, refused;
    } cases[] = {
        {TCodePage::Iso8859_2, "5 \u20AC", "\u20AC"},                             // €
        {TCodePage::Windows1250, "\u0436", "\u0436"},                             // ж
        {TCodePage::Windows1250, "a\u0436b\u20AC\u0436c\u4E2D", "\u0436\u4E2D"},  // € is in 1250
        {TCodePage::Iso8859_1, "\u0436\u20AC\u0436\u0142", "\u0436\u20AC\u0142"},
        {TCodePage::Windows1250, "ok\uFFFD", "\uFFFD"},  // stands for no byte
        {TCodePage::Windows1252, "ab\xC3", "\uFFFD"},    // broken UTF-8
        {TCodePage::Utf8, "ab\xC0\xAF", "\uFFFD"},
    };
    for (const Case& c : cases) {
        // out starts as "old" to show that a refused encode empties it, leaving no partial result.
        std::string out = "old", refused;
        EXPECT_FALSE(EncodeText(c.text, c.page, out, &refused)) << c.text;
        EXPECT_EQ(out, "") << c.text;
        // refused lists each refused character once, in order of first appearance. A second ж is
        // not listed again, and € is skipped where the page has it. Broken UTF-8 is reported as
        // U+FFFD.
        EXPECT_EQ(refused, c.refused) << c.text;
    }
    std::string out;
    // The list of refused characters may be left out; the result alone still reports the failure.
    EXPECT_FALSE(EncodeText("\u0436", TCodePage::Windows1250, out));  // the list is optional
    // Windows-1251 has this character, as one byte.
    EXPECT_TRUE(EncodeText("\u0436", TCodePage::Windows1251, out));
    EXPECT_EQ(out, "\xE6");
}

TEST(CodePage, EveryDefinedByteComesBackAsItself) {
    for (const TCodePageInfo& info : CodePages()) {
        // UTF-8 has no single-byte table to walk.
        if (info.page == TCodePage::Utf8) continue;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string text = DecodeText(byte, info.page);
            std::string out;
            // A byte that decodes to U+FFFD has no character in the page, and encoding U+FFFD
            // itself must be refused.
            if (text == "\uFFFD") {
                EXPECT_FALSE(EncodeText(text, info.page, out)) << info.name << " " << b;
                continue;
            }
            EXPECT_TRUE(EncodeText(text, info.page, out)) << info.name << " " << b;
            EXPECT_EQ(out, byte) << info.name << " " << b;
        }
    }
}

// ISO pages turn 0x80–0x9F into C1 control characters, while Windows pages leave holes there that
// decode to U+FFFD. NUL and CR pass unchanged; that case uses the length constructor because the
// literal holds a NUL.
TEST(CodePage, ControlBytesAndUndefinedBytes) {
    struct Case {
        TCodePage page;
        std::string bytes, text;
    } cases[] = {
        {TCodePage::Iso8859_1, "\x85\x9F", "\u0085\u009F"},  // C1 controls are characters of ISO-8859
        {TCodePage::Iso8859_2, "\x80", "\u0080"},
        {TCodePage::Windows1250, "\x80\x81\x84", "\u20AC\uFFFD\u201E"},
        {TCodePage::Windows1252, "\x81\x8D\x8F\x90\x9D", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {TCodePage::Windows1251, "\x98\xC0", "\uFFFD\u0410"},
        {TCodePage::Windows1257, "\xE0\x8A", "\u0105\uFFFD"},
        {TCodePage::Windows1250, std::string("a\0\r", 3), std::string("a\0\r", 3)},
    };
    // Each case decodes its bytes with its page and must give the text exactly.
    for (const Case& c : cases) EXPECT_EQ(DecodeText(c.bytes, c.page), c.text) << static_cast<int>(c.page);
}

// A valid start that is cut off gives one U+FFFD for the bytes taken. A byte that cannot continue
// gives one each, as the overlong, surrogate and above-range cases show with two, three and four
// replacements.
TEST(CodePage, Utf8DecodingReplacesBrokenSequences) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\U0001F600 \u20AC"},
        {"a\xC3", "a\uFFFD"},
        {"\xE2\x82"
         "a",
         "\uFFFD"
         "a"},                                             // a cut sequence is one replacement
        {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\x80\xBF", "\uFFFD\uFFFD"},
        {"\xFF", "\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeText(c.bytes, TCodePage::Utf8), c.text);
}

TEST(CodePage, NumbersNameThePages) {
    // Each listed page's enum value is its number, so every one maps back to itself.
    for (const TCodePageInfo& info : CodePages()) EXPECT_EQ(CodePageFromNumber(static_cast<int>(info.page)), info.page);
    // 28592 names ISO-8859-2 as well.
    EXPECT_EQ(CodePageFromNumber(28592), TCodePage::Iso8859_2);
    // Numbers with no page here, such as 1253 and 0, fall back to Windows-1250.
    EXPECT_EQ(CodePageFromNumber(1253), TCodePage::Windows1250);
    EXPECT_EQ(CodePageFromNumber(0), TCodePage::Windows1250);
}
