// The clean-up tools: gate time correction and removal of duplicate notes.
//
// Both give exactly the list that the one-record-at-a-time rules give (moving a
// note off one tick with MoveEvent, deleting with DeleteEvent/DeleteNote,
// inserting with InsertBefore, note offs searched forward), but in a few
// linear passes that close the list up and open it again in place instead of
// shifting it per record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "EventRewriter.h"
#include "MidiClass.h"

namespace sonaro {

namespace {

constexpr int kKeys = 16 * 128;

// Note records the tools work on: velocity 0 ends a note, 1 and up strikes
// one; a key outside 0..127 is left alone.
bool NoteOn(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0x90 && e[1] <= 0x9F && e[2] >= 0 && e[2] <= 127 && e[3] >= 1;
}
bool NoteOff(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0x90 && e[1] <= 0x9F && e[2] >= 0 && e[2] <= 127 && e[3] == 0;
}
// Channel and key as one table index.
int Slot(const TEventTab& e) {
    return (e[1] & 0x0F) * 128 + e[2];
}

bool Usable(const TMidi& s) {
    return s.Loaded && !s.Events.empty() && s.Events.back().Code() == kEndOfTrack;
}

// The first record, and every later one with a delta, starts a tick.
bool StartsTick(const std::vector<TEventTab>& ev, std::size_t i) {
    return i == 0 || ev[i][0] > 0;
}

// Zero-length notes: a note off on its note on's tick goes one tick later.
// MoveEvent(+1) takes such a note off past the rest of its tick and puts it in
// front of whatever follows; the ones moved later land in front of the ones
// moved earlier. Within a tick the note ons are taken in list order and each
// takes the first note off after it not taken yet, which per channel and key is
// first-in, first-out. The list keeps its length: every tick's moved note offs
// fill the places its other records leave when they close up, so it is
// rewritten in place. Returns the number of notes lengthened.
int64_t LengthenZeroNotes(std::vector<TEventTab>& ev) {
    const std::size_t last = ev.size() - 1;  // the End of Track
    // Per tick, by position in the tick: the next pending note on of the same
    // slot, the note off a note on moves, where a moved note off was put aside.
    std::vector<int32_t> link, taken, aside;
    std::array<int32_t, kKeys> head, tail;
    head.fill(-1);
    tail.fill(-1);
    std::vector<int> touched;
    std::vector<TEventTab> stash, block;  // block: note offs for the front of the next tick
    std::size_t w = 0;
    int64_t count = 0;
    auto put = [&](TEventTab&& e) {
        ev[w] = std::move(e);
        ++w;
    };
    auto flush = [&](TEventTab& next) {
        if (block.empty()) return;
        for (std::size_t b = 0; b < block.size(); ++b) {
            block[b][0] = b == 0 ? 1 : 0;
            put(std::move(block[b]));
        }
        next[0] = next.Code() == kEndOfTrack ? 0 : next[0] - 1;
        block.clear();
    };

    for (std::size_t g0 = 0; g0 < last;) {
        std::size_t g1 = g0 + 1;
        while (g1 < last && !StartsTick(ev, g1)) ++g1;
        const std::size_t size = g1 - g0;
        bool any = false;
        for (std::size_t p = 0; p < size; ++p) {
            const TEventTab& e = ev[g0 + p];
            if (NoteOn(e)) {
                const int k = Slot(e);
                if (!any) {
                    link.assign(size, -1);
                    taken.assign(size, -1);
                    aside.assign(size, -1);
                    any = true;
                }
                if (head[k] < 0) {
                    head[k] = static_cast<int32_t>(p);
                    touched.push_back(k);
                } else {
                    link[static_cast<std::size_t>(tail[k])] = static_cast<int32_t>(p);
                }
                tail[k] = static_cast<int32_t>(p);
            } else if (NoteOff(e)) {
                const int k = Slot(e);
                if (head[k] < 0) continue;
                const auto on = static_cast<std::size_t>(head[k]);
                head[k] = link[on];
                if (head[k] < 0) tail[k] = -1;
                taken[on] = static_cast<int32_t>(p);
                aside[p] = 0;  // numbered below
                ++count;
            }
        }
        for (int k : touched) head[k] = tail[k] = -1;
        touched.clear();

        // Nothing moved so far and nothing moves here: the tick stays put.
        if (w == g0 && block.empty() && count == 0) {
            w = g1;
            g0 = g1;
            continue;
        }
        flush(ev[g0]);
        for (std::size_t p = 0; p < size; ++p) {
            TEventTab& e = ev[g0 + p];
            if (any && aside[p] >= 0) {
                aside[p] = static_cast<int32_t>(stash.size());
                stash.push_back(std::move(e));
            } else if (w == g0 + p) {
                ++w;
            } else {
                put(std::move(e));
            }
        }
        // The last note on moved its note off last: that one comes first.
        if (any)
            for (std::size_t p = size; p-- > 0;) {
                if (taken[p] < 0) continue;
                const auto off = static_cast<std::size_t>(taken[p]);
                block.push_back(std::move(stash[static_cast<std::size_t>(aside[off])]));
            }
        stash.clear();
        g0 = g1;
    }
    flush(ev[last]);
    if (w != last) put(std::move(ev[last]));
    return count;
}

}  // namespace

void TMidi::CorrectGateTimes() {
    AssertNotPlaying(*this);
    if (!Usable(*this)) return;
    const int64_t lengthened = LengthenZeroNotes(Events);

    // Overlaps and stray note offs in one walk. A note struck again while it
    // sounds deletes the first later note off of its key: that is the next note
    // off of the key the walk meets, so it is only counted here and dropped
    // when reached; a new note off goes in front of the new strike.
    std::array<int32_t, kKeys> counter{}, drop{};
    int64_t closed = 0, redundant = 0;
    const std::size_t n = Events.size();
    TEventRewriter rw(Events);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        TEventTab& e = Events[i];
        if (NoteOff(e)) {
            const int k = Slot(e);
            bool gone = false;
            if (drop[k] > 0) {
                --drop[k];
                gone = true;
            } else if (--counter[k] < 0) {
                counter[k] = 0;
                ++redundant;
                gone = true;
            }
            if (gone) {
                rw.Drop(i);
                continue;
            }
        } else if (NoteOn(e)) {
            const int k = Slot(e);
            if (counter[k] > 0) {
                // End the sounding note where the new one starts.
                ++drop[k];
                --counter[k];
                rw.Front(i, TEventTab{0, e[1], e[2], 0});
                ++closed;
            }
            ++counter[k];
        }
        rw.Keep(i);
    }

