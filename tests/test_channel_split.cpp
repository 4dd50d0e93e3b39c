// The splitter's helpers: the key table of a channel, the free channels, the
// template lines, the item labels and the voice in force on each channel.
#include <gtest/gtest.h>

#include <numeric>

#include "ChannelSplit.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

// Unlike the manager tests, these builders always use delta 0.
TEventTab Cc(int channel, int controller, int value) {
    return TEventTab(0, 0xB0 + channel, controller, value);
}
TEventTab Pc(int channel, int program) {
    return TEventTab(0, 0xC0 + channel, program);
}
const TEventTab kEot{0, kEndOfTrack, 0};

struct KeyTableCase {
    const char* name;
    std::vector<TEventTab> events;
    int channel;
    std::vector<TSplitKey> want;
};

class KeyTable : public ::testing::TestWithParam<KeyTableCase> {};

// SplitKeyTable returns (key, count) pairs with the highest key first. Afterwards the song's log
// must hold exactly one line; the message says the table adds none.
TEST_P(KeyTable, ListsTheChannelsKeysHighestFirst) {
    const KeyTableCase& c = GetParam();
    std::vector<TEventTab> events = c.events;
    events.push_back(kEot);
    auto song = SongOf(events);
    EXPECT_EQ(SplitKeyTable(*song, c.channel), c.want);
    EXPECT_EQ(song->Log.size(), 1u) << "the table leaves no log line";
}

// In the drum case, the note ons with velocity above 0 on channel 10 are 36 twice and 42, 38 and
// 35 once each; the velocity 1 note still counts. Key 128 is dropped. Channel indices 16 and -1
// give an empty table.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTable,
    ::testing::Values(
        KeyTableCase{"drums",
                     {On(0, 36, 9, 100), On(0, 42, 9, 90), On(10, 36, 9, 0), On(0, 42, 9, 0), On(0, 38, 9, 80),
                      On(0, 35, 9, 1), On(0, 36, 9, 64), On(5, 38, 9, 0), On(0, 35, 9, 0), On(0, 36, 9, 0)},
                     9,
                     {{42, 1}, {38, 1}, {36, 2}, {35, 1}}},
        KeyTableCase{"other channels and note offs do not count",
                     {On(0, 60, 0, 100), On(0, 61, 1, 100), On(0, 62, 0, 0), On(0, 60, 0, 0), On(0, 61, 1, 0)},
                     0,
                     {{60, 1}}},
        KeyTableCase{"a channel without notes", {On(0, 60, 0, 100), On(0, 60, 0, 0)}, 3, {}},
        KeyTableCase{"keys outside 0..127 are left out",
                     {On(0, 128, 2, 100), On(0, 0, 2, 5), On(0, 127, 2, 5)},
                     2,
                     {{127, 1}, {0, 1}}},
        KeyTableCase{"channel 16", {On(0, 64, 15, 100)}, 15, {{64, 1}}},
        KeyTableCase{"channel out of range", {On(0, 60, 0, 100)}, 16, {}},
        KeyTableCase{"negative channel", {On(0, 60, 0, 100)}, -1, {}}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_'.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The counts are those of the song's own statistics for one key at a time,
// also across section markers and with notes on every channel.
TEST(KeyTable, CountsAsTheStatisticsOfOneKey) {
    std::vector<TEventTab> events;
    unsigned seed = 7;
    // A fixed-seed linear congruential step, so the same 2000 events are built on every run.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % n);
    };
    for (int i = 0; i < 2000; ++i) {
        // A marker inserted partway through checks that the table counts across a section marker,
        // not just within the first section.
        if (i == 700) events.push_back(TEventTab({0, kMetaMarker, 6, 'M', 'a', 'i', 'n', ' ', 'A'}));
        // The delta is 0..2, the key 0..127 and the channel 0..15. About a third of the events get
        // velocity 0, which makes them note offs.
        events.push_back(On(next(3), next(128), next(16), next(3) == 0 ? 0 : 1 + next(127)));
    }
    events.push_back(kEot);
    auto song = SongOf(events);
    for (int ch = 0; ch < 16; ++ch) {
        std::vector<TSplitKey> want;
        for (int key = 127; key >= 0; --key) {
            // Restricting the statistics to one key at a time makes GetChannelStats(ch)[1] that
            // key's note-on count. Walking from 127 down matches the table's order.
            song->CollectNoteStats(-1, key, key);
            const int count = song->GetChannelStats(ch)[1];
            if (count > 0) want.push_back({key, count});
        }
        EXPECT_EQ(SplitKeyTable(*song, ch), want) << "channel " << ch + 1;
    }
}

