// The note range tools: transpositions, velocity scaling, the tempo change, and
// copying and removing one channel's notes over a tick range.
//
// A note's note off is the first later note off of its channel and key that no
// other note of the same run has taken. Walking the list once and handing each
// note off to the earliest note on of its key still waiting gives exactly that
// pairing, so every tool here is one or two passes over Events instead of a
// forward search per note.
#include <algorithm>
#include <iterator>
#include <map>

#include "EventRewriter.h"
#include "MidiClass.h"
#include "Saturate.h"

namespace sonaro {

namespace {

// Survey of a channel without notes: highest key 0, lowest key 127.
constexpr int kEmptySurvey = 0 * 256 + 127;
constexpr int kTransposed = 0xEEEE;
constexpr int kRangeRefused = 0xFFFF;

bool ValidChannel(int channel) {
    return channel >= 0 && channel <= 15;
}
bool ValidSection(int section) {
    return section >= -1 && section < kSectionCount;
}

bool IsNoteOnOf(const TEventTab& e, int32_t code) {
    return e.size() >= 4 && e[1] == code && e[3] >= 1;
}
bool IsNoteOffOf(const TEventTab& e, int32_t code) {
    return e.size() >= 4 && e[1] == code && e[3] == 0;
}

// One value per key; keys outside 0..127 only come from hand-made records and
// go to the map, so that any key value stays safe.
template <class T>
class KeyTable {
public:
    T& operator[](int32_t key) { return key >= 0 && key < 128 ? low_[static_cast<std::size_t>(key)] : other_[key]; }

private:
    std::array<T, 128> low_{};
    std::map<int32_t, T> other_;
};

// Per key, the note ons waiting for their note off, oldest first. Slots are
// numbered 0, 1, 2... in the order they are pushed.
class WaitingNotes {
public:
    void Push(int32_t key, int slot) {
        next_.resize(std::max(next_.size(), static_cast<std::size_t>(slot) + 1), -1);
        Fifo& f = fifo_[key];
        if (f.tail >= 0)
            next_[static_cast<std::size_t>(f.tail)] = slot;
        else
            f.head = slot;
        f.tail = slot;
        ++waiting_;
    }
    // The oldest waiting slot of the key, or -1.
    int Pop(int32_t key) {
        Fifo& f = fifo_[key];
        const int slot = f.head;
        if (slot < 0) return -1;
        f.head = next_[static_cast<std::size_t>(slot)];
        if (f.head < 0) f.tail = -1;
        --waiting_;
        return slot;
    }
    std::size_t Waiting() const { return waiting_; }

private:
    struct Fifo {
        int head = -1;
        int tail = -1;
    };
    KeyTable<Fifo> fifo_;
    std::vector<int> next_;
    std::size_t waiting_ = 0;
};

// Tells, record by record in list order, whether a record lies in a tool's
// range: a section (-1: the whole song) or the ticks start <= t < end.
class RangeWalk {
public:
    static RangeWalk Section(int section) { return RangeWalk(true, section, 0, 0); }
    static RangeWalk Ticks(int64_t start, int64_t end) { return RangeWalk(false, -1, start, end); }

