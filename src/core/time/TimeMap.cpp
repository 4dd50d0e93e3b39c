// The time map: one walk over the records, then bisection over what it kept.
#include "TimeMap.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include "RdzenClass.h"
#include "Saturate.h"

namespace sonaro {

namespace {

constexpr int64_t kDefaultTempo = 500000;

// Microseconds per quarter of a tempo record; 0 when it carries none. A tempo
// of 0 would stop the clock, so it counts as none as well.
int64_t TempoOf(const TEventTab& e) {
    if (e.size() < 6 || e[2] < 3) return 0;
    return TempoFromBytes(e[3], e[4], e[5]);
}

// p / q rounded up, for p >= 0 and q > 0.
int64_t CeilDiv(int64_t p, int64_t q) {
    return p / q + (p % q != 0 ? 1 : 0);
}

}  // namespace

TTimeMap::TMeter TTimeMap::StartMeter(int64_t ppqn) {
    return TMeter{0, 0, 4, ppqn > 0 ? ppqn : 0, 2, -1};
}

bool TTimeMap::OnBarLine(const TMeter& m, int64_t tick) {
    if (m.beatTicks <= 0) return false;
    const int64_t rel = tick - m.tick;
    return rel % m.beatTicks == 0 && (rel / m.beatTicks) % m.beats == 0;
}

TPosition TTimeMap::PositionIn(const TMeter& m, int64_t tick) {
    const int64_t rel = tick - m.tick;
    if (m.beatTicks <= 0) return {m.bars + 1, 1, rel};
    return {m.bars + rel / m.beatTicks / m.beats + 1, (rel / m.beatTicks) % m.beats + 1, rel % m.beatTicks};
}

void TTimeMap::Build(const std::vector<TEventTab>& events, int64_t ppqn, TDeltaRule rule) {
    song_ = nullptr;
    revision_ = 0;
    ppqn_ = ppqn;
    const std::size_t n = events.size();
    ticks_.resize(n);
    meters_.assign(1, StartMeter(ppqn));
    signatures_.clear();
    tempos_.assign(1, TTempo{0, kDefaultTempo, -1, 0});
    const bool noNegative = rule == TDeltaRule::NoNegative;
    int64_t tick = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TEventTab& e = events[i];
        const int32_t delta = e.Delta();
        tick += noNegative && delta < 0 ? 0 : delta;
        ticks_[i] = tick;
        const int32_t code = e.Code();
        if (code == kMetaTimeSig) {
            signatures_.push_back(static_cast<int32_t>(i));
            const TMeter m = meters_.back();
            int64_t beats = 0, beatTicks = 0;
            if (OnBarLine(m, tick) && TimeSignatureMeter(e, ppqn, beats, beatTicks))
                meters_.push_back({tick, m.bars + (tick - m.tick) / m.beatTicks / m.beats, beats, beatTicks, e[4],
                                   static_cast<int32_t>(i)});
        } else if (code == kMetaTempo) {
            if (const int64_t tempo = TempoOf(e); tempo > 0) {
                const TTempo& t = tempos_.back();
                const int64_t time = SatAdd(t.time, SatMul(tick - t.tick, t.tempo));
                tempos_.push_back({tick, tempo, static_cast<int32_t>(i), time});
            }
        }
    }
}

void TTimeMap::Build(const TRdzen& song) {
    static const std::vector<TEventTab> kNone;
    Build(song.Loaded ? song.Events : kNone, song.Ppqn);
    song_ = &song;
    revision_ = song.Revision;
}

bool TTimeMap::Current(const TRdzen& song) const {
    return song_ == &song && revision_ == song.Revision;
}

std::size_t TTimeMap::FirstAtOrAfter(int64_t tick, std::size_t end) const {
    end = std::min(end, ticks_.size());
    const auto first = ticks_.begin();
    return static_cast<std::size_t>(std::lower_bound(first, first + static_cast<std::ptrdiff_t>(end), tick) - first);
}

std::size_t TTimeMap::MeterIndexAt(int64_t tick) const {
    const auto it =
        std::partition_point(meters_.begin() + 1, meters_.end(), [tick](const TMeter& m) { return m.tick <= tick; });
    return static_cast<std::size_t>(it - meters_.begin()) - 1;
}

std::size_t TTimeMap::MeterIndexBefore(std::size_t i) const {
    const auto it = std::partition_point(meters_.begin() + 1, meters_.end(),
                                         [i](const TMeter& m) { return static_cast<std::size_t>(m.index) < i; });
    return static_cast<std::size_t>(it - meters_.begin()) - 1;
}

const TTimeMap::TMeter& TTimeMap::MeterAt(int64_t tick) const {
    return meters_[MeterIndexAt(tick)];
}
const TTimeMap::TMeter& TTimeMap::MeterBefore(std::size_t i) const {
    return meters_[MeterIndexBefore(i)];
}
const TTimeMap::TMeter& TTimeMap::MeterAfter(std::size_t i) const {
    return meters_[MeterIndexBefore(i + 1)];
}

bool TTimeMap::Honoured(std::size_t i) const {
    const std::size_t k = MeterIndexBefore(i + 1);
    return k > 0 && static_cast<std::size_t>(meters_[k].index) == i;
}

int64_t TTimeMap::LastSignature(std::size_t i) const {
    const auto it = std::upper_bound(signatures_.begin(), signatures_.end(), i,
                                     [](std::size_t v, int32_t s) { return v < static_cast<std::size_t>(s); });
    return it == signatures_.begin() ? -1 : *(it - 1);
}

