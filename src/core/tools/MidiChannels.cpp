// Channel operations: copy, move, merge, remove and split a channel within a
// style section or the whole song, carrying along the system exclusive
// messages that address the channel's part of the sound generator.
//
// The tools are defined as walks that delete or insert one record at a time
// and look up each note's note off with a forward search. Done that way a long
// song costs quadratic time, so here each walk marks what it deletes and
// compacts the list once, builds the list with its insertions in one pass, and
// answers the note-off lookups from per-key queues. The results (records,
// deltas, log lines) are the same as those of the one-at-a-time walks.
#include <algorithm>
#include <unordered_map>

#include "EventRewriter.h"
#include "MidiClass.h"
#include "Saturate.h"

namespace sonaro {

namespace {

bool ValidChannel(int channel) {
    return channel >= 0 && channel < 16;
}
bool ValidSection(int section) {
    return section >= -1 && section < kSectionCount;
}

// Polyphonic key pressure, control change, program change, channel pressure
// and pitch bend of the channel.
bool IsOtherChannelRecord(const TEventTab& e, int channel) {
    const int32_t code = e.Code();
    return code >= kPolyPressure && code <= 0xEF && (code & 0x0F) == channel;
}

bool IsNoteOnOf(const TEventTab& e, int32_t code) {
    return IsNoteOn(e) && e[1] == code;
}
bool IsNoteOffOf(const TEventTab& e, int32_t code) {
    return IsNoteOff(e) && e[1] == code;
}

// ---- part-addressed system exclusive messages ----

enum class PartForm { kNone, kXgMultiPart, kXgInsertion, kKeyboardPart, kGsPart };

struct PartRef {
    PartForm form = PartForm::kNone;
    int32_t channel = -1;
};

// GS codes a part in the low nibble of its address: 0 is channel 10, 1..9 are
// channels 1..9, 0xA..0xF are channels 11..16.
int32_t GsChannel(int32_t low) {
    return low == 0 ? 9 : low <= 9 ? low - 1 : low;
}
int32_t GsLowNibble(int channel) {
    return channel < 9 ? channel + 1 : channel == 9 ? 0 : channel;
}

// The part a system exclusive record addresses. A record shorter than its byte
// count addresses nothing, so the rewrites below stay inside the record.
PartRef PartOf(const TEventTab& e) {
    if (e.Code() != kSysEx || e.size() < 3) return {};
    const int32_t n = e[2];
    if (n < 0 || e.size() < static_cast<std::size_t>(n) + 3) return {};
    switch (TMidi::SysexKind(e)) {
        case 1:
            if (n != 8 && n != 9) return {};
            if (e[6] == 0x08 || e[6] == 0x0A) return {PartForm::kXgMultiPart, e[7]};
            if (e[6] == 0x03 && e[8] == 0x0C) return {PartForm::kXgInsertion, e[9]};
            return {};
        case 2:
            if (n >= 29 && e[6] == 0x06 && e[7] == 0x0B && e[8] == 0x00 && e[9] == 0x00 && e[10] == 0x01 &&
                e[11] == 0x06)
                return {PartForm::kKeyboardPart, e[12]};
            return {};
        case 3:
            if (n >= 10 && e[5] == 0x42 && e[6] == 0x12 && e[7] == 0x40 && e[8] >= 0x10 && e[8] <= 0x4F)
                return {PartForm::kGsPart, GsChannel(e[8] & 0x0F)};
            return {};
        default:
            return {};
    }
}

// Roland rule: the covered elements from `first` to the third-from-last plus
// the checksum (second-from-last) make a multiple of 128.
void WriteChecksum(TEventTab& e, std::size_t first) {
    const std::size_t check = e.size() - 2;
    int64_t sum = 0;
    for (std::size_t k = first; k < check; ++k) sum += e[k];
    e[check] = static_cast<int32_t>((128 - ((sum % 128) + 128) % 128) % 128);
}

void SetPart(TEventTab& e, PartForm form, int channel) {
    switch (form) {
        case PartForm::kXgMultiPart:
            e[7] = channel;
            break;
        case PartForm::kXgInsertion:
            e[9] = channel;
            break;
        case PartForm::kKeyboardPart:
            e[12] = channel;
            WriteChecksum(e, 12);
            break;
        case PartForm::kGsPart:
            e[8] = (e[8] & 0xF0) | GsLowNibble(channel);
            // A message too short or too long for the rule keeps its checksum.
            if (e[3] == 0x41 && e[2] >= 7 && e.size() - 1 <= 257) WriteChecksum(e, 7);
            break;
        case PartForm::kNone:
            break;
    }
}

// ---- note-off lookups ----

// The note offs of one code, per key in list order. Answers "the first note
// off of this key after index i" for walks whose i only grows; a note off that
// was taken (moved or deleted with its note on) is not offered again.
class NoteOffQueues {
public:
    NoteOffQueues() = default;
    NoteOffQueues(const std::vector<TEventTab>& events, int32_t code) {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (IsNoteOffOf(events[i], code)) Add(i, events[i][2]);
    }
    // Note offs are added in list order.
    void Add(std::size_t index, int32_t key) { Slot(key).index.push_back(static_cast<uint32_t>(index)); }
    int64_t Next(std::size_t from, int32_t key, bool take) {
        Queue* q = Find(key);
        if (q == nullptr) return -1;
        while (q->head < q->index.size() && q->index[q->head] <= from) ++q->head;
        if (q->head == q->index.size()) return -1;
        const uint32_t found = q->index[q->head];
        if (take) ++q->head;
        return found;
    }

private:
    struct Queue {
        std::vector<uint32_t> index;
        std::size_t head = 0;
    };
    Queue& Slot(int32_t key) { return key >= 0 && key < 128 ? byKey_[static_cast<std::size_t>(key)] : odd_[key]; }
    Queue* Find(int32_t key) {
        if (key >= 0 && key < 128) return &byKey_[static_cast<std::size_t>(key)];
        auto it = odd_.find(key);
        return it == odd_.end() ? nullptr : &it->second;
    }
    std::array<Queue, 128> byKey_;
    std::unordered_map<int32_t, Queue> odd_;  // keys outside 0..127
};

// ---- one-pass deletion ----

// Removes the marked records as DeleteEvent would one at a time: a kept record
// takes the deltas of the deleted records in front of it, and an End of Track
// directly behind a deleted record gets delta 0.
void Compact(std::vector<TEventTab>& events, const std::vector<uint8_t>& gone) {
    TEventRewriter rw(events);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (gone[i])
            rw.Drop(i);
        else if (events[i].Code() == kEndOfTrack)
            rw.KeepEnd(i);
        else
            rw.Keep(i);
    }
    rw.Finish();
}

// Deletes, within the section, the note ons of the channel with their note offs,
// the channel's lone note offs and other channel records, and (when asked) the
// part messages addressing the channel. Returns the number of note ons whose
// note off was not found.
std::size_t DeleteChannelRecords(TMidi& song, int section, int channel, bool partSysex) {
    std::vector<TEventTab>& ev = song.Events;
    const std::size_t n = ev.size();
    const int32_t on = kNoteOn + channel;
    NoteOffQueues offs(ev, on);
    std::vector<uint8_t> gone(n, 0);
    std::size_t missing = 0;
    bool inSection = false;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (gone[i]) continue;  // a note off already deleted with its note on
        if (!song.InSection(i, section, inSection)) continue;
        const TEventTab& e = ev[i];
        if (IsNoteOnOf(e, on)) {
            gone[i] = 1;
            const int64_t off = offs.Next(i, e[2], true);
            if (off >= 0)
                gone[static_cast<std::size_t>(off)] = 1;
            else
                ++missing;
        } else if (IsNoteOffOf(e, on) || IsOtherChannelRecord(e, channel)) {
            gone[i] = 1;
        } else if (partSysex) {
            const PartRef part = PartOf(e);
            if (part.form != PartForm::kNone && part.channel == channel) gone[i] = 1;
        }
    }
    Compact(ev, gone);
    return missing;
}

}  // namespace

