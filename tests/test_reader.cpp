/*
 * Tests the MIDI file reader. Load builds a song from byte images assembled with Smf, Chunk,
 * Header and Cat, and the tests check the merged event list, the header fields, the log lines, the
 * kept style chunks and the loss report. ParseTrack is also called on bare track bodies to pin
 * down its result codes, how many records it keeps, how it cuts lengths and how it caps deltas. A
 * successful open logs a line of hyphens, then the "opened" line, then any warning line.
 */
#include <gtest/gtest.h>

#include "SmfBytes.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {
// Separator that opens the log of every load, as the first test expects.
const std::string kHyphens(38, '-');
const std::string kBadData = "the midi track contains unknown or incorrect data";
// Last warning line whenever tracks are damaged, cut short or differ in number from the header's
// count.
const std::string kConverter = "converter SMF to MTrk, errors occurred in the tracks";
}  // namespace

// The first column of each row is the delta from the previous record. The note off 0x80 with
// velocity 64 comes back as a 0x90 note with velocity 0, and the End of Track is expected with
// delta 0 even though the file gives it 0x20.
TEST(Reader, Format0TrackBecomesTheEventList) {
    Bytes body = Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},  // tempo
                      {0x00, 0xC0, 5},
                      {0x00, 0x90, 60, 100},
                      {0x60, 0x80, 60, 64},  // note off with release velocity
                      {0x10, 0xB0, 7, 100},
                      {0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7},
                      {0x20, 0xFF, 0x2F, 0x00}});
    auto song = Load(Smf(0, 1, 96, {body}), "song.mid");
    ASSERT_TRUE(song->Loaded);
    EXPECT_EQ(song->Format, 0);
    EXPECT_EQ(song->TrackCount, 1);
    EXPECT_EQ(song->Ppqn, 96);
    EXPECT_EQ(song->HeaderLength, 6);
    EXPECT_EQ(Rows(song->Events), (std::vector<std::vector<int32_t>>{{0, kMetaTempo, 3, 0x07, 0xA1, 0x20},
                                                                     {0, 0xC0, 5},
                                                                     {0, 0x90, 60, 100},
                                                                     {0x60, 0x90, 60, 0},
                                                                     {0x10, 0xB0, 7, 100},
                                                                     {0, 0xF0, 3, 0x43, 0x10, 0xF7},
                                                                     {0, kEndOfTrack, 0}}));
    EXPECT_EQ(song->Log, (std::vector<std::string>{kHyphens, "the midi file was opened: song.mid"}));
    // FileImage is the track body alone, without its MTrk tag and length.
    EXPECT_EQ(song->FileImage, body);
}

// Both tracks start at tick 0, yet the second track's note is listed before the first track's meta
// records. The two End of Track records become one at the end.
TEST(Reader, LaterTrackComesFirstAtTheSameTick) {
    Bytes conductor = Cat({{0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8}, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd});
    Bytes notes = Cat({{0x00, 0x91, 60, 100}, {0x60, 0x91, 60, 0}, kEnd});
    auto song = Load(Smf(1, 2, 96, {conductor, notes}));
    EXPECT_EQ(Rows(song->Events), (std::vector<std::vector<int32_t>>{{0, 0x91, 60, 100},
                                                                     {0, kMetaTimeSig, 4, 4, 2, 24, 8},
                                                                     {0, kMetaTempo, 3, 0x07, 0xA1, 0x20},
                                                                     {0x60, 0x91, 60, 0},
                                                                     {0, kEndOfTrack, 0}}));
    // Two lines mean no warning: a clean file logs only the separator and the opened line.
    EXPECT_EQ(song->Log.size(), 2u);
}

