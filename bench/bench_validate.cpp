// Speed of "Validation SMF" on generated karaoke-like songs of 100k and 1M
// events: the whole run, and each action on its own. The songs carry what the
// actions work on: volume and expression changes, program changes without
// banks, pedals, pitch bends, repeated states, text events, NRPN sound
// parameters and system exclusive set-up before the first note.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "GM2Class.h"
#include "StringTable.h"
#include "song_gen.h"

namespace fs = std::filesystem;
using sonaro::TEventTab;
using sonaro::TGMidi2;

namespace {

// The program folder of the benchmark: a dictionary with the values of the
// shipped one, removed when the program ends.
class DictionaryFolder {
public:
    DictionaryFolder() {
        dir_ = fs::temp_directory_path() / ("sonaro-bench-validate-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        static const char* const kDefaults =
            "00 00 00 FF 00 00 F0 64 40 FF 40 7F 00 00 FF FF 00 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF "
            "00 00 00 00 00 00 F0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 40 40 40 40 40 40 40 40 40 40 00 00 00 00 F0 FF FF FF F1 FF FF 28 00 00 00 00 "
            "F0 F0 F0 F0 F0 F0 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 00 00 00 00 00 00 7F";
        std::ofstream ini(dir_ / "slownik.ini");
        ini << "[MAIN]\nTEST=1\n[ControlChange]\n";
        for (int k = 0; k < 127; ++k) ini << k << "=" << std::string(kDefaults + 3 * k, 2) << "\n";
        ini << "SIZE=131\n[NRPNtoCC]\n0120=4A\n0121=47\n0124=FF\n0163=49\n0164=4B\n0166=48\n";
    }
    ~DictionaryFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path() const { return dir_.string() + "/"; }

private:
    fs::path dir_;
};

const DictionaryFolder& Folder() {
    static DictionaryFolder folder;
    return folder;
}

// The generated song with validation work added: per channel an NRPN sound
// setting before its first note and one every few hundred records, repeated
// controller values, a foreign bank, and set-up messages at the start.
const std::vector<TEventTab>& Song(std::size_t events) {
    static std::map<std::size_t, std::vector<TEventTab>> songs;
    auto it = songs.find(events);
    if (it != songs.end()) return it->second;
    const std::vector<uint8_t> file = sonaro::bench::GenerateSong(events);
    TGMidi2 song;
    song.LoadFromBytes(file.data(), file.size(), "bench.mid");
    std::vector<TEventTab> out;
    out.reserve(song.Events.size() + song.Events.size() / 50 + 64);
    out.push_back({0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    out.push_back({0, 0xF0, 8, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0xF7});
    std::mt19937 rng(0xC0FFEEu);
    for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
        TEventTab& e = song.Events[i];
        const int32_t code = e.Code();
        if (code >= 0xB0 && code <= 0xBF && rng() % 4 == 0) {
            // A repeated value and, now and then, a sound parameter.
            const int32_t ch = code & 0x0F;
            out.push_back(std::move(e));
            out.push_back({0, code, out.back()[2], out.back()[3]});
            if (rng() % 8 == 0) {
                out.push_back({0, 0xB0 + ch, 99, 1});
                out.push_back({0, 0xB0 + ch, 98, rng() % 2 ? 0x21 : 0x63});
                out.push_back({0, 0xB0 + ch, 6, static_cast<int32_t>(rng() % 128)});
            }
            continue;
        }
        if (code >= 0xC0 && code <= 0xCF && rng() % 2 == 0) out.push_back({0, 0xB0 + (code & 0x0F), 0, 5});
        out.push_back(std::move(e));
    }
    out.push_back(std::move(song.Events.back()));
    return songs.emplace(events, std::move(out)).first->second;
}

template <typename Action>
void Run(benchmark::State& state, Action action) {
    const auto& base = Song(static_cast<std::size_t>(state.range(0)));
    TGMidi2 song(Folder().Path());
    song.ApplyLanguage(sonaro::kEnglish);
    song.FileName = "bench.mid";
    for (auto _ : state) {
        state.PauseTiming();
        song.Events = base;
        song.Ppqn = sonaro::bench::kSongPpqn;
        song.Log.resize(1);
        song.Loaded = true;
        state.ResumeTiming();
        action(song);
        benchmark::DoNotOptimize(song.Events.data());
    }
    state.counters["events"] = static_cast<double>(base.size());
    state.SetLabel(song.Log.back());
}

void BM_ValidationRun(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.RunValidation(TGMidi2::TValidationOptions{}); });
}
void BM_RemoveUnnecessaryNotes(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.RemoveUnnecessaryNotes(); });
}
void BM_RemoveUnnecessaryControllers(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.RemoveUnnecessaryControllers(); });
}
void BM_NrpnToCc(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.NrpnToCc(); });
}
void BM_VolumeToExpression(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.VolumeToExpression(); });
}
void BM_RemoveDuplicateControllers(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.RemoveDuplicateControllers(); });
}
void BM_ArrangeInitialControllers(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.ArrangeInitialControllers(); });
}
void BM_BanksToGm2(benchmark::State& state) {
    Run(state, [](TGMidi2& s) { s.BanksToGm2(); });
}

}  // namespace

BENCHMARK(BM_ValidationRun)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveUnnecessaryNotes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveUnnecessaryControllers)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NrpnToCc)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolumeToExpression)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDuplicateControllers)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeInitialControllers)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BanksToGm2)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
