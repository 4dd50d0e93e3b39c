// The list primitives: one record at a time, each keeping the list invariants.
#include <algorithm>

#include "EventRewriter.h"
#include "MidiClass.h"
#include "Saturate.h"

namespace sonaro {

namespace {

bool ValidData(const std::vector<int32_t>& data) {
    if (data.empty()) return false;
    for (int32_t v : data)
        if (v < 0 || v > 255) return false;
    return true;
}

TEventTab MakeRecord(int32_t delta, int32_t code, const std::vector<int32_t>& data) {
    TEventTab e(data.size() + 2);
    e[0] = delta;
    e[1] = code;
    for (std::size_t k = 0; k < data.size(); ++k) e[2 + k] = data[k];
    return e;
}

// Moves record `cur` one place later, past the next record, keeping every other
// record's tick; returns the delta it passed.
int32_t StepLater(std::vector<TEventTab>& ev, std::size_t& cur) {
    int32_t passed = ev[cur + 1][0];
    ev[cur + 1][0] = Clamp32(int64_t{passed} + ev[cur][0]);
    ev[cur][0] = 0;
    std::swap(ev[cur], ev[cur + 1]);
    ++cur;
    return passed;
}

// Moves record `cur` one place earlier, behind the previous record's tick; the
// End of Track after it follows the new last record. Returns the delta it passed.
int32_t StepEarlier(std::vector<TEventTab>& ev, std::size_t& cur) {
    int32_t e = ev[cur][0];
    if (cur + 1 < ev.size()) {
        TEventTab& next = ev[cur + 1];
        next[0] = next.Code() == kEndOfTrack ? 0 : Clamp32(int64_t{next[0]} + e);
    }
    ev[cur][0] = ev[cur - 1][0];
    ev[cur - 1][0] = 0;
    std::swap(ev[cur], ev[cur - 1]);
    --cur;
    return e;
}

// Deletes every record but the End of Track that `doomed` picks at a tick t
// with start <= t < end, in one compacting pass: a deleted record's delta goes
// to the next record kept, and the End of Track follows a deleted last record
// with delta 0, as DeleteEvent one at a time does.
template <class Pred>
void DeleteInRange(std::vector<TEventTab>& ev, int start, int end, Pred doomed) {
    if (ev.empty()) return;
    TEventRewriter rw(ev);
    int64_t tick = 0;
    const std::size_t n = ev.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TEventTab& e = ev[i];
        tick += e[0];
        if (e.Code() == kEndOfTrack && i + 1 == n)
            rw.KeepEnd(i);
        else if (tick >= start && tick < end && doomed(e))
            rw.Drop(i);
        else
            rw.Keep(i);
    }
    rw.Finish();
}

}  // namespace

bool IsChordRecord(const TEventTab& e) {
    return e.Code() == kMetaSequencer && e.size() >= 10 && e[2] == 7 && e[3] == 0x42 && e[4] == 0x60 && e[5] == 0x08;
}

bool TMidi::InsertAfter(int index, int32_t code, const std::vector<int32_t>& data) {
    AssertNotPlaying(*this);
    if (!Loaded || index < 0 || static_cast<std::size_t>(index) + 2 > Events.size() || !ValidData(data)) return false;
    Events.insert(Events.begin() + index + 1, MakeRecord(0, code, data));
    return true;
}

bool TMidi::InsertBefore(int index, int32_t code, const std::vector<int32_t>& data) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidIndex(index) || !ValidData(data)) return false;
    TEventTab& at = Events[static_cast<std::size_t>(index)];
    int32_t delta = at[0];
    at[0] = 0;
    Events.insert(Events.begin() + index, MakeRecord(delta, code, data));
    return true;
}

void TMidi::DeleteEvent(int index) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidIndex(index)) return;
    const std::size_t i = static_cast<std::size_t>(index);
    if (Events[i].Code() == kEndOfTrack) return;
    if (i + 1 < Events.size()) {
        TEventTab& next = Events[i + 1];
        next[0] = next.Code() == kEndOfTrack ? 0 : Clamp32(int64_t{next[0]} + Events[i][0]);
    }
    Events.erase(Events.begin() + index);
}

