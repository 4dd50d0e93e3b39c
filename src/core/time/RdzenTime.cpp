// Ticks, bars and beats of the song: one-off questions answered by a time map
// of the moment (views keep their own map and ask it instead).
#include "RdzenClass.h"
#include "Saturate.h"
#include "TimeMap.h"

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
    return TTimeMap(Events, Ppqn).BarBeatText(tick);
}

int TRdzen::BarBeatToTick(int bar, int beat) const {
    if (!Loaded) return -1;
    if (Ppqn <= 0 || Events.empty()) return 0;
    return Clamp32(TTimeMap(Events, Ppqn).TickOf(bar, beat));
}

int TRdzen::PadEndToBeat(bool force) {
    if (!force && !StyleData) return 0;
    if (Events.empty()) return 0;
    const TTimeMap map(Events, Ppqn);
    const int64_t sum = map.Length();
    // Padding has always counted its beats from tick 0, not from the signature
    // that set the meter: the style files it wrote end there, so it stays.
    int64_t B = 4, P = Ppqn;
    for (const int32_t i : map.Signatures()) {
        const int64_t t = map.Tick(static_cast<std::size_t>(i));
        int64_t nb, np;
        if (P > 0 && (t / P) % B == 0 && t % P == 0 &&
            TimeSignatureMeter(Events[static_cast<std::size_t>(i)], Ppqn, nb, np)) {
            B = nb;
            P = np;
        }
    }
    if (P <= 0) return Clamp32(sum);
    const int64_t r = sum % P;
    if (r == 0) return Clamp32(sum);
    // Saving runs while the song plays: the player's timer reads this delta.
    TEventTab& end = Events.back();
    if (end.Code() == kEndOfTrack) StoreRelaxed(end, 0, Clamp32(int64_t{end[0]} + P - r));
    return Clamp32(sum + P - r);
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
