// The multi-editor's model: its index against walks from the start of the
// song, the searches under the pointer, and the mouse edits.
#include <gtest/gtest.h>

#include <random>

#include "LiteralKaraoke.h"
#include "MultiEditMouse.h"
#include "MultiEditView.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

TEventTab Cc(int32_t d, int number, int value, int ch = 0) {
    return {d, kControl + ch, number, value};
}
TEventTab Pg(int32_t d, int program, int ch = 0) {
    return {d, kProgram + ch, program};
}
TEventTab MarkerRec(int32_t d) {
    return {d, kMetaMarker, 1, 'M'};
}

std::unique_ptr<TGMidi2> Song(std::vector<TEventTab> ev, uint16_t ppqn = 96) {
    auto s = std::make_unique<TGMidi2>();
    s->Events = std::move(ev);
    s->Ppqn = ppqn;
    s->Loaded = true;
    return s;
}

// (tick, code, data1, data2) of every record: the song as a table.
std::vector<std::array<int64_t, 4>> Table(const TRdzen& song) {
    std::vector<std::array<int64_t, 4>> r;
    int64_t t = 0;
    for (const TEventTab& e : song.Events) {
        t += e.Delta();
        r.push_back({t, e.Code(), e.Get(2), e.Get(3)});
    }
    return r;
}

// A song of two channels with notes (some without ends), controllers, pitch
// bends, programs, chords, markers, now and then a record a few ticks back.
std::vector<TEventTab> RandomSong(std::mt19937& rng, int n, bool backwards) {
    std::vector<TEventTab> ev;
    for (int i = 0; i < n; ++i) {
        int32_t d = rng() % 4 == 0 ? static_cast<int32_t>(rng() % 40) : 0;
        if (backwards && rng() % 50 == 0) d = -static_cast<int32_t>(rng() % 30);
        const int ch = static_cast<int>(rng() % 2);
        switch (rng() % 8) {
            case 0:
            case 1:
                ev.push_back(On(d, 60 + static_cast<int>(rng() % 4), ch, rng() % 3 == 0 ? 0 : 90));
                break;
            case 2:
            case 3:
                ev.push_back(Cc(d, rng() % 2 ? 7 : 10, static_cast<int>(rng() % 128), ch));
                break;
            case 4:
                ev.push_back({d, kPitchBend + ch, 0, static_cast<int32_t>(rng() % 128)});
                break;
            case 5:
                ev.push_back(Pg(d, static_cast<int>(rng() % 128), ch));
                break;
            case 6:
                ev.push_back(ChordRec(d, 0, 0, 0));
                break;
            default:
                ev.push_back(MarkerRec(d));
        }
    }
    ev.push_back(EndRec());
    return ev;
}

// The paint walk: from the first record up to the right edge, what the
// channel shows at or after the left edge.
std::vector<int32_t> LiteralPaint(const TRdzen& song, int ch, int64_t left, int64_t right) {
    std::vector<int32_t> r;
    int64_t t = 0;
    for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        t += e.Delta();
        if (t > right) break;
        if (t < left) continue;
        const int32_t c = e.Code();
        const bool mine =
            c >= 0x80 && c <= 0xEF && (c & 0x0F) == ch &&
            ((c & 0xF0) == kNoteOn || (c & 0xF0) == kControl || (c & 0xF0) == kPitchBend || (c & 0xF0) == kProgram);
        if (mine || IsChordRecord(e) || c == kMetaMarker) r.push_back(static_cast<int32_t>(i));
    }
    return r;
}

// The search under the pointer, record by record from the start.
TMultiHit LiteralFind(const TRdzen& song, int ch, TMultiSearch what, int64_t p, int64_t tol, int value, int number) {
    TMultiHit hit;
    int64_t t = 0, offset = tol;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        t += e.Delta();
        bool wanted = false, taken = true;
        switch (what) {
            case TMultiSearch::Note:
                wanted = e.Code() == kNoteOn + ch && e[3] > 0 && e[2] == value;
                break;
            case TMultiSearch::Controller:
                wanted = e.Code() == kControl + ch && e[2] == number;
                taken = wanted && e[3] - 6 <= value && value <= e[3] + 5;
                break;
            case TMultiSearch::PitchBend:
                wanted = e.Code() == kPitchBend + ch;
                break;
            case TMultiSearch::Chord:
                wanted = IsChordRecord(e);
                break;
            case TMultiSearch::Marker:
                wanted = e.Code() == kMetaMarker;
                break;
        }
        if (!wanted) continue;
        if (t > p) break;
        if (taken && p - t <= offset) {
            offset = p - t;
            hit = {static_cast<int32_t>(i), offset};
        }
    }
    return hit;
}

