// The player engine on a hand-moved clock: what it sends, when, and what it posts.
#include <gtest/gtest.h>

#include "PlayerRig.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// Channel number past the last of 0..15. As the channel of StartAt it plays every channel, so the
// start notice carries 0xFFFF, while channel 2 in the solo test gives 1 << 2 = 4.
constexpr int32_t kAll = 16;
// Packs the start parameter as the bar in the high 16 bits and the channel in the low ones, since
// << binds tighter than |; StartAt(3) is 0x30010.
int32_t StartAt(int bar, int channel = kAll) {
    return bar << 16 | channel;
}
// Same packing as the parameter of a position notice: Position(5, 2) is 0x50002, bar 5 beat 2.
int32_t Position(int bar, int beat) {
    return bar << 16 | beat;
}
// Expected notice list of one entry, its first field 0 like every TNotice literal in these tests.
std::vector<TNotice> One(int code, int32_t param) {
    return {{0, code, param}};
}

// Notes on every beat of `bars` bars of 4/4, key 36 + bar, velocity = beat.
std::vector<TEventTab> BeatNotes(int bars, int32_t from = 0, int ppqn = 480) {
    std::vector<TEventTab> r;
    // The tick of each note is from + (beats before it) * ppqn. Bar 3 beat 1 at 480 gives (2 * 4 +
    // 0) * 480 = 3840 with key 39, so a note's key and velocity name its bar and beat.
    for (int bar = 1; bar <= bars; ++bar)
        for (int beat = 1; beat <= 4; ++beat)
            r.push_back({from + ((bar - 1) * 4 + beat - 1) * ppqn, 0x90, 36 + bar, beat});
    return r;
}

}  // namespace

// Expected output is the Silence() block sent before the song, then the song's bytes, then
// AllChannels(120) at the end. The lyric and marker meta records send no bytes.
TEST(Player, SendsEveryKindOfEventAsItsBytes) {
    PlayerRig rig(SongAt({
        {0, kSysEx, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0, 0xC1, 5},
        {0, 0xB1, 7, 100},
        {0, 0x91, 60, 100},
        Lyric(0, 'a'),
        {240, 0xA1, 60, 50},
        {240, 0xD1, 40},
        {240, 0xE1, 0, 64},
        {480, kMetaMarker, 1, 'x'},
        {480, 0x91, 60, 0},
        {480, 0xB1, 10, 300},  // a value beyond 7 bits must not turn into a status byte
    }));
    rig.Command(kCmdStart, StartAt(1));
    ASSERT_TRUE(rig.RunToStop());
    // System exclusive goes out as F0 plus its data bytes. The controller value 300 must arrive
    // masked to 300 & 0x7F = 44.
    EXPECT_EQ(rig.Sent(),
              Join({Silence(),
                    {"F0 7E 7F 09 01 F7", Msg(0xC1, 5), Msg(0xB1, 7, 100), Msg(0x91, 60, 100), Msg(0xA1, 60, 50),
                     Msg(0xD1, 40), Msg(0xE1, 0, 64), Msg(0x91, 60, 0), Msg(0xB1, 10, 300 & 0x7F)},
                    AllChannels(120)}));
    EXPECT_EQ(rig.Notices(kNotifyStarted), One(10, 0xFFFF));
    EXPECT_EQ(rig.Notices(kNotifyPosition), One(31, Position(1, 1)));
    // The lyric lies on tick 0, the start tick itself, so it is not counted as before the start
    // and the count is 0.
    EXPECT_EQ(rig.Notices(kNotifyLyricCount), One(33, 0));
    // The lyric itself is still posted once as it plays.
    EXPECT_EQ(rig.Notices(kNotifyLyric).size(), 1u);
    EXPECT_EQ(rig.Notices(kNotifyState), One(20, kStateStopped));
    EXPECT_FALSE(rig.clock.Running());
}