// The meta between the two notes does not clear running status, so the bare 62 90 takes status
// 0x90.
TEST(Reader, RunningStatusContinuesAcrossMeta) {
    Bytes body = Cat({{0x00, 0x90, 60, 100}, {0x00, 0xFF, 0x01, 0x01, 'x'}, {0x10, 62, 90}, kEnd});
    auto song = Load(Smf(0, 1, 96, {body}));
    ASSERT_EQ(song->Events.size(), 4u);
    EXPECT_EQ(Rows(song->Events)[2], (std::vector<int32_t>{0x10, 0x90, 62, 90}));
}

// `records` counts what ParseTrack keeps, without the End of Track. A single byte after the end is
// tolerated but two are not. Bad data discards even the events read before it, while a track that
// ends inside a delta keeps its program change.
TEST(Reader, TrackResultCodes) {
    struct Case {
        const char* name;
        Bytes body;
        int code;
        std::size_t records;
    } cases[] = {
        {"regular end", Cat({{0, 0x90, 60, 1}, kEnd}), kTrackGood, 1},
        {"one byte after end", Cat({{0, 0x90, 60, 1}, kEnd, {0x00}}), kTrackGood, 1},
        {"two bytes after end", Cat({{0, 0x90, 60, 1}, kEnd, {0x00, 0x00}}), kTrackDataAfterEnd, 1},
        {"end with length 1", {0, 0x90, 60, 1, 0, 0xFF, 0x2F, 0x01}, kTrackEndNotEmpty, 1},
        {"no end", {0, 0x90, 60, 1, 0, 0x90, 61, 1}, kTrackNoEnd, 2},
        {"first event running status", {0, 60, 1, 0, 0xFF, 0x2F, 0}, kTrackBadData, 0},
        {"status F7", {0, 0x90, 60, 1, 0, 0xF7, 0, 0xFF, 0x2F, 0}, kTrackBadData, 0},
        {"status F8", {0, 0x90, 60, 1, 0, 0xF8, 0, 0xFF, 0x2F, 0}, kTrackBadData, 0},
        {"note cut off by the end", {0, 0xC0, 1, 0, 0x90, 60}, kTrackBadData, 0},
        {"ends inside a delta", {0, 0xC0, 1, 0x81}, kTrackNoEnd, 1},
        {"meta type missing", {0, 0xC0, 1, 0, 0xFF}, kTrackBadData, 0},
    };
    TGMidi2 song;
    for (const Case& c : cases) {
        std::vector<TEventTab> records;
        // ParseTrack fills the vector it is given; it is declared fresh for each case.
        EXPECT_EQ(song.ParseTrack(c.body, records), c.code) << c.name;
        EXPECT_EQ(records.size(), c.records) << c.name;
    }
}

// Claimed lengths are cut to the bytes that are left: the 100 becomes 3 and the 50 becomes 2. Row
// 0 of the second call is the lyric, so each call replaces the earlier records instead of
// appending to them.
TEST(Reader, LengthsBeyondTheTrackAreCut) {
    TGMidi2 song;
    std::vector<TEventTab> records;
    // A system exclusive that claims 100 bytes, and a meta that claims 50.
    EXPECT_EQ(song.ParseTrack(Bytes{0, 0xF0, 100, 0x43, 0x10, 0xF7}, records), kTrackNoEnd);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Rows(records)[0], (std::vector<int32_t>{0, 0xF0, 3, 0x43, 0x10, 0xF7}));
    EXPECT_EQ(song.ParseTrack(Bytes{0, 0xFF, 0x05, 50, 'l', 'a'}, records), kTrackNoEnd);
    EXPECT_EQ(Rows(records)[0], (std::vector<int32_t>{0, kMetaLyric, 2, 'l', 'a'}));
}