void TMidi::CopyChannel(int section, int source, int target) {
    AssertNotPlaying(*this);
    if (!Loaded || Events.empty() || source == target || !ValidChannel(source) || !ValidChannel(target) ||
        !ValidSection(section))
        return;
    const std::size_t n = Events.size();
    const int32_t srcOn = kNoteOn + source, tgtOn = kNoteOn + target;
    // Absolute ticks, for the note offs the walk has not reached yet.
    NoteOffQueues offs;
    std::vector<int64_t> ticks(n);
    int64_t t = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TEventTab& e = Events[i];
        ticks[i] = t += e[0];
        if (IsNoteOffOf(e, srcOn)) offs.Add(i, e[2]);
    }

    std::vector<TEventTab> copies;
    bool inSection = false, afterMarker = false;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TEventTab& e = Events[i];
        // Copies of the records at a section marker's tick go one tick later, so
        // that the merge puts them behind the marker.
        if (e[0] > 0) afterMarker = false;
        if (IsSectionMarker(i)) afterMarker = true;
        if (!InSection(i, section, inSection)) continue;
        const int64_t at = ticks[i] + (afterMarker ? 1 : 0);
        if (IsNoteOnOf(e, srcOn)) {
            TEventTab c = e;
            c[0] = Clamp32(at);
            c[1] = tgtOn;
            copies.push_back(std::move(c));
            const int64_t off = offs.Next(i, e[2], false);
            if (off >= 0) {
                const std::size_t j = static_cast<std::size_t>(off);
                TEventTab o = Events[j];
                o[0] = Clamp32(ticks[j] + (afterMarker && ticks[j] - ticks[i] <= 1 ? 1 : 0));
                o[1] = tgtOn;
                copies.push_back(std::move(o));
            }
        } else if (IsOtherChannelRecord(e, source)) {
            TEventTab c = e;
            c[0] = Clamp32(at);
            c[1] = (e[1] & 0xF0) | target;
            copies.push_back(std::move(c));
        } else {
            const PartRef part = PartOf(e);
            if (part.channel == source && part.form != PartForm::kNone && part.form != PartForm::kXgInsertion) {
                TEventTab c = e;
                c[0] = Clamp32(at);
                SetPart(c, part.form, target);
                copies.push_back(std::move(c));
            }
        }
    }
    if (!copies.empty()) MergeEvents(copies, static_cast<int>(copies.size()) - 1, 0);
    AddLog(Message(kMsgChannelCopied, {SectionName(section), int64_t{source + 1}, int64_t{target + 1}}));
}

