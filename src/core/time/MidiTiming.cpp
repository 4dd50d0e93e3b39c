// Gate time, quantization and gluing: tools that change when the notes of one
// channel start and end. Every move goes through the bounded moves of the list
// primitives, so a note never passes a new strike of its key, a section marker
// or the End of Track, and never gets shorter than one tick.
#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <vector>

#include "EventRewriter.h"
#include "MidiClass.h"
#include "Saturate.h"

namespace sonaro {

namespace {

bool ValidChannel(int channel) {
    return channel >= 0 && channel <= 15;
}

// A note on of `code` with a key in low..high.
bool IsKeyOn(const TEventTab& e, int32_t code, int low, int high) {
    return IsNoteOn(e) && e[1] == code && e[2] >= low && e[2] <= high;
}

bool IsOffOf(const TEventTab& e, int32_t code, int32_t key) {
    return e.size() >= 4 && e[1] == code && e[2] == key && e[3] == 0;
}

// Index of the note off of the note on at `on` and the note's length in ticks;
// false when the note has no note off.
bool NoteEnd(const std::vector<TEventTab>& ev, std::size_t on, std::size_t& off, int64_t& length) {
    const int32_t code = ev[on][1], key = ev[on][2];
    length = 0;
    for (std::size_t j = on + 1; j < ev.size(); ++j) {
        length += ev[j][0];
        if (IsOffOf(ev[j], code, key)) {
            off = j;
            return true;
        }
    }
    return false;
}

// Ticks that make a note of `length` last one tick less than the next of a
// sixteenth, an eighth, a quarter, a half, a dotted half or a whole note.
int64_t RoundUpAmount(int64_t length, int64_t ppqn) {
    for (int64_t v : {ppqn / 4, ppqn / 2, ppqn, 2 * ppqn, 3 * ppqn, 4 * ppqn})
        if (v > length) return v - length - 1;
    return 0;
}

// A velocity no note of a song carries: it marks the note on that MoveNoteOn
// moves, so that its new index can be found again.
constexpr int32_t kMovingTag = INT32_MAX;

bool IsTagged(const TEventTab& e, int32_t code, int32_t key) {
    return e.size() >= 4 && e[1] == code && e[2] == key && e[3] == kMovingTag;
}

}  // namespace

void TMidi::RemoveShortOverlaps(int start, int end, int high, int low, int channel) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidChannel(channel) || Events.empty()) return;
    const int32_t code = kNoteOn + channel;
    const int64_t limit = Ppqn / 4;  // a sixteenth note
    int64_t tick = 0;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        tick += Events[i][0];
        if (tick < start || tick >= end || !IsKeyOn(Events[i], code, low, high)) continue;
        const int32_t key = Events[i][2];
        bool met = false;
        int64_t overlap = 0;
        for (std::size_t j = i + 1; j < Events.size(); ++j) {
            const TEventTab& e = Events[j];
            if (met) overlap += e[0];
            if (IsOffOf(e, code, key)) {
                if (met && overlap < limit) MoveNoteOff(static_cast<int>(j), Clamp32(-overlap), static_cast<int>(i));
                break;
            }
            if (!met && IsKeyOn(e, code, low, high)) met = true;
        }
    }
}