// Results are 0-based channel indices. A channel counts as used only through a note on with
// velocity above 0; controllers and lone note offs leave it free.
TEST(FreeChannels, AreThoseWithoutANoteOn) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        std::vector<int> want;
    } cases[] = {
        {"empty song", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"notes on 1 and 10, controllers on 2",
         {On(0, 60, 0, 100), Cc(1, 7, 100), On(0, 36, 9, 100), On(0, 60, 0, 0), On(0, 36, 9, 0)},
         {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}},
        {"a lone note off does not use a channel",
         {On(0, 60, 4, 0)},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        std::vector<TEventTab> events = c.events;
        events.push_back(kEot);
        EXPECT_EQ(FreeChannels(*SongOf(events)), c.want) << c.name;
    }
    std::vector<TEventTab> all;
    for (int ch = 0; ch < 16; ++ch) all.push_back(On(0, 60, ch, 100));
    all.push_back(kEot);
    EXPECT_TRUE(FreeChannels(*SongOf(all)).empty());
}

// A run of digits counts only when a non-digit follows it, so "35,36" and "7" lose their last run.
// Values above 127, even ones too long for an int, read as -1. A minus sign is just a separator.
TEST(TemplateKeys, ReadsDigitRunsEndedByANonDigit) {
    struct Case {
        const char* text;
        std::vector<int> want;
    } cases[] = {
        {"35,36,", {35, 36}},
        {"35,36", {35}},  // the last run has no end
        {",", {}},
        {"", {}},
        {"7", {}},
        {" 7 ;8x", {7, 8}},
        {"a12b3", {12}},
        {"0,127,128,", {0, 127, -1}},
        {"99999999999999999999999,5,", {-1, 5}},
        {"-4,", {4}},  // the sign is a separator
    };
    for (const Case& c : cases) EXPECT_EQ(TemplateKeys(c.text), c.want) << c.text;
}

// The result follows the table's order, highest key first, so "35,36," gives 36 then 35. Listed
// keys the channel does not play are dropped. "999" reads as -1 and matches nothing.
TEST(TemplateSelection, SelectsTheListedKeysTheChannelPlaysInListOrder) {
    const std::vector<TSplitKey> table{{42, 3}, {38, 1}, {36, 4}, {35, 2}};
    struct Case {
        const char* text;
        std::vector<int> want;
    } cases[] = {
        {"35,36,", {36, 35}}, {"42,44,46,", {42}}, {"41,43,45,", {}}, {",", {}}, {"35,36", {35}}, {"999,36,", {36}},
    };
    for (const Case& c : cases) EXPECT_EQ(TemplateSelection(table, c.text), c.want) << c.text;
}

TEST(SplitTemplates, DrumChannelsTakeTheDrumSectionMelodicOnesTheBuiltInLines) {
    IniFile sysex;
    // The text uses CRLF line ends. In the expected result, the [DRUM] entries come back as
    // name/key-text pairs in file order.
    sysex.OpenBytes("[MAIN]\r\nTEST=1\r\n[DRUM]\r\n------------=,\r\nKick=35,36,\r\nHats=42,44,46,\r\n");
    EXPECT_EQ(SplitTemplates(true, sysex),
              (std::vector<TSplitTemplate>{{"------------", ","}, {"Kick", "35,36,"}, {"Hats", "42,44,46,"}}));
    // An empty IniFile has no [DRUM] section, so no drum templates are offered.
    EXPECT_TRUE(SplitTemplates(true, IniFile()).empty());

    // Melodic channels ignore the file and get two built-in lines: a separator with no keys, and
    // "MegaVoice FX", whose keys are the 32 values 96..127.
    const std::vector<TSplitTemplate> melodic = SplitTemplates(false, sysex);
    ASSERT_EQ(melodic.size(), 2u);
    EXPECT_EQ(melodic[0].first, "------------");
    EXPECT_TRUE(TemplateKeys(melodic[0].second).empty());
    EXPECT_EQ(melodic[1].first, "MegaVoice FX");
    std::vector<int> upper(32);
    std::iota(upper.begin(), upper.end(), 96);
    EXPECT_EQ(TemplateKeys(melodic[1].second), upper);
}

