// Lyric lines divided into syllables with libhyphen's dictionaries. Every
// expected line below was checked by hand against the language's syllables.
// German is left out: libhyphen takes seconds to read its patterns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "CliRun.h"
#include "Syllables.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// Fails the test and shows the error text when DivideLine reports failure, but still returns
// whatever was written to out.
std::string Divide(const std::string& line, TSyllableLanguage language) {
    std::string out, error;
    EXPECT_TRUE(DivideLine(line, language, out, error)) << error;
    return out;
}

}  // namespace

TEST(Syllables, LanguagesInMenuOrder) {
    const std::vector<std::string> names(SyllableLanguageNames.begin(), SyllableLanguageNames.end());
    // The whole list is compared, so adding or moving a language changes this expectation.
    EXPECT_EQ(names, (std::vector<std::string>{"polski", "english", "deutsch", "slovensky", "nederlands"}));
    TSyllableLanguage l = TSyllableLanguage::Polski;
    EXPECT_TRUE(SyllableLanguageFromName("nederlands", l));
    EXPECT_EQ(l, TSyllableLanguage::Nederlands);
    // The name lookup is case sensitive: "English" is refused, while "english" is in the list.
    EXPECT_FALSE(SyllableLanguageFromName("English", l));
}

TEST(Syllables, LinesOfEachLanguage) {
    struct Case {
        TSyllableLanguage language;
        std::string line, divided;
    };
    const Case cases[] = {
        {TSyllableLanguage::Polski, "Kocham cię bardzo, moja piosenko!", "Ko-cham cię bar-dzo, mo-ja pio-sen-ko!"},
        // One-letter syllables get their own piece.
        {TSyllableLanguage::Polski, "Idę, oko, ale", "I-dę, o-ko, a-le"},
        {TSyllableLanguage::Polski, "KOCHAM Ko-cham", "KO-CHAM Ko-cham"},  // typed "-" stays as typed
        {TSyllableLanguage::Polski, "naïve kocham", "naïve ko-cham"},      // no ï in ISO 8859-2
        {TSyllableLanguage::English, "I'm a beautiful baby, never sorry", "I'm a beau-ti-ful ba-by, nev-er sor-ry"},
        {TSyllableLanguage::English, "Yesterday, all my troubles", "Yes-ter-day, all my trou-bles"},
        {TSyllableLanguage::Slovensky, "Moja pesnička", "Moja pes-nič-ka"},
        {TSyllableLanguage::Nederlands, "zeeën liedje", "zee-ën lied-je"},
        {TSyllableLanguage::Polski,
         "  ko\xFF"
         "cham 123 ",
         "  ko\xFF"
         "cham 123 "},  // a broken byte divides nothing
    };
    for (const Case& c : cases) EXPECT_EQ(Divide(c.line, c.language), c.divided);
}

TEST(Syllables, TooLongAndMissingDictionary) {
    std::string out, error;
    std::string words;
    // Seventy copies of "kocham " make 490 bytes, and each divided copy "ko-cham " is 8 bytes, 560
    // in all, which is past the 511-byte limit that the error names.
    for (int i = 0; i < 70; ++i) words += "kocham ";
    // Digits are not divided, so a line of exactly 511 bytes stays 511 bytes and is accepted.
    EXPECT_TRUE(DivideLine(std::string(511, '1'), TSyllableLanguage::Polski, out, error));
    EXPECT_FALSE(DivideLine(words, TSyllableLanguage::Polski, out, error));  // 490 bytes, 560 divided
    // When the divided line would be too long, out holds the input line unchanged.
    EXPECT_EQ(out, words);
    EXPECT_NE(error.find("511"), std::string::npos);

    // An empty directory whose name carries the process id; pointing SONARO_HYPHEN_DIR at it means
    // the Polish dictionary cannot be found.
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("sonaro-hyphen-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    setenv("SONARO_HYPHEN_DIR", empty.c_str(), 1);
    EXPECT_FALSE(DivideLine("kocham", TSyllableLanguage::Polski, out, error));
    // Cleared right after the call, so later tests use the default dictionary directory again.
    unsetenv("SONARO_HYPHEN_DIR");
    // A missing dictionary leaves out empty, unlike the too-long case, and the error names the
    // full path that was looked for.
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find((empty / "hyph_pl_PL.dic").string()), std::string::npos);
    std::filesystem::remove_all(empty);
}

TEST(Syllables, CommandLine) {
    // Each shell argument becomes one output line, so 'Kocham cię' stays on one line even though
    // it holds two words.
    CliRun pl = RunCli("syllables 'Kocham cię' bardzo");
    EXPECT_EQ(pl.status, 0) << pl.err;
    EXPECT_EQ(pl.out, "Ko-cham cię\nbar-dzo\n");
    // An argument that holds a newline is divided as two lines.
    CliRun en = RunCli("syllables --lang english 'a beautiful baby' \"$(printf 'never\\nsorry')\"");
    EXPECT_EQ(en.status, 0) << en.err;
    EXPECT_EQ(en.out, "a beau-ti-ful ba-by\nnev-er\nsor-ry\n");
    CliRun bad = RunCli("syllables --lang latin abc");
    // An unknown language name exits with status 2, and a missing dictionary exits with 1.
    EXPECT_EQ(bad.status, 2);
    // The second argument is the command prefix, here setting the variable in front of
    // SONARO_CLI_PATH.
    CliRun missing = RunCli("syllables abc", "SONARO_HYPHEN_DIR=/nonexistent " SONARO_CLI_PATH);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/hyph_pl_PL.dic"), std::string::npos);
}