    // Notes that never end stop at the End of Track's tick; each note off goes
    // in front of the ones added before it.
    for (int k = kKeys; k-- > 0;) {
        if (counter[static_cast<std::size_t>(k)] <= 0) continue;
        --counter[static_cast<std::size_t>(k)];
        rw.Front(n - 1, TEventTab{0, 0x90 + k / 128, k % 128, 0});
        ++closed;
    }
    rw.Finish();

    if (std::any_of(counter.begin(), counter.end(), [](int32_t c) { return c != 0; })) {
        Loaded = false;
        AddLog(Message(kMsgGateTimeError));
        return;
    }
    AddLog(Message(kMsgGateTimeCorrected, {closed, lengthened, redundant}));
}

void TMidi::RemoveDuplicateNotes() {
    AssertNotPlaying(*this);
    if (!Usable(*this)) return;
    const std::size_t n = Events.size();

    // The ticks that hold a note struck twice on one channel. The tick of the
    // first record is never examined: the backward scan stops before it.
    std::vector<std::pair<std::size_t, std::size_t>> ticks;  // [start, end)
    std::array<int32_t, kKeys> count{}, high{};
    std::vector<int> touched;
    {
        std::size_t g0 = 0;
        while (g0 < n && !(g0 > 0 && StartsTick(Events, g0))) ++g0;
        while (g0 < n) {
            std::size_t g1 = g0 + 1;
            while (g1 < n && !StartsTick(Events, g1)) ++g1;
            bool dup = false;
            for (std::size_t i = g0; i < g1; ++i) {
                if (!NoteOn(Events[i])) continue;
                const int k = Slot(Events[i]);
                if (count[k]++ == 0) touched.push_back(k);
                dup = dup || count[k] >= 2;
            }
            for (int k : touched) count[k] = 0;
            touched.clear();
            if (dup) ticks.emplace_back(g0, g1);
            g0 = g1;
        }
    }
    int64_t removed = 0;
    if (!ticks.empty()) {
        // Only the list from the first such tick on changes. For every note on
        // there the first later note off of its key, for every note off the next
        // one of its key; deleted note offs are skipped by following the chain
        // (with path compression).
        const std::size_t base = ticks.front().first;
        std::vector<int32_t> next(n - base, -1);
        std::vector<uint8_t> gone(n - base, 0);
        auto at = [&](std::size_t i) { return i - base; };
        std::array<int32_t, kKeys> seen;
        seen.fill(-1);
        for (std::size_t i = n; i-- > base;) {
            const TEventTab& e = Events[i];
            if (NoteOn(e)) {
                next[at(i)] = seen[Slot(e)];
            } else if (NoteOff(e)) {
                next[at(i)] = seen[Slot(e)];
                seen[Slot(e)] = static_cast<int32_t>(i);
            }
        }
        auto live = [&](int32_t j) {
            int32_t r = j;
            while (r >= 0 && gone[at(static_cast<std::size_t>(r))]) r = next[at(static_cast<std::size_t>(r))];
            while (j >= 0 && gone[at(static_cast<std::size_t>(j))]) {
                const int32_t after = next[at(static_cast<std::size_t>(j))];
                next[at(static_cast<std::size_t>(j))] = r;
                j = after;
            }
            return r;
        };
        // Later ticks first; within a tick every note on but the last of its
        // key goes with its note off, and the last one takes the loudest
        // velocity of its key.
        for (auto t = ticks.rbegin(); t != ticks.rend(); ++t) {
            for (std::size_t i = t->first; i < t->second; ++i) {
                const TEventTab& e = Events[i];
                if (!NoteOn(e)) continue;
                const int k = Slot(e);
                if (count[k]++ == 0) touched.push_back(k);
                high[k] = std::max(high[k], e[3]);
            }
            for (std::size_t i = t->first; i < t->second; ++i) {
                TEventTab& e = Events[i];
                if (gone[at(i)] || !NoteOn(e)) continue;
                const int k = Slot(e);
                if (count[k] >= 2) {
                    --count[k];
                    gone[at(i)] = 1;
                    ++removed;
                    const int32_t off = live(next[at(i)]);
                    if (off >= 0)
                        gone[at(static_cast<std::size_t>(off))] = 1;
                    else
                        AddLog(Message(kMsgNoteOffMissing));
                } else if (high[k] > 0) {
                    e[3] = high[k];
                    high[k] = 0;
                }
            }
            for (int k : touched) count[k] = high[k] = 0;
            touched.clear();
        }
        // One compacting pass from the first such tick on.
        TEventRewriter rw(Events, base);
        for (std::size_t i = base; i < n; ++i) {
            if (gone[at(i)])
                rw.Drop(i);
            else if (i + 1 == n)
                rw.KeepEnd(i);
            else
                rw.Keep(i);
        }
        rw.Finish();
    }
    AddLog(Message(kMsgDuplicatesRemoved, {removed}));
}

}  // namespace sonaro
