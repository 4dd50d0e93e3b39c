// Fuzz target: any bytes read as a profile (.ini, .idl, .srv files come from
// users). Reading never fails; what it keeps must answer the read calls
// consistently, and the text it writes must read back as the same profile.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "IniFile.h"

using namespace sonaro;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Lookups are linear in the sections and entries: a few are enough to cover
// every path without making a big input slow.
constexpr std::size_t kSectionsChecked = 32;
constexpr std::size_t kEntriesChecked = 32;

void CheckEntry(const IniFile& ini, const std::string& section, const std::vector<IniFile::Entry>& entries,
                std::size_t k) {
    const auto& [key, value] = entries[k];
    Check(!key.empty() && Trim(key) == key && Trim(value) == value);
    Check(!HasLineBreak(key) && !HasLineBreak(value));
    Check(key.find('=') == std::string::npos);
    Check(ini.HasKey(section, key));
    // The first entry of that name (in any letter case) is the one read.
    std::size_t first = 0;
    while (!EqualsNoCase(entries[first].first, key)) ++first;
    const std::string read = ini.ReadString(section, key,
                                            "\x01"
                                            "fallback");
    Check(read == entries[first].second);

    const auto number = ParseDecimal(read);
    const bool fits =
        number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max();
    const int a = ini.ReadInteger(section, key, 7), b = ini.ReadInteger(section, key, -7);
    if (fits)
        Check(a == *number && b == *number);
    else
        Check(a == 7 && b == -7);

    const bool t = ini.ReadBool(section, key, true), f = ini.ReadBool(section, key, false);
    if (EqualsNoCase(read, "true") || EqualsNoCase(read, "yes"))
        Check(t && f);
    else if (EqualsNoCase(read, "false") || EqualsNoCase(read, "no"))
        Check(!t && !f);
    else if (number)
        Check(t == (*number != 0) && f == t);
    else
        Check(t && !f);

    // The hexadecimal reader of the voice map takes the same values.
    const auto hex = ParseHex(read);
    if (hex) Check(*hex >= 0);
}

void CheckSameProfile(const IniFile& a, const IniFile& b) {
    const std::vector<std::string> names = a.SectionNames();
    Check(names == b.SectionNames());
    for (std::size_t i = 0; i < names.size() && i < kSectionsChecked; ++i)
        Check(a.SectionValues(names[i]) == b.SectionValues(names[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.OpenBytes(bytes);
    Check(ini.Path().empty());

    const std::vector<std::string> names = ini.SectionNames();
    for (std::size_t i = 0; i < names.size() && i < kSectionsChecked; ++i) {
        const std::string& name = names[i];
        Check(Trim(name) == name && !HasLineBreak(name) && name.find(']') == std::string::npos);
        Check(ini.HasSection(name));
        const std::vector<IniFile::Entry> entries = ini.SectionValues(name);
        for (std::size_t k = 0; k < entries.size() && k < kEntriesChecked; ++k) CheckEntry(ini, name, entries, k);
        // A key no entry of the section has reads as the fallback.
        Check(ini.ReadString(name, "=", "none") == "none" && !ini.HasKey(name, "="));
    }
    // A name no section can have: it would have ended at its "]".
    Check(!ini.HasSection("]") && ini.SectionValues("]").empty());
    Check(ini.ReadString("]", "key", "fallback") == "fallback" && ini.ReadInteger("]", "key", 5) == 5);

    // What is written reads back as the same profile, and writes the same text again.
    const std::string text = ini.Text();
    IniFile again;
    again.OpenBytes(text);
    CheckSameProfile(ini, again);
    Check(again.Text() == text);

    // A change in memory (there is no file to write) is read at once.
    if (!names.empty()) {
        const std::string& name = names.front();
        Check(!ini.WriteString(name, "fuzz key", " new\r\nvalue "));
        Check(ini.ReadString(name, "FUZZ KEY", "") == " new  value ");
        const std::size_t before = ini.SectionNames().size();
        Check(!ini.EraseSection(name));
        Check(ini.SectionNames().size() == before - 1);
    }
    return 0;
}
