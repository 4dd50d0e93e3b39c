/*
 * Gathers what the splitter needs from a loaded song. It produces the note-on count of each key of
 * one channel, the channels with no note on, the key selections of template texts, list labels and
 * each channel's voice. Both song walks stop before the last record and only read the song.
 * Templates come from section DRUM of an IniFile or from a built-in list made once.
 * TemplateSelection filters a SplitKeyTable result through TemplateKeys.
 */
#include "ChannelSplit.h"

#include <algorithm>

#include "ChannelManager.h"

namespace sonaro {

std::vector<TSplitKey> SplitKeyTable(const TMidi& song, int channel) {
    std::vector<TSplitKey> table;
    if (!song.Loaded || channel < 0 || channel > 15) return table;
    std::array<int, 128> count{};
    // The End of Track is not walked, as the statistics do not walk it.
    for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        // Keys outside 0..127 are skipped so that they cannot index past the table.
        if (IsNoteOn(e) && (e[1] & 0x0F) == channel && e[2] >= 0 && e[2] <= 127)
            ++count[static_cast<std::size_t>(e[2])];
    }
    // Walking down from 127 puts the highest key first; keys with no note on are left out.
    for (int key = 127; key >= 0; --key)
        if (count[static_cast<std::size_t>(key)] > 0) table.push_back({key, count[static_cast<std::size_t>(key)]});
    return table;
}

std::vector<int> FreeChannels(const TMidi& song) {
    std::array<bool, 16> used{};
    // When the song is not loaded, nothing is marked, so all 16 channels come back free.
    if (song.Loaded)
        for (std::size_t i = 0; i + 1 < song.Events.size(); ++i)
            if (IsNoteOn(song.Events[i])) used[static_cast<std::size_t>(song.Events[i][1] & 0x0F)] = true;
    std::vector<int> free;
    for (int ch = 0; ch < 16; ++ch)
        if (!used[static_cast<std::size_t>(ch)]) free.push_back(ch);
    return free;
}

std::vector<int> TemplateKeys(std::string_view keys) {
    std::vector<int> result;
    long long value = 0;
    bool inRun = false;
    for (char c : keys) {
        if (c >= '0' && c <= '9') {
            // Saturates: a run this long names no key anyway.
            value = std::min(value * 10 + (c - '0'), 1000000LL);
            inRun = true;
        } else if (inRun) {
            // Example: "35,36,4000," gives 35, 36, -1.
            result.push_back(value <= 127 ? static_cast<int>(value) : -1);
            value = 0;
            inRun = false;
        }
    }
    return result;
}

const std::vector<TSplitTemplate>& MelodicSplitTemplates() {
    // Built once, on the first call. The mega text runs "96,...,127," with a closing comma, so
    // that its last key ends a run too.
    static const std::vector<TSplitTemplate> templates = [] {
        std::string mega;
        for (int key = 96; key <= 127; ++key) mega += std::to_string(key) + ",";
        // "," holds no digits, so the first template selects no key.
        return std::vector<TSplitTemplate>{{"------------", ","}, {"MegaVoice FX", mega}};
    }();
    return templates;
}

std::vector<TSplitTemplate> SplitTemplates(bool drumChannel, const IniFile& sysexDefinitions) {
    if (drumChannel) return sysexDefinitions.SectionValues("DRUM");
    return MelodicSplitTemplates();
}

std::vector<int> TemplateSelection(const std::vector<TSplitKey>& table, std::string_view keys) {
    std::array<bool, 128> chosen{};
    for (int key : TemplateKeys(keys))
        if (key >= 0) chosen[static_cast<std::size_t>(key)] = true;
    std::vector<int> selected;
    for (const TSplitKey& k : table)
        if (k.key >= 0 && k.key <= 127 && chosen[static_cast<std::size_t>(k.key)]) selected.push_back(k.key);
    return selected;
}

std::string SplitKeyLabel(int key, std::string_view name) {
    return "[" + std::to_string(key) + "] " + std::string(name);
}

std::string NoteSplitKeyLabel(int key) {
    return SplitKeyLabel(key, NoteName(key));
}

std::array<TChannelVoice, 16> ChannelVoices(const TMidi& song) {
    // The channels manager's records: the CLI and the windows decide alike.
    const TChannelRecords records = ReadChannelRecords(song);
    std::array<TChannelVoice, 16> voices{};
    for (std::size_t c = 0; c < voices.size(); ++c) {
        const TChannelRecord& r = records[c];
        voices[c] = {r.BankMsb, r.BankLsb, r.Program, r.Melodic, r.LateProgramChange};
    }
    return voices;
}

}  // namespace sonaro
