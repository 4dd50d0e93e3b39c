// Straightforward versions of the karaoke page's walks and tools, one record
// or one tick at a time from the start of the song, with the list primitives:
// the fast ones are checked against them on random songs. Plus those songs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "EventListRows.h"
#include "Karaoke.h"
#include "SmfBytes.h"

namespace sonaro::test {

inline TEventTab LyricRec(int32_t delta, const std::string& text) {
    TEventTab e{delta, kMetaLyric, static_cast<int32_t>(text.size())};
    for (unsigned char c : text) e.push_back(c);
    return e;
}

inline TEventTab ChordRec(int32_t delta, int type, int bass, int root) {
    return TEventTab{delta, kMetaSequencer, 7, 0x42, 0x60, 0x08, type, bass, root, 0};
}

inline TEventTab TimeSigRec(int32_t delta, int numerator, int power) {
    return TEventTab{delta, kMetaTimeSig, 4, numerator, power, 24, 8};
}

inline TEventTab TempoRec(int32_t delta, int32_t usPerQuarter) {
    return TEventTab{
        delta, kMetaTempo, 3, (usPerQuarter >> 16) & 0xFF, (usPerQuarter >> 8) & 0xFF, usPerQuarter & 0xFF};
}

inline TEventTab EndRec(int32_t delta = 0) {
    return TEventTab{delta, kEndOfTrack, 0};
}

inline std::vector<int64_t> LiteralTicks(const std::vector<TEventTab>& ev) {
    std::vector<int64_t> t;
    int64_t tick = 0;
    for (const TEventTab& e : ev) t.push_back(tick += e.Delta());
    return t;
}

// The roll's beat walk: from tick 0, beat by beat, each time signature taken
// when the walk reaches it and kept only on a bar line of the meter in force.
inline std::vector<TBeatMark> LiteralBeats(const TRdzen& song, int64_t left, int64_t right) {
    std::vector<TBeatMark> out;
    if (!song.Loaded || song.Ppqn == 0) return out;
    const std::vector<int64_t> ticks = LiteralTicks(song.Events);
    int64_t P = song.Ppqn, B = 4, bars = 0, t0 = 0, pos = 0;
    std::size_t i = 0;
    auto apply = [&](int64_t upTo) {
        for (; i < song.Events.size() && ticks[i] <= upTo; ++i) {
            int64_t nb, np;
            const int64_t d = ticks[i] - t0;
            if (song.Events[i].Code() == kMetaTimeSig && d % P == 0 && (d / P) % B == 0 &&
                TimeSignatureMeter(song.Events[i], song.Ppqn, nb, np)) {
                bars += d / P / B;
                t0 = ticks[i];
                B = nb;
                P = np;
            }
        }
    };
    while (pos < left) {
        apply(pos);
        pos += P;
    }
    while (pos <= right) {
        apply(pos);
        const int64_t rel = (pos - t0) / P;
        const int beat = static_cast<int>(rel % B) + 1;
        out.push_back({pos, bars + rel / B + 1, beat, beat == 1});
        pos += P;
    }
    return out;
}

// The roll's items: every event from the start while its tick is at most
// `right`, the last record not visited.
inline std::vector<TRollItem> LiteralRollItems(const TRdzen& song, int64_t left, int64_t right, int channel) {
    std::vector<TRollItem> out;
    int64_t tick = 0;
    for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        tick += e.Delta();
        if (tick > right) break;
        if (tick < left) continue;
        const int32_t ev = static_cast<int32_t>(i);
        if (e.Code() == kNoteOn + channel && e[3] >= 1)
            out.push_back({TRollKind::Note, ev, tick, e[2], {}});
        else if (e.Code() == kMetaLyric)
            out.push_back({TRollKind::Lyric, ev, tick, 0, MetaBytes(e)});
        else if (IsChordRecord(e))
            out.push_back({TRollKind::Chord, ev, tick, 0, ChordName(e)});
    }
    return out;
}

// A press at tick t: scanning in song order up to t, every candidate c with
// c <= t <= c + distance is taken and the distance shrinks to t - c.
template <class Pred>
TRollHit LiteralHit(const TRdzen& song, int64_t t, int64_t distance, Pred pred) {
    TRollHit hit;
    int64_t tick = 0;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        tick += song.Events[i].Delta();
        if (tick > t) break;
        if (pred(song.Events[i]) && tick <= t && t <= tick + distance) {
            hit = {static_cast<int32_t>(i), t - tick};
            distance = t - tick;
        }
    }
    return hit;
}

// A record put at the start of the list and moved to its tick. The record
// put in front of the first one stands at that one's tick, so the move is
// counted from there.
inline int LiteralInsertAt(TMidi& song, int64_t tick, int32_t code, const std::vector<int32_t>& data) {
    if (!song.InsertBefore(0, code, data)) return -1;
    return song.MoveEvent(0, static_cast<int>(tick - song.Events[0][0]));
}

inline std::vector<int32_t> RecordData(const TEventTab& e) {
    return std::vector<int32_t>(e.begin() + 2, e.end());
}

// Quick insert one syllable at a time: the first at `from`, each further one
// put just before the previous one and moved `step` ticks later.
inline TKaraokeResult LiteralQuickInsert(TMidi& song, int64_t from, int64_t thru,
                                         const std::vector<std::string>& syllables) {
    if (!song.Loaded || syllables.empty()) return TKaraokeResult::Nothing;
    const int64_t n = static_cast<int64_t>(syllables.size());
    if (thru - from < n) return TKaraokeResult::MoreSyllablesThanSpace;
    const int64_t step = n == 1 ? 0 : (thru - from) / (n - 1);
    int at = LiteralInsertAt(song, from, kMetaLyric, LyricData(syllables[0]));
    for (std::size_t i = 1; i < syllables.size(); ++i) {
        song.InsertBefore(at, kMetaLyric, LyricData(syllables[i]));
        at = song.MoveEvent(at, static_cast<int>(step));
    }
    return TKaraokeResult::Done;
}

