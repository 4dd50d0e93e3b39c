// TMidi: the editing level of the song. It adds the per-channel note statistics
// and the chord tables; the editing operations are built on this level.
#pragma once

#include <array>
#include <cstdint>

#include "RdzenClass.h"

namespace sonaro {

// Note balance, note ons, lowest velocity, velocity total (mean after
// collection), highest velocity, lowest key.
using TChannelStat = std::array<int32_t, 6>;

class TMidi : public TRdzen {
public:
    explicit TMidi(std::string programFolder = {});
    void ApplyLanguage(int languageBase) override;

    TChannelStat GetChannelStats(int channel) const;

    std::array<TChannelStat, 16> ChannelStats{};
    // Per root C..B, 22 pitch-class masks of the known chords.
    std::array<std::array<uint16_t, 22>, 12> ChordMasks{};
};

}  // namespace sonaro
