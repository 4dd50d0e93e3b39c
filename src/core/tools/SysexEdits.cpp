/*
 * Implements the editor's system exclusive records, where element 1 is F0 and element 2 counts the
 * data bytes that follow. SysexData pulls those bytes out, and the hex text, the wire bytes and
 * the strict check are all built from them. Typed text goes through SysexHexBytes; ParseSysexHex
 * then appends F7 and SetSysexData rewrites the record. ChooseSysexPage picks a page from the
 * first data byte and the count. Each writer checks the page again before it touches anything, and
 * readers go through Byte.
 */
#include "SysexEdits.h"

namespace sonaro {

namespace {

constexpr int kEox = 0xF7;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Data byte k, or 0 when the record has none.
int Byte(const TEventTab& e, int k) {
    return e.Get(static_cast<std::size_t>(k) + 3, 0);
}

int DataCount(const TEventTab& e) {
    return IsSysexRecord(e) ? e[2] : 0;
}

// A page's value lands only when it is a data byte's value.
void Put(TEventTab& e, int k, int value) {
    // DataCount is 0 for any record that is not system exclusive, so the bound here also keeps
    // writes off such records.
    if (value >= 0 && value <= 0x7F && k < DataCount(e)) e[static_cast<std::size_t>(k) + 3] = value;
}

}  // namespace

bool IsSysexRecord(const TEventTab& e) {
    // The count is tested for being non-negative before the cast, so a negative count cannot pass
    // as a huge size.
    return e.size() >= 3 && e[1] == kSysEx && e[2] >= 0 && static_cast<std::size_t>(e[2]) == e.size() - 3;
}

std::vector<int> SysexData(const TEventTab& e) {
    if (!IsSysexRecord(e)) return {};
    return std::vector<int>(e.begin() + 3, e.end());
}

void SetSysexData(TEventTab& e, const std::vector<int>& bytes) {
    const int32_t delta = e.Delta();
    // Resizing can shrink or grow the record. Only the delta survives; the code and the count are
    // written again.
    e.resize(bytes.size() + 3);
    e[0] = delta;
    e[1] = kSysEx;
    e[2] = static_cast<int32_t>(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) e[i + 3] = bytes[i];
}

std::string SysexHexText(const TEventTab& e) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int b : SysexData(e)) {
        if (!text.empty()) text += ' ';
        // Only the low eight bits are shown, so 0x7E gives "7E".
        text += kDigits[(b >> 4) & 0xF];
        text += kDigits[b & 0xF];
    }
    return text;
}

std::vector<int> SysexHexBytes(std::string_view text) {
    std::vector<int> bytes;
    int pending = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) continue;
        if (pending < 0) {
            // A digit standing alone before a blank or the end is a whole byte.
            if (i + 1 == text.size() || text[i + 1] == ' ')
                bytes.push_back(d);
            else
                pending = d;
        } else {
            bytes.push_back(pending * 16 + d);
            pending = -1;
        }
    }
    return bytes;
}

void ParseSysexHex(std::string_view text, TEventTab& copy) {
    std::vector<int> bytes = SysexHexBytes(text);
    // An empty or digitless text gives F7 alone.
    if (bytes.empty() || bytes.back() != kEox) bytes.push_back(kEox);
    SetSysexData(copy, bytes);
}

TSysexPage ChooseSysexPage(const TEventTab& e) {
    const int n = DataCount(e);
    // Records with fewer than four data bytes always get the hex page.
    if (n < 4) return TSysexPage::Hex;
    if (Byte(e, 0) == 0x7E && n == 20) return TSysexPage::ScaleOctave;
    if (Byte(e, 0) == 0x7F) {
        if (n == 7) return TSysexPage::Master;
        if (n == 14) return TSysexPage::Reverb;
        if (n == 20) return TSysexPage::Chorus;
    }
    return TSysexPage::Hex;
}

TSysexCheck CheckSysexBytes(const std::vector<int>& bytes) {
    TSysexCheck check;
    // The loop stops before the last byte, which is only compared with F7. Position counts from 1,
    // so the first byte reports 1.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] < 0 || bytes[i] > 0x7F) {
            check.Fault = TSysexFault::HighByte;
            check.Position = static_cast<int>(i) + 1;
            check.Value = bytes[i];
            return check;
        }
    if (bytes.empty() || bytes.back() != kEox) check.Fault = TSysexFault::NoF7;
    return check;
}

