// The compacting rewriter against the list primitives: keeping, dropping and
// putting records in front of others in one pass gives the list that
// InsertBefore and DeleteEvent give one record at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "EventRewriter.h"
#include "SmfBytes.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// What happens to a record once its fronts are in place.
enum class Act { Keep, Drop };

// The plan for one record: the records put in front of it, then whether it stays.
struct Step {
    std::vector<TEventTab> front;  // put in front of the record, in this order
    Act act = Act::Keep;
};

}  // namespace

// Random controller lists ending in End of Track get a random plan from index from onward. The
// plan is applied once through the rewriter and once through InsertBefore and DeleteEvent on a
// song, and both lists must match.
TEST(EventRewriter, MatchesOneRecordAtATime) {
    std::mt19937 rng(2024);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        const int count = pick(12);
        std::vector<TEventTab> events;
        for (int k = 0; k < count; ++k) {
            // Now and then a delta near the top of the range, to see it held there.
            const int32_t delta = pick(10) == 0 ? INT32_MAX - pick(3) : pick(4) == 0 ? 0 : pick(200);
            events.push_back({delta, kControl + pick(16), pick(128), pick(128)});
        }
        events.push_back({pick(3) == 0 ? pick(500) : 0, kEndOfTrack, 0});
        const std::size_t n = events.size();
        // Records before from are left alone; in a quarter of the rounds it starts partway into
        // the list.
        const std::size_t from = pick(4) == 0 ? static_cast<std::size_t>(pick(static_cast<int>(n))) : 0;
        std::vector<Step> plan(n);
        for (std::size_t i = from; i + 1 < n; ++i) {
            // Fronts on the ordinary records are channel 1 program changes; the End of Track gets
            // channel 10 ones.
            for (int f = pick(5) == 0 ? 1 + pick(2) : 0; f > 0; --f) plan[i].front.push_back({0, kProgram, pick(128)});
            plan[i].act = pick(3) == 0 ? Act::Drop : Act::Keep;
        }
        for (int f = pick(4) == 0 ? 1 + pick(2) : 0; f > 0; --f)
            plan[n - 1].front.push_back({0, kProgram + 9, pick(128)});

        // One pass.
        std::vector<TEventTab> fast = events;
        std::vector<std::pair<std::size_t, TEventTab>> placed;  // Size() when put in, and the record
        {
            // The rewriter works in place on fast and finishes within this block.
            TEventRewriter rw(fast, from);
            for (std::size_t i = from; i < n; ++i) {
                for (const TEventTab& r : plan[i].front) {
                    // Size() is taken before each Front, so later checks can find the record at
                    // that index in the final list.
                    placed.emplace_back(rw.Size(), r);
                    rw.Front(i, r);
                }
                if (i + 1 == n) break;  // Finish keeps the End of Track
                if (plan[i].act == Act::Drop)
                    rw.Drop(i);
                else
                    rw.Keep(i);
            }
            rw.Finish();
        }

        // One record at a time.
        auto song = SongOf(events);
        // at follows the reference list: each insert and each kept record moves it on, while a
        // deletion leaves it in place because the next record shifts into the gap.
        std::size_t at = from;
        for (std::size_t i = from; i < n; ++i) {
            for (const TEventTab& r : plan[i].front) {
                ASSERT_TRUE(
                    song->InsertBefore(static_cast<int>(at), r[1], std::vector<int32_t>(r.begin() + 2, r.end())));
                ++at;
            }
            if (i + 1 == n) break;
            if (plan[i].act == Act::Drop)
                song->DeleteEvent(static_cast<int>(at));
            else
                ++at;
        }
        ASSERT_EQ(Rows(fast), Rows(song->Events)) << "round " << round;
        // Each put-in record has to sit at the index Size() reported when it went in.
        for (const auto& [index, record] : placed) {
            ASSERT_LT(index, fast.size()) << "round " << round;
            EXPECT_EQ(fast[index][1], record[1]) << "round " << round;
            EXPECT_EQ(fast[index][2], record[2]) << "round " << round;
        }
    }
}

// Cases where dropping records next to the End of Track affects its delta: the end moves back to
// the last kept record, a kept record takes on the dropped delta, KeepEnd keeps an End of Track
// found mid-list, and deltas that would overflow stay at INT32_MAX.
TEST(EventRewriter, EndOfTrackBehindADroppedRecord) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        std::vector<int> drop;
        bool keepEndInPlace;
        std::vector<std::vector<int32_t>> expected;
    };
    const Case cases[] = {
        {"the song ends at the record before",
         {{10, kControl, 7, 1}, {20, kControl, 7, 2}, {30, kEndOfTrack, 0}},
         {1},
         false,
         {{10, kControl, 7, 1}, {0, kEndOfTrack, 0}}},
        {"a kept record between keeps the End of Track's delta",
         {{10, kControl, 7, 1}, {20, kControl, 7, 2}, {30, kEndOfTrack, 0}},
         {0},
         false,
         {{30, kControl, 7, 2}, {30, kEndOfTrack, 0}}},
        {"a mid-list End of Track kept as the end",
         {{10, kControl, 7, 1}, {5, kEndOfTrack, 0}, {7, kEndOfTrack, 0}},
         {0},
         true,
         {{0, kEndOfTrack, 0}, {7, kEndOfTrack, 0}}},
        {"deltas held at the top of the range",
         {{INT32_MAX, kControl, 7, 1}, {INT32_MAX, kControl, 7, 2}, {1, kControl, 7, 3}, {0, kEndOfTrack, 0}},
         {0, 1},
         false,
         {{INT32_MAX, kControl, 7, 3}, {0, kEndOfTrack, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<TEventTab> ev = c.events;
        // Without a start index the rewriter covers the whole list.
        TEventRewriter rw(ev);
        // The last record is left for Finish, as in the test above.
        for (std::size_t i = 0; i + 1 < c.events.size(); ++i) {
            if (std::find(c.drop.begin(), c.drop.end(), static_cast<int>(i)) != c.drop.end())
                rw.Drop(i);
            else if (c.keepEndInPlace && c.events[i].Code() == kEndOfTrack)
                rw.KeepEnd(i);
            else
                rw.Keep(i);
        }
        rw.Finish();
        EXPECT_EQ(Rows(ev), c.expected) << c.name;
    }
}
