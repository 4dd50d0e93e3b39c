// The clean-up tools: gate time correction and removal of duplicate notes.
//
// Both give exactly the list that the one-record-at-a-time rules give (moving a
// note off one tick with MoveEvent, deleting with DeleteEvent/DeleteNote,
// inserting with InsertBefore, note offs searched forward), but in a few
// linear passes that rebuild the list once instead of shifting it per record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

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
int Slot(const TEventTab& e) { return (e[1] & 0x0F) * 128 + e[2]; }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool Usable(const TMidi& s) { return s.Loaded && !s.Events.empty() && s.Events.back().Code() == kEndOfTrack; }

// A record starts a new tick when it is not the first and has a delta.
bool StartsTick(const std::vector<TEventTab>& ev, std::size_t i) { return i == 0 || ev[i][0] > 0; }

// Zero-length notes: a note off on its note on's tick goes one tick later.
// MoveEvent(+1) takes such a note off past the rest of its tick and puts it in
// front of whatever follows; the ones moved later land in front of the ones
// moved earlier. Within a tick the note ons are taken in list order and each
// takes the first note off after it not taken yet, which per channel and key is
// first-in, first-out. Returns the number of notes lengthened.
int64_t LengthenZeroNotes(std::vector<TEventTab>& ev) {
    const std::size_t n = ev.size();
    const std::size_t last = n - 1;  // the End of Track
    std::vector<int32_t> link(n, -1);   // next pending note on of the same slot
    std::vector<int32_t> taken(n, -1);  // note on -> the note off it moves
    std::vector<uint8_t> moved(n, 0);
    std::array<int32_t, kKeys> head, tail;
    head.fill(-1);
    tail.fill(-1);
    std::vector<int> touched;
    int64_t count = 0;

    for (std::size_t g0 = 0; g0 < last;) {
        std::size_t g1 = g0 + 1;
        while (g1 < last && !StartsTick(ev, g1)) ++g1;
        for (std::size_t i = g0; i < g1; ++i) {
            const TEventTab& e = ev[i];
            if (NoteOn(e)) {
                const int k = Slot(e);
                if (head[k] < 0) {
                    head[k] = static_cast<int32_t>(i);
                    touched.push_back(k);
                } else {
                    link[tail[k]] = static_cast<int32_t>(i);
                }
                tail[k] = static_cast<int32_t>(i);
            } else if (NoteOff(e)) {
                const int k = Slot(e);
                if (head[k] < 0) continue;
                const int32_t on = head[k];
                head[k] = link[on];
                if (head[k] < 0) tail[k] = -1;
                taken[on] = static_cast<int32_t>(i);
                moved[i] = 1;
                ++count;
            }
        }
        for (int k : touched) head[k] = tail[k] = -1;
        touched.clear();
        g0 = g1;
    }
    if (count == 0) return 0;

    std::vector<TEventTab> out;
    out.reserve(n);
    std::vector<int32_t> block;  // note offs for the front of the next tick
    auto flush = [&](TEventTab& next) {
        if (block.empty()) return;
        for (std::size_t b = 0; b < block.size(); ++b) {
            TEventTab& off = ev[static_cast<std::size_t>(block[b])];
            off[0] = b == 0 ? 1 : 0;
            out.push_back(std::move(off));
        }
        next[0] = next.Code() == kEndOfTrack ? 0 : next[0] - 1;
        block.clear();
    };
    for (std::size_t g0 = 0; g0 < last;) {
        std::size_t g1 = g0 + 1;
        while (g1 < last && !StartsTick(ev, g1)) ++g1;
        flush(ev[g0]);
        for (std::size_t i = g0; i < g1; ++i)
            if (!moved[i]) out.push_back(std::move(ev[i]));
        // The last note on moved its note off last: that one comes first.
        for (std::size_t i = g1; i-- > g0;)
            if (taken[i] >= 0) block.push_back(taken[i]);
        g0 = g1;
    }
    flush(ev[last]);
    out.push_back(std::move(ev[last]));
    ev = std::move(out);
    return count;
}

}  // namespace

