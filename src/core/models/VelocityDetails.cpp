/*
 * Builds and applies the velocity/pitch editor's model for one channel. LoadKeyDetails measures
 * each key's velocity range in one walk, takes the channel figures from CollectNoteStats, and
 * copies the measured ranges into the target fields. MoveBar and MeanLabel follow the user's
 * edits, HasWork compares targets with what was measured, and ApplyVelocityDetails passes changed
 * ranges and transpositions to the song's note range tools.
 */
#include "VelocityDetails.h"

#include <algorithm>

namespace sonaro {

// Counts records from the front up to the first kNoKey, so the records in use must be packed at
// the start; a full array gives 128.
int VelocityPitchDetails::KeyCount() const {
    int n = 0;
    while (n < 128 && KeyDetails[static_cast<std::size_t>(n)].Key != kNoKey) ++n;
    return n;
}

VelocityPitchDetails LoadKeyDetails(TMidi& song, int channel) {
    VelocityPitchDetails d;
    // An unloaded song or a channel outside 0..15 gives the default model, with no key records.
    if (!song.Loaded || channel < 0 || channel > 15) return d;

    // One walk for all keys instead of CollectNoteStats per key: the same
    // figures (every non-zero velocity counts, as there), only the keys with a
    // real note on (velocity >= 1) get a record.
    struct KeyStat {
        bool marked = false;
        int64_t count = 0, total = 0;
        int32_t lowest = 127, highest = 1;
    };
    std::array<KeyStat, 128> stats{};
    const int32_t code = kNoteOn + channel;
    // Stops before the last record, as CollectNoteStats does.
    for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        // Velocity 0 is a note off and is skipped.
        if (e.size() < 4 || e[1] != code || e[2] < 0 || e[2] > 127 || e[3] == 0) continue;
        KeyStat& s = stats[static_cast<std::size_t>(e[2])];
        s.marked = s.marked || e[3] >= 1;
        ++s.count;
        s.total += e[3];
        s.lowest = std::min(s.lowest, e[3]);
        s.highest = std::max(s.highest, e[3]);
    }
    std::size_t n = 0;
    // Walking the keys downward fills the records highest key first, packed from index 0 as
    // KeyCount expects.
    for (int key = 127; key >= 0; --key) {
        const KeyStat& s = stats[static_cast<std::size_t>(key)];
        if (!s.marked) continue;
        VelocityKeyRecord& r = d.KeyDetails[n++];
        r.Key = static_cast<uint8_t>(key);
        r.Lowest = s.lowest;
        r.Highest = s.highest;
        // Halves round to even: velocities 63 and 64 give 63.5, stored as 64.
        r.Mean = static_cast<int32_t>(RoundHalfEven(static_cast<double>(s.total) / static_cast<double>(s.count)));
        r.NewLowest = r.Lowest;
        r.NewHighest = r.Highest;
    }

    // Refills the song's ChannelStats for all keys of the whole song, and may log note on/off
    // imbalances; c[3] already holds the mean there.
    song.CollectNoteStats(-1, 0, 127);
    const TChannelStat c = song.GetChannelStats(channel);
    d.Channel.NoteOns = c[1];
    d.Channel.Lowest = c[2];
    d.Channel.Highest = c[4];
    d.Channel.Mean = c[3];
    d.Channel.NewLowest = c[2];
    d.Channel.NewHighest = c[4];
    return d;
}

float MeanRatioOf(int32_t mean, int32_t lowest, int32_t highest, bool forKey) {
    if (lowest >= highest) return forKey ? 1.0f : 0.0f;
    // Example: mean 80 in the range 40..120 gives 40 / 80 = 0.5.
    return static_cast<float>(static_cast<double>(mean - lowest) / static_cast<double>(highest - lowest));
}

int MeanLabel(int newLowest, int newHighest, float meanRatio) {
    const double span = static_cast<double>(newHighest) - newLowest;
    // Example: a new range of 20..100 with ratio 0.5 gives part 40 and label 60; a ratio of
    // exactly 0 takes half the span, here also 60.
    const double part = meanRatio == 0 ? span / 2 : span * static_cast<double>(meanRatio);
    return newLowest + static_cast<int>(RoundHalfEven(part));
}

