// Straightforward versions of the vocal harmony operations, one record at a
// time with the list primitives, to check the one-pass ones against.
#pragma once

#include <cstdint>
#include <vector>

#include "GM2Class.h"

namespace sonaro::test {

// Deletes the channel's pressures and modulation controllers one by one,
// looking at the same place again after each deletion; logs as the song does.
inline int LiteralRemoveModulators(TGMidi2& song, int channel) {
    if (!song.Loaded || channel < 0 || channel > 15) return 0;
    int64_t count = 0;
    std::size_t i = 0;
    while (i + 1 < song.Events.size()) {
        const TEventTab& e = song.Events[i];
        const int32_t code = e.Code();
        bool doomed = false;
        if (code == kPolyPressure + channel || code == kChannelPressure + channel) doomed = true;
        if (code == kControl + channel && e.size() >= 3)
            for (int cc : {1, 2, 76, 77, 78})
                if (e[2] == cc) doomed = true;
        if (doomed) {
            song.DeleteEvent(static_cast<int>(i));
            ++count;
        } else {
            ++i;
        }
    }
    song.AddLog(song.Message(85, {int64_t{channel + 1}, count}));
    return static_cast<int>(count);
}

// Each chord change of the chord base put at the start of the list and moved
// from there to its beat's tick.
inline int LiteralChordNamesFromNotes(TGMidi2& song, uint16_t channelMask) {
    if (!song.Loaded) return 0;
    const TAkorBaza base = song.BuildChordBase(channelMask);
    int64_t count = 0;
    int lastType = -1, lastRoot = -1;
    for (const TAkorBazaEntry& entry : base) {
        int type = -1, root = -1;
        for (int t = 0; t < kChordTypeCount && type < 0; ++t)
            for (int r = 0; r < 12 && type < 0; ++r)
                if (entry.mask != 0 &&
                    song.ChordMasks[static_cast<std::size_t>(r)][static_cast<std::size_t>(t)] == entry.mask) {
                    type = t < 20 ? t : t + 2;
                    root = r;
                }
        if (type < 0 || (type == lastType && root == lastRoot)) continue;
        lastType = type;
        lastRoot = root;
        song.InsertBefore(0, kMetaSequencer, {7, 0x42, 0x60, 0x08, type, root, root, 0});
        // The new record carries the first record's delta: move it by the difference.
        song.MoveEvent(0, entry.tick - song.Events[0][0]);
        ++count;
    }
    song.AddLog(song.Message(86, {count}));
    return static_cast<int>(count);
}

}  // namespace sonaro::test
