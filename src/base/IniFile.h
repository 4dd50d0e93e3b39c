// Profile (INI) files: "[section]" lines and "key=value" lines. Section and key
// names match without regard to ASCII letter case; entries keep their file
// order; a file that does not exist reads as empty. Lines end with LF, CR LF or
// a lone CR. A line that is neither a section, an entry nor a comment is
// skipped, so no content makes reading fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sonaro {

class IniFile {
public:
    using Entry = std::pair<std::string, std::string>;

    IniFile() = default;
    explicit IniFile(const std::string& path) { Open(path); }

    // Reads the file at `path` (UTF-8 path); an absent or unreadable file gives
    // an empty profile that can still be written.
    void Open(const std::string& path);
    // Reads a profile from bytes already in memory, as Open reads a file's
    // bytes; `path` is where Save writes it (none when empty).
    void OpenBytes(std::string_view bytes, const std::string& path = {});
    // Reads the same file again.
    void Reload() { Open(path_); }
    const std::string& Path() const { return path_; }

    // The value of the first `key` in the first `section` of that name, with
    // surrounding blanks removed; `fallback` when there is none.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // A decimal integer; `fallback` when absent or not a number.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    // "1"/"0" (or any integer: non-zero is true); `fallback` otherwise.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    bool HasSection(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    std::vector<std::string> SectionNames() const;
    // The section's entries in file order.
    std::vector<Entry> SectionValues(std::string_view section) const;

    // Writing changes the profile and replaces the file at once, atomically.
    // A key is changed where it stands or appended to its section; a missing
    // section is appended to the file. Returns false when the file could not be
    // written (the profile in memory holds the change all the same).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool EraseSection(std::string_view section);
    // Writes the profile to its path (or `path`).
    bool Save() const { return SaveAs(path_); }
    bool SaveAs(const std::string& path) const;
    // The text SaveAs writes (CR LF line ends).
    std::string Text() const;

private:
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        // Comment lines with the number of entries before them, kept on write.
        std::vector<std::pair<std::size_t, std::string>> comments;
    };
    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);

    std::string path_;
    std::vector<std::string> header_;  // lines before the first section
    std::vector<Section> sections_;
};

// Text to number conversions of the profile files.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view s);
// Plain hexadecimal digits, no prefix; nullopt when `s` is empty or holds anything else.
std::optional<long long> ParseHex(std::string_view s);
// A decimal integer with an optional sign; nullopt otherwise.
std::optional<long long> ParseDecimal(std::string_view s);

}  // namespace sonaro
