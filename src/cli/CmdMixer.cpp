// sonaro-cli mixer: the mixing console of one song as a table or JSON, and
// settings changed through it (--set), written as the console's Apply does.
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "Cli.h"
#include "Console.h"
#include "OpenSong.h"
#include "VoiceMap.h"

namespace sonaro::cli {

namespace {

using nlohmann::json;

constexpr std::array<const char*, 4> kLevelNames = {"volume", "reverb", "chorus", "effect4"};
constexpr std::array<const char*, 8> kDrumParamNames = {"cutoff", "resonance", "attack", "decay",
                                                        "pitch",  "pan",       "level",  "reverb"};

// One --set: the channel (0-based), what it names and the value.
struct Setting {
    int channel = 0;
    enum Kind { kBankMsb, kBankLsb, kProgram, kPan, kLevel, kSoundController, kDrum } kind = kBankMsb;
    int slot = 0;  // level, sound controller or drum parameter slot
    int key = 0;   // drum key
    float value = 0;
};

bool ParseWhole(std::string_view text, int& v) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, v);
    return first != last && *first != '-' && error == std::errc() && end == last;
}

// Digits with an optional fraction: "64", "64.5".
bool ParseDecimal(std::string_view text, float& v) {
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(whole) || (dot != std::string_view::npos && !digits(fraction))) return false;
    double d = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), d, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    v = static_cast<float>(d);
    return true;
}

template <std::size_t N>
int IndexOf(const std::array<const char*, N>& names, std::string_view name) {
    for (std::size_t k = 0; k < N; ++k)
        if (name == names[k]) return static_cast<int>(k);
    return -1;
}

int SoundControllerSlot(int number) {
    for (std::size_t k = 0; k < kSoundControllerNumbers.size(); ++k)
        if (kSoundControllerNumbers[k] == number) return static_cast<int>(k);
    return -1;
}

// "CH:FIELD=VALUE" -> setting, or the usage problem.
std::string ParseSetting(const std::string& text, Setting& s) {
    const std::size_t colon = text.find(':'), equals = text.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
        return "--set takes CH:FIELD=VALUE, not " + text;
    int channel = 0;
    if (!ParseWhole(std::string_view(text).substr(0, colon), channel) || channel < 1 || channel > 16)
        return "--set: the channel must be 1 to 16 in " + text;
    s.channel = channel - 1;
    const std::string field = text.substr(colon + 1, equals - colon - 1);
    const std::string_view value = std::string_view(text).substr(equals + 1);

    bool decimal = false;
    if (field == "bankMsb") {
        s.kind = Setting::kBankMsb;
    } else if (field == "bankLsb") {
        s.kind = Setting::kBankLsb;
    } else if (field == "program") {
        s.kind = Setting::kProgram;
    } else if (field == "pan") {
        s.kind = Setting::kPan;
    } else if (const int level = IndexOf(kLevelNames, field); level >= 0) {
        s.kind = Setting::kLevel;
        s.slot = level;
        decimal = true;
    } else if (field.size() == 4 && field.compare(0, 2, "cc") == 0) {
        int number = 0;
        const int slot = ParseWhole(std::string_view(field).substr(2), number) ? SoundControllerSlot(number) : -1;
        if (slot < 0) return "--set: unknown field " + field;
        s.kind = Setting::kSoundController;
        s.slot = slot;
    } else if (field.compare(0, 3, "key") == 0 && field.find('.') != std::string::npos) {
        const std::size_t dot = field.find('.');
        int key = 0;
        const int param = IndexOf(kDrumParamNames, std::string_view(field).substr(dot + 1));
        if (!ParseWhole(std::string_view(field).substr(3, dot - 3), key) || key > 127 || param < 0)
            return "--set: unknown field " + field;
        if (s.channel != kDrumChannel) return "--set: drum keys belong to channel 10, not " + text;
        s.kind = Setting::kDrum;
        s.key = key;
        s.slot = param;
    } else {
        return "--set: unknown field " + field;
    }

    if (decimal) {
        if (!ParseDecimal(value, s.value) || s.value > 127.0f) return "--set: " + field + " takes 0 to 127";
    } else {
        int v = 0;
        if (!ParseWhole(value, v) || v > 127) return "--set: " + field + " takes a whole number 0 to 127";
        s.value = static_cast<float>(v);
    }
    return {};
}

