// The multi-editor's range tools: their refusals, the song-range copy and cut
// against a literal one-record-at-a-time version, and the page values.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

#include "GM2Class.h"
#include "MultiEditRange.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// A controller record on channel ch: code 0xB0 plus the channel, then the controller number and
// value, all after the delta d.
TEventTab Cc(int d, int number, int value, int ch = 0) {
    return {d, 0xB0 + ch, number, value};
}
// End of Track with delta d; its single data entry is 0, so Timed shows it as {kEndOfTrack, 0}.
TEventTab Eot(int d = 0) {
    return {d, kEndOfTrack, 0};
}
// A marker meta record holding the single character c after its length of 1.
TEventTab Marker(int d, char c) {
    return {d, kMetaMarker, 1, c};
}
// A tempo meta record with length 3 and three fixed data bytes; these tests only look at where it
// stands in the song.
TEventTab Tempo(int d) {
    return {d, kMetaTempo, 3, 7, 0xA1, 0x20};
}

// Replaces the song's records, sets the PPQN and marks the song loaded; the range functions refuse
// a song that is not loaded, as the last check of the refusal test shows.
void Load(TMidi& song, std::vector<TEventTab> ev, uint16_t ppqn = 96) {
    song.Events = std::move(ev);
    song.Ppqn = ppqn;
    song.Loaded = true;
}

// (absolute tick, record without delta) per record: what a reader sees.
std::vector<std::pair<int64_t, std::vector<int32_t>>> Timed(const std::vector<TEventTab>& ev) {
    std::vector<std::pair<int64_t, std::vector<int32_t>>> out;
    int64_t t = 0;
    for (const TEventTab& e : ev) {
        // e[0] is the delta, so the running sum is each record's absolute tick; the rest of the
        // record is kept as it stands.
        t += e[0];
        out.push_back({t, std::vector<int32_t>(e.begin() + 1, e.end())});
    }
    return out;
}

// ------------------------------------------------ literal one-at-a-time versions

