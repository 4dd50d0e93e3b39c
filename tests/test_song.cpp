#include <gtest/gtest.h>

#include "SmfBytes.h"

using namespace sonaro;
using namespace sonaro::test;

TEST(Song, FreshSongIsEmpty) {
    TGMidi2 song;
    EXPECT_FALSE(song.Loaded);
    EXPECT_EQ(song.Ppqn, 0xFFFF);
    EXPECT_EQ(song.Format, 0xFFFF);
    EXPECT_EQ(song.TrackCount, 0xFFFF);
    EXPECT_EQ(song.HeaderLength, -1);
    ASSERT_EQ(song.Log.size(), 1u);
    EXPECT_EQ(song.Log[0], std::string(38, '-'));
    EXPECT_FALSE(song.HasSnapshot());
    EXPECT_TRUE(song.Events.empty());
}

TEST(Song, MessageBlocksSitAtTheirPositions) {
    TGMidi2 song;
    ASSERT_EQ(song.FileMessages.size(), 90u);
    EXPECT_EQ(song.FileMessages[0], "RdzenClass");
    EXPECT_EQ(song.FileMessages[40], "MidiClass");
    EXPECT_EQ(song.FileMessages[70], "GM2Class");
    song.ApplyLanguage(kEnglish);
    EXPECT_EQ(song.FileMessages[0], "during opening the file unknown error occurred");
    EXPECT_EQ(song.FileMessages[29], "SInt");
    EXPECT_EQ(song.FileMessages[30], "RdzenClass");  // no text of its own
    EXPECT_EQ(song.FileMessages[40], "transposition was done - range: %s, channel: %d, notes from %d thru %d");
    EXPECT_EQ(song.FileMessages[65].substr(0, 20), "quantization was don");
    EXPECT_EQ(song.FileMessages[66], "MidiClass");
    song.ApplyLanguage(kPolish);
    EXPECT_NE(song.FileMessages[2], "the midi file was opened: ");
    EXPECT_EQ(song.FileMessages[29], "SInt");
}

TEST(Song, MessageWithFewerPlaceholdersIgnoresSurplus) {
    auto song = SongOf({{0, kEndOfTrack, 0}});
    // "the selective transpositions was done - range: %s, channel %d"
    EXPECT_EQ(song->Message(62, {song->SectionName(-1), int64_t{3}, int64_t{7}, int64_t{9}}),
              "the selective transpositions was done - range: SInt, channel 3");
}

