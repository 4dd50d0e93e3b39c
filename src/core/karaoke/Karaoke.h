// The karaoke page without its pixels: the lyric table and the five-line lyric
// box, the roll's beat grid, items and hit tests, and the lyric and chord tools
// (syllables, quick insert, tapped timing, copy, shift, delete, the roll's
// mouse edits). Texts are bytes in the song's code page; the window decodes
// them for display.
//
// The roll repaints every frame during playback, so nothing here walks the
// song from its start on a paint: TKaraokeIndex keeps a time map (the
// absolute tick of every event, the honoured time signatures) and the lyric
// table, built once per page refresh (and after every edit) and searched by
// bisection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MidiClass.h"
#include "TimeMap.h"

namespace sonaro {

// ---------------------------------------------------------------- lyric table

inline constexpr std::size_t kLyricTextMax = 50;  // bytes of a lyric the page shows
inline constexpr int kLyricLines = 5;             // lines of the lyric box
inline constexpr int64_t kLyricLookAhead = 100;   // ticks: a syllable lights up this early

// One lyric event (0xFF05) of the song, in song order.
struct TLyricEntry {
    int32_t event = 0;  // index in Events
    int64_t tick = 0;
    int line = 0;      // 0..4
    int page = 1;      // from 1
    std::string text;  // the event's bytes, cut to kLyricTextMax
    friend bool operator==(const TLyricEntry&, const TLyricEntry&) = default;
};
using TLyricTable = std::vector<TLyricEntry>;

// A lyric takes the current line and page; every carriage return of its
// (shown) text then advances the line, and line 5 is line 0 of the next page.
TLyricTable BuildLyricTable(const TRdzen& song);

// The last lyric whose tick is at most leftTick + kLyricLookAhead; -1 for none.
int CurrentLyricAt(const TLyricTable& table, int64_t leftTick);

// The table index of the lyric at event index `event`; -1 when it is none.
int LyricOfEvent(const TLyricTable& table, int32_t event);

// One run of text the lyric painter draws: on `line` (0..4), at x = 50 when
// `atLineStart`, otherwise right after the piece drawn before it.
struct TLyricPiece {
    int syllable = -1;  // index in the table
    int line = 0;       // 0..4
    std::string text;   // bytes without control characters; never empty
    bool atLineStart = false;
    bool highlighted = false;  // syllable k: drawn on the inverse of the background
    bool preview = false;      // the next page's first line, shown on line 0
    friend bool operator==(const TLyricPiece&, const TLyricPiece&) = default;
};

// The draw list of the lyric box with syllable k current (k beyond the table
// is its last syllable; k < 0 shows page 1 with nothing highlighted), in
// drawing order. Lines 0..2 of a page show the page from its first syllable;
// on lines 3 and 4 the box shows lines 3 and 4 and previews the next page's
// first line on line 0. A carriage return inside a syllable continues on the
// next line at x = 50; other control characters are dropped; text that falls
// below the fifth line is not listed.
std::vector<TLyricPiece> LayoutLyricBox(const TLyricTable& table, int k);

// ------------------------------------------------------------------- the roll

// The beats of the grid: TBeatMark (TimeMap.h).

enum class TRollKind : int { Note, Lyric, Chord };

// Something the roll shows at `tick`: a note-on (key), a lyric (its bytes with
// every carriage return kept as byte 13: the window decodes the text and shows
// each as "•", see RollLyricText) or a chord event (its name).
struct TRollItem {
    TRollKind kind = TRollKind::Note;
    int32_t event = 0;
    int64_t tick = 0;
    int key = 0;  // notes only
    std::string text;
    friend bool operator==(const TRollItem&, const TRollItem&) = default;
};

// Decoded lyric text (UTF-8) with each carriage return shown as "•".
std::string RollLyricText(const std::string& utf8);

// What a press on the roll found: the event (-1: none) and how many ticks
// before the press it stands.
struct TRollHit {
    int32_t event = -1;
    int64_t distance = 0;
    friend bool operator==(const TRollHit&, const TRollHit&) = default;
};

class TKaraokeIndex {
public:
    // Walks the song once: time map (ticks, meters), lyric table, length.
    void Rebuild(const TRdzen& song);
    // False when the song changed since this index was built (another
    // revision, or a list of another length): every query then answers as for
    // an empty song.
    bool Matches(const TRdzen& song) const;