namespace literal {

// A note record has a 0x90..0x9F code, a key in 0..127 and a non-negative velocity; velocity 0
// marks a note end, any other value a start.
bool IsNote(const TEventTab& e, int& ch, int& key) {
    if (e.size() < 4 || e[1] < 0x90 || e[1] > 0x9F || e[2] < 0 || e[2] > 127 || e[3] < 0) return false;
    ch = e[1] & 0x0F;
    key = e[2];
    return true;
}
// Open-note balance of one channel and key: n is starts minus ends counted so far and goes
// negative when more ends than starts were seen; vel is the velocity of the last start.
struct Counter {
    int64_t n = 0;
    int32_t vel = 0;
    void Add(const TEventTab& e) {
        if (e[3] >= 1) {
            ++n;
            vel = e[3];
        } else {
            --n;
        }
    }
};
using Counters = std::array<std::array<Counter, 128>, 16>;

// In front of the records at tick x.
void InsertAt(TMidi& s, int64_t x, int32_t code, std::vector<int32_t> data) {
    // The new record goes to the front, then moves by x less its own delta so it lands at tick x,
    // in front of records already there; nothing happens when the insert fails.
    if (!s.InsertBefore(0, code, data)) return;
    s.MoveEvent(0, static_cast<int>(x - s.Events[0][0]));
}

// Put in at tick x, then moved one tick back: it stands right behind every
// record earlier than x.
void EndBack(TMidi& s, int64_t x, int ch, int key) {
    InsertAt(s, x, 0x90 + ch, {key, 0});
    int idx = 0;
    // Finds the first record at tick x or later, which is the end just put in, since it stands in
    // front of whatever was already at x; the move of -1 then puts it at x - 1.
    for (int64_t tt = 0; idx + 1 < static_cast<int>(s.Events.size()); ++idx) {
        const int64_t at = tt + s.Events[static_cast<std::size_t>(idx)][0];
        if (at >= x) break;
        tt = at;
    }
    s.MoveEvent(idx, -1);
}

void Cut(TMidi& s, int64_t F, int64_t T) {
    // First pass: every record in [F, T) except the last goes, and the deleted notes are balanced
    // per key; then ends at T are pruned, notes across the edges are fixed, and the gap is closed.
    Counters c{};
    int64_t t = 0;
    for (std::size_t i = 0; i + 1 < s.Events.size();) {
        const int64_t at = t + s.Events[i][0];
        if (at >= F && at < T) {
            int ch, key;
            if (IsNote(s.Events[i], ch, key)) c[ch][key].Add(s.Events[i]);
            // The index stays and t is not advanced, because the next record keeps its tick after
            // the delete.
            s.DeleteEvent(static_cast<int>(i));
            continue;  // the next record keeps its tick
        }
        t = at;
        ++i;
    }
    t = 0;
    for (std::size_t i = 0; i + 1 < s.Events.size();) {
        const int64_t at = t + s.Events[i][0];
        int ch, key;
        // A surplus of starts means notes begun inside the cut still sound at T; an end exactly at
        // T closes one of them, so it goes, and that note vanishes with its start instead of being
        // struck again.
        if (at == T && IsNote(s.Events[i], ch, key) && s.Events[i][3] == 0 && c[ch][key].n > 0) {
            --c[ch][key].n;
            s.DeleteEvent(static_cast<int>(i));
            continue;
        }
        t = at;
        ++i;
    }
    for (int ch = 0; ch < 16; ++ch)
        for (int key = 0; key < 128; ++key) {
            // More ends than starts: notes begun before F ended inside, so their end moves to F -
            // 1. More starts: the rest sound past T and are struck again at T with the last
            // start's velocity; a note at 400 with velocity 77 ending at 1000, cut over [384,
            // 768), restarts at 384 once the gap closes.
            for (int64_t k = c[ch][key].n; k < 0; ++k) EndBack(s, F, ch, key);
            for (int64_t k = 0; k < c[ch][key].n; ++k) InsertAt(s, T, 0x90 + ch, {key, c[ch][key].vel});
        }
    t = 0;
    for (std::size_t i = 0; i + 1 < s.Events.size(); ++i) {
        t += s.Events[i][0];
        // T - F comes off the first record at or after T whose delta is at least that large, so no
        // delta turns negative; every later record follows, since ticks are sums of deltas.
        if (t >= T && s.Events[i][0] >= T - F) {
            s.Events[i][0] = static_cast<int32_t>(s.Events[i][0] - (T - F));
            break;
        }
    }
}

// Copies [F, T) to A and moves everything from A on L ticks later. sf counts what sounds at F, st
// what sounds just before T, and sa what sounds just before A.
void Insert(TMidi& s, int64_t F, int64_t T, int64_t A) {
    const int64_t L = T - F;
    Counters sf{}, st{}, sa{};
    std::vector<TEventTab> clip;
    int64_t t = 0;
    for (std::size_t i = 0; i + 1 < s.Events.size(); ++i) {
        const TEventTab& e = s.Events[i];
        t += e[0];
        int ch, key;
        const bool note = IsNote(e, ch, key);
        bool copy = t >= F && t < T;
        if (note) {
            if (t < F) {
                sf[ch][key].Add(e);
                st[ch][key].Add(e);
            } else if (t < T) {
                st[ch][key].Add(e);
                // An end exactly at F closes a note from before the block, so it counts toward the
                // state at F and is left out of the copy.
                if (t == F && e[3] == 0) {
                    sf[ch][key].Add(e);
                    copy = false;
                }
            }
            if (t < A) sa[ch][key].Add(e);
        }
        if (copy) {
            TEventTab& c = clip.emplace_back(e);
            // Each clipped record holds its offset from F rather than a delta.
            c[0] = static_cast<int32_t>(t - F);
        }
    }
    t = 0;
    for (std::size_t i = 0; i + 1 < s.Events.size();) {
        const int64_t at = t + s.Events[i][0];
        int ch, key;
        // Ends exactly at A for notes sounding before it are removed; taking one off both sa and
        // sf keeps f - a unchanged, while e - a grows by one for that key.
        if (at == A && IsNote(s.Events[i], ch, key) && s.Events[i][3] == 0 && sa[ch][key].n > 0) {
            --sa[ch][key].n;
            --sf[ch][key].n;
            s.DeleteEvent(static_cast<int>(i));
            continue;
        }
        t = at;
        ++i;
    }
    t = 0;
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
        t += s.Events[i][0];
        // Adds L to the delta of the first record at or after A, or of the last record when
        // nothing reaches A, so everything from there on stands L later.
        if (t >= A || i + 1 == s.Events.size()) {
            s.Events[i][0] = static_cast<int32_t>(s.Events[i][0] + L);
            break;
        }
    }
    if (!clip.empty()) s.MergeEvents(clip, static_cast<int>(clip.size()) - 1, static_cast<int>(A));
    for (int ch = 0; ch < 16; ++ch)
        for (int key = 0; key < 128; ++key) {
            Counter &f = sf[ch][key], &e = st[ch][key];
            const Counter& a = sa[ch][key];
            // A key silent at F, but with more ends than starts before A, needs starts at A and
            // takes its velocity from sa, since sf has none; the same holds for restarts at A + L.
            if (a.n < 0 && f.n == 0) f.vel = a.vel;
            if (a.n > 0 && e.n == 0) e.vel = a.vel;
            // f now counts what the block's start needs beyond what sounds at A: a surplus is
            // struck at A, a shortfall ended at A - 1. e counts what the block leaves sounding
            // beyond what follows: a surplus ends at A + L - 1, a shortfall is struck again at A +
            // L.
            f.n -= a.n;
            e.n -= a.n;
            for (int64_t k = 0; k < f.n; ++k) InsertAt(s, A, 0x90 + ch, {key, f.vel});
            for (int64_t k = f.n; k < 0; ++k) EndBack(s, A, ch, key);
            for (int64_t k = 0; k < e.n; ++k) EndBack(s, A + L, ch, key);
            for (int64_t k = e.n; k < 0; ++k) InsertAt(s, A + L, 0x90 + ch, {key, e.vel});
        }
}

}  // namespace literal

