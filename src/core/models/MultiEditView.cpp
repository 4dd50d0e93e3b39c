// The multi-editor's index of one channel and its searches.
#include "MultiEditView.h"

#include <algorithm>

#include "MidiClass.h"

namespace sonaro {

// Each entry pairs the list text with a controller number. The last entry uses kPitchBendLane
// (128), which lies outside 0..127, so ControllerRange always returns false for it.
const std::array<TLaneController, 31> LaneControllers = {{
    {"Modulation       [1]", 1},    {"Breath Control   [2]", 2},  {"Foot Control     [4]", 4},
    {"Portamento Time  [5]", 5},    {"Main Volume      [7]", 7},  {"Balance          [8]", 8},
    {"Panorama        [10]", 10},   {"Expression      [11]", 11}, {"Sustain         [64]", 64},
    {"Portamento      [65]", 65},   {"Sostenuto       [66]", 66}, {"Soft Pedal      [67]", 67},
    {"Legato FootSw.  [68]", 68},   {"Hold            [69]", 69}, {"Sound Variation [70]", 70},
    {"Harmonic Cont.  [71]", 71},   {"Release Time    [72]", 72}, {"Attack Time     [73]", 73},
    {"Brightness      [74]", 74},   {"Decay Time      [75]", 75}, {"Vibrate Rate    [76]", 76},
    {"Vibrate Depth   [77]", 77},   {"Vibrate Delay   [78]", 78}, {"Sound Ctrl.     [79]", 79},
    {"Portamento Ctrl [84]", 84},   {"Reverb Send     [91]", 91}, {"Tremolo Send    [92]", 92},
    {"Chorus Send     [93]", 93},   {"Variation Send  [94]", 94}, {"Phaser Send     [95]", 95},
    {"Pitch Band", kPitchBendLane},
}};

// Bounds are tested from the top down and each one is inclusive. For example, y = 360 is Notes and
// 361 is Row. Any y past kRulerBottom, even beyond kHeight, counts as Programs.
TMultiGeometry::Zone TMultiGeometry::ZoneAt(int y) {
    if (y <= kNoteBottom) return Notes;
    if (y <= kRowBottom) return Row;
    if (y <= kLaneBottom) return Lane;
    if (y <= kRulerBottom) return Ruler;
    return Programs;
}

// Clears all state, then stores the song pointer, Revision, event count and channel that Matches
// compares. Deltas are summed into an absolute tick. Only this channel's note, control, pitch-bend
// and program records are kept, along with chord records and markers.
void TMultiEditIndex::Build(const TRdzen& song, int channel) {
    items_.clear();
    // The fill values 128 and -1 mean the first seen value replaces both. A ccHigh_ entry left
    // below 0 marks a controller that never appeared.
    ccLow_.fill(128);
    ccHigh_.fill(-1);
    noteCount_ = 0;
    lowestKey_ = -1;
    monotone_ = true;
    song_ = &song;
    revision_ = song.Revision;
    events_ = song.Events.size();
    channel_ = channel;
    built_ = true;
    const std::size_t n = song.Events.size();
    // reach is a running maximum of tick, so it never falls even when a delta is negative. Gather
    // and Find binary-search on this order.
    int64_t tick = 0, reach = INT64_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        const TEventTab& e = song.Events[i];
        const int32_t d = e.Delta();
        // A single negative delta clears monotone_, and Find then scans to the end of the list.
        if (d < 0) monotone_ = false;
        tick += d;
        reach = std::max(reach, tick);
        const int32_t code = e.Code();
        TMultiItem it;
        it.tick = tick;
        it.reach = reach;
        it.index = static_cast<int32_t>(i);
        if (code >= 0x80 && code <= 0xEF) {
            // The low nibble is the channel. Records shorter than three bytes are skipped.
            if ((code & 0x0F) != channel || e.size() < 3) continue;
            const auto d1 = static_cast<uint8_t>(e[2] & 0x7F);
            const auto d2 = static_cast<uint8_t>(e.Get(3) & 0x7F);
            switch (code & 0xF0) {
                case kNoteOn:
                    if (e.size() < 4) continue;
                    // A velocity of 0 makes a NoteEnd. Only sounding notes count toward noteCount_
                    // and lowestKey_.
                    it.kind = d2 > 0 ? TMultiKind::Note : TMultiKind::NoteEnd;
                    it.a = d1;
                    it.b = d2;
                    if (d2 > 0) {
                        ++noteCount_;
                        if (lowestKey_ < 0 || d1 < lowestKey_) lowestKey_ = d1;
                    }
                    break;
                case kControl:
                    if (e.size() < 4) continue;
                    it.kind = TMultiKind::Control;
                    it.a = d1;
                    it.b = d2;
                    // d1 is masked to 0..127, so it always indexes inside the 128-entry arrays.
                    ccLow_[d1] = std::min<int16_t>(ccLow_[d1], d2);
                    ccHigh_[d1] = std::max<int16_t>(ccHigh_[d1], d2);
                    break;
                case kPitchBend:
                    it.kind = TMultiKind::PitchBend;
                    it.a = d2;
                    break;
                case kProgram:
                    it.kind = TMultiKind::Program;
                    it.a = d1;
                    break;
                default:
                    continue;
            }
        } else if (IsChordRecord(e)) {
            it.kind = TMultiKind::Chord;
        } else if (code == kMetaMarker) {
            it.kind = TMultiKind::Marker;
        } else {
            continue;
        }
        items_.push_back(it);
    }
}