void Put(TConsoleModel& model, const Setting& s) {
    TChannelMix& m = model.ChannelMix[static_cast<std::size_t>(s.channel)];
    const auto byte = static_cast<uint8_t>(s.value);
    const std::size_t slot = static_cast<std::size_t>(s.slot);
    switch (s.kind) {
        case Setting::kBankMsb:
            m.BankMsb = byte;
            break;
        case Setting::kBankLsb:
            m.BankLsb = byte;
            break;
        case Setting::kProgram:
            m.Program = byte;
            break;
        case Setting::kPan:
            m.Pan = byte;
            break;
        case Setting::kLevel:
            m.Levels[slot] = s.value;
            break;
        case Setting::kSoundController:
            m.SoundControllers[slot] = byte;
            break;
        case Setting::kDrum:
            model.DrumKeySettings[static_cast<std::size_t>(s.key)].Values[slot] = byte;
            break;
    }
}

// Lowest and highest key of a note range word, none when lowest is above highest.
std::optional<std::pair<int, int>> KeySpan(uint16_t word) {
    const int lowest = word & 0xFF, highest = word >> 8;
    if (lowest > highest) return std::nullopt;
    return std::make_pair(lowest, highest);
}

json ModelJson(const TConsoleModel& model) {
    json channels = json::array();
    for (std::size_t c = 0; c < 16; ++c) {
        const TChannelMix& m = model.ChannelMix[c];
        json events = {
            {"bankMsb", m.BankMsbEvent}, {"bankLsb", m.BankLsbEvent}, {"program", m.ProgramEvent}, {"pan", m.PanEvent}};
        for (std::size_t k = 0; k < 4; ++k) events[kLevelNames[k]] = m.LevelEvents[k];
        events["soundControllers"] = m.SoundControllerEvents;
        json ch = {{"channel", c + 1},
                   {"firstNote", model.FirstNoteIndex[c]},
                   {"voiceChangesLater", m.VoiceChangesLater},
                   {"bankMsb", m.BankMsb},
                   {"bankLsb", m.BankLsb},
                   {"program", m.Program},
                   {"pan", m.Pan}};
        for (std::size_t k = 0; k < 4; ++k) ch[kLevelNames[k]] = m.Levels[k];
        ch["soundControllers"] = m.SoundControllers;
        const auto span = KeySpan(m.NoteRange);
        ch["noteRange"] = span ? json::array({span->first, span->second}) : json(nullptr);
        ch["events"] = std::move(events);
        channels.push_back(std::move(ch));
    }
    json drums = json::array();
    for (std::size_t key = 0; key < 128; ++key) {
        const TDrumKeySetting& d = model.DrumKeySettings[key];
        drums.push_back({{"key", key}, {"values", d.Values}, {"events", d.Events}});
    }
    return {{"channels", std::move(channels)}, {"drumKeys", std::move(drums)}};
}

