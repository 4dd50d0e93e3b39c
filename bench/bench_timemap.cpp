// Speed of the time map on generated songs of 100k and 1M events with a meter
// change every three bars of 4/4 (3/4 and 4/4 in turn, each on a bar line):
// the rebuild after a change, and the questions a view asks while it paints.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GM2Class.h"
#include "TimeMap.h"
#include "song_gen.h"

namespace {

using sonaro::TEventTab;
using sonaro::TGMidi2;
using sonaro::TTimeMap;

const TGMidi2& Song(std::size_t events) {
    static std::map<std::size_t, std::unique_ptr<TGMidi2>> songs;
    auto& song = songs[events];
    if (!song) {
        song = std::make_unique<TGMidi2>();
        song->ApplyLanguage(2000);
        const auto bytes = sonaro::bench::GenerateSong(events);
        song->LoadFromBytes(bytes.data(), bytes.size(), "timemap.mid");
        // Twelve quarters hold whole bars of both meters.
        std::vector<TEventTab> meters;
        const int64_t span = 12 * int64_t{song->Ppqn};
        for (int64_t t = span, k = 0; t < song->SongLength(); t += span, ++k)
            meters.push_back({static_cast<int32_t>(t), sonaro::kMetaTimeSig, 4, k % 2 == 0 ? 3 : 4, 2, 24, 8});
        song->MergeEvents(meters, static_cast<int>(meters.size()) - 1, 0);
    }
    return *song;
}

void BM_TimeMapRebuild(benchmark::State& state) {
    const TGMidi2& song = Song(static_cast<std::size_t>(state.range(0)));
    TTimeMap map;
    for (auto _ : state) {
        map.Build(song.Events, song.Ppqn);
        benchmark::DoNotOptimize(map.Ticks().data());
    }
    state.counters["events"] = static_cast<double>(song.Events.size());
    state.counters["meters"] = static_cast<double>(map.Meters().size());
    state.counters["tempos"] = static_cast<double>(map.Tempos().size());
}
BENCHMARK(BM_TimeMapRebuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A screen of positions and the beats of a roll frame at the end of the song.
void BM_TimeMapScreen(benchmark::State& state) {
    const TGMidi2& song = Song(1000000);
    const TTimeMap map(song.Events, song.Ppqn);
    const std::size_t first = map.Size() - 60;
    const int64_t right = map.Length(), left = right - 1920 * 20;
    for (auto _ : state) {
        for (std::size_t i = first; i < map.Size(); ++i) benchmark::DoNotOptimize(map.BarBeatText(map.Tick(i)));
        benchmark::DoNotOptimize(map.Beats(left, right).size());
        benchmark::DoNotOptimize(map.MsAt(right));
    }
}
BENCHMARK(BM_TimeMapScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