// Insert at a tick as the list primitives do it: at the front, then moved.
int LiteralInsertAtTick(TMidi& song, int64_t tick, int32_t code, const std::vector<int32_t>& data) {
    if (!song.InsertBefore(0, code, data)) return -1;
    return song.MoveEvent(0, static_cast<int>(tick - song.Events[0].Delta()));
}

}  // namespace

TEST(MultiEditIndex, GathersWhatThePaintWalkDrawsOnRandomSongs) {
    std::mt19937 rng(4711);
    for (int round = 0; round < 60; ++round) {
        auto song = Song(RandomSong(rng, 200, round % 3 == 0));
        const int ch = round % 2;
        TMultiEditIndex index;
        index.Build(*song, ch);
        ASSERT_TRUE(index.Matches(*song, ch));
        for (int k = 0; k < 20; ++k) {
            const int64_t left = static_cast<int64_t>(rng() % 1200) - 100;
            const int64_t right = left + static_cast<int64_t>(rng() % 600);
            std::vector<int32_t> got;
            for (const TMultiItem& it : index.Gather(left, right)) got.push_back(it.index);
            ASSERT_EQ(got, LiteralPaint(*song, ch, left, right)) << round << " " << left << ".." << right;
        }
    }
}

TEST(MultiEditIndex, FindsWhatTheSearchFromTheStartFindsOnRandomSongs) {
    std::mt19937 rng(812);
    const TMultiSearch kinds[] = {TMultiSearch::Note, TMultiSearch::Controller, TMultiSearch::PitchBend,
                                  TMultiSearch::Chord, TMultiSearch::Marker};
    for (int round = 0; round < 40; ++round) {
        auto song = Song(RandomSong(rng, 150, round % 4 == 0));
        const int ch = round % 2;
        TMultiEditIndex index;
        index.Build(*song, ch);
        for (int k = 0; k < 100; ++k) {
            const TMultiSearch what = kinds[rng() % 5];
            const int64_t p = static_cast<int64_t>(rng() % 1000);
            const int64_t tol = static_cast<int64_t>(rng() % 60);
            const int value =
                what == TMultiSearch::Note ? 60 + static_cast<int>(rng() % 4) : static_cast<int>(rng() % 128);
            const int number = rng() % 2 ? 7 : 10;
            const TMultiHit want = LiteralFind(*song, ch, what, p, tol, value, number);
            const TMultiHit got = index.Find(what, p, tol, value, number);
            ASSERT_EQ(got.index, want.index) << round << " kind " << static_cast<int>(what) << " at " << p;
            ASSERT_EQ(got.distance, want.distance);
        }
    }
}

TEST(MultiEditIndex, TheLaterOfTwoNotesWithinReachIsTaken) {
    auto song = Song({On(0, 60), Off(10, 60), On(10, 60), Off(10, 60), EndRec()});
    TMultiEditIndex index;
    index.Build(*song, 0);
    struct Case {
        int64_t pointer, tolerance;
        int32_t index;
        int64_t distance;
    } cases[] = {{25, 48, 2, 5}, {20, 48, 2, 0}, {19, 48, 0, 19}, {19, 18, -1, 0}, {100, 48, -1, 0}};
    for (const Case& c : cases) {
        const TMultiHit h = index.Find(TMultiSearch::Note, c.pointer, c.tolerance, 60);
        EXPECT_EQ(h.index, c.index) << c.pointer;
        if (h.Found()) {
            EXPECT_EQ(h.distance, c.distance) << c.pointer;
        }
    }
    EXPECT_EQ(index.NoteCount(), 2);
    EXPECT_EQ(index.LowestKey(), 60);
}

TEST(MultiEditIndex, ControllerRangeCountsOnlyTheChannelsNumber) {
    auto song = Song({Cc(0, 7, 20), Cc(5, 7, 100), Cc(5, 7, 5, 1), Cc(5, 10, 127), EndRec()});
    TMultiEditIndex index;
    index.Build(*song, 0);
    int low = -1, high = -1;
    ASSERT_TRUE(index.ControllerRange(7, low, high));
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(20, 100));
    EXPECT_FALSE(index.ControllerRange(11, low, high));
    EXPECT_FALSE(index.ControllerRange(kPitchBendLane, low, high));
}

