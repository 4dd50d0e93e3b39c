// The event list painted the slow way: every row walks the song from its
// first event, as the grid did before the walk was shared by all rows. The
// fast rows are checked against it on random songs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "EventListRows.h"
#include "IniFile.h"
#include "SmfBytes.h"

namespace sonaro::test {

// The visible events under a channel filter.
inline std::vector<int32_t> LiteralRowIndex(const TRdzen& song, uint16_t channelMask) {
    std::vector<int32_t> rows;
    if (!song.Loaded) return rows;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const int32_t code = song.Events[i].Code();
        if (code >= 0x90 && code <= 0xEF && ((channelMask >> (code & 0x0F)) & 1) == 0) continue;
        rows.push_back(static_cast<int32_t>(i));
    }
    return rows;
}

struct LiteralPlace {
    std::string position;  // "bar:beat:tick"
    bool offBar = false;   // event e is a time signature not on a bar line
};

// Bar, beat and tick of event e from a walk over events 0..e.
inline LiteralPlace LiteralPosition(const TRdzen& song, std::size_t e) {
    int64_t beats = 4, beat = song.Ppqn, counter = 0, bars = 0;
    bool offBar = false;
    for (std::size_t i = 0; i <= e; ++i) {
        const TEventTab& ev = song.Events[i];
        counter += ev[0];
        if (ev.Code() != kMetaTimeSig) continue;
        const bool onBar = beat > 0 && counter % beat == 0 && (counter / beat) % beats == 0;
        if (i == e) offBar = !onBar;
        if (!onBar) continue;
        // A signature without beats or whose beat has no ticks is passed over.
        if (ev.size() < 5 || ev[2] < 2 || ev[3] < 1) continue;
        const int32_t d = ev[4];
        int64_t newBeat = 0;
        if (d >= 0 && d < 3)
            newBeat = int64_t{song.Ppqn} << (2 - d);
        else if (d >= 3 && d - 2 < 31)
            newBeat = int64_t{song.Ppqn} >> (d - 2);
        if (newBeat == 0) continue;
        bars += counter / beat / beats;
        beats = ev[3];
        beat = newBeat;
        counter = 0;
    }
    int64_t bar = bars + 1, b = 1, tick = counter;
    if (beat > 0) {
        bar = bars + counter / beat / beats + 1;
        b = (counter / beat) % beats + 1;
        tick = counter % beat;
    }
    char buf[80];
    std::snprintf(buf, sizeof buf, "%03lld:%02lld:%03lld", static_cast<long long>(bar), static_cast<long long>(b),
                  static_cast<long long>(tick));
    return {buf, offBar};
}

// The voice name of the program change at e: the bank from the controllers
// 0 and 32 of its channel in events 0..e, then the instrument's maps.
inline std::string LiteralVoice(const TRdzen& song, std::size_t e, const IniFile& instrument) {
    const TEventTab& pc = song.Events[e];
    const int32_t control = kControl + (pc[1] & 0x0F);
    int64_t bank = 0;
    for (std::size_t i = 0; i <= e; ++i) {
        const TEventTab& ev = song.Events[i];
        if (ev[1] != control) continue;
        if (ev[2] == 0) bank = ev[3] * 128 + bank % 128;
        if (ev[2] == 32) bank = bank / 128 * 128 + ev[3];
    }
    const std::string section = instrument.ReadString("BANKI", "Patch[" + std::to_string(bank) + "]", "value");
    return instrument.ReadString(section, std::to_string(pc[2]), "value") + " [" + std::to_string(pc[2] + 1) + "]";
}

// A random song for the comparison: notes, bank selects and program changes
// on a few channels, and time signatures of every kind, on and off bar lines,
// with deltas that often land on beats and bars.
inline std::vector<TEventTab> RandomListSong(std::mt19937& rng, int ppqn, int count) {
    auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
    std::vector<TEventTab> ev;
    for (int k = 0; k < count; ++k) {
        int32_t delta = 0;
        switch (pick(4)) {
            case 0:
                delta = 0;
                break;
            case 1:
                delta = ppqn / 2 * pick(9);
                break;
            case 2:
                delta = ppqn * 4 * pick(3);
                break;
            default:
                delta = pick(ppqn * 3);
                break;
        }
        const int32_t ch = pick(4) == 0 ? 9 : pick(3);
        switch (pick(10)) {
            case 0:
            case 1: {
                // Numerators 0..12 and denominator powers 0..5, now and then one
                // too small for the resolution.
                const int32_t power = pick(12) == 0 ? 9 : pick(6);
                ev.push_back({delta, kMetaTimeSig, 4, pick(13), power, 24, 8});
                break;
            }
            case 2: {
                static const int32_t kMsb[] = {0, 1, 120, 121, 127};
                ev.push_back({delta, kControl + ch, 0, kMsb[pick(5)]});
                break;
            }
            case 3:
                ev.push_back({delta, kControl + ch, 32, pick(4) == 0 ? 104 + pick(20) : pick(10)});
                break;
            case 4:
            case 5:
                ev.push_back({delta, kProgram + ch, pick(128)});
                break;
            case 6:
                ev.push_back({delta, kControl + ch, 7, pick(128)});
                break;
            default:
                ev.push_back({delta, kNoteOn + ch, 36 + pick(48), pick(3) == 0 ? 0 : 1 + pick(127)});
                break;
        }
    }
    ev.push_back({0, kEndOfTrack, 0});
    return ev;
}

}  // namespace sonaro::test