void TMidi::DeleteNote(int index) {
    AssertNotPlaying(*this);
    if (!Loaded || !ValidIndex(index) || !IsNoteOn(Events[static_cast<std::size_t>(index)])) return;
    const int32_t code = Events[static_cast<std::size_t>(index)][1];
    const int32_t key = Events[static_cast<std::size_t>(index)][2];
    DeleteEvent(index);
    // The note off is searched from the note on's place, now held by the next record.
    int off = FindNoteOff(index - 1, code, key);
    if (off >= 0)
        DeleteEvent(off);
    else
        AddLog(Message(kMsgNoteOffMissing));
}

void TMidi::DeleteMetaInRange(int start, int end, int type) {
    AssertNotPlaying(*this);
    if (!Loaded) return;
    const int32_t code = kMetaBase + (type & 0x7F);
    DeleteInRange(Events, start, end, [code](const TEventTab& e) { return e.Code() == code; });
}

void TMidi::DeleteChordsInRange(int start, int end) {
    AssertNotPlaying(*this);
    if (!Loaded) return;
    DeleteInRange(Events, start, end, IsChordRecord);
}

int TMidi::MoveEvent(int index, int shift) {
    AssertNotPlaying(*this);
    if (!ValidIndex(index) || Events[static_cast<std::size_t>(index)].Code() == kEndOfTrack) return index;
    std::size_t cur = static_cast<std::size_t>(index);
    const std::size_t n = Events.size();
    int64_t s = shift;
    // Later: pass every record that lies before the target tick.
    while (cur + 1 < n && Events[cur + 1].Code() != kEndOfTrack && Events[cur + 1][0] < s) {
        int32_t passed = StepLater(Events, cur);
        s -= passed;
    }
    // Earlier: pass every record that lies after the target tick.
    while (s + Events[cur][0] < 0 && cur > 0) {
        int32_t e = StepEarlier(Events, cur);
        s += e;
    }
    if (s + Events[cur][0] < 0) s = -int64_t{Events[cur][0]};  // nothing moves before tick 0
    Events[cur][0] = Clamp32(Events[cur][0] + s);
    if (cur + 1 < n) {
        TEventTab& next = Events[cur + 1];
        next[0] = next.Code() == kEndOfTrack ? 0 : Clamp32(next[0] - s);
    }
    return static_cast<int>(cur);
}

int TMidi::MoveNoteOff(int index, int shift, int noteOn) {
    AssertNotPlaying(*this);
    if (!ValidIndex(index) || noteOn >= index || !IsNoteOff(Events[static_cast<std::size_t>(index)])) return 0;
    std::size_t cur = static_cast<std::size_t>(index);
    const std::size_t n = Events.size();
    const int32_t code = Events[cur][1], key = Events[cur][2];
    int64_t c = shift, moved = 0;
    while (c + Events[cur][0] <= 0 && cur >= 1 && static_cast<int>(cur) - 1 != noteOn) {
        int32_t e = StepEarlier(Events, cur);
        c += e;
    }
    // A note lasts at least one tick.
    if (c + Events[cur][0] < 1) c = 1 - int64_t{Events[cur][0]};
    while (cur + 1 < n && Events[cur + 1][0] < c && Events[cur + 1].Code() != kEndOfTrack) {
        const TEventTab& next = Events[cur + 1];
        if ((IsNoteOn(next) && next[1] == code && next[2] == key) || IsSectionMarker(cur + 1)) {
            // A new strike of the key or a section boundary ends the move.
            c = next[0];
            break;
        }
        c -= StepLater(Events, cur);
        moved = shift - c;
    }
    if (cur + 1 < n && Events[cur + 1][0] < c) c = Events[cur + 1][0];  // never past the end of the song
    Events[cur][0] = Clamp32(Events[cur][0] + c);
    if (cur + 1 < n) Events[cur + 1][0] = Clamp32(Events[cur + 1][0] - c);
    return shift > 0 ? static_cast<int>(moved + c) : 0;
}

