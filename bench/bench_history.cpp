// The undo history on a generated song of 1M events: a capture (the edit path
// takes one before and one after every change), undo and redo of a whole
// validation run, and what 100 typical edits cost the history in bytes.
#include <benchmark/benchmark.h>

#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "GM2Class.h"
#include "SongHistory.h"
#include "StringTable.h"
#include "song_gen.h"

using sonaro::TGMidi2;
using sonaro::TSongHistory;

namespace {

// A loaded song of `events` events, with the shipped dictionary for validation.
std::unique_ptr<TGMidi2> LoadSong(std::size_t events) {
    static std::map<std::size_t, std::vector<uint8_t>> files;
    auto it = files.find(events);
    if (it == files.end()) it = files.emplace(events, sonaro::bench::GenerateSong(events)).first;
    auto song = std::make_unique<TGMidi2>(std::string(SONARO_DATA_DIR) + "/");
    song->ApplyLanguage(sonaro::kEnglish);
    song->LoadFromBytes(it->second.data(), it->second.size(), "bench.mid");
    return song;
}

// The edit path's capture while the history already holds the song: every
// chunk is found in the store.
void BM_HistoryCapture(benchmark::State& state) {
    auto song = LoadSong(static_cast<std::size_t>(state.range(0)));
    TSongHistory h;
    auto held = h.Capture(*song);
    for (auto _ : state) benchmark::DoNotOptimize(h.Capture(*song));
    state.counters["events"] = static_cast<double>(song->Events.size());
}

// The first capture of a song: every chunk is new.
void BM_HistoryCaptureFirst(benchmark::State& state) {
    auto song = LoadSong(static_cast<std::size_t>(state.range(0)));
    std::shared_ptr<const sonaro::TSongState> held;
    for (auto _ : state) {
        state.PauseTiming();  // the last store is freed outside the timing
        held.reset();
        TSongHistory h;
        state.ResumeTiming();
        held = h.Capture(*song);
    }
}

// One history step holding a whole validation run.
struct ValidatedSong {
    std::unique_ptr<TGMidi2> song;
    TSongHistory history;
    std::size_t before = 0, after = 0;
    explicit ValidatedSong(std::size_t events) : song(LoadSong(events)) {
        before = song->Events.size();
        auto state = history.Capture(*song);
        song->RunValidation(TGMidi2::TValidationOptions{});
        after = song->Events.size();
        history.Push("Validation SMF", state, *song);
    }
};

void BM_HistoryUndoValidation(benchmark::State& state) {
    ValidatedSong v(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        v.history.Undo(*v.song);
        state.PauseTiming();
        v.history.Redo(*v.song);
        state.ResumeTiming();
    }
    state.counters["events_before"] = static_cast<double>(v.before);
    state.counters["events_after"] = static_cast<double>(v.after);
}

void BM_HistoryRedoValidation(benchmark::State& state) {
    ValidatedSong v(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        v.history.Undo(*v.song);
        state.ResumeTiming();
        v.history.Redo(*v.song);
    }
    state.counters["events_before"] = static_cast<double>(v.before);
    state.counters["events_after"] = static_cast<double>(v.after);
}

// 100 edits as a user makes them, each captured before and pushed after as
// the edit path does; the history's bytes at the end. No byte limit, so the
// figure is what the steps really cost.
void BM_HistoryMemory100Edits(benchmark::State& state) {
    const std::size_t events = static_cast<std::size_t>(state.range(0));
    std::size_t bytes = 0, steps = 0, firstState = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto song = LoadSong(events);
        state.ResumeTiming();
        TSongHistory h(128, std::numeric_limits<std::size_t>::max());
        std::mt19937 rng(42);
        auto at = [&] { return static_cast<int>(rng() % (song->Events.size() - 2)); };
        for (int i = 0; i < 100; ++i) {
            auto before = h.Capture(*song);
            switch (i % 10) {
                case 0:
                case 5:
                    song->MoveEvent(at(), static_cast<int>(rng() % 480) - 240);
                    break;
                case 1:
                case 6:
                    for (int k = at(); k + 1 < static_cast<int>(song->Events.size()); ++k)
                        if (sonaro::IsNoteOn(song->Events[static_cast<std::size_t>(k)])) {
                            song->DeleteNote(k);
                            break;
                        }
                    break;
                case 2: {
                    // Eight bars of one channel a semitone up.
                    const int start = static_cast<int>(rng() % static_cast<uint64_t>(song->SongLength() - 16000));
                    song->TransposeRange(start, start + 8 * 1920, 127, 0, 1, static_cast<int>(rng() % 15));
                    break;
                }
                case 3:
                case 8:
                    song->InsertAfter(at(), 0xB0 + static_cast<int>(rng() % 15),
                                      {11, static_cast<int32_t>(rng() % 128)});
                    break;
                case 4:
                    song->ChangeTempo(1);
                    break;
                case 7:
                    song->DeleteEvent(at());
                    break;
                case 9:
                    if (i == 49 || i == 99)
                        song->RunValidation(TGMidi2::TValidationOptions{});
                    else
                        song->MoveEvent(at(), 1);
                    break;
            }
            h.Push("edit " + std::to_string(i), std::move(before), *song);
            if (i == 0) firstState = h.MemoryBytes();
        }
        bytes = h.MemoryBytes();
        steps = h.UndoSteps();
    }
    state.counters["history_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["first_step_MB"] = static_cast<double>(firstState) / (1 << 20);
    state.counters["steps"] = static_cast<double>(steps);
}

}  // namespace

BENCHMARK(BM_HistoryCapture)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryCaptureFirst)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryUndoValidation)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRedoValidation)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMemory100Edits)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