TEST(MultiEditIndex, BrokenSongsGiveWhatThereIs) {
    // No records at all, a channel without notes, notes without ends, PPQN 0,
    // ticks near the end of the 32-bit range.
    TMultiEditIndex index;
    auto empty = Song({}, 0);
    index.Build(*empty, 0);
    EXPECT_TRUE(index.Gather(0, 1000).empty());
    EXPECT_FALSE(index.Find(TMultiSearch::Note, 0, 10, 60).Found());
    auto huge = Song({On(0x7FFFFFF0, 60), On(0x7FFFFFF0, 61), Cc(0, 7, 1, 3), EndRec()}, 0);
    index.Build(*huge, 0);
    EXPECT_EQ(index.Gather(0x7FFFFFF0, 0x7FFFFFF0).size(), 1u);
    EXPECT_EQ(index.Find(TMultiSearch::Note, int64_t{0x7FFFFFF0} * 2 + 5, 8, 61).distance, 5);
    EXPECT_EQ(GateTime(*huge, 0), int64_t{0x7FFFFFF0});
    index.Build(*huge, 3);
    EXPECT_EQ(index.NoteCount(), 0);
    EXPECT_EQ(index.LowestKey(), -1);
}

TEST(MultiEditView, GeometryOfRowsAndLane) {
    // Offset 480: key 79 at the top row, 44 at y = 350; lane 127 at 375, 0 at 438.
    EXPECT_EQ(TMultiGeometry::KeyAt(0, 480), 79);
    EXPECT_EQ(TMultiGeometry::KeyAt(359, 480), 44);
    EXPECT_EQ(TMultiGeometry::RowOf(44, 480), 350);
    EXPECT_EQ(TMultiGeometry::RowOf(43, 480), 360);
    EXPECT_EQ(TMultiGeometry::LaneRowOf(127), 375);
    EXPECT_EQ(TMultiGeometry::LaneRowOf(0), 438);
    EXPECT_EQ(TMultiGeometry::LaneValueAt(380), 120);
    const std::pair<int, TMultiGeometry::Zone> zones[] = {
        {0, TMultiGeometry::Notes},   {360, TMultiGeometry::Notes}, {361, TMultiGeometry::Row},
        {373, TMultiGeometry::Row},   {374, TMultiGeometry::Lane},  {443, TMultiGeometry::Lane},
        {444, TMultiGeometry::Ruler}, {463, TMultiGeometry::Ruler}, {464, TMultiGeometry::Programs}};
    for (const auto& [y, zone] : zones) EXPECT_EQ(TMultiGeometry::ZoneAt(y), zone) << y;
}

TEST(MultiEditView, NoteGlyphOfGateTimes) {
    const std::pair<int64_t, const char*> cases[] = {
        {14, "TRZYDWA"}, {15, "SZESNAS"},  {28, "SZESNAS"},  {29, "OOSEMKA"},  {57, "OOSEMKA"},
        {58, "CWIARTK"}, {115, "CWIARTK"}, {116, "POLNUTA"}, {230, "POLNUTA"}, {231, "CALANUT"}};
    for (const auto& [gate, glyph] : cases) EXPECT_STREQ(NoteGlyph(gate, 96), glyph) << gate;
    EXPECT_STREQ(NoteGlyph(5, 0), "CALANUT");
}

TEST(MultiEditMouse, InsertAtTickPlacesAsTheListPrimitivesDoOnRandomSongs) {
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        std::vector<TEventTab> ev = RandomSong(rng, static_cast<int>(rng() % 30), false);
        if (rng() % 5 == 0) ev.back()[0] = static_cast<int32_t>(rng() % 100);  // End of Track after a gap
        auto fast = Song(ev), slow = Song(ev);
        const int64_t tick = static_cast<int64_t>(rng() % 400) - 20;
        const std::vector<int32_t> data{7, static_cast<int32_t>(rng() % 128)};
        ASSERT_EQ(InsertAtTick(*fast, tick, kControl, data), LiteralInsertAtTick(*slow, tick, kControl, data)) << round;
        ASSERT_EQ(Table(*fast), Table(*slow)) << round << " at " << tick;
    }
    auto song = Song({EndRec()});
    EXPECT_EQ(InsertAtTick(*song, 5, kControl, {7, 300}), -1);
    song->Loaded = false;
    EXPECT_EQ(InsertAtTick(*song, 5, kControl, {7, 3}), -1);
}