void TMidi::CorrectGateTimes() {
    if (!Usable(*this)) return;
    const int64_t lengthened = LengthenZeroNotes(Events);

    // Overlaps and stray note offs in one walk. A note struck again while it
    // sounds deletes the first later note off of its key: that is the next note
    // off of the key the walk meets, so it is only counted here and dropped
    // when reached. A dropped record hands its delta on to the next record
    // kept, or leaves the End of Track at delta 0 when it stood right in front.
    std::array<int32_t, kKeys> counter{}, drop{};
    int64_t closed = 0, redundant = 0;
    const std::size_t n = Events.size();
    std::vector<TEventTab> out;
    out.reserve(n + n / 16 + 16);
    int64_t carry = 0;
    bool lastDropped = false;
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
                carry += e[0];
                lastDropped = true;
                continue;
            }
        } else if (NoteOn(e)) {
            const int k = Slot(e);
            if (counter[k] > 0) {
                // End the sounding note where the new one starts.
                ++drop[k];
                --counter[k];
                out.push_back(TEventTab{Clamp32(e[0] + carry), e[1], e[2], 0});
                e[0] = 0;
                carry = 0;
                ++closed;
            }
            ++counter[k];
        }
        e[0] = Clamp32(e[0] + carry);
        carry = 0;
        lastDropped = false;
        out.push_back(std::move(e));
    }
    TEventTab& eot = Events[n - 1];
    if (lastDropped) eot[0] = 0;

    // Notes that never end stop at the End of Track's tick; each note off goes
    // in front of the ones added before it.
    int32_t endDelta = eot[0];
    for (int k = kKeys; k-- > 0;) {
        if (counter[static_cast<std::size_t>(k)] <= 0) continue;
        --counter[static_cast<std::size_t>(k)];
        out.push_back(TEventTab{endDelta, 0x90 + k / 128, k % 128, 0});
        endDelta = 0;
        eot[0] = 0;
        ++closed;
    }
    out.push_back(std::move(eot));
    Events = std::move(out);

    if (std::any_of(counter.begin(), counter.end(), [](int32_t c) { return c != 0; })) {
        Loaded = false;
        AddLog(Message(kMsgGateTimeError));
        return;
    }
    AddLog(Message(kMsgGateTimeCorrected, {closed, lengthened, redundant}));
}

void TMidi::RemoveDuplicateNotes() {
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
        // For every note on the first later note off of its key, and for every
        // note off the next one of its key; deleted note offs are skipped by
        // following the chain (with path compression).
        std::vector<int32_t> firstOff(n, -1), jump(n, -1);
        std::vector<uint8_t> gone(n, 0);
        std::array<int32_t, kKeys> seen;
        seen.fill(-1);
        for (std::size_t i = n; i-- > 0;) {
            const TEventTab& e = Events[i];
            if (NoteOn(e)) {
                firstOff[i] = seen[Slot(e)];
            } else if (NoteOff(e)) {
                jump[i] = seen[Slot(e)];
                seen[Slot(e)] = static_cast<int32_t>(i);
            }
        }
        auto live = [&](int32_t j) {
            int32_t r = j;
            while (r >= 0 && gone[r]) r = jump[r];
            while (j >= 0 && gone[j]) {
                const int32_t next = jump[j];
                jump[j] = r;
                j = next;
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
                if (gone[i] || !NoteOn(e)) continue;
                const int k = Slot(e);
                if (count[k] >= 2) {
                    --count[k];
                    gone[i] = 1;
                    ++removed;
                    const int32_t off = live(firstOff[i]);
                    if (off >= 0)
                        gone[static_cast<std::size_t>(off)] = 1;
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
        // One compacting pass: a deleted record hands its delta on to the next
        // record kept, or leaves the End of Track at delta 0 when it stood
        // right in front of it.
        std::size_t w = 0;
        int64_t carry = 0;
        for (std::size_t i = 0; i < n; ++i) {
            TEventTab& e = Events[i];
            if (gone[i]) {
                carry += e[0];
                continue;
            }
            if (i + 1 == n)
                e[0] = i > 0 && gone[i - 1] ? 0 : e[0];
            else
                e[0] = Clamp32(e[0] + carry);
            carry = 0;
            if (w != i) Events[w] = std::move(e);
            ++w;
        }
        Events.resize(w);
    }
    AddLog(Message(kMsgDuplicatesRemoved, {removed}));
}

}  // namespace sonaro
