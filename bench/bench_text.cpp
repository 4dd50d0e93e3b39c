// Speed of the text tools on generated karaoke songs of 100k and 1M events,
// a third of them syllables: a melody with one syllable per note and an
// accompaniment, Polish words in code page 1250, lines marked with "/" at the
// start of their first syllable (as many karaoke files have them), some with a
// line feed, a few empty syllables and syllables of a mark only. The syllables
// are text events for the text-to-lyric conversion and lyrics for the others.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "GM2Class.h"
#include "LiteralText.h"
#include "SmfBytes.h"

namespace {

using sonaro::TEventTab;

TEventTab MetaRecord(int32_t delta, int32_t code, const std::string& bytes) {
    TEventTab e{delta, code, static_cast<int32_t>(bytes.size())};
    for (unsigned char c : bytes) e.push_back(c);
    return e;
}

// `events` records (End of Track included), the same for the same count.
std::vector<TEventTab> GenerateSong(std::size_t events, int32_t syllableCode) {
    static const char* const kSyllables[] = {
        "ko", "cha", "m ",       "ci\xEA ", "\xBF\xF3\xB3", "w",      "ta ",  "\xB3\xF3", "dzie ",    "\x9C\xE6",
        "no", "c ",  "\x9F\xF3", "da",      "na",           "la la ", "gwia", "zdy ",     "\xA3\xF3", "d\x9F "};
    std::mt19937 rng(0x7E47u);
    std::vector<TEventTab> ev;
    ev.reserve(events);
    int inLine = 0;
    while (ev.size() + 4 <= events) {
        const int32_t gap = 60 * static_cast<int32_t>(1 + rng() % 4);
        const uint32_t roll = rng() % 100;
        const char* mark = inLine == 0 ? (rng() % 4 == 0 ? "\n" : "/") : "";
        const char* syllable = kSyllables[rng() % 20];
        if (roll < 2) mark = syllable = "";
        if (roll >= 2 && roll < 4) mark = "/", syllable = "";
        const std::string s = std::string(mark) + syllable;
        if (++inLine >= 6 + static_cast<int>(rng() % 5)) inLine = 0;
        const int key = 60 + static_cast<int>(rng() % 12);
        ev.push_back(MetaRecord(gap, syllableCode, s));
        ev.push_back({0, 0x90, key, 90});
        ev.push_back({gap - 10, 0x90, key, 0});
        if (rng() % 2) ev.push_back({0, 0x91, 48 + static_cast<int>(rng() % 12), static_cast<int>(rng() % 128)});
    }
    while (ev.size() + 1 < events) ev.push_back({0, 0xB1, 7, 100});
    ev.push_back({0, sonaro::kEndOfTrack, 0});
    return ev;
}

const std::vector<TEventTab>& Song(std::size_t events, int32_t code) {
    static std::map<std::pair<std::size_t, int32_t>, std::vector<TEventTab>> songs;
    auto it = songs.find({events, code});
    if (it == songs.end()) it = songs.emplace(std::make_pair(events, code), GenerateSong(events, code)).first;
    return it->second;
}

template <typename Tool>
void Run(benchmark::State& state, int32_t code, Tool tool) {
    const auto& base = Song(static_cast<std::size_t>(state.range(0)), code);
    auto song = sonaro::test::SongOf({});
    for (auto _ : state) {
        state.PauseTiming();
        song->Events = base;
        song->Log.resize(1);
        state.ResumeTiming();
        tool(*song);
        benchmark::DoNotOptimize(song->Events.data());
    }
    state.counters["events"] = static_cast<double>(base.size());
    state.counters["after"] = static_cast<double>(song->Events.size());
}

void BM_TextToLyric(benchmark::State& state) {
    Run(state, sonaro::kMetaText, [](sonaro::TGMidi2& s) { s.TextToLyric(); });
}
void BM_RemoveDiacritics(benchmark::State& state) {
    Run(state, sonaro::kMetaLyric, [](sonaro::TGMidi2& s) { s.RemoveDiacritics(); });
}
void BM_FormatLyrics(benchmark::State& state) {
    Run(state, sonaro::kMetaLyric, [](sonaro::TGMidi2& s) { s.FormatLyrics(0); });
}
void BM_FormatLyricsUpperCase(benchmark::State& state) {
    Run(state, sonaro::kMetaLyric, [](sonaro::TGMidi2& s) { s.FormatLyrics(2); });
}
// The one-record-at-a-time version the tests compare with, for scale.
void BM_FormatLyricsLiteral(benchmark::State& state) {
    Run(state, sonaro::kMetaLyric, [](sonaro::TGMidi2& s) { sonaro::test::LiteralFormatLyrics(s, 0); });
}
void BM_LyricText(benchmark::State& state) {
    Run(state, sonaro::kMetaLyric, [](sonaro::TGMidi2& s) { benchmark::DoNotOptimize(s.LyricText()); });
}

}  // namespace

BENCHMARK(BM_TextToLyric)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDiacritics)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatLyrics)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatLyricsUpperCase)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatLyricsLiteral)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LyricText)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
