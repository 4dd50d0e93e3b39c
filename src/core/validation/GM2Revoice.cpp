// Super Revoice: one pass of measurement over the song, then in-place value
// rewrites of the stages, then the marker. No stage inserts or deletes records
// except the marker at the end, so every stage is a single walk of Events.
#include <algorithm>
#include <cstdio>

#include "GM2Class.h"
#include "StringTable.h"

namespace sonaro {

namespace {

// Added to LanguageBase in RemapVoices; the text is loaded only once, at the first voice that is
// written back, and then formatted for each change.
constexpr int kVoiceChangedText = 789;  // a text of the main window's block

// Hexadecimal setting; nullopt when absent or not hexadecimal.
std::optional<long long> HexSetting(const IniFile& ini, std::string_view section, std::string_view key) {
    return ParseHex(ini.ReadString(section, key, ""));
}

// A controller value setting (two hexadecimal digits), kept to 0..127: a data
// byte above 127 would be written to the file as a status byte.
int ValueSetting(const IniFile& ini, std::string_view key, int fallback) {
    auto v = HexSetting(ini, "GLOBAL", key);
    if (!v) return fallback;
    // Only the top is capped: a setting of 9C (156) becomes 127.
    return static_cast<int>(std::min<long long>(*v, 127));
}

// A range setting mmxx (minimum, maximum); the measured range when absent or
// when it does not fit four digits.
std::pair<int, int> RangeSetting(const IniFile& ini, std::string_view key, int smin, int smax) {
    auto v = HexSetting(ini, "GLOBAL", key);
    if (!v || *v > 0xFFFF) return {smin, smax};
    // The high byte is the minimum and the low byte the maximum, so 2050 gives the range
    // 0x20..0x50 (32..80).
    return {static_cast<int>(*v >> 8), static_cast<int>(*v & 0xFF)};
}

// The replacement voices of one section for programs 0..127, read once per run:
// VVMMLLPP, or nullopt when absent or not a 32-bit hexadecimal number.
std::array<std::optional<uint32_t>, 128> ReplacementTable(const IniFile& ini, std::string_view section) {
    std::array<std::optional<uint32_t>, 128> table{};
    if (!ini.HasSection(section)) return table;
    char key[8];
    for (int p = 0; p < 128; ++p) {
        // Keys are six upper-case hexadecimal digits, so program 5 is looked up as "000005" and
        // program 127 as "00007F".
        std::snprintf(key, sizeof key, "%06X", p);
        auto v = HexSetting(ini, section, key);
        // The top byte VV is later read in RemapVoices as a signed volume change in percent; only
        // the low 24 bits become the new voice.
        if (v && *v <= 0xFFFFFFFFLL) table[static_cast<std::size_t>(p)] = static_cast<uint32_t>(*v);
    }
    return table;
}

bool IsDrumBankMsb(int msb) {
    return msb == 86 || msb == 118 || msb == 120 || msb == 126 || msb == 127 || msb >= 128;
}

bool IsControl(const TEventTab& e, int controller) {
    // e[1] is the status code, e[2] the controller number and e[3] its value; the size check makes
    // e[3] readable.
    return e.size() >= 4 && e[1] >= 0xB0 && e[1] <= 0xBF && e[2] == controller;
}
bool IsProgram(const TEventTab& e) {
    return e.size() >= 3 && e[1] >= 0xC0 && e[1] <= 0xCF;
}

int32_t Clamp7(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 127));
}

}  // namespace

std::string TGMidi2::RevoiceMarkerText() {
    return std::string("auto revoice in Sonaro") + " " + kSonaroWebAddress;
}

bool TGMidi2::HasRevoiceMarker() const {
    // The marker is put in front of the last record, so it is looked for second from the end; only
    // the meta type and length field are compared, not the bytes.
    if (Events.size() < 2) return false;
    const TEventTab& e = Events[Events.size() - 2];
    return e.size() >= 3 && e[1] == kMetaText && e[2] == static_cast<int32_t>(RevoiceMarkerText().size());
}

