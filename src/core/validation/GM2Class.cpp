/*
 * Serves the GM2 level's dictionary lookups and the starting states its validation steps work
 * from. Controller defaults and NRPN-to-controller entries are read from the dictionary ini as
 * two-character hexadecimal values. Collected system exclusive messages are keyed by CRC-32. Reset
 * message text is parsed into numbers. Both state builds reset every output first and then need
 * controllerDefaults to succeed, so on a bad dictionary value they return false with the outputs
 * only partly filled.
 */
#include "GM2Class.h"

#include <cstdio>

namespace sonaro {

namespace {

// The first two characters of a dictionary value as a hexadecimal byte.
std::optional<int> DictionaryByte(const std::string& value) {
    // Only the first two characters count, so "7F;note" gives 0x7F and the absent-key default "FF"
    // gives 255.
    auto v = ParseHex(std::string_view(value).substr(0, 2));
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

const std::vector<int32_t> kGm2SystemOn = {5, 126, 127, 9, 3, 247};

}  // namespace

uint32_t Crc32(const uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Each table entry is the remainder of its byte after eight reflected shift steps, so
            // the main loop can then consume one whole byte per lookup.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32_t Crc32(const TEventTab& record) {
    std::vector<uint8_t> bytes;
    // Index 0 is skipped, so the same message at two different ticks gets the same key.
    for (std::size_t i = 1; i < record.size(); ++i) bytes.push_back(static_cast<uint8_t>(record[i] & 0xFF));
    return Crc32(bytes.data(), bytes.size());
}

std::optional<std::vector<int32_t>> ParseResetMessage(std::string_view text) {
    std::vector<int32_t> numbers;
    // Only whole three-character groups are read, and one or two trailing characters are ignored.
    for (std::size_t p = 0; p + 3 <= text.size(); p += 3) {
        int32_t v = 0;
        for (std::size_t k = p; k < p + 3; ++k) {
            if (text[k] < '0' || text[k] > '9') return std::nullopt;
            v = v * 10 + (text[k] - '0');
        }
        numbers.push_back(v);
    }
    // The count check: "005126127009003247" gives {5,126,127,9,3,247}, whose first number equals
    // the five that follow. "002001" gives {2,1} and is rejected because 2 is not 1. Empty text is
    // rejected as well.
    if (numbers.empty() || numbers[0] != static_cast<int32_t>(numbers.size()) - 1) return std::nullopt;
    return numbers;
}

TGMidi2::TGMidi2(std::string programFolder) : TMidi(std::move(programFolder)) {
    FileMessages.insert(FileMessages.end(), 20, "GM2Class");
    OpenDictionary();
    for (int k : {0, 7, 10, 32, 71, 72, 73, 74, 91, 93, 94}) ImportantControllers[static_cast<std::size_t>(k)] = true;
}

void TGMidi2::OpenDictionary() {
    DictionaryIni.Open(ProgramFolder + "slownik.ini");
    HasDictionary = DictionaryIni.ReadBool("MAIN", "TEST", false);
}

void TGMidi2::ApplyLanguage(int languageBase) {
    TMidi::ApplyLanguage(languageBase);
    LoadMessageBlock(languageBase, 170, 186);
    // kMsgNoDictionary is position 72, which is string id 172. That id falls inside the block
    // 170..186 loaded just before, so the log line can find its text.
    if (!HasDictionary) AddLog(Message(kMsgNoDictionary));
}

void TGMidi2::setResetMessage(std::string_view text) {
    // "X" keeps the current reset message. Any other rejected text clears it, and
    // BuildArrangeState then falls back to kGm2SystemOn.
    if (text == "X") return;
    ResetMessage = ParseResetMessage(text);
}

bool TGMidi2::controllerDefaults(std::array<uint8_t, 127>& out, int* badController) const {
    for (int k = 0; k < 127; ++k) {
        // The loop stops at the first key that is not hexadecimal, leaving the entries before it
        // already written.
        auto v = DictionaryByte(DictionaryIni.ReadString("ControlChange", std::to_string(k), "FF"));
        if (!v) {
            if (badController) *badController = k;
            return false;
        }
        out[static_cast<std::size_t>(k)] = static_cast<uint8_t>(*v);
    }
    return true;
}

std::optional<int> TGMidi2::nrpnController(int nrpn) const {
    char key[8];
    // The key is four upper-case hexadecimal digits of the low 16 bits. For example, 0x0106
    // becomes "0106".
    std::snprintf(key, sizeof key, "%04X", nrpn & 0xFFFF);
    return DictionaryByte(DictionaryIni.ReadString("NRPNtoCC", key, "FF"));
}

int TGMidi2::reservedTicksPerChannel() const {
    return DictionaryIni.ReadInteger("ControlChange", "SIZE", 131);
}

bool TGMidi2::BuildArrangeState(TVDM& vdm, TRPNy& rpn, TSysEx& sysex, int* badController) const {
    rpn = TRPNy{};
    rpn.currentRpn.fill(-1);
    rpn.currentNrpn.fill(-1);
    sysex.assign(1, TKomorka{-1, ResetMessage ? *ResetMessage : kGm2SystemOn});
    vdm = TVDM{};
    std::string address = kSonaroWebAddress;
    // Like the sequence name below, this is the length followed by one byte per character.
    vdm.copyright = {static_cast<int32_t>(address.size())};
    for (char c : address) vdm.copyright.push_back(static_cast<unsigned char>(c));
    // The name is cut at the last dot, so "song.mid" gives "song". A name without a dot is kept
    // whole, because npos as a length takes the rest.
    std::string name = FileName.substr(0, FileName.find_last_of('.'));
    vdm.sequenceName = {static_cast<int32_t>(name.size())};
    for (char c : name) vdm.sequenceName.push_back(static_cast<unsigned char>(c));
    vdm.channelPressure.fill(255);
    vdm.pitchBend.fill(0x4000);
    if (!controllerDefaults(vdm.dictionaryDefaults, badController)) return false;
    for (auto& ch : vdm.controllers) ch = vdm.dictionaryDefaults;
    vdm.controllers[9][0] = 120;  // the drum channel starts in the GM2 drum bank
    return true;
}

bool TGMidi2::BuildDuplicateState(TVDM& vdm, int* badController) const {
    vdm = TVDM{};
    vdm.tempo = {-1};
    vdm.timeSignature = {-1, -1};
    vdm.pitchBend.fill(0x4000);
    if (!controllerDefaults(vdm.dictionaryDefaults, badController)) return false;
    for (auto& ch : vdm.controllers) ch = vdm.dictionaryDefaults;
    return true;
}

}  // namespace sonaro
