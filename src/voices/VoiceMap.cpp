#include "VoiceMap.h"

#include <cstdio>

#include "GM2Class.h"

namespace sonaro {

namespace {

std::string Hex6(long long key) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06llX", key & 0xFFFFFF);
    return buf;
}

std::string PatchKey(int bankNumber) {
    return "Patch[" + std::to_string(bankNumber) + "]";
}

// The bank number between "[" and "]" of a "Patch[...]" key.
std::optional<int> PatchBank(const std::string& key) {
    std::size_t open = key.find('['), close = key.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    auto v = ParseDecimal(std::string_view(key).substr(open + 1, close - open - 1));
    if (!v || *v < 0 || *v > 0xFFFFFF) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

bool isDrumBank(int msb) {
    return msb == 86 || msb == 118 || msb == 120 || msb == 126 || msb == 127 || msb >= 128;
}

std::vector<uint8_t> ParseLayers(std::string_view value) {
    std::vector<uint8_t> r;
    long long n = 0;
    bool digits = false;
    for (char c : value) {
        if (c >= '0' && c <= '9') {
            n = std::min<long long>(n * 10 + (c - '0'), 1000000);
            digits = true;
        } else {
            if (digits) r.push_back(static_cast<uint8_t>(n & 0xFF));
            n = 0;
            digits = false;
        }
    }
    return r;  // a number with no separator after it is not taken
}

std::vector<IconRange> ReadIconRanges(const IniFile& definition) {
    std::vector<IconRange> ranges;
    long long lower = 0x573F00;
    for (const auto& [key, value] : definition.SectionValues("IKONY")) {
        auto k = ParseHex(key);
        long long upper = k ? *k : -1;
        auto icon = ParseDecimal(value);
        ranges.push_back({lower, upper, icon ? static_cast<int>(*icon) : 0});
        lower = upper;
    }
    return ranges;
}

bool VoiceMap::Open(const std::string& programFolder, const std::string& definitionPath) {
    InstrumentDefPath = definitionPath.empty() ? programFolder + "instrdef/GM2.idl" : definitionPath;
    InstrumentIni.Open(InstrumentDefPath);
    IconRanges.clear();
    bool valid = InstrumentIni.ReadBool("MAIN", "TEST", false);
    if (valid) {
        PanelIni.Open(programFolder + "instrdef/" + prompterFile());
        IconRanges = ReadIconRanges(InstrumentIni);
    } else {
        InstrumentDefPath.clear();
        PanelIni.Open(programFolder + "instrdef/default.pnl");
    }
    DrumKeyIni.Open(programFolder + "drumkey.ini");
    return valid;
}

bool VoiceMap::isValid(const std::string& path) {
    return IniFile(path).ReadBool("MAIN", "TEST", false);
}

uint8_t VoiceMap::makerId() const {
    auto v = ParseHex(InstrumentIni.ReadString("MAIN", "SYSEKS", "--"));
    return v && *v >= 0 && *v <= 255 ? static_cast<uint8_t>(*v) : 255;
}

std::optional<std::vector<int32_t>> VoiceMap::resetMessage() const {
    std::string text = InstrumentIni.ReadString("MAIN", "RESYSEX", "X");
    if (text == "X") return std::nullopt;
    return ParseResetMessage(text);
}

std::string VoiceMap::prompterFile() const {
    return InstrumentIni.ReadString("MAIN", "SUFLER", "default.pnl");
}

std::vector<VoiceType> VoiceMap::voiceTypes(std::array<int, 128>* msbToType) const {
    std::vector<VoiceType> types;
    std::array<int, 128> map{};
    for (int k = 0; k < 20; ++k) {
        std::string value = InstrumentIni.ReadString("VOICETYPE", std::to_string(k), "");
        std::size_t semi = value.find(';');
        std::string name = value.substr(0, semi);
        if (name.empty()) continue;
        types.push_back({k, name});
        if (semi == std::string::npos) continue;
        std::string rest = value.substr(semi + 1);
        for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
            auto msb = ParseDecimal(std::string_view(rest).substr(0, comma));
            if (msb && *msb >= 0 && *msb < 128) map[static_cast<std::size_t>(*msb)] = k;
        }
    }
    if (msbToType) *msbToType = map;
    return types;
}

std::string VoiceMap::familyOf(const std::string& typeName, int smallestMsb) const {
    return InstrumentIni.ReadString(typeName, PatchKey(smallestMsb * 128), "X");
}

std::vector<std::pair<int, std::string>> VoiceMap::programsOf(const std::string& section) const {
    std::vector<std::pair<int, std::string>> r;
    for (int p = 0; p < 128; ++p) {
        std::string name = InstrumentIni.ReadString(section, std::to_string(p), "X");
        if (name != "X") r.emplace_back(p, name);
    }
    return r;
}

std::vector<Variation> VoiceMap::variationsOf(const std::string& typeName, int program) const {
    std::vector<Variation> r;
    for (const auto& [key, section] : InstrumentIni.SectionValues(typeName)) {
        auto bank = PatchBank(key);
        if (!bank) continue;
        std::string name = InstrumentIni.ReadString(section, std::to_string(program), "X");
        if (name != "X") r.push_back({*bank / 128, *bank % 128, name});
    }
    return r;
}

std::string VoiceMap::voiceName(int msb, int lsb, int program, const std::string& fallback) const {
    std::string section = InstrumentIni.ReadString("BANKI", PatchKey(msb * 128 + lsb), "");
    if (section.empty()) return fallback;
    std::string name = InstrumentIni.ReadString(section, std::to_string(program), "");
    return name.empty() || name == "X" ? fallback : name;
}

std::string VoiceMap::bankName(int msb) const {
    return InstrumentIni.ReadString("MAIN", "MSB-" + std::to_string(msb), "Bank");
}

std::string VoiceMap::drumKitOf(int msb, int lsb, int program) const {
    return InstrumentIni.ReadString(
        "MAIN", "Key[" + std::to_string(msb * 128 + lsb) + "," + std::to_string(program) + "]", "X");
}

std::vector<uint8_t> VoiceMap::voiceLayers(int msb, int lsb, int program) const {
    return ParseLayers(InstrumentIni.ReadString("LayerVoice", Hex6(VoiceKey(msb, lsb, program)), "127,"));
}

std::vector<uint8_t> VoiceMap::drumNoteLayers(int program, int note) const {
    char key[8];
    std::snprintf(key, sizeof key, "%02X%02X", program & 0xFF, note & 0xFF);
    return ParseLayers(InstrumentIni.ReadString("LayerDrum", key, "127,"));
}

std::optional<int> VoiceMap::iconOf(long long voiceKey) const {
    for (const IconRange& r : IconRanges)
        if (r.lower < voiceKey && voiceKey <= r.upper) return r.icon;
    return std::nullopt;
}

std::vector<std::string> VoiceMap::groups() const {
    return PanelIni.SectionNames();
}

std::vector<std::pair<long long, std::string>> VoiceMap::entries(const std::string& group) const {
    std::vector<std::pair<long long, std::string>> r;
    for (const auto& [key, name] : PanelIni.SectionValues(group)) {
        auto k = ParseHex(key);
        r.emplace_back(k ? *k : 0xFFFFFF, name);
    }
    return r;
}

std::string VoiceMap::kitBase(const std::string& kit) const {
    return DrumKeyIni.ReadString(kit, "BasedOn", "X");
}

std::string VoiceMap::noteName(const std::string& kit, const std::string& base, int note) const {
    std::string key = std::to_string(note);
    if (DrumKeyIni.HasKey(kit, key)) return DrumKeyIni.ReadString(kit, key, "");
    return DrumKeyIni.ReadString(base, key, "");
}

std::string VoiceCategory(int msb, int lsb, int program, const std::vector<IconRange>& ranges) {
    auto fromRanges = [&](const char* fallback, bool drumIcon) -> std::string {
        long long key = VoiceKey(msb, lsb, program);
        for (const IconRange& r : ranges) {
            if (!(r.lower < key && key <= r.upper)) continue;
            static const int kListed[] = {1,  5,  11, 17, 22, 23, 25, 28, 31,  34,  39,  49,  53, 56,
                                          62, 63, 67, 72, 74, 82, 89, 97, 105, 106, 119, 128, 129};
            for (int n : kListed)
                if (r.icon == n) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "PR%03d", n);
                    return buf;
                }
            if (r.icon == 231) return "PRNFX";
            if (r.icon == 232) return "PRSFX";
            if (r.icon == 233 && drumIcon) return "PRDRM";
            return fallback;
        }
        return fallback;
    };
    auto byProgram = [](int p) -> std::string {
        struct Span {
            int from, to;
            const char* icon;
        };
        static const Span kSpans[] = {
            {0, 3, "GM000"},     {4, 5, "GM004"},     {6, 6, "GM006"},     {7, 7, "GM004"},     {8, 15, "GM008"},
            {16, 18, "GM016"},   {19, 19, "GM019"},   {20, 20, "GM016"},   {21, 21, "GM021"},   {22, 22, "GM022"},
            {23, 23, "GM023"},   {24, 25, "GM024"},   {26, 28, "GM026"},   {29, 31, "GM029"},   {32, 32, "GM032"},
            {33, 39, "GM033"},   {40, 44, "GM040"},   {45, 45, "GM045"},   {46, 46, "GM046"},   {47, 47, "GM047"},
            {48, 51, "GM048"},   {52, 54, "GM052"},   {55, 55, "GM055"},   {56, 60, "GM056"},   {61, 63, "GM061"},
            {64, 67, "GM064"},   {68, 71, "GM068"},   {72, 74, "GM072"},   {75, 75, "GM075"},   {76, 78, "GM072"},
            {79, 79, "GM079"},   {80, 87, "GM080"},   {88, 95, "GM088"},   {96, 103, "GM096"},  {104, 104, "GM104"},
            {105, 105, "GM105"}, {106, 108, "GM104"}, {109, 109, "GM109"}, {110, 110, "GM110"}, {111, 111, "GM104"},
            {112, 119, "GM112"}, {120, 127, "GM120"}};
        for (const Span& s : kSpans)
            if (p >= s.from && p <= s.to) return s.icon;
        return "BLAD";
    };
    std::string icon, description;
    switch (msb) {
        case 62:
            icon = "DRUM";
            break;
        case 63:
            icon = fromRanges("VOICEM", true);
            description = "Motif Voice";
            break;
        case 64:
        case 126:
            icon = "GM120";
            description = "XG S F X";
            break;
        case 85:
            icon = "VOICER";
            description = "Performance Voice";
            break;
        case 86:
            icon = lsb < 64 ? "USRDRM" : "PRDRM";
            description = lsb < 64 ? "User Drum" : "Preset Drum";
            break;
        case 87:
            icon = lsb < 64 ? "VOICEU" : fromRanges("VOICER", false);
            description = lsb < 64 ? "User Voice" : "Preset Voice";
            break;
        case 118:
            icon = "DRUM";
            description = "GS Drums";
            break;
        case 120:
            icon = "DRUM";
            description = "GM2 Drums";
            break;
        case 127:
            icon = "DRUM";
            description = "XG Drums";
            break;
        default:
            icon = byProgram(program);
            description = "Melody";
            break;
    }
    return icon + "#" + description + ": ";
}

}  // namespace sonaro
