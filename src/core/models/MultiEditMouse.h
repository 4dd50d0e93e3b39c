// The multi-editor's mouse edits on the song: notes inserted, dragged and
// deleted, controller and pitch-bend events, chord names, markers, program
// changes with their bank selects. Each runs inside one change of the edit path.
#pragma once

#include <cstdint>
#include <vector>

#include "MidiClass.h"
#include "TimeMap.h"

namespace sonaro {

// One record at `tick`, in front of the records already there (as InsertBefore
// at the start and MoveEvent to the tick would place it). Returns its index;
// -1 when the song is not loaded or the data is refused.
int InsertAtTick(TMidi& song, int64_t tick, int32_t code, const std::vector<int32_t>& data);

// A note of two ticks: its end at tick + 1, its start (velocity 100) at
// tick - 1, not before 0. Nothing for a key outside 0..127.
void InsertShortNote(TMidi& song, int channel, int key, int64_t tick);

// Lets go of a dragged note. Vertical: both halves take `key` when it is a
// key (0..127). Otherwise the note moves `shift` ticks keeping its length, as
// far as its end (later) or its start (earlier) can go.
void DropNote(TMidi& song, int noteOn, bool vertical, int key, int64_t shift);

// Lets go of a dragged control change: vertical writes `value` (held in
// 0..127), horizontal moves it `shift` ticks.
void DropController(TMidi& song, int index, bool vertical, int value, int64_t shift);

// A right press in the lane: a centred pitch bend, or control change
// `number` with `value` held in 0..127.
void InsertLaneEvent(TMidi& song, int channel, int number, int value, int64_t tick);

// The tick of the last beat that starts at or before `tick`.
int64_t BeatStart(const TTimeMap& map, int64_t tick);
// A marker "MARKER" on the beat of `tick`.
void InsertMarkerAt(TMidi& song, const TTimeMap& map, int64_t tick);

// The voice in force before `tick` on the channel: the last program change
// and the bank selects that went with it (-1 for none).
struct TVoiceAt {
    int program = -1;  // index in Events; -1 none
    int msb = 0, lsb = 0;
    int msbEvent = -1, lsbEvent = -1;
    bool Found() const { return program >= 0; }
};
TVoiceAt VoiceAt(const TRdzen& song, int channel, int64_t tick);

// Writes a chosen voice into the voice in force: a changed program into its
// program change; a changed bank into its bank select, or, where the voice
// had none, a new bank select directly before the program change (MSB in
// front of LSB).
void ChangeVoice(TMidi& song, const TVoiceAt& voice, int msb, int lsb, int program);
// A new voice at `tick`: bank select MSB, bank select LSB and the program
// change, in that order.
void InsertVoice(TMidi& song, int channel, int64_t tick, int msb, int lsb, int program);

// Deletes a program change and the bank selects of its channel that stand
// between it and the channel's previous program change.
void DeleteVoice(TMidi& song, int program);

// The controller range's two bars, in values (0..127): one bar moved to
// `value`; `linked` keeps the span `width` (the other end follows), unlinked
// the other end is pushed along when passed.
void MoveRangeEnd(bool lowEnd, int value, bool linked, int width, int& low, int& high);

// Every control change `number` of `channel` moved from the range low..high
// to newLow..newHigh: shifted when the span is the same, flattened when the
// new span is one value, scaled otherwise; kept within 0..127. Returns how
// many events were written.
int RescaleControllers(TMidi& song, int channel, int number, int low, int high, int newLow, int newHigh);

}  // namespace sonaro
