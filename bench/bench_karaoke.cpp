// Speed of the karaoke page on a generated karaoke song of 1M events with a
// chord event on every bar: the page refresh, one frame of the roll and the
// lyric box at the end of the song (what playback repaints on every beat),
// tapped timing, and the tools that put records into the song, each beside
// the one-record-at-a-time version the tests compare with.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "GM2Class.h"
#include "Karaoke.h"
#include "LiteralKaraoke.h"
#include "song_gen.h"

namespace {

using sonaro::TEventTab;
using sonaro::TGMidi2;

constexpr int kScreenWidth = 1920;

const TGMidi2& BaseSong() {
    static const std::unique_ptr<TGMidi2> song = [] {
        auto s = std::make_unique<TGMidi2>();
        s->ApplyLanguage(2000);
        const auto bytes = sonaro::bench::GenerateSong(1000000);
        s->LoadFromBytes(bytes.data(), bytes.size(), "karaoke.mid");
        std::vector<TEventTab> chords;
        const int64_t bar = 4 * s->Ppqn;
        for (int64_t t = 0; t < s->SongLength(); t += bar)
            chords.push_back(sonaro::test::ChordRec(static_cast<int32_t>(t), static_cast<int>(t / bar % 24), 0,
                                                    static_cast<int>(t / bar % 12)));
        s->MergeEvents(chords, static_cast<int>(chords.size()) - 1, 0);
        return s;
    }();
    return *song;
}

std::unique_ptr<TGMidi2> CopyOfBase() {
    auto s = sonaro::test::SongOf({});
    s->Events = BaseSong().Events;
    s->Ppqn = BaseSong().Ppqn;
    return s;
}

void BM_KaraokeRefresh(benchmark::State& state) {
    const TGMidi2& song = BaseSong();
    sonaro::TKaraokeIndex index;
    for (auto _ : state) {
        index.Rebuild(song);
        benchmark::DoNotOptimize(index.Lyrics().data());
    }
    state.counters["events"] = static_cast<double>(song.Events.size());
    state.counters["lyrics"] = static_cast<double>(index.Lyrics().size());
}

// One frame at the end of the song at zoom state.range(0) (ticks a pixel,
// 1920 pixels): the roll's items and beats, the current syllable and the
// lyric box. The window ends at the last syllable, where the roll channel
// still plays.
void BM_KaraokeFrameAtEnd(benchmark::State& state) {
    const TGMidi2& song = BaseSong();
    sonaro::TKaraokeIndex index;
    index.Rebuild(song);
    const int64_t zoom = state.range(0);
    const int64_t right = index.Lyrics().back().tick, left = right - zoom * kScreenWidth;
    std::size_t items = 0, beats = 0, pieces = 0;
    for (auto _ : state) {
        const auto roll = index.RollItems(song, left, right, 0);
        const auto grid = index.Beats(left, right);
        const auto box = index.LyricBox(index.CurrentLyricAt(left));
        items = roll.size(), beats = grid.size(), pieces = box.size();
        benchmark::DoNotOptimize(roll.data());
        benchmark::DoNotOptimize(grid.data());
        benchmark::DoNotOptimize(box.data());
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["beats"] = static_cast<double>(beats);
    state.counters["pieces"] = static_cast<double>(pieces);
}

// The same frame walked from the start of the song, as the paint does
// without an index.
void BM_KaraokeFrameAtEndLiteral(benchmark::State& state) {
    const TGMidi2& song = BaseSong();
    const sonaro::TLyricTable table = sonaro::BuildLyricTable(song);
    const int64_t zoom = state.range(0);
    const int64_t right = table.back().tick, left = right - zoom * kScreenWidth;
    for (auto _ : state) {
        const auto roll = sonaro::test::LiteralRollItems(song, left, right, 0);
        const auto grid = sonaro::test::LiteralBeats(song, left, right);
        const auto box = sonaro::LayoutLyricBox(table, sonaro::CurrentLyricAt(table, left));
        benchmark::DoNotOptimize(roll.data());
        benchmark::DoNotOptimize(grid.data());
        benchmark::DoNotOptimize(box.data());
    }
}

// 500 taps 300 ms apart (two and a half minutes of song) from bar 1.
std::vector<int64_t> Taps() {
    std::vector<int64_t> taps;
    for (int i = 0; i < 500; ++i) taps.push_back(10000 + 300 * i);
    return taps;
}

void BM_TapsToTicks(benchmark::State& state) {
    const TGMidi2& song = BaseSong();
    const auto taps = Taps();
    for (auto _ : state) benchmark::DoNotOptimize(sonaro::TapsToTicks(song, taps, 10000, 1).data());
}

void BM_TapsToTicksLiteral(benchmark::State& state) {
    const TGMidi2& song = BaseSong();
    const auto taps = Taps();
    for (auto _ : state) benchmark::DoNotOptimize(sonaro::test::LiteralTapsToTicks(song, taps, 10000, 1).data());
}

// The lyrics of the song's last 16 bars of lyrics copied past its end.
template <class Paste>
void RunCopy(benchmark::State& state, Paste paste) {
    auto song = CopyOfBase();
    const int64_t length = BaseSong().SongLength(), bars16 = 16 * 4 * int64_t{song->Ppqn};
    const int64_t last = sonaro::BuildLyricTable(*song).back().tick;
    std::vector<TEventTab> clip;
    sonaro::CollectForCopy(*song, sonaro::TKaraokeKind::Lyrics, last + 1 - bars16, last + 1, clip);
    for (auto _ : state) {
        state.PauseTiming();
        song->Events = BaseSong().Events;
        state.ResumeTiming();
        paste(*song, clip, length + bars16);
        benchmark::DoNotOptimize(song->Events.data());
    }
    state.counters["records"] = static_cast<double>(clip.size());
}

void BM_CopyLyrics(benchmark::State& state) {
    RunCopy(state, sonaro::PasteClip);
}
void BM_CopyLyricsLiteral(benchmark::State& state) {
    RunCopy(state, sonaro::test::LiteralPaste);
}

}  // namespace

BENCHMARK(BM_KaraokeRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaraokeFrameAtEnd)->Arg(6)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KaraokeFrameAtEndLiteral)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapsToTicks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TapsToTicksLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLyrics)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLyricsLiteral)->Iterations(3)->Unit(benchmark::kMillisecond);