    bool Loaded() const { return loaded_; }
    uint64_t Revision() const { return revision_; }
    int64_t SongLength() const { return length_; }  // the scroll bar's maximum
    const TLyricTable& Lyrics() const { return lyrics_; }
    const std::vector<int64_t>& Ticks() const { return map_.Ticks(); }
    const TTimeMap& TimeMap() const { return map_; }

    int CurrentLyricAt(int64_t leftTick) const { return sonaro::CurrentLyricAt(lyrics_, leftTick); }
    std::vector<TLyricPiece> LyricBox(int k) const { return LayoutLyricBox(lyrics_, k); }

    // The beats from the first one at or after `left` through `right`.
    std::vector<TBeatMark> Beats(int64_t left, int64_t right) const;

    // Note-ons of `channel` (0..15) with velocity 1 or more, lyrics and chord
    // events at ticks left..right, in song order (the End of Track excluded).
    std::vector<TRollItem> RollItems(const TRdzen& song, int64_t left, int64_t right, int channel) const;

    // The event of the kind nearest at or before tick t within `distance`
    // ticks: the last such event in song order with c <= t <= c + distance.
    TRollHit HitChord(const TRdzen& song, int64_t t, int64_t distance) const;
    TRollHit HitNote(const TRdzen& song, int64_t t, int64_t distance, int channel) const;
    TRollHit HitLyric(const TRdzen& song, int64_t t, int64_t distance) const;

private:
    template <class Pred>
    TRollHit Hit(const TRdzen& song, int64_t t, int64_t distance, Pred pred) const;