// Each case checks ms = ticks * tempo / ppqn / 1000, with tempo in microseconds per quarter. 480
// ticks at 500000 and 480 are 500 ms, and 96 ticks at 1000000 and 96 are 1000 ms. After the change
// at 960, tick 1440 falls at 1000 + 480 * 250000 / 480 / 1000 = 1250 ms. A tempo of 0 or a
// two-byte tempo record leaves 500 ms per quarter.
TEST(Player, EventsFallDueByTempoAndResolution) {
    struct Case {
        const char* name;
        uint16_t ppqn;
        std::vector<TEventTab> tempos;
        std::vector<int32_t> ticks;
        std::vector<double> ms;
    } cases[] = {
        {"no tempo: 120 bpm", 480, {}, {0, 480, 960}, {0, 500, 1000}},
        {"slow tempo, coarse resolution", 96, {Tempo(0, 1000000)}, {96, 192}, {1000, 2000}},
        {"tempo change", 480, {Tempo(0, 500000), Tempo(960, 250000)}, {480, 960, 1440}, {500, 1000, 1250}},
        {"tempo 0 is no tempo", 480, {Tempo(0, 0)}, {480}, {500}},
        {"a short tempo record is no tempo", 480, {{0, kMetaTempo, 2, 0x0F, 0x42}}, {480}, {500}},
    };
    for (Case& c : cases) {
        std::vector<TEventTab> ev = c.tempos;
        // Keys 60, 61 and so on make each note's message unique, so SentAt finds the send time of
        // note i.
        for (std::size_t i = 0; i < c.ticks.size(); ++i) ev.push_back({c.ticks[i], 0x90, int32_t(60 + i), 100});
        PlayerRig rig(SongAt(ev, c.ppqn));
        rig.Command(kCmdStart, StartAt(1));
        ASSERT_TRUE(rig.RunToStop()) << c.name;
        for (std::size_t i = 0; i < c.ms.size(); ++i) {
            double at = rig.SentAt(Msg(0x90, int(60 + i), 100));
            // The window is (ms, ms + 1]: even a tick-0 note is expected strictly after its
            // nominal time and at most 1 ms late.
            EXPECT_GT(at, c.ms[i]) << c.name << " event " << i;
            EXPECT_LE(at, c.ms[i] + 1) << c.name << " event " << i;
        }
    }
}

// Bar 5 begins at tick 7680 and holds nothing until 8400, 720 ticks in and so inside beat 2 (8160
// to 8399). Play starts at that beat, and the 240 ticks left at the bar-3 tempo of 250000 take 240
// * 250000 / 480 = 125 ms. In 6/8 a beat is 1440 / 6 = 240 ticks, so tick 1920 is bar 2 beat 3 and
// plays at once. Lyrics at ticks 0, 480 and 960 lie before bar 2; the one at 1920 does not.
TEST(Player, StartFindsTheBarWithItsTempoMeterAndLyrics) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        int bar;
        int32_t position;
        std::string first;  // first song message sent
        double at;          // its song time
        int32_t lyrics;
    } cases[] = {
        {"bar 3 of plain 4/4", BeatNotes(8), 3, Position(3, 1), Msg(0x90, 39, 1), 0, 0},
        {"bar 5 starts on beat 2 plus an eighth, at the tempo of bar 3",
         {Tempo(0, 500000), Tempo(3840, 250000), {3 * 1920, 0x90, 60, 1}, {4 * 1920 + 720, 0x90, 61, 1}},
         5,
         Position(5, 2),
         Msg(0x90, 61, 1),
         125,
         0},
        {"3/4 from the start",
         {Meter(0, 3, 2), {1440, 0x90, 60, 1}, {2880, 0x90, 61, 1}},
         2,
         Position(2, 1),
         Msg(0x90, 60, 1),
         0,
         0},
        {"6/8: bars of 1440 ticks, beats of 240",
         {Meter(0, 6, 3), {1440 + 480, 0x90, 60, 1}},
         2,
         Position(2, 3),
         Msg(0x90, 60, 1),
         0,
         0},
        {"a meter off the bar start is ignored",
         {Meter(1000, 3, 2), {1920, 0x90, 60, 1}},
         2,
         Position(2, 1),
         Msg(0x90, 60, 1),
         0,
         0},
        {"a meter of 0 beats is ignored",
         {Meter(0, 0, 2), {1920, 0x90, 60, 1}},
         2,
         Position(2, 1),
         Msg(0x90, 60, 1),
         0,
         0},
        {"a meter whose beat has no ticks is ignored",
         {Meter(0, 3, 40), {1920, 0x90, 60, 1}},
         2,
         Position(2, 1),
         Msg(0x90, 60, 1),
         0,
         0},
        {"lyrics before the bar are counted",
         {Lyric(0, 'a'), Lyric(480, 'b'), Lyric(960, 'c'), Lyric(1920, 'd'), {1920, 0x90, 60, 1}},
         2,
         Position(2, 1),
         Msg(0x90, 60, 1),
         0,
         3},
        {"bar 0 is the first record", BeatNotes(2), 0, Position(1, 1), Msg(0x90, 37, 1), 0, 0},
    };
    for (Case& c : cases) {
        PlayerRig rig(SongAt(c.events));
        rig.Command(kCmdStart, StartAt(c.bar));
        // Runs only 3 ms past the first song message, enough to see it and the notices of the
        // start.
        rig.RunUntil(c.at + 3);
        EXPECT_EQ(rig.Notices(kNotifyPosition), One(31, c.position)) << c.name;
        EXPECT_EQ(rig.Notices(kNotifyLyricCount), One(33, c.lyrics)) << c.name;
        std::vector<std::string> sent = rig.Sent();
        // Messages after the Silence() prefix belong to the song, so index Silence().size() is the
        // first of them.
        ASSERT_GT(sent.size(), Silence().size()) << c.name;
        EXPECT_EQ(sent[Silence().size()], c.first) << c.name;
        double at = rig.SentAt(c.first);
        EXPECT_GT(at, c.at) << c.name;
        EXPECT_LE(at, c.at + 1) << c.name;
    }
}

