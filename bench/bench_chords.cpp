// Speed of the chord tools and of gluing on generated songs: a band of 16
// channels (drums, bass, chord pads, an arpeggio, a melody and others) playing a
// chord progression, with controllers, in 4/4 with a few meter changes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "GM2Class.h"
#include "LiteralTiming.h"
#include "LiteralVocal.h"
#include "StringTable.h"
#include "VocalHarmony.h"

using sonaro::TEventTab;
using sonaro::TGMidi2;

namespace {

struct Gen {
    std::mt19937 rng;
    std::vector<TEventTab> recs;  // absolute ticks
    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    void Note(int64_t t, int ch, int key, int len) {
        recs.push_back({static_cast<int32_t>(t), 0x90 + ch, key, 40 + Pick(80)});
        recs.push_back({static_cast<int32_t>(t + len), 0x90 + ch, key, 0});
    }
};

// A song of about `events` records (or of `beats` beats when events is 0).
std::unique_ptr<TGMidi2> MakeSong(std::size_t events, int ppqn, int64_t beats, uint32_t seed = 7u) {
    Gen g{std::mt19937(seed), {}};
    static const int kProgression[][4] = {{0, 4, 7, 11}, {9, 0, 4, 7},  {2, 5, 9, 0}, {7, 11, 2, 5},
                                          {5, 9, 0, 4},  {4, 7, 11, 2}, {9, 0, 4, 7}, {7, 11, 2, 5}};
    g.recs.push_back({0, sonaro::kMetaTimeSig, 4, 4, 2, 24, 8});
    g.recs.push_back({0, sonaro::kMetaTempo, 3, 7, 161, 32});
    const int p = ppqn, h = ppqn / 2, q = ppqn / 4;
    for (int64_t beat = 0;; ++beat) {
        if (events > 0 ? g.recs.size() >= events : beat >= beats) break;
        const int64_t t = beat * p;
        const int* chord = kProgression[(beat / 8) % 8];  // two bars per chord
        const bool barStart = beat % 4 == 0;
        // Drums: kick, snare, hi-hats.
        g.Note(t, 9, beat % 2 ? 38 : 36, q);
        g.Note(t, 9, 42, q / 2);
        g.Note(t + h, 9, 42, q / 2);
        // Bass on the root, a passing note on the off-beat.
        g.Note(t, 1, 36 + chord[0], h - 10);
        if (g.Pick(2)) g.Note(t + h, 1, 36 + chord[g.Pick(3)], h - 10);
        // Pads: the chord held over the bar on three channels.
        if (barStart)
            for (int ch : {2, 3, 4})
                for (int k = 0; k < 3 + (ch == 4); ++k) g.Note(t, ch, 48 + 12 * (ch == 3) + chord[k], 4 * p);
        // Piano comping on the beat.
        for (int k = 0; k < 3; ++k) g.Note(t, 5, 60 + chord[k], h);
        // Arpeggio in sixteenths.
        for (int s = 0; s < 4; ++s) g.Note(t + s * q, 6, 72 + chord[s % 4], q - 5);
        // Melody, brass and strings lines.
        g.Note(t, 0, 72 + chord[g.Pick(4)], h + g.Pick(h));
        if (g.Pick(3) == 0) g.Note(t + h, 7, 60 + chord[g.Pick(4)], h);
        if (barStart) g.Note(t, 8, 84 + chord[g.Pick(4)], 2 * p);
        for (int ch = 10; ch < 16; ++ch)
            if (g.Pick(4) == 0) g.Note(t + q * g.Pick(4), ch, 48 + chord[g.Pick(4)] + 12 * g.Pick(3), q + g.Pick(p));
        // Controllers: expression and modulation.
        for (int ch = 0; ch < 16; ch += 3) g.recs.push_back({static_cast<int32_t>(t), 0xB0 + ch, 11, g.Pick(128)});
        if (beat % 64 == 32) g.recs.push_back({static_cast<int32_t>(t), sonaro::kMetaTimeSig, 4, 3, 2, 24, 8});
        if (beat % 64 == 35) g.recs.push_back({static_cast<int32_t>(t), sonaro::kMetaTimeSig, 4, 4, 2, 24, 8});
    }
    std::stable_sort(g.recs.begin(), g.recs.end(), [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; });
    auto song = std::make_unique<TGMidi2>();
    song->ApplyLanguage(sonaro::kEnglish);
    song->Events = sonaro::test::WithDeltas(std::move(g.recs), 0);
    song->Ppqn = static_cast<uint16_t>(ppqn);
    song->Loaded = true;
    return song;
}

// Five minutes at 120 beats per minute, 960 ticks per quarter note.
std::unique_ptr<TGMidi2> FiveMinutes() {
    return MakeSong(0, 960, 600);
}

// Times `op` once a round on the song as it was at the start; restoring the
// song is not timed.
template <class Op>
void OnFreshCopies(benchmark::State& state, TGMidi2& song, Op op) {
    const std::vector<TEventTab> original = song.Events;
    for (auto _ : state) {
        state.PauseTiming();
        song.Events = original;
        state.ResumeTiming();
        op();
    }
}

void BM_ChooseChordChannels(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    for (auto _ : state) {
        uint16_t mask = 0xFFFF;
        benchmark::DoNotOptimize(song->ChooseChordChannels(mask));
    }
    state.counters["events"] = static_cast<double>(song->Events.size());
}
BENCHMARK(BM_ChooseChordChannels)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BuildChordBase(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    for (auto _ : state) benchmark::DoNotOptimize(song->BuildChordBase(0x00FC).size());
}
BENCHMARK(BM_BuildChordBase)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AddChordChannel(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    OnFreshCopies(state, *song, [&] { benchmark::DoNotOptimize(song->AddChordChannel(0x0004, 15)); });
}
BENCHMARK(BM_AddChordChannel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every note of the pads struck again where it ends: gluing joins them all.
void BM_GlueNotes(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    OnFreshCopies(state, *song, [&] {
        for (int ch = 0; ch < 16; ++ch) song->GlueNotes(ch);
    });
}
BENCHMARK(BM_GlueNotes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with one deletion at a time, for comparison.
void BM_LiteralGlueNotes(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    OnFreshCopies(state, *song, [&] {
        for (int ch = 0; ch < 16; ++ch) sonaro::test::LiteralGlueNotes(*song, ch);
    });
}
BENCHMARK(BM_LiteralGlueNotes)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ChooseChordChannelsFiveMinutes(benchmark::State& state) {
    auto song = FiveMinutes();
    for (auto _ : state) {
        uint16_t mask = 0xFFFF;
        benchmark::DoNotOptimize(song->ChooseChordChannels(mask));
    }
    state.counters["events"] = static_cast<double>(song->Events.size());
}
BENCHMARK(BM_ChooseChordChannelsFiveMinutes)->Unit(benchmark::kMillisecond);

// The same choice with a full tick-by-tick walk for every set of channels tried.
void BM_LiteralChooseChordChannelsFiveMinutes(benchmark::State& state) {
    auto song = FiveMinutes();
    for (auto _ : state) {
        uint16_t mask = 0xFFFF;
        sonaro::TAkorBaza last;
        benchmark::DoNotOptimize(sonaro::test::LiteralChooseChordChannels(*song, mask, last));
    }
}
BENCHMARK(BM_LiteralChooseChordChannelsFiveMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The vocal harmony creator's "Auto" chord names on five minutes of song: the
// melodic channels, the choice among them and the chord events.
void BM_ChordNamesAutoFiveMinutes(benchmark::State& state) {
    auto song = FiveMinutes();
    const std::size_t events = song->Events.size();
    int written = 0;
    OnFreshCopies(state, *song, [&] {
        uint16_t mask = sonaro::MelodicChannels(*song);
        song->ChooseChordChannels(mask);
        written = song->ChordNamesFromNotes(mask);
    });
    state.counters["events"] = static_cast<double>(events);
    state.counters["chords"] = written;
}
BENCHMARK(BM_ChordNamesAutoFiveMinutes)->Unit(benchmark::kMillisecond);

void BM_ChordNamesFromNotes(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    OnFreshCopies(state, *song, [&] { benchmark::DoNotOptimize(song->ChordNamesFromNotes(0x00FC)); });
}
BENCHMARK(BM_ChordNamesFromNotes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with each chord event put at the start and moved to its tick.
void BM_LiteralChordNamesFromNotes(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    OnFreshCopies(state, *song,
                  [&] { benchmark::DoNotOptimize(sonaro::test::LiteralChordNamesFromNotes(*song, 0x00FC)); });
}
BENCHMARK(BM_LiteralChordNamesFromNotes)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NotesFromChordNames(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    song->ChordNamesFromNotes(0x00FC);
    OnFreshCopies(state, *song, [&] { benchmark::DoNotOptimize(song->NotesFromChordNames(15)); });
}
BENCHMARK(BM_NotesFromChordNames)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Legato of the melody channel with the dialog's default pause, and with the
// lengthening of the notes after longer pauses.
void BM_VocalLegato(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    OnFreshCopies(state, *song,
                  [&] { sonaro::VocalLegato(*song, 0, sonaro::PauseThreshold(480, 3, 2), state.range(1) != 0); });
}
BENCHMARK(BM_VocalLegato)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

void BM_VocalGlue(benchmark::State& state) {
    auto song = MakeSong(static_cast<std::size_t>(state.range(0)), 480, 0);
    OnFreshCopies(state, *song, [&] { sonaro::VocalGlue(*song, 0); });
}
BENCHMARK(BM_VocalGlue)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A song whose melody channel carries modulation and after touch on every beat.
std::unique_ptr<TGMidi2> ModulatedSong(std::size_t events) {
    auto song = MakeSong(events * 4 / 5, 480, 0);
    std::vector<TEventTab> extra;
    const int64_t beats = song->SongLength() / 480;
    for (int64_t b = 0; b < beats; ++b) {
        const int32_t t = static_cast<int32_t>(b * 480);
        extra.push_back({t, 0xB0, 1, static_cast<int32_t>(b % 128)});
        extra.push_back({t + 120, 0xD0, static_cast<int32_t>(b % 100)});
        extra.push_back({t + 240, 0xA0, 72, 30});
    }
    song->MergeEvents(extra, static_cast<int>(extra.size()) - 1, 0);
    return song;
}

void BM_RemoveModulators(benchmark::State& state) {
    auto song = ModulatedSong(static_cast<std::size_t>(state.range(0)));
    const std::size_t events = song->Events.size();
    OnFreshCopies(state, *song, [&] { benchmark::DoNotOptimize(song->RemoveModulators(0)); });
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_RemoveModulators)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with one deletion at a time, for comparison.
void BM_LiteralRemoveModulators(benchmark::State& state) {
    auto song = ModulatedSong(static_cast<std::size_t>(state.range(0)));
    OnFreshCopies(state, *song, [&] { benchmark::DoNotOptimize(sonaro::test::LiteralRemoveModulators(*song, 0)); });
}
BENCHMARK(BM_LiteralRemoveModulators)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
