// What the channels manager reads from the song in one walk: per channel the
// voice in force after its last program change, whether a program change comes
// after the channel's first note, the key span and the pitch classes of its
// note ons; and the transposition of chord events.
#pragma once

#include <array>
#include <cstdint>

#include "MidiClass.h"

namespace sonaro {

// Pending transpositions: one per channel, then one for the chord events.
inline constexpr int kChordPending = 16;
using TPendingShifts = std::array<int, 17>;

struct TChannelRecord {
    int BankMsb = 0;
    int BankLsb = 0;
    int Program = 0;
    // A note on of the channel came before one of its program changes.
    bool LateProgramChange = false;
    // False once a program change is made with bank 63/32.
    bool Melodic = true;
    // The voice is a drum kit (IsDrumVoice at the last program change);
    // channel 10 starts as one.
    bool Drum = false;
    // Note ons with velocity 1 or more.
    int NoteOns = 0;
    // Highest key * 256 + lowest key of those note ons, as
    // TransposeSection(-1, channel, 127, 0, 0) answers; 127 when there are none.
    int KeySpan = 127;
    // Bit p set when a note on has pitch class p (0 = C).
    uint16_t PitchClasses = 0;
    friend bool operator==(const TChannelRecord&, const TChannelRecord&) = default;
};
using TChannelRecords = std::array<TChannelRecord, 16>;

// One walk over the whole list. Before any program change the voice is 0-0-0,
// except channel 10 whose bank MSB starts at 120.
TChannelRecords ReadChannelRecords(const TMidi& song);

// Distinct black-key pitch classes (C#, D#, F#, G#, A#) among `pitchClasses`
// once each is moved by `pending` semitones.
int BlackKeyCount(uint16_t pitchClasses, int pending);

// The keys TransposeSection may take when moving a channel of `keySpan` by
// `pending`: the notes that would leave 0..127 stay where they are (Partial).
struct TTransposeLimits {
    int High = 127;
    int Low = 0;
    bool Partial = false;
    friend bool operator==(const TTransposeLimits&, const TTransposeLimits&) = default;
};
TTransposeLimits TransposeLimits(int keySpan, int pending);

// A chord's bass or root moved by `interval` (-12..12) and brought back into 0..11.
int32_t ShiftChordPitch(int32_t pitch, int interval);
// Moves the bass and root of every chord event by `interval`; returns how many
// events changed.
int TransposeChordEvents(TMidi& song, int interval);

}  // namespace sonaro