// Bar 9 of a two-bar song sends nothing of the song, and the reported position is bar 2 beat 4,
// the last note.
TEST(Player, StartBeyondTheSongStopsAtOnce) {
    PlayerRig rig(SongAt(BeatNotes(2)));
    rig.Command(kCmdStart, StartAt(9));
    // The stop must come within 5 ms of song time.
    ASSERT_TRUE(rig.RunToStop(5));
    EXPECT_EQ(rig.Sent(), Join({Silence(), AllChannels(120)}));
    // The position of the last record before the End of Track.
    EXPECT_EQ(rig.Notices(kNotifyPosition), One(31, Position(2, 4)));
    EXPECT_EQ(rig.Notices(kNotifyState), One(20, kStateStopped));
}

// Soloing channel 2 drops the notes of channels 0 and 9, while program changes and controllers of
// every channel still go out. The activity mask keeps bits 0, 2 and 9: 1 + 4 + 0x200 = 0x205.
TEST(Player, SoloChannelSendsOnlyItsNotesButEveryoneElsesControllers) {
    PlayerRig rig(SongAt({
        {0, 0xC0, 1},
        {0, 0xC2, 2},
        {0, 0xB9, 7, 90},
        {0, 0x90, 60, 100},
        {0, 0x92, 62, 100},
        {0, 0x99, 36, 100},
        {480, 0x90, 60, 0},
        {480, 0x92, 62, 0},
        {480, 0x99, 36, 0},
    }));
    rig.Command(kCmdStart, StartAt(1, 2));
    ASSERT_TRUE(rig.RunToStop());
    EXPECT_EQ(rig.Notices(kNotifyStarted), One(10, 4));
    EXPECT_EQ(rig.Sent(), Join({Silence(),
                                {Msg(0xC0, 1), Msg(0xC2, 2), Msg(0xB9, 7, 90), Msg(0x92, 62, 100), Msg(0x92, 62, 0)},
                                AllChannels(120)}));
    // Activity shows the notes of the silent channels too.
    std::vector<TNotice> activity = rig.Notices(kNotifyActivity);
    ASSERT_FALSE(activity.empty());
    EXPECT_EQ(activity.front().Param, 0x0205);
}

// Muting channel 9 sends its controller 123 at once, and the channels mask loses bit 9: 0xFFFF &
// ~0x200 = 0xFDFF. At tick 1440 the controller on 9 is sent and its note is not, yet activity
// still shows channel 9 with channel 0 as 0x201.
TEST(Player, MutingSilencesTheChannelAtOnceAndKeepsItsControllers) {
    PlayerRig rig(SongAt({
        {0, 0x99, 36, 100},
        {960, 0x99, 36, 0},
        {1440, 0xB9, 7, 80},
        {1440, 0x99, 38, 100},
        {1440, 0x90, 60, 100},
    }));
    rig.Command(kCmdStart, StartAt(1));
    rig.RunUntil(100);
    // Clears what was recorded so far, so the next checks see only what follows.
    rig.Forget();
    rig.Command(kCmdChannel, 9);  // high word 0: mute
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{Msg(0xB9, 123, 0)});
    EXPECT_EQ(rig.Notices(kNotifyChannels), One(11, 0xFFFF & ~(1 << 9)));
    // Channel 16 is outside 0..15, so no second channels notice follows.
    rig.Command(kCmdChannel, 16 | 1 << 16);  // no such channel
    EXPECT_EQ(rig.Notices(kNotifyChannels).size(), 1u);
    ASSERT_TRUE(rig.RunToStop());
    // Sent still holds the controller 123 from the mute, since nothing was forgotten after it.
    EXPECT_EQ(rig.Sent(), Join({{Msg(0xB9, 123, 0), Msg(0xB9, 7, 80), Msg(0x90, 60, 100)}, AllChannels(120)}));
    std::vector<TNotice> activity = rig.Notices(kNotifyActivity);
    ASSERT_FALSE(activity.empty());
    EXPECT_EQ(activity.front().Param, (1 << 9) | 1);

    // Enabled again, its notes sound again.
    PlayerRig again(SongAt({{0, 0x99, 36, 100}, {960, 0x99, 38, 100}}));
    again.Command(kCmdStart, StartAt(1));
    // Muted before any time passes, so the tick-0 note on channel 9 never goes out. Enabled again
    // at 500 ms, the note at tick 960 (1000 ms) does.
    again.Command(kCmdChannel, 9);
    again.RunUntil(500);
    again.Command(kCmdChannel, 9 | 1 << 16);
    ASSERT_TRUE(again.RunToStop());
    EXPECT_EQ(again.SentAt(Msg(0x99, 36, 100)), -1);
    EXPECT_GT(again.SentAt(Msg(0x99, 38, 100)), 1000);
}