void TMidi::MoveChannel(int section, int source, int target) {
    if (!Loaded || Events.empty() || source == target || !ValidChannel(source) || !ValidChannel(target) ||
        !ValidSection(section))
        return;
    const int32_t srcOn = kNoteOn + source, tgtOn = kNoteOn + target;
    NoteOffQueues offs(Events, srcOn);
    bool inSection = false;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        if (!InSection(i, section, inSection)) continue;
        TEventTab& e = Events[i];
        if (IsNoteOnOf(e, srcOn)) {
            e[1] = tgtOn;
            const int64_t off = offs.Next(i, e[2], true);
            if (off >= 0) Events[static_cast<std::size_t>(off)][1] = tgtOn;
        } else if (IsOtherChannelRecord(e, source)) {
            e[1] = (e[1] & 0xF0) | target;
        } else {
            // A note off whose note on was not met stays on the source.
            const PartRef part = PartOf(e);
            if (part.form != PartForm::kNone && part.channel == source) SetPart(e, part.form, target);
        }
    }
    AddLog(Message(kMsgChannelMoved, {SectionName(section), int64_t{source + 1}, int64_t{target + 1}}));
}

void TMidi::MergeChannel(int section, int source, const TMergeOptions& options, int target) {
    AssertNotPlaying(*this);
    if (!Loaded || Events.empty() || source == target || !ValidChannel(source) || !ValidChannel(target) ||
        !ValidSection(section))
        return;
    const int32_t srcOn = kNoteOn + source, tgtOn = kNoteOn + target;
    NoteOffQueues offs(Events, srcOn);
    bool inSection = false;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        if (!InSection(i, section, inSection)) continue;
        TEventTab& e = Events[i];
        const int32_t kind = e.Code() & 0xF0;
        if (IsNoteOnOf(e, srcOn)) {
            if (!options.notes) continue;
            e[1] = tgtOn;
            const int64_t off = offs.Next(i, e[2], true);
            if (off >= 0) Events[static_cast<std::size_t>(off)][1] = tgtOn;
        } else if (IsOtherChannelRecord(e, source)) {
            bool carry = false;
            switch (kind) {
                case kPolyPressure:
                    carry = options.polyPressure;
                    break;
                case kControl: {
                    const int32_t controller = e.Get(2, -1);
                    carry = controller == 1   ? options.modulation
                            : controller == 2 ? options.breath
                                              : options.otherControllers;
                    break;
                }
                case kChannelPressure:
                    carry = options.channelPressure;
                    break;
                case kPitchBend:
                    carry = options.pitchBend;
                    break;
                default:
                    break;  // program changes stay
            }
            if (carry) e[1] = kind | target;
        } else if (options.partSysex) {
            const PartRef part = PartOf(e);
            if (part.form != PartForm::kNone && part.channel == source) SetPart(e, part.form, target);
        }
    }
    AddLog(Message(kMsgChannelsMerged, {int64_t{source + 1}, int64_t{target + 1}, SectionName(section)}));
    // What is still on the source in the section goes.
    const std::size_t missing = DeleteChannelRecords(*this, section, source, false);
    for (std::size_t k = 0; k < missing; ++k) AddLog(Message(kMsgNoteOffMissing));
}