// A random song: notes of two channels over a few keys (some left without a
// note end, some overlapping), controllers, markers, and an End of Track
// sometimes standing later than the last record.
std::vector<TEventTab> RandomSong(std::mt19937& rng) {
    std::vector<TEventTab> ev;
    const int n = 5 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
        // One delta in three is 0, so records often share a tick.
        const int d = rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 40);
        const int ch = static_cast<int>(rng() % 2), key = 60 + static_cast<int>(rng() % 3);
        switch (rng() % 5) {
            case 0:
            case 1:
                // Velocities from 1 to 127 make every On a start; ends come only from Off, so
                // notes may stay open or overlap.
                ev.push_back(On(d, key, ch, 1 + static_cast<int>(rng() % 127)));
                break;
            case 2:
                ev.push_back(Off(d, key, ch));
                break;
            case 3:
                ev.push_back(Cc(d, 7, static_cast<int>(rng() % 128), ch));
                break;
            default:
                ev.push_back(Marker(d, static_cast<char>('a' + rng() % 26)));
                break;
        }
    }
    // End of Track stands on the last record's tick or up to 49 ticks later.
    ev.push_back(Eot(rng() % 2 == 0 ? 0 : static_cast<int>(rng() % 50)));
    return ev;
}

TEST(MultiEditSongRange, CutAndCopyMatchTheLiteralWalkOnRandomSongs) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<TEventTab> ev = RandomSong(rng);
        int64_t len = 0;
        for (const TEventTab& e : ev) len += e[0];
        // len is the End of Track's tick; F reaches up to 19 ticks past it and A up to 29, while T
        // - F is 1 to 60, so the range is never empty.
        const int64_t F = static_cast<int64_t>(rng() % static_cast<uint32_t>(len + 20));
        const int64_t T = F + 1 + static_cast<int64_t>(rng() % 60);
        const int64_t A = static_cast<int64_t>(rng() % static_cast<uint32_t>(len + 30));
        TGMidi2 fast, lit;
        Load(fast, ev);
        Load(lit, ev);
        // Even rounds test the cut and odd rounds the copy; both versions get the same F, T and A.
        if (round % 2 == 0) {
            ASSERT_TRUE(CutSongRange(fast, {F, T}).Ok());
            literal::Cut(lit, F, T);
        } else {
            ASSERT_TRUE(InsertSongRange(fast, {F, T}, A).Ok());
            literal::Insert(lit, F, T, A);
        }
        // Records are compared whole, deltas included, so records sharing a tick must also come in
        // the same order.
        ASSERT_EQ(fast.Events, lit.Events) << "round " << round << " F " << F << " T " << T << " A " << A;
    }
}

