#include <gtest/gtest.h>

#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {
using R = std::vector<std::vector<int32_t>>;
const TEventTab kEot{0, kEndOfTrack, 0};
TEventTab Marker(int d, const std::string& text) {
    TEventTab e{d, kMetaMarker, static_cast<int32_t>(text.size())};
    for (char c : text) e.push_back(static_cast<unsigned char>(c));
    return e;
}
// Absolute ticks of the records, to check positions without summing by hand.
std::vector<int64_t> Ticks(const std::vector<TEventTab>& ev) {
    std::vector<int64_t> r;
    int64_t t = 0;
    for (const auto& e : ev) r.push_back(t += e[0]);
    return r;
}
}  // namespace

TEST(ListPrimitives, Insert) {
    auto song = SongOf({On(10, 60), Off(20, 60), {5, kEndOfTrack, 0}});
    EXPECT_TRUE(song->InsertBefore(2, 0xB0, {7, 100}));  // before the End of Track
    EXPECT_EQ(Rows(song->Events), (R{{10, 0x90, 60, 100}, {20, 0x90, 60, 0}, {5, 0xB0, 7, 100}, {0, kEndOfTrack, 0}}));
    EXPECT_TRUE(song->InsertAfter(0, 0xC0, {3}));
    EXPECT_EQ(Rows(song->Events)[1], (std::vector<int32_t>{0, 0xC0, 3}));
    const std::size_t n = song->Events.size();
    EXPECT_FALSE(song->InsertAfter(static_cast<int>(n) - 1, 0xC0, {3}));  // never after the End of Track
    EXPECT_FALSE(song->InsertAfter(0, 0xB0, {7, 300}));
    EXPECT_FALSE(song->InsertBefore(0, 0xB0, {}));
    EXPECT_FALSE(song->InsertBefore(-1, 0xC0, {1}));
    EXPECT_FALSE(song->InsertBefore(static_cast<int>(n), 0xC0, {1}));
    EXPECT_EQ(song->Events.size(), n);
}

TEST(ListPrimitives, Delete) {
    auto song = SongOf({On(10, 60), Off(20, 60), {5, 0xC0, 1}, {30, kEndOfTrack, 0}});
    song->DeleteEvent(3);  // the End of Track stays
    EXPECT_EQ(song->Events.size(), 4u);
    song->DeleteEvent(0);
    EXPECT_EQ(Ticks(song->Events), (std::vector<int64_t>{30, 35, 65}));
    song->DeleteEvent(1);  // the record before the End of Track: the song now ends at 30
    EXPECT_EQ(Ticks(song->Events), (std::vector<int64_t>{30, 30}));
    song->DeleteEvent(7);
    song->DeleteEvent(-3);
    EXPECT_EQ(song->Events.size(), 2u);
}

TEST(ListPrimitives, DeleteNote) {
    auto song = SongOf({On(0, 60), On(5, 60, 1), Off(10, 60, 1), Off(10, 60), On(10, 62), kEot});
    song->DeleteNote(0);
    EXPECT_EQ(Rows(song->Events), (R{{5, 0x91, 60, 100}, {10, 0x91, 60, 0}, {20, 0x90, 62, 100}, {0, kEndOfTrack, 0}}));
    std::size_t lines = song->Log.size();
    song->DeleteNote(2);  // no note off
    EXPECT_EQ(song->Log.size(), lines + 1);
    EXPECT_EQ(song->Log.back(), "for the removed note wasn't found NoteOff event");
    EXPECT_EQ(song->Events.size(), 3u);
    song->DeleteNote(1);  // a note off is no note on
    EXPECT_EQ(song->Events.size(), 3u);
}

TEST(ListPrimitives, DeleteMetaInRange) {
    auto song = SongOf({{0, kMetaLyric, 1, 'a'},
                        {100, kMetaLyric, 1, 'b'},
                        {0, kMetaText, 1, 'c'},
                        {100, kMetaLyric, 1, 'd'},
                        {50, kMetaLyric, 1, 'e'},
                        {0, kEndOfTrack, 0}});
    song->DeleteMetaInRange(100, 250, 0x85);  // type 5 after masking
    EXPECT_EQ(Rows(song->Events),
              (R{{0, kMetaLyric, 1, 'a'}, {100, kMetaText, 1, 'c'}, {150, kMetaLyric, 1, 'e'}, {0, kEndOfTrack, 0}}));
    song->DeleteMetaInRange(200, 300, 5);  // the last record goes: the song ends at the one before
    EXPECT_EQ(Rows(song->Events), (R{{0, kMetaLyric, 1, 'a'}, {100, kMetaText, 1, 'c'}, {0, kEndOfTrack, 0}}));
}

