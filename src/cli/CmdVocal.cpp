// sonaro-cli chord-names, chord-notes, remove-modulators, legato and glue: the
// vocal harmony creator's operations over whole songs.
#include <charconv>
#include <climits>
#include <optional>

#include "Cli.h"
#include "VocalHarmony.h"

namespace sonaro::cli {

namespace {

// A whole decimal number in lo..hi, nothing else.
std::optional<int> WholeNumber(const std::string& text, int lo, int hi) {
    int v = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, v);
    if (text.empty() || error != std::errc() || end != last || v < lo || v > hi) return std::nullopt;
    return v;
}

// A channel option N (1..16) as a channel index; the problem text when it is wrong.
std::string ChannelOption(const BatchOptions& o, const std::string& name, int& channel) {
    const auto given = o.extra.find(name);
    if (given == o.extra.end()) return "needs " + name + " N (1-16)";
    const auto v = WholeNumber(given->second, 1, 16);
    if (!v) return name + " takes a channel number from 1 to 16";
    channel = *v - 1;
    return {};
}

// "1,2,5": the channel mask; nullopt when an item is not a channel 1..16 or
// the list is empty.
std::optional<uint16_t> ChannelList(const std::string& text) {
    uint16_t mask = 0;
    std::string item;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        if (k < text.size() && text[k] != ',') {
            item += text[k];
            continue;
        }
        if (item.empty()) continue;
        const auto v = WholeNumber(item, 1, 16);
        if (!v) return std::nullopt;
        mask = static_cast<uint16_t>(mask | (1u << (*v - 1)));
        item.clear();
    }
    if (mask == 0) return std::nullopt;
    return mask;
}

// The options of a command on one channel (--channel N) with its own extras.
int OneChannelCommand(const Context& ctx, const std::string& name, const std::vector<std::string>& valued,
                      const std::vector<std::string>& flags, BatchOptions& options, int& channel) {
    const std::string problem = ParseBatchOptions(ctx.args, valued, flags, options);
    if (!problem.empty()) return Usage(name + ": " + problem);
    if (std::string p = ChannelOption(options, "--channel", channel); !p.empty()) return Usage(name + " " + p);
    return -1;
}

}  // namespace

int CmdChordNames(const Context& ctx) {
    BatchOptions options;
    const std::string problem = ParseBatchOptions(ctx.args, {"--channels"}, {"--auto", "--replace"}, options);
    if (!problem.empty()) return Usage("chord-names: " + problem);
    const auto channels = options.extra.find("--channels");
    const bool autoChoice = options.extra.count("--auto") > 0;
    if ((channels != options.extra.end()) == autoChoice)
        return Usage("chord-names needs --channels N[,N...] or --auto");
    uint16_t given = 0;
    if (!autoChoice) {
        const auto mask = ChannelList(channels->second);
        if (!mask) return Usage("chord-names: --channels takes channel numbers from 1 to 16: " + channels->second);
        given = *mask;
    }
    const bool replace = options.extra.count("--replace") > 0;
    return RunBatch(ctx, options, [&](TGMidi2& song, std::string&) {
        uint16_t mask = given;
        if (autoChoice) {
            // As the creator's "Auto": the melodic channels, narrowed to those
            // that give the most chord changes.
            mask = MelodicChannels(song);
            song.ChooseChordChannels(mask);
        }
        if (replace) DeleteAllChordEvents(song);
        song.ChordNamesFromNotes(mask);
        return true;
    });
}

int CmdChordNotes(const Context& ctx) {
    BatchOptions options;
    const std::string problem = ParseBatchOptions(ctx.args, {"--to"}, {}, options);
    if (!problem.empty()) return Usage("chord-notes: " + problem);
    int target = 0;
    if (std::string p = ChannelOption(options, "--to", target); !p.empty()) return Usage("chord-notes " + p);
    return RunBatch(ctx, options, [target](TGMidi2& song, std::string&) {
        song.NotesFromChordNames(target);
        return true;
    });
}

int CmdRemoveModulators(const Context& ctx) {
    BatchOptions options;
    int channel = 0;
    if (int rc = OneChannelCommand(ctx, "remove-modulators", {"--channel"}, {}, options, channel); rc >= 0) return rc;
    return RunBatch(ctx, options, [channel](TGMidi2& song, std::string&) {
        song.RemoveModulators(channel);
        return true;
    });
}

int CmdLegato(const Context& ctx) {
    BatchOptions options;
    int channel = 0;
    if (int rc = OneChannelCommand(ctx, "legato", {"--channel", "--pause"}, {"--extend"}, options, channel); rc >= 0)
        return rc;
    std::optional<int> pause;
    if (const auto given = options.extra.find("--pause"); given != options.extra.end()) {
        pause = WholeNumber(given->second, 1, INT_MAX);
        if (!pause) return Usage("legato: --pause takes a positive whole number of ticks: " + given->second);
    }
    const bool extend = options.extra.count("--extend") > 0;
    return RunEditBatch(ctx, options, [&](TMidi& song, std::string&) {
        // The creator's default: a quarter note times two.
        VocalLegato(song, channel, pause ? *pause : PauseThreshold(song.Ppqn, 3, 2), extend);
        return true;
    });
}

int CmdGlue(const Context& ctx) {
    BatchOptions options;
    int channel = 0;
    if (int rc = OneChannelCommand(ctx, "glue", {"--channel"}, {}, options, channel); rc >= 0) return rc;
    return RunEditBatch(ctx, options, [channel](TMidi& song, std::string&) {
        VocalGlue(song, channel);
        return true;
    });
}

}  // namespace sonaro::cli
