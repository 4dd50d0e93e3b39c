// Speed of the song core on generated karaoke-like songs of 10k, 100k and 1M
// events: reading a file, encoding the event list, saving the song.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "GM2Class.h"
#include "StringTable.h"
#include "song_gen.h"

namespace fs = std::filesystem;
using sonaro::TGMidi2;

namespace {

// The generated songs, written once per run into a private folder that is
// removed when the program ends.
class SongFiles {
public:
    ~SongFiles() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    const std::string& Path(std::size_t events) {
        auto it = paths_.find(events);
        if (it != paths_.end()) return it->second;
        if (dir_.empty()) {
            dir_ = fs::temp_directory_path() / ("sonaro-bench-" + std::to_string(getpid()));
            fs::create_directories(dir_);
        }
        const auto bytes = sonaro::bench::GenerateSong(events);
        const fs::path p = dir_ / ("song-" + std::to_string(events) + ".mid");
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return paths_.emplace(events, p.string()).first->second;
    }
    std::string OutPath() const { return (dir_ / "saved.mid").string(); }

private:
    fs::path dir_;
    std::map<std::size_t, std::string> paths_;
};

SongFiles& Files() {
    static SongFiles files;
    return files;
}

std::unique_ptr<TGMidi2> NewSong() {
    auto song = std::make_unique<TGMidi2>();
    song->ApplyLanguage(sonaro::kEnglish);
    return song;
}

// Bytes in use on the heap: small blocks in the arenas plus mmapped large ones.
long long HeapInUse() {
#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 33)
    struct mallinfo2 mi = mallinfo2();
    return static_cast<long long>(mi.uordblks + mi.hblkhd);
#endif
#endif
    return -1;
}

// A song loaded from the generated file; false (with the benchmark skipped)
// when it does not hold every generated event plus the End of Track.
bool LoadChecked(benchmark::State& state, TGMidi2& song, std::size_t events) {
    song.LoadFromFile(Files().Path(events));
    if (!song.Loaded || song.Events.size() != events + 1) {
        state.SkipWithError(("generated song read as " + std::to_string(song.Events.size()) + " records").c_str());
        return false;
    }
    return true;
}

void BM_Load(benchmark::State& state) {
    const auto events = static_cast<std::size_t>(state.range(0));
    const std::string& path = Files().Path(events);
    {
        // What one loaded song keeps on the heap, measured on a fresh object.
        auto fresh = NewSong();
        const long long before = HeapInUse();
        if (!LoadChecked(state, *fresh, events)) return;
        const long long after = HeapInUse();
        if (before >= 0)
            state.counters["bytes_per_event"] =
                static_cast<double>(after - before) / static_cast<double>(fresh->Events.size());
    }
    auto song = NewSong();
    for (auto _ : state) {
        song->LoadFromFile(path);
        benchmark::DoNotOptimize(song->Events.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events));
}

void BM_Encode(benchmark::State& state) {
    const auto events = static_cast<std::size_t>(state.range(0));
    auto song = NewSong();
    if (!LoadChecked(state, *song, events)) return;
    const int last = static_cast<int>(song->Events.size()) - 1;
    for (auto _ : state) {
        song->EncodeTrack(song->Events, last);
        benchmark::DoNotOptimize(song->WorkBuffer.data());
        song->Log.clear();  // one line per call would pile up over the run
    }
    if (song->WorkBuffer.empty()) state.SkipWithError("the loaded song could not be encoded");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events));
}

void BM_Save(benchmark::State& state) {
    const auto events = static_cast<std::size_t>(state.range(0));
    auto song = NewSong();
    if (!LoadChecked(state, *song, events)) return;
    const std::string out = Files().OutPath();
    for (auto _ : state) {
        if (!song->SaveToFile(out)) {
            state.SkipWithError("saving failed");
            break;
        }
        song->Log.clear();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events));
}

}  // namespace

BENCHMARK(BM_Load)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
