// The multi-editor's mouse edits.
#include "MultiEditMouse.h"

#include <algorithm>
#include <cmath>

#include "Saturate.h"

namespace sonaro {

// An unloaded or empty list, or any data value outside 0..255, is refused before anything changes.
int InsertAtTick(TMidi& song, int64_t tick, int32_t code, const std::vector<int32_t>& data) {
    if (!song.Loaded || song.Events.empty()) return -1;
    if (data.empty() || std::any_of(data.begin(), data.end(), [](int32_t v) { return v < 0 || v > 255; })) return -1;
    std::vector<TEventTab>& ev = song.Events;
    const std::size_t n = ev.size();
    // Walked as MoveEvent walks from the front: pass every record before the
    // tick, never the End of Track.
    std::size_t p = 0;
    int64_t before = 0;          // tick of the record in front of the new one
    int64_t at = ev[0].Delta();  // tick of the record at p
    // The walk stops at the first record at or after the tick, or at the End of Track. The new
    // record therefore goes in front of everything already at that tick. Example: ticks 0 and 100,
    // End of Track at 150, tick 120: the walk stops at p = 2 with before = 100.
    while (p < n && ev[p].Code() != kEndOfTrack && at < tick) {
        before = at;
        if (++p < n) at += ev[p].Delta();
    }
    // Nothing stands before tick 0.
    const int64_t t = p == 0 ? std::max<int64_t>(0, tick) : tick;
    TEventTab rec(data.size() + 2);
    // The delta is counted from the record in front: 120 - 100 = 20 in the example.
    rec[0] = Clamp32(t - before);
    rec[1] = code;
    for (std::size_t k = 0; k < data.size(); ++k) rec[2 + k] = data[k];
    if (p < n) {
        TEventTab& next = ev[p];
        // The record behind keeps its tick by taking the rest of its delta. An End of Track gets 0
        // instead and stands at the new tick, so inserting at 120 moves the end from 150 to 120,
        // and at 200 moves it to 200.
        next[0] = next.Code() == kEndOfTrack ? 0 : Clamp32(at - t);
    }
    ev.insert(ev.begin() + static_cast<std::ptrdiff_t>(p), std::move(rec));
    return static_cast<int>(p);
}

void InsertShortNote(TMidi& song, int channel, int key, int64_t tick) {
    if (key < 0 || key > 127 || channel < 0 || channel > 15) return;
    const int32_t code = kNoteOn + channel;
    // The end (velocity 0) goes in first, and a refusal there leaves the start out too. The start
    // lands in front of everything at tick - 1, so it comes before its end two ticks later.
    if (InsertAtTick(song, tick + 1, code, {key, 0}) < 0) return;
    InsertAtTick(song, std::max<int64_t>(0, tick - 1), code, {key, 100});
}

void DropNote(TMidi& song, int noteOn, bool vertical, int key, int64_t shift) {
    if (!song.Loaded || !song.ValidIndex(noteOn)) return;
    const TEventTab& on = song.Events[static_cast<std::size_t>(noteOn)];
    // Only a note on with a nonzero velocity is taken; a velocity 0 note on is an end and is left
    // alone.
    if ((on.Code() & 0xF0) != kNoteOn || on.size() < 4 || on[3] == 0) return;
    const int32_t code = on[1], oldKey = on[2];
    if (vertical && key >= 0 && key <= 127) {
        // If no matching end is found, only the start takes the new key.
        const int off = song.FindNoteOff(noteOn, code, oldKey);
        if (off >= 0) song.Events[static_cast<std::size_t>(off)][2] = key;
        song.Events[static_cast<std::size_t>(noteOn)][2] = key;
        return;
    }
    const int d = Clamp32(shift);
    // When moving later, the end moves first and the start follows by m, the amount MoveNoteOff
    // returns. When moving earlier, the start moves first and the end follows by what MoveNoteOn
    // returns. Either way both halves move by the same amount.
    if (d > 0) {
        const int off = song.FindNoteOff(noteOn, code, oldKey);
        const int m = song.MoveNoteOff(off, d, noteOn);
        song.MoveEvent(noteOn, m);
    } else if (d < 0) {
        const int m = song.MoveNoteOn(noteOn, d);
        // The end is looked up after the start has moved. If none is found, the start alone has
        // moved.
        const int off = song.FindNoteOff(noteOn, code, oldKey);
        if (off >= 0) song.MoveEvent(off, m);
    }
}

void DropController(TMidi& song, int index, bool vertical, int value, int64_t shift) {
    if (!song.Loaded || !song.ValidIndex(index)) return;
    TEventTab& e = song.Events[static_cast<std::size_t>(index)];
    if ((e.Code() & 0xF0) != kControl || e.size() < 4) return;
    if (vertical)
        e[3] = std::clamp(value, 0, 127);
    else if (shift != 0)
        song.MoveEvent(index, Clamp32(shift));
}

void InsertLaneEvent(TMidi& song, int channel, int number, int value, int64_t tick) {
    if (channel < 0 || channel > 15) return;
    // Numbers of 128 and up mean pitch bend. Data 0, 64 is the centre value 8192 (64 × 128). A
    // negative number inserts nothing.
    if (number >= 128)
        InsertAtTick(song, tick, kPitchBend + channel, {0, 64});
    else if (number >= 0)
        InsertAtTick(song, tick, kControl + channel, {number, std::clamp(value, 0, 127)});
}

int64_t BeatStart(const TTimeMap& map, int64_t tick) {
    const TTimeMap::TMeter& m = map.MeterAt(tick);
    // Before the meter's start, or with no beat length, there is no grid. The result is the
    // earlier of the tick and the meter's start, not below 0.
    if (m.beatTicks <= 0 || tick < m.tick) return std::max<int64_t>(0, std::min(tick, m.tick));
    // Rounds down to the beat grid counted from the meter's start. Example: meter at 960, beat
    // 480, tick 2000 gives 960 + 2 × 480 = 1920.
    return m.tick + (tick - m.tick) / m.beatTicks * m.beatTicks;
}

void InsertMarkerAt(TMidi& song, const TTimeMap& map, int64_t tick) {
    // The first data value is the length of the text that follows, six characters.
    InsertAtTick(song, BeatStart(map, std::max<int64_t>(0, tick)), kMetaMarker, {6, 'M', 'A', 'R', 'K', 'E', 'R'});
}

TVoiceAt VoiceAt(const TRdzen& song, int channel, int64_t tick) {
    TVoiceAt found;
    int msb = 0, lsb = 0, msbEvent = -1, lsbEvent = -1;
    int64_t t = 0;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        t += e.Delta();
        // Only records strictly before the tick count, so a tick of 0 finds nothing.
        if (t >= tick) break;
        if (e.Code() == kControl + channel && e.size() >= 4) {
            // Bank select MSB is controller 0 and LSB is controller 32. Their values carry on
            // across program changes, but their indices do not.
            if (e[2] == 0) {
                msb = e[3];
                msbEvent = static_cast<int>(i);
            } else if (e[2] == 32) {
                lsb = e[3];
                lsbEvent = static_cast<int>(i);
            }
        } else if (e.Code() == kProgram + channel && e.size() >= 3) {
            found = {static_cast<int>(i), msb, lsb, msbEvent, lsbEvent};
            // A bank select belongs only to the next program change. Example: MSB 8, program,
            // program: the second program reports msb 8 with msbEvent -1.
            msbEvent = lsbEvent = -1;
        }
    }
    return found;
}

