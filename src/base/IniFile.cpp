/*
 * Parses INI text into an ordered list of sections, each holding its key/value entries and its
 * comment lines tagged with the number of entries before them, and rebuilds the text from that
 * model. Open reads the bytes through ReadWholeFile and hands them to OpenBytes, which replaces
 * everything held before. Every lookup goes through Find, which returns the first section whose
 * name matches without regard to ASCII case, and the typed readers start from ReadString.
 * WriteString and EraseSection change the model and then call Save, which writes Text() atomically
 * to the stored path. The free helpers compare names and parse numbers for the readers.
 */
#include "IniFile.h"

#include <cctype>
#include <limits>

#include "FileIO.h"

namespace sonaro {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Each char is cast to unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would give.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<long long> ParseHex(std::string_view s) {
    s = Trim(s);
    // At most 15 hex digits stay below 2^60, so v cannot overflow; a 16-digit value is refused
    // even when it would fit.
    if (s.empty() || s.size() > 15) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // For example, "1aF" gives (1*16 + 10)*16 + 15 = 431.
        v = v * 16 + d;
    }
    return v;
}

std::optional<long long> ParseDecimal(std::string_view s) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // At most 18 digits keep v below the long long limit; a lone sign leaves s empty and gives
    // nullopt, as do blanks between the sign and the digits.
    if (s.empty() || s.size() > 18) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

void IniFile::Open(const std::string& path) {
    std::vector<uint8_t> bytes;
    // Profiles are small; anything over 16 MB is not one of ours.
    if (ReadWholeFile(path, bytes, 16u * 1024u * 1024u) != IoResult::Ok) bytes.clear();
    OpenBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

void IniFile::OpenBytes(std::string_view text, const std::string& path) {
    path_ = path;
    header_.clear();
    sections_.clear();
    // A UTF-8 byte order mark is dropped so that it does not stick to the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Section* current = nullptr;
    while (!text.empty()) {
        // A CR LF pair ends the line at its CR and leaves an empty line, which is skipped.
        std::size_t nl = text.find_first_of("\r\n");
        std::string_view raw = text.substr(0, nl);
        // A last line with no line end takes the rest of the text.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        std::string_view line = Trim(raw);
        if (line.empty()) continue;
        if (line[0] == ';' || line[0] == '#') {
            // A comment after two entries of a section is stored with 2, so that Text puts it back
            // after those two entries.
            if (!current)
                header_.emplace_back(line);
            else
                current->comments.emplace_back(current->entries.size(), std::string(line));
            continue;
        }
        if (line[0] == '[') {
            // The name is taken between '[' and the first ']', trimmed, and anything after ']' is
            // ignored, so "[ Main ]x" gives "Main".
            std::size_t close = line.find(']');
            if (close == std::string_view::npos) continue;  // malformed: skipped
            // A repeated section name makes a second section, which Find never reaches.
            sections_.push_back({std::string(Trim(line.substr(1, close - 1))), {}, {}});
            // The pointer is taken again after each push_back, which can move the vector's
            // elements.
            current = &sections_.back();
            continue;
        }
        std::size_t eq = line.find('=');
        // Entries before the first section are dropped. The split is at the first '=', so "a=b=c"
        // gives key "a" and value "b=c".
        if (eq == std::string_view::npos || !current) continue;  // malformed: skipped
        std::string_view key = Trim(line.substr(0, eq));
        if (key.empty()) continue;
        // A repeated key is kept as a second entry, but reads and writes use the first one.
        current->entries.emplace_back(std::string(key), std::string(Trim(line.substr(eq + 1))));
    }
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
    for (const Section& s : sections_)
        if (EqualsNoCase(s.name, section)) return &s;
    return nullptr;
}

IniFile::Section* IniFile::Find(std::string_view section) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->Find(section));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries)
            if (EqualsNoCase(e.first, key)) return e.second;
    return std::string(fallback);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
    // A missing key reads as "", which fails to parse and gives the fallback.
    auto v = ParseDecimal(ReadString(section, key, ""));
    // A value outside int, such as "3000000000", gives the fallback instead of wrapping.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(*v);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    std::string v = ReadString(section, key, "");
    if (EqualsNoCase(v, "true") || EqualsNoCase(v, "yes")) return true;
    if (EqualsNoCase(v, "false") || EqualsNoCase(v, "no")) return false;
    auto n = ParseDecimal(v);
    // Any integer counts, so "2" is true; a word other than the four names, or a missing key,
    // gives the fallback.
    return n ? *n != 0 : fallback;
}

bool IniFile::HasSection(std::string_view section) const {
    return Find(section) != nullptr;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries)
            if (EqualsNoCase(e.first, key)) return true;
    return false;
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> r;
    for (const Section& s : sections_) r.push_back(s.name);
    return r;
}

std::vector<IniFile::Entry> IniFile::SectionValues(std::string_view section) const {
    const Section* s = Find(section);
    return s ? s->entries : std::vector<Entry>{};
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Line breaks would split the entry when the file is read again.
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    Section* s = Find(section);
    if (!s) {
        // A new section keeps the name as the caller spelled it and goes last in the file.
        sections_.push_back({std::string(section), {}, {}});
        s = &sections_.back();
    }
    bool found = false;
    for (Entry& e : s->entries)
        if (EqualsNoCase(e.first, key)) {
            e.second = v;
            found = true;
            break;
        }
    // A new key goes after the section's last entry, so comments that followed that entry are now
    // written before it.
    if (!found) s->entries.emplace_back(std::string(key), v);
    // Save fails for a profile with no path, but the change stays in memory.
    return Save();
}

bool IniFile::EraseSection(std::string_view section) {
    // Only the first section of that name is removed, and the file is saved even when no section
    // matched.
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (EqualsNoCase(it->name, section)) {
            sections_.erase(it);
            break;
        }
    return Save();
}

bool IniFile::SaveAs(const std::string& path) const {
    if (path.empty()) return false;
    const std::string out = Text();
    return WriteFileAtomically(path, std::vector<uint8_t>(out.begin(), out.end())) == IoResult::Ok;
}

std::string IniFile::Text() const {
    std::string out;
    for (const std::string& line : header_) out += line + "\r\n";
    for (const Section& s : sections_) {
        // A blank line separates sections but none goes at the very start; other blank lines of
        // the read file are not kept.
        if (!out.empty()) out += "\r\n";
        out += "[" + s.name + "]\r\n";
        std::size_t c = 0;
        // The loop runs to entries.size() inclusive so that comments after the last entry are
        // written too: comments at 0 and 2 with two entries give the first comment, both entries,
        // then the second comment.
        for (std::size_t k = 0; k <= s.entries.size(); ++k) {
            while (c < s.comments.size() && s.comments[c].first <= k) out += s.comments[c++].second + "\r\n";
            if (k < s.entries.size()) out += s.entries[k].first + "=" + s.entries[k].second + "\r\n";
        }
    }
    return out;
}

}  // namespace sonaro
