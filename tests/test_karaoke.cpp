// The karaoke page's model and tools: lyric table and box, roll, syllables,
// quick insert, taps, copy, shift, delete and the roll's mouse edits.
#include <gtest/gtest.h>

#include <random>

#include "LiteralKaraoke.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

using R = std::vector<std::vector<int32_t>>;

// Builds a control record with the given delta and the fixed data bytes 7 and 100; the tests put
// one at tick 0 so the song opens with a record that is neither lyric nor chord, which shifts
// every later event index by one.
TEventTab Ctl(int32_t d) {
    return {d, kControl, 7, 100};
}

// (tick, text) of every lyric, in song order.
std::vector<std::pair<int64_t, std::string>> LyricsOf(const TRdzen& song) {
    std::vector<std::pair<int64_t, std::string>> r;
    int64_t t = 0;
    for (const TEventTab& e : song.Events) {
        // Every record's delta counts, lyric or not, so t is the absolute tick of e and each lyric
        // reports where it sounds rather than its gap to the previous lyric.
        t += e.Delta();
        if (IsLyricRecord(e)) r.emplace_back(t, MetaBytes(e));
    }
    return r;
}

// Six karaoke lines of two syllables, "A1 " "B1\r" ... "A6 " "B6\r", 96 ticks apart.
std::vector<TEventTab> SixLines() {
    std::vector<TEventTab> ev{Ctl(0)};
    for (int n = 1; n <= 6; ++n) {
        // Each lyric comes 96 ticks after the record before it, so line n's "A" sits at 192n - 96
        // and its "B", which ends the line with a carriage return, at 192n; for example A4 is at
        // 672 and B4 at 768.
        ev.push_back(LyricRec(96, "A" + std::to_string(n) + " "));
        ev.push_back(LyricRec(96, "B" + std::to_string(n) + "\r"));
    }
    ev.push_back(EndRec());
    return ev;
}

// Page 1 of SixLines as the box draws it.
std::vector<TLyricPiece> PageOne(int highlighted) {
    std::vector<TLyricPiece> p;
    for (int n = 0; n < 5; ++n) {
        p.push_back({2 * n, n, "A" + std::to_string(n + 1) + " ", true, 2 * n == highlighted, false});
        p.push_back({2 * n + 1, n, "B" + std::to_string(n + 1), false, 2 * n + 1 == highlighted, false});
    }
    return p;
}

}  // namespace

// ------------------------------------------------------------- lyric table

TEST(KaraokeLyrics, TableCountsLinesAndPages) {
    auto song = SongOf(SixLines(), 96);
    const TLyricTable t = BuildLyricTable(*song);
    ASSERT_EQ(t.size(), 12u);
    EXPECT_EQ(t[0], (TLyricEntry{1, 96, 0, 1, "A1 "}));
    EXPECT_EQ(t[7], (TLyricEntry{8, 768, 3, 1, "B4\r"}));
    EXPECT_EQ(t[9], (TLyricEntry{10, 960, 4, 1, "B5\r"}));
    EXPECT_EQ(t[10], (TLyricEntry{11, 1056, 0, 2, "A6 "}));

    // A long text is cut to 50 bytes; a line break past the cut breaks nothing.
    const std::string longText = std::string(55, 'x') + "\r";
    auto cut = SongOf({LyricRec(0, longText), LyricRec(10, "\r\rz"), LyricRec(10, "w"), EndRec()}, 96);
    const TLyricTable c = BuildLyricTable(*cut);
    // The cut drops the trailing carriage return along with five of the 55 bytes.
    EXPECT_EQ(c[0].text, std::string(50, 'x'));
    EXPECT_EQ(c[1].line, 0);
    EXPECT_EQ(c[2].line, 2);

    // A song without lyrics gives an empty table, no current lyric at any tick and an empty box.
    auto none = SongOf({Ctl(0), EndRec()}, 96);
    EXPECT_TRUE(BuildLyricTable(*none).empty());
    EXPECT_EQ(CurrentLyricAt(BuildLyricTable(*none), 5000), -1);
    EXPECT_TRUE(LayoutLyricBox(BuildLyricTable(*none), 0).empty());
}

TEST(KaraokeLyrics, CurrentLyricLightsUpHundredTicksEarly) {
    auto song = SongOf(SixLines(), 96);
    const TLyricTable t = BuildLyricTable(*song);
    // The highlight moves 100 ticks before a lyric's tick: A1 at 96 is current from -4 on, so -5
    // finds nothing, and B1 at 192 takes over at 92 while 91 still belongs to A1.
    EXPECT_EQ(CurrentLyricAt(t, -5), -1);
    EXPECT_EQ(CurrentLyricAt(t, -4), 0);  // 96 is just reached
    EXPECT_EQ(CurrentLyricAt(t, 91), 0);
    EXPECT_EQ(CurrentLyricAt(t, 92), 1);
    // Far past the end the last lyric, table index 11, stays current.
    EXPECT_EQ(CurrentLyricAt(t, 100000), 11);
    // LyricOfEvent maps an event index to a table index: event 11 is A6, the eleventh record after
    // the control at index 0, hence table index 10; the control itself maps to -1.
    EXPECT_EQ(LyricOfEvent(t, 11), 10);
    EXPECT_EQ(LyricOfEvent(t, 0), -1);
}

