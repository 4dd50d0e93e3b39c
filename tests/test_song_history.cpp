// The undo history: random edits through the song's own tools taken back to
// the start and done again, compared with copies kept here; the file
// comparison after undo; the step and memory limits; unchanged songs; chunks
// that share a hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "SmfBytes.h"
#include "SongHistory.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// Everything a state must give back.
struct Copy {
    std::vector<std::vector<int32_t>> rows;
    int64_t headerLength;
    uint16_t format, trackCount, ppqn;
    bool styleData, loaded;
    Bytes casm, otsc, fnrc;
    bool operator==(const Copy&) const = default;
};

Copy Keep(const TRdzen& s) {
    return {Rows(s.Events), s.HeaderLength, s.Format,    s.TrackCount, s.Ppqn,
            s.StyleData,    s.Loaded,       s.CasmChunk, s.OtscChunk,  s.FnrcChunk};
}

// A song holding the validation dictionary's folder, so every tool can run.
std::unique_ptr<TGMidi2> NewSong(std::vector<TEventTab> events) {
    auto song = std::make_unique<TGMidi2>(std::string(SONARO_DATA_DIR) + "/");
    song->ApplyLanguage(2000);
    song->Log.assign(1, std::string(38, '-'));
    song->Events = std::move(events);
    song->Ppqn = 480;
    song->Format = 1;
    song->TrackCount = 4;
    song->Loaded = true;
    song->FileName = "random.mid";
    return song;
}