std::string TTimeMap::BarBeatText(int64_t tick) const {
    const TPosition p = Position(tick);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3" PRId64 "-%.2" PRId64, p.bar, p.beat);
    return buf;
}

int64_t TTimeMap::TickOf(int64_t bar, int64_t beat) const {
    if (bar < 1 || meters_[0].beatTicks <= 0) return 0;
    // The last meter set before the bar starts; a later one starts on a bar
    // line after the wanted beat, or exactly where a missing beat leads.
    const auto it =
        std::partition_point(meters_.begin() + 1, meters_.end(), [bar](const TMeter& m) { return m.bars <= bar - 1; });
    const TMeter& m = *(it - 1);
    const int64_t first = SatMul(bar - 1 - m.bars, m.beats);
    const int64_t rel = beat >= 1 && beat <= m.beats ? SatAdd(first, beat - 1) : SatAdd(first, m.beats);
    return SatAdd(m.tick, SatMul(rel, m.beatTicks));
}

std::vector<TBeatMark> TTimeMap::Beats(int64_t left, int64_t right) const {
    std::vector<TBeatMark> out;
    if (meters_[0].beatTicks <= 0) return out;
    left = std::max<int64_t>(left, 0);
    if (right < left) return out;
    // The meter in force at `left`; the next honoured signature lies on a bar
    // line of it, so the beats step onto it exactly.
    std::size_t m = MeterIndexAt(left);
    const TMeter* cur = &meters_[m];
    int64_t pos = cur->tick + CeilDiv(left - cur->tick, cur->beatTicks) * cur->beatTicks;
    while (pos <= right) {
        while (m + 1 < meters_.size() && meters_[m + 1].tick <= pos) cur = &meters_[++m];
        const int64_t rel = (pos - cur->tick) / cur->beatTicks;
        const int beat = static_cast<int>(rel % cur->beats) + 1;
        out.push_back({pos, cur->bars + rel / cur->beats + 1, beat, beat == 1});
        if (pos > std::numeric_limits<int64_t>::max() - cur->beatTicks) break;
        pos += cur->beatTicks;
    }
    return out;
}

int64_t TTimeMap::GridTick(std::size_t i, TBeatGrid grid) const {
    if (grid == TBeatGrid::Bars) return ticks_[i];
    // One tick later for every honoured signature before the record.
    return ticks_[i] + static_cast<int64_t>(MeterIndexBefore(i));
}

std::vector<int64_t> TTimeMap::BeatStarts(int64_t left, int64_t right, TBeatGrid grid) const {
    std::vector<int64_t> out;
    if (grid == TBeatGrid::Bars) {
        for (const TBeatMark& b : Beats(left, right)) out.push_back(b.tick);
        return out;
    }
    if (meters_[0].beatTicks <= 0) return out;
    left = std::max<int64_t>(left, 0);
    if (right < left) return out;
    // On the chord grid meter k (k >= 1) begins one tick after its signature,
    // which itself lies k - 1 ticks late: at its tick + k.
    auto start = [this](std::size_t k) { return meters_[k].tick + static_cast<int64_t>(k); };
    std::size_t k = 0;
    while (k + 1 < meters_.size() && start(k + 1) <= left) ++k;
    for (; k < meters_.size(); ++k) {
        const int64_t from = std::max(left, k == 0 ? int64_t{0} : start(k));
        const int64_t end = k + 1 < meters_.size() ? start(k + 1) : std::numeric_limits<int64_t>::max();
        const int64_t p = meters_[k].beatTicks;
        for (int64_t pos = CeilDiv(from, p) * p; pos < end && pos <= right; pos += p) {
            out.push_back(pos);
            if (pos > std::numeric_limits<int64_t>::max() - p) return out;
        }
        if (end > right) break;
    }
    return out;
}

int64_t TTimeMap::TempoAt(int64_t tick) const {
    const auto it =
        std::partition_point(tempos_.begin() + 1, tempos_.end(), [tick](const TTempo& t) { return t.tick <= tick; });
    return (it - 1)->tempo;
}

int64_t TTimeMap::TempoBefore(std::size_t i) const {
    const auto it = std::partition_point(tempos_.begin() + 1, tempos_.end(),
                                         [i](const TTempo& t) { return static_cast<std::size_t>(t.index) < i; });
    return (it - 1)->tempo;
}

int64_t TTimeMap::TimeAt(int64_t tick) const {
    const auto it =
        std::partition_point(tempos_.begin() + 1, tempos_.end(), [tick](const TTempo& t) { return t.tick <= tick; });
    const TTempo& t = *(it - 1);
    return SatAdd(t.time, SatMul(tick - t.tick, t.tempo));
}

double TTimeMap::MsAt(int64_t tick) const {
    if (ppqn_ <= 0) return 0.0;
    return static_cast<double>(TimeAt(tick)) / (static_cast<double>(ppqn_) * 1000.0);
}

int64_t TTimeMap::TickAtMs(double ms) const {
    if (ppqn_ <= 0 || !(ms > 0)) return 0;
    // Times are whole microseconds x Ppqn: the first tick at or after the
    // rounded-up target reaches it. A time read back from MsAt may come a hair
    // above the whole number it stands for; that must not cost a tick.
    const double exact = ms * 1000.0 * static_cast<double>(ppqn_);
    const double want = std::ceil(exact - std::max(1e-6, exact * 1e-12));
    const int64_t target = want >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(want);
    const auto it =
        std::partition_point(tempos_.begin() + 1, tempos_.end(), [target](const TTempo& t) { return t.time < target; });
    const TTempo& t = *(it - 1);
    return SatAdd(t.tick, CeilDiv(target - t.time, t.tempo));
}

}  // namespace sonaro