TEST(KaraokeLyrics, BoxShowsThePageOrLinesFourAndFiveWithThePreview) {
    auto song = SongOf(SixLines(), 96);
    const TLyricTable t = BuildLyricTable(*song);
    // On lines 4 and 5 the top line previews page 2; box lines 2 and 3 stay empty.
    std::vector<TLyricPiece> late = {{10, 0, "A6 ", true, false, true}, {11, 0, "B6", false, false, true},
                                     {6, 3, "A4 ", true, true, false},  {7, 3, "B4", false, false, false},
                                     {8, 4, "A5 ", true, false, false}, {9, 4, "B5", false, false, false}};
    // The same layout with the highlight moved from A4 (table index 6) to B5 (index 9).
    std::vector<TLyricPiece> last = late;
    last[2].highlighted = false;
    last[5].highlighted = true;
    // k is the current table index passed to LayoutLyricBox, with -1 meaning nothing is lit.
    struct Case {
        int k;
        std::vector<TLyricPiece> pieces;
    };
    const Case cases[] = {
        {-1, PageOne(-1)},
        {0, PageOne(0)},
        {4, PageOne(4)},  // line 3 of the box: still the whole page
        {6, late},
        {9, last},
        {50, {{10, 0, "A6 ", true, false, false}, {11, 0, "B6", false, true, false}}},  // clamped to the last
    };
    for (const Case& c : cases) EXPECT_EQ(LayoutLyricBox(t, c.k), c.pieces) << "k = " << c.k;
}

TEST(KaraokeLyrics, BoxBreaksLinesInsideSyllablesAndDropsControls) {
    // The tab inside the first text is a control byte the box drops, while the carriage return
    // inside "ab\rcd" splits that one lyric into two pieces on two lines.
    auto song = SongOf({LyricRec(0, "x\ty"), LyricRec(10, "ab\rcd"), LyricRec(10, "\rz"), LyricRec(10, "\r\r\r\r"),
                        LyricRec(10, "q"), EndRec()},
                       96);
    const TLyricTable t = BuildLyricTable(*song);
    // "\r\r\r\r" starts on line 2 and ends the page; "q" opens page 2.
    EXPECT_EQ(t[4].page, 2);
    const std::vector<TLyricPiece> expect = {{0, 0, "xy", true, false, false},
                                             {1, 0, "ab", false, true, false},
                                             {1, 1, "cd", true, true, false},
                                             {2, 2, "z", true, false, false}};
    EXPECT_EQ(LayoutLyricBox(t, 1), expect);
}

// ------------------------------------------------------------------- roll

TEST(KaraokeRoll, BeatGridHonoursSignaturesOnBarLinesOnly) {
    // 3/4, then 4/4 at bar 2, a 2/4 off the bar line, 6/8 at bar 3.
    auto song = SongOf({TimeSigRec(0, 3, 2), TimeSigRec(288, 4, 2), TimeSigRec(12, 2, 2), TimeSigRec(372, 6, 3),
                        On(200, 60), EndRec()},
                       96);
    // The 4/4 record sits at tick 288, right after three beats of 3/4, and starts bar 2; the 2/4
    // at 300 falls inside bar 2 and is ignored; the 6/8 at 672 lands where bar 2's four beats of
    // 96 end, so bar 3 counts eighths of 48 ticks.
    TKaraokeIndex index;
    index.Rebuild(*song);
    // Each mark holds the tick, the bar, the beat and whether it starts a bar.
    const std::vector<TBeatMark> expect = {
        {0, 1, 1, true},    {96, 1, 2, false},  {192, 1, 3, false}, {288, 2, 1, true},  {384, 2, 2, false},
        {480, 2, 3, false}, {576, 2, 4, false}, {672, 3, 1, true},  {720, 3, 2, false}, {768, 3, 3, false}};
    EXPECT_EQ(index.Beats(0, 800), expect);
    // A window returns only the marks whose tick lies inside it: 576 and 672 for the window from
    // 500 to 700.
    EXPECT_EQ(index.Beats(500, 700), (std::vector<TBeatMark>(expect.begin() + 6, expect.begin() + 8)));
    EXPECT_EQ(index.Beats(0, 800), LiteralBeats(*song, 0, 800));
    // Past the end the last meter goes on: bar 4 starts at 672 + 6 x 48.
    EXPECT_EQ(index.Beats(960, 960), (std::vector<TBeatMark>{{960, 4, 1, true}}));
    // The length here is 872, the tick of the note placed 200 ticks after the 6/8 record.
    EXPECT_EQ(index.SongLength(), 872);
}