    // Call for every index from 0 on, in order.
    bool Next(const TMidi& song, std::size_t i) {
        if (bySection_) return song.InSection(i, section_, inSection_);
        tick_ += song.Events[i].Delta();
        return tick_ >= start_ && tick_ < end_;
    }

private:
    RangeWalk(bool bySection, int section, int64_t start, int64_t end)
        : bySection_(bySection), section_(section), start_(start), end_(end) {}
    bool bySection_;
    int section_;
    int64_t start_, end_;
    bool inSection_ = false;
    int64_t tick_ = 0;
};

struct KeySpan {
    bool found = false;
    int32_t lowest = 127;
    int32_t highest = 0;
};

// Keys of the note ons a tool takes: channel code, range, key range.
KeySpan SurveyKeys(const TMidi& song, RangeWalk range, int32_t code, int low, int high) {
    KeySpan span;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const bool in = range.Next(song, i);
        const TEventTab& e = song.Events[i];
        if (!in || !IsNoteOnOf(e, code) || e[2] < low || e[2] > high) continue;
        span.found = true;
        span.lowest = std::min(span.lowest, e[2]);
        span.highest = std::max(span.highest, e[2]);
    }
    return span;
}

// Adds offset(key) to the key of every note on taken and of its note off. Only
// the count of waiting note ons per key matters: a note off gets the offset of
// its own key whichever note on it belongs to.
template <class Offset>
void ShiftKeys(TMidi& song, RangeWalk range, int32_t code, int low, int high, Offset offset) {
    KeyTable<int64_t> waiting;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const bool in = range.Next(song, i);
        TEventTab& e = song.Events[i];
        if (e.size() < 4 || e[1] != code) continue;
        const int32_t key = e[2];
        if (e[3] == 0) {
            int64_t& w = waiting[key];
            if (w > 0) {
                --w;
                e[2] = key + offset(key);
            }
        } else if (e[3] >= 1 && in && key >= low && key <= high) {
            ++waiting[key];
            e[2] = key + offset(key);
        }
    }
}

}  // namespace

int TMidi::TransposeSection(int section, int channel, int high, int low, int8_t interval) {
    if (!Loaded || !ValidChannel(channel) || !ValidSection(section)) return kEmptySurvey;
    const int32_t code = kNoteOn + channel;
    const KeySpan span = SurveyKeys(*this, RangeWalk::Section(section), code, low, high);
    if (interval == 0 || !span.found) return span.highest * 256 + span.lowest;
    if (span.lowest + interval < 0 || span.highest + interval > 127) {
        AddLog(Message(kMsgTransposeRefusedSection, {SectionName(section), int64_t{channel + 1}}));
        return -1;
    }
    ShiftKeys(*this, RangeWalk::Section(section), code, low, high, [interval](int32_t) { return int32_t{interval}; });
    AddLog(Message(kMsgTransposed, {SectionName(section), int64_t{channel + 1}, int64_t{low}, int64_t{high}}));
    return kTransposed;
}

bool TMidi::TransposeSelective(int section, int channel, int highestIndex, const std::vector<int8_t>& table) {
    // The table must cover every key, whatever highestIndex claims.
    if (!Loaded || !ValidChannel(channel) || !ValidSection(section) || highestIndex < 127 || table.size() < 128)
        return false;
    const int32_t code = kNoteOn + channel;
    auto offset = [&table](int32_t key) { return int32_t{table[static_cast<std::size_t>(key)]}; };
    RangeWalk check = RangeWalk::Section(section);
    for (std::size_t i = 0; i < Events.size(); ++i) {
        const bool in = check.Next(*this, i);
        const TEventTab& e = Events[i];
        if (!in || !IsNoteOnOf(e, code) || e[2] < 0 || e[2] > 127) continue;
        const int32_t to = e[2] + offset(e[2]);
        if (to < 0 || to > 127) {
            AddLog(Message(kMsgTransposeRefusedSection, {SectionName(section), int64_t{channel + 1}}));
            return false;
        }
    }
    ShiftKeys(*this, RangeWalk::Section(section), code, 0, 127, offset);
    AddLog(Message(kMsgSelectiveTransposed, {SectionName(section), int64_t{channel + 1}}));
    return true;
}

