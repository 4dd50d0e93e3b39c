// Straightforward versions of the two clean-up tools, one record at a time with
// the list primitives (every deletion and insertion shifts the list, every note
// off is searched forward). They are slow on purpose: the tests compare the
// fast tools with them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "MidiClass.h"

namespace sonaro::test {

namespace literal {

// Note records the tools work on: velocity 0 ends a note, 1 and up strikes one.
inline bool IsOn(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0x90 && e[1] <= 0x9F && e[2] >= 0 && e[2] <= 127 && e[3] >= 1;
}
inline bool IsOff(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0x90 && e[1] <= 0x9F && e[2] >= 0 && e[2] <= 127 && e[3] == 0;
}
inline bool Usable(const TMidi& s) {
    return s.Loaded && !s.Events.empty() && s.Events.back().Code() == kEndOfTrack;
}

using Table = std::array<std::array<int32_t, 128>, 16>;

}  // namespace literal

inline void LiteralCorrectGateTimes(TMidi& s) {
    using namespace literal;
    if (!Usable(s)) return;
    int64_t lengthened = 0, closed = 0, redundant = 0;

    // 1. Notes that end on the tick they start get one tick.
    for (int i = 0; i + 1 < static_cast<int>(s.Events.size()); ++i) {
        if (!IsOn(s.Events[i])) continue;
        const int32_t code = s.Events[i][1], key = s.Events[i][2];
        int64_t sum = 0;
        for (int j = i + 1; j < static_cast<int>(s.Events.size()); ++j) {
            const TEventTab& e = s.Events[j];
            sum += e[0];
            if (e.size() >= 4 && e[1] == code && e[2] == key && e[3] == 0) {
                if (sum == 0) {
                    s.MoveEvent(j, 1);
                    ++lengthened;
                }
                break;
            }
        }
    }

    // 2. Overlaps and stray note offs.
    Table counter{};
    for (int i = 0; i < static_cast<int>(s.Events.size()); ++i) {
        const TEventTab& e = s.Events[i];
        if (IsOff(e)) {
            int32_t& c = counter[e[1] & 0x0F][e[2]];
            if (--c < 0) {
                c = 0;
                s.DeleteEvent(i);
                --i;
                ++redundant;
            }
            continue;
        }
        if (!IsOn(e)) continue;
        const int32_t code = e[1], key = e[2];
        int32_t& c = counter[code & 0x0F][key];
        if (c > 0) {
            int off = s.FindNoteOff(i, code, key);
            if (off >= 0) s.DeleteEvent(off);
            --c;
            s.InsertBefore(i, code, {key, 0});
            ++i;
            ++closed;
        }
        ++c;
    }

    // 3. Notes that never end stop at the End of Track.
    const int end = static_cast<int>(s.Events.size()) - 1;
    for (int ch = 0; ch < 16; ++ch)
        for (int key = 0; key < 128; ++key) {
            if (counter[ch][key] <= 0) continue;
            --counter[ch][key];
            s.InsertBefore(end, 0x90 + ch, {key, 0});
            ++closed;
        }

    // 4.
    bool even = true;
    for (const auto& row : counter)
        for (int32_t c : row) even = even && c == 0;
    if (!even) {
        s.Loaded = false;
        s.AddLog(s.Message(kMsgGateTimeError));
    } else {
        s.AddLog(s.Message(kMsgGateTimeCorrected, {closed, lengthened, redundant}));
    }
}

inline void LiteralRemoveDuplicateNotes(TMidi& s) {
    using namespace literal;
    if (!Usable(s)) return;
    Table count{}, high{};
    auto anyHigh = [&] {
        for (const auto& row : high)
            for (int32_t v : row)
                if (v > 0) return true;
        return false;
    };
    int dupKeys = 0;  // keys counted twice or more since the tables were cleared
    int64_t removed = 0;
    int pos = static_cast<int>(s.Events.size()) - 1;
    bool collect = true;
    while (pos > 0) {
        if (collect) {
            const TEventTab& e = s.Events[pos];
            if (IsOn(e)) {
                if (++count[e[1] & 0x0F][e[2]] == 2) ++dupKeys;
                if (e[3] > high[e[1] & 0x0F][e[2]]) high[e[1] & 0x0F][e[2]] = e[3];
            }
            if (e[0] > 0) {
                if (dupKeys > 0) {
                    collect = false;
                } else {
                    count = {};
                    high = {};
                }
            }
        }
        if (!collect) {
            TEventTab& e = s.Events[pos];
            if (IsOn(e)) {
                int32_t& c = count[e[1] & 0x0F][e[2]];
                int32_t& h = high[e[1] & 0x0F][e[2]];
                if (c >= 2) {
                    --c;
                    s.DeleteNote(pos);
                    ++removed;
                    continue;  // the same position again
                }
                if (h > 0) {
                    e[3] = h;
                    h = 0;
                }
            }
            if (!anyHigh()) {
                count = {};
                dupKeys = 0;
                collect = true;
            }
        }
        pos += collect ? -1 : 1;
        if (pos >= static_cast<int>(s.Events.size())) {
            s.Loaded = false;
            break;
        }
    }
    if (s.Loaded)
        s.AddLog(s.Message(kMsgDuplicatesRemoved, {removed}));
    else
        s.AddLog(s.Message(kMsgDuplicatesError));
}

}  // namespace sonaro::test