TEST(KaraokeRoll, ItemsAndHitsOfASmallSong) {
    auto song = SongOf({Ctl(0), LyricRec(96, "a"), ChordRec(0, 0, 0, 0), On(48, 60), On(0, 61, 1), On(0, 62, 0, 0),
                        LyricRec(48, "b\r"), ChordRec(96, 7, 4, 9), LyricRec(96, "c"), EndRec()},
                       96);
    TKaraokeIndex index;
    index.Rebuild(*song);
    // "a" and C Maj sit at 96, three notes at 144 on channels 0, 1 and 0 with the last at velocity
    // 0, "b\r" at 192, A min/E at 288 and "c" at 384; only channel-0 notes with nonzero velocity
    // show, and "c" lies past the window's end at 300.
    const std::vector<TRollItem> expect = {{TRollKind::Lyric, 1, 96, 0, "a"},
                                           {TRollKind::Chord, 2, 96, 0, "C Maj"},
                                           {TRollKind::Note, 3, 144, 60, ""},
                                           {TRollKind::Lyric, 6, 192, 0, "b\r"},
                                           {TRollKind::Chord, 7, 288, 0, "A min/E"}};
    EXPECT_EQ(index.RollItems(*song, 96, 300, 0), expect);
    // RollLyricText swaps the trailing carriage return for a three-byte marker so that line ends
    // stay visible on the roll.
    EXPECT_EQ(RollLyricText("b\r"), "b\xE2\x80\xA2");

    // A hit looks back from the given tick to the nearest matching record no more than the given
    // distance earlier and reports its index and the gap: from 300 the A min at 288 is 12 away;
    // from 250 the later chord is skipped and C Maj at 96 is 154 away, which misses with a limit
    // of 100.
    EXPECT_EQ(index.HitChord(*song, 300, 192), (TRollHit{7, 12}));
    EXPECT_EQ(index.HitChord(*song, 250, 192), (TRollHit{2, 154}));
    EXPECT_EQ(index.HitChord(*song, 250, 100), TRollHit{});
    // Notes hit only on the requested channel: 150 - 144 = 6 finds index 3 on channel 0 and index
    // 4 on channel 1, and channel 2 has none.
    EXPECT_EQ(index.HitNote(*song, 150, 48, 0), (TRollHit{3, 6}));
    EXPECT_EQ(index.HitNote(*song, 150, 48, 1), (TRollHit{4, 6}));
    EXPECT_EQ(index.HitNote(*song, 150, 48, 2), TRollHit{});
    // A lyric exactly at the tick hits at distance 0; at 95 no lyric lies at or before that tick,
    // since "a" is at 96.
    EXPECT_EQ(index.HitLyric(*song, 192, 0), (TRollHit{6, 0}));
    EXPECT_EQ(index.HitLyric(*song, 95, 192), TRollHit{});

    // A list that changed after the index was built answers nothing.
    song->DeleteEvent(1);
    EXPECT_FALSE(index.Matches(*song));
    EXPECT_TRUE(index.RollItems(*song, 0, 1000, 0).empty());
    EXPECT_EQ(index.HitChord(*song, 300, 192), TRollHit{});
}

TEST(KaraokeRoll, MatchesTheWalksFromTheStartOnRandomSongs) {
    std::mt19937 rng(5301);
    for (int round = 0; round < 60; ++round) {
        // ppqn alternates between 96 and 480, and every fifth round passes 300 instead of 60 to
        // RandomKaraokeSong; windows start up to 200 ticks past the song's end and stretch up to
        // 3000 ticks, so empty and partial ranges both occur.
        const int64_t ppqn = round % 3 == 0 ? 96 : 480;
        auto song = SongOf(RandomKaraokeSong(rng, ppqn, round % 5 == 0 ? 300 : 60), static_cast<uint16_t>(ppqn));
        TKaraokeIndex index;
        index.Rebuild(*song);
        const int64_t length = index.SongLength();
        for (int q = 0; q < 12; ++q) {
            const int64_t left = static_cast<int64_t>(rng() % static_cast<uint32_t>(length + 200));
            const int64_t right = left + static_cast<int64_t>(rng() % 3000);
            const int channel = static_cast<int>(rng() % 3);
            ASSERT_EQ(index.Beats(left, right), LiteralBeats(*song, left, right)) << round << " " << left;
            ASSERT_EQ(index.RollItems(*song, left, right, channel), LiteralRollItems(*song, left, right, channel));
            const int64_t t = right, d = static_cast<int64_t>(rng() % 600);
            ASSERT_EQ(index.HitChord(*song, t, d), LiteralHit(*song, t, d, IsChordRecord));
            ASSERT_EQ(index.HitLyric(*song, t, d), LiteralHit(*song, t, d, IsLyricRecord));
            const int32_t code = kNoteOn + channel;
            // A note hit counts only note-on records of the channel with a velocity of 1 or more,
            // matching the velocity-0 note left off the roll above.
            ASSERT_EQ(index.HitNote(*song, t, d, channel),
                      LiteralHit(*song, t, d, [code](const TEventTab& e) { return e.Code() == code && e[3] >= 1; }));
        }
    }
}