int TMidi::MoveNoteOn(int index, int shift) {
    AssertNotPlaying(*this);
    if (!ValidIndex(index) || !IsNoteOn(Events[static_cast<std::size_t>(index)])) return 0;
    std::size_t cur = static_cast<std::size_t>(index);
    const std::size_t n = Events.size();
    const int32_t code = Events[cur][1], key = Events[cur][2];
    int64_t c = shift, moved = 0;
    while (cur + 1 < n && Events[cur + 1][0] < c && Events[cur + 1].Code() != kEndOfTrack) {
        const TEventTab& next = Events[cur + 1];
        if (IsNoteOff(next) && next[1] == code && next[2] == key) {
            c = int64_t{next[0]} - 1;  // the note keeps at least one tick
            break;
        }
        c -= StepLater(Events, cur);
    }
    while (c + Events[cur][0] < 0 && cur >= 1) {
        const TEventTab& prev = Events[cur - 1];
        if ((IsNoteOff(prev) && prev[1] == code && prev[2] == key) || IsSectionMarker(cur - 1)) {
            c = -int64_t{Events[cur][0]};
            break;
        }
        int32_t e = StepEarlier(Events, cur);
        c += e;
        moved = shift - c;
    }
    if (c + Events[cur][0] < 0) c = -int64_t{Events[cur][0]};
    const bool fits = cur + 1 >= n || Events[cur + 1][0] - c >= 0;
    if (c + Events[cur][0] >= 0 && fits) {
        Events[cur][0] = Clamp32(Events[cur][0] + c);
        if (cur + 1 < n) Events[cur + 1][0] = Clamp32(Events[cur + 1][0] - c);
    }
    return shift < 0 ? static_cast<int>(moved + c) : 0;
}

int TMidi::SysexKind(const TEventTab& r) {
    const int32_t n = r.Get(2, 0);
    auto el = [&](std::size_t i) { return r.Get(i, -1); };
    if (n < 4) return -1;
    if (n > 7 && el(3) == 0x43 && (el(4) & 0xF0) == 0x10 && el(5) == 0x4C) return 1;
    if (el(3) == 0x43 && el(4) == 0x73 && el(5) == 0x01) return 2;
    if (n == 13 && el(3) == 0x43 && el(4) == 0x76 && el(5) == 0x1A && el(6) == 0x10) return 11;
    switch (el(3)) {
        case 0x7E:
            return 0;
        case 0x41:
            return 3;
        case 0x42:
            return 4;
        case 0x43:
            return 5;
        case 0x7F:
            return 9;
        default:
            return -1;
    }
}

void TMidi::CollectNoteStats(int section, int low, int high) {
    if (!Loaded) return;
    for (TChannelStat& s : ChannelStats) s = {0, 0, 127, 0, 1, 127};
    std::array<int64_t, 16> total{};
    bool inSection = false;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        if (!InSection(i, section, inSection)) continue;
        const TEventTab& e = Events[i];
        if (e.size() < 4 || e[1] < 0x90 || e[1] > 0x9F || e[2] < low || e[2] > high) continue;
        TChannelStat& s = ChannelStats[static_cast<std::size_t>(e[1] & 0x0F)];
        if (e[3] == 0) {
            --s[0];
            continue;
        }
        ++s[0];
        ++s[1];
        total[static_cast<std::size_t>(e[1] & 0x0F)] += e[3];
        s[4] = std::max(s[4], e[3]);
        s[2] = std::min(s[2], e[3]);
        s[5] = std::min(s[5], e[2]);
    }
    for (std::size_t ch = 0; ch < 16; ++ch) {
        TChannelStat& s = ChannelStats[ch];
        s[3] = s[1] > 0 ? static_cast<int32_t>(RoundHalfEven(static_cast<double>(total[ch]) / s[1])) : 0;
    }
    for (int ch = 0; ch < 16; ++ch) {
        int32_t balance = ChannelStats[static_cast<std::size_t>(ch)][0];
        if (balance > 0)
            AddLog(Message(kMsgTooManyNoteOn, {int64_t{balance}, SectionName(section), int64_t{ch + 1}}));
        else if (balance < 0)
            AddLog(Message(kMsgTooManyNoteOff, {int64_t{balance}, SectionName(section), int64_t{ch + 1}}));
    }
}

}  // namespace sonaro