// Items from the first one with reach ≥ left up to the first with reach > right are kept, minus
// any with tick < left. Example: ticks 0, 100, 50 give reaches 0, 100, 100. With left 60 and right
// 100 the range starts at the tick-100 item, and the tick-50 item is dropped.
std::vector<TMultiItem> TMultiEditIndex::Gather(int64_t left, int64_t right) const {
    std::vector<TMultiItem> out;
    // Items reaching below `left` stand before it; past `right` the walk has stopped.
    auto from = std::lower_bound(items_.begin(), items_.end(), left,
                                 [](const TMultiItem& it, int64_t t) { return it.reach < t; });
    auto to = std::upper_bound(from, items_.end(), right, [](int64_t t, const TMultiItem& it) { return t < it.reach; });
    for (auto it = from; it != to; ++it)
        if (it->tick >= left) out.push_back(*it);
    return out;
}

// Notes must match the key in `value`, and controllers the number in `number`. The other kinds
// match on kind alone.
bool TMultiEditIndex::Wanted(const TMultiItem& it, TMultiSearch what, int value, int number) const {
    switch (what) {
        case TMultiSearch::Note:
            return it.kind == TMultiKind::Note && it.a == value;
        case TMultiSearch::Controller:
            return it.kind == TMultiKind::Control && it.a == number;
        case TMultiSearch::PitchBend:
            return it.kind == TMultiKind::PitchBend;
        case TMultiSearch::Chord:
            return it.kind == TMultiKind::Chord;
        case TMultiSearch::Marker:
            return it.kind == TMultiKind::Marker;
    }
    return false;
}

TMultiHit TMultiEditIndex::Find(TMultiSearch what, int64_t tick, int64_t tolerance, int value, int number) const {
    TMultiHit hit;
    // A negative tolerance returns an empty hit with index -1.
    if (tolerance < 0) return hit;
    const int64_t lowest = tick - tolerance;
    auto from = std::lower_bound(items_.begin(), items_.end(), lowest,
                                 [](const TMultiItem& it, int64_t t) { return it.reach < t; });
    // With ticks that only grow, nothing after the pointer can be a candidate.
    auto end = monotone_ ? std::upper_bound(from, items_.end(), tick,
                                            [](int64_t t, const TMultiItem& it) { return t < it.reach; })
                         : items_.end();
    int64_t offset = tolerance;
    for (auto it = from; it != end; ++it) {
        if (!Wanted(*it, what, value, number)) continue;
        // The scan stops at the first wanted item later than `tick`.
        if (it->tick > tick) break;
        // Controllers are taken only near their value; others are passed over.
        if (what == TMultiSearch::Controller && (it->b - 6 > value || value > it->b + 5)) continue;
        // offset starts at tolerance, and `<=` lets a later item at an equal distance replace the
        // earlier one. Example: tick 480, tolerance 20; an item at 470 sets the offset to 10, then
        // one at 475 sets it to 5.
        if (tick - it->tick <= offset) {
            offset = tick - it->tick;
            hit = {it->index, offset};
        }
    }
    return hit;
}

bool TMultiEditIndex::ControllerRange(int number, int& low, int& high) const {
    // Numbers outside 0..127 and controllers that were never seen both return false.
    if (number < 0 || number > 127 || ccHigh_[static_cast<std::size_t>(number)] < 0) return false;
    low = ccLow_[static_cast<std::size_t>(number)];
    high = ccHigh_[static_cast<std::size_t>(number)];
    return true;
}

// An index out of range returns 0. Otherwise deltas are summed until a record with the same status
// byte and key and a velocity of 0 appears.
int64_t GateTime(const TRdzen& song, int noteOn) {
    if (noteOn < 0 || static_cast<std::size_t>(noteOn) >= song.Events.size()) return 0;
    const TEventTab& on = song.Events[static_cast<std::size_t>(noteOn)];
    int64_t gate = 0;
    for (std::size_t i = static_cast<std::size_t>(noteOn) + 1; i < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        gate += e.Delta();
        if (e.size() >= 4 && e[1] == on.Code() && e[2] == on.Get(2) && e[3] == 0) break;
    }
    return gate;
}

const char* NoteGlyph(int64_t gate, int64_t ppqn) {
    // Compared in tenths, so 1.2 x (P div 8) stays exact.
    const int64_t g = gate * 10;
    // ppqn/8 truncates first. Example with ppqn 96: the limit is 144 tenths, so gate 14 (140)
    // gives "TRZYDWA" and gate 15 (150) gives "SZESNAS".
    if (g <= 12 * (ppqn / 8)) return "TRZYDWA";
    if (g <= 12 * (ppqn / 4)) return "SZESNAS";
    if (g <= 12 * (ppqn / 2)) return "OOSEMKA";
    if (g <= 12 * ppqn) return "CWIARTK";
    // Gates above 2.4 × ppqn give "CALANUT". Gates between 1.2 and 2.4 × ppqn give "POLNUTA".
    if (g > 24 * ppqn) return "CALANUT";
    return "POLNUTA";
}

}  // namespace sonaro
