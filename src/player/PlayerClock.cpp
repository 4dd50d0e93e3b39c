#include "PlayerClock.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <system_error>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#endif

namespace sonaro {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

double ThreadCpuMs() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
#endif
    return 0;
}

}  // namespace

TSteadyClock::TSteadyClock() : epoch_(Clock::now()) {}

TSteadyClock::~TSteadyClock() {
    int id;
    {
        std::lock_guard<std::mutex> lock(mu_);
        id = id_;
    }
    if (id) KillTimer(id);
}

double TSteadyClock::Now() const {
    return Ms(Clock::now() - epoch_).count();
}

void TSteadyClock::Sleep(double ms) {
    if (ms > 0) std::this_thread::sleep_for(Ms(ms));
}

int TSteadyClock::StartTimer(double periodMs, TTimerCallback tick) {
    if (!(periodMs > 0) || !tick) return 0;
    std::lock_guard<std::mutex> lock(mu_);
    if (id_ != 0) return 0;
    stop_.store(false);
    try {
        thread_ = std::thread(&TSteadyClock::Run, this, periodMs, std::move(tick));
    } catch (const std::system_error&) {
        return 0;
    }
    id_ = nextId_;
    nextId_ = nextId_ == 0x3FFFFFFF ? 1 : nextId_ + 1;
    return id_;
}

bool TSteadyClock::KillTimer(int id) {
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (id == 0 || id != id_ || thread_.get_id() == std::this_thread::get_id()) return false;
        stop_.store(true, std::memory_order_release);
        t = std::move(thread_);
        id_ = 0;
    }
    cv_.notify_all();
    t.join();
    return true;
}

TSteadyClock::TTimerStats TSteadyClock::LastRunStats() const {
    std::lock_guard<std::mutex> lock(mu_);
    return stats_;
}

// The wake-ups are most of what the timer costs. On Linux a plain sleep to an
// absolute time is the cheapest; Kill then waits for the current sleep to end,
// at most one period.
bool TSteadyClock::SleepUntil(Clock::time_point t) {
#ifdef __linux__
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    return stop_.load(std::memory_order_acquire);
#else
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_until(lock, t, [this] { return stop_.load(); });
#endif
}

// Sleeps to absolute deadlines: the next period counts from the deadline of
// this tick, not from when the thread woke, so late wakes never add up. The
// callback may ask for an earlier tick (an event falling due); the period then
// starts again from it, so the ticks are never more than a period apart.
void TSteadyClock::Run(double periodMs, TTimerCallback tick) {
#ifdef __linux__
    // The default slack of 50 microseconds would be most of the lateness.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Above the busy threads of other programs, below audio servers. The
    // thread sleeps between ticks, so it can never starve the system.
    if (RealTime) {
        sched_param sp{};
        sp.sched_priority = 20;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
    }
#endif
    const double cpu0 = ThreadCpuMs();
    const Clock::time_point start = Clock::now();
    const auto period = std::chrono::duration_cast<Clock::duration>(Ms(periodMs));
    Clock::time_point next = start + period;
    double wish = kNever;
    uint64_t ticks = 0;
    while (!stop_.load(std::memory_order_acquire)) {
        Clock::time_point wake = next;
        // A wish far away or not a number is no wish.
        if (wish < Now() + 60000.0) {
            auto at = epoch_ + std::chrono::duration_cast<Clock::duration>(Ms(wish));
            if (at < wake) wake = at;
        }
        if (SleepUntil(wake)) break;
        wish = tick();
        ++ticks;
        next = wake + period;
        const Clock::time_point now = Clock::now();
        if (next < now) next = now;  // after a stall: one tick now, no burst
    }
    std::lock_guard<std::mutex> lock(mu_);
    stats_.Ticks = ticks;
    stats_.CpuMs = ThreadCpuMs() - cpu0;
    stats_.WallMs = Ms(Clock::now() - start).count();
}

int TManualClock::StartTimer(double periodMs, TTimerCallback tick) {
    if (refuse_ > 0) {
        --refuse_;
        return 0;
    }
    if (id_ != 0 || !(periodMs > 0) || !tick) return 0;
    period_ = periodMs;
    tick_ = std::move(tick);
    id_ = nextId_++;
    ++started_;
    return id_;
}

bool TManualClock::KillTimer(int id) {
    if (id == 0 || id != id_ || inTick_) return false;
    id_ = 0;
    tick_ = nullptr;
    return true;
}

double TManualClock::Tick() {
    if (!id_) return kNever;
    inTick_ = true;
    TTimerCallback cb = tick_;
    double wish = cb();
    inTick_ = false;
    return wish;
}

}  // namespace sonaro