TEST(Player, SilentPauseReleasesPedalsAndNotesAndResumeGoesOnWhereItWas) {
    // Both modes pause at 300 ms. With SilentPause the pause sends the Silence() block, without it
    // nothing, and PlayState is -1 while paused.
    for (bool silent : {true, false}) {
        PlayerRig rig(SongAt({{0, 0xB0, 64, 127}, {0, 0x90, 60, 100}, {960, 0x90, 62, 100}}));
        rig.player.SilentPause = silent;
        rig.Command(kCmdStart, StartAt(1));
        rig.RunUntil(300);
        rig.Forget();
        rig.Command(kCmdPause);
        EXPECT_EQ(rig.player.PlayState(), -1);
        EXPECT_EQ(rig.Notices(kNotifyState), One(20, kStatePaused));
        EXPECT_EQ(rig.Sent(), silent ? Silence() : std::vector<std::string>{});
        // 5000 ms of pause, during which nothing else is recorded.
        rig.RunUntil(5300);  // nothing plays while paused
        EXPECT_EQ(rig.Entries().size(), silent ? Silence().size() : 0u);
        rig.Command(kCmdResume);
        EXPECT_GT(rig.player.PlayState(), 0);
        EXPECT_EQ(rig.Notices(kNotifyState).back(), (TNotice{0, 20, kStateResumed}));
        ASSERT_TRUE(rig.RunToStop());
        // The note at tick 960 still comes at song time 1000 ms, because the 5000 ms of pause move
        // the time base, which ends near 1 + 5000.
        double at = rig.SentAt(Msg(0x90, 62, 100));
        EXPECT_GT(at, 1000) << silent;
        EXPECT_LE(at, 1001) << silent;
        EXPECT_NEAR(rig.player.TimeBase(), 1 + 5000, 1.0);
    }
}

// A stop while paused only stops: the state stays -1, no notice is posted and nothing is sent.
TEST(Player, StopWhilePausedDoesNothingButStopAndWaitStops) {
    PlayerRig rig(SongAt(BeatNotes(4)));
    rig.Command(kCmdStart, StartAt(1));
    rig.RunUntil(700);
    rig.Command(kCmdPause);
    rig.Forget();
    rig.Command(kCmdStop);
    EXPECT_EQ(rig.player.PlayState(), -1);
    EXPECT_TRUE(rig.notices.empty());
    EXPECT_TRUE(rig.Sent().empty());

    // StopAndWait then ends the paused run with a resumed notice, then a stopped notice, and sends
    // the AllChannels(120) block.
    rig.player.StopAndWait();
    rig.Drain();
    EXPECT_EQ(rig.player.PlayState(), 0);
    EXPECT_FALSE(rig.clock.Running());
    EXPECT_EQ(rig.Notices(kNotifyState), (std::vector<TNotice>{{0, 20, kStateResumed}, {0, 20, kStateStopped}}));
    EXPECT_EQ(rig.Sent(), AllChannels(120));
}

// RefuseStarts(1) makes the next timer start fail, so the resume leaves the run paused with only
// the paused notice. StopAndWait must still reach state 0 and a stopped notice although its own
// timer start is refused too.
TEST(Player, StopAndWaitStopsEvenWhenResumeFails) {
    PlayerRig rig(SongAt(BeatNotes(4)));
    rig.Command(kCmdStart, StartAt(1));
    rig.RunUntil(100);
    rig.Command(kCmdPause);
    rig.clock.RefuseStarts(1);
    rig.Command(kCmdResume);
    EXPECT_EQ(rig.player.PlayState(), -1);
    EXPECT_EQ(rig.Notices(kNotifyState), One(20, kStatePaused));
    rig.clock.RefuseStarts(1);
    rig.player.StopAndWait();
    rig.Drain();
    EXPECT_EQ(rig.player.PlayState(), 0);
    EXPECT_EQ(rig.Notices(kNotifyState).back(), (TNotice{0, 20, kStateStopped}));
}

