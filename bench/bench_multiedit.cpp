// Speed of the multi-editor's model on a generated song of 1M events: the
// index of one channel (built again after every change of the song), one
// screen of items at a random place (every paint and every pointer move while
// something is held), the grid of that screen, and the search under a press.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "GM2Class.h"
#include "MultiEditView.h"
#include "TimeMap.h"
#include "song_gen.h"

namespace {

using sonaro::TGMidi2;

constexpr int kScreenWidth = 1920;
constexpr int kZoom = 6;
constexpr int kChannel = 1;

const TGMidi2& Song() {
    static const std::unique_ptr<TGMidi2> song = [] {
        auto s = std::make_unique<TGMidi2>();
        s->ApplyLanguage(2000);
        const auto bytes = sonaro::bench::GenerateSong(1000000);
        s->LoadFromBytes(bytes.data(), bytes.size(), "multi.mid");
        return s;
    }();
    return *song;
}

const sonaro::TMultiEditIndex& Index() {
    static const sonaro::TMultiEditIndex index = [] {
        sonaro::TMultiEditIndex i;
        i.Build(Song(), kChannel);
        return i;
    }();
    return index;
}

void BM_MultiEditIndexBuild(benchmark::State& state) {
    const TGMidi2& song = Song();
    for (auto _ : state) {
        sonaro::TMultiEditIndex index;
        index.Build(song, kChannel);
        benchmark::DoNotOptimize(index.Items().data());
    }
    state.counters["items"] = static_cast<double>(Index().Items().size());
}
BENCHMARK(BM_MultiEditIndexBuild)->Unit(benchmark::kMillisecond);

void BM_MultiEditScreenGather(benchmark::State& state) {
    const auto& index = Index();
    std::mt19937 rng(7);
    const int64_t length = Song().SongLength();
    std::size_t shown = 0;
    for (auto _ : state) {
        const int64_t left = static_cast<int64_t>(rng() % static_cast<uint32_t>(length));
        const auto items = index.Gather(left, left + int64_t{kZoom} * kScreenWidth);
        shown = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(shown);
}
BENCHMARK(BM_MultiEditScreenGather)->Unit(benchmark::kMicrosecond);

void BM_MultiEditScreenGrid(benchmark::State& state) {
    const sonaro::TTimeMap map(Song());
    std::mt19937 rng(8);
    const int64_t length = Song().SongLength();
    for (auto _ : state) {
        const int64_t left = static_cast<int64_t>(rng() % static_cast<uint32_t>(length));
        benchmark::DoNotOptimize(map.Beats(left, left + int64_t{kZoom} * kScreenWidth).data());
    }
}
BENCHMARK(BM_MultiEditScreenGrid)->Unit(benchmark::kMicrosecond);

void BM_MultiEditPressSearch(benchmark::State& state) {
    const auto& index = Index();
    std::mt19937 rng(9);
    const int64_t length = Song().SongLength();
    for (auto _ : state) {
        const int64_t tick = static_cast<int64_t>(rng() % static_cast<uint32_t>(length));
        benchmark::DoNotOptimize(
            index.Find(sonaro::TMultiSearch::Note, tick, 8 * kZoom, 48 + static_cast<int>(rng() % 36)));
    }
}
BENCHMARK(BM_MultiEditPressSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
