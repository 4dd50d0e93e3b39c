// The player's sense of time: a millisecond clock with one periodic timer.
// TSteadyClock is the real one, a thread on the steady clock; TManualClock is
// moved by hand, for tests and for rendering faster than real time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace sonaro {

constexpr double kNever = std::numeric_limits<double>::infinity();

// Runs on the timer; returns the clock time at which it wants to run next if
// that is before the next period (kNever when it has no wish).
using TTimerCallback = std::function<double()>;

class TPlayerClock {
public:
    virtual ~TPlayerClock() = default;
    // Milliseconds since an arbitrary origin, with fractions.
    virtual double Now() const = 0;
    // Starts the one periodic timer. Returns its identifier (> 0), or 0 when it
    // can not start, also when a timer is running already.
    virtual int StartTimer(double periodMs, TTimerCallback tick) = 0;
    // Stops the timer; on return its callback has finished and will never run
    // again. False for an unknown identifier or when called from the callback.
    virtual bool KillTimer(int id) = 0;
    virtual void Sleep(double ms) = 0;
};

class TSteadyClock : public TPlayerClock {
public:
    struct TTimerStats {
        uint64_t Ticks = 0;
        double CpuMs = 0;   // processor time of the timer thread
        double WallMs = 0;  // how long the thread ran
    };

    TSteadyClock();
    ~TSteadyClock() override;
    double Now() const override;
    int StartTimer(double periodMs, TTimerCallback tick) override;
    bool KillTimer(int id) override;
    void Sleep(double ms) override;
    // Figures of the last timer thread that ended.
    TTimerStats LastRunStats() const;
    // Ask for a real-time priority for the timer thread (granted to root and
    // to members of an audio group; otherwise it runs as a normal thread).
    bool RealTime = true;

private:
    void Run(double periodMs, TTimerCallback tick);
    // Sleeps until `t`; true when the timer was stopped meanwhile.
    bool SleepUntil(std::chrono::steady_clock::time_point t);
    std::chrono::steady_clock::time_point epoch_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int id_ = 0;
    int nextId_ = 1;
    TTimerStats stats_;
};

class TManualClock : public TPlayerClock {
public:
    double Now() const override { return now_; }
    int StartTimer(double periodMs, TTimerCallback tick) override;
    bool KillTimer(int id) override;
    void Sleep(double ms) override { now_ += ms; }

    void Set(double ms) { now_ = ms; }
    bool Running() const { return id_ != 0; }
    double Period() const { return period_; }
    // Runs the timer callback once at the current time; kNever when no timer runs.
    double Tick();
    // The next `n` StartTimer calls fail, like a system out of timers.
    void RefuseStarts(int n) { refuse_ = n; }
    int TimersStarted() const { return started_; }

private:
    double now_ = 0;
    double period_ = 1;
    TTimerCallback tick_;
    int id_ = 0;
    int nextId_ = 1;
    int refuse_ = 0;
    int started_ = 0;
    bool inTick_ = false;
};

}  // namespace sonaro