void TGMidi2::SuperRevoice(const IniFile& settings) {
    AssertNotPlaying(*this);
    if (!Loaded || Events.empty()) return;
    TRevoiceState state;
    // Measured once, before any stage rewrites values, so every stage works from the song as
    // loaded.
    MeasureSong(state);
    if (settings.ReadBool("GLOBAL", "VolChck", true)) ScaleVolume(settings, state);
    if (settings.ReadBool("GLOBAL", "RevChck", true)) ScaleReverb(settings, state);
    if (settings.ReadBool("GLOBAL", "ChrChck", true)) ScaleChorus(settings, state);
    // Runs after the reverb and chorus scaling, so drum and bass channels end with these fixed
    // values whatever the scaling did to them.
    if (settings.ReadBool("GLOBAL", "DrumBassChck", true)) SetDrumBassEffects(settings, state);
    if (settings.ReadBool("GLOBAL", "VoiceChck", true)) RemapVoices(settings, state);
    // Repeated runs leave a single marker.
    if (HasRevoiceMarker()) return;
    const std::string text = RevoiceMarkerText();
    // A text record holds [length, bytes...], the same layout MeasureSong and HasRevoiceMarker
    // read back.
    std::vector<int32_t> data{static_cast<int32_t>(text.size())};
    for (char c : text) data.push_back(static_cast<unsigned char>(c));
    InsertBefore(static_cast<int>(Events.size()) - 1, kMetaText, data);
}

void TGMidi2::MeasureSong(TRevoiceState& state) {
    state = TRevoiceState{};
    if (!Loaded) return;
    // Each voice is packed as MSB << 16 | LSB << 8 | program; a program byte of 255 means no
    // program change has been seen on that channel yet.
    state.channelVoice.fill(255);
    state.channelClass[9] = TRevoiceClass::Drums;
    // Zero-based channel 9 starts as drums with MSB 127 and no program yet.
    state.channelVoice[9] = (127 << 16) | 255;
    std::array<int64_t, 16> velocityTotal{}, velocityCount{};
    int64_t volumeTotal = 0, volumeCount = 0;
    for (const TEventTab& e : Events) {
        if (e.size() < 3) continue;
        const int32_t code = e[1];
        // Only note on, poly pressure, controller and program change records are measured.
        if (code < 0x90 || code > 0xCF) continue;
        const std::size_t ch = static_cast<std::size_t>(code & 0x0F);
        int32_t& voice = state.channelVoice[ch];
        if (IsNoteOn(e)) {
            ++velocityCount[ch];
            velocityTotal[ch] += e[3];
        } else if (IsControl(e, 0)) {
            voice = (voice & 0x00FFFF) | ((e[3] & 0xFF) << 16);
        } else if (IsControl(e, 32)) {
            voice = (voice & 0xFF00FF) | ((e[3] & 0xFF) << 8);
        } else if (IsControl(e, 7)) {
            volumeTotal += e[3];
            ++volumeCount;
        } else if (IsProgram(e) && (voice & 0xFF) == 255) {
            voice = (voice & 0xFFFF00) | (e[2] & 0xFF);
            if (IsDrumBankMsb(voice >> 16)) state.channelClass[ch] = TRevoiceClass::Drums;
        }
    }
    // A volume mean over all channels, rounded half to even: 150 over 4 records gives 37.5, which
    // becomes 38.
    if (volumeCount > 0)
        state.meanVolume = static_cast<int32_t>(RoundHalfEven(static_cast<double>(volumeTotal) / volumeCount));
    for (std::size_t ch = 0; ch < 16; ++ch)
        if (velocityCount[ch] > 0)
            state.meanVelocity[ch] =
                static_cast<int32_t>(RoundHalfEven(static_cast<double>(velocityTotal[ch]) / velocityCount[ch]));

    // The melodic channel with the largest ChannelStats[c][1] becomes the bass; the strict
    // comparison keeps the lower channel on a tie, and a count of 0 never selects one.
    CollectNoteStats(-1, 26, 43);
    int32_t most = 0;
    for (int ch = 0; ch < 16; ++ch) {
        const auto c = static_cast<std::size_t>(ch);
        if (state.channelClass[c] == TRevoiceClass::Melodic && ChannelStats[c][1] > most) {
            most = ChannelStats[c][1];
            state.bassChannel = ch;
        }
    }
    if (state.bassChannel >= 0) state.channelClass[static_cast<std::size_t>(state.bassChannel)] = TRevoiceClass::Bass;

    for (const TEventTab& e : Events) {
        if (e.size() < 4 || e[1] < 0xB0 || e[1] > 0xBF) continue;
        // Drum and bass channels are left out of the measured ranges because SetDrumBassEffects
        // gives them fixed values.
        if (state.channelClass[static_cast<std::size_t>(e[1] & 0x0F)] != TRevoiceClass::Melodic) continue;
        if (e[2] == 91) {
            state.reverbMin = std::min(state.reverbMin, e[3]);
            state.reverbMax = std::max(state.reverbMax, e[3]);
        } else if (e[2] == 93) {
            state.chorusMin = std::min(state.chorusMin, e[3]);
            state.chorusMax = std::max(state.chorusMax, e[3]);
        }
    }
}

