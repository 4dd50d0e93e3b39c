// The player into a JACK MIDI port of a private dummy server, recorded on the
// other side by an RtMidi input: shared by the JACK tests and the benchmark
// that times the same playback.
#pragma once

#include <RtMidi.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "JackServer.h"
#include "PlayerRig.h"
#include "SystemOutputs.h"

namespace sonaro::test {

struct Received {
    double Time;
    std::vector<uint8_t> Bytes;
};

// An RtMidi input on JACK that keeps every message with the player's clock.
class Receiver {
public:
    explicit Receiver(const TPlayerClock& clock) : clock_(clock), in_(RtMidi::UNIX_JACK, "sonaro-test-in") {
        in_.ignoreTypes(false, true, true);
        in_.setCallback(&Receiver::OnMessage, this);
        in_.openVirtualPort("in");
    }
    std::vector<Received> Take() {
        std::lock_guard<std::mutex> lock(mu_);
        return got_;
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mu_);
        return got_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mu_);
        got_.clear();
    }

private:
    static void OnMessage(double, std::vector<unsigned char>* m, void* self) {
        auto* r = static_cast<Receiver*>(self);
        const double t = r->clock_.Now();
        std::lock_guard<std::mutex> lock(r->mu_);
        r->got_.push_back({t, std::vector<uint8_t>(m->begin(), m->end())});
    }
    const TPlayerClock& clock_;
    RtMidiIn in_;
    std::mutex mu_;
    std::vector<Received> got_;
};

constexpr const char* kJackPort = "sonaro-test-in:in";

// Runs the window side: posted commands go back to the player.
inline void Pump(TMessageQueue& queue, TPlayerHiden& player) {
    TPlayerMessage m;
    while (queue.Pop(m))
        if (m.Msg == PlayerCommand) player.HandleCommand(m.Code, m.Param);
}

template <class F>
bool WaitFor(F done, int ms) {
    for (int i = 0; i < ms && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Four channels of notes, controllers, bends and a system exclusive message,
// with a tempo change half way: two seconds of song.
inline std::unique_ptr<TGMidi2> MixedSong() {
    std::vector<TEventTab> ev = {Tempo(0, 500000), {0, kSysEx, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}};
    for (int ch = 0; ch < 4; ++ch) ev.push_back({0, 0xC0 | ch, 10 * ch});
    ev.push_back(Tempo(960, 400000));
    for (int i = 0; i < 16; ++i) {
        const int t = i * 120, ch = i % 4, key = 60 + i % 12;
        ev.push_back({t, 0x90 | ch, key, 100});
        ev.push_back({t + 60, 0x90 | ch, key, 0});
        if (i % 4 == 1) ev.push_back({t + 30, 0xB1, 7, 60 + i});
        if (i % 3 == 2) ev.push_back({t + 90, 0xE2, 0, 64 + i});
    }
    return SongAt(ev);
}

// What must arrive from a start at bar 1, and when (ms of song time from the
// ticks and the tempo): the silence of the start, then the song's messages.
inline std::vector<std::pair<double, std::string>> ExpectedMessages(const TGMidi2& song) {
    std::vector<std::pair<double, std::string>> expected;
    for (const std::string& m : Silence()) expected.push_back({0, m});
    double ms = 0, usPerTick = 500000.0 / song.Ppqn;
    for (const TEventTab& e : song.Events) {
        ms += e.Delta() * usPerTick / 1000;
        const int32_t c = e.Code();
        if (c == kMetaTempo) usPerTick = static_cast<double>(TempoFromBytes(e[3], e[4], e[5])) / song.Ppqn;
        if (c == kSysEx) expected.push_back({ms, "F0 7E 7F 09 01 F7"});
        if (c >= 0x90 && c <= 0xBF) expected.push_back({ms, Msg(c, e[2], e[3])});
        if (c >= 0xC0 && c <= 0xCF) expected.push_back({ms, Msg(c, e[2])});
        if (c >= 0xE0 && c <= 0xEF) expected.push_back({ms, Msg(c, e[2], e[3])});
    }
    return expected;
}

// Plays `song` from bar 1 to its end into the receiver's port and closes the
// output; false when it did not start or end. `base` is the player's time of
// tick 0 on the clock.
inline bool PlayThrough(TGMidi2& song, TPlayerClock& clock, TSystemOutputs& outputs, double& base) {
    TMessageQueue queue;
    TPlayerHiden player(song, clock, queue);
    player.OpenOutput(kJackPort, outputs);
    if (player.OutputName() != kJackPort) return false;
    player.HandleCommand(kCmdStart, 1 << 16 | 16);
    if (player.PlayState() <= 0) return false;
    const bool ended = WaitFor(
        [&] {
            Pump(queue, player);
            return player.PlayState() == 0;
        },
        10000);
    base = player.TimeBase();
    player.CloseOutput();
    return ended;
}

}  // namespace sonaro::test