TEST(SplitTemplates, TheShippedDrumTemplatesReadAsKeys) {
    // Reads the shipped defsysex.ini from the data directory, so this test depends on that file's
    // contents.
    const IniFile sysex(std::string(SONARO_DATA_DIR) + "/defsysex.ini");
    const auto drum = SplitTemplates(true, sysex);
    ASSERT_FALSE(drum.empty());
    EXPECT_EQ(drum[0].first, "------------");
    for (const TSplitTemplate& t : drum) {
        for (int key : TemplateKeys(t.second)) {
            // A key outside 0..127 would read as -1 here, so these bounds fail on any template
            // value above 127.
            EXPECT_GE(key, 0) << t.first;
            EXPECT_LE(key, 127) << t.first;
        }
    }
}

TEST(SplitKeyLabel, ShowsTheKeyAndItsName) {
    EXPECT_EQ(SplitKeyLabel(35, "Acoustic Bass Drum"), "[35] Acoustic Bass Drum");
    EXPECT_EQ(SplitKeyLabel(99, ""), "[99] ");
    struct Case {
        int key;
        const char* want;
    } cases[] = {{60, "[60] C3"}, {61, "[61] C#3"}, {0, "[0] C-2"}, {127, "[127] G8"}, {96, "[96] C6"}};
    for (const Case& c : cases) EXPECT_EQ(NoteSplitKeyLabel(c.key), c.want) << c.key;
}

// Each expected voice has five values: bank MSB, bank LSB, program, a melodic flag, and whether a
// note on came before a program change. Channel 10 defaults to MSB 120.
TEST(ChannelVoices, TheLastProgramChangeWithTheBankInForce) {
    struct Case {
        const char* name;
        std::vector<TEventTab> events;
        int channel;
        TChannelVoice want;
    } cases[] = {
        {"channel 10 without a program change", {On(0, 36, 9, 100)}, 9, {120, 0, 0, true, false}},
        {"channel 1 without a program change", {On(0, 60, 0, 100)}, 0, {0, 0, 0, true, false}},
        {"channel 10 program change without bank select", {Pc(9, 16)}, 9, {120, 0, 16, true, false}},
        {"bank select then program", {Cc(2, 0, 121), Cc(2, 32, 1), Pc(2, 5)}, 2, {121, 1, 5, true, false}},
        {"a bank select after the program waits for the next one",
         {Cc(2, 0, 121), Pc(2, 5), Cc(2, 0, 8)},
         2,
         {121, 0, 5, true, false}},
        {"the last program change counts", {Cc(3, 0, 8), Pc(3, 5), Cc(3, 0, 0), Pc(3, 40)}, 3, {0, 0, 40, true, false}},
        {"bank 63/32 is not melodic, for good",
         {Cc(4, 0, 63), Cc(4, 32, 32), Pc(4, 1), Cc(4, 0, 0), Cc(4, 32, 0), Pc(4, 2)},
         4,
         {0, 0, 2, false, false}},
        {"a note before a program change", {On(0, 60, 5, 100), Pc(5, 3)}, 5, {0, 0, 3, true, true}},
        {"a note off before a program change is no note", {On(0, 60, 5, 0), Pc(5, 3)}, 5, {0, 0, 3, true, false}},
        {"other channels leave it alone", {Cc(1, 0, 121), Pc(1, 7), On(0, 60, 6, 100)}, 6, {0, 0, 0, true, false}},
    };
    for (const Case& c : cases) {
        std::vector<TEventTab> events = c.events;
        events.push_back(kEot);
        EXPECT_EQ(ChannelVoices(*SongOf(events))[static_cast<std::size_t>(c.channel)], c.want) << c.name;
    }
}

TEST(IsDrumChannel, ADrumBankOrNotMelodic) {
    // The result is false only when the first argument is false and the second is true.
    EXPECT_TRUE(IsDrumChannel(true, true));
    EXPECT_TRUE(IsDrumChannel(false, false));
    EXPECT_TRUE(IsDrumChannel(true, false));
    EXPECT_FALSE(IsDrumChannel(false, true));
}

}  // namespace