TEST(Reader, LongQuantitiesKeepTheirLow28Bits) {
    TGMidi2 song;
    std::vector<TEventTab> records;
    // Five bytes: 0x81 0x80 0x80 0x80 0x01 = 2^28 + 1 -> 1.
    song.ParseTrack(Bytes{0x81, 0x80, 0x80, 0x80, 0x01, 0xC0, 5, 0x00, 0xFF, 0x2F, 0x00}, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][0], 1);
    // Ticks stop growing at the largest delta a track can hold.
    Bytes body;
    // FF FF FF 7F is 2^28−1, the largest four-byte quantity. Twenty of them add up to about 5.4
    // billion, which is beyond int32.
    for (int i = 0; i < 20; ++i) body = Cat({body, {0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1}});
    song.ParseTrack(body, records);
    ASSERT_EQ(records.size(), 20u);
    EXPECT_EQ(records.back()[0], kMaxDelta);
}

// The second track hits status F8 and the third has no End of Track. Their reasons are joined with
// "\r\n" in track order, and the converter line comes last.
TEST(Reader, DamagedTracksAreReportedInOneLine) {
    Bytes good = Cat({{0, 0x90, 60, 1}, kEnd});
    Bytes bad = Cat({{0, 0x91, 60, 1}, {0, 0xF8}, kEnd});
    Bytes noEnd = {0, 0x92, 60, 1, 0, 0x92, 60, 0};
    auto song = Load(Smf(1, 3, 96, {good, bad, noEnd}));
    ASSERT_TRUE(song->Loaded);
    ASSERT_EQ(song->Log.size(), 3u);
    EXPECT_EQ(song->Log[2], kBadData + "\r\n" + "lack the marker end of track\r\n" + kConverter);
    // The bad track is dropped; the unfinished one keeps its records.
    EXPECT_EQ(Rows(song->Events), (std::vector<std::vector<int32_t>>{
                                      {0, 0x92, 60, 1}, {0, 0x92, 60, 0}, {0, 0x90, 60, 1}, {0, kEndOfTrack, 0}}));
}

// Three chunks for two declared tracks adds the converter line. A header declaring zero tracks
// still loads both tracks, as two notes and one End of Track. A damaged extra chunk after the one
// declared track adds no line.
TEST(Reader, TrackCountMismatchAddsTheConverterLine) {
    Bytes t = Cat({{0, 0x90, 60, 1}, kEnd});
    auto more = Load(Smf(1, 2, 96, {t, t, t}));
    ASSERT_EQ(more->Log.size(), 3u);
    EXPECT_EQ(more->Log[2], kConverter);
    auto zero = Load(Smf(1, 0, 96, {t, t}));
    EXPECT_TRUE(zero->Loaded);
    EXPECT_EQ(zero->Events.size(), 3u);
    EXPECT_EQ(zero->Log.back(), kConverter);
    auto extraDamaged = Load(Cat({Smf(1, 1, 96, {t}), Chunk("MTrk", {0, 1})}));
    EXPECT_EQ(extraDamaged->Log.size(), 2u);  // clean tracks = declared tracks
}

// The outer chunk claims more bytes than the file holds. The complete MTrk inside it is still
// read, and the log reports the corrupted track.
TEST(Reader, ShortTrackChunkIsScannedInside) {
    // The chunk declares 200 bytes; inside it a complete track follows.
    Bytes inner = Chunk("MTrk", Cat({{0, 0x90, 64, 1}, kEnd}));
    Bytes file = Cat({Header(1, 2, 96), {'M', 'T', 'r', 'k', 0, 0, 0, 200}, inner});
    auto song = Load(file);
    ASSERT_TRUE(song->Loaded);
    EXPECT_EQ(song->Events.size(), 2u);
    EXPECT_EQ(song->Log.back(), "track of the file is corrupted\r\n" + kConverter);
}

