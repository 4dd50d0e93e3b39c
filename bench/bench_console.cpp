// Speed of the mixing console on a generated song of 1M events: reading the
// model (every time the console is shown and after every apply) and applying
// it with values that need new events, a few and the most the drum table can
// ask for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Console.h"
#include "generated_midi.h"

namespace {

using sonaro::TConsoleModel;
using sonaro::TEventTab;
using sonaro::TMidi;

TMidi& Song() {
    return sonaro::bench::GeneratedMidi("console.mid");
}

void BM_ConsoleRead(benchmark::State& state) {
    const TMidi& song = Song();
    TConsoleModel model;
    for (auto _ : state) {
        model.ReadConsoleModel(song);
        benchmark::DoNotOptimize(model.FirstNoteIndex.data());
    }
    state.counters["events"] = static_cast<double>(song.Events.size());
}
BENCHMARK(BM_ConsoleRead)->Unit(benchmark::kMillisecond);

// Apply on a fresh copy of the song each time, timed alone; `drums` asks for every drum
// parameter of every key (3072 new events) on top of the channel changes;
// `room`: the list has space behind it, as after any earlier insertion (a
// list just read is full, and the first insertion moves it to a new place).
void Apply(benchmark::State& state, bool drums, bool room) {
    TMidi& song = Song();
    const std::vector<TEventTab> pristine = song.Events;
    std::size_t grown = 0;
    for (auto _ : state) {
        song.Events = pristine;
        if (room) song.Events.reserve(pristine.size() * 2);
        song.Log.clear();
        TConsoleModel model;
        model.ReadConsoleModel(song);
        for (auto& c : model.ChannelMix) {
            c.Levels[sonaro::kLevelVolume] = 50;  // in place, later changes scaled
            c.Levels[sonaro::kLevelChorus] = 20;  // a new event in front of the first note
            c.SoundControllers[3] = 30;
        }
        model.ChannelMix[4].BankLsb = 3;
        model.DrumKeySettings[38].Values[6] = 100;
        if (drums)
            for (auto& d : model.DrumKeySettings)
                for (auto& v : d.Values) v = 1;
        const auto start = std::chrono::steady_clock::now();
        model.ApplyConsole(song);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        grown = song.Events.size() - pristine.size();
    }
    song.Events = pristine;
    state.counters["inserted"] = static_cast<double>(grown);
}
void BM_ConsoleApply(benchmark::State& state) {
    Apply(state, false, false);
}
void BM_ConsoleApplyAllDrums(benchmark::State& state) {
    Apply(state, true, false);
}
void BM_ConsoleApplyWithRoom(benchmark::State& state) {
    Apply(state, false, true);
}
BENCHMARK(BM_ConsoleApply)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ConsoleApplyAllDrums)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ConsoleApplyWithRoom)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
