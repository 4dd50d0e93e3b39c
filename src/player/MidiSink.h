// Where the player's MIDI goes: an output sink, the list of outputs the system
// offers, and a sink that records what it receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sonaro {

class TPlayerClock;

// Channel message packed as status + 256 x first data byte + 65536 x second.
constexpr uint32_t PackShort(int status, int d1, int d2 = 0) {
    return static_cast<uint32_t>(status & 0xFF) | static_cast<uint32_t>(d1 & 0x7F) << 8 |
           static_cast<uint32_t>(d2 & 0x7F) << 16;
}

// Bytes on the wire of a packed channel message: program change and channel
// pressure carry one data byte, the others two.
constexpr std::size_t ShortSize(uint32_t packed) {
    const uint32_t kind = packed & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
}

// A MIDI output. The player calls it from the main thread and from the timer
// thread, so an implementation serialises what its device needs serialised.
// A false result means the message did not reach the device; Error() then says
// why. Sending must never wait for long: the timer thread is waiting behind it.
class TMidiSink {
public:
    virtual ~TMidiSink() = default;
    virtual bool ShortMessage(uint32_t packed) = 0;
    // A whole system exclusive message, starting with 0xF0.
    virtual bool LongMessage(const uint8_t* data, std::size_t size) = 0;
    // Silences the device at the end of a run.
    virtual void Reset() = 0;
    virtual std::string Name() const = 0;
    virtual std::string Error() const { return {}; }
};

// The outputs of the system, in a fixed order.
struct TOutputEntry {
    std::string Name;
    std::string Error;  // set when the name could not be read
};

class TMidiDevices {
public:
    virtual ~TMidiDevices() = default;
    virtual std::vector<TOutputEntry> List() = 0;
    // Opens output `index` of the last List(), or the stand-in for the MIDI
    // mapper when index is -1. On failure returns null and sets `error`.
    virtual std::unique_ptr<TMidiSink> Open(int index, std::string& error) = 0;
};

// Keeps every message with the clock time it arrived at (0 without a clock).
class TRecordingSink : public TMidiSink {
public:
    struct Entry {
        double Time;
        std::vector<uint8_t> Bytes;
    };
    explicit TRecordingSink(const TPlayerClock* clock = nullptr, std::string name = "recorder")
        : clock_(clock), name_(std::move(name)) {}
    bool ShortMessage(uint32_t packed) override;
    bool LongMessage(const uint8_t* data, std::size_t size) override;
    void Reset() override;
    std::string Name() const override { return name_; }
    std::string Error() const override;

    std::vector<Entry> Take();
    std::size_t Count() const;
    int Resets() const;
    void Reserve(std::size_t n);
    // From now on every send fails with this text (an output that died).
    void Fail(std::string error);

private:
    bool Add(const uint8_t* data, std::size_t size);
    const TPlayerClock* clock_;
    std::string name_;
    mutable std::mutex mu_;
    std::vector<Entry> entries_;
    int resets_ = 0;
    std::string error_;
};

}  // namespace sonaro