TEST(MultiEditSongRange, CopyOfBarTwoOntoBarOneShiftsTheSong) {
    TGMidi2 song;
    // 4/4 at 96: bar 2 holds a tempo, a marker and one note.
    Load(song, {Cc(0, 7, 100), On(10, 50), Off(20, 50), Tempo(354), Marker(0, 'm'), On(10, 60), Off(50, 60),
                Cc(100, 1, 5), Eot()});
    // At PPQN 96 in 4/4 a bar is 384 ticks. Bar 2 has the tempo and marker at 384, the note
    // 394..444 and the controller at 544. Copied to 0, these stand at 0, 10..60 and 160, and the
    // old song moves 384 later, so End of Track goes from 544 to 928.
    ASSERT_TRUE(InsertSongRange(song, {384, 768}, 0).Ok());
    const auto timed = Timed(song.Events);
    const std::vector<std::pair<int64_t, std::vector<int32_t>>> want = {
        {0, {kMetaTempo, 3, 7, 0xA1, 0x20}},
        {0, {kMetaMarker, 1, 'm'}},
        {10, {0x90, 60, 100}},
        {60, {0x90, 60, 0}},
        {160, {0xB0, 1, 5}},
        {384, {0xB0, 7, 100}},
        {394, {0x90, 50, 100}},
        {414, {0x90, 50, 0}},
        {768, {kMetaTempo, 3, 7, 0xA1, 0x20}},
        {768, {kMetaMarker, 1, 'm'}},
        {778, {0x90, 60, 100}},
        {828, {0x90, 60, 0}},
        {928, {0xB0, 1, 5}},
        {928, {kEndOfTrack, 0}},
    };
    EXPECT_EQ(timed, want);
}

TEST(MultiEditSongRange, NotesAcrossTheEdgesStayWhole) {
    struct Case {
        const char* name;
        bool cut;
        std::vector<TEventTab> song;
        int64_t F, T, A;
        std::vector<std::pair<int64_t, std::vector<int32_t>>> want;
    };
    const std::vector<Case> cases = {
        // A note sounding across the block's start is struck again at the target.
        {"copy: struck again at the target",
         false,
         {On(300, 60), Off(200, 60), Eot()},
         384,
         768,
         1000,
         {{300, {0x90, 60, 100}},
          {500, {0x90, 60, 0}},
          {1000, {0x90, 60, 100}},
          {1116, {0x90, 60, 0}},
          {1116, {kEndOfTrack, 0}}}},
        // A note that starts 10 ticks before the cut and ends inside ends 1 tick before it.
        {"cut: ends before the range",
         true,
         {On(374, 60), Off(100, 60), Cc(400, 7, 1), Eot()},
         384,
         768,
         0,
         {{374, {0x90, 60, 100}}, {383, {0x90, 60, 0}}, {490, {0xB0, 7, 1}}, {490, {kEndOfTrack, 0}}}},
        // Cutting the last bar: the song ends at the last record that stays.
        {"cut: the last bar",
         true,
         {Cc(10, 7, 1), On(400, 60), Off(100, 60), Eot(200)},
         384,
         768,
         0,
         {{10, {0xB0, 7, 1}}, {10, {kEndOfTrack, 0}}}},
        // A note struck inside the cut and ending after it keeps its later part.
        {"cut: the later part stays",
         true,
         {On(400, 60, 0, 77), Off(600, 60), Eot()},
         384,
         768,
         0,
         {{384, {0x90, 60, 77}}, {616, {0x90, 60, 0}}, {616, {kEndOfTrack, 0}}}},
    };
    for (const Case& c : cases) {
        TGMidi2 song;
        Load(song, c.song);
        // In the first case the note 300..500 sounds at F = 384, so it is struck again at A = 1000
        // with velocity 100; its end at 500 lies 116 ticks into the block and lands at 1116.
        ASSERT_TRUE((c.cut ? CutSongRange(song, {c.F, c.T}) : InsertSongRange(song, {c.F, c.T}, c.A)).Ok()) << c.name;
        EXPECT_EQ(Timed(song.Events), c.want) << c.name;
    }
}

// ------------------------------------------------ the channel tools' checks

