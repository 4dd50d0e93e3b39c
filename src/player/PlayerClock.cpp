#include "PlayerClock.h"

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

double TSteadyClock::Now() const { return Ms(Clock::now() - epoch_).count(); }

void TSteadyClock::Sleep(double ms) {
    if (ms > 0) std::this_thread::sleep_for(Ms(ms));
}

int TSteadyClock::StartTimer(double periodMs, TTimerCallback tick) {
    if (!(periodMs > 0) || !tick) return 0;
    std::lock_guard<std::mutex> lock(mu_);
    if (id_ != 0) return 0;
    stop_ = false;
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
        stop_ = true;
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

// Sleeps to absolute deadlines on a fixed grid from the start, so late wakes
// never add up; the callback may ask for an earlier wake between two periods.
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
    int64_t k = 1;
    double wish = kNever;
    uint64_t ticks = 0;
    std::unique_lock<std::mutex> lock(mu_);
    while (!stop_) {
        Clock::time_point next = start + period * k;
        Clock::time_point wake = next;
        // A wish far away or not a number is no wish.
        if (wish < Now() + 60000.0) {
            auto at = epoch_ + std::chrono::duration_cast<Clock::duration>(Ms(wish));
            if (at < wake) wake = at;
        }
        if (cv_.wait_until(lock, wake, [this] { return stop_; })) break;
        lock.unlock();
        wish = tick();
        ++ticks;
        lock.lock();
        const Clock::time_point now = Clock::now();
        if (now >= next) k = (now - start) / period + 1;
    }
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