void TGMidi2::ScaleVolume(const IniFile& settings, const TRevoiceState& state) {
    // A mean of 0, including a song with no volume record, would divide by zero.
    if (!Loaded || state.meanVolume == 0) return;
    auto v = HexSetting(settings, "GLOBAL", "VOLUME");
    // Without a setting the target is the mean itself, so the factor is 1; with mean 100 and
    // VOLUME=50 (80) the factor is 0.8 and a value of 110 becomes 88.
    const int target = v ? static_cast<int>(*v & 0xFF) : state.meanVolume & 0xFF;
    const float factor = static_cast<float>(target) / static_cast<float>(state.meanVolume);
    for (TEventTab& e : Events)
        if (IsControl(e, 7)) e[3] = Clamp7(RoundHalfEven(static_cast<double>(e[3]) * static_cast<double>(factor)));
}

namespace {

// Maps every value of one effect controller from the measured range onto the
// target range: a shift when the spans are equal, one value when the target
// is a single value, else a linear scale.
void ScaleEffect(std::vector<TEventTab>& events, int controller, int smin, int smax, int tmin, int tmax) {
    // With both bounds in 0..127 this is only true for a measured range of 0..0.
    if (smin * 256 + smax == 0) return;
    if (tmin == smin && tmax == smax) return;
    enum { Shift, Set, Scale } mode;
    int delta = 0;
    float ratio = 0.0f;
    // Equal spans shift every value: source 20..60 and target 40..80 give delta 20, so 30 becomes
    // 50.
    if (tmax - tmin == smax - smin) {
        mode = Shift;
        delta = tmax - smax;
    } else if (tmin != tmax) {
        mode = Scale;
        // The source span over the target span, so values are divided by it: source 0..100 onto
        // 0..50 gives ratio 2, and 40 becomes 20.
        ratio = static_cast<float>(smax - smin) / static_cast<float>(tmax - tmin);
    } else {
        mode = Set;
    }
    // Used when the source is a single value (ratio 0): target 20..60 sends every value to 20 + 20
    // = 40.
    const int64_t middle = tmin + RoundHalfEven(static_cast<double>(tmax - tmin) / 2.0);
    for (TEventTab& e : events) {
        if (!IsControl(e, controller)) continue;
        int64_t value = e[3];
        switch (mode) {
            case Shift:
                value += delta;
                break;
            case Set:
                value = tmax;
                break;
            case Scale:
                value = ratio != 0.0f
                            ? tmin + RoundHalfEven(static_cast<double>(value - smin) / static_cast<double>(ratio))
                            : middle;
                break;
        }
        e[3] = Clamp7(value);
    }
}

}  // namespace

