// What the drum and note splitter and `sonaro-cli split` share: the keys a
// channel plays with their counts, the key templates, the free channels and
// the voice in force on each channel. The split itself is TMidi::SplitChannel.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "IniFile.h"
#include "MidiClass.h"

namespace sonaro {

// One key of a channel and the number of its note ons in the whole song.
struct TSplitKey {
    int key = 0;
    int count = 0;
    friend bool operator==(const TSplitKey&, const TSplitKey&) = default;
};

// The keys (0..127) the channel strikes anywhere in the song, highest first,
// each with its number of note ons as CollectNoteStats(-1, key, key) counts
// them. Empty for a channel outside 0..15 or a song not loaded. Reads the song
// only: no statistics or log lines are left behind.
std::vector<TSplitKey> SplitKeyTable(const TMidi& song, int channel);

// Channels 0..15 without a note on in the whole song, in channel order.
std::vector<int> FreeChannels(const TMidi& song);

// A template: its name and its key text, the part after "=" ("35,36,").
using TSplitTemplate = IniFile::Entry;

// The key numbers of a template's key text: runs of decimal digits, each ended
// by a non-digit. A run at the very end of the text has no end and is ignored.
// Numbers too large for a key come back as -1 (they select nothing).
std::vector<int> TemplateKeys(std::string_view keys);

// The built-in templates of a melodic channel: "------------" (no key) and
// "MegaVoice FX" (keys 96..127).
const std::vector<TSplitTemplate>& MelodicSplitTemplates();

// The templates offered for a channel: for a drum channel the lines of section
// DRUM of the system exclusive definitions, else the built-in ones.
std::vector<TSplitTemplate> SplitTemplates(bool drumChannel, const IniFile& sysexDefinitions);

// The keys of `table` a template's key text selects, in table order.
std::vector<int> TemplateSelection(const std::vector<TSplitKey>& table, std::string_view keys);

// A key list item: "[" key "] " and the name.
std::string SplitKeyLabel(int key, std::string_view name);
// A melodic channel's item: the key's note name ("[60] C3").
std::string NoteSplitKeyLabel(int key);

// The voice in force on a channel as the channels manager reads it: the bank
// (controllers 0 and 32) and program of its last program change; before any,
// bank 0/0 and program 0, except channel 10 whose bank MSB starts at 120.
struct TChannelVoice {
    int msb = 0;
    int lsb = 0;
    int program = 0;
    // False once a program change of the channel was made with bank 63/32.
    bool melodic = true;
    // A note on of the channel came before one of its program changes.
    bool lateProgram = false;
    friend bool operator==(const TChannelVoice&, const TChannelVoice&) = default;
};
std::array<TChannelVoice, 16> ChannelVoices(const TMidi& song);

// The splitter treats a channel as a drum channel when its bank holds drum
// kits (isDrumBank of the voice map) or it is not melodic.
inline bool IsDrumChannel(bool drumBank, bool melodic) {
    return drumBank || !melodic;
}

}  // namespace sonaro
