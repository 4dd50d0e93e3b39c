// The multi-editor's range tools. The channel tools check their values and
// hand over to the note range and timing tools of the song; copying and
// cutting a part of the song are built here, each as a few passes over the
// list instead of deleting and inserting one record at a time.
#include "MultiEditRange.h"

#include <algorithm>
#include <vector>

#include "EventRewriter.h"
#include "GM2Class.h"
#include "Saturate.h"

namespace sonaro {

namespace {

bool ValidChannel(int c) {
    return c >= 0 && c <= 15;
}
bool ValidKeys(const TKeyRange& k) {
    return k.low >= 0 && k.high <= 127 && k.low <= k.high;
}

// The checks every tool shares; the range comes back in order.
TRangeRefusal CheckCommon(const TMidi& song, TTickRange& range, const TKeyRange& keys) {
    if (!song.Loaded || song.Events.empty()) return TRangeRefusal::NotLoaded;
    range = range.Ordered();
    range.from = std::clamp<int64_t>(range.from, 0, INT32_MAX);
    range.thru = std::clamp<int64_t>(range.thru, 0, INT32_MAX);
    if (range.from == range.thru) return TRangeRefusal::EmptyRange;
    if (!ValidKeys(keys)) return TRangeRefusal::BadKeys;
    return TRangeRefusal::None;
}

// Note ons of `channel` in the range and keys: what the tools take.
int64_t CountTaken(const TMidi& song, int channel, TTickRange range, const TKeyRange& keys) {
    const int32_t code = kNoteOn + channel;
    int64_t tick = 0, n = 0;
    for (const TEventTab& e : song.Events) {
        tick += e.Delta();
        if (tick >= range.from && tick < range.thru && IsNoteOn(e) && e[1] == code && e[3] >= 1 && e[2] >= keys.low &&
            e[2] <= keys.high)
            ++n;
    }
    return n;
}

int I32(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A note event for the song-range counters: channel and key within the tables.
bool NoteEvent(const TEventTab& e, int& ch, int& key) {
    if (e.size() < 4 || e[1] < 0x90 || e[1] > 0x9F || e[2] < 0 || e[2] > 127 || e[3] < 0) return false;
    ch = e[1] & 0x0F;
    key = e[2];
    return true;
}

struct TCounter {
    int64_t count = 0;
    int32_t velocity = 0;
    void Add(const TEventTab& e) {
        if (e[3] >= 1) {
            ++count;
            velocity = e[3];
        } else {
            --count;
        }
    }
};
using TCounters = std::array<std::array<TCounter, 128>, 16>;

TEventTab NoteRecord(int ch, int key, int32_t velocity) {
    return TEventTab{0, kNoteOn + ch, key, velocity};
}

// Deltas from absolute ticks; the End of Track (kept apart) follows the last
// record with `endDelta`.
void Rebuild(std::vector<TEventTab>& out, const std::vector<int64_t>& ticks, TEventTab* eot, int32_t endDelta,
             std::vector<TEventTab>& events) {
    int64_t prev = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i][0] = Clamp32(ticks[i] - prev);
        prev = ticks[i];
    }
    if (eot) {
        (*eot)[0] = endDelta;
        out.push_back(std::move(*eot));
    }
    events = std::move(out);
}

}  // namespace

TRangeResult CopyRangeTool(TMidi& song, int channel, TTickRange range, const TCopyParams& p) {
    TRangeResult r;
    r.refusal = CheckCommon(song, range, p.keys);
    if (!r.Ok()) return r;
    if (!ValidChannel(channel) || !ValidChannel(p.targetChannel)) return {TRangeRefusal::BadChannel};
    if (p.targetTick < 0 || p.targetTick > INT32_MAX) return {TRangeRefusal::BadValue};
    r.notes = CountTaken(song, channel, range, p.keys);
    song.CopyRange(I32(range.from), I32(range.thru), p.keys.high, p.keys.low, p.joinControllers, p.targetChannel,
                   channel, I32(p.targetTick));
    return r;
}