// A level as the console shows it: whole numbers without a fraction.
std::string LevelText(float v) {
    char buf[32];
    if (std::nearbyint(v) == v)
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    else
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

void PrintTable(TGMidi2& song, const TConsoleModel& model, const VoiceMap& voices) {
    song.CollectNoteStats(-1, 0, 127);
    std::printf("%-3s %-24s %-11s %5s %4s %5s %5s %5s %-31s %-9s %6s %s\n", "ch", "voice", "bank:prog", "vol", "pan",
                "rev", "cho", "fx4", "cc71 72 73 74 75 77 76 78", "range", "notes", "velocity min/avg/max");
    for (std::size_t c = 0; c < 16; ++c) {
        const TChannelMix& m = model.ChannelMix[c];
        char numbers[16];
        std::snprintf(numbers, sizeof numbers, "%d:%d:%d", m.BankMsb, m.BankLsb, m.Program);
        std::string voice = voices.voiceName(m.BankMsb, m.BankLsb, m.Program, numbers);
        // The drum channel plays a kit wherever the definition names one.
        if (c == kDrumChannel) {
            const std::string kit = voices.drumKitOf(m.BankMsb, m.BankLsb, m.Program);
            if (kit != "X") voice = kit;
        }
        if (m.VoiceChangesLater) voice += " *";
        std::string sc;
        for (int32_t v : m.SoundControllers) sc += (sc.empty() ? "" : " ") + std::to_string(v);
        const auto span = KeySpan(m.NoteRange);
        const std::string range = span ? NoteName(span->first) + "-" + NoteName(span->second) : "-";
        const TChannelStat st = song.GetChannelStats(static_cast<int>(c));
        std::string velocity = "-";
        if (st[1] > 0) velocity = std::to_string(st[2]) + "/" + std::to_string(st[3]) + "/" + std::to_string(st[4]);
        std::printf("%-3zu %-24s %-11s %5s %4d %5s %5s %5s %-31s %-9s %6d %s\n", c + 1, voice.c_str(), numbers,
                    LevelText(m.Levels[kLevelVolume]).c_str(), m.Pan, LevelText(m.Levels[kLevelReverb]).c_str(),
                    LevelText(m.Levels[kLevelChorus]).c_str(), LevelText(m.Levels[kLevelEffect4]).c_str(), sc.c_str(),
                    range.c_str(), st[1], velocity.c_str());
    }
    for (const TChannelMix& m : model.ChannelMix) {
        if (!m.VoiceChangesLater) continue;
        std::printf("(* the voice changes after the first note)\n");
        break;
    }
    bool header = false;
    for (std::size_t key = 0; key < 128; ++key) {
        const TDrumKeySetting& d = model.DrumKeySettings[key];
        if (d.Values == kDrumParamDefaults) continue;
        if (!header) {
            std::printf("\ndrum keys (channel 10): cutoff resonance attack decay pitch pan level reverb\n");
            header = true;
        }
        std::string values;
        for (uint8_t v : d.Values) values += " " + (v >= kDrumNotSet ? std::string("-") : std::to_string(v));
        std::printf("%-4zu %-4s%s\n", key, NoteName(static_cast<int>(key)).c_str(), values.c_str());
    }
}

}  // namespace

int CmdMixer(const Context& ctx) {
    std::vector<Setting> settings;
    std::vector<std::string> rest;
    bool asJson = false;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--json") {
            asJson = true;
        } else if (a == "--set") {
            if (i + 1 >= ctx.args.size()) return Usage("--set needs CH:FIELD=VALUE");
            Setting s;
            const std::string problem = ParseSetting(ctx.args[++i], s);
            if (!problem.empty()) return Usage(problem);
            settings.push_back(s);
        } else {
            rest.push_back(a);
        }
    }

    if (settings.empty()) {
        if (rest.size() != 1 || rest[0].empty() || rest[0][0] == '-')
            return Usage("mixer takes one file (and --json), or --set with -o FILE or --in-place");
        auto song = NewSong(ctx);
        OpenSong(*song, rest[0]);
        if (const std::string why = ReadingFailure(*song); !why.empty()) {
            std::fprintf(stderr, "sonaro-cli: %s\n", why.c_str());
            return 1;
        }
        TConsoleModel model;
        model.ReadConsoleModel(*song);
        model.ReadNoteRanges(*song);
        if (asJson) {
            std::printf("%s\n", ModelJson(model).dump(2).c_str());
        } else {
            VoiceMap voices;
            voices.Open(ctx.programFolder);
            PrintTable(*song, model, voices);
        }
        return 0;
    }

    if (asJson) return Usage("--json only prints; it does not go with --set");
    BatchOptions options;
    const std::string problem = ParseBatchOptions(rest, {}, {}, options);
    if (!problem.empty()) return Usage(problem);
    if (!options.outDir.empty()) return Usage("mixer writes one file: -o FILE or --in-place");
    if (options.inputs.size() != 1) return Usage("mixer takes one file");
    return RunEditBatch(ctx, options, [&settings](TMidi& song, std::string&) {
        TConsoleModel model;
        model.ReadConsoleModel(song);
        for (const Setting& s : settings) Put(model, s);
        model.ApplyConsole(song);
        return true;
    });
}

}  // namespace sonaro::cli
