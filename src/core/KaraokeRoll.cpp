// The roll's data: beat grid, items and hit tests over an index of the song
// built once per refresh, so a paint costs the same at the end of a long song
// as at its start.
#include <algorithm>
#include <array>

#include "EventListRows.h"
#include "Karaoke.h"

namespace sonaro {

void TKaraokeIndex::Rebuild(const TRdzen& song) {
    ticks_.clear();
    meters_.clear();
    lyrics_ = BuildLyricTable(song);
    length_ = 0;
    revision_ = song.Revision;
    loaded_ = song.Loaded;
    if (!loaded_) return;
    const int64_t ppqn = song.Ppqn;
    ticks_.resize(song.Events.size());
    // The meter walk: a time signature counts only on a bar line of the meter
    // in force, measured from the last one that counted.
    int64_t t0 = 0, beats = 4, beatTicks = ppqn, bars = 0;
    if (beatTicks > 0) meters_.push_back({0, 0, beats, beatTicks});
    int64_t tick = 0;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        tick += e.Delta();
        ticks_[i] = tick;
        int64_t nb, np;
        if (beatTicks > 0 && e.Code() == kMetaTimeSig) {
            const int64_t d = tick - t0;
            if (d % beatTicks == 0 && (d / beatTicks) % beats == 0 && TimeSignatureMeter(e, ppqn, nb, np)) {
                bars += d / beatTicks / beats;
                t0 = tick;
                beats = nb;
                beatTicks = np;
                meters_.push_back({t0, bars, beats, beatTicks});
            }
        }
    }
    length_ = tick;
}

bool TKaraokeIndex::Matches(const TRdzen& song) const {
    return loaded_ && song.Loaded && revision_ == song.Revision && ticks_.size() == song.Events.size();
}

std::vector<TBeatMark> TKaraokeIndex::Beats(int64_t left, int64_t right) const {
    std::vector<TBeatMark> out;
    if (!loaded_ || meters_.empty()) return out;
    left = std::max<int64_t>(left, 0);
    if (right < left) return out;
    // The meter in force at `left`; the next counted signature is a beat of
    // it, so the first beat at or after `left` lies within it.
    std::size_t m = static_cast<std::size_t>(
        std::upper_bound(meters_.begin(), meters_.end(), left, [](int64_t t, const Meter& x) { return t < x.tick; }) -
        meters_.begin() - 1);
    const Meter* cur = &meters_[m];
    int64_t pos = cur->tick + (left - cur->tick + cur->beatTicks - 1) / cur->beatTicks * cur->beatTicks;
    while (pos <= right) {
        while (m + 1 < meters_.size() && meters_[m + 1].tick <= pos) cur = &meters_[++m];
        const int64_t rel = (pos - cur->tick) / cur->beatTicks;
        const int beat = static_cast<int>(rel % cur->beats) + 1;
        out.push_back({pos, cur->barsBefore + rel / cur->beats + 1, beat, beat == 1});
        if (pos > INT64_MAX - cur->beatTicks) break;
        pos += cur->beatTicks;
    }
    return out;
}

std::vector<TRollItem> TKaraokeIndex::RollItems(const TRdzen& song, int64_t left, int64_t right, int channel) const {
    std::vector<TRollItem> out;
    if (!Matches(song) || ticks_.empty()) return out;
    const int32_t noteCode = kNoteOn + (channel & 0x0F);
    const std::size_t last = ticks_.size() - 1;  // the End of Track is not shown
    std::size_t i = static_cast<std::size_t>(std::lower_bound(ticks_.begin(), ticks_.end(), left) - ticks_.begin());
    for (; i < last && ticks_[i] <= right; ++i) {
        const TEventTab& e = song.Events[i];
        const int32_t code = e.Code();
        const int32_t ev = static_cast<int32_t>(i);
        if (code == noteCode && e.size() >= 4 && e[3] >= 1) {
            out.push_back({TRollKind::Note, ev, ticks_[i], e[2], {}});
        } else if (code == kMetaLyric) {
            out.push_back({TRollKind::Lyric, ev, ticks_[i], 0, MetaBytes(e)});
        } else if (IsChordRecord(e)) {
            out.push_back({TRollKind::Chord, ev, ticks_[i], 0, ChordName(e)});
        }
    }
    return out;
}

template <class Pred>
TRollHit TKaraokeIndex::Hit(const TRdzen& song, int64_t t, int64_t distance, Pred pred) const {
    // Scanning the song up to t, each candidate within reach narrows the reach
    // to itself; so the answer is the last candidate at or before t, when it
    // is within `distance`.
    if (!Matches(song) || distance < 0) return {};
    auto end = std::upper_bound(ticks_.begin(), ticks_.end(), t);
    const int64_t reach = t - distance;
    for (auto it = end; it != ticks_.begin();) {
        --it;
        if (*it < reach) break;
        const std::size_t i = static_cast<std::size_t>(it - ticks_.begin());
        if (pred(song.Events[i])) return {static_cast<int32_t>(i), t - *it};
    }
    return {};
}

TRollHit TKaraokeIndex::HitChord(const TRdzen& song, int64_t t, int64_t distance) const {
    return Hit(song, t, distance, IsChordRecord);
}

TRollHit TKaraokeIndex::HitNote(const TRdzen& song, int64_t t, int64_t distance, int channel) const {
    const int32_t code = kNoteOn + (channel & 0x0F);
    return Hit(song, t, distance, [code](const TEventTab& e) { return e.Code() == code && e.size() >= 4 && e[3] >= 1; });
}

TRollHit TKaraokeIndex::HitLyric(const TRdzen& song, int64_t t, int64_t distance) const {
    return Hit(song, t, distance, IsLyricRecord);
}

}  // namespace sonaro