TRangeResult GateTimeTool(TMidi& song, int channel, TTickRange range, const TGateTimeParams& p) {
    TRangeResult r;
    r.refusal = CheckCommon(song, range, p.keys);
    if (!r.Ok()) return r;
    if (!ValidChannel(channel)) return {TRangeRefusal::BadChannel};
    if (p.shortest < 1 || p.longest < p.shortest) return {TRangeRefusal::BadValue};
    if (!p.legato && (p.value < kMinGateValue || p.value > kMaxGateValue || (p.absolute && p.value < 1)))
        return {TRangeRefusal::BadValue};
    r.notes = CountTaken(song, channel, range, p.keys);
    if (p.legato)
        song.GateTimeLegato(I32(range.from), I32(range.thru), p.longest, p.shortest, p.keys.high, p.keys.low, false,
                            INT32_MAX, channel);
    else
        song.ChangeGateTime(I32(range.from), I32(range.thru), p.longest, p.shortest, p.keys.high, p.keys.low,
                            p.absolute, p.value, channel);
    return r;
}

TRangeResult TransposeTool(TMidi& song, TTickRange range, const TTransposeParams& p) {
    TRangeResult r;
    r.refusal = CheckCommon(song, range, p.keys);
    if (!r.Ok()) return r;
    if (std::none_of(p.channels.begin(), p.channels.end(), [](bool b) { return b; }))
        return {TRangeRefusal::BadChannel};
    if (p.interval < -kMaxTranspose || p.interval > kMaxTranspose) return {TRangeRefusal::BadValue};
    bool anyDone = false;
    for (int ch = 0; ch < 16; ++ch) {
        if (!p.channels[static_cast<std::size_t>(ch)]) continue;
        const int64_t taken = CountTaken(song, ch, range, p.keys);
        const int code = song.TransposeRange(I32(range.from), I32(range.thru), p.keys.high, p.keys.low,
                                             static_cast<int8_t>(p.interval), ch);
        if (code == 0xFFFF) {
            r.refusedChannels = static_cast<uint16_t>(r.refusedChannels | (1u << ch));
        } else {
            anyDone = true;
            if (p.interval != 0) r.notes += taken;
        }
    }
    if (!anyDone) r.refusal = TRangeRefusal::OutsideScale;
    return r;
}

TRangeResult DeleteTool(TMidi& song, TTickRange range, const TDeleteParams& p) {
    TRangeResult r;
    r.refusal = CheckCommon(song, range, p.keys);
    if (!r.Ok()) return r;
    if (std::none_of(p.channels.begin(), p.channels.end(), [](bool b) { return b; }))
        return {TRangeRefusal::BadChannel};
    for (int ch = 0; ch < 16; ++ch) {
        if (!p.channels[static_cast<std::size_t>(ch)]) continue;
        r.notes += CountTaken(song, ch, range, p.keys);
        song.RemoveRange(I32(range.from), I32(range.thru), p.keys.high, p.keys.low, p.joinControllers, ch);
    }
    return r;
}

TRangeResult QuantizeTool(TMidi& song, int channel, TTickRange range, const TQuantizeParams& p) {
    TRangeResult r;
    r.refusal = CheckCommon(song, range, p.keys);
    if (!r.Ok()) return r;
    if (!ValidChannel(channel)) return {TRangeRefusal::BadChannel};
    if (p.grid < 1 || p.window < 1 || p.window > 9 || p.tolerance < 0 || p.tolerance > 9)
        return {TRangeRefusal::BadValue};
    r.notes = CountTaken(song, channel, range, p.keys);
    song.Quantize(I32(range.from), I32(range.thru), p.keys.high, p.keys.low, p.tolerance, p.window, p.grid, channel);
    return r;
}