void ChangeVoice(TMidi& song, const TVoiceAt& voice, int msb, int lsb, int program) {
    if (!song.Loaded || !song.ValidIndex(voice.program)) return;
    if (msb < 0 || msb > 127 || lsb < 0 || lsb > 127 || program < 0 || program > 127) return;
    const int index = voice.program;
    TEventTab& pc = song.Events[static_cast<std::size_t>(index)];
    if ((pc.Code() & 0xF0) != kProgram || pc.size() < 3) return;
    const int32_t control = kControl + (pc.Code() & 0x0F);
    if (pc[2] != program) pc[2] = program;
    // A bank select the voice had is rewritten only while it is still this channel's select of
    // that number. A missing one is inserted at the program change's index, and only when the
    // chosen value differs from the one in force.
    const auto bank = [&](int event, int number, int value, int was) {
        if (song.ValidIndex(event)) {
            TEventTab& e = song.Events[static_cast<std::size_t>(event)];
            if (e.Code() == control && e.size() >= 4 && e[2] == number) e[3] = value;
        } else if (value != was) {
            song.InsertBefore(index, control, {number, value});
        }
    };
    // LSB first, so that an inserted MSB lands in front of it.
    bank(voice.lsbEvent, 32, lsb, voice.lsb);
    bank(voice.msbEvent, 0, msb, voice.msb);
}

