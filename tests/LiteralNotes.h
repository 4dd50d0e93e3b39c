// Reference versions of the note range tools, written the plain way: a forward
// note-off search per note, one DeleteNote/DeleteEvent per record and a walk
// that stays at the same place after a deletion. Slow, but easy to check by
// reading; the tests compare the fast tools with them.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "MidiClass.h"

namespace sonaro::test::literal {

inline bool TakenOn(const TEventTab& e, int channel, int low, int high) {
    return e.size() >= 4 && e[1] == 0x90 + channel && e[3] >= 1 && e[2] >= low && e[2] <= high;
}

// The first note off after `from` of the code and key that `used` does not hold.
inline int NextFreeNoteOff(const TMidi& s, int from, int32_t code, int32_t key, const std::vector<char>& used) {
    int j = from;
    do {
        j = s.FindNoteOff(j, code, key);
    } while (j >= 0 && used[static_cast<std::size_t>(j)]);
    return j;
}

// In range per record: the section walk, or the tick range when bySection is false.
inline std::vector<char> InRange(const TMidi& s, bool bySection, int section, int64_t start, int64_t end) {
    std::vector<char> in(s.Events.size());
    bool flag = false;
    int64_t tick = 0;
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
        tick += s.Events[i][0];
        in[i] = bySection ? s.InSection(i, section, flag) : (tick >= start && tick < end);
    }
    return in;
}

// Survey, refusal check, then every note taken with its note off, in list order.
inline int Transpose(TMidi& s, bool bySection, int section, int64_t start, int64_t end, int channel, int high, int low,
                     int8_t interval) {
    if (!s.Loaded || channel < 0 || channel > 15 || section < -1 || section > 18) return 127;
    const std::vector<char> in = InRange(s, bySection, section, start, end);
    int max = 0, min = 127;
    bool found = false;
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
        if (in[i] && TakenOn(s.Events[i], channel, low, high)) {
            found = true;
            max = std::max(max, s.Events[i][2]);
            min = std::min(min, s.Events[i][2]);
        }
    }
    if (interval == 0 || !found) return max * 256 + min;
    if (min + interval < 0 || max + interval > 127) {
        if (bySection) {
            s.AddLog(s.Message(kMsgTransposeRefusedSection, {s.SectionName(section), int64_t{channel + 1}}));
            return -1;
        }
        s.AddLog(
            s.Message(kMsgTransposeRefusedRange, {start, end == INT_MAX ? s.SongLength() : end, int64_t{channel + 1}}));
        return 0xFFFF;
    }
    std::vector<char> used(s.Events.size());
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
        if (!in[i] || !TakenOn(s.Events[i], channel, low, high)) continue;
        int off = NextFreeNoteOff(s, static_cast<int>(i), s.Events[i][1], s.Events[i][2], used);
        if (off >= 0) {
            used[static_cast<std::size_t>(off)] = 1;
            s.Events[static_cast<std::size_t>(off)][2] += interval;
        }
        s.Events[i][2] += interval;
    }
    if (bySection)
        s.AddLog(
            s.Message(kMsgTransposed, {s.SectionName(section), int64_t{channel + 1}, int64_t{low}, int64_t{high}}));
    else
        s.AddLog(s.Message(kMsgTransposedRange, {start, end == INT_MAX ? s.SongLength() : end, int64_t{channel + 1},
                                                 int64_t{low}, int64_t{high}}));
    return 0xEEEE;
}

inline int TransposeSection(TMidi& s, int section, int channel, int high, int low, int8_t interval) {
    return Transpose(s, true, section, 0, 0, channel, high, low, interval);
}

inline int TransposeRange(TMidi& s, int start, int end, int high, int low, int8_t interval, int channel) {
    return Transpose(s, false, -1, start, end, channel, high, low, interval);
}

