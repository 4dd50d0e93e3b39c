// The player through RtMidi into a JACK MIDI port of a private dummy server,
// recorded on the other side by an RtMidi input.
#include <RtMidi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "JackServer.h"
#include "PlayerRig.h"
#include "SystemOutputs.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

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

constexpr const char* kPort = "sonaro-test-in:in";

// Runs the window side: posted commands go back to the player.
void Pump(TMessageQueue& queue, TPlayerHiden& player) {
    TPlayerMessage m;
    while (queue.Pop(m))
        if (m.Msg == PlayerCommand) player.HandleCommand(m.Code, m.Param);
}

template <class F>
bool WaitFor(F done, int ms) {
    for (int i = 0; i < ms && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

}  // namespace

TEST(JackPlayback, EveryMessageArrivesWithinTwoMilliseconds) {
    JackServer jack;
    std::string why;
    if (FindProgram("jackd").empty()) GTEST_SKIP() << "jackd is not installed (Debian package jackd2)";
    // 32 frames at 48 kHz: the server takes the messages every 0.67 ms.
    ASSERT_TRUE(jack.Start(32, why)) << why;
    FavourThreadsCreatedFromHere();

    // Four channels of notes, controllers, bends and a system exclusive
    // message, with a tempo change half way.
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
    auto song = SongAt(ev);

    // What must arrive, and when: song time from the ticks and the tempo.
    std::vector<std::pair<double, std::string>> expected;
    for (const std::string& m : Silence()) expected.push_back({0, m});
    {
        double ms = 0, usPerTick = 500000.0 / 480;
        for (const TEventTab& e : song->Events) {
            ms += e.Delta() * usPerTick / 1000;
            const int32_t c = e.Code();
            if (c == kMetaTempo) usPerTick = (e[3] << 16 | e[4] << 8 | e[5]) / 480.0;
            if (c == kSysEx) expected.push_back({ms, "F0 7E 7F 09 01 F7"});
            if (c >= 0x90 && c <= 0xBF) expected.push_back({ms, Msg(c, e[2], e[3])});
            if (c >= 0xC0 && c <= 0xCF) expected.push_back({ms, Msg(c, e[2])});
            if (c >= 0xE0 && c <= 0xEF) expected.push_back({ms, Msg(c, e[2], e[3])});
        }
    }

    TSteadyClock clock;
    Receiver receiver(clock);
    TSystemOutputs outputs;
    std::vector<TOutputEntry> ports = outputs.List();
    ASSERT_TRUE(std::any_of(ports.begin(), ports.end(), [](const TOutputEntry& e) { return e.Name == kPort; }));

    // Every run must bring every message. The timing is that of ordinary
    // threads on a machine that may be busy with other work: a run that a
    // stall of the machine made late is played again, up to three runs.
    std::string lateOnes;
    for (int run = 1; run <= 3; ++run) {
        receiver.Clear();
        TMessageQueue queue;
        TPlayerHiden player(*song, clock, queue);
        player.OpenOutput(kPort, outputs);
        ASSERT_EQ(player.OutputName(), kPort) << (song->Log.empty() ? "" : song->Log.back());
        player.HandleCommand(kCmdStart, 1 << 16 | 16);
        ASSERT_GT(player.PlayState(), 0);
        ASSERT_TRUE(WaitFor(
            [&] {
                Pump(queue, player);
                return player.PlayState() == 0;
            },
            10000));
        const double base = player.TimeBase();
        player.CloseOutput();
        const std::size_t total = expected.size() + 16 + 64;  // the stop's All Sound Off and the closing reset
        ASSERT_TRUE(WaitFor([&] { return receiver.Count() >= total; }, 2000)) << receiver.Count() << " of " << total;

        std::vector<Received> got = receiver.Take();
        ASSERT_EQ(got.size(), total);
        std::vector<double> late;
        lateOnes.clear();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(Hex(got[i].Bytes), expected[i].second) << "message " << i;
            const double l = got[i].Time - (base + expected[i].first);
            late.push_back(l);
            if (l < 0 || l > 2.0)
                lateOnes += "message " + std::to_string(i) + " due at " + std::to_string(expected[i].first) +
                            " ms arrived " + std::to_string(l) + " ms late\n";
        }
        for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(Hex(got[expected.size() + i].Bytes), AllChannels(120)[i]);
        std::sort(late.begin(), late.end());
        std::printf("run %d, lateness over JACK: min %.3f ms, median %.3f ms, max %.3f ms\n", run, late.front(),
                    late[late.size() / 2], late.back());
        if (lateOnes.empty()) break;
    }
    EXPECT_EQ(lateOnes, "");
}

TEST(JackPlayback, AServerThatDiesEndsThePlaybackWithAMessage) {
    JackServer jack;
    std::string why;
    if (FindProgram("jackd").empty()) GTEST_SKIP() << "jackd is not installed (Debian package jackd2)";
    ASSERT_TRUE(jack.Start(256, why)) << why;

    std::vector<TEventTab> ev;
    for (int i = 0; i < 4000; ++i) ev.push_back({i * 5, 0x90 | (i % 16), 60, i % 2 ? 0 : 100});
    auto song = SongAt(ev, 96);  // ten messages every 26 ms, for a minute

    TSteadyClock clock;
    auto receiver = std::make_unique<Receiver>(clock);
    TSystemOutputs outputs;
    outputs.List();
    TMessageQueue queue;
    TPlayerHiden player(*song, clock, queue);
    std::vector<std::string> shown;
    player.ShowMessage = [&](const std::string& m) { shown.push_back(m); };
    player.OpenOutput(kPort, outputs);
    ASSERT_EQ(player.OutputName(), kPort);
    player.HandleCommand(kCmdStart, 1 << 16 | 16);
    ASSERT_TRUE(WaitFor([&] { return receiver->Count() > 60; }, 5000));

    jack.Kill(SIGTERM);
    ASSERT_TRUE(WaitFor(
        [&] {
            Pump(queue, player);
            return player.PlayState() == 0;
        },
        5000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The MIDI output stopped working: the JACK server has shut down");
    EXPECT_EQ(song->Log.back(), shown[0]);
    player.CloseOutput();
    EXPECT_FALSE(player.HasOutput());
    receiver.reset();
}