    TTimeMap map_;
    TLyricTable lyrics_;
    int64_t length_ = 0;
    bool loaded_ = false;
    uint64_t revision_ = 0;
};

// ------------------------------------------------------------ karaoke tools

// Outcomes of the tools; the refusals carry the relative id of their message.
enum class TKaraokeResult : int {
    Done = 0,
    Nothing = 1,                   // not loaded, no syllables, a shift of 0
    MoreSyllablesThanSpace = 586,  // "More syllables than the space."
    NoDataToCopy = 587,            // "No data to copy."
    NoDataToShift = 588,           // "No data to shift."
};

enum class TKaraokeKind : int { Lyrics, Chords };

// A lyric event (0xFF05). Chord events: IsChordRecord (MidiClass.h); their
// names: ChordName (EventListRows.h).
bool IsLyricRecord(const TEventTab& e);

// The bytes of a meta record (as many as it holds).
std::string MetaBytes(const TEventTab& e);

// The lines of a text (CR LF, LF or CR ends a line), each trimmed of leading
// and trailing blanks and control characters; empty lines dropped when asked.
std::vector<std::string> TrimmedLines(const std::string& text, bool dropEmpty);

// Syllables of the lyric text: lines trimmed and each ended by a carriage
// return, a blank stays at the end of its syllable, "-" cuts syllables.
std::vector<std::string> BuildSyllables(const std::string& text);

// --- bar ranges ("000-00" entries) ---
struct TBarBeat {
    int bar = 1;
    int beat = 1;
    friend bool operator==(const TBarBeat&, const TBarBeat&) = default;
};
// Bar before "-", beat from the two characters after it; each 1 when not a number.
TBarBeat ParseBarBeat(const std::string& text);
// The order of two entries: bar x 65536 + beat.
int64_t BarBeatKey(const std::string& text);
// The tick of an entry (BarBeatToTick); -1 when the song is not loaded.
int64_t BarBeatTextTick(const TRdzen& song, const std::string& text);
// An entry still holding "_" falls back to its text on entry, or "001-01".
std::string CompletedBarBeat(const std::string& text, const std::string& onEntry);
// After leaving one entry: the other one follows when it would be earlier
// than "from" (or later than "thru").
void OrderBarBeatRange(std::string& from, std::string& thru, bool leftFrom);

// --- inserting syllables ---
// Spreads the syllables from tick `from` to at most tick `thru`: syllable i at
// from + i x ((thru - from) div (n - 1)), a single one at `from`.
TKaraokeResult QuickInsert(TMidi& song, int64_t from, int64_t thru, const std::vector<std::string>& syllables);

// The syllables of new lines fitted to the song's lyrics around ticks
// first..last, where they are to go: a song whose lines begin with their
// break gets the breaks of the new lines at their starts too, and the first
// new syllable starts a line of its own when the lyric before it does not end
// one. Quick insert and the tapped recording insert what this gives.
std::vector<std::string> FitLineBreaks(const TRdzen& song, int64_t first, int64_t last,
                                       std::vector<std::string> syllables);

// The recording cursor after one tap: past the next "-", blank or line feed
// of the text (its end when there is none).
std::size_t NextTapCursor(const std::string& text, std::size_t cursor);

// Tap times (milliseconds of the system clock) to ticks: each tap goes to the
// first tick from the start bar on whose time reaches it (the song's tempo
// map, 500000 us per quarter before the first tempo), one tap per tick in tap
// order, then rounded down to a sixteenth (Ppqn div 4).
std::vector<int64_t> TapsToTicks(const TRdzen& song, const std::vector<int64_t>& tapMs, int64_t startMs, int startBar);

// Syllable i as a lyric at ticks[i] (as many as both lists have); syllables
// at one tick keep their order, in front of what the song has there.
// Returns the number inserted.
int InsertSyllablesAtTicks(TMidi& song, const std::vector<std::string>& syllables, const std::vector<int64_t>& ticks);

// --- copy, shift, delete over from <= tick < thru ---
// Copies of the lyrics (chord events) of the range, element 0 holding the
// offset from `from`. NoDataToCopy when there is none.
TKaraokeResult CollectForCopy(const TRdzen& song, TKaraokeKind kind, int64_t from, int64_t thru,
                              std::vector<TEventTab>& clip);
// Puts the clip at target + offset, in front of what the song has at each tick.
void PasteClip(TMidi& song, const std::vector<TEventTab>& clip, int64_t target);

// Indices of the lyrics (chord events) of the range. NoDataToShift when none.
TKaraokeResult CollectForShift(const TRdzen& song, TKaraokeKind kind, int64_t from, int64_t thru,
                               std::vector<int32_t>& indices);
// Moves the collected events (indices ascending) by `shift` ticks with
// MoveEvent, none before tick 0; they keep their order.
TKaraokeResult ShiftEvents(TMidi& song, const std::vector<int32_t>& indices, int64_t shift);

// Deletes the lyrics (DeleteMetaInRange) or chord events (DeleteChordsInRange).
void DeleteInRange(TMidi& song, TKaraokeKind kind, int64_t from, int64_t thru);

// --- the roll's mouse edits ---
// A chord event C major, or a lyric of one carriage return, at `tick`, in
// front of what the song has there. Returns its index (-1: not loaded).
int InsertChordAt(TMidi& song, int64_t tick);
int InsertLineBreakAt(TMidi& song, int64_t tick);
// Drops a held chord or lyric `shift` ticks from where it was (MoveEvent).
int MoveHeldEvent(TMidi& song, int index, int64_t shift);

// The data of new records (for InsertBefore and friends).
std::vector<int32_t> LyricData(const std::string& bytes);
std::vector<int32_t> CMajorChordData();

}  // namespace sonaro
