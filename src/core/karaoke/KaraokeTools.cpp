// The lyric and chord tools of the karaoke page.
//
// New records are merged at their absolute ticks in one pass (MergeEvents)
// rather than put at the start of the list and moved there one at a time:
// the result is the same (each lands in front of what the song has at its
// tick, new records at one tick in their given order), without a walk of
// the whole list per syllable.
#include <algorithm>
#include <cctype>
#include <limits>

#include "Karaoke.h"
#include "Saturate.h"
#include "TimeMap.h"

namespace sonaro {

namespace {

bool Blank(unsigned char c) {
    return c <= ' ';
}

TEventTab MetaRecord(int64_t tick, int32_t code, const std::vector<int32_t>& data) {
    TEventTab e(data.size() + 2);
    e[0] = ClampTick32(tick);
    e[1] = code;
    for (std::size_t k = 0; k < data.size(); ++k) e[2 + k] = data[k];
    return e;
}

bool InKind(const TEventTab& e, TKaraokeKind kind) {
    return kind == TKaraokeKind::Lyrics ? IsLyricRecord(e) : IsChordRecord(e);
}

// Absolute ticks of the records, the End of Track's included.
std::vector<int64_t> AbsoluteTicks(const std::vector<TEventTab>& ev) {
    std::vector<int64_t> t(ev.size());
    int64_t tick = 0;
    for (std::size_t i = 0; i < ev.size(); ++i) t[i] = tick += ev[i].Delta();
    return t;
}

// Merges records carrying absolute ticks, keeping their order at one tick.
void MergeAtTicks(TMidi& song, const std::vector<TEventTab>& records) {
    if (records.empty()) return;
    song.MergeEvents(records, static_cast<int>(records.size()) - 1, 0);
}

// One record at its tick, in front of what the song has there; its index.
int InsertAtTick(TMidi& song, int64_t tick, int32_t code, const std::vector<int32_t>& data) {
    if (!song.Loaded || song.Events.empty()) return -1;
    tick = ClampTick32(tick);
    std::size_t p = 0;
    int64_t t = 0;
    const std::size_t last = song.Events.size() - 1;
    while (p < last && t + song.Events[p].Delta() < tick) t += song.Events[p++].Delta();
    MergeAtTicks(song, {MetaRecord(tick, code, data)});
    return static_cast<int>(p);
}

// The number a bar-beat entry holds between `text`'s bounds; 1 when not a number.
int EntryNumber(const std::string& text) {
    std::size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    if (a == b || b - a > 9) return 1;
    int v = 0;
    for (std::size_t i = a; i < b; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

std::vector<int32_t> LyricData(const std::string& bytes) {
    std::vector<int32_t> d;
    d.reserve(bytes.size() + 1);
    d.push_back(static_cast<int32_t>(bytes.size()));
    for (char c : bytes) d.push_back(static_cast<uint8_t>(c));
    return d;
}

std::vector<int32_t> CMajorChordData() {
    return {7, 0x42, 0x60, 0x08, 0, 0, 0, 0};
}

// ------------------------------------------------------------------ syllables

std::vector<std::string> TrimmedLines(const std::string& text, bool dropEmpty) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::size_t e = i;
        while (e < n && text[e] != '\r' && text[e] != '\n') ++e;
        std::size_t a = i, b = e;
        while (a < b && Blank(static_cast<unsigned char>(text[a]))) ++a;
        while (b > a && Blank(static_cast<unsigned char>(text[b - 1]))) --b;
        if (!dropEmpty || b > a) lines.push_back(text.substr(a, b - a));
        // CR LF is one line break; so are a lone CR and a lone LF.
        i = e + (e + 1 < n && text[e] == '\r' && text[e + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::vector<std::string> BuildSyllables(const std::string& text) {
    // Every line ends in a carriage return; a blank ends its syllable and
    // stays in it; "-" cuts without staying.
    std::vector<std::string> syllables;
    std::string cur;
    auto cut = [&] {
        if (!cur.empty()) syllables.push_back(std::move(cur));
        cur.clear();
    };
    for (const std::string& line : TrimmedLines(text, false)) {
        for (char c : line) {
            if (c == '-') {
                cut();
            } else {
                cur += c;
                if (c == ' ') cut();
            }
        }
        cur += '\r';
        cut();
    }
    return syllables;
}

// ----------------------------------------------------------------- bar ranges

TBarBeat ParseBarBeat(const std::string& text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return {EntryNumber(text), 1};
    return {EntryNumber(text.substr(0, dash)), EntryNumber(text.substr(dash + 1, 2))};
}

int64_t BarBeatKey(const std::string& text) {
    const TBarBeat b = ParseBarBeat(text);
    return int64_t{b.bar} * 65536 + b.beat;
}

int64_t BarBeatTextTick(const TRdzen& song, const std::string& text) {
    if (!song.Loaded) return -1;
    const TBarBeat b = ParseBarBeat(text);
    return song.BarBeatToTick(b.bar, b.beat);
}

std::string CompletedBarBeat(const std::string& text, const std::string& onEntry) {
    if (text.find('_') == std::string::npos) return text;
    if (!onEntry.empty() && onEntry.find('_') == std::string::npos) return onEntry;
    return "001-01";
}

void OrderBarBeatRange(std::string& from, std::string& thru, bool leftFrom) {
    if (BarBeatKey(thru) >= BarBeatKey(from)) return;
    if (leftFrom)
        thru = from;
    else
        from = thru;
}

// ------------------------------------------------------------------ inserting

TKaraokeResult QuickInsert(TMidi& song, int64_t from, int64_t thru, const std::vector<std::string>& syllables) {
    if (!song.Loaded || syllables.empty()) return TKaraokeResult::Nothing;
    const int64_t n = static_cast<int64_t>(syllables.size());
    if (thru - from < n) return TKaraokeResult::MoreSyllablesThanSpace;
    const int64_t step = n == 1 ? 0 : (thru - from) / (n - 1);
    std::vector<TEventTab> records;
    records.reserve(syllables.size());
    for (int64_t i = 0; i < n; ++i)
        records.push_back(MetaRecord(from + i * step, kMetaLyric, LyricData(syllables[static_cast<std::size_t>(i)])));
    MergeAtTicks(song, records);
    return TKaraokeResult::Done;
}

std::vector<std::string> FitLineBreaks(const TRdzen& song, int64_t first, int64_t last,
                                       std::vector<std::string> syllables) {
    if (!song.Loaded || syllables.empty()) return syllables;
    auto breaksOnly = [](const std::string& s) { return s.find_first_not_of('\r') == std::string::npos; };
    auto startsLine = [](const std::string& s) { return !s.empty() && s.front() == '\r'; };
    auto endsLine = [](const std::string& s) { return !s.empty() && s.back() == '\r'; };
    // New records stand in front of those at their tick: the lyric before the
    // new ones is the last one before `first`, the one after them the first
    // one from `last` on.
    std::string before, after;
    bool haveBefore = false, haveAfter = false;
    int leading = 0, trailing = 0;
    int64_t tick = 0;
    for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        tick += e.Delta();
        if (!IsLyricRecord(e)) continue;
        std::string text = MetaBytes(e);
        // A lone break says nothing about where the song puts its breaks.
        if (!breaksOnly(text)) {
            leading += startsLine(text);
            trailing += endsLine(text);
        }
        if (tick < first) {
            before = std::move(text);
            haveBefore = true;
        } else if (tick >= last && !haveAfter) {
            after = std::move(text);
            haveAfter = true;
        }
    }
    if (leading > trailing) {
        // Each line's break moves from its last syllable to the next line's first.
        for (std::size_t i = 0; i + 1 < syllables.size(); ++i) {
            std::string& s = syllables[i];
            if (!endsLine(s) || breaksOnly(s)) continue;
            const std::size_t keep = s.find_last_not_of('\r') + 1;
            syllables[i + 1].insert(0, s.substr(keep));
            s.erase(keep);
        }
        // The song's own next line brings its break.
        std::string& tail = syllables.back();
        if ((!haveAfter || startsLine(after)) && endsLine(tail) && !breaksOnly(tail))
            tail.erase(tail.find_last_not_of('\r') + 1);
    }
    if (haveBefore && !endsLine(before) && !startsLine(syllables.front())) syllables.front().insert(0, "\r");
    return syllables;
}

std::size_t NextTapCursor(const std::string& text, std::size_t cursor) {
    for (std::size_t i = cursor; i < text.size(); ++i)
        if (text[i] == '-' || text[i] == ' ' || text[i] == '\n') return i + 1;
    return text.size();
}

std::vector<int64_t> TapsToTicks(const TRdzen& song, const std::vector<int64_t>& tapMs, int64_t startMs, int startBar) {
    std::vector<int64_t> out;
    if (!song.Loaded || song.Ppqn == 0 || tapMs.empty()) return out;
    const int64_t ppqn = song.Ppqn;
    const TTimeMap map(song);
    const int64_t a = song.Events.empty() ? 0 : std::max<int64_t>(0, Clamp32(map.TickOf(startBar, 1)));
    // Tempo segments from a on. Time is counted in microseconds x Ppqn, so a
    // tick lasts exactly its tempo and no rounding builds up.
    struct Segment {
        int64_t tick, tempo, time;  // time at `tick` since a
    };
    std::vector<Segment> segs{{a, 500000, 0}};
    int64_t lastTarget = 0;
    for (int64_t tap : tapMs) lastTarget = std::max(lastTarget, SatMul(SatMul(tap - startMs, ppqn), 1000));
    const std::vector<TTimeMap::TTempo>& tempos = map.Tempos();
    for (std::size_t k = 1; k < tempos.size(); ++k) {
        // Tempo changes after the last tap do not matter.
        if (segs.back().time >= lastTarget && segs.back().tick > a) break;
        const int64_t tick = tempos[k].tick, tempo = tempos[k].tempo;
        Segment& back = segs.back();
        if (tick <= a) {
            back.tempo = tempo;
        } else if (tick == back.tick) {
            back.tempo = tempo;
        } else {
            const int64_t time = SatAdd(back.time, SatMul(tick - back.tick, back.tempo));
            segs.push_back({tick, tempo, time});
        }
    }
    out.reserve(tapMs.size());
    int64_t prev = a - 1;
    for (int64_t tap : tapMs) {
        // First tick whose time reaches the tap, one tap per tick.
        const int64_t target = SatMul(SatMul(std::max<int64_t>(tap - startMs, 0), ppqn), 1000);
        auto it =
            std::upper_bound(segs.begin(), segs.end(), target, [](int64_t t, const Segment& s) { return t <= s.time; });
        int64_t x = a;
        if (it != segs.begin()) {
            const Segment& s = *(it - 1);  // the last segment that starts before the tap
            x = SatAdd(s.tick, (target - s.time + s.tempo - 1) / s.tempo);
        }
        prev = std::max(prev + 1, x);
        out.push_back(prev);
    }
    const int64_t sixteenth = ppqn / 4;
    if (sixteenth > 0)
        for (int64_t& t : out) t -= t % sixteenth;
    return out;
}

int InsertSyllablesAtTicks(TMidi& song, const std::vector<std::string>& syllables, const std::vector<int64_t>& ticks) {
    if (!song.Loaded) return 0;
    const std::size_t n = std::min(syllables.size(), ticks.size());
    std::vector<TEventTab> records;
    records.reserve(n);
    for (std::size_t i = 0; i < n; ++i) records.push_back(MetaRecord(ticks[i], kMetaLyric, LyricData(syllables[i])));
    MergeAtTicks(song, records);
    return static_cast<int>(n);
}

// ------------------------------------------------------ copy, shift, delete

namespace {
// Calls visit(index, tick) for every lyric (chord event) at from <= tick < thru.
template <class Visit>
void ForEachInRange(const TRdzen& song, TKaraokeKind kind, int64_t from, int64_t thru, Visit visit) {
    if (!song.Loaded) return;
    int64_t tick = 0;
    for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        tick += e.Delta();
        if (tick >= thru) break;
        if (tick >= from && InKind(e, kind)) visit(i, tick);
    }
}
}  // namespace

TKaraokeResult CollectForCopy(const TRdzen& song, TKaraokeKind kind, int64_t from, int64_t thru,
                              std::vector<TEventTab>& clip) {
    clip.clear();
    ForEachInRange(song, kind, from, thru, [&](std::size_t i, int64_t tick) {
        clip.push_back(song.Events[i]);
        clip.back()[0] = ClampTick32(tick - from);
    });
    return clip.empty() ? TKaraokeResult::NoDataToCopy : TKaraokeResult::Done;
}

void PasteClip(TMidi& song, const std::vector<TEventTab>& clip, int64_t target) {
    if (!song.Loaded) return;
    std::vector<TEventTab> records(clip);
    for (TEventTab& e : records) {
        if (e.size() < 2) e.resize(2);
        e[0] = ClampTick32(SatAdd(target, e[0]));
    }
    MergeAtTicks(song, records);
}

TKaraokeResult CollectForShift(const TRdzen& song, TKaraokeKind kind, int64_t from, int64_t thru,
                               std::vector<int32_t>& indices) {
    indices.clear();
    ForEachInRange(song, kind, from, thru, [&](std::size_t i, int64_t) { indices.push_back(static_cast<int32_t>(i)); });
    return indices.empty() ? TKaraokeResult::NoDataToShift : TKaraokeResult::Done;
}

TKaraokeResult ShiftEvents(TMidi& song, const std::vector<int32_t>& indices, int64_t shift) {
    if (!song.Loaded || shift == 0) return TKaraokeResult::Nothing;
    std::vector<int32_t> idx;
    for (int32_t i : indices)
        if (i >= 0 && static_cast<std::size_t>(i) + 1 < song.Events.size()) idx.push_back(i);
    std::sort(idx.begin(), idx.end());
    idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
    if (idx.empty()) return TKaraokeResult::Nothing;
    // Later: from the last one; earlier: from the first one. Either way a move
    // leaves the indices of the events still to move as they were.
    if (shift > 0) {
        for (auto it = idx.rbegin(); it != idx.rend(); ++it) song.MoveEvent(*it, Clamp32(shift));
    } else {
        // An event that would pass tick 0 goes exactly to tick 0 and, like any
        // move earlier, behind what is there already: the events keep their
        // order instead of piling up in front in reverse.
        const std::vector<int64_t> ticks = AbsoluteTicks(song.Events);
        for (int32_t i : idx) song.MoveEvent(i, Clamp32(std::max(shift, -ticks[static_cast<std::size_t>(i)])));
    }
    return TKaraokeResult::Done;
}

void DeleteInRange(TMidi& song, TKaraokeKind kind, int64_t from, int64_t thru) {
    const int start = Clamp32(from), end = Clamp32(thru);
    if (kind == TKaraokeKind::Lyrics)
        song.DeleteMetaInRange(start, end, kMetaLyric - kMetaBase);
    else
        song.DeleteChordsInRange(start, end);
}

// ---------------------------------------------------------- roll mouse edits

int InsertChordAt(TMidi& song, int64_t tick) {
    return InsertAtTick(song, tick, kMetaSequencer, CMajorChordData());
}

int InsertLineBreakAt(TMidi& song, int64_t tick) {
    return InsertAtTick(song, tick, kMetaLyric, LyricData("\r"));
}

int MoveHeldEvent(TMidi& song, int index, int64_t shift) {
    if (!song.Loaded || !song.ValidIndex(index)) return index;
    return song.MoveEvent(index, Clamp32(shift));
}

}  // namespace sonaro