TEST(KaraokeRoll, MouseCreatesChordsAndLineBreaksAndMovesThem) {
    // The chord sits at 96 and the note at 200.
    auto song = SongOf({Ctl(0), ChordRec(96, 0, 0, 0), On(104, 60), EndRec()}, 96);
    const int chord = InsertChordAt(*song, 200);  // in front of the note at 200
    // The new chord goes in front of records already at its tick, so it takes index 2 ahead of the
    // note; new chords start as C Maj.
    EXPECT_EQ(chord, 2);
    EXPECT_EQ(ChordName(song->Events[2]), "C Maj");
    const int lyric = InsertLineBreakAt(*song, 100);
    // The line break at 100 lands 4 ticks after the chord at 96 and takes index 2, pushing the new
    // chord and the note down; its data is a single carriage return.
    EXPECT_EQ(Rows({song->Events[static_cast<std::size_t>(lyric)]}), (R{{4, kMetaLyric, 1, 13}}));
    // Dragging the first chord 40 pixels right at zoom 6: 240 ticks later.
    const int moved = MoveHeldEvent(*song, 1, 40 * 6);
    // Index 1 is still the chord at 96; 240 ticks put it at 336, after the note at 200, and the
    // end record follows it to 336 with delta 0.
    EXPECT_EQ(LiteralTicks(song->Events)[static_cast<std::size_t>(moved)], 336);
    EXPECT_EQ(Rows(song->Events), (R{{0, kControl, 7, 100},
                                     {100, kMetaLyric, 1, 13},
                                     {100, kMetaSequencer, 7, 0x42, 0x60, 0x08, 0, 0, 0, 0},
                                     {0, kNoteOn, 60, 100},
                                     {136, kMetaSequencer, 7, 0x42, 0x60, 0x08, 0, 0, 0, 0},
                                     {0, kEndOfTrack, 0}}));
    // The same as putting it at the start and moving it, on random songs.
    std::mt19937 rng(77);
    for (int round = 0; round < 40; ++round) {
        const auto records = RandomKaraokeSong(rng, 96, 40);
        auto fast = SongOf(records, 96), literal = SongOf(records, 96);
        const int64_t t = static_cast<int64_t>(rng() % 3000);
        // Odd rounds insert a chord and even rounds a line break; both paths must return the same
        // index and produce identical rows.
        const int a = round % 2 ? InsertChordAt(*fast, t) : InsertLineBreakAt(*fast, t);
        const int b = round % 2 ? LiteralInsertAt(*literal, t, kMetaSequencer, CMajorChordData())
                                : LiteralInsertAt(*literal, t, kMetaLyric, LyricData("\r"));
        ASSERT_EQ(a, b);
        ASSERT_EQ(Rows(fast->Events), Rows(literal->Events));
    }
}

// -------------------------------------------------------------- syllables

