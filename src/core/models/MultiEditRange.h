// The multi-editor's range tools: what the tool bar does to one channel (or a
// few) between the two range ends, and copying or cutting a part of the whole
// song. Each is one plain function over the song that checks its values first
// and refuses without touching the song when one is out of range; the result
// tells what happened so the window can say it in the user's language.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "MidiClass.h"

namespace sonaro {

enum class TRangeTool { Copy, GateTime, Transpose, Delete, Quantize, CopySong, CutSong };

enum class TRangeRefusal {
    None,
    NotLoaded,
    EmptyRange,    // from and thru give the same tick
    BadChannel,    // a channel outside 0..15, or no channel checked
    BadKeys,       // keys outside 0..127 or low above high
    BadValue,      // a tool's value outside its range
    OutsideScale,  // every checked channel would leave 0..127
};

struct TRangeResult {
    TRangeRefusal refusal = TRangeRefusal::None;
    int64_t notes = 0;             // notes the tool took (note ons in the range and keys)
    uint16_t refusedChannels = 0;  // transposition: channels left alone (bit per channel)
    bool Ok() const { return refusal == TRangeRefusal::None; }
};

// A tick range, start included, end excluded. A range picked backwards is
// put in order.
struct TTickRange {
    int64_t from = 0;
    int64_t thru = 0;
    TTickRange Ordered() const { return from <= thru ? *this : TTickRange{thru, from}; }
};

// Both ends included.
struct TKeyRange {
    int high = 127;
    int low = 0;
};

inline constexpr int kMaxTranspose = 24;
// The gate-time entry holds six characters.
inline constexpr int kMaxGateValue = 999999;
inline constexpr int kMinGateValue = -99999;

struct TCopyParams {
    TKeyRange keys;
    bool joinControllers = true;
    int targetChannel = 0;
    int64_t targetTick = 0;
};

struct TGateTimeParams {
    TKeyRange keys;
    bool legato = false;
    bool absolute = false;
    int value = 0;  // ticks: the new length (absolute) or the change
    int shortest = 1;
    int longest = INT32_MAX;  // INT32_MAX: no upper bound
};

struct TTransposeParams {
    TKeyRange keys;
    int interval = 0;  // -24..24
    std::array<bool, 16> channels{};
};

struct TDeleteParams {
    TKeyRange keys;
    bool joinControllers = true;
    std::array<bool, 16> channels{};
};

struct TQuantizeParams {
    TKeyRange keys;
    int tolerance = 0;  // 0..9
    int window = 5;     // 1..9
    int grid = 0;       // ticks, above 0
};

// The notes of `channel` (source) in the range to the target channel and tick.
TRangeResult CopyRangeTool(TMidi& song, int channel, TTickRange range, const TCopyParams& p);
// Legato, or the length set or changed.
TRangeResult GateTimeTool(TMidi& song, int channel, TTickRange range, const TGateTimeParams& p);
// Every checked channel in channel order; a channel whose notes would leave
// 0..127 is left alone and named in refusedChannels.
TRangeResult TransposeTool(TMidi& song, TTickRange range, const TTransposeParams& p);
// The notes (and with joinControllers the other channel messages) of every
// checked channel.
TRangeResult DeleteTool(TMidi& song, TTickRange range, const TDeleteParams& p);
TRangeResult QuantizeTool(TMidi& song, int channel, TTickRange range, const TQuantizeParams& p);

// Copies every record in [from, thru) to `target`, the rest of the song from
// there on moving later by thru - from; notes sounding across the block's
// edges are ended and struck again so that each piece stays whole.
TRangeResult InsertSongRange(TMidi& song, TTickRange range, int64_t target);
// Removes every record in [from, thru) and moves the rest earlier; notes cut
// at an edge are ended before `from` or struck again there.
TRangeResult CutSongRange(TMidi& song, TTickRange range);

// The grid of the quantize page's choices (quarter, eighth, sixteenth, eighth
// triplet, sixteenth triplet); 0 for an unknown choice.
int QuantizeGridTicks(int ppqn, int choice);
// Nine tenths of the gate-time page's note lengths (1/32 .. 1/1, choice 0..5).
int GateNoteTicks(int ppqn, int choice);

}  // namespace sonaro