void TMidi::RemoveChannel(int section, int channel) {
    AssertNotPlaying(*this);
    if (!Loaded || Events.empty() || !ValidChannel(channel) || !ValidSection(section)) return;
    const std::size_t missing = DeleteChannelRecords(*this, section, channel, true);
    for (std::size_t k = 0; k < missing; ++k) AddLog(Message(kMsgNoteOffMissing));
    AddLog(Message(kMsgChannelRemoved, {SectionName(section), int64_t{channel + 1}}));
}

void TMidi::SplitChannel(int section, int source, const std::vector<int>& keys, int target) {
    AssertNotPlaying(*this);
    if (!Loaded || Events.empty() || source == target || !ValidChannel(source) || !ValidChannel(target) ||
        !ValidSection(section) || keys.empty())
        return;
    std::array<bool, 128> split{};
    std::vector<int32_t> oddKeys;  // keys outside 0..127 match nothing a file holds, but are asked for
    for (int k : keys) {
        if (k >= 0 && k < 128)
            split[static_cast<std::size_t>(k)] = true;
        else
            oddKeys.push_back(k);
    }
    auto splits = [&](int32_t key) {
        if (key >= 0 && key < 128) return split[static_cast<std::size_t>(key)];
        return std::find(oddKeys.begin(), oddKeys.end(), key) != oddKeys.end();
    };

    const std::size_t n = Events.size();
    const int32_t srcOn = kNoteOn + source, tgtOn = kNoteOn + target;
    NoteOffQueues offs(Events, srcOn);
    TEventRewriter rw(Events);
    bool inSection = false;
    for (std::size_t i = 0; i < n; ++i) {
        TEventTab& e = Events[i];
        if (i + 1 < n && InSection(i, section, inSection)) {
            if (IsNoteOnOf(e, srcOn) && splits(e[2])) {
                e[1] = tgtOn;
                const int64_t off = offs.Next(i, e[2], true);
                if (off >= 0) Events[static_cast<std::size_t>(off)][1] = tgtOn;
            } else if (IsOtherChannelRecord(e, source) && e.size() > 2 &&
                       std::all_of(e.begin() + 2, e.end(), [](int32_t v) { return v >= 0 && v <= 255; })) {
                // The copy goes directly in front of the record, taking its delta.
                TEventTab c = e;
                c[1] = (e[1] & 0xF0) | target;
                rw.Front(i, std::move(c));
            }
        }
        rw.Keep(i);
    }
    rw.Finish();
    AddLog(Message(kMsgChannelSplit, {SectionName(section), int64_t{source + 1}, int64_t{target + 1}}));
}

}  // namespace sonaro
