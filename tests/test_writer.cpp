/*
 * Tests for writing songs. They cover encoding one event list into standard MIDI file track bytes,
 * saving a loaded song to disk and reading it back, and mapping system errors to save-failure
 * reasons. SongOf builds a song straight from event records, Load parses file bytes, and
 * EncodeTrack fills WorkBuffer, which SaveToFile relies on. A save must either replace the target
 * completely or leave it as it was, and leave no temporary file in the folder. FilesIn is how the
 * tests check the second part.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FileIO.h"
#include "SmfBytes.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Fixture with an empty folder per test, named after the run's random seed and the test name.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("sonaro-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Counts every entry in the folder, so a leftover temporary file or subfolder shows up as an
    // extra count.
    std::size_t FilesIn() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    fs::path dir;
};

}  // namespace

// Each event gets its own status byte, as the repeated 0x90 shows. The delta 200 becomes the
// variable-length bytes 0x81 0x48, because 1*128 + 72 = 200. Meta events are written as 0xFF,
// type, length and data.
TEST(Encoder, WritesEveryKindWithoutRunningStatus) {
    auto song = SongOf({{0, 0x90, 60, 100},
                        {200, 0x90, 60, 0},
                        {0, 0xC1, 5},
                        {0, 0xE2, 0, 64},
                        {0, 0xF0, 3, 0x43, 0x10, 0xF7},
                        {0, kMetaLyric, 2, 'l', 'a'},
                        {0, kEndOfTrack, 0}});
    // The second argument is the index of the last record to encode, inclusive.
    song->EncodeTrack(song->Events, static_cast<int>(song->Events.size()) - 1);
    EXPECT_EQ(song->WorkBuffer,
              (Bytes{0x00, 0x90, 60, 100,  0x81, 0x48, 0x90, 60,   0,    0x00, 0xC1, 5,   0x00, 0xE2, 0,    64,
                     0x00, 0xF0, 3,  0x43, 0x10, 0xF7, 0x00, 0xFF, 0x05, 2,    'l',  'a', 0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(song->Log.back(), "encoding SMF0 completed successfully");
    EXPECT_TRUE(song->Loaded);
}

// Any one bad record empties the whole buffer, even though the record before it is valid, and
// marks the song not loaded.
TEST(Encoder, UnwritableValuesStopIt) {
    struct Case {
        const char* name;
        TEventTab record;
    } cases[] = {
        {"negative delta", {-1, 0x90, 60, 1}},
        {"negative length", {0, kMetaText, -2, 'a'}},
        {"delta beyond four bytes", {kMaxDelta + 1, 0x90, 60, 1}},
    };
    for (const Case& c : cases) {
        auto song = SongOf({{0, 0x90, 60, 1}, c.record, {0, kEndOfTrack, 0}});
        song->EncodeTrack(song->Events, 2);
        EXPECT_TRUE(song->WorkBuffer.empty()) << c.name;
        EXPECT_FALSE(song->Loaded) << c.name;
        EXPECT_EQ(song->Log.back(), "error: SMF0 encoder - negative value DetaTime or Event length") << c.name;
    }
}

// The record with status 0x00 writes no bytes, but its delta of 20 is added to the next one, which
// gives 25.
TEST(Encoder, RecordWithoutMessageKeepsItsTimeForTheNext) {
    auto song = SongOf({{10, 0x90, 60, 1}, {20, 0x00, 1}, {5, 0x90, 60, 0}, {0, kEndOfTrack, 0}});
    song->EncodeTrack(song->Events, 3);
    EXPECT_EQ(song->WorkBuffer, (Bytes{10, 0x90, 60, 1, 25, 0x90, 60, 0, 0, 0xFF, 0x2F, 0}));
}

TEST(Encoder, LastIndexLimitsTheList) {
    auto song = SongOf({{0, 0xC0, 1}, {0, 0xC0, 2}, {0, kEndOfTrack, 0}});
    song->EncodeTrack(song->Events, 0);
    EXPECT_EQ(song->WorkBuffer, (Bytes{0, 0xC0, 1}));
    // An index past the end is clamped to the list, giving all three records: 3 + 3 + 4 = 10
    // bytes.
    song->EncodeTrack(song->Events, 99);
    EXPECT_EQ(song->WorkBuffer.size(), 10u);
}

TEST_F(TempDir, SavedFileLoadsBackIntoTheSameEvents) {
    Bytes conductor = Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd});
    // 0x83 0x60 is the delta 3*128 + 96 = 480, one quarter note at 480 ticks.
    Bytes notes = Cat({{0x00, 0x91, 60, 100}, {0x83, 0x60, 0x81, 60, 0x40}, {0x00, 0xF0, 0x02, 0x7E, 0xF7}, kEnd});
    // Two tracks in format 1 are saved as format 0 with one track, as the header check below
    // shows. The events must still read back the same.
    auto song = Load(Smf(1, 2, 480, {conductor, notes}));
    ASSERT_TRUE(song->Loaded);
    fs::path out = dir / "out.mid";
    ASSERT_TRUE(song->SaveToFile(out.string()));
    EXPECT_EQ(song->Log.back(), "the midi file was saved successfully");
    EXPECT_FALSE(song->IsChanged());

    Bytes file = ReadFile(out);
    ASSERT_GE(file.size(), 22u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 14), Header(0, 1, 480));
    auto again = Load(file);
    EXPECT_EQ(Rows(again->Events), Rows(song->Events));
    // Reloading the saved file adds exactly two log lines, which this count pins.
    EXPECT_EQ(again->Log.size(), 2u);
    // Only out.mid is in the folder, so no temporary file is left behind.
    EXPECT_EQ(FilesIn(), 1u);
}

TEST_F(TempDir, StyleKeepsItsChunksByteForByte) {
    Bytes body =
        Cat({{0, 0xFF, 0x06, 6, 'M', 'a', 'i', 'n', ' ', 'A'}, {0, 0x99, 36, 100}, {0x83, 0x60, 0x99, 36, 0}, kEnd});
    Bytes casm = {'C', 'S', 'E', 'G', 0, 0, 0, 2, 0xAA, 0xBB};
    Bytes otsc = {0x01, 0x02, 0x03};
    Bytes fnrc = {0x7F, 0x00};
    // The chunks after the track are kept as raw bytes and written back unchanged. Loading under a
    // .sty name is what sets StyleData.
    auto song = Load(Cat({Smf(0, 1, 480, {body}), Chunk("CASM", casm), Chunk("OTSc", otsc), Chunk("FNRc", fnrc)}));
    fs::path out = dir / "style.sty";
    ASSERT_TRUE(song->SaveToFile(out.string()));
    auto again = Load(ReadFile(out), "style.sty");
    EXPECT_TRUE(again->StyleData);
    EXPECT_EQ(again->CasmChunk, casm);
    EXPECT_EQ(again->OtscChunk, otsc);
    EXPECT_EQ(again->FnrcChunk, fnrc);
    EXPECT_EQ(Rows(again->Events), Rows(song->Events));
    EXPECT_EQ(again->Log.back(), "the style file was opened: style.sty");
}

TEST_F(TempDir, FailedSaveLeavesTheOldFile) {
    Bytes old = {'o', 'l', 'd'};
    fs::path target = dir / "song.mid";
    WriteFile(target, old);

    // A song the encoder refuses is not written.
    auto bad = SongOf({{-5, 0x90, 60, 1}, {0, kEndOfTrack, 0}});
    // The encoder refuses the negative delta before anything is written, so the old bytes stay.
    EXPECT_FALSE(bad->SaveToFile(target.string()));
    EXPECT_EQ(bad->Log.back(), "the file is corrupted, file was not saved");
    EXPECT_EQ(ReadFile(target), old);

    // A target that can not be written.
    auto good = SongOf({{0, 0x90, 60, 1}, {0, kEndOfTrack, 0}});
    // A missing parent folder and a target that is a directory both fail. SaveFailure tells them
    // apart, and the directory survives.
    EXPECT_FALSE(good->SaveToFile((dir / "missing" / "x.mid").string()));
    EXPECT_EQ(good->Log.back(), "no access to the file, file was not saved");
    EXPECT_EQ(good->SaveFailure, IoReason::NoFolder);
    fs::create_directory(dir / "folder.mid");
    EXPECT_FALSE(good->SaveToFile((dir / "folder.mid").string()));
    EXPECT_EQ(good->Log.back(), "no access to the file, file was not saved");
    EXPECT_EQ(good->SaveFailure, IoReason::Other);
    EXPECT_TRUE(fs::is_directory(dir / "folder.mid"));

    EXPECT_EQ(ReadFile(target), old);
    // The two entries are song.mid and the folder.mid directory.
    EXPECT_EQ(FilesIn(), 2u);  // no temporary file left behind

    ASSERT_TRUE(good->SaveToFile(target.string()));
    // A successful save resets SaveFailure to None.
    EXPECT_EQ(good->SaveFailure, IoReason::None);
    EXPECT_NE(ReadFile(target), old);
    EXPECT_EQ(FilesIn(), 2u);
}

// The system's reasons the user can act on, told apart.
TEST(Writer, FailureReasonsFromTheSystemsErrors) {
    // Several errors collapse into one reason: permission, read-only file system and access all
    // give NoPermission. Errors not listed give Other, and 0 gives None.
    const std::pair<int, IoReason> cases[] = {{EACCES, IoReason::NoPermission}, {EPERM, IoReason::NoPermission},
                                              {EROFS, IoReason::NoPermission},  {ENOENT, IoReason::NoFolder},
                                              {ENOTDIR, IoReason::NoFolder},    {ENOSPC, IoReason::DiskFull},
                                              {EIO, IoReason::Other},           {0, IoReason::None}};
    for (const auto& [error, reason] : cases) EXPECT_EQ(IoReasonOf(error), reason) << error;
}

TEST(Writer, UnloadedSongIsNotSaved) {
    // A default-built song is not loaded, so SaveToFile refuses it without creating the file.
    TGMidi2 song;
    EXPECT_FALSE(song.SaveToFile((fs::temp_directory_path() / "sonaro-never.mid").string()));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "sonaro-never.mid"));
}
