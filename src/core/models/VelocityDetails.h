// The per-key model of the velocity/pitch editor: the velocity range found in
// the song for each key of one channel and for the whole channel, the target
// ranges and transpositions the user sets, the rules of the two linked bars,
// and the step that applies everything through the note range tools.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MidiClass.h"

namespace sonaro {

inline constexpr uint8_t kNoKey = 255;

struct VelocityKeyRecord {
    uint8_t Key = kNoKey;
    int32_t Lowest = 127;  // measured
    int32_t Highest = 0;
    int32_t Mean = 64;
    int8_t Transposition = 0;
    int32_t NewLowest = 127;  // the target range
    int32_t NewHighest = 0;
};

struct VelocityChannelRecord {
    int32_t NoteOns = 0;
    int32_t Lowest = 127;
    int32_t Highest = 0;
    int32_t Mean = 64;
    int32_t NewLowest = 127;
    int32_t NewHighest = 0;
    int8_t Transposition = 0;
};

struct VelocityPitchDetails {
    // One record per key with note ons, highest key first; the rest hold kNoKey.
    std::array<VelocityKeyRecord, 128> KeyDetails{};
    VelocityChannelRecord Channel;
    float MeanRatio = 0;
    int LinkGap = 0;  // MinBar position - MaxBar position while linked
    std::vector<uint8_t> Layers;
    std::string Kit, BaseKit;

    // The records in use (they come first).
    int KeyCount() const;
};

// The velocity ranges of every key of `channel` with note ons, and of the
// channel. Leaves the song's ChannelStats as CollectNoteStats(-1, 0, 127) does.
VelocityPitchDetails LoadKeyDetails(TMidi& song, int channel);

// (mean - lowest) / (highest - lowest); when lowest >= highest, 1 for a key
// and 0 for the channel.
float MeanRatioOf(int32_t mean, int32_t lowest, int32_t highest, bool forKey);

// The mean velocity the new range gives: new lowest plus the ratio of its span
// (half of it when the ratio is 0), rounded halves to even.
int MeanLabel(int newLowest, int newHighest, float meanRatio);

// Bar positions -126..0 stand for velocities 127..1.
inline constexpr int kBarTop = -126;
inline constexpr int kBarBottom = 0;
inline int VelocityOfPosition(int position) {
    return 1 - position;
}
inline int PositionOfVelocity(int velocity) {
    return 1 - velocity;
}

enum class TVelocityBar { Lowest, Highest };

struct BarPositions {
    int Min = 0;  // MinBar: the new lowest velocity
    int Max = 0;  // MaxBar: the new highest velocity
    friend bool operator==(const BarPositions&, const BarPositions&) = default;
};

// Both bar positions after the user moved one of them to `position`. Linked,
// the other follows at `gap` (Min - Max), and the moved one is held back where
// the other would leave the scale; unlinked, the lowest never passes the
// highest: the moved bar pulls the other along.
BarPositions MoveBar(TVelocityBar moved, int position, BarPositions current, bool linked, int gap);

// A key may be transposed by `transposition` when it stays a key.
bool TranspositionAllowed(int key, int transposition);

// True when Execute would change something in the given mode.
bool HasWork(const VelocityPitchDetails& d, bool keyByKey);
// True when any record or the channel has a target that differs from what was
// measured, or a transposition.
bool HasUnappliedChanges(const VelocityPitchDetails& d);

// Execute: key by key, ScaleVelocity for each key whose range was changed and
// one TransposeSelective for the transposed keys; for the whole channel, one
// ScaleVelocity and one TransposeSection. True when a tool was run.
bool ApplyVelocityDetails(TMidi& song, const VelocityPitchDetails& d, int channel, bool keyByKey);

// One band of the layer drawing: from Top down to Bottom in a box 254 pixels
// high, filled with green `Shade` (0 light .. 11 dark), labelled `Bound`.
struct LayerBand {
    int Top = 0;
    int Bottom = 0;
    int Shade = 0;
    int Bound = 0;
    friend bool operator==(const LayerBand&, const LayerBand&) = default;
};
inline constexpr int kLayerBoxHeight = 254;
std::vector<LayerBand> LayerBands(const std::vector<uint8_t>& layers);

}  // namespace sonaro
