// The multi-editor's view of one channel without its pixels: which events of
// the channel (and the song's chord names and markers) lie in a window of
// ticks, what lies under the pointer, the range of a lane controller. One walk
// builds the index; a paint or a press then costs about what it finds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "RdzenClass.h"

namespace sonaro {

// What the view shows of an event.
enum class TMultiKind : uint8_t {
    Note,       // note-on with velocity 1 or more: a = key, b = velocity
    NoteEnd,    // note-on with velocity 0: a = key
    Control,    // control change: a = number, b = value
    PitchBend,  // a = most significant byte
    Program,    // a = program
    Chord,      // chord event, any channel
    Marker,     // marker meta event
};

struct TMultiItem {
    int64_t tick = 0;
    // The latest tick of any event of the song up to this one: a walk from
    // the start that stops past a tick stops before every item reaching past it.
    int64_t reach = 0;
    int32_t index = 0;  // in Events
    TMultiKind kind = TMultiKind::Note;
    uint8_t a = 0;
    uint8_t b = 0;
};

// The controllers the lane can show: the list's item text and the number.
struct TLaneController {
    const char* item;
    int number;
};
constexpr int kPitchBendLane = 128;
extern const std::array<TLaneController, 31> LaneControllers;

// What a press searches for.
enum class TMultiSearch { Note, Controller, PitchBend, Chord, Marker };

struct TMultiHit {
    int32_t index = -1;    // in Events; -1 none
    int64_t distance = 0;  // ticks from the event to the pointer
    bool Found() const { return index >= 0; }
};

// The pixels the view's zones are made of: rows of keys, the lane's values.
struct TMultiGeometry {
    static constexpr int kNoteBottom = 360;
    static constexpr int kRowBottom = 373;
    static constexpr int kLaneBottom = 443;
    static constexpr int kRulerBottom = 463;
    static constexpr int kHeight = 476;
    enum Zone { Notes, Row, Lane, Ruler, Programs };
    static Zone ZoneAt(int y);
    // -1 or above 127 when the row holds no key.
    static int KeyAt(int y, int verticalOffset) { return 127 - (y + verticalOffset) / 10; }
    static int RowOf(int key, int verticalOffset) { return 10 * (127 - key) - verticalOffset; }
    static int LaneValueAt(int y) { return 880 - 2 * y; }
    static int LaneRowOf(int value) { return 375 + (127 - value) / 2; }
};

class TMultiEditIndex {
public:
    // Indexes the events of `channel` (0..15) of the song at its revision.
    void Build(const TRdzen& song, int channel);
    bool Matches(const TRdzen& song, int channel) const {
        return built_ && song_ == &song && revision_ == song.Revision && channel_ == channel &&
               events_ == song.Events.size();
    }
    int Channel() const { return channel_; }
    const std::vector<TMultiItem>& Items() const { return items_; }

    // What a walk from the start up to `right` draws at or after `left`, in list order.
    std::vector<TMultiItem> Gather(int64_t left, int64_t right) const;

    // The nearest wanted event at or before `tick` within `tolerance` ticks,
    // the later of equals. `value`: the key row for notes, the lane value for
    // controllers; `number` the lane controller.
    TMultiHit Find(TMultiSearch what, int64_t tick, int64_t tolerance, int value = 0, int number = 0) const;

    // Lowest and highest value of control change `number` in the channel;
    // false when it has none (and always for the pitch-bend lane).
    bool ControllerRange(int number, int& low, int& high) const;
    int NoteCount() const { return noteCount_; }
    int LowestKey() const { return lowestKey_; }  // -1 without notes

private:
    bool Wanted(const TMultiItem& it, TMultiSearch what, int value, int number) const;
    std::vector<TMultiItem> items_;
    std::array<int16_t, 128> ccLow_{}, ccHigh_{};
    int noteCount_ = 0;
    int lowestKey_ = -1;
    bool monotone_ = true;
    bool built_ = false;
    const TRdzen* song_ = nullptr;
    uint64_t revision_ = 0;
    std::size_t events_ = 0;
    int channel_ = 0;
};

// The note's gate time: the ticks from its note-on to its first later note
// end (to the end of the list when there is none).
int64_t GateTime(const TRdzen& song, int noteOn);
// The note-value glyph of a gate time ("TRZYDWA" .. "CALANUT").
const char* NoteGlyph(int64_t gate, int64_t ppqn);

}  // namespace sonaro
