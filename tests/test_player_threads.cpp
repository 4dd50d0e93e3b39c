// The player's timer thread and the window on one song: values written inside
// records while the song plays, and the hold that keeps the list's structure
// still while a player plays or pauses.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "PlayerRig.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

TEventTab MetaText(int32_t at, int32_t code, const std::string& bytes) {
    TEventTab e{at, code, static_cast<int32_t>(bytes.size())};
    for (char c : bytes) e.push_back(static_cast<uint8_t>(c));
    return e;
}

constexpr int kSteps = 320;  // a step every 3 ticks: about a second at 120 bpm
const TEventTab kSysExRecord{0, kSysEx, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// Notes, texts and lyrics in code page 1250 with accents and line marks,
// system exclusive, tempo and meter records. `processed`: as TextToLyric and
// then RemoveDiacritics leave them.
std::vector<TEventTab> TextSong(bool processed) {
    std::vector<TEventTab> r;
    for (int i = 0; i < kSteps; ++i) {
        const int32_t at = i * 3;
        const int32_t key = 40 + i % 40, code = 0x90 | (i % 4);
        r.push_back({at, code, key, 100});
        r.push_back({at + 2, code, key, 0});
        if (i % 8 == 0)
            r.push_back(processed ? MetaText(at, kMetaLyric, "Zazolc\rgesla\r")
                                  : MetaText(at, kMetaText, "Za\xBF\xF3\xB3\xE6/g\xEA\x9Cl\xB9\\"));
        if (i % 8 == 4) r.push_back(MetaText(at, kMetaLyric, processed ? "lodz/" : "\xB3\xF3\x64\x9F/"));
        if (i % 32 == 16) r.push_back(MetaText(at, kMetaMarker, processed ? "Srodlo" : "\x8Cr\xF3\x64\xB3o"));
        if (i % 32 == 0) {
            TEventTab s = kSysExRecord;
            s[0] = at;
            r.push_back(s);
        }
        if (i % 64 == 0) {
            r.push_back(Tempo(at, 500000));
            r.push_back(Meter(at, 4, 2));
        }
    }
    return r;
}

// The messages a run of `song` sends between the silence at its start and the
// All Sound Off at its end.
std::vector<std::string> SongMessages(const TRdzen& song) {
    std::vector<std::string> r;
    for (const TEventTab& e : song.Events) {
        if (IsChannelCode(e.Code()))
            r.push_back(Msg(e[1], e[2], e[3]));
        else if (e.Code() == kSysEx)
            r.push_back(Hex({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    }
    return r;
}

}  // namespace

TEST(PlayerThreads, TextToolsRunWhileTheSongPlaysOnTheRealClock) {
    auto song = SongAt(TextSong(false));
    const std::vector<TEventTab> loaded = song->Events;
    const auto expected = SongAt(TextSong(true));
    int lyricRecords = 0, textRecords = 0;
    for (const TEventTab& e : loaded) {
        lyricRecords += e.Code() == kMetaLyric;
        textRecords += e.Code() == kMetaText;
    }

    TSteadyClock clock;
    TMessageQueue queue;
    TPlayerHiden player(*song, clock, queue);
    auto recorder = std::make_unique<TRecordingSink>(&clock);
    TRecordingSink* sink = recorder.get();
    player.SetOutput(std::move(recorder));
    player.HandleCommand(kCmdStart, 1 << 16 | 16);
    ASSERT_GT(player.PlayState(), 0);

    // The window's loop: the text tools again and again on the playing song,
    // each time after putting the loaded values back in place, and the
    // player's commands and notices in between.
    int passes = 0, lyrics = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (player.PlayState() != 0 && std::chrono::steady_clock::now() < limit) {
        for (std::size_t i = 0; i < loaded.size(); ++i)
            for (std::size_t k = 0; k < loaded[i].size(); ++k)
                if (song->Events[i][k] != loaded[i][k]) StoreRelaxed(song->Events[i], k, loaded[i][k]);
        song->TextToLyric();
        song->RemoveDiacritics();
        ++passes;
        TPlayerMessage m;
        while (queue.Pop(m)) {
            if (m.Msg == PlayerCommand)
                player.HandleCommand(m.Code, m.Param);
            else if (m.Code == kNotifyLyric)
                ++lyrics;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(player.PlayState(), 0) << "the song did not end within 30 s";
    EXPECT_GE(passes, 2);
    EXPECT_FALSE(song->PlaybackRunning());

    // The last pass left what one pass on a still song leaves.
    EXPECT_EQ(Rows(song->Events), Rows(expected->Events));
    // Every record went out once, in order, untouched by the writes.
    std::vector<std::string> sent;
    for (const TRecordingSink::Entry& e : sink->Take()) sent.push_back(Hex(e.Bytes));
    EXPECT_EQ(sent, Join({Silence(), SongMessages(*expected), AllChannels(120)}));
    // A text is a lyric when the timer meets it or not, so the lyrics shown lie
    // between the song's lyrics and its lyrics and texts together.
    ASSERT_EQ(queue.Dropped(), 0u);
    EXPECT_GE(lyrics, lyricRecords);
    EXPECT_LE(lyrics, lyricRecords + textRecords);
}

TEST(PlaybackHold, CountsEachPlayerThatPlaysOrPausesOnce) {
    PlayerRig rig(SongAt({{0, 0x90, 60, 100}, {960, 0x90, 60, 0}}));
    TGMidi2& song = *rig.song;
    auto holds = [&song] { return song.PlaybackHolds.load(); };
    EXPECT_EQ(holds(), 0);
    rig.Command(kCmdStart, 1 << 16 | 16);
    EXPECT_EQ(holds(), 1);
    rig.Command(kCmdStart, 1 << 16 | 16);  // a restart during the run
    EXPECT_EQ(holds(), 1);
    rig.Command(kCmdPause);
    EXPECT_EQ(holds(), 1);
    EXPECT_TRUE(song.PlaybackRunning());
    rig.Command(kCmdResume);
    EXPECT_EQ(holds(), 1);

    // A second player on the same song counts apart.
    TManualClock clock;
    TMessageQueue queue;
    {
        TPlayerHiden other(song, clock, queue);
        other.SetOutput(std::make_unique<TRecordingSink>(&clock));
        other.HandleCommand(kCmdStart, 1 << 16 | 16);
        EXPECT_EQ(holds(), 2);
        other.HandleCommand(kCmdPause, 0);
        EXPECT_EQ(holds(), 2);
    }  // closing it stops it
    EXPECT_EQ(holds(), 1);

    // The end of the song lets go.
    ASSERT_TRUE(rig.RunToStop());
    EXPECT_EQ(holds(), 0);
    // As do StopAndWait from a pause and a start the clock refuses.
    rig.Command(kCmdStart, 1 << 16 | 16);
    rig.Command(kCmdPause);
    rig.player.StopAndWait();
    EXPECT_EQ(holds(), 0);
    rig.clock.RefuseStarts(1);
    rig.Command(kCmdStart, 1 << 16 | 16);
    EXPECT_EQ(rig.player.PlayState(), 0);
    EXPECT_EQ(holds(), 0);
}

// Death tests fork, which ThreadSanitizer does not follow; the assertions
// exist only in debug builds.
#if !defined(NDEBUG) && !defined(__SANITIZE_THREAD__)
TEST(PlaybackHoldDeathTest, StructuralEditsStopTheProgramWhilePlayingOrPaused) {
    const std::pair<const char*, std::function<void(TGMidi2&)>> edits[] = {
        {"InsertAfter",
         [](TGMidi2& s) {
             s.InsertAfter(0, 0x90, {61, 1});
         }},
        {"InsertBefore",
         [](TGMidi2& s) {
             s.InsertBefore(1, 0x90, {61, 1});
         }},
        {"DeleteEvent", [](TGMidi2& s) { s.DeleteEvent(0); }},
        {"DeleteNote", [](TGMidi2& s) { s.DeleteNote(0); }},
        {"MoveEvent", [](TGMidi2& s) { s.MoveEvent(0, 10); }},
        {"MergeEvents",
         [](TGMidi2& s) {
             s.MergeEvents({{0, 0x90, 62, 1}}, 0, 0);
         }},
        {"ChangeResolution", [](TGMidi2& s) { s.ChangeResolution(960); }},
        {"RestoreSnapshot", [](TGMidi2& s) { s.RestoreSnapshot(); }},
        {"FormatLyrics", [](TGMidi2& s) { s.FormatLyrics(0); }},
        {"CorrectGateTimes", [](TGMidi2& s) { s.CorrectGateTimes(); }},
        {"RemoveDuplicateNotes", [](TGMidi2& s) { s.RemoveDuplicateNotes(); }},
        {"Reset", [](TGMidi2& s) { s.Reset(); }},  // last: the run below ends with it
    };
    for (bool paused : {false, true}) {
        PlayerRig rig(SongAt({{0, 0x90, 60, 100}, Lyric(0, 'a'), {960, 0x90, 60, 0}}));
        rig.song->TakeSnapshot();
        rig.Command(kCmdStart, 1 << 16 | 16);
        rig.RunUntil(10);
        if (paused) rig.Command(kCmdPause);
        for (const auto& [name, edit] : edits)
            EXPECT_DEATH(edit(*rig.song), "structure changes while a player holds it") << name << " paused " << paused;
        // Values written in place are allowed.
        rig.song->TextToLyric();
        rig.song->RemoveDiacritics();
        rig.player.StopAndWait();
        for (const auto& [name, edit] : edits) edit(*rig.song);
        EXPECT_TRUE(rig.song->Events.empty()) << "every edit ran, up to the Reset";
    }
}
#endif