TEST(MultiEditRangeTools, OutOfRangeValuesAreRefusedAndChangeNothing) {
    const std::vector<TEventTab> ev = {On(10, 60), Off(50, 60), Eot()};
    std::array<bool, 16> ch0{};
    ch0[0] = true;
    struct Case {
        const char* name;
        TRangeRefusal want;
        std::function<TRangeResult(TMidi&)> run;
    };
    const TTickRange all{0, 1000};
    const std::vector<Case> cases = {
        {"empty range", TRangeRefusal::EmptyRange,
         [&](TMidi& s) {
             // Start and end are both 5, so the range is empty.
             return TransposeTool(s, {5, 5}, {{}, 2, ch0});
         }},
        {"keys crossed", TRangeRefusal::BadKeys,
         [&](TMidi& s) {
             // Key limits are given top first, as in {70, 60} for keys 60..70 further down, so
             // {10, 20} is crossed.
             return QuantizeTool(s, 0, all, {{10, 20}, 0, 5, 24});
         }},
        {"key above 127", TRangeRefusal::BadKeys,
         [&](TMidi& s) {
             return DeleteTool(s, all, {{128, 0}, true, ch0});
         }},
        {"channel 16", TRangeRefusal::BadChannel,
         [&](TMidi& s) {
             // Channels are 0-based indices; 16 as the source here and -1 as the target below both
             // fall outside 0..15.
             return CopyRangeTool(s, 16, all, {{}, true, 1, 0});
         }},
        {"target channel", TRangeRefusal::BadChannel,
         [&](TMidi& s) {
             return CopyRangeTool(s, 0, all, {{}, true, -1, 0});
         }},
        {"no channel checked", TRangeRefusal::BadChannel,
         [&](TMidi& s) {
             // An all-false channel set is refused as a bad channel.
             return TransposeTool(s, all, {{}, 2, {}});
         }},
        {"interval 25", TRangeRefusal::BadValue,
         [&](TMidi& s) {
             // An interval of 24 gets past this check, since the last case is refused for leaving
             // the scale instead; 25 does not.
             return TransposeTool(s, all, {{}, 25, ch0});
         }},
        {"grid 0 (PPQN 0)", TRangeRefusal::BadValue,
         [&](TMidi& s) {
             // At PPQN 0 the grid works out to 0 ticks.
             return QuantizeTool(s, 0, all, {{}, 0, 5, QuantizeGridTicks(0, 2)});
         }},
        {"window 10", TRangeRefusal::BadValue,
         [&](TMidi& s) {
             return QuantizeTool(s, 0, all, {{}, 0, 10, 24});
         }},
        {"tolerance -1", TRangeRefusal::BadValue,
         [&](TMidi& s) {
             return QuantizeTool(s, 0, all, {{}, -1, 5, 24});
         }},
        {"gate value too long", TRangeRefusal::BadValue,
         [&](TMidi& s) {
             return GateTimeTool(s, 0, all, {{}, false, false, kMaxGateValue + 1});
         }},
        {"absolute length 0", TRangeRefusal::BadValue,
         [&](TMidi& s) {
             return GateTimeTool(s, 0, all, {{}, false, true, 0});
         }},
        {"longest below shortest", TRangeRefusal::BadValue,
         [&](TMidi& s) {
             return GateTimeTool(s, 0, all, {{}, true, false, 0, 10, 5});
         }},
        {"copy target before the start", TRangeRefusal::BadValue,
         [&](TMidi& s) { return InsertSongRange(s, all, -1); }},
        {"transposed past 127", TRangeRefusal::OutsideScale,
         [&](TMidi& s) {
             return TransposeTool(s, all, {{}, 24, ch0});
         }},
    };
    for (const Case& c : cases) {
        TGMidi2 song;
        Load(song, ev);
        // Only the note's start is raised to 120 and its end stays at 60; adding 24 would carry
        // the start past 127.
        if (std::string(c.name) == "transposed past 127") song.Events[0][2] = 120;
        // Every refusal must leave the records exactly as they were.
        const auto before = song.Events;
        EXPECT_EQ(c.run(song).refusal, c.want) << c.name;
        EXPECT_EQ(song.Events, before) << c.name;
    }
    // Loaded stays false because Load is never called.
    TGMidi2 empty;  // not loaded
    EXPECT_EQ(CutSongRange(empty, {0, 10}).refusal, TRangeRefusal::NotLoaded);
}