BarPositions MoveBar(TVelocityBar moved, int position, BarPositions current, bool linked, int gap) {
    // Smaller positions stand for higher velocities, so a valid pair keeps Max <= Min.
    position = std::clamp(position, kBarTop, kBarBottom);
    BarPositions p = current;
    if (moved == TVelocityBar::Highest) {
        p.Max = position;
        if (linked) {
            p.Min = position + gap;
            // Example: with gap 20, Highest dragged to -10 puts Min at 10, below the bottom; Min
            // is clamped to 0 and Max is pulled back to -20.
            if (p.Min > kBarBottom || p.Min < kBarTop) {
                p.Min = std::clamp(p.Min, kBarTop, kBarBottom);
                p.Max = std::clamp(p.Min - gap, kBarTop, kBarBottom);
            }
        } else if (p.Max > p.Min) {
            p.Min = p.Max;
        }
    } else {
        p.Min = position;
        if (linked) {
            p.Max = position - gap;
            if (p.Max < kBarTop || p.Max > kBarBottom) {
                p.Max = std::clamp(p.Max, kBarTop, kBarBottom);
                p.Min = std::clamp(p.Max + gap, kBarTop, kBarBottom);
            }
        } else if (p.Min < p.Max) {
            p.Max = p.Min;
        }
    }
    return p;
}

bool TranspositionAllowed(int key, int transposition) {
    // Example: key 120 with +10 would give 130 and is refused.
    return key >= 0 && key <= 127 && transposition >= -64 && transposition <= 64 && key + transposition >= 0 &&
           key + transposition <= 127;
}

namespace {

bool RangeChanged(int32_t lowest, int32_t highest, int32_t newLowest, int32_t newHighest) {
    return newLowest != lowest || newHighest != highest;
}

}  // namespace

bool HasWork(const VelocityPitchDetails& d, bool keyByKey) {
    if (!keyByKey)
        return RangeChanged(d.Channel.Lowest, d.Channel.Highest, d.Channel.NewLowest, d.Channel.NewHighest) ||
               d.Channel.Transposition != 0;
    const int n = d.KeyCount();
    for (int i = 0; i < n; ++i) {
        const VelocityKeyRecord& r = d.KeyDetails[static_cast<std::size_t>(i)];
        if (RangeChanged(r.Lowest, r.Highest, r.NewLowest, r.NewHighest) || r.Transposition != 0) return true;
    }
    return false;
}

bool HasUnappliedChanges(const VelocityPitchDetails& d) {
    return HasWork(d, true) || HasWork(d, false);
}

bool ApplyVelocityDetails(TMidi& song, const VelocityPitchDetails& d, int channel, bool keyByKey) {
    if (!song.Loaded || channel < 0 || channel > 15) return false;
    bool applied = false;
    if (keyByKey) {
        const int n = d.KeyCount();
        bool transposed = false;
        // One shift per key number, 0 for keys left alone, so every transposed key goes through a
        // single TransposeSelective call.
        std::vector<int8_t> table(128, 0);
        for (int i = 0; i < n; ++i) {
            const VelocityKeyRecord& r = d.KeyDetails[static_cast<std::size_t>(i)];
            if (RangeChanged(r.Lowest, r.Highest, r.NewLowest, r.NewHighest)) {
                // The key is both the high and the low bound, so only this key's notes are scaled,
                // over the whole song (section -1).
                song.ScaleVelocity(-1, channel, r.Key, r.Key, r.NewHighest, r.NewLowest);
                applied = true;
            }
            if (r.Transposition != 0) {
                table[r.Key] = r.Transposition;
                transposed = true;
            }
        }
        if (transposed) {
            song.TransposeSelective(-1, channel, 127, table);
            applied = true;
        }
        return applied;
    }
    const VelocityChannelRecord& c = d.Channel;
    if (RangeChanged(c.Lowest, c.Highest, c.NewLowest, c.NewHighest)) {
        song.ScaleVelocity(-1, channel, 127, 0, c.NewHighest, c.NewLowest);
        applied = true;
    }
    if (c.Transposition != 0) {
        song.TransposeSection(-1, channel, 127, 0, c.Transposition);
        applied = true;
    }
    return applied;
}

std::vector<LayerBand> LayerBands(const std::vector<uint8_t>& layers) {
    std::vector<LayerBand> bands;
    int previousTop = kLayerBoxHeight;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const int bound = layers[i];
        // Two pixels per step of the bound, clamped to the box: bound 64 gives top 126. The shade
        // repeats every 12 layers.
        const int top = std::clamp(kLayerBoxHeight - 2 * bound, 0, kLayerBoxHeight);
        bands.push_back({top, previousTop, static_cast<int>(i % 12), bound});
        previousTop = top;
    }
    return bands;
}

}  // namespace sonaro
