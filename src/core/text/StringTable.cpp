/*
 * Looks up texts by full id with a binary search over the table. LoadText and HasText share the
 * same lookup.
 */
#include "StringTable.h"

#include <algorithm>
#include <cctype>

namespace sonaro {

namespace {
// Returns null when there is no such id. lower_bound only finds every entry if kEntries is sorted
// by ascending id.
const strings::StringEntry* Find(int fullId) {
    const strings::StringEntry* first = strings::kEntries;
    const strings::StringEntry* last = strings::kEntries + strings::kEntryCount;
    auto it = std::lower_bound(first, last, fullId, [](const strings::StringEntry& e, int id) { return e.id < id; });
    return (it != last && it->id == fullId) ? it : nullptr;
}
}  // namespace

std::string LoadText(int fullId) {
    const strings::StringEntry* e = Find(fullId);
    return e ? std::string(e->text) : std::string();
}

bool HasText(int fullId) {
    return Find(fullId) != nullptr;
}

// Only the leading letters count, lower-cased. "en_GB.UTF-8" gives "en" and so kEnglish. An empty
// code, or one that begins with a non-letter, gives 0.
int LanguageBaseFromCode(const std::string& code) {
    std::string c;
    for (char ch : code) {
        if (!std::isalpha(static_cast<unsigned char>(ch))) break;
        c += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (c == "pl" || c == "polski" || c == "polish") return kPolish;
    if (c == "en" || c == "english") return kEnglish;
    if (c == "sk" || c == "slovensky" || c == "slovak") return kSlovak;
    if (c == "de" || c == "deutsch" || c == "german") return kGerman;
    if (c == "nl" || c == "nederlands" || c == "dutch") return kDutch;
    return 0;
}

}  // namespace sonaro
