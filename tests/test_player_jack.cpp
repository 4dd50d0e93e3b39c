// The player through RtMidi into a JACK MIDI port of a private dummy server,
// recorded on the other side by an RtMidi input.
#include <gtest/gtest.h>

#include <algorithm>

#include "JackRig.h"

using namespace sonaro;
using namespace sonaro::test;

// Every message arrives, whole and in the song's order, then the stop's All
// Sound Off. How late they arrive is timed by sonaro-bench-jack: on a busy
// machine a bound on it would fail for reasons of the machine, not the player.
TEST(JackPlayback, EveryMessageArrivesWholeAndInOrder) {
    JackServer jack;
    std::string why;
    if (FindProgram("jackd").empty()) GTEST_SKIP() << "jackd is not installed (Debian package jackd2)";
    // 32 frames at 48 kHz: the server takes the messages every 0.67 ms.
    ASSERT_TRUE(jack.Start(32, why)) << why;

    auto song = MixedSong();
    const std::vector<std::pair<double, std::string>> expected = ExpectedMessages(*song);

    TSteadyClock clock;
    Receiver receiver(clock);
    TSystemOutputs outputs;
    std::vector<TOutputEntry> ports = outputs.List();
    ASSERT_TRUE(std::any_of(ports.begin(), ports.end(), [](const TOutputEntry& e) { return e.Name == kJackPort; }));

    double base = 0;
    ASSERT_TRUE(PlayThrough(*song, clock, outputs, base)) << (song->Log.empty() ? "" : song->Log.back());
    const std::size_t total = expected.size() + 16 + 64;  // the stop's All Sound Off and the closing reset
    ASSERT_TRUE(WaitFor([&] { return receiver.Count() >= total; }, 2000)) << receiver.Count() << " of " << total;

    std::vector<Received> got = receiver.Take();
    ASSERT_EQ(got.size(), total);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Hex(got[i].Bytes), expected[i].second) << "message " << i;
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(Hex(got[expected.size() + i].Bytes), AllChannels(120)[i]);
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
    player.OpenOutput(kJackPort, outputs);
    ASSERT_EQ(player.OutputName(), kJackPort);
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