TEST(MultiEditMouse, ShortNotesFromARightPress) {
    struct Case {
        int64_t tick;
        int64_t on, off;
    } cases[] = {{0, 0, 1}, {100, 99, 101}, {1, 0, 2}};
    for (const Case& c : cases) {
        auto song = Song({Cc(50, 7, 1), EndRec()});
        InsertShortNote(*song, 2, 64, c.tick);
        const auto t = Table(*song);
        std::vector<std::array<int64_t, 2>> notes;
        for (const auto& r : t)
            if (r[1] == kNoteOn + 2) notes.push_back({r[0], r[3]});
        EXPECT_EQ(notes, (std::vector<std::array<int64_t, 2>>{{c.on, 100}, {c.off, 0}})) << c.tick;
    }
    auto song = Song({EndRec()});
    InsertShortNote(*song, 0, 128, 10);
    InsertShortNote(*song, 0, -1, 10);
    EXPECT_EQ(song->Events.size(), 1u);
}

TEST(MultiEditMouse, DroppedNotes) {
    // A note of key 60 from 100 to 200; the key struck again at 300.
    const std::vector<TEventTab> base{On(100, 60), Off(100, 60), On(100, 60), Off(96, 60), EndRec()};
    struct Case {
        bool vertical;
        int key;
        int64_t shift;
        std::vector<std::array<int64_t, 4>> notes;  // tick, code, key, velocity
    } cases[] = {
        // Later: the end stops at the next strike, so 100 ticks, length kept.
        {false, 0, 300, {{200, 0x90, 60, 100}, {300, 0x90, 60, 0}, {300, 0x90, 60, 100}, {396, 0x90, 60, 0}}},
        {false, 0, 40, {{140, 0x90, 60, 100}, {240, 0x90, 60, 0}, {300, 0x90, 60, 100}, {396, 0x90, 60, 0}}},
        {false, 0, -30, {{70, 0x90, 60, 100}, {170, 0x90, 60, 0}, {300, 0x90, 60, 100}, {396, 0x90, 60, 0}}},
        // Earlier than the start of the song: it stops at tick 0.
        {false, 0, -500, {{0, 0x90, 60, 100}, {100, 0x90, 60, 0}, {300, 0x90, 60, 100}, {396, 0x90, 60, 0}}},
        {true, 72, 999, {{100, 0x90, 72, 100}, {200, 0x90, 72, 0}, {300, 0x90, 60, 100}, {396, 0x90, 60, 0}}},
        // A row without a key: the drag moves along time.
        {true, 128, 20, {{120, 0x90, 60, 100}, {220, 0x90, 60, 0}, {300, 0x90, 60, 100}, {396, 0x90, 60, 0}}},
        {false, 0, 0, {{100, 0x90, 60, 100}, {200, 0x90, 60, 0}, {300, 0x90, 60, 100}, {396, 0x90, 60, 0}}},
    };
    for (const Case& c : cases) {
        auto song = Song(base);
        DropNote(*song, 0, c.vertical, c.key, c.shift);
        auto t = Table(*song);
        t.pop_back();
        EXPECT_EQ(t, c.notes) << c.vertical << " " << c.shift;
    }
    // A note without its end cannot go later; it still goes earlier.
    auto open = Song({Cc(10, 7, 1), On(100, 61), EndRec()});
    DropNote(*open, 1, false, 0, 50);
    EXPECT_EQ(Table(*open)[1], (std::array<int64_t, 4>{110, 0x90, 61, 100}));
    DropNote(*open, 1, false, 0, -50);
    EXPECT_EQ(Table(*open)[1], (std::array<int64_t, 4>{60, 0x90, 61, 100}));
}

TEST(MultiEditMouse, DroppedAndInsertedControllers) {
    auto song = Song({Cc(0, 7, 10), Cc(100, 7, 20), EndRec(50)});
    DropController(*song, 0, true, 300, 0);
    EXPECT_EQ(song->Events[0][3], 127);
    DropController(*song, 0, true, -4, 0);
    EXPECT_EQ(song->Events[0][3], 0);
    DropController(*song, 0, false, 0, 150);
    EXPECT_EQ(Table(*song)[1], (std::array<int64_t, 4>{150, kControl, 7, 0}));
    InsertLaneEvent(*song, 0, kPitchBendLane, 0, 120);
    InsertLaneEvent(*song, 0, 11, 200, 100);
    const auto t = Table(*song);
    // In front of what stands at its tick already.
    EXPECT_EQ(t[0], (std::array<int64_t, 4>{100, kControl, 11, 127}));
    EXPECT_EQ(t[1], (std::array<int64_t, 4>{100, kControl, 7, 20}));
    EXPECT_EQ(t[2], (std::array<int64_t, 4>{120, kPitchBend, 0, 64}));
}

