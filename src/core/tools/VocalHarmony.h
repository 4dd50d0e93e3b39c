// What the vocal harmony creator reads from a song: the vocal channel's
// voice, bends, pressures and modulation, the melodic channels, the chord
// events and their pitch classes. Plain reads; the song operations live in
// TGMidi2.
#pragma once

#include <cstdint>
#include <optional>

#include "GM2Class.h"

namespace sonaro {

// The vocal channel as the walk over every record except the last sees it.
struct TVocalAnalysis {
    // The voice in force before the channel's first note: bank MSB and LSB
    // from controllers 0 and 32, program from the program change; -1 where
    // none came before that note.
    int msb = -1, lsb = -1, program = -1;
    // Smallest and largest pitch bend value (-8192..8191); both start at 0.
    int pitchMin = 0, pitchMax = 0;
    int polyPressureMax = 0, channelPressureMax = 0;
    // A controller 1, 2, 76, 77 or 78 anywhere on the channel.
    bool modulation = false;
    // Note ons with a velocity above 0.
    int noteOns = 0;
    // Poly and channel after touch events of the channel, whatever their values.
    int pressureEvents = 0;
    // Something RemoveModulators would delete: an after touch of value 0 is
    // removed as well, so the events are counted, not their values.
    bool CanRemove() const { return modulation || pressureEvents > 0; }
    friend bool operator==(const TVocalAnalysis&, const TVocalAnalysis&) = default;
};
TVocalAnalysis AnalyseVocalChannel(const TMidi& song, int channel);

// The legato pause threshold in ticks: a note value 1..5 (a sixteenth, an
// eighth, a quarter, a half, a whole note) times the multiplier 1..10.
int PauseThreshold(int ppqn, int noteValue, int multiplier);

// The dialog's legato and gluing of one channel over the whole song.
void VocalLegato(TMidi& song, int channel, int pauseTicks, bool extend);
void VocalGlue(TMidi& song, int channel);

// Whether a program change made with bank MSB `bankMsb` gives channel
// `channel` (0..15) a drum kit: a drum bank does on every channel, and channel
// 10 plays drums unless a melodic bank is chosen for it. Bank 0 there is the
// General MIDI default, which chooses no melodic bank. The one rule of the
// vocal harmony creator, the channels manager and their batch commands.
bool IsDrumVoice(int channel, int bankMsb);

// Channels whose voice is not from a drum bank (bit n = channel n), as their
// program changes before their first note tell. Channel 10 starts on the drum
// bank, so it counts only when a melodic bank is chosen before its program.
uint16_t MelodicChannels(const TMidi& song);

// Sequencer-specific chord records: the program's own (0x42 0x60 0x08) and
// the two Yamaha kinds (0x43 0x7B 0x01, 0x43 0x73 0x09), seven data bytes each.
int CountChordNameEvents(const TMidi& song);
// The pitch classes of such a record; nullopt when it names no known chord.
std::optional<uint16_t> ChordMaskOfRecord(const TMidi& song, const TEventTab& record);
// True when the song holds one of the program's own chord events.
bool HasChordEvents(const TMidi& song);
// Deletes every one of the program's own chord events.
void DeleteAllChordEvents(TMidi& song);

}  // namespace sonaro
