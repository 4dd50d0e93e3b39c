/*
 * Checks the string table: every entry sits in one of five thousand-wide language blocks, and each
 * text exists in all five languages with the same placeholders and edge blanks as English. It also
 * pins some song messages and maps locale codes to language bases. Two helpers count UTF-8
 * characters and list printf conversion letters.
 */
#include <gtest/gtest.h>

#include <regex>

#include "StringTable.h"

using namespace sonaro;

namespace {
// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once and kMaxTextLength limits characters, not bytes.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The placeholders of a text in order: a translation must take the same
// arguments in the same order as the English one.
std::vector<std::string> Placeholders(const std::string& s) {
    std::vector<std::string> r;
    static const std::regex re("%(%|[-+ 0]*[0-9]*(\\.[0-9]+)?[a-zA-Z])");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) {
        std::string m = (*it)[0];
        // "%%" is matched whole and dropped, and other matches keep only their final letter, so
        // "%-5.2f" and "%f" both give "f": flags and widths may differ between languages.
        if (m != "%%") r.push_back(std::string(1, m.back()));
    }
    return r;
}
}  // namespace

TEST(StringTable, EveryTextExistsInEveryLanguage) {
    const int bases[] = {kPolish, kEnglish, kSlovak, kGerman, kDutch};
    std::size_t english = 0;
    for (std::size_t i = 0; i < strings::kEntryCount; ++i) {
        int id = strings::kEntries[i].id;
        ASSERT_GE(id, 1000);
        ASSERT_LT(id, 6000);
        // The thousands digit picks the language block (2 is counted as English below), and rel
        // picks the text, e.g. id 2103 gives rel 103.
        int rel = id % 1000;
        if (id / 1000 == 2) ++english;
        std::string en = LoadText(kEnglish + rel);
        for (int base : bases) {
            ASSERT_TRUE(HasText(base + rel)) << "id " << rel << " missing in language " << base;
            std::string t = LoadText(base + rel);
            EXPECT_LE(CodePoints(t), kMaxTextLength) << base + rel;
            EXPECT_EQ(Placeholders(t), Placeholders(en)) << base + rel << ": " << t;
            // Captions are glued to numbers and suffixes, so edge blanks must survive translation.
            EXPECT_EQ(!en.empty() && en.back() == ' ', !t.empty() && t.back() == ' ') << base + rel;
            EXPECT_EQ(!en.empty() && en.front() == ' ', !t.empty() && t.front() == ' ') << base + rel;
        }
    }
    // Makes the test fail when no entry is in the English block, instead of passing on an empty or
    // misnumbered table.
    EXPECT_GT(english, 0u);
}

TEST(StringTable, SongMessagesArePresent) {
    for (int rel = 100; rel <= 165; ++rel) {
        // Relative ids 130 to 139 are passed over; every other text from 100 to 165 must be
        // non-empty in each language.
        if (rel >= 130 && rel < 140) continue;
        for (int base : {kPolish, kEnglish, kSlovak, kGerman, kDutch})
            EXPECT_FALSE(LoadText(base + rel).empty()) << base + rel;
    }
    // Compared byte for byte, including the doubled blank, so the stored wording is pinned
    // exactly.
    EXPECT_EQ(LoadText(kEnglish + 103), "the midi file without of  midi track");
    EXPECT_EQ(LoadText(kGerman + 129), "SInt");
    EXPECT_EQ(LoadText(kEnglish + 1), "");  // no such text
}

TEST(StringTable, LanguageCodes) {
    EXPECT_EQ(LanguageBaseFromCode("pl_PL.UTF-8"), kPolish);
    EXPECT_EQ(LanguageBaseFromCode("en"), kEnglish);
    EXPECT_EQ(LanguageBaseFromCode("sk"), kSlovak);
    EXPECT_EQ(LanguageBaseFromCode("de_AT"), kGerman);
    EXPECT_EQ(LanguageBaseFromCode("nl_BE"), kDutch);
    // Unknown languages and the plain "C" locale give 0, which is no language base.
    EXPECT_EQ(LanguageBaseFromCode("fr_FR"), 0);
    EXPECT_EQ(LanguageBaseFromCode("C"), 0);
}
