/*
 * Checks the song's event merge against a slow reference merge, MergeOneByOne, which inserts
 * records one at a time into a delta-timed list that ends in end-of-track. Songs and record sets
 * built from fixed seeds are merged both ways and compared row by row. Hand-built cases cover
 * ties, records past the end, negative ticks, out-of-range indexes, and loading a multi-track file
 * against merging its parsed tracks in turn.
 */
#include <gtest/gtest.h>

#include <random>

#include "SmfBytes.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// The merge as a list of single moves: every new record starts in front of the
// list and walks back one place at a time. Slow, obviously right, kept to check
// the linear merge against.
void MergeOneByOne(std::vector<TEventTab>& events, const std::vector<TEventTab>& r, int last, int offset) {
    // Records 0..last go in front of the events, and the events must end in kEndOfTrack, because
    // that record is what stops every walk.
    std::vector<TEventTab> list(r.begin(), r.begin() + last + 1);
    list.insert(list.end(), events.begin(), events.end());
    // Going from the last record back keeps records with equal ticks in their input order.
    // Everything from index j on is a delta list that starts at tick 0, so each record's own field
    // is read as a tick from the song start.
    for (int j = last; j >= 0; --j) {
        std::size_t idx = static_cast<std::size_t>(j);
        int32_t t = list[idx][0] + offset;
        list[idx][0] = 0;
        // Strict < puts a record before events already at its tick. For example, t=10 passes a
        // delta of 0, then stops in front of a delta of 10 and keeps t=10.
        while (list[idx + 1].Code() != kEndOfTrack && list[idx + 1][0] < t) {
            t -= list[idx + 1][0];
            std::swap(list[idx], list[idx + 1]);
            ++idx;
        }
        list[idx][0] = t;
        // The next record loses t so its own tick stays the same. End-of-track gets 0 instead, so
        // a record placed past the end moves the end to that record's tick.
        if (list[idx + 1].Code() == kEndOfTrack)
            list[idx + 1][0] = 0;
        else
            list[idx + 1][0] -= t;
    }
    events = std::move(list);
}

std::vector<TEventTab> RandomSong(std::mt19937& rng, int count, int& id) {
    std::vector<TEventTab> ev;
    std::uniform_int_distribution<int> delta(0, 3), big(0, 200);
    // Two in three deltas are 0..30 in steps of 10 and the rest are 0..200. Rising ids make any
    // reordering show up in the rows.
    for (int i = 0; i < count; ++i) ev.push_back({rng() % 3 ? delta(rng) * 10 : big(rng), 0x90, id++, 1});
    // End-of-track may carry its own delta, which counts toward the song length.
    ev.push_back({static_cast<int32_t>(rng() % 2 ? 0 : big(rng)), kEndOfTrack, 0});
    return ev;
}

std::vector<TEventTab> RandomRecords(std::mt19937& rng, int count, int maxTick, int& id) {
    std::vector<TEventTab> r;
    for (int i = 0; i < count; ++i) {
        // Ticks are rounded down to multiples of 10, so many tie with song events, and the bound
        // of length+80 puts some after the end.
        int tick = static_cast<int>(rng() % static_cast<unsigned>(maxTick + 1)) / 10 * 10;
        r.push_back({tick, 0xB0, id++, 7});
    }
    return r;
}

}  // namespace

TEST(Merge, SameOrderAsOneByOneOnRandomSongs) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        int id = 0;
        auto base = RandomSong(rng, static_cast<int>(rng() % 30), id);
        int length = 0;
        for (const auto& e : base) length += e[0];
        auto records = RandomRecords(rng, 1 + static_cast<int>(rng() % 25), length + 80, id);
        // Only records 0..last are merged, so a prefix of the set is tested.
        int last = static_cast<int>(rng() % records.size());
        int offset = static_cast<int>(rng() % 3) * 10;

        auto song = SongOf(base);
        song->MergeEvents(records, last, offset);
        std::vector<TEventTab> expected = base;
        MergeOneByOne(expected, records, last, offset);
        ASSERT_EQ(Rows(song->Events), Rows(expected)) << "round " << round;
    }
}