TEST(MultiEditRangeTools, ToolsActOnTheRangeAndKeys) {
    // Channel 1: keys 60 (tick 0) and 72 (tick 200); channel 2: key 64 (tick 0).
    const std::vector<TEventTab> ev = {On(0, 60),   On(0, 64, 1), Off(100, 60), Off(0, 64, 1),
                                       On(100, 72), Off(50, 72),  Eot()};
    std::array<bool, 16> both{};
    both[0] = both[1] = true;
    TGMidi2 song;
    Load(song, ev);
    // Backwards range [250, 0), keys 60..70, both channels, +3.
    const TRangeResult r = TransposeTool(song, {250, 0}, {{70, 60}, 3, both});
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.notes, 2);
    EXPECT_EQ(song.Events[0][2], 63);
    EXPECT_EQ(song.Events[1][2], 67);
    EXPECT_EQ(song.Events[2][2], 63);
    EXPECT_EQ(song.Events[4][2], 72);  // outside the keys

    // One channel would leave 0..127: it stays, the other moves.
    Load(song, ev);
    // Channel index 1's note, start and end, is raised to 120; adding 10 would leave 0..127 for
    // that channel alone, so the tool still succeeds and moves channel index 0.
    song.Events[1][2] = song.Events[3][2] = 120;
    const TRangeResult r2 = TransposeTool(song, {0, 1000}, {{}, 10, both});
    EXPECT_TRUE(r2.Ok());
    EXPECT_EQ(r2.refusedChannels, 2);
    EXPECT_EQ(song.Events[0][2], 70);
    EXPECT_EQ(song.Events[1][2], 120);

    // Delete on channel 1 only, the range holding the first note.
    Load(song, ev);
    // {true} checks channel index 0 only; deleting its note removes both its records, leaving five
    // of the seven.
    const TRangeResult d = DeleteTool(song, {0, 150}, {{}, true, {true}});
    EXPECT_EQ(d.notes, 1);
    EXPECT_EQ(Timed(song.Events).size(), 5u);

    // Gate time: absolute 30 ticks for every note of channel 1.
    Load(song, ev);
    // The end of key 60 moves to 30 and stays the third record, after the two starts at 0.
    ASSERT_TRUE(GateTimeTool(song, 0, {0, 1000}, {{}, false, true, 30}).Ok());
    const auto t = Timed(song.Events);
    EXPECT_EQ(t[2].first, 30);  // the first note's end
    EXPECT_EQ(t[2].second, (std::vector<int32_t>{0x90, 60, 0}));

    // Quantize a note at 130 on a grid of 120 to 120; a note at 190 to 240.
    Load(song, {On(130, 60), Off(10, 60), On(50, 62), Off(10, 62), Eot(500)});
    ASSERT_TRUE(QuantizeTool(song, 0, {0, 1000}, {{}, 0, 5, 120}).Ok());
    EXPECT_EQ(Timed(song.Events)[0].first, 120);
    EXPECT_EQ(Timed(song.Events)[2].first, 240);

    // Copy of channel 1's first note to channel 3 at tick 500.
    Load(song, ev);
    // Target channel index 2 gives code 0x92; the note keeps its 100-tick length, and its two
    // records follow the six records the song had before End of Track.
    ASSERT_TRUE(CopyRangeTool(song, 0, {0, 150}, {{}, true, 2, 500}).Ok());
    const auto c = Timed(song.Events);
    EXPECT_EQ(c[6], (std::pair<int64_t, std::vector<int32_t>>{500, {0x92, 60, 100}}));
    EXPECT_EQ(c[7], (std::pair<int64_t, std::vector<int32_t>>{600, {0x92, 60, 0}}));
}

TEST(MultiEditRangeTools, PageValuesInTicks) {
    // At PPQN 96 a quarter is 96 ticks, so choices 0 to 4 give a quarter, an eighth, a sixteenth,
    // a triplet eighth and a triplet sixteenth; choice 5 gives 0.
    for (auto [choice, want] : std::vector<std::pair<int, int>>{{0, 96}, {1, 48}, {2, 24}, {3, 32}, {4, 16}, {5, 0}})
        EXPECT_EQ(QuantizeGridTicks(96, choice), want) << choice;
    const std::array<int, 6> gate = {10, 21, 43, 86, 172, 345};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GateNoteTicks(96, i), gate[static_cast<std::size_t>(i)]) << i;
}

}  // namespace