// With the timer refused, start leaves state 0, posts nothing and sends nothing later.
TEST(Player, AStartWithoutATimerChangesNothing) {
    PlayerRig rig(SongAt(BeatNotes(1)));
    rig.clock.RefuseStarts(1);
    rig.Command(kCmdStart, StartAt(1));
    EXPECT_EQ(rig.player.PlayState(), 0);
    EXPECT_TRUE(rig.notices.empty());
    rig.RunUntil(100);
    EXPECT_TRUE(rig.Sent().empty());
}

// A second start during a run gives a new positive PlayState, and each start has started one
// timer, two in all. The new run reports bar 3.
TEST(Player, AStartDuringARunKeepsOneTimer) {
    PlayerRig rig(SongAt(BeatNotes(4)));
    rig.Command(kCmdStart, StartAt(1));
    rig.RunUntil(600);
    const int first = rig.player.PlayState();
    rig.Command(kCmdStart, StartAt(3));
    EXPECT_NE(rig.player.PlayState(), first);
    EXPECT_GT(rig.player.PlayState(), 0);
    EXPECT_EQ(rig.clock.TimersStarted(), 2);
    rig.Forget();
    rig.RunUntil(rig.clock.Now() + 3);
    EXPECT_EQ(rig.Notices(kNotifyPosition), One(31, Position(3, 1)));
}

// Start and jump both do nothing on an unloaded song or one of resolution 0: no state change,
// notice or timer.
TEST(Player, SongsWithoutALoadOrResolutionDoNotStart) {
    auto unloaded = SongAt(BeatNotes(1));
    unloaded->Loaded = false;
    auto noPpqn = SongAt(BeatNotes(1), 0);
    // Pointers to the two songs let each be moved into its own rig.
    for (auto* s : {&unloaded, &noPpqn}) {
        PlayerRig rig(std::move(*s));
        rig.Command(kCmdStart, StartAt(1));
        rig.Command(kCmdJump, 1);
        EXPECT_EQ(rig.player.PlayState(), 0);
        EXPECT_TRUE(rig.notices.empty());
        EXPECT_EQ(rig.clock.TimersStarted(), 0);
    }
}

// The speed command at 100 ms applies at the next beat, 500 ms, so notes 1 to 3 are fast: 250 ms
// doubled, 1000 ms halved. Normal is ordered at 100 + 500 + 3 * fast, 1350 or 3600 ms, and applies
// at the beat after, so from note 5 to 6 onward the distance is 500 again.
TEST(Player, SpeedChangesAtTheNextBeat) {
    struct Case {
        int command;
        double fast;  // note distance once the speed applies
    } cases[] = {{kCmdSpeedDouble, 250}, {kCmdSpeedHalf, 1000}};
    for (const Case& c : cases) {
        PlayerRig rig(SongAt(BeatNotes(4)));
        rig.Command(kCmdStart, StartAt(1));
        rig.RunUntil(100);
        rig.Command(c.command);
        rig.RunUntil(100 + 500 + 3 * c.fast);
        rig.Command(kCmdSpeedNormal);
        ASSERT_TRUE(rig.RunToStop());
        std::vector<double> at;
        // Key 37 + k / 4 and velocity k % 4 + 1 pick the bar and beat of note k, as BeatNotes
        // writes them.
        for (int k = 0; k < 16; ++k) at.push_back(rig.SentAt(Msg(0x90, 37 + k / 4, k % 4 + 1)));
        // Beat 1 to 2 at normal speed; the change waits for the first beat.
        EXPECT_NEAR(at[1] - at[0], 500, 2) << c.command;
        for (int k = 2; k <= 3; ++k) EXPECT_NEAR(at[k] - at[k - 1], c.fast, 2) << c.command << " note " << k;
        // Back to normal at the beat after the release.
        for (int k = 6; k < 16; ++k) EXPECT_NEAR(at[k] - at[k - 1], 500, 2) << c.command << " note " << k;
    }
}

