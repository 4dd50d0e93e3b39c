// The roll's data: beat grid, items and hit tests over an index of the song
// (its time map and lyric table) built once per refresh, so a paint costs the
// same at the end of a long song as at its start.
#include <algorithm>
#include <array>

#include "EventListRows.h"
#include "Karaoke.h"

namespace sonaro {

void TKaraokeIndex::Rebuild(const TRdzen& song) {
    map_.Build(song);
    lyrics_ = BuildLyricTable(song);
    revision_ = song.Revision;
    loaded_ = song.Loaded;
    length_ = loaded_ ? map_.Length() : 0;
}

bool TKaraokeIndex::Matches(const TRdzen& song) const {
    return loaded_ && song.Loaded && revision_ == song.Revision && map_.Size() == song.Events.size();
}

std::vector<TBeatMark> TKaraokeIndex::Beats(int64_t left, int64_t right) const {
    if (!loaded_) return {};
    return map_.Beats(left, right);
}

std::vector<TRollItem> TKaraokeIndex::RollItems(const TRdzen& song, int64_t left, int64_t right, int channel) const {
    std::vector<TRollItem> out;
    const std::vector<int64_t>& ticks = map_.Ticks();
    if (!Matches(song) || ticks.empty()) return out;
    const int32_t noteCode = kNoteOn + (channel & 0x0F);
    const std::size_t last = ticks.size() - 1;  // the End of Track is not shown
    std::size_t i = static_cast<std::size_t>(std::lower_bound(ticks.begin(), ticks.end(), left) - ticks.begin());
    for (; i < last && ticks[i] <= right; ++i) {
        const TEventTab& e = song.Events[i];
        const int32_t code = e.Code();
        const int32_t ev = static_cast<int32_t>(i);
        if (code == noteCode && e.size() >= 4 && e[3] >= 1) {
            out.push_back({TRollKind::Note, ev, ticks[i], e[2], {}});
        } else if (code == kMetaLyric) {
            out.push_back({TRollKind::Lyric, ev, ticks[i], 0, MetaBytes(e)});
        } else if (IsChordRecord(e)) {
            out.push_back({TRollKind::Chord, ev, ticks[i], 0, ChordName(e)});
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
    const std::vector<int64_t>& ticks = map_.Ticks();
    auto end = std::upper_bound(ticks.begin(), ticks.end(), t);
    const int64_t reach = t - distance;
    for (auto it = end; it != ticks.begin();) {
        --it;
        if (*it < reach) break;
        const std::size_t i = static_cast<std::size_t>(it - ticks.begin());
        if (pred(song.Events[i])) return {static_cast<int32_t>(i), t - *it};
    }
    return {};
}

TRollHit TKaraokeIndex::HitChord(const TRdzen& song, int64_t t, int64_t distance) const {
    return Hit(song, t, distance, IsChordRecord);
}

TRollHit TKaraokeIndex::HitNote(const TRdzen& song, int64_t t, int64_t distance, int channel) const {
    const int32_t code = kNoteOn + (channel & 0x0F);
    return Hit(song, t, distance,
               [code](const TEventTab& e) { return e.Code() == code && e.size() >= 4 && e[3] >= 1; });
}

TRollHit TKaraokeIndex::HitLyric(const TRdzen& song, int64_t t, int64_t distance) const {
    return Hit(song, t, distance, IsLyricRecord);
}

}  // namespace sonaro