// Copy: from the last collected record to the first, a copy put at the start
// and moved to target + its offset.
inline void LiteralPaste(TMidi& song, const std::vector<TEventTab>& clip, int64_t target) {
    for (auto it = clip.rbegin(); it != clip.rend(); ++it)
        LiteralInsertAt(song, target + (*it)[0], (*it)[1], RecordData(*it));
}

// Syllable i at ticks[i], from the last to the first, so that syllables at
// one tick keep their text order.
inline void LiteralInsertAtTicks(TMidi& song, const std::vector<std::string>& syllables,
                                 const std::vector<int64_t>& ticks) {
    const std::size_t n = std::min(syllables.size(), ticks.size());
    for (std::size_t i = n; i-- > 0;) LiteralInsertAt(song, ticks[i], kMetaLyric, LyricData(syllables[i]));
}

// Chord events of a range deleted one at a time, the same place examined again.
inline void LiteralDeleteChords(TMidi& song, int64_t from, int64_t thru) {
    std::size_t i = 0;
    int64_t tick = 0;
    while (i + 1 < song.Events.size()) {
        const int64_t t = tick + song.Events[i][0];
        if (t >= from && t < thru && IsChordRecord(song.Events[i])) {
            song.DeleteEvent(static_cast<int>(i));
            continue;
        }
        tick = t;
        ++i;
    }
}

// Taps to ticks one tick at a time: the time of a tick is the sum of the
// lengths of the ticks before it since the start bar, each as long as the
// tempo in force at it; a tap goes to the first tick, after the tick of the
// tap before, whose time reaches it. Time in microseconds x Ppqn.
inline std::vector<int64_t> LiteralTapsToTicks(const TRdzen& song, const std::vector<int64_t>& tapMs, int64_t startMs,
                                               int startBar) {
    std::vector<int64_t> out;
    if (!song.Loaded || tapMs.empty()) return out;
    const int64_t ppqn = song.Ppqn;
    const int64_t a = std::max(0, song.BarBeatToTick(startBar, 1));
    const std::vector<int64_t> ticks = LiteralTicks(song.Events);
    std::size_t i = 0;
    int64_t tempo = 500000, time = 0;
    for (int64_t x = a; out.size() < tapMs.size(); ++x) {
        for (; i < song.Events.size() && ticks[i] <= x; ++i) {
            const TEventTab& e = song.Events[i];
            if (e.Code() == kMetaTempo && e.size() >= 6 && e[2] >= 3) {
                const int64_t v = (int64_t{e[3]} << 16) | (e[4] << 8) | e[5];
                if (v > 0) tempo = v;
            }
        }
        if (time >= (tapMs[out.size()] - startMs) * ppqn * 1000) out.push_back(x);
        time += tempo;
    }
    if (ppqn / 4 > 0)
        for (int64_t& t : out) t -= t % (ppqn / 4);
    return out;
}

// A random song for the karaoke tools: notes on three channels, lyrics with
// line breaks, chord events, time signatures on and off the bar lines (and
// unusable ones), tempo changes; deltas often 0; sometimes the first record
// later than tick 0 and the End of Track after the last record.
inline std::vector<TEventTab> RandomKaraokeSong(std::mt19937& rng, int64_t ppqn, int count) {
    static const char* const kWords[] = {"la ", "na", "\rhey", "oh\r", "ko", "cham ", "ci\xEA\r", "\r", "x\ry", "a\tb"};
    std::vector<TEventTab> ev;
    auto delta = [&]() -> int32_t {
        const uint32_t r = rng() % 10;
        if (r < 4) return 0;
        if (r < 7) return static_cast<int32_t>(ppqn / 4 * (1 + rng() % 4));
        return static_cast<int32_t>(1 + rng() % (2 * ppqn));
    };
    for (int k = 0; k < count; ++k) {
        int32_t d = (k == 0 && rng() % 3 != 0) ? 0 : delta();
        const uint32_t kind = rng() % 20;
        if (kind < 8) {
            const int ch = static_cast<int>(rng() % 3);
            ev.push_back({d, kNoteOn + ch, 40 + static_cast<int>(rng() % 40),
                          static_cast<int>(rng() % 3 == 0 ? 0 : 1 + rng() % 126)});
        } else if (kind < 12) {
            ev.push_back(LyricRec(d, kWords[rng() % 10]));
        } else if (kind < 15) {
            ev.push_back(
                ChordRec(d, static_cast<int>(rng() % 26), static_cast<int>(rng() % 12), static_cast<int>(rng() % 12)));
        } else if (kind < 17) {
            static const int kPowers[] = {1, 2, 2, 3, 3, 4, 9};
            ev.push_back(TimeSigRec(d, static_cast<int>(rng() % 8), kPowers[rng() % 7]));
        } else if (kind < 19) {
            ev.push_back(TempoRec(d, static_cast<int32_t>(rng() % 8 == 0 ? 0 : 250000 + rng() % 500000)));
        } else {
            ev.push_back({d, kControl + 1, 7, 100});
        }
    }
    ev.push_back(EndRec(rng() % 3 == 0 ? static_cast<int32_t>(rng() % 500) : 0));
    return ev;
}

}  // namespace sonaro::test