TEST(Player, BeatsFollowTheMeterAndTheTempo) {
    // 6/8 at 600000 microseconds per quarter: an eighth beat of 300 ms; from
    // tick 1440 (bar 2) 300000: beats of 150 ms.
    PlayerRig rig(SongAt({Meter(0, 6, 3), Tempo(0, 600000), Tempo(1440, 300000), {2880, 0x90, 60, 100}}));
    rig.Command(kCmdStart, StartAt(1));
    ASSERT_TRUE(rig.RunToStop());
    std::vector<TNotice> beats = rig.Notices(kNotifyBeat);
    std::vector<TNotice> powers = rig.Notices(kNotifyBeatPower);
    // Bar 1: six beats in 1800 ms; bar 2: six beats in 900 ms.
    ASSERT_EQ(beats.size(), 12u);
    ASSERT_EQ(powers.size(), beats.size());
    // Each beat notice carries the meter's 6 beats per bar, and each power notice its power 3.
    for (const TNotice& b : beats) EXPECT_EQ(b.Param, 6);
    for (const TNotice& p : powers) EXPECT_EQ(p.Param, 3);
    // The first beat notice comes at 300 ms, the end of beat 1, and the 6th at 1800 ms ends bar 1.
    // The 7th follows 150 ms later at the new tempo, and the 11th comes 4 * 150 ms after that, at
    // 2550.
    const double base = rig.player.TimeBase();
    EXPECT_NEAR(beats[0].Time - base, 300, 1.5);
    EXPECT_NEAR(beats[5].Time - base, 1800, 1.5);
    EXPECT_NEAR(beats[6].Time - base, 1950, 1.5);
    EXPECT_NEAR(beats[10].Time - base, 2550, 1.5);
}

// The tempo is 500000 until bar 3, 250000 from tick 3840 to 9600 (bar 6), and 400000 after. Bars 3
// and 4 must be 1000 ms apart, four quarters at 250000, the tempo in force at bar 3. The 400000 of
// bar 10 would give 1600.
TEST(Player, JumpRestartsFromTheBarWithItsTempo) {
    std::vector<TEventTab> ev = {Tempo(0, 500000), Tempo(3840, 250000), Tempo(9600, 400000)};
    for (int bar = 1; bar <= 12; ++bar) ev.push_back({(bar - 1) * 1920, 0x90, 36 + bar, 100});
    PlayerRig rig(SongAt(ev));
    rig.Command(kCmdStart, StartAt(1));
    while (rig.SentAt(Msg(0x90, 46, 100)) < 0) rig.RunUntil(rig.clock.Now() + 1);  // bar 10
    rig.Forget();
    // Jump is to an absolute bar: from bar 10 to bar 3.
    rig.Command(kCmdJump, 3);
    rig.Command(kCmdJump, 7);  // a start is pending: ignored
    rig.RunUntil(rig.clock.Now() + 1200);
    std::vector<std::string> sent = rig.Sent();
    ASSERT_GE(sent.size(), Silence().size() + 2);
    // A jump first sends the Silence() block, 48 messages, then the bar's notes.
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 48), Silence());
    EXPECT_EQ(sent[48], Msg(0x90, 39, 100));
    EXPECT_EQ(sent[49], Msg(0x90, 40, 100));
    EXPECT_EQ(rig.Notices(kNotifyPosition), One(31, Position(3, 1)));
    EXPECT_NEAR(rig.SentAt(Msg(0x90, 40, 100)) - rig.SentAt(Msg(0x90, 39, 100)), 1000, 1.5);

    // Jump back before the first bar: from the start of the song.
    rig.Forget();
    // A bar before the first plays from the start: position bar 1 beat 1, with key 37 first after
    // the 48 messages of Silence().
    rig.Command(kCmdJump, -3);
    rig.RunUntil(rig.clock.Now() + 3);
    EXPECT_EQ(rig.Notices(kNotifyPosition), One(31, Position(1, 1)));
    EXPECT_EQ(rig.Sent().at(48), Msg(0x90, 37, 100));

    // While paused the jump waits for the resume.
    rig.Command(kCmdPause);
    rig.Forget();
    // While paused the jump sends nothing. It takes effect at the resume, which reports bar 2.
    rig.Command(kCmdJump, 2);
    EXPECT_TRUE(rig.Sent().empty());
    rig.Command(kCmdResume);
    rig.RunUntil(rig.clock.Now() + 3);
    EXPECT_EQ(rig.Notices(kNotifyPosition), One(31, Position(2, 1)));
}

