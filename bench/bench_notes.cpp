// Speed of the note range tools on generated songs of 100k and 1M events:
// sixteen channels of notes with their note offs, controllers, program changes
// and a few tempo changes, the same song for a given size on every run.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "GM2Class.h"

using sonaro::TEventTab;
using sonaro::TGMidi2;

namespace {

std::vector<TEventTab> MakeSong(std::size_t count) {
    std::mt19937 rng(0x50A7u + static_cast<uint32_t>(count));
    std::vector<TEventTab> ev;
    ev.reserve(count + 1);
    std::vector<std::vector<int>> held(16);
    std::size_t pending = 0;  // note offs still owed
    for (int ch = 0; ch < 16; ++ch) {
        ev.push_back({0, 0xC0 + ch, static_cast<int32_t>(rng() % 128)});
        ev.push_back({0, 0xB0 + ch, 7, 100});
    }
    ev.push_back({0, sonaro::kMetaTempo, 3, 0x07, 0xA1, 0x20});
    while (ev.size() + pending + 1 < count) {
        const int32_t delta = rng() % 3 == 0 ? 0 : 60 * static_cast<int32_t>(1 + rng() % 4);
        const int ch = static_cast<int>(rng() % 16);
        std::vector<int>& h = held[static_cast<std::size_t>(ch)];
        const uint32_t roll = rng() % 1000;
        if (!h.empty() && (roll < 450 || h.size() >= 6)) {
            const std::size_t k = rng() % h.size();
            ev.push_back({delta, 0x90 + ch, h[k], 0});
            h[k] = h.back();
            h.pop_back();
            --pending;
        } else if (roll < 480) {
            static const int kControllers[] = {1, 7, 11, 64, 91};
            ev.push_back({delta, 0xB0 + ch, kControllers[rng() % 5], static_cast<int32_t>(rng() % 128)});
        } else if (roll < 482) {
            ev.push_back({delta, sonaro::kMetaTempo, 3, 0x07, static_cast<int32_t>(rng() % 256), 0x20});
        } else {
            const int key = (ch == 9 ? 35 : 36 + ch * 2) + static_cast<int>(rng() % 24);
            ev.push_back({delta, 0x90 + ch, key, static_cast<int32_t>(1 + rng() % 127)});
            h.push_back(key);
            ++pending;
        }
    }
    for (int ch = 0; ch < 16; ++ch)
        for (int key : held[static_cast<std::size_t>(ch)]) ev.push_back({60, 0x90 + ch, key, 0});
    ev.push_back({0, sonaro::kEndOfTrack, 0});
    return ev;
}

const std::vector<TEventTab>& Song(std::size_t count) {
    static std::map<std::size_t, std::vector<TEventTab>> songs;
    auto it = songs.find(count);
    if (it == songs.end()) it = songs.emplace(count, MakeSong(count)).first;
    return it->second;
}

void Load(TGMidi2& song, std::size_t count) {
    song.Events = Song(count);
    song.Ppqn = 480;
    song.Loaded = true;
}

// Tools that change the list's length start each run from a fresh copy.
template <class Tool>
void RunOnCopy(benchmark::State& state, Tool tool) {
    const auto count = static_cast<std::size_t>(state.range(0));
    TGMidi2 song;
    for (auto _ : state) {
        state.PauseTiming();
        Load(song, count);
        song.Log.clear();
        state.ResumeTiming();
        tool(song);
        benchmark::DoNotOptimize(song.Events.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Tools that only rewrite values run again and again on one song, going back
// and forth so that every run does the same work.
template <class Tool>
void RunInPlace(benchmark::State& state, Tool tool) {
    TGMidi2 song;
    Load(song, static_cast<std::size_t>(state.range(0)));
    int sign = 1;
    for (auto _ : state) {
        tool(song, sign);
        sign = -sign;
        if (song.Log.size() > 4096) song.Log.clear();
        benchmark::DoNotOptimize(song.Events.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RemoveRangeWholeSong(benchmark::State& state) {
    RunOnCopy(state, [](TGMidi2& s) { s.RemoveRange(0, INT_MAX, 127, 0, true, 3); });
}

void BM_CopyRangeWholeSong(benchmark::State& state) {
    RunOnCopy(state, [](TGMidi2& s) { s.CopyRange(0, INT_MAX, 127, 0, true, 4, 3, 0); });
}

void BM_TransposeSection(benchmark::State& state) {
    RunInPlace(state, [](TGMidi2& s, int sign) { s.TransposeSection(-1, 3, 127, 0, static_cast<int8_t>(sign)); });
}

void BM_TransposeRange(benchmark::State& state) {
    RunInPlace(state, [](TGMidi2& s, int sign) { s.TransposeRange(0, INT_MAX, 127, 0, static_cast<int8_t>(sign), 3); });
}

void BM_TransposeSelective(benchmark::State& state) {
    RunInPlace(state, [](TGMidi2& s, int sign) {
        const std::vector<int8_t> table(128, static_cast<int8_t>(sign));
        s.TransposeSelective(-1, 3, 127, table);
    });
}

void BM_ScaleVelocity(benchmark::State& state) {
    RunInPlace(state, [](TGMidi2& s, int sign) { s.ScaleVelocity(-1, 3, 127, 0, sign > 0 ? 120 : 110, 20); });
}

void BM_ChangeTempo(benchmark::State& state) {
    RunInPlace(state, [](TGMidi2& s, int sign) { s.ChangeTempo(static_cast<int16_t>(sign)); });
}

}  // namespace

BENCHMARK(BM_RemoveRangeWholeSong)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRangeWholeSong)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeSection)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeRange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeSelective)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleVelocity)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeTempo)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
