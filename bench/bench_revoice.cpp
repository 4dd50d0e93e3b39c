// Speed of Super Revoice on generated songs of 100k and 1M events: 16 channels
// with bank selects and program changes (doubled parts, a drum kit on channel
// 10), notes, volumes and effect sends, and settings that replace every voice.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "GM2Class.h"
#include "SmfBytes.h"

namespace {

using sonaro::TEventTab;

// `events` records (End of Track included), the same for the same count.
std::vector<TEventTab> GenerateSong(std::size_t events) {
    std::mt19937 rng(0x5EED2025u);
    auto pick = [&](uint32_t n) { return static_cast<int>(rng() % n); };
    std::vector<TEventTab> ev;
    ev.reserve(events);
    std::vector<int> held(16 * 128, 0);
    int program[16];
    for (int ch = 0; ch < 16; ++ch) program[ch] = ch == 9 ? 0 : (ch < 8 ? ch * 4 : (ch - 8) * 4);  // doubles
    auto voice = [&](int ch) {
        ev.push_back({0, 0xB0 + ch, 0, ch == 9 ? 120 : (pick(8) == 0 ? 121 : 0)});
        ev.push_back({0, 0xB0 + ch, 32, 0});
        ev.push_back({0, 0xC0 + ch, program[ch]});
    };
    for (int ch = 0; ch < 16; ++ch) {
        voice(ch);
        ev.push_back({0, 0xB0 + ch, 7, 60 + pick(60)});
        ev.push_back({0, 0xB0 + ch, 91, pick(80)});
        ev.push_back({0, 0xB0 + ch, 93, pick(40)});
    }
    while (ev.size() + 1 < events) {
        const int ch = pick(16);
        const int delta = pick(3) == 0 ? 0 : 30 * (1 + pick(4));
        const int roll = pick(1000);
        if (roll < 40) {
            static const int kControllers[] = {7, 91, 93, 11};
            ev.push_back({delta, 0xB0 + ch, kControllers[pick(4)], pick(128)});
        } else if (roll < 43 && ev.size() + 4 < events) {
            ev.push_back({delta, 0xB0 + ch, 1, pick(128)});
            voice(ch);
        } else {
            const int key = (ch == 9 ? 35 : 24 + ch * 3) + pick(24);
            int& h = held[static_cast<std::size_t>(ch * 128 + key)];
            ev.push_back({delta, 0x90 + ch, key, h ? 0 : 20 + pick(100)});
            h = !h;
        }
    }
    ev.push_back({0, sonaro::kEndOfTrack, 0});
    return ev;
}

// Settings that replace every GM voice at both levels and every kit.
sonaro::IniFile Settings() {
    std::string text = "[STOPIEN1]\n";
    char line[40];
    for (int p = 0; p < 128; ++p) {
        std::snprintf(line, sizeof line, "%06X=0A79%02X%02X\n", p, p % 4, p);
        text += line;
    }
    text += "[STOPIEN2]\n";
    for (int p = 0; p < 128; ++p) {
        std::snprintf(line, sizeof line, "%06X=FB79%02X%02X\n", p, 1 + p % 4, p);
        text += line;
    }
    text += "[DRUM]\n000000=00780008\n[GLOBAL]\nVOLUME=50\nREVERB=2850\nCHORUS=0C20\n";
    auto path = std::filesystem::temp_directory_path() / "sonaro-bench-revoice.ini";
    std::ofstream(path, std::ios::binary) << text;
    sonaro::IniFile ini(path.string());
    std::filesystem::remove(path);
    return ini;
}

void BM_SuperRevoice(benchmark::State& state) {
    const auto events = GenerateSong(static_cast<std::size_t>(state.range(0)));
    const sonaro::IniFile ini = Settings();
    auto song = sonaro::test::SongOf(events);
    for (auto _ : state) {
        state.PauseTiming();
        song->Events = events;
        song->Log.resize(1);
        state.ResumeTiming();
        song->SuperRevoice(ini);
        benchmark::DoNotOptimize(song->Events.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["voice_changes"] = static_cast<double>(song->Log.size() - 1);
}

}  // namespace

BENCHMARK(BM_SuperRevoice)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