TEST(ListPrimitives, MoveEventTieBreaks) {
    struct Case {
        const char* name;
        int shift;
        std::vector<int64_t> ticks;  // after the move
        int newIndex;
    } cases[] = {
        {"later onto a record: stops in front", 50, {50, 150, 150, 200}, 1},
        {"earlier onto a record: stops behind", -50, {50, 50, 150, 200}, 1},
        {"not before tick 0", -200, {0, 50, 150, 200}, 0},
        {"past the end extends the song", 500, {50, 150, 600, 600}, 2},
    };
    for (const Case& c : cases) {
        auto song = SongOf({{50, 0xC0, 1}, {50, 0xC0, 2}, {50, 0xC0, 3}, {50, kEndOfTrack, 0}});
        int idx = song->MoveEvent(1, c.shift);
        EXPECT_EQ(idx, c.newIndex) << c.name;
        EXPECT_EQ(Ticks(song->Events), c.ticks) << c.name;
        EXPECT_EQ(song->Events[static_cast<std::size_t>(idx)][2], 2) << c.name;
    }
    auto song = SongOf({{50, 0xC0, 1}, kEot});
    EXPECT_EQ(song->MoveEvent(1, 10), 1);  // the End of Track does not move
    EXPECT_EQ(song->MoveEvent(5, 10), 5);
}

TEST(ListPrimitives, MoveNoteOffBounds) {
    // A note of 96 ticks shortened by 1000 keeps one tick.
    auto a = SongOf({On(0, 60), Off(96, 60), {100, 0xC0, 1}, kEot});
    EXPECT_EQ(a->MoveNoteOff(1, -1000, 0), 0);
    EXPECT_EQ(Ticks(a->Events), (std::vector<int64_t>{0, 1, 196, 196}));

    // Lengthened by 500 when the key is struck again 100 ticks later: lands on that strike.
    auto b = SongOf({On(0, 60), Off(96, 60), On(100, 60), Off(96, 60), kEot});
    EXPECT_EQ(b->MoveNoteOff(1, 500, 0), 100);
    EXPECT_EQ(Ticks(b->Events), (std::vector<int64_t>{0, 196, 196, 292, 292}));
    EXPECT_EQ(b->Events[1][3], 0);

    // Not past a section marker, and not past the end of the song.
    auto c = SongOf({On(0, 60), Off(96, 60), Marker(104, "Main B"), {100, 0xC0, 1}, {0, kEndOfTrack, 0}});
    EXPECT_EQ(c->MoveNoteOff(1, 50, 0), 50);
    EXPECT_EQ(c->MoveNoteOff(1, 500, 0), 54);
    EXPECT_EQ(Ticks(c->Events), (std::vector<int64_t>{0, 200, 200, 300, 300}));
    auto d = SongOf({On(0, 60), Off(96, 60), {4, kEndOfTrack, 0}});
    EXPECT_EQ(d->MoveNoteOff(1, 50, 0), 4);
    EXPECT_EQ(Ticks(d->Events), (std::vector<int64_t>{0, 100, 100}));

    // Passing other records counts what was passed.
    auto e = SongOf({On(0, 60), Off(96, 60), {10, 0xC0, 1}, {10, 0xC0, 2}, {200, kEndOfTrack, 0}});
    EXPECT_EQ(e->MoveNoteOff(1, 50, 0), 50);
    EXPECT_EQ(Ticks(e->Events), (std::vector<int64_t>{0, 106, 116, 146, 316}));

    auto f = SongOf({On(0, 60), Off(96, 60), kEot});
    EXPECT_EQ(f->MoveNoteOff(0, 10, 0), 0);  // a note on is no note off
    EXPECT_EQ(f->MoveNoteOff(1, 10, 1), 0);  // the note on must come first
}