// A karaoke-like song of about n records: notes with their note offs,
// controllers, programs, bends, lyrics, tempo changes and system exclusive.
std::vector<TEventTab> RandomSong(std::mt19937& rng, std::size_t n) {
    std::vector<TEventTab> ev;
    ev.push_back({0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    ev.push_back({0, kMetaTempo, 3, 7, 161, 32});
    std::vector<std::pair<int, int>> held;
    while (ev.size() + held.size() + 1 < n) {
        const int32_t d = rng() % 3 == 0 ? 0 : static_cast<int32_t>(30 * (1 + rng() % 8));
        const int ch = static_cast<int>(rng() % 4);
        const uint32_t roll = rng() % 100;
        if (!held.empty() && (roll < 40 || held.size() > 6)) {
            std::size_t k = rng() % held.size();
            ev.push_back({d, 0x90 + held[k].first, held[k].second, 0});
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
        } else if (roll < 75) {
            int key = 40 + static_cast<int>(rng() % 40);
            ev.push_back({d, 0x90 + ch, key, 1 + static_cast<int32_t>(rng() % 127)});
            held.emplace_back(ch, key);
        } else if (roll < 85) {
            static const int kCc[] = {0, 7, 10, 11, 64, 91, 99, 98, 6};
            ev.push_back({d, 0xB0 + ch, kCc[rng() % 9], static_cast<int32_t>(rng() % 128)});
        } else if (roll < 88) {
            ev.push_back({d, 0xC0 + ch, static_cast<int32_t>(rng() % 128)});
        } else if (roll < 92) {
            ev.push_back({d, 0xE0 + ch, static_cast<int32_t>(rng() % 128), static_cast<int32_t>(rng() % 128)});
        } else if (roll < 97) {
            TEventTab e{d, kMetaLyric, 3, 'l', 'a', ' '};
            e[4] = 'a' + static_cast<int32_t>(rng() % 26);
            ev.push_back(std::move(e));
        } else if (roll < 98) {
            ev.push_back({d, kMetaTempo, 3, 7, static_cast<int32_t>(rng() % 256), 32});
        } else {
            ev.push_back({d, 0xF0, 8, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
        }
    }
    for (auto [ch, key] : held) ev.push_back({10, 0x90 + ch, key, 0});
    ev.push_back({0, kEndOfTrack, 0});
    return ev;
}

// A style file: one track and the three style chunks.
Bytes StyleFile(std::mt19937& rng) {
    Bytes casm(20 + rng() % 200), otsc(1 + rng() % 30), fnrc(1 + rng() % 30);
    for (Bytes* b : {&casm, &otsc, &fnrc})
        for (uint8_t& x : *b) x = static_cast<uint8_t>(rng());
    Bytes body = Cat({{0x00, 0x90, 60, 100}, Vlq(480), {0x90, 60, 0}, kEnd});
    return Cat({Smf(0, 1, 96, {body}), Chunk("CASM", casm), Chunk("OTSc", otsc), Chunk("FNRc", fnrc)});
}

// One random change through the song's tools; returns its name.
std::string RandomEdit(std::mt19937& rng, TGMidi2& s) {
    const int n = static_cast<int>(s.Events.size());
    const int at = n > 2 ? static_cast<int>(rng() % static_cast<unsigned>(n - 2)) : 0;
    switch (rng() % 10) {
        case 0:
            s.InsertAfter(at, 0xB0 + static_cast<int>(rng() % 4), {7, static_cast<int32_t>(rng() % 128)});
            return "insert";
        case 1:
            s.DeleteEvent(at);
            return "delete";
        case 2:
            for (int i = at; i < n; ++i)
                if (IsNoteOn(s.Events[static_cast<std::size_t>(i)])) {
                    s.DeleteNote(i);
                    break;
                }
            return "delete note";
        case 3:
            s.MoveEvent(at, static_cast<int>(rng() % 200) - 100);
            return "move";
        case 4: {
            const int start = static_cast<int>(rng() % static_cast<unsigned>(std::max<int64_t>(1, s.SongLength())));
            s.TransposeRange(start, start + 4000, 127, 0, static_cast<int8_t>(rng() % 5) - 2,
                             static_cast<int>(rng() % 4));
            return "transpose";
        }
        case 5:
            s.RunValidation(TGMidi2::TValidationOptions{});
            return "validation";
        case 6:
            s.ChangeResolution(rng() % 2 ? s.Ppqn * 2 : s.Ppqn / 2);
            return "resolution";
        case 7:
            s.ChangeTempo(static_cast<int16_t>(static_cast<int>(rng() % 21) - 10));
            return "tempo";
        case 8: {
            const Bytes file = StyleFile(rng);
            s.LoadFromBytes(file.data(), file.size(), "style" + std::to_string(rng() % 3) + ".sty");
            return "open style";
        }
        default:
            return "nothing";  // the unchanged case
    }
}

// Random edits, then undo to the start and redo to the end, with chunk hashes
// narrowed to a few bits or to none at all: equal hashes must never mix chunks.
class HistoryRandom : public ::testing::TestWithParam<uint64_t> {};

TEST_P(HistoryRandom, UndoToTheStartAndRedoToTheEndGiveEveryStateBack) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto song = NewSong(RandomSong(rng, 1500 + rng() % 2000));
        TSongHistory h(1000, std::numeric_limits<std::size_t>::max());
        h.SetChunkHashMaskForTests(GetParam());
        std::vector<Copy> copies{Keep(*song)};
        std::vector<std::string> labels;
        for (int step = 0; step < 30; ++step) {
            auto before = h.Capture(*song);
            const std::string label = RandomEdit(rng, *song);
            const Copy now = Keep(*song);
            if (h.Push(label, before, *song)) {
                copies.push_back(now);
                labels.push_back(label);
            } else {
                ASSERT_EQ(now, copies.back()) << label << " changed the song but recorded nothing";
            }
            ASSERT_EQ(Keep(*song), now);  // capturing leaves the song alone
        }
        ASSERT_GT(copies.size(), 10u);
        ASSERT_EQ(h.UndoSteps(), labels.size());
        const std::string name = song->FileName;
        for (std::size_t i = labels.size(); i > 0; --i) {
            EXPECT_EQ(h.UndoLabel(), labels[i - 1]);
            ASSERT_TRUE(h.Undo(*song));
            ASSERT_EQ(Keep(*song), copies[i - 1]) << "undo of step " << i << " (" << labels[i - 1] << ")";
        }
        EXPECT_FALSE(h.Undo(*song));
        EXPECT_EQ(h.UndoLabel(), "");
        EXPECT_EQ(Keep(*song), copies.front());
        EXPECT_EQ(song->FileName, name);  // the song still lives where it was last opened or saved
        for (std::size_t i = 1; i <= labels.size(); ++i) {
            EXPECT_EQ(h.RedoLabel(), labels[i - 1]);
            ASSERT_TRUE(h.Redo(*song));
            ASSERT_EQ(Keep(*song), copies[i]) << "redo of step " << i << " (" << labels[i - 1] << ")";
        }
        EXPECT_FALSE(h.Redo(*song));
        EXPECT_EQ(Keep(*song), copies.back());
    }
}

INSTANTIATE_TEST_SUITE_P(HashMasks, HistoryRandom, ::testing::Values(~uint64_t{0}, uint64_t{0xF}, uint64_t{0}));

// Records no tool would make still come back exactly, in one chunk or many,
// among chunks that all share one hash.
TEST(SongHistory, OddRecordsComeBackExactly) {
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    std::vector<TEventTab> odd = {{}, {5}, {-1, -2}, {lo, hi, lo, hi}, {0, 0x90, -64, 63}, {64, 0xFF05, 2, 255, 256}};
    TEventTab big(3000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<int32_t>(i * 2654435761u);
    odd.push_back(big);
    std::vector<TEventTab> many;
    for (int k = 0; k < 700; ++k) many.push_back(odd[static_cast<std::size_t>(k) % odd.size()]);
    for (const std::vector<TEventTab>* list : {&odd, &many}) {
        auto song = NewSong(*list);
        const Copy first = Keep(*song);
        TSongHistory h;
        h.SetChunkHashMaskForTests(0);
        auto before = h.Capture(*song);
        song->Events.back()[1] ^= 1;
        song->Events.front().push_back(-7);
        const Copy second = Keep(*song);
        ASSERT_TRUE(h.Push("odd", before, *song));
        song->Events.clear();
        ASSERT_TRUE(h.Undo(*song));
        EXPECT_EQ(Keep(*song), first);
        ASSERT_TRUE(h.Redo(*song));
        EXPECT_EQ(Keep(*song), second);
    }
}

// The comparison with the file read agrees after undo and redo, for a song
// and for a style file.
TEST(SongHistory, IsChangedAgreesAfterUndoAndRedo) {
    // Both end on a beat, so the comparison pads nothing.
    const Bytes body = Cat({{0x00, 0x90, 60, 100, 0x60, 0x90, 60, 0, 0x00, 0x90, 64, 90, 0x60, 0x90, 64, 0}, kEnd});
    const std::pair<Bytes, std::string> files[] = {{Smf(0, 1, 96, {body}), "a.mid"},
                                                   {Cat({Smf(0, 1, 96, {body}), Chunk("CASM", {1, 2, 3})}), "a.sty"}};
    for (const auto& [file, name] : files) {
        SCOPED_TRACE(name);
        auto song = Load(file, name);
        ASSERT_FALSE(song->IsChanged());
        TSongHistory h;
        auto before = h.Capture(*song);
        song->DeleteNote(0);
        ASSERT_TRUE(h.Push("delete note", before, *song));
        before = h.Capture(*song);
        song->MoveEvent(0, 5);
        ASSERT_TRUE(h.Push("move", before, *song));
        EXPECT_TRUE(song->IsChanged());
        ASSERT_TRUE(h.Undo(*song));
        EXPECT_TRUE(song->IsChanged());
        ASSERT_TRUE(h.Undo(*song));
        EXPECT_FALSE(song->IsChanged());
        EXPECT_EQ(song->CasmChunk.size(), song->StyleData ? 3u : 0u);
        ASSERT_TRUE(h.Redo(*song));
        EXPECT_TRUE(song->IsChanged());
    }
}

TEST(SongHistory, AnUnchangedSongRecordsNothingAndKeepsRedo) {
    std::mt19937 rng(7);
    auto song = NewSong(RandomSong(rng, 500));
    TSongHistory h;
    EXPECT_FALSE(h.Push("none", h.Capture(*song), *song));
    EXPECT_FALSE(h.CanUndo());
    auto before = h.Capture(*song);
    song->Events[3][0] += 1;
    ASSERT_TRUE(h.Push("a", before, *song));
    before = h.Capture(*song);
    song->Events[5][0] += 1;
    ASSERT_TRUE(h.Push("b", before, *song));
    ASSERT_TRUE(h.Undo(*song));
    const Copy afterA = Keep(*song);
    // Undone in the song by hand: the song equals the captured state again.
    before = h.Capture(*song);
    song->Events[7][0] += 1;
    song->Events[7][0] -= 1;
    EXPECT_FALSE(h.Push("no change", before, *song));
    EXPECT_EQ(h.UndoSteps(), 1u);
    EXPECT_EQ(h.RedoLabel(), "b");
    // A new step drops what could be redone.
    before = h.Capture(*song);
    song->Events[9][0] += 2;
    ASSERT_TRUE(h.Push("c", before, *song));
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(h.UndoLabel(), "c");
    ASSERT_TRUE(h.Undo(*song));
    EXPECT_EQ(Keep(*song), afterA);
}

// Steps that rewrite every note (the whole song a key higher each time).
struct Rewrites {
    std::unique_ptr<TGMidi2> song;
    std::vector<Copy> copies;
    void Step(TSongHistory& h, int i) {
        auto before = h.Capture(*song);
        for (TEventTab& e : song->Events)
            if (e.Code() >= 0x90 && e.Code() <= 0x93) e[2] += 1;
        ASSERT_TRUE(h.Push("step " + std::to_string(i), before, *song));
        copies.push_back(Keep(*song));
    }
};

TEST(SongHistory, LimitsDropTheOldestSteps) {
    std::mt19937 rng(11);
    const std::vector<TEventTab> events = RandomSong(rng, 3000);
    auto measure = [&](std::size_t steps) {
        TSongHistory h(100, std::numeric_limits<std::size_t>::max());
        Rewrites r{NewSong(events), {}};
        for (int i = 0; i < static_cast<int>(steps); ++i) r.Step(h, i);
        return h.MemoryBytes();
    };
    const std::size_t three = measure(3), four = measure(4);
    ASSERT_GT(four, three + three / 8);

    struct Case {
        std::size_t maxSteps, maxBytes, kept;
    };
    const Case cases[] = {
        {3, std::numeric_limits<std::size_t>::max(), 3},
        {100, (three + four) / 2, 3},  // three rewrites fit, a fourth does not
        {100, 1, 1},                   // the newest step stays even when it alone is too big
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSteps);
        TSongHistory h(c.maxSteps, c.maxBytes);
        Rewrites r{NewSong(events), {Keep(*NewSong(events))}};
        for (int i = 0; i < 6; ++i) r.Step(h, i);
        EXPECT_EQ(h.UndoSteps(), c.kept);
        if (c.kept > 1) {
            EXPECT_LE(h.MemoryBytes(), c.maxBytes);
        }
        for (std::size_t k = 0; k < c.kept; ++k) ASSERT_TRUE(h.Undo(*r.song));
        EXPECT_FALSE(h.Undo(*r.song));
        EXPECT_EQ(Keep(*r.song), r.copies[r.copies.size() - 1 - c.kept]);
        EXPECT_EQ(h.RedoSteps(), c.kept);
    }
}

// A step costs what it changed: one record moved, or one inserted at the
// start of the song, adds a few chunks, not a copy of the song.
TEST(SongHistory, SmallChangesShareTheRestOfTheSong) {
    std::mt19937 rng(5);
    auto song = NewSong(RandomSong(rng, 20000));
    TSongHistory h;
    auto before = h.Capture(*song);
    song->Events[10000][0] += 1;
    ASSERT_TRUE(h.Push("first", before, *song));
    const std::size_t base = h.MemoryBytes();
    before = h.Capture(*song);
    ASSERT_TRUE(song->InsertBefore(1, 0xB0, {7, 99}));
    ASSERT_TRUE(h.Push("insert at the start", before, *song));
    before = h.Capture(*song);
    song->MoveEvent(15000, 200);
    ASSERT_TRUE(h.Push("move", before, *song));
    EXPECT_LT(h.MemoryBytes() - base, base / 10);
    before = h.Capture(*song);
    song->ChangeResolution(960);
    ASSERT_TRUE(h.Push("resolution", before, *song));
    EXPECT_GT(h.MemoryBytes() - base, base / 2);  // every delta changed: a whole new copy
}

}  // namespace