TEST(KaraokeText, SyllablesFromTheText) {
    struct Case {
        std::string text;
        std::vector<std::string> syllables;
    };
    // Hyphens split a word and are dropped from the text, a space stays on the syllable before it,
    // and each line end becomes a carriage return on the last syllable of its line.
    const std::vector<std::string> kochamCie = {"Ko", "cham ", "ci\xEA\r", "bar", "dzo\r"};  // Windows-1250
    // The second case shows that spaces and tabs at either end of a line are trimmed and that a
    // final line break adds nothing extra; the third shows that a double space yields a one-space
    // syllable, a double hyphen gives no empty syllable, a blank line gives a lone break, and a
    // last line without a newline still gets its break.
    const Case cases[] = {
        {"Ko-cham ci\xEA\r\nbar-dzo", kochamCie},
        {"  Ko-cham ci\xEA \t\nbar-dzo\r\n", kochamCie},
        {"a  b--c\r\n\r\nd", {"a ", " ", "b", "c\r", "\r", "d\r"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildSyllables(c.text), c.syllables) << c.text;
    // TrimmedLines splits on \r\n, \r and \n alike and trims each line; with true it leaves out
    // the blank line.
    EXPECT_EQ(TrimmedLines(" a \r\n\r\n b\rc\n", true), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(KaraokeText, BarRangeEntries) {
    struct Case {
        std::string text;
        TBarBeat position;
    };
    // Fields are bar and beat, each falling back to 1 when it holds an underscore or is missing; a
    // number without a dash is a bar, and bars may run past three digits.
    const Case cases[] = {{"002-01", {2, 1}}, {"010-03", {10, 3}}, {"0_2-01", {1, 1}}, {"002-_1", {2, 1}},
                          {"002-", {2, 1}},   {"", {1, 1}},        {"12", {12, 1}},    {"1000-04", {1000, 4}}};
    for (const Case& c : cases) EXPECT_EQ(ParseBarBeat(c.text), c.position) << c.text;

    // With true the end moves up to the start when the range runs backwards; with false the start
    // moves back to the end; a range already in order is left as it is.
    std::string from = "003-01", thru = "002-04";
    OrderBarBeatRange(from, thru, true);
    EXPECT_EQ(thru, "003-01");
    from = "003-01", thru = "002-04";
    OrderBarBeatRange(from, thru, false);
    EXPECT_EQ(from, "002-04");
    from = "002-01", thru = "002-02";
    OrderBarBeatRange(from, thru, true);
    EXPECT_EQ(thru, "002-02");

    // CompletedBarBeat keeps a complete text; for one with an underscore it takes the second
    // argument, or "001-01" when that too is incomplete.
    EXPECT_EQ(CompletedBarBeat("0_2-01", "005-02"), "005-02");
    EXPECT_EQ(CompletedBarBeat("0_2-01", "___-__"), "001-01");
    EXPECT_EQ(CompletedBarBeat("004-01", "005-02"), "004-01");
}

// ----------------------------------------------------------- quick insert

TEST(KaraokeInsert, QuickInsertSpreadsTheSyllablesOverTheRange) {
    // 4/4 at 96 ticks a quarter makes bars 384 ticks long, so bar 2 starts at 384 and bar 3 at
    // 768; a note starts at 480 and its zero-velocity partner follows at 576.
    auto song = SongOf({TimeSigRec(0, 4, 2), On(480, 60), On(96, 60, 0, 0), EndRec(960)}, 96);
    const std::vector<std::string> five = BuildSyllables("Ko-cham ci\xEA\r\nbar-dzo");
    const int64_t from = BarBeatTextTick(*song, "002-01"), thru = BarBeatTextTick(*song, "003-01");
    ASSERT_EQ(from, 384);
    ASSERT_EQ(thru, 768);
    auto spread = SongOf(song->Events, 96);
    EXPECT_EQ(QuickInsert(*spread, from, thru, five), TKaraokeResult::Done);
    // Five syllables over 384 to 768 leave four gaps of (768 - 384) / 4 = 96 ticks, so the first
    // and last syllables land on the ends of the range.
    EXPECT_EQ(LyricsOf(*spread), (std::vector<std::pair<int64_t, std::string>>{
                                     {384, "Ko"}, {480, "cham "}, {576, "ci\xEA\r"}, {672, "bar"}, {768, "dzo\r"}}));
    // Index 0 is the time signature and index 1 is "Ko", so index 2 is "cham ", placed ahead of
    // the note.
    EXPECT_EQ(spread->Events[2][1], kMetaLyric);  // in front of the note at 480
    // The last syllable is the last record: the song ends with it.
    EXPECT_EQ(LiteralTicks(spread->Events).back(), 768);

    auto single = SongOf(song->Events, 96);
    // A single syllable goes at the start of the range.
    EXPECT_EQ(QuickInsert(*single, from, thru, {"la"}), TKaraokeResult::Done);
    EXPECT_EQ(LyricsOf(*single), (std::vector<std::pair<int64_t, std::string>>{{384, "la"}}));

    auto full = SongOf(song->Events, 96);
    // Too many syllables return an error and leave the song untouched; an empty list does nothing.
    EXPECT_EQ(QuickInsert(*full, from, thru, std::vector<std::string>(385, "x")),
              TKaraokeResult::MoreSyllablesThanSpace);
    EXPECT_EQ(static_cast<int>(TKaraokeResult::MoreSyllablesThanSpace), 586);
    EXPECT_EQ(Rows(full->Events), Rows(song->Events));
    EXPECT_EQ(QuickInsert(*full, from, thru, {}), TKaraokeResult::Nothing);
}

TEST(KaraokeInsert, QuickInsertMatchesOneSyllableAtATime) {
    std::mt19937 rng(9090);
    for (int round = 0; round < 40; ++round) {
        const auto records = RandomKaraokeSong(rng, 96, 50);
        auto fast = SongOf(records, 96), literal = SongOf(records, 96);
        // A range may be empty when the random width is 0; each syllable gets a distinct text, so
        // any reordering shows up in the rows.
        const int64_t from = static_cast<int64_t>(rng() % 2000), thru = from + static_cast<int64_t>(rng() % 1500);
        std::vector<std::string> syllables(1 + rng() % 12, "s");
        for (std::size_t i = 0; i < syllables.size(); ++i) syllables[i] += std::to_string(i);
        ASSERT_EQ(QuickInsert(*fast, from, thru, syllables), LiteralQuickInsert(*literal, from, thru, syllables));
        ASSERT_EQ(Rows(fast->Events), Rows(literal->Events)) << round;
    }
}

// ------------------------------------------------------------------- taps

TEST(KaraokeTaps, TapTimesFollowTheTempoMap) {
    // 120 bpm for two beats, then 240 bpm.
    auto song = SongOf({TimeSigRec(0, 4, 2), TempoRec(0, 500000), TempoRec(192, 250000), EndRec(1000)}, 96);
    // Taps are milliseconds after the start: at 500000 µs a quarter, 500 ms is 96 ticks, and from
    // tick 192 on a quarter takes 250 ms, so 1250 ms maps to 192 + 96 = 288.
    const std::vector<int64_t> taps = {10000, 10010, 10500, 11000, 11250, 11260, 11260};
    // Raw ticks 0, 2, 96, 192, 288, 292, 293 (one tap a tick), then sixteenths.
    EXPECT_EQ(TapsToTicks(*song, taps, 10000, 1), (std::vector<int64_t>{0, 0, 96, 192, 288, 288, 288}));
    // Snapping rounds down to a multiple of 24, a sixteenth at 96 ticks a quarter: 2 gives 0, 292
    // and 293 give 288, and in the bar-2 case below 384 + 36.9 gives 408.
    EXPECT_EQ(LiteralTapsToTicks(*song, taps, 10000, 1), TapsToTicks(*song, taps, 10000, 1));
    // From bar 2 (tick 384) at 250000 us a quarter: 96 ms is 36.9 ticks.
    EXPECT_EQ(TapsToTicks(*song, {5000, 5096}, 5000, 2), (std::vector<int64_t>{384, 408}));

    // Syllable i at tick i; those at one tick keep their text order.
    auto target = SongOf(song->Events, 96);
    // Four syllables with three ticks insert three, the count that is returned, leaving "d" out;
    // the syllables at tick 0 go in front of the records already there, so Events[0] is a lyric.
    EXPECT_EQ(InsertSyllablesAtTicks(*target, {"a", "b", "c", "d"}, {0, 0, 96}), 3);
    EXPECT_EQ(LyricsOf(*target), (std::vector<std::pair<int64_t, std::string>>{{0, "a"}, {0, "b"}, {96, "c"}}));
    EXPECT_EQ(target->Events[0][1], kMetaLyric);
}

TEST(KaraokeTaps, MatchTheTickByTickWalkOnRandomTempoMaps) {
    std::mt19937 rng(31337);
    for (int round = 0; round < 40; ++round) {
        const int64_t ppqn = round % 2 ? 96 : 480;
        auto song = SongOf(RandomKaraokeSong(rng, ppqn, 60), static_cast<uint16_t>(ppqn));
        const int64_t start = 1000 + static_cast<int64_t>(rng() % 1000);
        std::vector<int64_t> taps;
        // Taps begin 50 ms before the start, a quarter of the steps add nothing and about one step
        // in ten goes back 100 ms, so early, equal and falling taps all occur.
        int64_t t = start - 50;
        for (int k = 0; k < 25; ++k) {
            t += static_cast<int64_t>(rng() % 4 == 0 ? 0 : rng() % 400) - (rng() % 10 == 0 ? 100 : 0);
            taps.push_back(t);
        }
        const int bar = 1 + static_cast<int>(rng() % 4);
        ASSERT_EQ(TapsToTicks(*song, taps, start, bar), LiteralTapsToTicks(*song, taps, start, bar)) << round;

        auto fast = SongOf(song->Events, static_cast<uint16_t>(ppqn));
        auto literal = SongOf(song->Events, static_cast<uint16_t>(ppqn));
        const std::vector<int64_t> ticks = TapsToTicks(*song, taps, start, bar);
        std::vector<std::string> syllables(ticks.size(), "t");
        InsertSyllablesAtTicks(*fast, syllables, ticks);
        LiteralInsertAtTicks(*literal, syllables, ticks);
        ASSERT_EQ(Rows(fast->Events), Rows(literal->Events));
    }
}

TEST(KaraokeTaps, CursorStepsOneSyllableATap) {
    const std::string text = "Ko-cham ci\xEA\r\nbar-dzo\r\n";
    std::vector<std::size_t> stops;
    // Each call returns the position just past the next syllable and its separator; the loop stops
    // once the cursor reaches the end of the text.
    for (std::size_t c = 0; c < text.size();) stops.push_back(c = NextTapCursor(text, c));
    // 3 follows "Ko-", 8 follows "cham ", 13 follows the \r\n after the third syllable, 17 follows
    // "bar-" and 22 follows the final \r\n, giving one stop per syllable.
    EXPECT_EQ(stops, (std::vector<std::size_t>{3, 8, 13, 17, 22}));
    EXPECT_EQ(stops.size(), BuildSyllables(text).size());
    // A text with no separator is passed in a single step.
    EXPECT_EQ(NextTapCursor("abc", 0), 3u);
}

// ------------------------------------------------------ copy, shift, delete

namespace {

// Lyric "a" at 96 with C Maj, a note at 144, lyric "b\r" at 192, A min at 288, lyric "c" at 384.
std::vector<TEventTab> ToolSong() {
    // Event indexes: control 0, "a" 1, C Maj 2, note 3, "b\r" 4, A min 5, "c" 6, end 7.
    return {Ctl(0),
            LyricRec(96, "a"),
            ChordRec(0, 0, 0, 0),
            On(48, 60),
            LyricRec(48, "b\r"),
            ChordRec(96, 7, 9, 9),
            LyricRec(96, "c"),
            EndRec()};
}

}  // namespace

TEST(KaraokeTools, CopyPutsTheRangeAtTheTarget) {
    auto song = SongOf(ToolSong(), 96);
    std::vector<TEventTab> clip;
    // Ranges include from and exclude thru, so "c" at 384 stays out; clip deltas count from the
    // range start, which gives "a" a delta of 0 here.
    ASSERT_EQ(CollectForCopy(*song, TKaraokeKind::Lyrics, 96, 384, clip), TKaraokeResult::Done);
    EXPECT_EQ(Rows(clip), (R{{0, kMetaLyric, 1, 'a'}, {96, kMetaLyric, 2, 'b', 13}}));
    // Each pasted record lands at the target plus its offset from the range start, here 960 and
    // 1056, and the end record stays last.
    PasteClip(*song, clip, 960);
    EXPECT_EQ(LyricsOf(*song), (std::vector<std::pair<int64_t, std::string>>{
                                   {96, "a"}, {192, "b\r"}, {384, "c"}, {960, "a"}, {1056, "b\r"}}));
    EXPECT_EQ(song->Events.back(), EndRec());

    // Chords copied onto chords: both stay, the copy in front.
    auto chords = SongOf(ToolSong(), 96);
    // With from at 0 the chords keep offsets 96 and 192, so pasting at 192 puts C Maj at 288, in
    // front of the A min already there, and the A min copy at 480.
    ASSERT_EQ(CollectForCopy(*chords, TKaraokeKind::Chords, 0, 400, clip), TKaraokeResult::Done);
    PasteClip(*chords, clip, 192);
    EXPECT_EQ(Rows(chords->Events), (R{{0, kControl, 7, 100},
                                       {96, kMetaLyric, 1, 'a'},
                                       {0, kMetaSequencer, 7, 0x42, 0x60, 0x08, 0, 0, 0, 0},
                                       {48, kNoteOn, 60, 100},
                                       {48, kMetaLyric, 2, 'b', 13},
                                       {96, kMetaSequencer, 7, 0x42, 0x60, 0x08, 0, 0, 0, 0},
                                       {0, kMetaSequencer, 7, 0x42, 0x60, 0x08, 7, 9, 9, 0},
                                       {96, kMetaLyric, 1, 'c'},
                                       {96, kMetaSequencer, 7, 0x42, 0x60, 0x08, 7, 9, 9, 0},
                                       {0, kEndOfTrack, 0}}));

    // Neither chord lies in the range from 100 to 288, since 96 comes before it and 288 is
    // excluded, so the copy fails and the clip is emptied.
    EXPECT_EQ(CollectForCopy(*song, TKaraokeKind::Chords, 100, 288, clip), TKaraokeResult::NoDataToCopy);
    EXPECT_EQ(static_cast<int>(TKaraokeResult::NoDataToCopy), 587);
    EXPECT_TRUE(clip.empty());
}

TEST(KaraokeTools, CopyMatchesOneRecordAtATimeOnRandomSongs) {
    std::mt19937 rng(4711);
    for (int round = 0; round < 40; ++round) {
        const auto records = RandomKaraokeSong(rng, 96, 80);
        auto fast = SongOf(records, 96), literal = SongOf(records, 96);
        const int64_t from = static_cast<int64_t>(rng() % 2000), thru = from + static_cast<int64_t>(rng() % 2000);
        const TKaraokeKind kind = round % 2 ? TKaraokeKind::Chords : TKaraokeKind::Lyrics;
        std::vector<TEventTab> clip;
        // Rounds whose range holds nothing are skipped; the target may lie before, inside or after
        // the copied range.
        if (CollectForCopy(*fast, kind, from, thru, clip) != TKaraokeResult::Done) continue;
        const int64_t target = static_cast<int64_t>(rng() % 4000);
        PasteClip(*fast, clip, target);
        LiteralPaste(*literal, clip, target);
        ASSERT_EQ(Rows(fast->Events), Rows(literal->Events)) << round;
    }
}

TEST(KaraokeTools, ShiftMovesTheRangeAndStopsAtTickZero) {
    auto song = SongOf(ToolSong(), 96);
    std::vector<int32_t> idx;
    ASSERT_EQ(CollectForShift(*song, TKaraokeKind::Lyrics, 96, 200, idx), TKaraokeResult::Done);
    // The two collected lyrics are "a" at index 1 and "b\r" at index 4; "c" at 384 lies past 200.
    EXPECT_EQ(idx, (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(ShiftEvents(*song, idx, 48), TKaraokeResult::Done);
    EXPECT_EQ(LyricsOf(*song), (std::vector<std::pair<int64_t, std::string>>{{144, "a"}, {240, "b\r"}, {384, "c"}}));
    EXPECT_EQ(song->Events[2][1], kMetaLyric);  // in front of the note at 144
    EXPECT_EQ(song->Events[3][1], kNoteOn);

    // Earlier by more than the first lyric's tick: it stops at 0, behind what
    // is there, and the lyrics keep their order.
    auto back = SongOf({Ctl(0), LyricRec(10, "a"), LyricRec(10, "b"), On(0, 60), LyricRec(100, "c"), EndRec()}, 96);
    // The lyrics sit at 10, 20 and 120; moving them back 100 takes "a" and "b" below zero, so both
    // clamp to 0 behind the control, and "c" lands at 20 behind the note.
    ASSERT_EQ(CollectForShift(*back, TKaraokeKind::Lyrics, 0, 500, idx), TKaraokeResult::Done);
    EXPECT_EQ(ShiftEvents(*back, idx, -100), TKaraokeResult::Done);
    EXPECT_EQ(Rows(back->Events), (R{{0, kControl, 7, 100},
                                     {0, kMetaLyric, 1, 'a'},
                                     {0, kMetaLyric, 1, 'b'},
                                     {20, kNoteOn, 60, 100},
                                     {0, kMetaLyric, 1, 'c'},
                                     {0, kEndOfTrack, 0}}));

    auto chords = SongOf(ToolSong(), 96);
    ASSERT_EQ(CollectForShift(*chords, TKaraokeKind::Chords, 0, 1000, idx), TKaraokeResult::Done);
    EXPECT_EQ(ShiftEvents(*chords, idx, -50), TKaraokeResult::Done);
    // C Maj from 96 to 46, before "a"; A min from 288 to 238.
    const std::vector<int64_t> ticks = LiteralTicks(chords->Events);
    EXPECT_TRUE(IsChordRecord(chords->Events[1]));
    EXPECT_EQ(ticks[1], 46);
    EXPECT_TRUE(IsChordRecord(chords->Events[5]));
    EXPECT_EQ(ticks[5], 238);
    EXPECT_EQ(ShiftEvents(*chords, idx, 0), TKaraokeResult::Nothing);
    // No chord lies from 300 on, since the A min now sits at 238.
    EXPECT_EQ(CollectForShift(*chords, TKaraokeKind::Chords, 300, 1000, idx), TKaraokeResult::NoDataToShift);
    EXPECT_EQ(static_cast<int>(TKaraokeResult::NoDataToShift), 588);
}

TEST(KaraokeTools, DeleteLyricsOrChordsOfTheRange) {
    auto lyrics = SongOf(ToolSong(), 96);
    // The range excludes 384, so "c" survives and the song still ends at its tick.
    DeleteInRange(*lyrics, TKaraokeKind::Lyrics, 96, 384);
    EXPECT_EQ(LyricsOf(*lyrics), (std::vector<std::pair<int64_t, std::string>>{{384, "c"}}));
    EXPECT_EQ(LiteralTicks(lyrics->Events).back(), 384);
    DeleteInRange(*lyrics, TKaraokeKind::Lyrics, 384, 385);  // the last record: the song ends at A min
    EXPECT_EQ(LiteralTicks(lyrics->Events).back(), 288);

    auto chords = SongOf(ToolSong(), 96);
    // C Maj at 96 is removed and the A min at 288 stays, since the range excludes its end; the
    // deltas of what follows change so that each remaining record keeps its tick.
    DeleteInRange(*chords, TKaraokeKind::Chords, 0, 288);
    EXPECT_EQ(Rows(chords->Events), (R{{0, kControl, 7, 100},
                                       {96, kMetaLyric, 1, 'a'},
                                       {48, kNoteOn, 60, 100},
                                       {48, kMetaLyric, 2, 'b', 13},
                                       {96, kMetaSequencer, 7, 0x42, 0x60, 0x08, 7, 9, 9, 0},
                                       {96, kMetaLyric, 1, 'c'},
                                       {0, kEndOfTrack, 0}}));

    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        const auto records = RandomKaraokeSong(rng, 96, 80);
        auto fast = SongOf(records, 96), literal = SongOf(records, 96);
        // Ranges may extend up to 3000 ticks past a start below 2000, so some cover the song's
        // tail; the ticks are narrowed to int for the song's own method.
        const int64_t from = static_cast<int64_t>(rng() % 2000), thru = from + static_cast<int64_t>(rng() % 3000);
        fast->DeleteChordsInRange(static_cast<int>(from), static_cast<int>(thru));
        LiteralDeleteChords(*literal, from, thru);
        ASSERT_EQ(Rows(fast->Events), Rows(literal->Events)) << round;
    }
}

// New lines fit the song's lyrics: where a song begins its lines with the
// break, so do the new ones, and a new line never runs on after the last.
TEST(KaraokeInsert, NewLinesStartOnALineOfTheirOwn) {
    using Lines = std::vector<std::string>;
    // song holds the existing lyrics, first and last bound the ticks the new syllables will span,
    // and expected is what FitLineBreaks should return.
    struct Case {
        const char* name;
        Lines song;  // lyrics 96 ticks apart from tick 0
        int64_t first, last;
        Lines expected;
    };
    const Lines added = BuildSyllables("Twin-kle\r\nlit-tle");
    ASSERT_EQ(added, (Lines{"Twin", "kle\r", "lit", "tle\r"}));
    // In the second and third cases the song opens its lines with a break, so the new lines do
    // too, whether they follow the song or sit between 96 and 192; a song whose last line lacks a
    // break gets one in front of the first new syllable, while a last lyric that is itself a break
    // needs none.
    const Case cases[] = {
        {"breaks at the ends: as typed", {"Ma", "ry\r", "had", "a\r"}, 400, 700, added},
        {"breaks at the starts, after the song",
         {"\rMa", "ry", "\rhad", "a"},
         400,
         700,
         {"\rTwin", "kle", "\rlit", "tle"}},
        {"breaks at the starts, before a line of the song",
         {"\rMa", "ry", "\rhad", "a"},
         120,
         180,
         {"\rTwin", "kle", "\rlit", "tle"}},
        {"a line without its break before", {"Ma", "ry"}, 400, 700, {"\rTwin", "kle\r", "lit", "tle\r"}},
        {"a line break of its own before", {"Ma", "ry", "\r"}, 400, 700, added},
        {"no lyrics", {}, 0, 300, added},
    };
    for (const Case& c : cases) {
        std::vector<TEventTab> ev;
        // The first lyric sits at tick 0 and the rest follow 96 apart, so four lyrics span 0 to
        // 288 and the ranges from 400 start after all of them.
        for (std::size_t i = 0; i < c.song.size(); ++i) ev.push_back(LyricRec(i ? 96 : 0, c.song[i]));
        ev.push_back(EndRec(96));
        auto song = SongOf(ev, 96);
        EXPECT_EQ(FitLineBreaks(*song, c.first, c.last, added), c.expected) << c.name;
    }
}
