// The logic behind the channel-message editors and the insert dialog: pairing
// a note's two halves, the gate time limits, pictures and length steps, the
// pitch bend bytes, and the twelve kinds of event the insert dialog makes.
// The windows only collect values; every write checks what it is given, so a
// stale index or a value out of range changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MidiClass.h"

namespace sonaro {

// --- note pairing ---

// A note's two halves as the note editor finds them from one of them.
struct TNotePair {
    int NoteOn = -1;
    int NoteOff = -1;
    // Ticks from the note on to the note off; when a half is missing, the
    // ticks the search walked over.
    int64_t GateTime = 0;
    bool Found() const { return NoteOn >= 0 && NoteOff >= 0; }
};

// From a note on: the first later note off of the same code and key (the End
// of Track not searched). From a note off: the nearest earlier note on of the
// same code and key. Anything else pairs with nothing.
TNotePair FindNotePair(const TRdzen& song, int index);

// The gate time bar's maximum: four quarter notes, or twice a longer note.
int64_t GateTimeMaximum(int64_t gateTime, int ppqn);

// The note lengths of the six buttons and pictures, shortest first.
enum class TNoteLength { ThirtySecond, Sixteenth, Eighth, Quarter, Half, Whole };
inline constexpr int kNoteLengthCount = 6;

// The picture name of the shortest note value that a gate time of `ticks`
// still fits with 20 % to spare ("TRZYDWA" .. "CALANUT").
TNoteLength NoteLengthOf(int64_t ticks, int ppqn);
const char* NoteLengthPicture(TNoteLength length);
// What a length button sets: 90 % of the note value, in whole ticks.
int64_t NoteLengthButtonTicks(TNoteLength length, int ppqn);

// The note editor's result, written by ApplyNoteEdit.
struct TNoteEdit {
    int Channel = 0;       // 0..15
    int Key = 0;           // 0..127
    int Velocity = 1;      // 1..127
    int64_t GateTime = 1;  // at least 1
};

// Writes channel and key into both halves of `pair`, the velocity into the note
// on, and moves the note off by the change of gate time (MoveNoteOff). False,
// with nothing written, when the pair is no longer a matching note on and note
// off or a value is out of range.
bool ApplyNoteEdit(TMidi& song, const TNotePair& pair, const TNoteEdit& edit);

// --- the other channel messages ---

// True when record `index` is a channel message of `status` (0xA0, 0xB0...)
// with all its data bytes.
bool IsChannelMessageAt(const TRdzen& song, int index, int32_t status);

// Writes the channel (unless `channel` is -1: kept) and the data bytes into the
// channel message of `status` at `index`. False, with nothing written, when
// the record is not such a message, the channel is not 0..15, or the data do
// not fit the record or are not 0..127.
bool WriteChannelMessage(TRdzen& song, int index, int32_t status, int channel, const std::vector<int>& data);

// An entry of the program change editor's list: "1=GrandPiano" for program 0;
// empty outside 0..127.
std::string ProgramListEntry(int program);

// --- pitch bend ---

inline constexpr int kPitchBendMin = -8192;
inline constexpr int kPitchBendMax = 8191;
// The signed value of the two data bytes (0 is the centre, 64 0).
int PitchBendValue(int lsb, int msb);
// The two data bytes {LSB, MSB} of a value in kPitchBendMin..kPitchBendMax.
std::pair<int, int> PitchBendBytes(int value);

// --- the insert dialog ---

enum class TInsertKind {
    Note,
    ProgramChange,
    ChannelAfter,
    PolyAfter,
    ControlChange,
    PitchBend,
    Tempo,
    TimeSignature,
    Text,
    SystemExclusive,
    ChordName,
    KeySignature,
};
inline constexpr int kInsertKindCount = 12;

// Channel messages take the channel; the rest ignore it.
bool InsertKindTakesChannel(TInsertKind kind);

// The record a kind inserts: its code and the data as InsertBefore takes them
// (meta and system exclusive records with their byte count first). A note is
// its note on; its note off follows two ticks later.
struct TInsertRecord {
    int32_t Code = 0;
    std::vector<int32_t> Data;
};
TInsertRecord InsertKindRecord(TInsertKind kind, int channel);

// Inserts a new event of `kind` in front of record `index`, at its tick. A note
// gets its note off two ticks later, moved there as MoveNoteOff moves it. False,
// with nothing written, when no song is loaded, `index` is not a record of the
// list or the channel is not 0..15.
bool InsertEventBefore(TMidi& song, int index, TInsertKind kind, int channel);

}  // namespace sonaro
