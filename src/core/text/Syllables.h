// Dividing lyric lines into syllables with the hyphenation patterns of
// libhyphen: "Kocham cię bardzo" becomes "Ko-cham cię bar-dzo". A library of
// its own, so the song core needs nothing beyond the standard library.
#pragma once

#include <array>
#include <string>

namespace sonaro {

enum class TSyllableLanguage : int { Polski, English, Deutsch, Slovensky, Nederlands };

inline constexpr std::size_t kSyllableLanguageCount = 5;
// "polski", "english", "deutsch", "slovensky", "nederlands", in enum order.
extern const std::array<const char*, kSyllableLanguageCount> SyllableLanguageNames;

// The language with this name (exactly as listed); false when none.
bool SyllableLanguageFromName(const std::string& name, TSyllableLanguage& language);

// The longest divided line, in bytes.
inline constexpr std::size_t kDividedLineMax = 511;

// The folder of the hyphenation dictionaries: $SONARO_HYPHEN_DIR when set,
// otherwise /usr/share/hyphen.
std::string HyphenDictionaryFolder();
// The dictionary file of a language in that folder (hyph_pl_PL.dic, ...).
std::string HyphenDictionaryPath(TSyllableLanguage language);

// Divides one line of UTF-8 text: `out` is the line with "-" at every
// syllable boundary the dictionary knows, one-letter syllables included.
// Blanks and punctuation stay as they are; a word already holding "-" is left
// as typed, and so is a word with a letter the dictionary's character set
// cannot hold. False, with the reason in `error`, when the dictionary is
// missing or unreadable (`out` empty) or when the divided line would be
// longer than kDividedLineMax bytes (`out` is the line unchanged).
bool DivideLine(const std::string& utf8Line, TSyllableLanguage language, std::string& out, std::string& error);

}  // namespace sonaro
