// Speed of the clean-up tools (gate time correction, duplicate note removal)
// on generated songs of 100k and 1M events: 16 channels of notes with their
// note offs, controllers and pitch bends, with the faults the tools repair
// sprinkled in (zero-length notes, duplicate strikes, overlapping strikes of
// one key, stray note offs, notes that never end near the end).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "GM2Class.h"
#include "SmfBytes.h"

namespace {

using sonaro::TEventTab;

struct Timed {
    int64_t tick;
    TEventTab e;
};

// `events` records (End of Track included), the same for the same count.
std::vector<TEventTab> GenerateSong(std::size_t events) {
    std::mt19937 rng(0x5EED2024u);
    auto pick = [&](uint32_t n) { return static_cast<int>(rng() % n); };
    std::vector<Timed> all;
    all.reserve(events + 16);
    const std::size_t perChannel = std::max<std::size_t>(8, (events - 1) / 16);
    for (int ch = 0; ch < 16; ++ch) {
        const int on = 0x90 + ch;
        int64_t t = 0;
        std::size_t made = 0;
        auto add = [&](int64_t tick, TEventTab e) {
            all.push_back({tick, std::move(e)});
            ++made;
        };
        add(0, {0, 0xC0 + ch, pick(128)});
        add(0, {0, 0xB0 + ch, 7, 100});
        while (made + 4 <= perChannel) {
            t += pick(4) == 0 ? 0 : 60 * (1 + pick(4));
            const int roll = pick(1000);
            const int key = (ch == 9 ? 35 : 36 + ch * 3) + pick(24);
            const int vel = 30 + pick(98);
            if (roll < 80) {
                add(t, {0, 0xB0 + ch, pick(2) ? 1 : 11, pick(128)});
            } else if (roll < 120) {
                add(t, {0, 0xE0 + ch, pick(128), pick(128)});
            } else if (roll < 130) {  // zero-length note
                add(t, {0, on, key, vel});
                add(t, {0, on, key, 0});
            } else if (roll < 140) {  // the same key struck twice at once
                const int len = 30 + pick(400);
                add(t, {0, on, key, vel});
                add(t, {0, on, key, 40 + pick(88)});
                add(t + len, {0, on, key, 0});
                add(t + len + pick(2), {0, on, key, 0});
            } else if (roll < 150) {  // struck again before it ends
                add(t, {0, on, key, vel});
                add(t + 60, {0, on, key, vel});
                add(t + 90, {0, on, key, 0});
                add(t + 120, {0, on, key, 0});
            } else if (roll < 155) {  // a note off that ends nothing
                add(t, {0, on, 127, 0});
            } else if (roll < 157 && made * 100 > perChannel * 99) {
                // A note that never ends. Every later strike of its key would
                // be repaired too, so these stay in the last part of the song
                // and the work stays proportional to its size.
                add(t, {0, on, key, vel});
            } else {
                add(t, {0, on, key, vel});
                add(t + 30 + pick(900), {0, on, key, 0});
            }
        }
    }
    // Time order; at one tick the records keep the order they were made in.
    std::stable_sort(all.begin(), all.end(), [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    if (all.size() + 1 > events) all.resize(events - 1);
    std::vector<TEventTab> ev;
    ev.reserve(all.size() + 1);
    int64_t prev = 0;
    for (Timed& r : all) {
        r.e[0] = static_cast<int32_t>(r.tick - prev);
        prev = r.tick;
        ev.push_back(std::move(r.e));
    }
    ev.push_back({0, sonaro::kEndOfTrack, 0});
    return ev;
}

const std::vector<TEventTab>& Song(std::size_t events) {
    static std::map<std::size_t, std::vector<TEventTab>> songs;
    auto it = songs.find(events);
    if (it == songs.end()) it = songs.emplace(events, GenerateSong(events)).first;
    return it->second;
}

template <void (sonaro::TMidi::*Tool)()>
void RunTool(benchmark::State& state) {
    const auto& base = Song(static_cast<std::size_t>(state.range(0)));
    auto song = sonaro::test::SongOf({});
    for (auto _ : state) {
        state.PauseTiming();
        song->Events = base;
        song->Log.resize(1);
        song->Loaded = true;
        state.ResumeTiming();
        (song.get()->*Tool)();
        benchmark::DoNotOptimize(song->Events.data());
    }
    state.counters["events"] = static_cast<double>(base.size());
    state.SetLabel(song->Log.back());
}

void BM_CorrectGateTimes(benchmark::State& state) {
    RunTool<&sonaro::TMidi::CorrectGateTimes>(state);
}
void BM_RemoveDuplicateNotes(benchmark::State& state) {
    RunTool<&sonaro::TMidi::RemoveDuplicateNotes>(state);
}

}  // namespace

BENCHMARK(BM_CorrectGateTimes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDuplicateNotes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