TEST(Merge, RecordAfterTheEndExtendsTheSong) {
    auto song = SongOf({{50, 0x90, 60, 1}, {0, kEndOfTrack, 0}});
    // The record at tick 100 lands 50 after the note, and end-of-track keeps a delta of 0.
    song->MergeEvents({{100, 0xB0, 7, 100}}, 0, 0);
    EXPECT_EQ(Rows(song->Events),
              (std::vector<std::vector<int32_t>>{{50, 0x90, 60, 1}, {50, 0xB0, 7, 100}, {0, kEndOfTrack, 0}}));
}

TEST(Merge, NewRecordsGoFirstAndKeepTheirOrder) {
    auto song = SongOf({{10, 0x90, 1, 1}, {0, 0x90, 2, 1}, {0, kEndOfTrack, 0}});
    song->MergeEvents({{10, 0xB0, 3, 0}, {0, 0xB0, 4, 0}, {10, 0xB0, 5, 0}}, 2, 0);
    EXPECT_EQ(Rows(song->Events), (std::vector<std::vector<int32_t>>{{0, 0xB0, 4, 0},
                                                                     {10, 0xB0, 3, 0},
                                                                     {0, 0xB0, 5, 0},
                                                                     {0, 0x90, 1, 1},
                                                                     {0, 0x90, 2, 1},
                                                                     {0, kEndOfTrack, 0}}));
}

TEST(Merge, NegativeTicksLandAtTheStart) {
    auto song = SongOf({{10, 0x90, 1, 1}, {0, kEndOfTrack, 0}});
    song->MergeEvents({{5, 0xB0, 3, 0}}, 0, -20);
    EXPECT_EQ(Rows(song->Events),
              (std::vector<std::vector<int32_t>>{{0, 0xB0, 3, 0}, {10, 0x90, 1, 1}, {0, kEndOfTrack, 0}}));
}

TEST(Merge, IndexOutsideTheArrayDoesNotReadPastIt) {
    auto song = SongOf({{10, 0x90, 1, 1}, {0, kEndOfTrack, 0}});
    // A size of 3 after both calls means index 7 still merged the one record, while -1 merged
    // none.
    song->MergeEvents({{5, 0xB0, 3, 0}}, 7, 0);
    EXPECT_EQ(song->Events.size(), 3u);
    song->MergeEvents({{5, 0xB0, 3, 0}}, -1, 0);
    EXPECT_EQ(song->Events.size(), 3u);
}

// Loading merges the tracks one after another; the reader does it in one pass.
TEST(Merge, LoadingEqualsMergingTrackByTrack) {
    std::mt19937 rng(777);
    for (int round = 0; round < 60; ++round) {
        int tracks = 1 + static_cast<int>(rng() % 16);
        Bytes file = Header(1, static_cast<uint16_t>(tracks), 96);
        std::vector<Bytes> bodies;
        int key = 0;
        for (int t = 0; t < tracks; ++t) {
            Bytes body;
            int n = static_cast<int>(rng() % 40);
            for (int i = 0; i < n; ++i) {
                // Each event is a channel-t status byte, a rising key and the value t. Three in
                // four deltas are 0..2 and the rest are 0..499.
                body =
                    Cat({body,
                         Vlq(rng() % 4 ? rng() % 3 : rng() % 500),
                         {static_cast<uint8_t>(0xB0 | t), static_cast<uint8_t>(key++ % 128), static_cast<uint8_t>(t)}});
            }
            body = Cat({body, kEnd});
            bodies.push_back(body);
            file = Cat({file, Chunk("MTrk", body)});
        }
        auto song = Load(file);
        ASSERT_TRUE(song->Loaded);

        // Starts from a bare end-of-track and merges every parsed track in file order with offset
        // 0.
        std::vector<TEventTab> expected{{0, kEndOfTrack, 0}};
        for (const Bytes& body : bodies) {
            std::vector<TEventTab> records;
            song->ParseTrack(body, records);
            if (!records.empty()) MergeOneByOne(expected, records, static_cast<int>(records.size()) - 1, 0);
        }
        ASSERT_EQ(Rows(song->Events), Rows(expected)) << "round " << round;
    }
}
