// The messages between the windows and the player: commands posted to the
// player and notifications posted by it, and the queue that carries them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace sonaro {

// Window message numbers (WM_USER + 100 and WM_USER + 102).
constexpr int PlayerCommand = 1124;
constexpr int PlayerNotify = 1126;

// PlayerCommand codes (wParam).
enum PlayerCommandCode : int {
    kCmdStart = 10,    // lParam: low word channel (16+ = all), high word bar
    kCmdChannel = 11,  // lParam: low word channel, high word 1 enable / 0 mute
    kCmdStop = 20,
    kCmdPause = 30,
    kCmdResume = 40,
    kCmdSpeedHalf = 50,
    kCmdSpeedNormal = 60,
    kCmdSpeedDouble = 70,
    kCmdJump = 80,  // lParam: bar
};

// PlayerNotify codes (wParam).
enum PlayerNotifyCode : int {
    kNotifyStarted = 10,     // channel mask
    kNotifyChannels = 11,    // channel mask
    kNotifyActivity = 15,    // note-on mask of the timer tick
    kNotifyState = 20,       // 0 stopped, 1 paused, 2 resumed
    kNotifyBeat = 29,        // numerator
    kNotifyBeatPower = 30,   // denominator power
    kNotifyPosition = 31,    // bar << 16 | beat
    kNotifyLyric = 32,       // 0
    kNotifyLyricCount = 33,  // lyrics before the start
};

enum PlayerStateParam : int { kStateStopped = 0, kStatePaused = 1, kStateResumed = 2 };

struct TPlayerMessage {
    int Msg = 0;  // PlayerCommand or PlayerNotify
    int Code = 0;
    int32_t Param = 0;
};

// Where the player posts its messages. Post never blocks and never waits for
// the receiver; it returns false when the message could not be queued.
class TPlayerChannel {
public:
    virtual ~TPlayerChannel() = default;
    virtual bool Post(const TPlayerMessage& m) noexcept = 0;
};

// A bounded queue safe for any number of posting and reading threads, without
// locks: the timer thread posts while the main thread reads. A full queue
// refuses the message instead of waiting.
class TMessageQueue : public TPlayerChannel {
public:
    explicit TMessageQueue(std::size_t capacity = 8192);
    bool Post(const TPlayerMessage& m) noexcept override;
    bool Pop(TPlayerMessage& m) noexcept;
    // Messages refused because the queue was full.
    std::size_t Dropped() const noexcept { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Slot {
        std::atomic<std::size_t> seq;
        TPlayerMessage msg;
    };
    std::unique_ptr<Slot[]> slots_;
    std::size_t mask_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
    std::atomic<std::size_t> dropped_{0};
};

}  // namespace sonaro