TEST(ListPrimitives, MoveNoteOnBounds) {
    auto a = SongOf({Marker(100, "Main A"), On(10, 60), Off(96, 60), kEot});
    EXPECT_EQ(a->MoveNoteOn(1, -30), -10);
    EXPECT_EQ(Ticks(a->Events), (std::vector<int64_t>{100, 100, 206, 206}));
    EXPECT_EQ(a->Events[0].Code(), kMetaMarker);

    // Later: never past its own note off.
    auto b = SongOf({On(0, 60), Off(96, 60), kEot});
    EXPECT_EQ(b->MoveNoteOn(0, 500), 0);
    EXPECT_EQ(Ticks(b->Events), (std::vector<int64_t>{95, 96, 96}));

    // Earlier: stops behind a note off of the same key.
    auto c = SongOf({On(0, 60), Off(50, 60), On(50, 60), Off(96, 60), kEot});
    EXPECT_EQ(c->MoveNoteOn(2, -80), -50);
    EXPECT_EQ(Ticks(c->Events), (std::vector<int64_t>{0, 50, 50, 196, 196}));
}

TEST(ListPrimitives, SysexKind) {
    struct Case {
        TEventTab rec;
        int kind;
    } cases[] = {
        {{0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0},
        {{0, 0xF0, 8, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x07, 0x00, 0xF7}, 1},
        {{0, 0xF0, 7, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0xF7}, 5},  // too short for XG
        {{0, 0xF0, 9, 0x43, 0x73, 0x01, 0, 0, 0, 0, 0, 0xF7}, 2},
        {{0, 0xF0, 13, 0x43, 0x76, 0x1A, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7}, 11},
        {{0, 0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0, 0x7F, 0, 0x41, 0xF7}, 3},
        {{0, 0xF0, 4, 0x42, 0x30, 0x00, 0xF7}, 4},
        {{0, 0xF0, 6, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0xF7}, 9},
        {{0, 0xF0, 3, 0x7E, 0x7F, 0xF7}, -1},
        {{0, 0xF0, 4, 0x44, 0x00, 0x00, 0xF7}, -1},
        {{0, 0xF0, 40}, -1},  // a count the record does not hold
    };
    for (const Case& c : cases) EXPECT_EQ(TMidi::SysexKind(c.rec), c.kind) << c.rec[3];
}

TEST(ListPrimitives, CollectNoteStats) {
    std::vector<TEventTab> ev;
    const int vels[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 101};  // mean 55.1
    for (int i = 0; i < 10; ++i) ev.push_back(On(10, 50 + i, 0, vels[i]));
    for (int i = 0; i < 9; ++i) ev.push_back(Off(10, 50 + i));
    ev.push_back(Off(0, 70, 2));
    ev.push_back(kEot);
    auto song = SongOf(ev);
    song->CollectNoteStats(-1, 0, 127);
    EXPECT_EQ(song->GetChannelStats(0), (TChannelStat{1, 10, 10, 55, 101, 50}));
    EXPECT_EQ(song->GetChannelStats(2), (TChannelStat{-1, 0, 127, 0, 1, 127}));
    ASSERT_GE(song->Log.size(), 3u);
    EXPECT_EQ(song->Log[song->Log.size() - 2], "too much NoteOn ( 1 ) - range: SInt, channel: 1");
    EXPECT_EQ(song->Log.back(), "too much NoteOff ( -1 ) - range: SInt, channel: 3");
    EXPECT_EQ(song->GetChannelStats(16), TChannelStat{});

    // Halves go to the even neighbour: (1 + 2) / 2 = 1.5 -> 2, (1 + 4) / 2 = 2.5 -> 2.
    auto halves = SongOf({On(0, 60, 0, 1), On(0, 61, 0, 2), On(0, 60, 1, 1), On(0, 61, 1, 4), kEot});
    halves->CollectNoteStats(-1, 0, 127);
    EXPECT_EQ(halves->GetChannelStats(0)[3], 2);
    EXPECT_EQ(halves->GetChannelStats(1)[3], 2);
}

TEST(ListPrimitives, CollectNoteStatsBySection) {
    auto song = SongOf({On(0, 40), Marker(0, "Main A"), On(0, 50), Off(10, 50), Marker(0, "Fill In AA"), On(0, 60),
                        Marker(0, "just text"), On(0, 61), Marker(0, "Main A"), On(0, 70), kEot});
    song->CollectNoteStats(0, 0, 127);
    EXPECT_EQ(song->GetChannelStats(0)[1], 2);  // keys 50 and 70
    EXPECT_EQ(song->GetChannelStats(0)[5], 50);
    song->CollectNoteStats(-1, 55, 65);
    EXPECT_EQ(song->GetChannelStats(0)[1], 2);  // keys 60 and 61
}