TEST(MessageFormat, FillsAndNeverReadsMissingArguments) {
    struct Case {
        const char* fmt;
        std::vector<MessageArg> args;
        const char* want;
    } cases[] = {
        {"%d-%s", {int64_t{5}, std::string("x")}, "5-x"},
        {"%03.3d-%02.2d", {int64_t{7}, int64_t{2}}, "007-02"},
        {"100%% %d", {int64_t{1}}, "100% 1"},
        {"%d %d", {int64_t{1}}, "1 %d"},        // missing argument stays written
        {"%s", {int64_t{1}}, "%s"},             // wrong kind stays written
        {"%n %p %d", {int64_t{4}}, "%n %p 4"},  // unknown conversions are text
        {"tail %", {}, "tail %"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatMessage(c.fmt, c.args), c.want) << c.fmt;
}

TEST(Song, SnapshotRestoresRecordsAndResolutionOnce) {
    auto song = SongOf({{0, 0x90, 60, 100}, {480, 0x90, 60, 0}, {0, kEndOfTrack, 0}}, 480);
    auto before = Rows(song->Events);
    song->TakeSnapshot();
    EXPECT_TRUE(song->HasSnapshot());
    song->Events.erase(song->Events.begin());
    song->Ppqn = 960;
    song->RestoreSnapshot();
    EXPECT_EQ(Rows(song->Events), before);
    EXPECT_EQ(song->Ppqn, 480);
    EXPECT_FALSE(song->HasSnapshot());
    song->Events.erase(song->Events.begin());
    song->RestoreSnapshot();  // single use
    EXPECT_EQ(song->Events.size(), 2u);
}

TEST(Song, SnapshotOfUnloadedSongStaysEmpty) {
    TGMidi2 song;
    song.TakeSnapshot();
    EXPECT_FALSE(song.HasSnapshot());
}

TEST(Song, SectionNamesAndIndexes) {
    TGMidi2 song;
    song.ApplyLanguage(kEnglish);
    EXPECT_EQ(TRdzen::SectionIndex("Main A"), 0);
    EXPECT_EQ(TRdzen::SectionIndex("main a"), -1);
    EXPECT_EQ(TRdzen::SectionIndex("END_SEC"), 18);
    EXPECT_EQ(TRdzen::SectionIndex("Main A "), -1);
    EXPECT_EQ(song.SectionName(18), "END_SEC");
    EXPECT_EQ(song.SectionName(15), "Fill In AB");
    EXPECT_EQ(song.SectionName(19), "SInt");
    EXPECT_EQ(song.SectionName(-1), "SInt");
}

TEST(Song, MetaTextIsBytesAsStored) {
    auto song = SongOf({{0, kMetaLyric, 3, 0xB3, 'a', 0x0D}, {0, kMetaLyric, 5, 'a', 'b'}, {0, kEndOfTrack, 0}});
    EXPECT_EQ(song->MetaText(0), std::string("\xB3"
                                             "a\r"));
    EXPECT_EQ(song->MetaText(1), "ab");  // a count longer than the record reads only what is there
    EXPECT_EQ(song->MetaText(2), "");
    EXPECT_EQ(song->MetaText(-1), "");
    EXPECT_EQ(song->MetaText(3), "");
}

TEST(Song, NoteNames) {
    EXPECT_EQ(NoteName(0), "C-2");
    EXPECT_EQ(NoteName(60), "C3");
    EXPECT_EQ(NoteName(61), "C#3");
    EXPECT_EQ(NoteName(127), "G8");
    EXPECT_EQ(NoteName(23), "B-1");
}

TEST(Song, ResetEmptiesEverything) {
    auto song = Load(Smf(0, 1, 96, {Cat({{0, 0x90, 60, 1}, kEnd})}));
    ASSERT_TRUE(song->Loaded);
    song->TakeSnapshot();
    song->Reset();
    EXPECT_FALSE(song->Loaded);
    EXPECT_TRUE(song->Events.empty());
    EXPECT_TRUE(song->FileImage.empty());
    EXPECT_FALSE(song->HasSnapshot());
    EXPECT_EQ(song->Ppqn, 0xFFFF);
    EXPECT_EQ(song->Log.size(), 1u);
    EXPECT_EQ(song->FileName, "");
}

TEST(Song, IsChangedComparesWithTheTrackRead) {
    // Note off written as note on with velocity 0, no running status.
    Bytes body = Cat({{0x00, 0x90, 60, 100, 0x60, 0x90, 60, 0}, kEnd});
    auto song = Load(Smf(0, 1, 96, {body}));
    std::size_t lines = song->Log.size();
    EXPECT_FALSE(song->IsChanged());
    EXPECT_EQ(song->Log.size(), lines + 1);
    EXPECT_EQ(song->Log.back(), "encoding SMF0 completed successfully");
    song->Events[0][3] = 90;
    EXPECT_TRUE(song->IsChanged());

    // Running status and 0x80 note offs make the same song read as changed.
    auto other = Load(Smf(0, 1, 96, {Cat({{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0x40}, kEnd})}));
    EXPECT_TRUE(other->IsChanged());
}

TEST(Song, IsChangedPadsAStyleToAWholeBeat) {
    Bytes body = Cat({{0x00, 0x90, 60, 100}, Vlq(1000), {0x90, 60, 0}, kEnd});
    Bytes file = Cat({Smf(0, 1, 480, {body}), Chunk("CASM", {1, 2, 3})});
    auto song = Load(file);
    ASSERT_TRUE(song->StyleData);
    EXPECT_TRUE(song->IsChanged());
    EXPECT_EQ(song->Events.back()[0], 440);
    EXPECT_EQ(song->SongLength(), 1440);
}