TEST(MultiEditMouse, MarkersLandOnTheBeatStart) {
    // PPQN 96, 3/4 from tick 0; a time signature in the middle of bar 2 is ignored.
    auto song = Song({TimeSigRec(0, 3, 2), TimeSigRec(336, 2, 2), Cc(500, 7, 1), EndRec()});
    const TTimeMap map(*song);
    const std::pair<int64_t, int64_t> cases[] = {{0, 0}, {300, 288}, {420, 384}, {479, 384}, {480, 480}};
    for (const auto& [tick, beat] : cases) EXPECT_EQ(BeatStart(map, tick), beat) << tick;
    InsertMarkerAt(*song, map, 420);
    EXPECT_EQ(Table(*song)[2], (std::array<int64_t, 4>{384, kMetaMarker, 6, 'M'}));
    auto noPpqn = Song({Cc(10, 7, 1), EndRec()}, 0);
    EXPECT_EQ(BeatStart(TTimeMap(*noPpqn), 55), 0);
}

TEST(MultiEditMouse, VoicesAndTheirBankSelects) {
    // Channel 0: bank 1/2 program 5 at 0; bank 3 (MSB only) program 6 at 100;
    // channel 1's bank select between them stays.
    auto song = Song({Cc(0, 0, 1), Cc(0, 32, 2), Pg(0, 5), Cc(50, 0, 3), Cc(0, 0, 9, 1), Cc(0, 7, 90), Pg(50, 6),
                      Cc(10, 7, 1), EndRec()});
    TVoiceAt v = VoiceAt(*song, 0, 100);
    EXPECT_EQ(v.program, 2);
    EXPECT_EQ(std::make_tuple(v.msb, v.lsb, v.msbEvent, v.lsbEvent), std::make_tuple(1, 2, 0, 1));
    v = VoiceAt(*song, 0, 101);
    EXPECT_EQ(v.program, 6);
    EXPECT_EQ(std::make_tuple(v.msb, v.lsb, v.msbEvent, v.lsbEvent), std::make_tuple(3, 2, 3, -1));
    EXPECT_FALSE(VoiceAt(*song, 0, 0).Found());
    DeleteVoice(*song, 6);
    const auto t = Table(*song);
    const std::vector<std::array<int64_t, 4>> want{
        {0, kControl, 0, 1},   {0, kControl, 32, 2},  {0, kProgram, 5, 0},     {50, kControl + 1, 0, 9},
        {50, kControl, 7, 90}, {110, kControl, 7, 1}, {110, kEndOfTrack, 0, 0}};
    EXPECT_EQ(t, want);
}

// A chosen voice goes into the events that carry the voice in force; a bank
// the voice had no select for gets one in front of its program change.
TEST(MultiEditMouse, ChosenVoicesAreWrittenOrInserted) {
    using T = std::vector<std::array<int64_t, 4>>;
    struct Case {
        const char* what;
        int msb, lsb, program;
        T want;
    } cases[] = {
        {"program only", 0, 0, 7, {{0, kControl, 7, 90}, {100, kProgram, 7, 0}, {120, kEndOfTrack, 0, 0}}},
        {"LSB 3",
         0,
         3,
         5,
         {{0, kControl, 7, 90}, {100, kControl, 32, 3}, {100, kProgram, 5, 0}, {120, kEndOfTrack, 0, 0}}},
        {"both banks",
         8,
         3,
         5,
         {{0, kControl, 7, 90},
          {100, kControl, 0, 8},
          {100, kControl, 32, 3},
          {100, kProgram, 5, 0},
          {120, kEndOfTrack, 0, 0}}},
    };
    for (const Case& c : cases) {
        auto song = Song({Cc(0, 7, 90), Pg(100, 5), EndRec(20)});
        ChangeVoice(*song, VoiceAt(*song, 0, 200), c.msb, c.lsb, c.program);
        EXPECT_EQ(Table(*song), c.want) << c.what;
    }
    // Existing bank selects are written in place.
    auto song = Song({Cc(0, 0, 1), Cc(0, 32, 2), Pg(0, 5), EndRec(20)});
    ChangeVoice(*song, VoiceAt(*song, 0, 10), 4, 0, 5);
    EXPECT_EQ(Table(*song),
              (T{{0, kControl, 0, 4}, {0, kControl, 32, 0}, {0, kProgram, 5, 0}, {20, kEndOfTrack, 0, 0}}));
    // An inserted voice is MSB, LSB, program at the tick, even for bank 0.
    song = Song({Cc(0, 7, 90), Cc(100, 7, 80), EndRec(20)});
    InsertVoice(*song, 0, 50, 0, 0, 12);
    EXPECT_EQ(Table(*song), (T{{0, kControl, 7, 90},
                               {50, kControl, 0, 0},
                               {50, kControl, 32, 0},
                               {50, kProgram, 12, 0},
                               {100, kControl, 7, 80},
                               {120, kEndOfTrack, 0, 0}}));
}