void TGMidi2::ScaleReverb(const IniFile& settings, const TRevoiceState& state) {
    if (!Loaded) return;
    auto [tmin, tmax] = RangeSetting(settings, "REVERB", state.reverbMin, state.reverbMax);
    ScaleEffect(Events, 91, state.reverbMin, state.reverbMax, tmin, tmax);
}

void TGMidi2::ScaleChorus(const IniFile& settings, const TRevoiceState& state) {
    if (!Loaded) return;
    auto [tmin, tmax] = RangeSetting(settings, "CHORUS", state.chorusMin, state.chorusMax);
    ScaleEffect(Events, 93, state.chorusMin, state.chorusMax, tmin, tmax);
}

void TGMidi2::SetDrumBassEffects(const IniFile& settings, const TRevoiceState& state) {
    if (!Loaded) return;
    const int drumReverb = ValueSetting(settings, "DRUMREV", 0x24);
    const int drumChorus = ValueSetting(settings, "DRUMCHO", 0x00);
    const int bassReverb = ValueSetting(settings, "BASREV", 0x00);
    const int bassChorus = ValueSetting(settings, "BASCHO", 0x0A);
    for (TEventTab& e : Events) {
        if (!IsControl(e, 91) && !IsControl(e, 93)) continue;
        const TRevoiceClass c = state.channelClass[static_cast<std::size_t>(e[1] & 0x0F)];
        const bool reverb = e[2] == 91;
        if (c == TRevoiceClass::Drums)
            e[3] = reverb ? drumReverb : drumChorus;
        else if (c == TRevoiceClass::Bass)
            e[3] = reverb ? bassReverb : bassChorus;
    }
}

