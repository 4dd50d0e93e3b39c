// Speed of the channels manager's work on a generated song of 1M events: the
// refresh's one walk, and a drop (move, copy, merge, remove) followed by it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ChannelManager.h"
#include "generated_midi.h"

namespace {

using sonaro::TEventTab;
using sonaro::TMidi;

TMidi& Song() {
    return sonaro::bench::GeneratedMidi("manager.mid");
}

void BM_ChannelRecords(benchmark::State& state) {
    const TMidi& song = Song();
    for (auto _ : state) {
        const sonaro::TChannelRecords records = sonaro::ReadChannelRecords(song);
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["events"] = static_cast<double>(song.Events.size());
}
BENCHMARK(BM_ChannelRecords)->Unit(benchmark::kMillisecond);

// A drop and the refresh after it, on a fresh copy of the song each time.
template <class Drop>
void DropAndRefresh(benchmark::State& state, Drop drop) {
    TMidi& song = Song();
    const std::vector<TEventTab> pristine = song.Events;
    for (auto _ : state) {
        state.PauseTiming();
        song.Events = pristine;
        song.Log.clear();
        state.ResumeTiming();
        drop(song);
        const sonaro::TChannelRecords records = sonaro::ReadChannelRecords(song);
        benchmark::DoNotOptimize(records.data());
    }
    song.Events = pristine;
}

void BM_DropMove(benchmark::State& state) {
    DropAndRefresh(state, [](TMidi& s) { s.MoveChannel(-1, 2, 12); });
}
void BM_DropCopy(benchmark::State& state) {
    DropAndRefresh(state, [](TMidi& s) { s.CopyChannel(-1, 2, 12); });
}
void BM_DropMerge(benchmark::State& state) {
    sonaro::TMergeOptions notes;
    notes.notes = true;
    DropAndRefresh(state, [notes](TMidi& s) { s.MergeChannel(-1, 2, notes, 0); });
}
void BM_DropRemove(benchmark::State& state) {
    DropAndRefresh(state, [](TMidi& s) { s.RemoveChannel(-1, 2); });
}
BENCHMARK(BM_DropMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropRemove)->Unit(benchmark::kMillisecond);

}  // namespace