int QuantizeGridTicks(int ppqn, int choice) {
    switch (choice) {
        case 0:
            return ppqn;
        case 1:
            return ppqn / 2;
        case 2:
            return ppqn / 4;
        case 3:
            return ppqn / 3;
        case 4:
            return ppqn / 6;
        default:
            return 0;
    }
}

int GateNoteTicks(int ppqn, int choice) {
    switch (choice) {
        case 0:
            return ppqn / 8 * 9 / 10;
        case 1:
            return ppqn / 4 * 9 / 10;
        case 2:
            return ppqn / 2 * 9 / 10;
        case 3:
            return ppqn * 9 / 10;
        case 4:
            return ppqn * 18 / 10;
        case 5:
            return ppqn * 36 / 10;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- cut range
//
// The result equals deleting the records of the range one at a time, deleting
// the note ends at `thru` of notes struck inside, inserting the balancing
// note ends and note ons one at a time and closing the gap. Laid out at once:
//   records before `from` | note ends at from - 1 | note ons at thru | the
//   rest, all from the note ons on moved earlier by thru - from.
// Note ends put in at from - 1 follow one another in channel and key order
// (each goes behind the ones before); at tick 0 they cannot move back and each
// goes in front instead. Note ons put in at thru go in front of one another.
TRangeResult CutSongRange(TMidi& song, TTickRange range) {
    AssertNotPlaying(song);
    TRangeResult r;
    r.refusal = CheckCommon(song, range, TKeyRange{});
    if (!r.Ok()) return r;
    const int64_t F = range.from, T = range.thru;
    std::vector<TEventTab>& ev = song.Events;
    const bool hasEnd = ev.back().Code() == kEndOfTrack;
    const std::size_t body = hasEnd ? ev.size() - 1 : ev.size();

    std::vector<int64_t> tick(body);
    std::vector<uint8_t> drop(body, 0);
    TCounters cnt{};
    int64_t t = 0;
    for (std::size_t i = 0; i < body; ++i) {
        t += ev[i][0];
        tick[i] = t;
        if (t < F || t >= T) continue;
        drop[i] = 1;
        int ch, key;
        if (NoteEvent(ev[i], ch, key)) cnt[ch][key].Add(ev[i]);
    }
    // Note ends at `thru` of notes struck inside the range go with them.
    for (std::size_t i = 0; i < body; ++i) {
        int ch, key;
        if (tick[i] != T || !NoteEvent(ev[i], ch, key) || ev[i][3] != 0) continue;
        if (cnt[ch][key].count > 0) {
            drop[i] = 1;
            --cnt[ch][key].count;
        }
    }
    std::size_t point = body;  // the first record at or after `thru`
    for (std::size_t i = 0; i < body; ++i)
        if (tick[i] >= T) {
            point = i;
            break;
        }

    std::vector<TEventTab> ends, ons;
    for (int ch = 0; ch < 16; ++ch)
        for (int key = 0; key < 128; ++key) {
            const TCounter& c = cnt[ch][key];
            for (int64_t k = c.count; k < 0; ++k) ends.push_back(NoteRecord(ch, key, 0));
            if (c.velocity <= 255)
                for (int64_t k = 0; k < c.count; ++k) ons.push_back(NoteRecord(ch, key, c.velocity));
        }
    if (F == 0) std::reverse(ends.begin(), ends.end());
    std::reverse(ons.begin(), ons.end());

    bool keptAfter = false, lastDropped = body > 0 && drop[body - 1];
    for (std::size_t i = point; i < body; ++i) keptAfter = keptAfter || !drop[i];
    const int64_t shift = (keptAfter || !ons.empty()) ? T - F : 0;
    const bool endZero = lastDropped || (!keptAfter && !(ends.empty() && ons.empty()));

    std::vector<TEventTab> out;
    std::vector<int64_t> outTick;
    out.reserve(body + ends.size() + ons.size() + 1);
    outTick.reserve(out.capacity());
    for (std::size_t i = 0; i < point; ++i)
        if (!drop[i]) {
            out.push_back(std::move(ev[i]));
            outTick.push_back(tick[i]);
        }
    for (TEventTab& e : ends) {
        out.push_back(std::move(e));
        outTick.push_back(F > 0 ? F - 1 : 0);
    }
    for (TEventTab& e : ons) {
        out.push_back(std::move(e));
        outTick.push_back(T - shift);
    }
    for (std::size_t i = point; i < body; ++i)
        if (!drop[i]) {
            out.push_back(std::move(ev[i]));
            outTick.push_back(tick[i] - shift);
        }
    TEventTab eot;
    if (hasEnd) eot = std::move(ev.back());
    const int32_t endDelta = hasEnd ? (endZero ? 0 : eot[0]) : 0;
    Rebuild(out, outTick, hasEnd ? &eot : nullptr, endDelta, ev);
    song.AddLog(song.Message(kMsgRangeCut, {F, T}));
    return r;
}

// ---------------------------------------------------------------- copy range
//
// The result equals the one-at-a-time description: count the notes sounding
// at from, thru and the target, copy the block, drop the note ends lying at
// the target of notes sounding there, open the gap, merge the copy, then put
// in the balancing notes one at a time at the target and at the block's end
// (note ends each moved one tick back). Put in one at a time at tick X, a
// record goes in front of everything at X or later; moved back to X - 1 it
// stays there, behind everything earlier than X. So at each tick: the note
// ons put in (last first), the records there, the note ends moved back (first
// first); all are placed in one merge.
TRangeResult InsertSongRange(TMidi& song, TTickRange range, int64_t target) {
    AssertNotPlaying(song);
    TRangeResult r;
    r.refusal = CheckCommon(song, range, TKeyRange{});
    if (!r.Ok()) return r;
    if (target < 0 || target > INT32_MAX) return {TRangeRefusal::BadValue};
    const int64_t F = range.from, T = range.thru, A = target, L = T - F;
    std::vector<TEventTab>& ev = song.Events;
    const bool hasEnd = ev.back().Code() == kEndOfTrack;

    TCounters sf{}, st{}, sa{};
    std::vector<TEventTab> clip;
    bool endsAtTarget = false;
    int64_t t = 0;
    for (const TEventTab& e : ev) {
        t += e.Delta();
        if (e.Code() == kEndOfTrack) continue;
        int ch, key;
        const bool note = NoteEvent(e, ch, key);
        const bool inBlock = t >= F && t < T;
        if (note) {
            if (t < F) {
                sf[ch][key].Add(e);
                st[ch][key].Add(e);
            } else if (inBlock) {
                st[ch][key].Add(e);
                if (e[3] == 0 && t == F) sf[ch][key].Add(e);
            }
            if (t < A) sa[ch][key].Add(e);
            if (t == A && e[3] == 0) endsAtTarget = true;
        }
        if (inBlock && !(note && e[3] == 0 && t == F)) {
            TEventTab& c = clip.emplace_back(e);
            c[0] = static_cast<int32_t>(t - F);
        }
    }
    // Note ends at the target of notes sounding there: the copy ends them.
    if (endsAtTarget) {
        const std::size_t n = ev.size();
        TEventRewriter rw(ev);
        t = 0;
        for (std::size_t i = 0; i < n; ++i) {
            t += ev[i][0];
            int ch, key;
            if (t == A && NoteEvent(ev[i], ch, key) && ev[i][3] == 0 && sa[ch][key].count > 0) {
                --sa[ch][key].count;
                --sf[ch][key].count;
                rw.Drop(i);
            } else if (i + 1 == n) {
                rw.KeepEnd(i);
            } else {
                rw.Keep(i);
            }
        }
        rw.Finish();
    }
    // Open the gap.
    {
        t = 0;
        std::size_t i = 0;
        for (; i < ev.size(); ++i) {
            if (ev[i].Code() == kEndOfTrack) break;
            t += ev[i][0];
            if (t >= A) break;
        }
        if (i < ev.size()) ev[i][0] = Clamp32(int64_t{ev[i][0]} + L);
    }
    if (!clip.empty()) song.MergeEvents(clip, static_cast<int>(clip.size()) - 1, static_cast<int>(A));

    // The balancing notes, in the order they are put in.
    struct TPut {
        int64_t tick;
        int group;  // 0: in front of the records at the tick, 1: behind them
        int64_t seq;
        TEventTab record;
    };
    std::vector<TPut> puts;
    int64_t seq = 0;
    auto put = [&](int64_t x, bool movedBack, TEventTab rec) {
        if (rec[3] > 255) return;  // such a record is never put in
        if (movedBack && x > 0)
            puts.push_back({x - 1, 1, seq++, std::move(rec)});
        else
            puts.push_back({x, 0, seq++, std::move(rec)});
    };
    for (int ch = 0; ch < 16; ++ch)
        for (int key = 0; key < 128; ++key) {
            TCounter &f = sf[ch][key], &s = st[ch][key];
            const TCounter& a = sa[ch][key];
            if (a.count < 0 && f.count == 0) f.velocity = a.velocity;
            if (a.count > 0 && s.count == 0) s.velocity = a.velocity;
            f.count -= a.count;
            s.count -= a.count;
            for (int64_t k = 0; k < f.count; ++k) put(A, false, NoteRecord(ch, key, f.velocity));
            for (int64_t k = f.count; k < 0; ++k) put(A, true, NoteRecord(ch, key, 0));
            for (int64_t k = 0; k < s.count; ++k) put(A + L, true, NoteRecord(ch, key, 0));
            for (int64_t k = s.count; k < 0; ++k) put(A + L, false, NoteRecord(ch, key, s.velocity));
        }
    if (!puts.empty()) {
        // Whether one of them was ever put right in front of the End of Track,
        // which then ends the song where that record stands.
        int64_t last = -1;
        t = 0;
        for (const TEventTab& e : ev) {
            t += e.Delta();
            if (e.Code() != kEndOfTrack) last = std::max(last, t);
        }
        bool endZero = false;
        for (const TPut& p : puts) {
            const int64_t x = p.group == 1 ? p.tick + 1 : p.tick;
            if (x > last) endZero = true;
            last = std::max(last, p.tick);
        }
        std::stable_sort(puts.begin(), puts.end(), [](const TPut& a, const TPut& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            if (a.group != b.group) return a.group < b.group;
            return a.group == 0 ? a.seq > b.seq : a.seq < b.seq;
        });
        const std::size_t body = hasEnd ? ev.size() - 1 : ev.size();
        std::vector<TEventTab> out;
        std::vector<int64_t> outTick;
        out.reserve(ev.size() + puts.size());
        outTick.reserve(out.capacity());
        std::size_t j = 0;
        t = 0;
        for (std::size_t i = 0; i < body; ++i) {
            t += ev[i][0];
            while (j < puts.size() && (puts[j].tick < t || (puts[j].tick == t && puts[j].group == 0))) {
                out.push_back(std::move(puts[j].record));
                outTick.push_back(puts[j++].tick);
            }
            out.push_back(std::move(ev[i]));
            outTick.push_back(t);
        }
        for (; j < puts.size(); ++j) {
            out.push_back(std::move(puts[j].record));
            outTick.push_back(puts[j].tick);
        }
        TEventTab eot;
        if (hasEnd) eot = std::move(ev.back());
        const int32_t endDelta = hasEnd ? (endZero ? 0 : eot[0]) : 0;
        Rebuild(out, outTick, hasEnd ? &eot : nullptr, endDelta, ev);
    }
    song.AddLog(song.Message(kMsgRangeInserted, {F, T, A}));
    return r;
}

}  // namespace sonaro