void TGMidi2::RemapVoices(const IniFile& settings, TRevoiceState& state) {
    if (!Loaded) return;
    auto& r = state.channels;
    for (TRevoiceChannel& c : r) c = TRevoiceChannel{};

    // Doubled parts: of the channels sharing a program, the loudest stays at
    // level 1 and the others take the level-2 voices.
    auto playing = [&](std::size_t ch) {
        // A channel counts as playing when it is not drums and has a mean note-on velocity above
        // 0.
        return state.channelClass[ch] != TRevoiceClass::Drums && state.meanVelocity[ch] > 0;
    };
    // The last channel needs no outer pass: every pair was already compared from its lower
    // channel.
    for (std::size_t i = 0; i < 15; ++i) {
        if (!playing(i)) continue;
        std::size_t best = i;
        bool doubled = false;
        for (std::size_t j = i + 1; j < 16; ++j) {
            if (!playing(j) || (state.channelVoice[j] & 0xFF) != (state.channelVoice[i] & 0xFF)) continue;
            // Channels 0, 3 and 5 sharing a program at velocities 80, 100 and 90 all drop to level
            // 2, then 3 returns to level 1; the pass from 3 keeps it there, and ties keep the
            // earlier channel.
            r[i].level = r[j].level = TRevoiceLevel::Level2;
            if (state.meanVelocity[j] > state.meanVelocity[best]) best = j;
            doubled = true;
        }
        if (doubled) r[best].level = TRevoiceLevel::Level1;
    }
    for (std::size_t ch = 0; ch < 16; ++ch)
        if (state.channelClass[ch] == TRevoiceClass::Drums)
            r[ch].level = ch == 9 ? TRevoiceLevel::DrumKit : TRevoiceLevel::None;

    const auto level1 = ReplacementTable(settings, "STOPIEN1");
    const auto level2 = ReplacementTable(settings, "STOPIEN2");
    const auto kits = ReplacementTable(settings, "DRUM");
    std::string text;  // the log text, loaded at the first change

    const int n = static_cast<int>(Events.size());
    // Positions of CC0 and CC32 are remembered per channel until the next program change, which is
    // where they are rewritten.
    for (int i = 0; i < n; ++i) {
        TEventTab& e = Events[static_cast<std::size_t>(i)];
        if (e.size() < 3 || e[1] < 0xB0 || e[1] > 0xCF) continue;
        const int ch = e[1] & 0x0F;
        TRevoiceChannel& c = r[static_cast<std::size_t>(ch)];
        if (IsControl(e, 0)) {
            c.cc0Index = i;
            c.oldVoice = (c.oldVoice & 0x00FFFF) | ((e[3] & 0xFF) << 16);
            continue;
        }
        if (IsControl(e, 32)) {
            c.cc32Index = i;
            c.oldVoice = (c.oldVoice & 0xFF00FF) | ((e[3] & 0xFF) << 8);
            continue;
        }
        if (!IsProgram(e)) continue;
        c.oldVoice = (c.oldVoice & 0xFFFF00) | (e[2] & 0xFF);
        c.newVoice = c.oldVoice;
        // Melodic replacements apply only to bank 0 or MSB 121 with LSB 0; drum kits only to bank
        // 0 or MSB 120 or 127 with LSB 0.
        const int bank = c.oldVoice >> 8;  // MSB * 256 + LSB
        const std::size_t program = static_cast<std::size_t>(e[2] & 0x7F);
        std::optional<uint32_t> replacement;
        if ((c.level == TRevoiceLevel::Level1 || c.level == TRevoiceLevel::Level2) &&
            (bank == 0 || bank == 121 * 256) && (e[2] & 0xFF) < 128)
            replacement = (c.level == TRevoiceLevel::Level1 ? level1 : level2)[program];
        else if (c.level == TRevoiceLevel::DrumKit && (bank == 0 || bank == 120 * 256 || bank == 127 * 256) &&
                 (e[2] & 0xFF) < 128)
            replacement = kits[program];
        // Without a replacement newVoice equals oldVoice and the record stays as it is.
        if (replacement) c.newVoice = static_cast<int32_t>(*replacement & 0xFFFFFF);

        const int newMsb = c.newVoice >> 16, newLsb = (c.newVoice >> 8) & 0xFF, newProgram = c.newVoice & 0xFF;
        // A new voice is written only when it differs and all three bytes fit a data byte.
        if (c.newVoice != c.oldVoice && newMsb < 0x80 && newLsb < 0x80 && newProgram < 0x80) {
            e[2] = newProgram;
            // The program is already replaced; the bank values, the volume factor and the log line
            // need both bank controllers since the previous program change.
            if (c.cc0Index >= 0 && c.cc32Index >= 0) {
                Events[static_cast<std::size_t>(c.cc0Index)][3] = newMsb;
                Events[static_cast<std::size_t>(c.cc32Index)][3] = newLsb;
                // The top byte is a signed percent: F6 gives -10 and a factor 0.9, 14 gives +20
                // and 1.2.
                const int volume = static_cast<int8_t>(static_cast<uint8_t>(*replacement >> 24));
                c.volumeFactor = static_cast<float>(1.0 + volume / 100.0);
                if (text.empty()) text = LoadText(LanguageBase + kVoiceChangedText);
                AddLog(FormatMessage(
                    text, {int64_t{c.oldVoice >> 16}, int64_t{(c.oldVoice >> 8) & 0xFF}, int64_t{c.oldVoice & 0xFF},
                           int64_t{newMsb}, int64_t{newLsb}, int64_t{newProgram}, int64_t{ch + 1}}));
            }
        }
        // Bank controllers that stood before one program change are not reused for the next one.
        c.cc0Index = c.cc32Index = -1;
    }

    // The last factor set on a channel scales every volume controller of that channel, including
    // those before its program change.
    for (TEventTab& e : Events) {
        if (!IsControl(e, 7)) continue;
        const float factor = r[static_cast<std::size_t>(e[1] & 0x0F)].volumeFactor;
        if (factor != 1.0f) e[3] = Clamp7(RoundHalfEven(static_cast<double>(e[3]) * static_cast<double>(factor)));
    }
}

}  // namespace sonaro
