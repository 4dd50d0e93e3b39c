// How late the player sends: a dense song (16 channels of thirty-second notes
// at 180 bpm with controllers and pitch bends) played through the engine on
// the real clock into a recording output. Reports the lateness of every
// message against its ideal time and the processor use of the timer thread.
//
// usage: sonaro-player-timing [SECONDS] [--no-rt] [--list] [--control]
//   --no-rt    the timer thread does not ask for a real-time priority
//   --list     every message more than 1 ms late
//   --control  beside the player, a thread that only sleeps 1 ms at a time on
//              the same clock, at the same priority: how late the machine
//              itself wakes a thread, the floor under the player's figures
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GM2Class.h"
#include "PlayerForm.h"

using namespace sonaro;

namespace {

constexpr int kPpqn = 480;
constexpr int kTempo = 333333;    // 180 bpm
constexpr int kStep = kPpqn / 8;  // a thirty-second note

// Keeps the time of every message in memory taken and touched beforehand:
// a page fault in the middle of the run would be counted as the player's.
class TTimingSink : public TMidiSink {
public:
    TTimingSink(const TPlayerClock& clock, std::size_t capacity) : clock_(clock), times_(capacity), first_(capacity) {}
    bool ShortMessage(uint32_t packed) override { return Add(packed); }
    bool LongMessage(const uint8_t* data, std::size_t) override { return Add(data[0]); }
    void Reset() override {}
    std::string Name() const override { return "timing"; }
    std::size_t Count() const { return std::min(n_.load(), times_.size()); }
    double Time(std::size_t i) const { return times_[i]; }
    uint32_t Message(std::size_t i) const { return first_[i]; }

private:
    bool Add(uint32_t m) {
        const std::size_t i = n_.fetch_add(1);
        if (i < times_.size()) {
            times_[i] = clock_.Now();
            first_[i] = m;
        }
        return true;
    }
    const TPlayerClock& clock_;
    std::vector<double> times_;
    std::vector<uint32_t> first_;
    std::atomic<std::size_t> n_{0};
};

struct Planned {
    int64_t Tick;
    TEventTab Event;
};

// Every step each channel plays a note (a little after the others, so that
// the messages do not all fall in one bunch) and a controller or a bend.
std::vector<Planned> DenseSong(double seconds) {
    const int64_t steps = static_cast<int64_t>(seconds * 180 / 60 * 8);
    std::vector<Planned> p;
    p.push_back({0, {0, kMetaTempo, 3, (kTempo >> 16) & 0xFF, (kTempo >> 8) & 0xFF, kTempo & 0xFF}});
    for (int ch = 0; ch < 16; ++ch) p.push_back({0, {0, 0xC0 | ch, ch * 8}});
    for (int64_t s = 0; s < steps; ++s) {
        for (int ch = 0; ch < 16; ++ch) {
            const int64_t t = s * kStep + ch / 4;
            const int key = 36 + ch * 3 + static_cast<int>(s % 12);
            p.push_back({t, {0, 0x90 | ch, key, 64 + static_cast<int>(s % 60)}});
            p.push_back({t + kStep - 5, {0, 0x90 | ch, key, 0}});
            if (ch % 2)
                p.push_back({t + kStep / 2, {0, 0xE0 | ch, 0, static_cast<int>(64 + s % 32)}});
            else
                p.push_back({t + kStep / 2, {0, 0xB0 | ch, 11, static_cast<int>(80 + s % 40)}});
        }
    }
    std::stable_sort(p.begin(), p.end(), [](const Planned& a, const Planned& b) { return a.Tick < b.Tick; });
    return p;
}

double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const std::size_t i = std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())));
    return sorted[i];
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 120;
    bool realTime = true, list = false, control = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-rt") == 0)
            realTime = false;
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (std::strcmp(argv[i], "--control") == 0)
            control = true;
        else
            seconds = std::atof(argv[i]);
    }
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: sonaro-player-timing [SECONDS] [--no-rt] [--list] [--control]\n");
        return 2;
    }

    std::vector<Planned> plan = DenseSong(seconds);
    TGMidi2 song;
    song.Ppqn = kPpqn;
    song.Loaded = true;
    int64_t prev = 0;
    std::vector<double> idealMs;   // of every message, in order
    std::vector<uint32_t> status;  // and its status byte
    for (Planned& p : plan) {
        p.Event[0] = static_cast<int32_t>(p.Tick - prev);
        prev = p.Tick;
        if (p.Event.Code() < kMetaBase) {
            idealMs.push_back(static_cast<double>(p.Tick) * kTempo / kPpqn / 1000.0);
            status.push_back(static_cast<uint32_t>(p.Event.Code()));
        }
        song.Events.push_back(std::move(p.Event));
    }
    song.Events.push_back({0, kEndOfTrack, 0});

    TSteadyClock clock;
    clock.RealTime = realTime;
    TMessageQueue queue;
    TPlayerHiden player(song, clock, queue);
    auto rec = std::make_unique<TTimingSink>(clock, idealMs.size() + 100);
    TTimingSink& sink = *rec;
    player.SetOutput(std::move(rec));

    // The control: a thread that only sleeps to absolute deadlines a
    // millisecond apart and notes how late it wakes.
    std::vector<double> controlLate;
    std::atomic<bool> controlStop{false};
    std::thread controlThread;
    if (control) {
        controlLate.reserve(static_cast<std::size_t>(seconds * 1000) + 1000);
        controlThread = std::thread([&] {
            if (realTime) {
                sched_param sp{};
                sp.sched_priority = 20;
                pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
            }
            using Clock = std::chrono::steady_clock;
            Clock::time_point due = Clock::now();
            while (!controlStop.load()) {
                due += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(due);
                const Clock::time_point now = Clock::now();
                controlLate.push_back(std::chrono::duration<double, std::milli>(now - due).count());
                if (now - due > std::chrono::milliseconds(1)) due = now;
            }
        });
    }

    std::printf("playing %zu messages in %.0f s (16 channels, 1/32 notes at 180 bpm)...\n", idealMs.size(), seconds);
    std::fflush(stdout);
    player.HandleCommand(kCmdStart, 1 << 16 | 16);
    if (player.PlayState() == 0) {
        std::fprintf(stderr, "the timer did not start\n");
        return 1;
    }
    // The window side: hand the player what it posts to itself, like the CLI.
    TPlayerMessage m;
    while (player.PlayState() != 0) {
        while (queue.Pop(m))
            if (m.Msg == PlayerCommand) player.HandleCommand(m.Code, m.Param);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double base = player.TimeBase();
    const TSteadyClock::TTimerStats stats = clock.LastRunStats();
    if (control) {
        controlStop = true;
        controlThread.join();
    }

    const std::size_t first = 48;  // the pedals and notes released at the start
    if (sink.Count() < first + idealMs.size()) {
        std::fprintf(stderr, "only %zu of %zu messages arrived\n", sink.Count() - first, idealMs.size());
        return 1;
    }
    std::vector<double> late;
    late.reserve(idealMs.size());
    for (std::size_t i = 0; i < idealMs.size(); ++i) {
        if ((sink.Message(first + i) & 0xFF) != status[i]) {
            std::fprintf(stderr, "message %zu is not the song's\n", i);
            return 1;
        }
        late.push_back(sink.Time(first + i) - base - idealMs[i]);
    }
    if (list)
        for (std::size_t i = 0; i < late.size(); ++i)
            if (late[i] > 1.0) std::printf("message %zu due at %.3f ms: %.3f ms late\n", i, idealMs[i], late[i]);
    std::sort(late.begin(), late.end());
    const double median = Percentile(late, 0.5), p99 = Percentile(late, 0.99), worst = late.back();
    const double cpu = stats.WallMs > 0 ? 100.0 * stats.CpuMs / stats.WallMs : 0;

    std::printf("timer thread: %s priority, %llu ticks in %.1f s\n", realTime ? "real-time if allowed" : "normal",
                static_cast<unsigned long long>(stats.Ticks), stats.WallMs / 1000);
    std::printf("lateness (ms): min %.3f  median %.3f  p99 %.3f  max %.3f\n", late.front(), median, p99, worst);
    std::printf("timer thread processor use: %.2f%% of one core\n", cpu);
    if (!controlLate.empty()) {
        std::sort(controlLate.begin(), controlLate.end());
        std::printf("control thread wake-up lateness (ms): median %.3f  p99 %.3f  max %.3f\n",
                    Percentile(controlLate, 0.5), Percentile(controlLate, 0.99), controlLate.back());
    }
    const bool ok = median <= 0.3 && p99 <= 1.0 && worst <= 5.0 && cpu < 3.0;
    std::printf("%s (limits: median 0.3 ms, p99 1 ms, max 5 ms, under 3%% of a core)\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
