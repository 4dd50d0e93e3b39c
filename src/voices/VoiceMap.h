// VoiceMap: what the instrument's definition files say about its voices, drum
// kits, velocity layers, icons and prompter groups. Read-only; every lookup
// falls back to its default when a file or an entry is missing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "IniFile.h"

namespace sonaro {

// One IKONY range: voice keys greater than `lower` up to and including `upper`.
struct IconRange {
    long long lower;
    long long upper;
    int icon;
};

struct VoiceType {
    int index;
    std::string name;
};

struct Variation {
    int msb;
    int lsb;
    std::string name;
    friend bool operator==(const Variation&, const Variation&) = default;
};

// MSB * 65536 + LSB * 256 + program.
inline long long VoiceKey(int msb, int lsb, int program) {
    return static_cast<long long>(msb) * 65536 + static_cast<long long>(lsb) * 256 + program;
}

// True for the banks that hold drum kits: 86, 118, 120, 126, 127, and 128 and
// above (no bank at all).
bool isDrumBank(int msb);

// The velocity layers of a layer value: numbers each ended by a separator.
std::vector<uint8_t> ParseLayers(std::string_view value);

class VoiceMap {
public:
    // Opens the three files as the program does at start-up: the definition at
    // `definitionPath` (empty: programFolder + "instrdef/GM2.idl"), its prompter
    // file and "drumkey.ini". Returns true when the definition is valid; when it
    // is not, InstrumentDefPath is cleared and the default prompter file is used.
    bool Open(const std::string& programFolder, const std::string& definitionPath = {});

    static bool isValid(const std::string& path);
    uint8_t makerId() const;
    std::optional<std::vector<int32_t>> resetMessage() const;
    std::string prompterFile() const;
    // The voice types in key order, and the MSB-to-type map.
    std::vector<VoiceType> voiceTypes(std::array<int, 128>* msbToType = nullptr) const;
    std::string familyOf(const std::string& typeName, int smallestMsb) const;
    std::vector<std::pair<int, std::string>> programsOf(const std::string& section) const;
    std::vector<Variation> variationsOf(const std::string& typeName, int program) const;
    std::string voiceName(int msb, int lsb, int program, const std::string& fallback) const;
    std::string bankName(int msb) const;
    std::string drumKitOf(int msb, int lsb, int program) const;
    std::vector<uint8_t> voiceLayers(int msb, int lsb, int program) const;
    std::vector<uint8_t> drumNoteLayers(int program, int note) const;
    std::optional<int> iconOf(long long voiceKey) const;
    std::vector<std::string> groups() const;
    std::vector<std::pair<long long, std::string>> entries(const std::string& group) const;
    std::string kitBase(const std::string& kit) const;
    std::string noteName(const std::string& kit, const std::string& base, int note) const;

    std::string InstrumentDefPath;
    IniFile InstrumentIni;
    IniFile PanelIni;
    IniFile DrumKeyIni;
    std::vector<IconRange> IconRanges;
};

// The IKONY ranges of a definition, in file order.
std::vector<IconRange> ReadIconRanges(const IniFile& definition);

// "icon#description: " for a voice, as the console, the channels manager and
// the vocal harmony creator show it.
std::string VoiceCategory(int msb, int lsb, int program, const std::vector<IconRange>& ranges);

}  // namespace sonaro
