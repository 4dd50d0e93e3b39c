// Ticks, bars and beats: the meter walks over the time signatures of the song.
#include <cstdio>

#include "RdzenClass.h"

namespace sonaro {

// Ticks per beat for a denominator power (2 = quarter note); 0 when unusable.
int64_t BeatTicksOf(int64_t ppqn, int32_t power) {
    if (power == 2) return ppqn;
    if (power < 2) return (power < 0) ? 0 : ppqn << (2 - power);
    return (power - 2 >= 31) ? 0 : ppqn >> (power - 2);
}

// The meter of a time signature record. A signature with no beats, or whose
// beat comes to 0 ticks, can not divide the song and is skipped by every walk.
bool TimeSignatureMeter(const TEventTab& e, int64_t ppqn, int64_t& beats, int64_t& beatTicks) {
    if (e.Code() != kMetaTimeSig || e.size() < 5 || e[2] < 2) return false;
    beats = e[3];
    beatTicks = BeatTicksOf(ppqn, e[4]);
    return beats > 0 && beatTicks > 0;
}

std::string TRdzen::TickToBarBeat(int tick) const {
    int64_t s = 0, bars = 0, B = 4, P = Ppqn, remaining = tick;
    if (P > 0) {
        for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
            s += Events[i].Delta();
            if (s >= remaining) break;
            int64_t nb, np;
            if (s % P == 0 && (s / P) % B == 0 && TimeSignatureMeter(Events[i], Ppqn, nb, np)) {
                bars += s / P / B;
                remaining -= s;
                s = 0;
                B = nb;
                P = np;
            }
        }
    }
    int64_t bar = 1, beat = 1;
    if (P > 0) {
        bar = remaining / P / B + bars + 1;
        beat = (remaining / P) % B + 1;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3lld-%.2lld", static_cast<long long>(bar), static_cast<long long>(beat));
    return buf;
}

int TRdzen::BarBeatToTick(int bar, int beat) const {
    if (!Loaded) return -1;
    int64_t P = Ppqn, B = 4;
    if (P <= 0 || Events.empty()) return 0;
    int64_t base = 0, bars = 0;
    // Grid index of the wanted position within the current meter: the beat
    // itself, or the start of the next bar when the bar has no such beat.
    auto target = [&]() -> int64_t {
        if (bar < bars + 1) return 0;
        int64_t first = (bar - bars - 1) * B;
        return (beat >= 1 && beat <= B) ? first + beat - 1 : first + B;
    };
    auto result = [&](int64_t rel) { return static_cast<int>(std::min<int64_t>(base + rel, INT32_MAX)); };
    const std::size_t last = Events.size() - 1;
    int64_t d = Events[0].Delta();
    for (std::size_t i = 0; i < last; ++i) {
        // The position is judged before any record that lies after it.
        int64_t at = target() * P;
        if (at < d) return result(at);
        int64_t nb, np;
        if (d % P == 0 && (d / P) % B == 0 && TimeSignatureMeter(Events[i], Ppqn, nb, np)) {
            bars += d / P / B;
            base += d;
            d = 0;
            B = nb;
            P = np;
        }
        d += Events[i + 1].Delta();
    }
    return result(target() * P);
}

int TRdzen::PadEndToBeat(bool force) {
    if (!force && !StyleData) return 0;
    if (Events.empty()) return 0;
    int64_t sum = 0, B = 4, P = Ppqn;
    for (const TEventTab& e : Events) {
        sum += e.Delta();
        int64_t nb, np;
        if (P > 0 && (sum / P) % B == 0 && sum % P == 0 && TimeSignatureMeter(e, Ppqn, nb, np)) {
            B = nb;
            P = np;
        }
    }
    if (P <= 0) return static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
    int64_t r = sum % P;
    if (r == 0) return static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
    // Saving runs while the song plays: the player's timer reads this delta.
    TEventTab& end = Events.back();
    if (end.Code() == kEndOfTrack)
        StoreRelaxed(end, 0, static_cast<int32_t>(std::min<int64_t>(end[0] + P - r, INT32_MAX)));
    return static_cast<int>(std::min<int64_t>(sum + P - r, INT32_MAX));
}

void TRdzen::ChangeResolution(int newPpqn) {
    AssertNotPlaying(*this);
    if (!Loaded || newPpqn <= 0 || Ppqn == 0) return;
    const int old = Ppqn;
    if (newPpqn > old) {
        const int f = newPpqn / old;
        // The song must stay writable: its length times f within a delta's range.
        if (static_cast<int64_t>(old) * f > 0xFFFF || SongLength() * f > kMaxDelta) return;
        for (TEventTab& e : Events) e[0] *= f;
        Ppqn = static_cast<uint16_t>(old * f);
    } else if (newPpqn < old) {
        const int f = old / newPpqn;
        if (f < 2 || old % newPpqn != 0) return;
        for (const TEventTab& e : Events)
            if (e.Delta() % f != 0) return;
        for (TEventTab& e : Events) e[0] /= f;
        Ppqn = static_cast<uint16_t>(old / f);
    }
}

}  // namespace sonaro
