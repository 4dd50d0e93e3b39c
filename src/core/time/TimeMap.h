// TTimeMap: every question about time in a song, answered from one walk over
// its records: the absolute tick of each record, the meters and tempos in
// force, bar-beat positions, microseconds and beat grids. Queries bisect, so
// a view asks as often as it paints.
//
// The meter rule, the same for every user: the song starts in 4/4 with beats
// of a quarter note; a time signature sets a new meter when it lies on a bar
// line of the meter in force (counted from the signature that set it) and
// TimeSignatureMeter accepts it (beats per bar, a beat of at least one tick);
// any other signature changes nothing. A tempo record counts when it holds
// three data bytes giving more than 0 microseconds per quarter; before the
// first one the tempo is 500000 (120 quarters a minute).
//
// Views keep a map and rebuild it when the song's Revision moves on
// (Current/Follow); a tool that changes the list builds one of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "EventTab.h"

namespace sonaro {

class TRdzen;

// One beat of a grid: bars and beats count from 1.
struct TBeatMark {
    int64_t tick = 0;
    int64_t bar = 1;
    int beat = 1;
    bool firstOfBar = true;
    friend bool operator==(const TBeatMark&, const TBeatMark&) = default;
};

// A position in the song: bar and beat from 1, ticks into the beat from 0.
struct TPosition {
    int64_t bar = 1;
    int64_t beat = 1;
    int64_t tick = 0;
    friend bool operator==(const TPosition&, const TPosition&) = default;
};

// How deltas add up to ticks.
enum class TDeltaRule {
    AsWritten,   // every delta as it stands (what the list, the tools and the views count)
    NoNegative,  // a negative delta counts as 0: the player's locate never steps back in time
};

// Where the beats of a grid lie.
enum class TBeatGrid {
    // Every beat counted from the signature that set its meter: positions,
    // the roll's grid.
    Bars,
    // The chord tools' grid: every record after an honoured signature counts
    // one tick later (each such signature adds one), and a beat starts on
    // every whole multiple of the beat length in force.
    ChordBase,
};

class TTimeMap {
public:
    // A meter in force from `tick` on: the song's start or an honoured signature.
    struct TMeter {
        int64_t tick = 0;
        int64_t bars = 0;       // whole bars before `tick`
        int64_t beats = 4;      // per bar
        int64_t beatTicks = 0;  // ticks per beat; 0 when the song has no resolution
        int32_t power = 2;      // the denominator as a power of two
        int32_t index = -1;     // the signature's record; -1 for the song's start
    };
    // A tempo in force from `tick` on: the song's start or a tempo record.
    struct TTempo {
        int64_t tick = 0;
        int64_t tempo = 500000;  // microseconds per quarter note
        int32_t index = -1;      // the tempo record; -1 for the song's start
        int64_t time = 0;        // microseconds x Ppqn from tick 0 to `tick`, held at INT64_MAX
    };

    TTimeMap() { Build({}, 0); }
    TTimeMap(const std::vector<TEventTab>& events, int64_t ppqn, TDeltaRule rule = TDeltaRule::AsWritten) {
        Build(events, ppqn, rule);
    }
    // An unloaded song gives the map of an empty list.
    explicit TTimeMap(const TRdzen& song) { Build(song); }

    void Build(const std::vector<TEventTab>& events, int64_t ppqn, TDeltaRule rule = TDeltaRule::AsWritten);
    // Builds from the song and remembers which song, at which revision.
    void Build(const TRdzen& song);
    // True when the map was built from this song at its current revision.
    bool Current(const TRdzen& song) const;
    // Rebuilds when the song has moved on since the last build.
    const TTimeMap& Follow(const TRdzen& song) {
        if (!Current(song)) Build(song);
        return *this;
    }

    // The meter of the song's start for a resolution: 4/4, beats of a quarter.
    static TMeter StartMeter(int64_t ppqn);
    // True when `tick` lies on a bar line of meter m (never for a meter without beat ticks).
    static bool OnBarLine(const TMeter& m, int64_t tick);
    // Bar, beat and ticks into the beat of `tick` counted in meter m.
    static TPosition PositionIn(const TMeter& m, int64_t tick);

    int64_t Ppqn() const { return ppqn_; }

    // --- records ---
    std::size_t Size() const { return ticks_.size(); }
    int64_t Tick(std::size_t i) const { return ticks_[i]; }
    const std::vector<int64_t>& Ticks() const { return ticks_; }
    // The tick of the last record (the End of Track); 0 for an empty list.
    int64_t Length() const { return ticks_.empty() ? 0 : ticks_.back(); }
    // The first of records 0..end-1 at `tick` or later; `end` when there is none.
    std::size_t FirstAtOrAfter(int64_t tick, std::size_t end) const;

    // --- meters ---
    const std::vector<TMeter>& Meters() const { return meters_; }
    // Indices of every time signature record, honoured or not.
    const std::vector<int32_t>& Signatures() const { return signatures_; }
    // The meter in force at `tick` (signatures at that tick included).
    const TMeter& MeterAt(int64_t tick) const;
    // The meter in force when record i is reached, and once it has acted.
    const TMeter& MeterBefore(std::size_t i) const;
    const TMeter& MeterAfter(std::size_t i) const;
    // True when record i is a time signature that set a meter.
    bool Honoured(std::size_t i) const;
    // The last time signature record (honoured or not) among records 0..i; -1 for none.
    int64_t LastSignature(std::size_t i) const;

    // --- positions ---
    TPosition Position(int64_t tick) const { return PositionIn(MeterAt(tick), tick); }
    // "001-01": bar and beat of `tick`, as the karaoke page's bar entries show them.
    std::string BarBeatText(int64_t tick) const;
    // The tick of `beat` in `bar` (both from 1): a beat the bar lacks gives
    // the start of the next bar, a bar before the first gives 0. Held at INT64_MAX.
    int64_t TickOf(int64_t bar, int64_t beat) const;

    // --- beats ---
    // The beats of the Bars grid from the first one at or after `left` through `right`.
    std::vector<TBeatMark> Beats(int64_t left, int64_t right) const;
    // The ticks of the beats of a grid from `left` through `right` (on the grid's own timeline).
    std::vector<int64_t> BeatStarts(int64_t left, int64_t right, TBeatGrid grid) const;
    // Record i's tick on a grid's timeline.
    int64_t GridTick(std::size_t i, TBeatGrid grid) const;

    // --- tempo and time ---
    const std::vector<TTempo>& Tempos() const { return tempos_; }
    // Microseconds per quarter at `tick` (tempo records at that tick included).
    int64_t TempoAt(int64_t tick) const;
    // Microseconds per quarter when record i is reached.
    int64_t TempoBefore(std::size_t i) const;
    // Milliseconds from tick 0 to `tick`; 0 for a song without resolution.
    double MsAt(int64_t tick) const;
    // The first tick whose time reaches `ms`.
    int64_t TickAtMs(double ms) const;

private:
    std::size_t MeterIndexAt(int64_t tick) const;
    std::size_t MeterIndexBefore(std::size_t i) const;
    int64_t TimeAt(int64_t tick) const;  // microseconds x Ppqn

    int64_t ppqn_ = 0;
    std::vector<int64_t> ticks_;
    std::vector<TMeter> meters_;       // meters_[0]: the song's start
    std::vector<int32_t> signatures_;  // every time signature record
    std::vector<TTempo> tempos_;       // tempos_[0]: the song's start
    const TRdzen* song_ = nullptr;
    uint64_t revision_ = 0;
};

}  // namespace sonaro
