// Name tables of the event list: controllers, chords, key signatures, system
// exclusive messages and the entries of the event type box.
#include <algorithm>
#include <array>

#include "EventListRows.h"
#include "MidiClass.h"

namespace sonaro {

namespace {

// Controllers without a name of their own show "CC (unknown)".
const std::array<const char*, 128>& ControllerNames() {
    // Built once on first use. The array starts value-initialised, so every controller number
    // without an entry below stays null, and ControllerName falls back to the unknown text for it.
    static const std::array<const char*, 128> names = [] {
        std::array<const char*, 128> n{};
        n[0] = "Bank Select MSB";
        n[1] = "Modulation";
        n[2] = "Breath Control";
        n[4] = "Foot Control";
        n[5] = "Portamento Time";
        n[6] = "Data Entry  MSB";
        n[7] = "Main Volume";
        n[8] = "Balance";
        n[10] = "Panorama";
        n[11] = "Expression";
        n[12] = "Effect Control1";
        n[13] = "Effect Control2";
        n[16] = "Gen. Purpose1";
        n[17] = "Gen. Purpose2";
        n[18] = "Gen. Purpose3";
        n[19] = "Gen. Purpose4";
        n[32] = "Bank Select LSB";
        n[33] = "Modul.Wheel LSB";
        n[34] = "Breath Ctrl.LSB";
        n[36] = "Foot Ctrl.  LSB";
        n[37] = "Porta. Time LSB";
        n[38] = "Data Entry  LSB";
        n[39] = "Main Volume LSB";
        n[40] = "Balance     LSB";
        n[42] = "Panorama    LSB";
        n[43] = "Expression  LSB";
        n[44] = "EffectCtrl1 LSB";
        n[45] = "EffectCtrl2 LSB";
        n[48] = "GenPurpose1 LSB";
        n[49] = "GenPurpose2 LSB";
        n[50] = "GenPurpose3 LSB";
        n[51] = "GenPurpose4 LSB";
        n[64] = "Sustain";
        n[65] = "Portamento";
        n[66] = "Sostenuto";
        n[67] = "Soft Pedal";
        n[68] = "Legato FootSw.";
        n[69] = "Hold";
        n[70] = "Sound Variation";
        n[71] = "Resonance";
        n[72] = "Release Time";
        n[73] = "Attack Time";
        n[74] = "CutOff Freq.";
        n[75] = "Decay Time";
        n[76] = "Vibrate Rate";
        n[77] = "Vibrate Depth";
        n[78] = "Vibrate Delay";
        n[79] = "Sound Ctrl.";
        n[80] = "GenPurpose5";
        n[81] = "GenPurpose6";
        n[82] = "GenPurpose7";
        n[83] = "GenPurpose8";
        n[84] = "Portamento Ctrl";
        n[91] = "Reverb Send";
        n[92] = "Tremolo Send";
        n[93] = "Chorus Send";
        n[94] = "FX 4 Send";
        n[95] = "Phaser Send";
        n[96] = "RPN Increment";
        n[97] = "RPN Decrement";
        n[98] = "NRPN LSB";
        n[99] = "NRPN MSB";
        n[100] = "RPN LSB";
        n[101] = "RPN MSB";
        n[120] = "All Sound Off";
        n[121] = "Reset AllCtrl.";
        n[122] = "Local Ctrl.";
        n[123] = "All Notes Off";
        n[124] = "Omni Mode Off";
        n[125] = "Omni Mode On";
        n[126] = "Mono Mode On";
        n[127] = "Poly Mode On";
        return n;
    }();
    return names;
}

// The brackets of the controller numbers line up at this column.
constexpr std::size_t kControllerNameWidth = 19;

// Indexed by a 4-bit note value. Values 12 to 15 are not notes and show an asterisk.
const std::array<const char*, 16> kChordNotes = {"C",  "C#", "D",  "D#", "E", "F", "F#", "G",
                                                 "G#", "A",  "A#", "B",  "*", "*", "*",  "*"};

// Indexed by the low five bits of the chord type. Types 0 to 23 have names; 24 to 31 show an
// asterisk.
const std::array<const char*, 32> kChordTypes = {
    " Maj",     " Maj6", " Maj7",     " Maj7(b5)", " sus4",  " sus2",  " Maj7sus4", " min",
    " min6",    " min7", " min7(b5)", " minMaj7",  " 7",     " 7(b5)", " 7sus4",    " dim",
    " dimMaj7", " aug",  " aug7",     " augMaj7",  " (1+5)", " (1+8)", " (b5)",     " dim7",
    "*",        "*",     "*",         "*",         "*",      "*",      "*",         "*"};

// For a major key the index is the count of sharps (0 is C). A minor key reads three places
// further on, so one sharp in minor gives index 4, "E".
const std::array<const char*, 11> kSharpKeys = {"C", "G", "D", "A", "E", "H", "F#", "C#", "G#", "D#", "A#"};
// The index is the key byte minus 249, plus three for minor. So 249 (seven flats) gives Cb major,
// and 255 (one flat) gives F major or D minor.
const std::array<const char*, 10> kFlatKeys = {"Cb", "Gb", "Db", "Ab", "Eb", "Hb", "F", "C", "G", "D"};

}  // namespace

// A controller outside 0..127 also takes the unknown text but keeps its own number, negative sign
// included.
std::string ControllerName(int controller) {
    const char* name =
        controller >= 0 && controller < 128 ? ControllerNames()[static_cast<std::size_t>(controller)] : nullptr;
    std::string text = name ? name : "CC (unknown)";
    const std::string number = std::to_string(controller);
    // This is the length the text would have with a single blank: name, blank, number and the two
    // brackets.
    const std::size_t used = text.size() + 1 + number.size() + 2;
    // Below the width, the blanks fill the text out to exactly 19 characters. Example: "Sustain"
    // (7) with "64": used = 12, 8 blanks, then "[64]" ends at 19. At or past the width, one blank
    // is used, so "Bank Select LSB" with "32" ends at 20.
    text.append(used < kControllerNameWidth ? kControllerNameWidth - used + 1 : 1, ' ');
    text += '[';
    text += number;
    text += ']';
    return text;
}

bool IsChordEvent(const TEventTab& e) {
    return IsChordRecord(e);
}

std::string ChordName(const TEventTab& e) {
    if (!IsChordEvent(e)) return {};
    // The chord's type, bass and root sit in elements 6, 7 and 8. Masking keeps each index inside
    // its table.
    const int type = e[6] & 0x1F, bass = e[7] & 0x0F, root = e[8] & 0x0F;
    std::string name =
        std::string(kChordNotes[static_cast<std::size_t>(root)]) + kChordTypes[static_cast<std::size_t>(type)];
    // The bass is only shown after a slash when it differs from the root. Root 0, type 0, bass 7
    // gives "C Maj/G".
    if (bass != root) name += std::string("/") + kChordNotes[static_cast<std::size_t>(bass)];
    return name;
}

std::string KeySignatureName(int keyByte, int mode) {
    // The key is a signed count of sharps stored as a byte: accept both forms.
    if (keyByte < 0 && keyByte >= -128) keyByte += 256;
    // Any other value outside a byte has no name.
    if (keyByte < 0 || keyByte > 255) return {};
    // m is the step for a minor key. Any mode other than 0 counts as minor and moves three places
    // along the same table.
    const int m = mode == 0 ? 0 : 3;
    const char* name = nullptr;
    // Below 64 the byte is a count of sharps. From 64 up, only 249..255 (seven flats down to one)
    // reach the flat table. Example: byte 2 with mode 1 gives i = 5, "H-mol".
    if (keyByte < 64) {
        const int i = keyByte + m;
        if (i < static_cast<int>(kSharpKeys.size())) name = kSharpKeys[static_cast<std::size_t>(i)];
    } else {
        const int i = keyByte + m - 249;
        if (i >= 0 && i < static_cast<int>(kFlatKeys.size())) name = kFlatKeys[static_cast<std::size_t>(i)];
    }
    // A count past the tables gives an empty text; eight sharps in minor would need index 11.
    if (!name) return {};
    return std::string(name) + (mode == 0 ? "-dur" : "-mol");
}

std::string SysexName(const TEventTab& e) {
    // n, read from element 2, bounds b. A byte at or past n reads as -1, so no test below looks
    // past the stated length.
    const int32_t n = e.Get(2, 0);
    // Byte k (0-based) of the data after 0xF0; -1 past the record.
    const auto b = [&](std::size_t k) { return k < static_cast<std::size_t>(std::max(n, 0)) ? e.Get(3 + k, -1) : -1; };
    // With fewer than four data bytes, nothing below tries to tell the message apart.
    if (n < 4) return "System Exclusive";
    // The order of the tests matters. The XG test needs more than seven bytes and must run before
    // the plain 0x43 test, which would otherwise catch it.
    if (n > 7 && b(0) == 0x43 && (b(1) & 0xF0) == 0x10 && b(2) == 0x4C) return "Yamaha XG System Exclusive";
    if (b(0) == 0x43 && b(1) == 0x73 && b(2) == 0x01) return "Yamaha Clavinova Compliance";
    if (b(0) == 0x43) return "System Exclusive of Yamaha";
    if (b(0) == 0x41) return "System Exclusive of Roland";
    if (b(0) == 0x42) return "System Exclusive of Korg";
    // Under 0x7E and 0x7F, the kinds are told by exact length and the following id bytes. Any
    // other combination falls back to the general universal name.
    if (b(0) == 0x7E) {
        if (n == 5 && b(2) == 9 && b(3) == 1) return "GM System On";
        if (n == 5 && b(2) == 9 && b(3) == 2) return "GM System Off";
        if (n == 5 && b(2) == 9 && b(3) == 3) return "GM2 System On";
        if (n == 20 && b(2) == 8 && b(3) == 8) return "Universal Scale/Octave Tuning";
        return "Universal Non Real Time Messages";
    }
    if (b(0) == 0x7F) {
        if (n == 7 && b(3) == 1) return "Universal Master Volume";
        if (n == 7 && b(3) == 3) return "Universal Master Fine Tune";
        if (n == 7 && b(3) == 4) return "Universal Master Coarse Tune";
        if (n == 14) return "Universal Global Reverb";
        if (n == 20) return "Universal Global Chorus";
        return "Universal Real Time Messages";
    }
    return "System Exclusive";
}

const std::vector<TEventKind>& EventKinds() {
    // Built once. Channel messages span sixteen codes, one per channel. Meta events are coded
    // 0xFF00 plus their type, so each of those finds one code.
    static const std::vector<TEventKind> kinds = {
        {"Note On/Off", 0x90, 0x9F},       {"Poli After", 0xA0, 0xAF},          {"Control Change", 0xB0, 0xBF},
        {"Program Change", 0xC0, 0xCF},    {"Channel After", 0xD0, 0xDF},       {"Pitch Bend", 0xE0, 0xEF},
        {"System Exclusive", 0xF0, 0xF0},  {"Sequence Number", 0xFF00, 0xFF00}, {"Text", 0xFF01, 0xFF01},
        {"Copyright", 0xFF02, 0xFF02},     {"Sequence Name", 0xFF03, 0xFF03},   {"Instrument", 0xFF04, 0xFF04},
        {"Lyric", 0xFF05, 0xFF05},         {"Marker", 0xFF06, 0xFF06},          {"Cue Point", 0xFF07, 0xFF07},
        {"Tempo", 0xFF51, 0xFF51},         {"SMTPE Offset", 0xFF54, 0xFF54},    {"Time Signature", 0xFF58, 0xFF58},
        {"Key Signature", 0xFF59, 0xFF59},
    };
    return kinds;
}

}  // namespace sonaro
