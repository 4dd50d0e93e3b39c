// The program's compiled string table: every user-visible text in five languages,
// found by language base + relative id. Plain C++ so the core, the CLI and the
// windows share one lookup.
#pragma once

#include <cstddef>
#include <string>

namespace sonaro {

enum LanguageBase : int {
    kPolish = 1000,
    kEnglish = 2000,
    kSlovak = 3000,
    kGerman = 4000,
    kDutch = 5000,
};

// The longest text the table holds, in characters.
constexpr std::size_t kMaxTextLength = 260;

// The text at string-table entry `fullId` (language base + relative id), UTF-8;
// empty when the table has no such entry.
std::string LoadText(int fullId);

// True when the table has an entry at `fullId`.
bool HasText(int fullId);

// The language base for a language code such as "pl", "en_GB.UTF-8" or "de";
// 0 when the code names none of the five languages.
int LanguageBaseFromCode(const std::string& code);

namespace strings {
struct StringEntry {
    int id;
    const char* text;
};
extern const StringEntry kEntries[];
extern const std::size_t kEntryCount;
}  // namespace strings

}  // namespace sonaro
