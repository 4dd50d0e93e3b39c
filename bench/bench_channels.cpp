// Speed of the channel operations on the whole song: generated songs of 100k
// and 1M events on 16 channels (notes with their note offs, a few hung notes
// and stray note offs, controllers, pitch bend, program changes, section
// markers and part system exclusive messages).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "GM2Class.h"
#include "StringTable.h"

using namespace sonaro;

namespace {

TEventTab Marker(int32_t delta, const std::string& text) {
    TEventTab e{delta, kMetaMarker, static_cast<int32_t>(text.size())};
    for (char c : text) e.push_back(static_cast<unsigned char>(c));
    return e;
}

std::vector<TEventTab> GenerateSong(std::size_t events, uint32_t seed = 20240611u) {
    std::mt19937 rng(seed);
    auto pick = [&](uint32_t n) { return static_cast<int32_t>(rng() % n); };
    std::vector<TEventTab> ev;
    ev.reserve(events);
    std::vector<std::vector<int32_t>> held(16);
    std::size_t heldCount = 0;
    static const char* const kSections[] = {"Main A", "Main B", "Fill In AA", "Main C"};
    while (ev.size() + heldCount + 1 < events) {
        const int32_t delta = pick(3) == 0 ? 0 : 30 * (1 + pick(8));
        const int32_t ch = pick(16);
        const int32_t roll = pick(1000);
        auto& keys = held[static_cast<std::size_t>(ch)];
        if (!keys.empty() && (roll < 430 || keys.size() >= 6)) {
            const std::size_t k = static_cast<std::size_t>(pick(static_cast<uint32_t>(keys.size())));
            // Channel 1 forgets a note off now and then: a hung note.
            if (!(ch == 0 && pick(40) == 0)) ev.push_back({delta, 0x90 + ch, keys[k], 0});
            keys[k] = keys.back();
            keys.pop_back();
            --heldCount;
        } else if (roll < 800) {
            const int32_t key = ch == 9 ? 35 + pick(12) : 36 + pick(48);
            ev.push_back({delta, 0x90 + ch, key, 1 + pick(127)});
            keys.push_back(key);
            ++heldCount;
        } else if (roll < 900) {
            static const int32_t kControllers[] = {1, 2, 7, 10, 11, 64, 91};
            ev.push_back({delta, 0xB0 + ch, kControllers[pick(7)], pick(128)});
        } else if (roll < 960) {
            ev.push_back({delta, 0xE0 + ch, pick(128), pick(128)});
        } else if (roll < 970) {
            ev.push_back({delta, 0xC0 + ch, pick(128)});
        } else if (roll < 975) {
            ev.push_back({delta, 0xD0 + ch, pick(128)});
        } else if (roll < 980) {
            ev.push_back({delta, 0x90 + ch, 36 + pick(48), 0});  // a stray note off
        } else if (roll < 985) {
            ev.push_back(Marker(delta, kSections[pick(4)]));
        } else if (roll < 993) {
            ev.push_back({delta, 0xF0, 8, 0x43, 0x10, 0x4C, 0x08, ch, 0x07, pick(128), 0xF7});
        } else {
            const int32_t low = ch < 9 ? ch + 1 : ch == 9 ? 0 : ch;
            ev.push_back({delta, 0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10 | low, 0x15, pick(128), 0, 0xF7});
        }
    }
    for (int32_t ch = 0; ch < 16; ++ch)
        for (int32_t key : held[static_cast<std::size_t>(ch)]) ev.push_back({60, 0x90 + ch, key, 0});
    ev.push_back({0, kEndOfTrack, 0});
    return ev;
}

const std::vector<TEventTab>& Song(std::size_t events) {
    static std::map<std::size_t, std::vector<TEventTab>> songs;
    auto it = songs.find(events);
    if (it == songs.end()) it = songs.emplace(events, GenerateSong(events)).first;
    return it->second;
}

template <typename Tool>
void Run(benchmark::State& state, Tool tool) {
    const auto& records = Song(static_cast<std::size_t>(state.range(0)));
    TGMidi2 song;
    song.ApplyLanguage(kEnglish);
    song.Ppqn = 480;
    song.Loaded = true;
    for (auto _ : state) {
        state.PauseTiming();
        song.Events = records;
        song.Log.resize(1);
        state.ResumeTiming();
        tool(song);
        benchmark::DoNotOptimize(song.Events.data());
    }
    state.counters["events"] = static_cast<double>(song.Events.size());
}

void BM_CopyChannel(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.CopyChannel(-1, 0, 15); });
}
void BM_MoveChannel(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.MoveChannel(-1, 0, 15); });
}
void BM_MergeChannel(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.MergeChannel(-1, 0, TMergeOptions{.notes = true, .pitchBend = true}, 1); });
}
void BM_RemoveChannel(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.RemoveChannel(-1, 0); });
}
void BM_SplitChannel(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.SplitChannel(-1, 9, {35, 36, 38, 42}, 15); });
}

}  // namespace

BENCHMARK(BM_CopyChannel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveChannel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeChannel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveChannel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitChannel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