TSysexCheck CheckSysexRecord(const TEventTab& e) {
    return CheckSysexBytes(SysexData(e));
}

TSysexCheck CheckSysexHex(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (HexDigit(text[i]) < 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && HexDigit(text[end]) >= 0) ++end;
        // In "7E 7F0" the run "7F0" has three digits and is reported as typed.
        if ((end - i) % 2 != 0) {
            TSysexCheck check;
            check.Fault = TSysexFault::OddDigits;
            check.Digits = std::string(text.substr(i, end - i));
            return check;
        }
        i = end;
    }
    // Every run is whole bytes, so the typing's parse pads nothing here.
    return CheckSysexBytes(SysexHexBytes(text));
}

std::vector<uint8_t> SysexWireBytes(const TEventTab& e) {
    // The cast keeps the low eight bits, so 0x1F7 goes out as F7.
    std::vector<uint8_t> wire{static_cast<uint8_t>(kSysEx)};
    for (int b : SysexData(e)) wire.push_back(static_cast<uint8_t>(b));
    return wire;
}

TScaleOctave ReadScaleOctave(const TEventTab& e) {
    TScaleOctave v;
    for (int c = 0; c < 16; ++c) {
        // Channels 1-7 in byte 6, 8-14 in byte 5, 15-16 in byte 4.
        const int byte = c < 7 ? 6 : c < 14 ? 5 : 4;
        v.Channels[static_cast<std::size_t>(c)] = (Byte(e, byte) >> (c % 7)) & 1;
    }
    for (int k = 0; k < 12; ++k) v.Tuning[static_cast<std::size_t>(k)] = Byte(e, 7 + k);
    return v;
}

bool WriteScaleOctave(TEventTab& e, const TScaleOctave& v) {
    if (ChooseSysexPage(e) != TSysexPage::ScaleOctave) return false;
    // Byte 4 keeps every bit above its two channel bits. Bytes 5 and 6 are built from zero.
    int mask[3] = {Byte(e, 4) & ~3, 0, 0};
    for (int c = 0; c < 16; ++c)
        if (v.Channels[static_cast<std::size_t>(c)]) mask[c < 7 ? 2 : c < 14 ? 1 : 0] |= 1 << (c % 7);
    // The page check guarantees twenty data bytes, so these elements exist without Put's bound.
    for (int k = 0; k < 3; ++k) e[static_cast<std::size_t>(4 + k) + 3] = mask[k];  // data bytes 4 to 6
    for (int k = 0; k < 12; ++k) Put(e, 7 + k, v.Tuning[static_cast<std::size_t>(k)]);
    return true;
}

TGlobalReverb ReadGlobalReverb(const TEventTab& e) {
    return {Byte(e, 10), Byte(e, 12)};
}

bool WriteGlobalReverb(TEventTab& e, const TGlobalReverb& v) {
    if (ChooseSysexPage(e) != TSysexPage::Reverb) return false;
    Put(e, 10, v.Type);
    Put(e, 12, v.Time);
    return true;
}

TGlobalChorus ReadGlobalChorus(const TEventTab& e) {
    return {Byte(e, 10), Byte(e, 12), Byte(e, 14), Byte(e, 16), Byte(e, 18)};
}

bool WriteGlobalChorus(TEventTab& e, const TGlobalChorus& v) {
    if (ChooseSysexPage(e) != TSysexPage::Chorus) return false;
    Put(e, 10, v.Type);
    Put(e, 12, v.Rate);
    Put(e, 14, v.Depth);
    Put(e, 16, v.Feedback);
    Put(e, 18, v.Send);
    return true;
}

int MasterKind(const TEventTab& e) {
    return Byte(e, 3);
}

int ReadMasterValue(const TEventTab& e) {
    return Byte(e, 5);
}

bool WriteMasterValue(TEventTab& e, int value) {
    if (ChooseSysexPage(e) != TSysexPage::Master) return false;
    const int kind = MasterKind(e);
    // For any other kind nothing is written, yet the call still returns true.
    if (kind == kMasterVolume || kind == kMasterFine || kind == kMasterCoarse) Put(e, 5, value);
    return true;
}

}  // namespace sonaro