// Tick 0 has note-ons on channels 0 and 3, giving 0x9, followed by one mask of 0. Tick 480 adds
// channel 5 as 0x20. The zero-velocity note at tick 100 adds no mask of its own.
TEST(Player, ActivityShowsNoteOnsOfTheTickAndOneEmptyMaskAfter) {
    PlayerRig rig(SongAt({{0, 0x90, 60, 100}, {0, 0x93, 60, 100}, {100, 0x90, 60, 0}, {480, 0x95, 60, 100}}));
    rig.Command(kCmdStart, StartAt(1));
    ASSERT_TRUE(rig.RunToStop());
    std::vector<int32_t> masks;
    for (const TNotice& n : rig.Notices(kNotifyActivity)) masks.push_back(n.Param);
    EXPECT_EQ(masks, (std::vector<int32_t>{0x9, 0, 0x20}));  // the run ends with the last note
}

// A delta of 0x0FFFFFFF ticks at 1 microsecond per quarter and 480 is about 268435455 / 480 =
// 559240 microseconds, or 559 ms, inside 600. At resolution 1 a 1/32 beat has no ticks; four ticks
// are four quarters, 2000 ms, inside 2100. The huge power leaves 480 ticks at the default tempo,
// 500 ms.
TEST(Player, MalformedSongsPlayToTheirEnd) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        uint16_t ppqn;
        double within;  // ms
    } cases[] = {
        {"only the End of Track", {}, 480, 5},
        {"tempo of one microsecond and a far delta", {Tempo(0, 1), {0x0FFFFFFF, 0x90, 60, 1}}, 480, 600},
        {"tempo of one microsecond in 6/8: no beat length", {Meter(0, 6, 3), Tempo(0, 1), {960, 0x90, 1, 1}}, 480, 5},
        {"huge denominator power", {Meter(0, 4, 200), {480, 0x90, 60, 1}}, 480, 600},
        {"beat of no ticks at resolution 1", {Meter(0, 4, 5), {4, 0x90, 60, 1}}, 1, 2100},
        {"short note record", {{0, 0x90, 60}}, 480, 5},
        {"short meta records", {{0, kMetaTimeSig, 1, 3}, {0, kMetaTempo, 0}, {0, kMetaLyric, 0}}, 480, 5},
        {"system exclusive longer than its record", {{0, kSysEx, 100, 0x41, 0x10}}, 480, 5},
        {"system exclusive of negative length", {{0, kSysEx, -5}}, 480, 5},
    };
    for (Case& c : cases) {
        PlayerRig rig(SongAt(c.events, c.ppqn));
        rig.Command(kCmdStart, StartAt(1));
        EXPECT_TRUE(rig.RunToStop(c.within)) << c.name;
        EXPECT_EQ(rig.Notices(kNotifyState).back(), (TNotice{0, 20, kStateStopped})) << c.name;
    }
    // A sysex that declares 100 bytes but holds two sends F0 41 10 only, and one of negative
    // length sends nothing.
    PlayerRig sysex(SongAt({{0, kSysEx, 100, 0x41, 0x10}, {0, kSysEx, -5}}));
    sysex.Command(kCmdStart, StartAt(1));
    sysex.RunToStop(10);
    EXPECT_EQ(sysex.Sent(), Join({Silence(), {"F0 41 10"}, AllChannels(120)}));

    // A negative delta plays at once instead of waiting.
    auto song = SongOf({{0, 0x90, 60, 1}, {480, 0x90, 61, 1}, {-480, 0x90, 62, 1}, {0, kEndOfTrack, 0}});
    // Here the first field is a delta and the End of Track is listed. The -480 delta puts key 62
    // within 1 ms of key 61.
    PlayerRig back(std::move(song));
    back.Command(kCmdStart, StartAt(1));
    ASSERT_TRUE(back.RunToStop(600));
    EXPECT_NEAR(back.SentAt(Msg(0x90, 62, 1)), back.SentAt(Msg(0x90, 61, 1)), 1.0);
}

// Failing the sink mid-run ends it with state 0 and a stopped notice. The error text after a fixed
// prefix is both logged on the song and shown.
TEST(Player, ADeadOutputStopsTheRunWithAMessage) {
    PlayerRig rig(SongAt(BeatNotes(4)));
    rig.Command(kCmdStart, StartAt(1));
    rig.RunUntil(700);
    rig.sink->Fail("cable pulled");
    rig.RunUntil(1700);
    EXPECT_EQ(rig.player.PlayState(), 0);
    EXPECT_EQ(rig.Notices(kNotifyState).back(), (TNotice{0, 20, kStateStopped}));
    EXPECT_EQ(rig.song->Log.back(), "The MIDI output stopped working: cable pulled");
    EXPECT_EQ(rig.shown, std::vector<std::string>{"The MIDI output stopped working: cable pulled"});
}