int TMidi::TransposeRange(int start, int end, int high, int low, int8_t interval, int channel) {
    if (!Loaded || !ValidChannel(channel)) return kEmptySurvey;
    const int32_t code = kNoteOn + channel;
    const KeySpan span = SurveyKeys(*this, RangeWalk::Ticks(start, end), code, low, high);
    if (interval == 0 || !span.found) return span.highest * 256 + span.lowest;
    if (span.lowest + interval < 0 || span.highest + interval > 127) {
        AddLog(Message(kMsgTransposeRefusedRange, {int64_t{start}, ShownRangeEnd(end), int64_t{channel + 1}}));
        return kRangeRefused;
    }
    ShiftKeys(*this, RangeWalk::Ticks(start, end), code, low, high, [interval](int32_t) { return int32_t{interval}; });
    AddLog(Message(kMsgTransposedRange,
                   {int64_t{start}, ShownRangeEnd(end), int64_t{channel + 1}, int64_t{low}, int64_t{high}}));
    return kTransposed;
}

void TMidi::ScaleVelocity(int section, int channel, int high, int low, int newMax, int newMin) {
    if (!Loaded || !ValidChannel(channel) || !ValidSection(section)) return;
    CollectNoteStats(section, low, high);
    const TChannelStat& stats = ChannelStats[static_cast<std::size_t>(channel)];
    const int64_t min = stats[2], max = stats[4];
    const int64_t toMax = newMax, toMin = newMin;
    const int32_t code = kNoteOn + channel;
    RangeWalk range = RangeWalk::Section(section);
    for (std::size_t i = 0; i < Events.size(); ++i) {
        const bool in = range.Next(*this, i);
        TEventTab& e = Events[i];
        if (!in || !IsNoteOnOf(e, code) || e[2] < low || e[2] > high) continue;
        const int64_t v = e[3];
        int64_t r;
        if (toMax == toMin || max - min == toMax - toMin) {
            if (v > 127) continue;
            r = toMax == toMin ? toMin : v + (toMax - max);
        } else {
            const double factor = static_cast<double>(max - min) / static_cast<double>(toMax - toMin);
            r = factor != 0 ? RoundHalfEven(static_cast<double>(v - min) / factor) + toMin
                            : RoundHalfEven(static_cast<double>(toMin) + static_cast<double>(toMax - toMin) * 0.5);
        }
        e[3] = static_cast<int32_t>(std::clamp<int64_t>(r, 1, 127));
    }
    AddLog(Message(kMsgVelocityModified, {SectionName(section), int64_t{channel + 1}, int64_t{low}, int64_t{high}}));
}

void TMidi::ChangeTempo(int16_t delta) {
    if (!Loaded) return;
    constexpr int64_t kMinuteUs = 60000000;
    for (TEventTab& e : Events) {
        if (e.Code() != kMetaTempo || e.size() < 6) continue;
        const int64_t us = TempoFromBytes(e[3], e[4], e[5]);
        if (us == 0) continue;  // no tempo to start from
        const int64_t bpm = std::max<int64_t>(kMinuteUs / us + delta, 10);
        // A tempo of 0 microseconds could not be played; 1 is the fastest there is.
        const int64_t to = std::max<int64_t>(kMinuteUs / bpm, 1);
        e[3] = static_cast<int32_t>((to >> 16) & 0xFF);
        e[4] = static_cast<int32_t>((to >> 8) & 0xFF);
        e[5] = static_cast<int32_t>(to & 0xFF);
    }
    AddLog(Message(kMsgTempoChanged));
}