// The CASM, OTSc and FNRc chunks after the track are kept apart, byte for byte. StyleData is set,
// and the .sty name selects the style log line. The four events are the meta 06, two notes and the
// End of Track.
TEST(Reader, StyleFile) {
    Bytes body = Cat({{0, 0xFF, 0x06, 6, 'M', 'a', 'i', 'n', ' ', 'A'}, {0, 0x99, 36, 100}, {0x60, 0x99, 36, 0}, kEnd});
    Bytes file =
        Cat({Smf(0, 1, 480, {body}), Chunk("CASM", {1, 2, 3, 4}), Chunk("OTSc", {5, 6}), Chunk("FNRc", {7, 8})});
    auto song = Load(file, "pop.sty");
    ASSERT_TRUE(song->Loaded);
    EXPECT_TRUE(song->StyleData);
    EXPECT_EQ(song->CasmChunk, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(song->OtscChunk, (Bytes{5, 6}));
    EXPECT_EQ(song->FnrcChunk, (Bytes{7, 8}));
    EXPECT_EQ(song->Log.back(), "the style file was opened: pop.sty");
    EXPECT_EQ(song->FileImage, body);
    EXPECT_EQ(song->Events.size(), 4u);
}

// OTSc declares 0x100 bytes but carries 8, so the chunk is discarded and the file counts as a
// plain MIDI file under Load's default name.
TEST(Reader, StyleChunkShorterThanDeclaredIsDropped) {
    Bytes body = Cat({{0, 0x90, 60, 1}, kEnd});
    Bytes file = Cat({Smf(0, 1, 96, {body}), {'O', 'T', 'S', 'c', 0, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8}});
    auto song = Load(file);
    EXPECT_TRUE(song->Loaded);
    EXPECT_FALSE(song->StyleData);
    EXPECT_TRUE(song->OtscChunk.empty());
    EXPECT_EQ(song->Log.back(), "the midi file was opened: test.mid");
}

// Each refusal leaves no events and exactly two log lines: the separator and the reason.
TEST(Reader, RefusedFiles) {
    Bytes track = Chunk("MTrk", Cat({{0, 0x90, 60, 1}, kEnd}));
    struct Case {
        const char* name;
        Bytes file;
        std::string message;
    } cases[] = {
        {"empty", {}, "incompatible file"},
        {"not a midi file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 1, 2}, "incompatible file"},
        {"header only tag", {'M', 'T', 'h', 'd', 0, 0}, "the file is corrupted"},
        {"header length reaches the end", Cat({{'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 96}, track}),
         "the file is corrupted"},
        {"format 2", Cat({Header(2, 1, 96), track}), "unsupported file format"},
        {"nothing after the header", Header(0, 1, 96), "the file is corrupted"},
        {"eight bytes after the header", Cat({Header(0, 1, 96), {1, 2, 3, 4, 5, 6, 7, 8}}),
         "the midi file without of  midi track"},
        {"no track chunk", Cat({Header(0, 1, 96), Chunk("XTRA", {1, 2, 3, 4, 5, 6})}),
         "the midi file without of  midi track"},
    };
    for (const Case& c : cases) {
        auto song = Load(c.file);
        EXPECT_FALSE(song->Loaded) << c.name;
        EXPECT_TRUE(song->Events.empty()) << c.name;
        ASSERT_EQ(song->Log.size(), 2u) << c.name;
        EXPECT_EQ(song->Log[1], c.message) << c.name;
    }
}

// FileName keeps only the last part of the path. Opening a directory gives the same message as a
// missing file.
TEST(Reader, UnopenableFile) {
    TGMidi2 song;
    song.ApplyLanguage(kEnglish);
    song.LoadFromFile("/nonexistent/folder/x.mid");
    EXPECT_FALSE(song.Loaded);
    EXPECT_EQ(song.FileName, "x.mid");
    EXPECT_EQ(song.Log.back(), "no access to the file");
    song.LoadFromFile("/");
    EXPECT_EQ(song.Log.back(), "no access to the file");
}

// MThd with length 10 carries four extra bytes after ppqn. They are skipped, and HeaderLength
// reports 10.
TEST(Reader, LongerHeaderIsSkippedAndHugeLengthsAreSafe) {
    Bytes track = Chunk("MTrk", Cat({{0, 0x90, 60, 1}, kEnd}));
    Bytes longHeader = Cat({Chunk("MThd", {0, 0, 0, 1, 0, 96, 9, 9, 9, 9}), track});
    auto song = Load(longHeader);
    EXPECT_TRUE(song->Loaded);
    EXPECT_EQ(song->HeaderLength, 10);
    EXPECT_EQ(song->Events.size(), 2u);

    // Chunk lengths near 2^32 must neither wrap nor read past the image.
    Bytes hostile = Cat({Header(0, 1, 96),
                         {'C', 'A', 'S', 'M', 0xFF, 0xFF, 0xFF, 0xF8},
                         {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF},
                         track,
                         {'M', 'T', 'r', 'k', 0xFF, 0xFF}});
    // The real track follows both oversized chunk headers and is still found, ending in End of
    // Track.
    auto h = Load(hostile);
    EXPECT_TRUE(h->Loaded);
    EXPECT_EQ(h->Events.back().Code(), kEndOfTrack);
}

// A bare MThd tag fails. The earlier song's events are cleared, Ppqn is back to 0xFFFF, and the
// earlier log lines are dropped.
TEST(Reader, ReloadStartsFromAnEmptySong) {
    auto song = Load(Smf(0, 1, 96, {Cat({{0, 0x90, 60, 1}, kEnd})}));
    Bytes garbage = {'M', 'T', 'h', 'd'};
    song->LoadFromBytes(garbage.data(), garbage.size(), "bad.mid");
    EXPECT_FALSE(song->Loaded);
    EXPECT_TRUE(song->Events.empty());
    EXPECT_EQ(song->Ppqn, 0xFFFF);
    EXPECT_EQ(song->Log.size(), 2u);
}

// What a reading lost: every track the header declares, read whole, or a
// reason. Only a loss of events counts; an untypical end costs nothing.
TEST(Reader, ReadLossSaysWhenEventsWereLeftOut) {
    const Bytes notes = Cat({{0x00, 0x90, 60, 100}, {0x60, 0x90, 60, 0}, kEnd});
    const Bytes noEnd = {0x00, 0x90, 60, 100, 0x60, 0x90, 60, 0};
    // Dropping the last three bytes removes the End of Track of the second track, which makes its
    // chunk shorter than its length says.
    Bytes cut = Smf(1, 2, 96, {notes, notes});
    cut.resize(cut.size() - 3);  // the last chunk shorter than it says
    struct Case {
        const char* name;
        Bytes file;
        bool lost;
    };
    // Extra tracks, a missing End of Track and an empty chunk count as no loss. Cut or unreadable
    // data, bytes after an early end and missing tracks do count.
    const Case cases[] = {
        {"whole", Smf(1, 2, 96, {notes, notes}), false},
        {"a truncated last track", cut, true},
        {"a track of data the reader cannot follow", Smf(1, 2, 96, {notes, Cat({{0x00, 0xF8}, notes})}), true},
        {"bytes behind an early End of Track", Smf(0, 1, 96, {Cat({kEnd, notes})}), true},
        {"fewer tracks than declared", Smf(1, 3, 96, {notes, notes}), true},
        {"more tracks than declared", Smf(1, 1, 96, {notes, notes}), false},
        {"no End of Track", Smf(0, 1, 96, {noEnd}), false},
        {"an empty track chunk", Smf(1, 2, 96, {{}, notes}), false},
    };
    for (const Case& c : cases) {
        auto song = Load(c.file);
        ASSERT_TRUE(song->Loaded) << c.name;
        EXPECT_EQ(song->ReadingLostData(), c.lost) << c.name << ": " << song->ReadLoss;
        if (c.lost) {
            EXPECT_NE(song->ReadLoss.find("errors occurred in the tracks"), std::string::npos) << c.name;
        }
    }
    // Reset clears the loss report along with the song.
    auto song = Load(cut);
    song->Reset();
    EXPECT_FALSE(song->ReadingLostData());
}
