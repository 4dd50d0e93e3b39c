// The lyric table and the five-line lyric box.
#include <algorithm>

#include "Karaoke.h"

namespace sonaro {

namespace {

constexpr char kCarriageReturn = '\r';

}  // namespace

bool IsLyricRecord(const TEventTab& e) {
    return e.Code() == kMetaLyric;
}

std::string MetaBytes(const TEventTab& e) {
    std::string s;
    // e[2] is the data length and the bytes start at e[3]; the length is cut to what the record
    // holds, so e[2] = 5 with only 3 data fields gives 3 characters.
    if (e.size() < 3 || e[2] <= 0) return s;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(e[2]), e.size() - 3);
    s.resize(n);
    for (std::size_t k = 0; k < n; ++k) s[k] = static_cast<char>(static_cast<uint8_t>(e[3 + k]));
    return s;
}

TLyricTable BuildLyricTable(const TRdzen& song) {
    TLyricTable table;
    if (!song.Loaded) return table;
    int line = 0, page = 1;
    int64_t tick = 0;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        // Deltas of every event are summed, not only lyrics, so each entry's tick is absolute.
        tick += e.Delta();
        if (!IsLyricRecord(e)) continue;
        std::string text = MetaBytes(e);
        if (text.size() > kLyricTextMax) text.resize(kLyricTextMax);
        // Line and page are stored before this entry's own carriage returns are counted: a
        // syllable ending in a return sits on its line and the next one starts the following line.
        table.push_back({static_cast<int32_t>(i), tick, line, page, text});
        // Lines follow the text the box shows, so a cut text breaks no line.
        for (char c : text) {
            if (c != kCarriageReturn) continue;
            // After kLyricLines returns the line wraps to 0 and the page, which starts at 1, goes
            // up by one.
            if (++line >= kLyricLines) {
                line = 0;
                ++page;
            }
        }
    }
    return table;
}

int CurrentLyricAt(const TLyricTable& table, int64_t leftTick) {
    // The sum saturates at INT64_MAX instead of overflowing; the result is the last entry whose
    // tick is at most leftTick + kLyricLookAhead, or -1 when none is. This assumes entry ticks
    // ascend, as they do when no delta is negative.
    const int64_t limit = leftTick > INT64_MAX - kLyricLookAhead ? INT64_MAX : leftTick + kLyricLookAhead;
    auto it =
        std::upper_bound(table.begin(), table.end(), limit, [](int64_t t, const TLyricEntry& e) { return t < e.tick; });
    return static_cast<int>(it - table.begin()) - 1;
}

int LyricOfEvent(const TLyricTable& table, int32_t event) {
    // Entries are pushed in event order, so the event indices ascend and a binary search finds
    // them; -1 means the event is not a lyric.
    auto it = std::lower_bound(table.begin(), table.end(), event,
                               [](const TLyricEntry& e, int32_t ev) { return e.event < ev; });
    return it != table.end() && it->event == event ? static_cast<int>(it - table.begin()) : -1;
}

namespace {

// Lays out syllables one after another: each on its own line, continuing
// where the last piece ended; a carriage return goes on at the start of the
// next line.
class PieceWriter {
public:
    explicit PieceWriter(std::vector<TLyricPiece>& out) : out_(out) {}

    // Starts a run of syllables at x = 50.
    void Restart() { fresh_ = true; }

    void Syllable(const TLyricEntry& entry, int syllable, int line, bool highlighted, bool preview) {
        std::string run;
        for (char c : entry.text) {
            if (c == kCarriageReturn) {
                Emit(syllable, line, run, highlighted, preview);
                ++line;
                fresh_ = true;
            } else if (static_cast<uint8_t>(c) >= 32) {
                run += c;
            }
        }
        Emit(syllable, line, run, highlighted, preview);
    }

private:
    void Emit(int syllable, int line, std::string& run, bool highlighted, bool preview) {
        if (run.empty()) return;
        // Text below the last line is outside the box.
        if (line < kLyricLines) out_.push_back({syllable, line, run, fresh_, highlighted, preview});
        // fresh_ is cleared even when the piece falls below the box.
        fresh_ = false;
        run.clear();
    }

    std::vector<TLyricPiece>& out_;
    bool fresh_ = true;
};

}  // namespace

std::vector<TLyricPiece> LayoutLyricBox(const TLyricTable& table, int k) {
    std::vector<TLyricPiece> pieces;
    if (table.empty()) return pieces;
    const int n = static_cast<int>(table.size());
    k = std::min(k, n - 1);
    const int page = k < 0 ? 1 : table[static_cast<std::size_t>(k)].page;
    const int line = k < 0 ? 0 : table[static_cast<std::size_t>(k)].line;
    auto at = [&table](int i) -> const TLyricEntry& { return table[static_cast<std::size_t>(i)]; };
    PieceWriter writer(pieces);

    int s = std::max(k, 0);
    if (line <= 2) {
        while (s > 0 && at(s - 1).page == page) --s;
    } else {
        while (s > 0 && at(s - 1).line > 2) --s;
        // The next page's first line, shown on line 0.
        int j = k + 1;
        while (j < n && at(j).page == page) ++j;
        if (j < n) {
            const int firstLine = at(j).line, nextPage = at(j).page;
            writer.Restart();
            for (int m = j; m < n && at(m).line == firstLine && at(m).page == nextPage; ++m)
                writer.Syllable(at(m), m, 0, false, true);
        }
    }
    writer.Restart();
    // Takes every entry from s through k, then the rest of k's page.
    for (int i = s; i < n && (i <= k || at(i).page == page); ++i) writer.Syllable(at(i), i, at(i).line, i == k, false);
    return pieces;
}

std::string RollLyricText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        if (c == kCarriageReturn)
            out += "\xE2\x80\xA2";  // U+2022 bullet
        else
            out += c;
    }
    return out;
}

}  // namespace sonaro