inline bool TransposeSelective(TMidi& s, int section, int channel, int highestIndex, const std::vector<int8_t>& table) {
    if (!s.Loaded || channel < 0 || channel > 15 || section < -1 || section > 18 || highestIndex < 127 ||
        table.size() < 128)
        return false;
    const std::vector<char> in = InRange(s, true, section, 0, 0);
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
        if (!in[i] || !TakenOn(s.Events[i], channel, 0, 127)) continue;
        const int to = s.Events[i][2] + table[static_cast<std::size_t>(s.Events[i][2])];
        if (to < 0 || to > 127) {
            s.AddLog(s.Message(kMsgTransposeRefusedSection, {s.SectionName(section), int64_t{channel + 1}}));
            return false;
        }
    }
    std::vector<char> used(s.Events.size());
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
        if (!in[i] || !TakenOn(s.Events[i], channel, 0, 127)) continue;
        const int key = s.Events[i][2];
        int off = NextFreeNoteOff(s, static_cast<int>(i), s.Events[i][1], key, used);
        if (off >= 0) {
            used[static_cast<std::size_t>(off)] = 1;
            s.Events[static_cast<std::size_t>(off)][2] += table[static_cast<std::size_t>(key)];
        }
        s.Events[i][2] += table[static_cast<std::size_t>(key)];
    }
    s.AddLog(s.Message(kMsgSelectiveTransposed, {s.SectionName(section), int64_t{channel + 1}}));
    return true;
}

inline void CopyRange(TMidi& s, int start, int end, int high, int low, bool others, int target, int source,
                      int targetTick) {
    if (!s.Loaded || source < 0 || source > 15 || target < 0 || target > 15) return;
    auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    std::vector<TEventTab> a, b;
    std::vector<char> used(s.Events.size());
    int64_t t = 0;
    for (std::size_t i = 0; i + 1 < s.Events.size(); ++i) {
        const TEventTab& e = s.Events[i];
        t += e[0];
        if (t < start || t >= end || e[1] < 0x90 || e[1] > 0xEF || (e[1] & 0x0F) != source) continue;
        if (TakenOn(e, source, low, high)) {
            int off = NextFreeNoteOff(s, static_cast<int>(i), e[1], e[2], used);
            if (off >= 0) {
                used[static_cast<std::size_t>(off)] = 1;
                int64_t length = 0;
                for (int k = static_cast<int>(i) + 1; k <= off; ++k) length += s.Events[static_cast<std::size_t>(k)][0];
                TEventTab copy = s.Events[static_cast<std::size_t>(off)];
                copy[0] = clamp32(t + length - start);
                copy[1] = 0x90 + target;
                b.push_back(copy);
            }
            TEventTab copy = e;
            copy[0] = clamp32(t - start);
            copy[1] = 0x90 + target;
            a.push_back(copy);
        } else if (others && e[1] >= 0xA0) {
            TEventTab copy = e;
            copy[0] = clamp32(t - start);
            copy[1] = (e[1] & 0xF0) + target;
            a.push_back(copy);
        }
    }
    s.MergeEvents(a, static_cast<int>(a.size()) - 1, targetTick);
    s.MergeEvents(b, static_cast<int>(b.size()) - 1, targetTick);
    s.AddLog(s.Message(kMsgRangeCopied, {int64_t{start}, end == INT_MAX ? s.SongLength() : int64_t{end},
                                         int64_t{source + 1}, int64_t{targetTick}, int64_t{target + 1}}));
}

inline void RemoveRange(TMidi& s, int start, int end, int high, int low, bool others, int channel) {
    if (!s.Loaded || channel < 0 || channel > 15) return;
    int64_t before = 0;  // tick of the record in front of position i
    int64_t count = 0;
    std::size_t i = 0;
    while (i + 1 < s.Events.size()) {
        const TEventTab& e = s.Events[i];
        const int64_t t = before + e[0];
        const bool mine = e[1] >= 0x90 && e[1] <= 0xEF && (e[1] & 0x0F) == channel;
        if (mine && t >= start && t < end) {
            if (TakenOn(e, channel, low, high)) {
                s.DeleteNote(static_cast<int>(i));
                ++count;
                continue;
            }
            if (others && e[1] >= 0xA0) {
                s.DeleteEvent(static_cast<int>(i));
                continue;
            }
        }
        before = t;
        ++i;
    }
    s.AddLog(s.Message(kMsgRangeRemoved,
                       {int64_t{start}, end == INT_MAX ? s.SongLength() : int64_t{end}, int64_t{channel + 1}, count}));
}

}  // namespace sonaro::test::literal
