// Speed of the multi-editor's range tools on the generated 1M-event song:
// every note of one channel transposed (the whole song as the range), and a
// bar copied into and cut out of the middle of the song.
#include <benchmark/benchmark.h>

#include <climits>
#include <map>

#include "GM2Class.h"
#include "MultiEditRange.h"
#include "song_gen.h"

using namespace sonaro;

namespace {

const std::vector<TEventTab>& Song(std::size_t events) {
    static std::map<std::size_t, std::vector<TEventTab>> songs;
    auto it = songs.find(events);
    if (it == songs.end()) {
        const std::vector<uint8_t> bytes = bench::GenerateSong(events);
        TGMidi2 song;
        song.LoadFromBytes(bytes.data(), bytes.size(), "generated.mid");
        it = songs.emplace(events, std::move(song.Events)).first;
    }
    return it->second;
}

void Load(TGMidi2& song, std::size_t events) {
    song.Events = Song(events);
    song.Ppqn = bench::kSongPpqn;
    song.Loaded = true;
    song.Log.clear();
}

// Up and down again: the song stays the same from one run to the next.
void BM_TransposeChannel(benchmark::State& state) {
    TGMidi2 song;
    Load(song, static_cast<std::size_t>(state.range(0)));
    TTransposeParams p;
    p.channels[3] = true;
    int64_t notes = 0;
    for (auto _ : state) {
        p.interval = p.interval == 1 ? -1 : 1;
        const TRangeResult r = TransposeTool(song, {0, INT32_MAX}, p);
        notes = r.notes;
        benchmark::DoNotOptimize(song.Events.data());
    }
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_TransposeChannel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

template <class Tool>
void RunOnCopy(benchmark::State& state, Tool tool) {
    TGMidi2 song;
    const auto events = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Load(song, events);
        state.ResumeTiming();
        tool(song);
        benchmark::DoNotOptimize(song.Events.data());
    }
}

// A bar in the middle of the song: 4 quarters at 480.
constexpr int64_t kBar = 4 * bench::kSongPpqn;

int64_t Middle(const TGMidi2& song) {
    return song.SongLength() / 2 / kBar * kBar;
}

void BM_CutSongRange(benchmark::State& state) {
    RunOnCopy(state, [](TGMidi2& s) { CutSongRange(s, {Middle(s), Middle(s) + kBar}); });
}
BENCHMARK(BM_CutSongRange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_InsertSongRange(benchmark::State& state) {
    RunOnCopy(state, [](TGMidi2& s) { InsertSongRange(s, {Middle(s), Middle(s) + kBar}, kBar); });
}
BENCHMARK(BM_InsertSongRange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
