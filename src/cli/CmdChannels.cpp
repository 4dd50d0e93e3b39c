// sonaro-cli split and sonaro-cli channel: the channels manager's whole-channel
// operations and the drum and note splitter, over the whole song.
#include <charconv>
#include <cstdio>
#include <optional>

#include "ChannelSplit.h"
#include "Cli.h"
#include "VoiceMap.h"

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

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    for (char c : text) {
        if (c == ',') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

// --channel N (1..16) as a channel index; the problem text when it is wrong.
std::string ChannelOption(const BatchOptions& o, const std::string& name, int& channel) {
    const auto given = o.extra.find(name);
    if (given == o.extra.end()) return "needs " + name + " N (1-16)";
    const auto v = WholeNumber(given->second, 1, 16);
    if (!v) return name + " takes a channel number from 1 to 16";
    channel = *v - 1;
    return {};
}

const TSplitTemplate* FindTemplate(const std::vector<TSplitTemplate>& list, const std::string& name) {
    for (const TSplitTemplate& t : list)
        if (EqualsNoCase(t.first, name)) return &t;
    return nullptr;
}

bool MergeOption(const std::string& name, TMergeOptions& o) {
    if (name == "notes")
        o.notes = true;
    else if (name == "pitchbend")
        o.pitchBend = true;
    else if (name == "modulation")
        o.modulation = true;
    else if (name == "breath")
        o.breath = true;
    else if (name == "controllers")
        o.otherControllers = true;
    else if (name == "channelpressure")
        o.channelPressure = true;
    else if (name == "polypressure")
        o.polyPressure = true;
    else
        return false;
    return true;
}

}  // namespace

int CmdSplit(const Context& ctx) {
    BatchOptions options;
    const std::string problem = ParseBatchOptions(ctx.args, {"--channel", "--keys", "--template", "--to"}, {}, options);
    if (!problem.empty()) return Usage(problem);
    int channel = 0, target = 0;
    if (std::string p = ChannelOption(options, "--channel", channel); !p.empty()) return Usage("split " + p);
    if (std::string p = ChannelOption(options, "--to", target); !p.empty()) return Usage("split " + p);
    if (channel == target) return Usage("split: --to must name another channel than --channel");
    const auto keysGiven = options.extra.find("--keys");
    const auto templateGiven = options.extra.find("--template");
    const bool byKeys = keysGiven != options.extra.end();
    if (byKeys == (templateGiven != options.extra.end())) return Usage("split needs --keys K,K,... or --template NAME");

    std::vector<int> keys;
    std::string templateName;
    IniFile sysex;
    if (byKeys) {
        for (const std::string& item : SplitList(keysGiven->second)) {
            const auto key = WholeNumber(item, 0, 127);
            if (!key) return Usage("split: --keys takes key numbers from 0 to 127: " + item);
            keys.push_back(*key);
        }
        if (keys.empty()) return Usage("split: --keys needs at least one key");
    } else {
        templateName = templateGiven->second;
        sysex.Open(ctx.programFolder + "defsysex.ini");
        if (!FindTemplate(SplitTemplates(true, sysex), templateName) &&
            !FindTemplate(MelodicSplitTemplates(), templateName))
            return Usage("split: unknown template " + templateName);
    }

    return RunEditBatch(ctx, options, [&](TMidi& song, std::string& reason) {
        std::vector<int> chosen = keys;
        if (!byKeys) {
            // The splitter's choice: the drum templates for a drum channel, and
            // of the template's keys only those the channel plays.
            const TChannelVoice voice = ChannelVoices(song)[static_cast<std::size_t>(channel)];
            const bool drum = IsDrumChannel(isDrumBank(voice.msb), voice.melodic);
            const std::vector<TSplitTemplate> offered = SplitTemplates(drum, sysex);
            const TSplitTemplate* t = FindTemplate(offered, templateName);
            if (!t) {
                reason = "template " + templateName + " is not offered for the " + (drum ? "drum" : "melodic") +
                         " channel " + std::to_string(channel + 1);
                return false;
            }
            chosen = TemplateSelection(SplitKeyTable(song, channel), t->second);
            if (chosen.empty()) {
                std::fprintf(stderr, "sonaro-cli: channel %d plays none of the keys of template %s: nothing split\n",
                             channel + 1, t->first.c_str());
                return true;
            }
        }
        song.SplitChannel(-1, channel, chosen, target);
        return true;
    });
}

int CmdChannel(const Context& ctx) {
    if (ctx.args.empty()) return Usage("channel needs copy, move, merge or remove");
    const std::string action = ctx.args[0];
    if (action != "copy" && action != "move" && action != "merge" && action != "remove")
        return Usage("channel needs copy, move, merge or remove, not " + action);
    const bool merge = action == "merge", remove = action == "remove";
    std::vector<std::string> valued{"--channel"};
    if (!remove) valued.push_back("--to");
    if (merge) valued.push_back("--with");
    BatchOptions options;
    const std::string problem =
        ParseBatchOptions(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()), valued, {}, options);
    if (!problem.empty()) return Usage("channel " + action + ": " + problem);
    int channel = 0, target = 0;
    if (std::string p = ChannelOption(options, "--channel", channel); !p.empty())
        return Usage("channel " + action + " " + p);
    if (!remove) {
        if (std::string p = ChannelOption(options, "--to", target); !p.empty())
            return Usage("channel " + action + " " + p);
        if (channel == target) return Usage("channel " + action + ": --to must name another channel than --channel");
    }
    // The merge menu starts with only the notes checked; part system exclusive
    // messages are never carried.
    TMergeOptions with;
    with.notes = true;
    if (const auto given = options.extra.find("--with"); given != options.extra.end()) {
        with = {};
        for (const std::string& item : SplitList(given->second))
            if (!MergeOption(item, with))
                return Usage(
                    "channel merge: --with takes notes, pitchbend, modulation, breath, controllers, "
                    "channelpressure, polypressure: " +
                    item);
    }

    return RunEditBatch(ctx, options, [&](TMidi& song, std::string&) {
        if (action == "copy")
            song.CopyChannel(-1, channel, target);
        else if (action == "move")
            song.MoveChannel(-1, channel, target);
        else if (merge)
            song.MergeChannel(-1, channel, with, target);
        else
            song.RemoveChannel(-1, channel);
        return true;
    });
}

}  // namespace sonaro::cli
