// The real timer thread: one at a time, and gone for good once killed.
#include <gtest/gtest.h>

#include <atomic>

#include "PlayerRig.h"

using namespace sonaro;

namespace {
// Waits up to two seconds for `done`; the tests never depend on how fast.
template <class F>
bool WaitFor(F done, int ms = 2000) {
    for (int i = 0; i < ms && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}
}  // namespace

TEST(SteadyClock, RunsOneTimerAndStopsItForGood) {
    TSteadyClock clock;
    std::atomic<int> ticks{0};
    std::atomic<int> selfKill{-1};
    std::atomic<int> id{0};  // the timer thread reads it
    id = clock.StartTimer(0.5, [&] {
        if (ticks.fetch_add(1) == 0) selfKill = clock.KillTimer(id.load()) ? 1 : 0;
        return kNever;
    });
    ASSERT_GT(id.load(), 0);
    EXPECT_EQ(clock.StartTimer(1, [] { return kNever; }), 0);
    ASSERT_TRUE(WaitFor([&] { return ticks.load() >= 3; }));
    EXPECT_EQ(selfKill.load(), 0);  // the callback can not join its own thread
    EXPECT_TRUE(clock.KillTimer(id.load()));
    const int after = ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), after);
    EXPECT_FALSE(clock.KillTimer(id.load()));
    EXPECT_EQ(clock.LastRunStats().Ticks, static_cast<uint64_t>(after));

    const int second = clock.StartTimer(1, [] { return kNever; });
    EXPECT_GT(second, 0);
    EXPECT_NE(second, id.load());
    EXPECT_TRUE(clock.KillTimer(second));
}

TEST(SteadyClock, WakesForTheWishBetweenPeriods) {
    TSteadyClock clock;
    std::atomic<int> ticks{0};
    // Five ticks a second apart would take five seconds; the wishes bring the
    // four after the first at once.
    int id = clock.StartTimer(1000, [&] {
        ticks.fetch_add(1);
        return clock.Now() + 1.0;
    });
    ASSERT_GT(id, 0);
    EXPECT_TRUE(WaitFor([&] { return ticks.load() >= 5; }, 3000));
    EXPECT_TRUE(clock.KillTimer(id));
}

TEST(SteadyClock, StopAndWaitLeavesTheSongAlone) {
    using namespace sonaro::test;
    std::vector<TEventTab> ev;
    for (int i = 0; i < 400; ++i) ev.push_back({i * 10, 0x90, 60, i % 2 ? 0 : 100});
    auto song = SongAt(ev, 96);
    TSteadyClock clock;
    TMessageQueue queue;
    auto player = std::make_unique<TPlayerHiden>(*song, clock, queue);
    auto rec = std::make_unique<TRecordingSink>(&clock);
    TRecordingSink* sink = rec.get();
    player->SetOutput(std::move(rec));
    player->HandleCommand(kCmdStart, 1 << 16 | 16);
    ASSERT_GT(player->PlayState(), 0);
    ASSERT_TRUE(WaitFor([&] { return sink->Count() > 60; }));
    player->StopAndWait();
    EXPECT_EQ(player->PlayState(), 0);
    const std::size_t n = sink->Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sink->Count(), n);
    // Closing while playing stops first instead of waiting for ever.
    player->HandleCommand(kCmdStart, 1 << 16 | 16);
    ASSERT_GT(player->PlayState(), 0);
    player.reset();
    song->Events.clear();
}
