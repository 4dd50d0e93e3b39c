// How late the player's messages arrive through JACK: the JACK tests' song
// played from bar 1 into a private dummy server, recorded by an RtMidi input
// on the player's clock. Reports the lateness against the song's time as
// counters (ms): the median, the 99th percentile and the worst.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "JackRig.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

void BM_JackLateness(benchmark::State& state) {
    JackServer jack;
    std::string why;
    // 32 frames at 48 kHz: the server takes the messages every 0.67 ms.
    if (!jack.Start(32, why)) {
        state.SkipWithError(("no JACK server: " + why).c_str());
        return;
    }
    FavourThreadsCreatedFromHere();
    auto song = MixedSong();
    const std::vector<std::pair<double, std::string>> expected = ExpectedMessages(*song);
    TSteadyClock clock;
    Receiver receiver(clock);
    TSystemOutputs outputs;
    outputs.List();

    std::vector<double> late;
    for (auto _ : state) {
        receiver.Clear();
        double base = 0;
        if (!PlayThrough(*song, clock, outputs, base)) {
            state.SkipWithError("the player did not play through JACK");
            return;
        }
        WaitFor([&] { return receiver.Count() >= expected.size(); }, 2000);
        const std::vector<Received> got = receiver.Take();
        if (got.size() < expected.size()) {
            state.SkipWithError("messages were lost");
            return;
        }
        for (std::size_t i = 0; i < expected.size(); ++i) late.push_back(got[i].Time - (base + expected[i].first));
    }
    std::sort(late.begin(), late.end());
    auto at = [&](double q) { return late[std::min(late.size() - 1, static_cast<std::size_t>(q * late.size()))]; };
    state.counters["late_median_ms"] = at(0.5);
    state.counters["late_p99_ms"] = at(0.99);
    state.counters["late_max_ms"] = late.back();
}
BENCHMARK(BM_JackLateness)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