void TMidi::GateTimeLegato(int start, int end, int longest, int shortest, int high, int low, bool roundUp,
                           int largestGap, int channel) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidChannel(channel) || Events.empty()) return;
    RemoveShortOverlaps(start, end, 127, 0, channel);
    const int32_t code = kNoteOn + channel;
    int64_t count = 0, tick = 0;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        tick += Events[i][0];
        if (tick < start || tick >= end || !IsKeyOn(Events[i], code, low, high)) continue;
        std::size_t off = 0;
        int64_t length = 0;
        if (!NoteEnd(Events, i, off, length) || length < shortest || length > longest) continue;
        int64_t gap = 0;
        for (std::size_t j = off + 1; j < Events.size(); ++j) {
            gap += Events[j][0];
            if (gap > largestGap) {
                if (roundUp) {
                    MoveNoteOff(static_cast<int>(off), Clamp32(RoundUpAmount(length, Ppqn)), static_cast<int>(i));
                    ++count;
                }
                break;
            }
            if (IsNoteOn(Events[j]) && Events[j][1] == code) {
                // The note now ends where the next note of the channel begins.
                MoveNoteOff(static_cast<int>(off), Clamp32(gap), static_cast<int>(i));
                ++count;
                break;
            }
        }
    }
    AddLog(Message(kMsgGateTimeModified,
                   {int64_t{start}, ShownRangeEnd(end), int64_t{channel + 1}, int64_t{low}, int64_t{high}, count}));
}

void TMidi::ChangeGateTime(int start, int end, int longest, int shortest, int high, int low, bool absolute, int amount,
                           int channel) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidChannel(channel) || Events.empty()) return;
    const int32_t code = kNoteOn + channel;
    int64_t count = 0, tick = 0;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        tick += Events[i][0];
        if (tick < start || tick >= end || !IsKeyOn(Events[i], code, low, high)) continue;
        std::size_t off = 0;
        int64_t length = 0;
        if (!NoteEnd(Events, i, off, length) || length < shortest || length > longest) continue;
        const int64_t shift = absolute ? int64_t{amount} - length : int64_t{amount};
        MoveNoteOff(static_cast<int>(off), Clamp32(shift), static_cast<int>(i));
        ++count;
    }
    AddLog(Message(kMsgGateTimeModified,
                   {int64_t{start}, ShownRangeEnd(end), int64_t{channel + 1}, int64_t{low}, int64_t{high}, count}));
}

void TMidi::Quantize(int start, int end, int high, int low, int tolerance, int window, int grid, int channel) {
    AssertNotPlaying(*this);
    // Outside these ranges the cells or the capture window make no sense, and a
    // negative tolerance would move notes back and forth for ever.
    if (!Loaded || !ValidChannel(channel) || Events.empty() || grid <= 0 || window < 1 || window > 9 || tolerance < 0 ||
        tolerance > 9)
        return;
    const int32_t code = kNoteOn + channel;
    const double threshold = static_cast<double>(grid) * window / 10.0;
    const int64_t tol = int64_t{tolerance} * (Ppqn / 72);
    const int64_t g64 = grid;
    int64_t count = 0;
    int64_t s = start;       // start of the current cell
    std::ptrdiff_t g = 0;    // next record to read
    int64_t h = 0;           // tick of the record last read
    std::ptrdiff_t ri = -1;  // restart point: the last record read at or before s
    int64_t rh = 0;
    auto last = [&] { return static_cast<std::ptrdiff_t>(Events.size()) - 1; };
    for (;;) {
        while (h < s + g64 && g < last()) {
            h += Events[static_cast<std::size_t>(g)][0];
            const TEventTab& e = Events[static_cast<std::size_t>(g)];
            if (h <= s) {
                ri = g;
                rh = h;
            } else if (h >= start && h < end && IsKeyOn(e, code, low, high)) {
                const int32_t key = e[2];
                const int64_t b = h % g64;
                int64_t d = 0;
                if (b > threshold) {
                    // Late in the cell: towards the next grid line, note off first.
                    if (b + tol < g64) {
                        int off = FindNoteOff(static_cast<int>(g), code, key);
                        if (off >= 0) d = MoveNoteOff(off, Clamp32(g64 - b - tol), static_cast<int>(g));
                    }
                    if (d != 0) {
                        MoveEvent(static_cast<int>(g), Clamp32(d));
                        ++count;
                    }
                } else if (tol < b) {
                    // Early in the cell: back to the previous grid line, note on first.
                    const int32_t velocity = Events[static_cast<std::size_t>(g)][3];
                    Events[static_cast<std::size_t>(g)][3] = kMovingTag;
                    d = MoveNoteOn(static_cast<int>(g), Clamp32(-(b - tol)));
                    // The note on went back some places; find it by its mark.
                    std::ptrdiff_t p = g;
                    while (p > 0 && !IsTagged(Events[static_cast<std::size_t>(p)], code, key)) --p;
                    if (IsTagged(Events[static_cast<std::size_t>(p)], code, key))
                        Events[static_cast<std::size_t>(p)][3] = velocity;
                    // A note that lands in front of the restart point pushes it one place on.
                    if (p <= ri) ++ri;
                    if (d != 0) {
                        ++count;
                        int off = FindNoteOff(static_cast<int>(p), code, key);
                        if (off >= 0 && MoveEvent(off, Clamp32(d)) <= ri) ++ri;
                    }
                }
                if (d != 0) {
                    // Read again from the record after the restart point.
                    g = ri + 1;
                    h = rh;
                    continue;
                }
            }
            ++g;
        }
        if (g >= last()) break;  // nothing is left to read in any later cell
        s += g64;
        if (h >= s + g64) s += (h - s) / g64 * g64;  // cells without records change nothing
        if (s >= end) break;
    }
    AddLog(Message(kMsgQuantized,
                   {int64_t{start}, ShownRangeEnd(end), int64_t{channel + 1}, int64_t{low}, int64_t{high}, count}));
}