void TMidi::CopyRange(int start, int end, int high, int low, bool others, int target, int source, int targetTick) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidChannel(source) || !ValidChannel(target)) return;
    const int32_t code = kNoteOn + source;
    std::vector<TEventTab> ons, offs;  // offs[k] is the note off of the k-th note copied, empty while unknown
    WaitingNotes waiting;
    int64_t tick = 0;
    for (std::size_t i = 0; i < Events.size(); ++i) {
        const TEventTab& e = Events[i];
        tick += e.Delta();
        const bool in = tick >= start && tick < end;
        // Past the range only the note offs of copied notes are still wanted.
        if (!in && tick >= end && waiting.Waiting() == 0) break;
        if (!IsChannelCode(e.Code()) || (e[1] & 0x0F) != source) continue;
        if (IsNoteOffOf(e, code)) {
            const int slot = waiting.Pop(e[2]);
            if (slot < 0) continue;
            TEventTab& off = offs[static_cast<std::size_t>(slot)];
            off = e;
            off[0] = Clamp32(tick - start);
            off[1] = kNoteOn + target;
        } else if (!in) {
            continue;
        } else if (IsNoteOnOf(e, code)) {
            if (e[2] < low || e[2] > high) continue;
            waiting.Push(e[2], static_cast<int>(offs.size()));
            offs.emplace_back();
            TEventTab& on = ons.emplace_back(e);
            on[0] = Clamp32(tick - start);
            on[1] = kNoteOn + target;
        } else if (others && e[1] >= kPolyPressure) {
            TEventTab& copy = ons.emplace_back(e);
            copy[0] = Clamp32(tick - start);
            copy[1] = (e[1] & 0xF0) + target;
        }
    }
    // Notes without a note off are copied without one.
    offs.erase(std::remove_if(offs.begin(), offs.end(), [](const TEventTab& r) { return r.empty(); }), offs.end());
    // One merge instead of two (note ons, then note offs in front of them):
    // at a tick the copied note offs come first, then the copied note ons and
    // other messages, then the records already there.
    auto place = [targetTick](std::vector<TEventTab>& list) {
        for (TEventTab& e : list) e[0] = ClampTick32(int64_t{e[0]} + targetTick);
        auto byTick = [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; };
        if (!std::is_sorted(list.begin(), list.end(), byTick)) std::stable_sort(list.begin(), list.end(), byTick);
    };
    place(ons);
    place(offs);
    std::vector<TEventTab> copies;
    copies.reserve(ons.size() + offs.size());
    std::merge(std::make_move_iterator(offs.begin()), std::make_move_iterator(offs.end()),
               std::make_move_iterator(ons.begin()), std::make_move_iterator(ons.end()), std::back_inserter(copies),
               [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; });
    MergeEvents(copies, static_cast<int>(copies.size()) - 1, 0);
    AddLog(Message(kMsgRangeCopied, {int64_t{start}, ShownRangeEnd(end), int64_t{source + 1}, int64_t{targetTick},
                                     int64_t{target + 1}}));
}

void TMidi::RemoveRange(int start, int end, int high, int low, bool others, int channel) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidChannel(channel)) return;
    const int32_t code = kNoteOn + channel;
    KeyTable<int64_t> waiting;  // removed note ons whose note off is still to come
    int64_t removed = 0, unpaired = 0;
    // One compacting pass: a song whose last records go ends at the last
    // record kept.
    TEventRewriter rw(Events);
    int64_t tick = 0;
    const std::size_t n = Events.size();
    for (std::size_t i = 0; i < n; ++i) {
        TEventTab& e = Events[i];
        tick += e.Delta();
        const int32_t c = e.Code();
        bool remove = false;
        if (IsChannelCode(c) && (c & 0x0F) == channel) {
            const bool in = tick >= start && tick < end;
            if (IsNoteOffOf(e, code)) {
                int64_t& pending = waiting[e[2]];
                if (pending > 0) {
                    --pending;
                    --unpaired;
                    remove = true;
                }
            } else if (IsNoteOnOf(e, code)) {
                if (in && e[2] >= low && e[2] <= high) {
                    ++waiting[e[2]];
                    ++unpaired;
                    ++removed;
                    remove = true;
                }
            } else if (others && in && c >= kPolyPressure) {
                remove = true;
            }
        }
        if (remove)
            rw.Drop(i);
        else if (c == kEndOfTrack)
            rw.KeepEnd(i);
        else
            rw.Keep(i);
    }
    rw.Finish();
    for (int64_t k = 0; k < unpaired; ++k) AddLog(Message(kMsgNoteOffMissing));
    AddLog(Message(kMsgRangeRemoved, {int64_t{start}, ShownRangeEnd(end), int64_t{channel + 1}, removed}));
}

}  // namespace sonaro