namespace {

// Device list for OpenOutput. Opened keeps the index passed to Open, or -2 if Open was never
// called, and lists counts List calls. A nonempty openError makes Open fail with that text.
class FakeDevices : public TMidiDevices {
public:
    std::vector<TOutputEntry> entries;
    std::string openError;
    int opened = -2;
    int lists = 0;
    std::vector<TOutputEntry> List() override {
        ++lists;
        return entries;
    }
    std::unique_ptr<TMidiSink> Open(int index, std::string& error) override {
        opened = index;
        if (!openError.empty()) {
            error = openError;
            return nullptr;
        }
        // A negative index opens the mapper.
        std::string name = index < 0 ? "mapper" : entries[static_cast<std::size_t>(index)].Name;
        return std::make_unique<TRecordingSink>(nullptr, name);
    }
};

}  // namespace

// Names match exactly, case included, and without a match index -1, the mapper, is opened. An
// entry with an error text is logged and skipped but keeps its index, so XG is 1. An empty list
// opens nothing (-2) and shows a notice in the language chosen by LanguageBase, 2000 or 4000. A
// failing open shows and logs the error with a prefix and leaves no output name.
TEST(Player, OpenOutputTakesTheExactNameElseTheMapper) {
    struct Case {
        const char* name;
        std::vector<TOutputEntry> entries;
        std::string wanted;
        std::string openError;
        int lang;
        int opened;
        std::string output;
        std::vector<std::string> shown;
        std::vector<std::string> log;
    } cases[] = {
        {"exact match", {{"XG", ""}, {"Pa1000", ""}}, "Pa1000", "", 2000, 1, "Pa1000", {}, {}},
        {"case matters", {{"pa1000", ""}}, "Pa1000", "", 2000, -1, "mapper", {}, {}},
        {"no such device", {{"Pa1000", ""}}, "XG", "", 2000, -1, "mapper", {}, {}},
        {"unreadable device is logged and skipped",
         {{"", "the device is busy"}, {"XG", ""}},
         "XG",
         "",
         2000,
         1,
         "XG",
         {},
         {"the device is busy"}},
        {"no device at all", {}, "XG", "", 2000, -2, "", {"No MIDI instrument"}, {}},
        {"opening fails",
         {{"XG", ""}},
         "XG",
         "device in use",
         2000,
         0,
         "",
         {"The MIDI output could not be opened: device in use"},
         {"The MIDI output could not be opened: device in use"}},
        {"in German", {}, "XG", "", 4000, -2, "", {"Kein MIDI-Instrument"}, {}},
    };
    for (Case& c : cases) {
        PlayerRig rig(SongAt({}));
        // OpenOutput leaves an already open output alone, so any output the rig holds is closed
        // first.
        rig.player.CloseOutput();
        rig.player.LanguageBase = c.lang;
        // Only log lines added by this OpenOutput are compared.
        const std::size_t logBefore = rig.song->Log.size();
        FakeDevices dev;
        dev.entries = c.entries;
        dev.openError = c.openError;
        rig.player.OpenOutput(c.wanted, dev);
        EXPECT_EQ(dev.opened, c.opened) << c.name;
        EXPECT_EQ(rig.player.OutputName(), c.output) << c.name;
        EXPECT_EQ(rig.shown, c.shown) << c.name;
        EXPECT_EQ(std::vector<std::string>(rig.song->Log.begin() + static_cast<std::ptrdiff_t>(logBefore),
                                           rig.song->Log.end()),
                  c.log)
            << c.name;
        // A second call leaves an open output alone.
        if (rig.player.HasOutput()) {
            // With an output open, the second call does not list devices again, so lists stays 1.
            rig.player.OpenOutput("Pa1000", dev);
            EXPECT_EQ(dev.lists, 1) << c.name;
        }
    }
}

// A queue of 4 takes four posts, refuses the fifth and counts it as dropped. Pops come in post
// order, an empty queue pops false, and once drained it takes posts again.
TEST(PlayerQueue, KeepsOrderAndRefusesWhenFull) {
    TMessageQueue q(4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.Post({PlayerNotify, i, i * 10}));
    EXPECT_FALSE(q.Post({PlayerNotify, 9, 0}));
    EXPECT_EQ(q.Dropped(), 1u);
    TPlayerMessage m;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(q.Pop(m));
        EXPECT_EQ(m.Code, i);
        EXPECT_EQ(m.Param, i * 10);
    }
    EXPECT_FALSE(q.Pop(m));
    EXPECT_TRUE(q.Post({PlayerCommand, 20, 0}));
}