// The controller range's bars: linked they keep the span, unlinked the end
// that is passed is pushed along.
TEST(MultiEditRange, RangeEndsMoveAsTheLinkSays) {
    struct Case {
        bool lowEnd, linked;
        int value, width, low, high;  // before
        int wantLow, wantHigh;
    } cases[] = {
        {true, true, 100, 40, 20, 60, 87, 127},  // linked: the low end stops at 127 - span
        {true, true, 30, 40, 20, 60, 30, 70},
        {false, true, 10, 40, 20, 60, 0, 40},  // linked: the high end holds the span
        {true, false, 90, 0, 20, 60, 90, 90},  // passing the high end drags it along
        {false, false, 10, 0, 20, 60, 10, 10},
        {false, false, 200, 0, 20, 60, 20, 127},  // out of range: clamped
    };
    for (const Case& c : cases) {
        int low = c.low, high = c.high;
        MoveRangeEnd(c.lowEnd, c.value, c.linked, c.width, low, high);
        EXPECT_EQ(low, c.wantLow) << c.value;
        EXPECT_EQ(high, c.wantHigh) << c.value;
    }
}

// Execute: shifted with the same span, flattened to one value, scaled with
// halves to even, equal values to the middle; other channels and numbers stay.
TEST(MultiEditRange, ControllersRescaleIntoTheNewRange) {
    struct Case {
        std::vector<int> values;
        int newLow, newHigh;
        std::vector<int> want;
    } cases[] = {
        {{20, 40, 60}, 50, 90, {50, 70, 90}},       // same span: shifted
        {{20, 40, 60}, 100, 140, {100, 120, 127}},  // shifted past the top: clamped
        {{20, 40, 60}, 64, 64, {64, 64, 64}},       // flattened
        {{20, 30, 60}, 0, 20, {0, 5, 20}},          // scaled: 10 / 2 = 5
        {{0, 25, 100}, 0, 8, {0, 2, 8}},            // 25 / 12.5 = 2
        {{0, 75, 100}, 0, 8, {0, 6, 8}},            // 75 / 12.5 = 6
        {{10, 30, 50}, 0, 16, {0, 8, 16}},          // 20 / 2.5 = 8
        {{0, 5, 10}, 0, 4, {0, 2, 4}},              // 5 / 2.5 = 2
        {{1, 3, 5}, 0, 8, {0, 4, 8}},               // 2 / 0.5 = 4
    };
    for (const Case& c : cases) {
        std::vector<TEventTab> ev;
        for (int v : c.values) ev.push_back(Cc(10, 7, v));
        ev.push_back(Cc(0, 7, 33, 1));  // another channel
        ev.push_back(Cc(0, 10, 33));    // another number
        ev.push_back(EndRec(0));
        auto song = Song(ev);
        const int low = *std::min_element(c.values.begin(), c.values.end());
        const int high = *std::max_element(c.values.begin(), c.values.end());
        EXPECT_EQ(RescaleControllers(*song, 0, 7, low, high, c.newLow, c.newHigh), static_cast<int>(c.values.size()));
        for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(song->Events[i][3], c.want[i]) << c.newLow << i;
        EXPECT_EQ(song->Events[c.values.size()][3], 33);
        EXPECT_EQ(song->Events[c.values.size() + 1][3], 33);
    }
    // All values equal: the middle of the new range.
    auto flat = Song({Cc(0, 7, 50), Cc(10, 7, 50), EndRec(0)});
    RescaleControllers(*flat, 0, 7, 50, 50, 10, 21);
    EXPECT_EQ(flat->Events[0][3], 16);  // 10 + 5.5 = 15.5, to even
}
