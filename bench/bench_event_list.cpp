// Speed of the event list on generated songs of 100k and 1M events: the
// rebuild after a change, opening a file up to its first screen, and painting
// a screen of rows at the end of the song.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "EventListRows.h"
#include "GM2Class.h"
#include "IniFile.h"
#include "StringTable.h"
#include "song_gen.h"

namespace fs = std::filesystem;
using sonaro::TEventListRows;
using sonaro::TGMidi2;

namespace {

constexpr int kScreenRows = 50;

const sonaro::IniFile& Gm2() {
    static const sonaro::IniFile ini(std::string(SONARO_DATA_DIR) + "/instrdef/GM2.idl");
    return ini;
}

// The generated song as a file, removed when the benchmark ends.
class SongFile {
public:
    explicit SongFile(std::size_t events)
        : path_(fs::temp_directory_path() /
                ("sonaro-bench-list-" + std::to_string(getpid()) + "-" + std::to_string(events) + ".mid")) {
        const auto bytes = sonaro::bench::GenerateSong(events);
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~SongFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

std::unique_ptr<TGMidi2> LoadSong(benchmark::State& state, const std::string& path, std::size_t events) {
    auto song = std::make_unique<TGMidi2>();
    song->ApplyLanguage(sonaro::kEnglish);
    song->LoadFromFile(path);
    if (!song->Loaded || song->Events.size() != events + 1) {
        state.SkipWithError("the generated song did not load whole");
        return nullptr;
    }
    return song;
}

// Every cell of `count` rows from `first`, as the grid paints them.
std::size_t PaintRows(const TEventListRows& rows, int first, int count) {
    std::size_t chars = 0;
    for (int r = first; r < first + count && r < rows.RowCount(); ++r)
        for (int c = 0; c < 5; ++c) chars += rows.Cell(r, c).size();
    return chars;
}

void BM_ListRebuild(benchmark::State& state) {
    const auto events = static_cast<std::size_t>(state.range(0));
    SongFile file(events);
    auto song = LoadSong(state, file.Path(), events);
    if (!song) return;
    TEventListRows rows;
    for (auto _ : state) {
        rows.Rebuild(*song, 0xFFFF, &Gm2());
        benchmark::DoNotOptimize(rows.RowIndex.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events));
}

// Reading the file, building the rows and painting the first screen: what
// the user waits for after choosing a file.
void BM_ListOpenFirstScreen(benchmark::State& state) {
    const auto events = static_cast<std::size_t>(state.range(0));
    SongFile file(events);
    for (auto _ : state) {
        auto song = std::make_unique<TGMidi2>();
        song->ApplyLanguage(sonaro::kEnglish);
        song->LoadFromFile(file.Path());
        TEventListRows rows;
        rows.Rebuild(*song, 0xFFFF, &Gm2());
        benchmark::DoNotOptimize(PaintRows(rows, 0, kScreenRows));
        state.PauseTiming();
        song.reset();  // freeing the song is not part of opening it
        state.ResumeTiming();
    }
}

// A jump to the end of the song and a full screen painted there. A fresh
// list each time, so the voice names are read from the instrument anew.
void BM_ListPaintLastScreen(benchmark::State& state) {
    const auto events = static_cast<std::size_t>(state.range(0));
    SongFile file(events);
    auto song = LoadSong(state, file.Path(), events);
    if (!song) return;
    TEventListRows rows;
    for (auto _ : state) {
        state.PauseTiming();
        rows.Rebuild(*song, 0xFFFF, &Gm2());
        state.ResumeTiming();
        benchmark::DoNotOptimize(PaintRows(rows, rows.RowCount() - kScreenRows, kScreenRows));
    }
}

}  // namespace

BENCHMARK(BM_ListRebuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOpenFirstScreen)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPaintLastScreen)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Iterations(200);
