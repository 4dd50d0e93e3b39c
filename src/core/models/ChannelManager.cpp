/*
 * Builds per-channel summaries of a song in one pass over its events, and supplies the transpose
 * helpers that read them. ReadChannelRecords tracks bank select controllers per channel and stores
 * them on a channel's record only when a program change arrives, so the bank in force at that
 * moment is the one kept. The packed KeySpan and PitchClasses it produces are what TransposeLimits
 * and BlackKeyCount take. ShiftChordPitch does the wrap used by TransposeChordEvents.
 */
#include "ChannelManager.h"

#include <algorithm>

#include "VocalHarmony.h"

namespace sonaro {

TChannelRecords ReadChannelRecords(const TMidi& song) {
    TChannelRecords records{};
    std::array<int, 16> msb{}, lsb{};
    std::array<int, 16> lowest{}, highest{};
    lowest.fill(127);
    constexpr int kDrum = 9;
    msb[kDrum] = 120;
    records[kDrum].BankMsb = 120;
    records[kDrum].Drum = true;
    for (const TEventTab& e : song.Events) {
        const int32_t code = e.Code();
        if (code < kNoteOn || code > 0xEF || e.size() < 3) continue;
        const auto c = static_cast<std::size_t>(code & 0x0F);
        TChannelRecord& r = records[c];
        switch (code & 0xF0) {
            case kNoteOn: {
                if (e.size() < 4 || e[3] < 1) break;
                ++r.NoteOns;
                const int32_t key = e[2];
                if (key < 0 || key > 127) break;
                lowest[c] = std::min(lowest[c], key);
                highest[c] = std::max(highest[c], key);
                // One bit per pitch class: key 61 gives 61 % 12 = 1, so bit 1.
                r.PitchClasses |= static_cast<uint16_t>(1u << (key % 12));
                break;
            }
            case kControl:
                if (e.size() < 4) break;
                // Controllers 0 and 32 only record bank MSB and LSB here; they reach the record at
                // the next program change.
                if (e[2] == 0) msb[c] = e[3];
                if (e[2] == 32) lsb[c] = e[3];
                break;
            case kProgram:
                r.BankMsb = msb[c];
                r.BankLsb = lsb[c];
                r.Program = e[2];
                if (r.NoteOns > 0) r.LateProgramChange = true;
                if (msb[c] == 63 && lsb[c] == 32) r.Melodic = false;
                r.Drum = IsDrumVoice(static_cast<int>(c), msb[c]);
                break;
            default:
                break;
        }
    }
    // Highest key in the high byte, lowest in the low byte: keys 40 to 76 give 76 * 256 + 40 =
    // 19496. A channel without notes gets 127.
    for (std::size_t c = 0; c < records.size(); ++c) records[c].KeySpan = highest[c] * 256 + lowest[c];
    return records;
}

int BlackKeyCount(uint16_t pitchClasses, int pending) {
    int count = 0;
    for (int p = 0; p < 12; ++p) {
        if (!((pitchClasses >> p) & 1)) continue;
        // The double modulo keeps negative shifts in 0..11: p = 0, pending = -1 gives 11.
        const int moved = ((p + pending) % 12 + 12) % 12;
        if (moved == 1 || moved == 3 || moved == 6 || moved == 8 || moved == 10) ++count;
    }
    return count;
}

TTransposeLimits TransposeLimits(int keySpan, int pending) {
    TTransposeLimits l;
    const int highest = keySpan >> 8, lowest = keySpan & 0xFF;
    // Lowest 5 and pending -7 goes below key 0, giving Low = 7 and Partial.
    if (pending < 0 && lowest + pending < 0) {
        l.Low = -pending;
        l.Partial = true;
    } else if (pending > 0 && highest + pending > 127) {
        l.High = 127 - pending;
        l.Partial = true;
    }
    return l;
}

int32_t ShiftChordPitch(int32_t pitch, int interval) {
    int32_t v = pitch + interval;
    // One wrap each way: pitch 10 plus 3 gives 13, then 1.
    if (v > 11) v -= 12;
    if (v < 0) v += 12;
    return v;
}

int TransposeChordEvents(TMidi& song, int interval) {
    if (interval == 0) return 0;
    int changed = 0;
    for (TEventTab& e : song.Events) {
        if (!IsChordRecord(e)) continue;
        e[7] = ShiftChordPitch(e[7], interval);
        e[8] = ShiftChordPitch(e[8], interval);
        ++changed;
    }
    // The count is of chord records, not of fields changed.
    return changed;
}

}  // namespace sonaro