void TMidi::GlueNotes(int channel) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidChannel(channel) || Events.empty()) return;
    const int32_t code = kNoteOn + channel;
    const std::size_t n = Events.size();
    // A note off glues to the first note on of its key later at the same tick
    // that no earlier note off of the tick has taken: per key, the note offs of
    // the tick wait in order of arrival.
    std::vector<uint8_t> drop(n, 0);
    std::array<std::vector<std::size_t>, 256> waiting;
    std::array<std::size_t, 256> head{};
    std::vector<int32_t> touched;
    std::map<int32_t, std::vector<std::size_t>> odd;  // keys outside 0..255
    std::map<int32_t, std::size_t> oddHead;
    int64_t count = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && Events[j][0] == 0) ++j;
        for (std::size_t q = i; q < j; ++q) {
            const TEventTab& e = Events[q];
            if (e.size() < 4 || e[1] != code) continue;
            const int32_t key = e[2];
            const bool small = key >= 0 && key < 256;
            if (e[3] == 0) {
                if (small) {
                    if (waiting[static_cast<std::size_t>(key)].empty()) touched.push_back(key);
                    waiting[static_cast<std::size_t>(key)].push_back(q);
                } else {
                    odd[key].push_back(q);
                }
                continue;
            }
            if (!IsNoteOn(e)) continue;
            std::vector<std::size_t>* queue = nullptr;
            std::size_t* front = nullptr;
            if (small) {
                queue = &waiting[static_cast<std::size_t>(key)];
                front = &head[static_cast<std::size_t>(key)];
            } else if (auto it = odd.find(key); it != odd.end()) {
                queue = &it->second;
                front = &oddHead[key];
            }
            if (queue && *front < queue->size()) {
                drop[(*queue)[(*front)++]] = 1;
                drop[q] = 1;
                ++count;
            }
        }
        for (int32_t key : touched) {
            waiting[static_cast<std::size_t>(key)].clear();
            head[static_cast<std::size_t>(key)] = 0;
        }
        touched.clear();
        odd.clear();
        oddHead.clear();
        i = j;
    }
    if (count > 0) {
        // One compacting pass.
        TEventRewriter rw(Events);
        for (std::size_t i = 0; i < n; ++i) {
            if (drop[i])
                rw.Drop(i);
            else if (Events[i].Code() == kEndOfTrack && i + 1 == n)
                rw.KeepEnd(i);
            else
                rw.Keep(i);
        }
        rw.Finish();
    }
    AddLog(Message(kMsgNotesGlued, {int64_t{channel + 1}, count}));
}

}  // namespace sonaro