void InsertVoice(TMidi& song, int channel, int64_t tick, int msb, int lsb, int program) {
    if (channel < 0 || channel > 15 || msb < 0 || msb > 127 || lsb < 0 || lsb > 127 || program < 0 || program > 127)
        return;
    // InsertBefore at the same index twice: the LSB goes in front of the program change, then the
    // MSB in front of the LSB.
    const int at = InsertAtTick(song, tick, kProgram + channel, {program});
    if (at < 0) return;
    song.InsertBefore(at, kControl + channel, {32, lsb});
    song.InsertBefore(at, kControl + channel, {0, msb});
}

void DeleteVoice(TMidi& song, int program) {
    if (!song.Loaded || !song.ValidIndex(program)) return;
    const int32_t code = song.Events[static_cast<std::size_t>(program)].Code();
    if ((code & 0xF0) != kProgram) return;
    const int32_t control = kControl + (code & 0x0F);
    song.DeleteEvent(program);
    // The walk goes backwards, so deleting at i shifts only records already passed and lower
    // indices stay valid. It stops at the channel's previous program change.
    for (int i = program - 1; i >= 0; --i) {
        const TEventTab& e = song.Events[static_cast<std::size_t>(i)];
        if (e.Code() == code) break;
        if (e.Code() == control && e.size() >= 4 && (e[2] == 0 || e[2] == 32)) song.DeleteEvent(i);
    }
}

void MoveRangeEnd(bool lowEnd, int value, bool linked, int width, int& low, int& high) {
    value = std::clamp(value, 0, 127);
    width = std::clamp(width, 0, 127);
    if (lowEnd) {
        // When linked, the moved end is held so the other end stays in 0..127. Width 20 with low
        // dragged to 120 gives 107..127, and high is kept at or above the width.
        low = linked ? std::min(value, 127 - width) : value;
        if (linked)
            high = low + width;
        else if (low > high)
            high = low;
    } else {
        high = linked ? std::max(value, width) : value;
        if (linked)
            low = high - width;
        else if (high < low)
            low = high;
    }
}

int RescaleControllers(TMidi& song, int channel, int number, int low, int high, int newLow, int newHigh) {
    const int32_t code = 0xB0 + (channel & 0x0F);
    int written = 0;
    // The ratio in single precision, and halves rounded to even, as the values
    // were always computed.
    const float e = newHigh == newLow ? 0.0f : static_cast<float>(high - low) / static_cast<float>(newHigh - newLow);
    // Every control change of that number on the channel is written, including values lying
    // outside low..high.
    for (TEventTab& ev : song.Events) {
        if (ev.Code() != code || ev.size() < 4 || ev[2] != number) continue;
        int value = ev[3];
        // Same span: 20..60 to 30..70 moves 40 to 50. Scaled: e is the old span over the new one,
        // so 0..100 to 0..50 gives e = 2 and 45 becomes nearbyint(22.5) = 22.
        if (newHigh - newLow == high - low)
            value += newHigh - high;
        else if (newLow == newHigh)
            value = newLow;
        else if (e != 0.0f)
            value = newLow + static_cast<int>(std::nearbyint(static_cast<float>(value - low) / e));
        else
            value = static_cast<int>(std::nearbyint(newLow + (newHigh - newLow) / 2.0f));
        // With an old span of zero and a wider new one, every value goes to the rounded middle;
        // 10..21 gives nearbyint(15.5) = 16. The result is then held in 0..127.
        ev[3] = std::clamp(value, 0, 127);
        ++written;
    }
    return written;
}

}  // namespace sonaro
