// The mixing console's model: what is read from the song, and what its apply
// writes back.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Console.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;

namespace {

using R = std::vector<std::vector<int32_t>>;

// Control change: delta, status 0xB0 plus the zero-based channel, controller, value.
TEventTab Cc(int d, int ch, int ctl, int val) {
    return {d, 0xB0 + ch, ctl, val};
}
// Program change, with a single data field.
TEventTab Pc(int d, int ch, int prog) {
    return {d, 0xC0 + ch, prog};
}
// End of Track, with delta 0 unless one is given.
TEventTab Eot(int d = 0) {
    return {d, kEndOfTrack, 0};
}
// Text meta record: type, length, then each byte as an unsigned value.
TEventTab Text(int d, const std::string& t) {
    TEventTab e{d, kMetaText, static_cast<int32_t>(t.size())};
    for (char c : t) e.push_back(static_cast<unsigned char>(c));
    return e;
}
// Drum NRPN on channel 10: parameter, key, value.
std::vector<TEventTab> Nrpn(int param, int key, int value) {
    // Three records at delta 0: controller 99 with the parameter, 98 with the key, 6 with the
    // value.
    return {Cc(0, 9, 99, param), Cc(0, 9, 98, key), Cc(0, 9, 6, value)};
}
// Concatenates the parts in order, so cases can mix NRPN blocks with single records.
std::vector<TEventTab> Join(std::initializer_list<std::vector<TEventTab>> parts) {
    std::vector<TEventTab> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// A fresh model, read from the song.
TConsoleModel Read(const TMidi& song) {
    TConsoleModel m;
    m.ReadConsoleModel(song);
    return m;
}

// The channel record a case expects: the defaults with the case's changes.
TChannelMix Mix(int channel, const std::function<void(TChannelMix&)>& change = {}) {
    // A default record. Only the drum channel starts at bank MSB 120, as reading a song without a
    // bank select there gives.
    TChannelMix m;
    if (channel == kDrumChannel) m.BankMsb = 120;
    if (change) change(m);
    return m;
}

// Expected record of one channel after reading the song, with the index of its first note.
struct ModelCase {
    const char* name;
    std::vector<TEventTab> song;
    int channel;
    int32_t firstNote;
    TChannelMix expected;
};

// Names the case in gtest output instead of printing its bytes.
void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleRead : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ConsoleRead, ChannelRecord) {
    const ModelCase& c = GetParam();
    auto song = SongOf(c.song);
    const TConsoleModel m = Read(*song);
    const std::size_t ch = static_cast<std::size_t>(c.channel);
    // The first note index is checked on its own, outside the channel record.
    EXPECT_EQ(m.FirstNoteIndex[ch], c.firstNote);
    const TChannelMix& got = m.ChannelMix[ch];
    // The whole record must match, including fields not listed below.
    EXPECT_EQ(got, c.expected);
    // Compared field by field as well, so a failure names the field.
    EXPECT_EQ(got.BankMsb, c.expected.BankMsb);
    EXPECT_EQ(got.BankLsb, c.expected.BankLsb);
    EXPECT_EQ(got.Program, c.expected.Program);
    EXPECT_EQ(got.Pan, c.expected.Pan);
    EXPECT_EQ(got.Levels, c.expected.Levels);
    EXPECT_EQ(got.LevelEvents, c.expected.LevelEvents);
    EXPECT_EQ(got.PanEvent, c.expected.PanEvent);
    EXPECT_EQ(got.BankMsbEvent, c.expected.BankMsbEvent);
    EXPECT_EQ(got.BankLsbEvent, c.expected.BankLsbEvent);
    EXPECT_EQ(got.ProgramEvent, c.expected.ProgramEvent);
    EXPECT_EQ(got.SoundControllerEvents, c.expected.SoundControllerEvents);
    // The values as read are the values, the levels rounded.
    const TMixAsRead& r = m.MixAsRead[ch];
    EXPECT_EQ(r.BankMsb, got.BankMsb);
    EXPECT_EQ(r.Program, got.Program);
    EXPECT_EQ(r.Pan, got.Pan);
    // MixAsRead holds the levels as integers, RoundLevel of the float levels, and every other
    // value as is.
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(r.Levels[k], RoundLevel(got.Levels[k]));
    EXPECT_EQ(r.SoundControllers, got.SoundControllers);
    // Right after a read, nothing counts as changed.
    EXPECT_FALSE(m.IsMixChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleRead,
    ::testing::Values(
        ModelCase{"first note before any controller keeps the defaults, later changes are marked",
                  {On(0, 60, 0), Cc(0, 0, 7, 50), Cc(0, 0, 91, 10), Cc(0, 0, 10, 20), Cc(0, 0, 71, 5), Cc(0, 0, 93, 9),
                   Cc(0, 0, 94, 9), Eot()},
                  0,
                  0,
                  Mix(0,
                      [](TChannelMix& m) {
                          // The note at index 0 precedes every controller, so all values keep
                          // their defaults. Pan and sound controller 71 after it mark -2, while
                          // the levels 7, 91, 93 and 94 keep -1.
                          m.PanEvent = kChangedLater;
                          m.SoundControllerEvents[0] = kChangedLater;
                      })},
        ModelCase{
            "a note off (velocity 0) is a first note too", {On(0, 60, 0, 0), Cc(0, 0, 7, 50), Eot()}, 0, 0, Mix(0)},
        ModelCase{"drum channel without program keeps bank 120",
                  {Cc(0, 9, 7, 90), On(0, 36, 9), Eot()},
                  9,
                  1,
                  Mix(9,
                      [](TChannelMix& m) {
                          // The drum channel's volume before its note counts, and its bank stays
                          // at the default 120.
                          m.Levels[kLevelVolume] = 90;
                          m.LevelEvents[kLevelVolume] = 0;
                      })},
        ModelCase{"drum channel program without bank select takes bank 0",
                  {Pc(0, 9, 16), On(0, 36, 9), Eot()},
                  9,
                  1,
                  Mix(9,
                      [](TChannelMix& m) {
                          // A program on the drum channel without a bank select sets bank MSB 0,
                          // not 120.
                          m.BankMsb = 0;
                          m.Program = 16;
                          m.ProgramEvent = 0;
                      })},
        ModelCase{"drum channel program takes the pending bank",
                  {Cc(0, 9, 0, 126), Pc(0, 9, 16), On(0, 36, 9), Eot()},
                  9,
                  2,
                  Mix(9,
                      [](TChannelMix& m) {
                          // The bank select 126 that is pending when the program comes is the one
                          // applied.
                          m.BankMsb = 126;
                          m.BankMsbEvent = 0;
                          m.Program = 16;
                          m.ProgramEvent = 1;
                      })},
        ModelCase{"two programs before the note: the later one with the banks in force at it",
                  {Cc(0, 0, 0, 8), Pc(0, 0, 1), Cc(0, 0, 32, 2), Pc(0, 0, 5), Text(0, "x"), On(0, 60, 0), Eot()},
                  0,
                  5,
                  Mix(0,
                      [](TChannelMix& m) {
                          // The second program at index 3 counts, with MSB 8 from index 0 and LSB
                          // 2 from index 2. The text record at 4 still takes an index, which puts
                          // the note at 5.
                          m.BankMsb = 8;
                          m.BankMsbEvent = 0;
                          m.BankLsb = 2;
                          m.BankLsbEvent = 2;
                          m.Program = 5;
                          m.ProgramEvent = 3;
                      })},
        ModelCase{"bank selects without a program are the voice's events, the values stay",
                  {Cc(0, 0, 0, 8), Cc(0, 0, 32, 3), On(0, 60, 0), Eot()},
                  0,
                  2,
                  Mix(0,
                      [](TChannelMix& m) {
                          // The bank selects are recorded as events, but bank values change only
                          // at a program change, so both values stay 0.
                          m.BankMsbEvent = 0;
                          m.BankLsbEvent = 1;
                      })},
        ModelCase{"bank select after the first note does not count",
                  {Pc(0, 0, 4), On(0, 60, 0), Cc(0, 0, 0, 8), Pc(0, 0, 9), Eot()},
                  0,
                  1,
                  Mix(0,
                      [](TChannelMix& m) {
                          // A bank select and program after the first note leave the voice at
                          // program 4 and set VoiceChangesLater.
                          m.Program = 4;
                          m.ProgramEvent = 0;
                          m.VoiceChangesLater = true;
                      })},
        ModelCase{"a pan after the first note makes the pan event -2, the value stays",
                  {Cc(0, 0, 10, 20), On(0, 60, 0), Cc(0, 0, 10, 30), Eot()},
                  0,
                  1,
                  Mix(0,
                      [](TChannelMix& m) {
                          // The value is the pan before the note; the later pan only marks the
                          // event -2.
                          m.Pan = 20;
                          m.PanEvent = kChangedLater;
                      })},
        ModelCase{"a volume after the first note leaves the volume event",
                  {Cc(0, 0, 7, 90), Cc(0, 0, 7, 95), On(0, 60, 0), Cc(0, 0, 7, 30), Eot()},
                  0,
                  2,
                  Mix(0,
                      [](TChannelMix& m) {
                          // Of two volumes before the note the later one (95 at index 1) counts.
                          // The volume after the note changes neither value nor event; levels get
                          // no -2.
                          m.Levels[kLevelVolume] = 95;
                          m.LevelEvents[kLevelVolume] = 1;
                      })},
        ModelCase{"levels and sound controllers before the note, each in its slot",
                  {Cc(0, 0, 91, 11), Cc(0, 0, 93, 12), Cc(0, 0, 94, 13), Cc(0, 0, 77, 1), Cc(0, 0, 76, 2),
                   Cc(0, 0, 78, 3), Cc(0, 1, 7, 5), On(0, 60, 0), Eot()},
                  0,
                  7,
                  Mix(0,
                      [](TChannelMix& m) {
                          // Levels are volume, reverb, chorus and effect 4. Channel 2's volume
                          // does not reach channel 1, whose volume stays 100. Controllers 77, 76
                          // and 78 go to slots 5, 6 and 7.
                          m.Levels = {100, 11, 12, 13};
                          m.LevelEvents = {-1, 0, 1, 2};
                          m.SoundControllers[5] = 1;
                          m.SoundControllers[6] = 2;
                          m.SoundControllers[7] = 3;
                          m.SoundControllerEvents[5] = 3;
                          m.SoundControllerEvents[6] = 4;
                          m.SoundControllerEvents[7] = 5;
                      })},
        ModelCase{"a channel without notes: every setting in the song counts",
                  {Cc(0, 0, 7, 50), On(0, 60, 1), Cc(0, 0, 10, 20), Pc(0, 0, 3), Eot()},
                  0,
                  -1,
                  Mix(0,
                      [](TChannelMix& m) {
                          // Channel 1 has no note (the note is channel 2's), so its settings count
                          // wherever they stand: pan at index 2, program at 3.
                          m.Levels[kLevelVolume] = 50;
                          m.LevelEvents[kLevelVolume] = 0;
                          m.Pan = 20;
                          m.PanEvent = 2;
                          m.Program = 3;
                          m.ProgramEvent = 3;
                      })},
        ModelCase{"nothing after the End of Track is read", {On(0, 60, 1), Eot(), Cc(0, 0, 7, 50)}, 0, -1, Mix(0)}));

struct DrumCase {
    const char* name;
    std::vector<TEventTab> song;
    int key;
    std::array<uint8_t, 8> values;
    std::array<int32_t, 8> events;
};

void PrintTo(const DrumCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleDrums : public ::testing::TestWithParam<DrumCase> {};

TEST_P(ConsoleDrums, KeyRecord) {
    const DrumCase& c = GetParam();
    auto song = SongOf(c.song);
    const TConsoleModel m = Read(*song);
    // The key's record: values, the event of each slot, and the values as read.
    const TDrumKeySetting& d = m.DrumKeySettings[static_cast<std::size_t>(c.key)];
    EXPECT_EQ(d.Values, c.values);
    EXPECT_EQ(d.Events, c.events);
    // Right after reading, the values as read equal the values.
    EXPECT_EQ(d.AsRead, c.values);
    // No other key is touched.
    for (std::size_t k = 0; k < 128; ++k) {
        // Every other key must equal a default-built record.
        if (k != static_cast<std::size_t>(c.key)) {
            EXPECT_EQ(m.DrumKeySettings[k], TDrumKeySetting{}) << k;
        }
    }
}

// Default values and "no event" for all eight slots. Values and Events change a single slot of
// these.
constexpr std::array<uint8_t, 8> kDefaults = kDrumParamDefaults;
constexpr std::array<int32_t, 8> kNone = {-1, -1, -1, -1, -1, -1, -1, -1};
std::array<uint8_t, 8> Values(std::size_t slot, uint8_t v) {
    auto r = kDefaults;
    r[slot] = v;
    return r;
}
std::array<int32_t, 8> Events(std::size_t slot, int32_t e) {
    auto r = kNone;
    r[slot] = e;
    return r;
}

// Parameters map to slots 20→0, 24→4, 28→5, 26→6 and 29→7. A data entry without new selects writes
// the same key and parameter again. After controller 101, entries are ignored until both 98 and 99
// have come again, so only the 70 at index 8 counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleDrums,
    ::testing::Values(DrumCase{"level of key 36 before the first drum note",
                               Join({Nrpn(26, 36, 100), {On(0, 36, 9), Eot()}}), 36, Values(6, 100), Events(6, 2)},
                      DrumCase{"a note of another channel does not end the drum set-up",
                               Join({{On(0, 60, 0)}, Nrpn(24, 36, 70), {Eot()}}), 36, Values(4, 70), Events(4, 3)},
                      DrumCase{"after the first drum note ignored", Join({{On(0, 36, 9)}, Nrpn(26, 36, 100), {Eot()}}),
                               36, kDefaults, kNone},
                      DrumCase{"after controller 101 ignored until 98 and 99 come again",
                               Join({Nrpn(26, 36, 100),
                                     {Cc(0, 9, 101, 0), Cc(0, 9, 6, 90), Cc(0, 9, 98, 36), Cc(0, 9, 6, 80),
                                      Cc(0, 9, 99, 26), Cc(0, 9, 6, 70), Eot()}}),
                               36, Values(6, 70), Events(6, 8)},
                      DrumCase{"parameter 25 is passed over", Join({Nrpn(25, 36, 10), {Eot()}}), 36, kDefaults, kNone},
                      DrumCase{"NRPN on another channel is not the drum channel's",
                               {Cc(0, 0, 99, 26), Cc(0, 0, 98, 36), Cc(0, 9, 6, 100), Eot()},
                               36,
                               kDefaults,
                               kNone},
                      DrumCase{"pan, reverb and cutoff slots; a later entry replaces",
                               Join({Nrpn(28, 40, 0), Nrpn(29, 40, 10), Nrpn(20, 40, 5), {Cc(0, 9, 6, 6), Eot()}}),
                               40,
                               {6, 64, 64, 64, 64, 0, 128, 10},
                               {9, -1, -1, -1, -1, 2, -1, 5}}));

// Levels compare after rounding halves to even. 100.4, 40.5, 39.5 and 0.5 give 100, 40, 40 and 0,
// each equal to its value as read; 1.5 gives 2, which differs. An as-read program of 255 can never
// equal a program, which forces the voice to be written.
TEST(ConsoleChanged, EachValueAgainstItsValueAsRead) {
    struct Case {
        const char* name;
        std::function<void(TConsoleModel&)> change;
        bool changed;
    } cases[] = {
        {"nothing", [](TConsoleModel&) {}, false},
        {"program", [](TConsoleModel& m) { m.ChannelMix[3].Program = 1; }, true},
        {"bank LSB", [](TConsoleModel& m) { m.ChannelMix[15].BankLsb = 1; }, true},
        {"pan", [](TConsoleModel& m) { m.ChannelMix[0].Pan = 0; }, true},
        {"sound controller", [](TConsoleModel& m) { m.ChannelMix[0].SoundControllers[7] = 0; }, true},
        {"volume by a fraction that rounds back", [](TConsoleModel& m) { m.ChannelMix[0].Levels[0] = 100.4f; }, false},
        {"reverb 40.5 rounds to 40 (halves to even)", [](TConsoleModel& m) { m.ChannelMix[0].Levels[1] = 40.5f; },
         false},
        {"reverb 39.5 rounds to 40 (halves to even)", [](TConsoleModel& m) { m.ChannelMix[0].Levels[1] = 39.5f; },
         false},
        {"effect 4 0.5 rounds to 0", [](TConsoleModel& m) { m.ChannelMix[0].Levels[3] = 0.5f; }, false},
        {"chorus 1.5 rounds to 2", [](TConsoleModel& m) { m.ChannelMix[0].Levels[2] = 1.5f; }, true},
        {"drum key value", [](TConsoleModel& m) { m.DrumKeySettings[127].Values[7] = 63; }, true},
        {"voice handed over (255 as read)", [](TConsoleModel& m) { m.MixAsRead[2].Program = 255; }, true},
    };
    auto song = SongOf({On(0, 60, 0), Eot()});
    for (const Case& c : cases) {
        // A fresh read for every case, so the changes never add up.
        TConsoleModel m = Read(*song);
        c.change(m);
        EXPECT_EQ(m.IsMixChanged(), c.changed) << c.name;
    }
}

// --- apply ---

// ApplyConsole as the algorithm reads, inserting one record at a time with
// InsertBefore: the reference for the one-pass insertion.
void LiteralApply(TConsoleModel& mo, TMidi& song) {
    // The log line is added first, before any record is touched.
    song.AddLog(LoadText(song.LanguageBase + 434));
    auto& ev = song.Events;
    // First pass, per channel: clamp the levels, take their ratios, and write every value that has
    // a record into that record.
    for (std::size_t c = 0; c < 16; ++c) {
        TChannelMix& m = mo.ChannelMix[c];
        TMixAsRead& r = mo.MixAsRead[c];
        for (std::size_t k = 0; k < 4; ++k) {
            m.Levels[k] = std::clamp(m.Levels[k], 0.0f, 127.0f);
            // Ratio of the new level to the level as read, each times 127 plus 1, so a level read
            // as 0 does not divide by zero. Chorus 10 over an as-read 0 gives 1271, which sends a
            // later chorus 30 far past 127.
            mo.LevelRatio[c][k] = (m.Levels[k] * 127.0f + 1.0f) / (static_cast<float>(r.Levels[k]) * 127.0f + 1.0f);
        }
        // The value is written into its record and into the as-read copy, so the insertion phase
        // finds no difference left for it.
        if (m.BankMsbEvent != -1 && m.BankMsb != r.BankMsb) ev[m.BankMsbEvent][3] = r.BankMsb = m.BankMsb;
        if (m.BankLsbEvent != -1 && m.BankLsb != r.BankLsb) ev[m.BankLsbEvent][3] = r.BankLsb = m.BankLsb;
        if (m.ProgramEvent != -1 && m.Program != r.Program) ev[m.ProgramEvent][2] = r.Program = m.Program;
        // Pan and sound controllers test >= 0 because they may hold -2. Then the first record
        // stays, and the value is inserted before the note instead.
        if (m.PanEvent >= 0 && m.Pan != r.Pan) ev[m.PanEvent][3] = r.Pan = m.Pan;
        for (std::size_t k = 0; k < 4; ++k) {
            // nearbyint in the default rounding mode sends halves to even: 66.5 to 66, 65.5 to 66.
            const int v = static_cast<int>(std::nearbyint(m.Levels[k]));
            if (m.LevelEvents[k] != -1 && v != r.Levels[k]) ev[m.LevelEvents[k]][3] = r.Levels[k] = v;
        }
        for (std::size_t k = 0; k < 8; ++k)
            if (m.SoundControllerEvents[k] >= 0 && m.SoundControllers[k] != r.SoundControllers[k])
                ev[m.SoundControllerEvents[k]][3] = r.SoundControllers[k] = m.SoundControllers[k];
    }
    // Drum key values with a record are written the same way.
    for (auto& d : mo.DrumKeySettings)
        for (std::size_t s = 0; s < 8; ++s)
            if (d.Events[s] >= 0 && d.Values[s] != d.AsRead[s]) ev[d.Events[s]][3] = d.AsRead[s] = d.Values[s];
    // Second pass: every later record of a level controller is scaled by its channel's ratio. With
    // no level event (-1), every such record of the channel is later.
    for (std::size_t i = 0; i < ev.size(); ++i) {
        auto& e = ev[i];
        if (e[1] < 0xB0 || e[1] > 0xBF) continue;
        const std::size_t c = e[1] & 0x0F;
        for (std::size_t k = 0; k < 4; ++k)
            if (e[2] == kLevelControllers[k] && static_cast<int>(i) > mo.ChannelMix[c].LevelEvents[k])
                e[3] = static_cast<int32_t>(std::nearbyint(e[3] * static_cast<double>(mo.LevelRatio[c][k])));
        // Any control value of 128 or more is cut to 127, scaled or not.
        if (e[3] >= 128) e[3] = 127;
    }
    // The insertions run only while a difference remains after the writes in place.
    if (mo.IsMixChanged()) {
        std::vector<int> order;
        // Channels without a first note get no insertion. The rest are handled from the latest
        // first note back, so inserting at one position never moves a first note still to come.
        for (int c = 0; c < 16; ++c)
            if (mo.FirstNoteIndex[c] >= 0) order.push_back(c);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return mo.FirstNoteIndex[a] > mo.FirstNoteIndex[b]; });
        for (int c : order) {
            const int p = mo.FirstNoteIndex[c];
            const TChannelMix& m = mo.ChannelMix[c];
            const TMixAsRead& r = mo.MixAsRead[c];
            // Each record goes in at the first note, in front of those inserted before it, so the
            // order reverses. Controller 75 ends up first and 78 next to the note; the levels,
            // pan, volume and program then stack in front, the program farthest from the note.
            for (int n : {78, 77, 76, 71, 72, 73, 74, 75}) {
                // The slot of controller n in the model's sound controller order.
                const std::size_t k = std::find(kSoundControllerNumbers.begin(), kSoundControllerNumbers.end(), n) -
                                      kSoundControllerNumbers.begin();
                if (m.SoundControllers[k] != r.SoundControllers[k])
                    song.InsertBefore(p, 0xB0 + c, {n, m.SoundControllers[k]});
            }
            for (std::size_t k : {3u, 2u, 1u})
                if (std::nearbyint(m.Levels[k]) != r.Levels[k])
                    song.InsertBefore(p, 0xB0 + c,
                                      {kLevelControllers[k], static_cast<int>(std::nearbyint(m.Levels[k]))});
            if (m.Pan != r.Pan) song.InsertBefore(p, 0xB0 + c, {10, m.Pan});
            if (std::nearbyint(m.Levels[0]) != r.Levels[0])
                song.InsertBefore(p, 0xB0 + c, {7, static_cast<int>(std::nearbyint(m.Levels[0]))});
            if (m.Program != r.Program) song.InsertBefore(p, 0xC0 + c, {m.Program});
        }
        // Index of the first record whose status matches, or -1. It searches afresh because the
        // insertions above shift every index.
        auto first = [&](auto match) {
            for (std::size_t i = 0; i < ev.size(); ++i)
                if (match(ev[i][1])) return static_cast<int>(i);
            return -1;
        };
        const int end = first([](int code) { return code == kEndOfTrack; });
        // Bank selects go before the song's first program change, which may be one just inserted,
        // or before End of Track when there is none. Each channel's LSB goes in before its MSB, so
        // the MSB ends first and higher channels end in front.
        int i = first([](int code) { return code >= 0xC0 && code <= 0xCF; });
        if (i < 0) i = end;
        for (int c = 0; c < 16; ++c) {
            if (mo.ChannelMix[c].BankLsb != mo.MixAsRead[c].BankLsb)
                song.InsertBefore(i, 0xB0 + c, {32, mo.ChannelMix[c].BankLsb});
            if (mo.ChannelMix[c].BankMsb != mo.MixAsRead[c].BankMsb)
                song.InsertBefore(i, 0xB0 + c, {0, mo.ChannelMix[c].BankMsb});
        }
        // Drum NRPNs go before the first channel 10 note on, velocity 0 included, or else before
        // End of Track. Each slot inserts 6, 98, 99, so they read 99, 98, 6, and higher keys end
        // in front.
        int j = first([](int code) { return code == 0x99; });
        if (j < 0) j = first([](int code) { return code == kEndOfTrack; });
        for (int key = 0; key < 128; ++key)
            for (std::size_t s = 0; s < 8; ++s) {
                const auto& d = mo.DrumKeySettings[key];
                if (d.Values[s] == d.AsRead[s]) continue;
                song.InsertBefore(j, 0xB9, {6, d.Values[s]});
                song.InsertBefore(j, 0xB9, {98, key});
                song.InsertBefore(j, 0xB9, {99, kDrumParamNumbers[s]});
            }
    }
    // Reading again makes the event indices and as-read values match the new list.
    mo.ReadConsoleModel(song);
}

const std::string kApplied = "mixing console - performed successfully";

struct ApplyCase {
    const char* name;
    std::vector<TEventTab> song;
    std::function<void(TConsoleModel&)> change;
    R expected;
};

void PrintTo(const ApplyCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleApply : public ::testing::TestWithParam<ApplyCase> {};

// Both copies get the same change. Afterwards the model must equal a fresh read, and LiteralApply
// must give the same records.
TEST_P(ConsoleApply, Events) {
    const ApplyCase& c = GetParam();
    auto song = SongOf(c.song);
    auto literal = SongOf(c.song);
    TConsoleModel m = Read(*song), lm = Read(*literal);
    c.change(m);
    c.change(lm);
    // The log length before the apply, so only the lines it adds are compared: exactly one.
    const std::size_t lines = song->Log.size();
    m.ApplyConsole(*song);
    EXPECT_EQ(Rows(song->Events), c.expected);
    EXPECT_EQ(std::vector<std::string>(song->Log.begin() + static_cast<std::ptrdiff_t>(lines), song->Log.end()),
              std::vector<std::string>{kApplied});
    // Read again: the model equals the song.
    EXPECT_FALSE(m.IsMixChanged());
    const TConsoleModel again = Read(*song);
    EXPECT_EQ(m.ChannelMix, again.ChannelMix);
    EXPECT_EQ(m.DrumKeySettings, again.DrumKeySettings);
    LiteralApply(lm, *literal);
    EXPECT_EQ(Rows(literal->Events), c.expected) << "reference";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleApply,
    ::testing::Values(
        ApplyCase{"volume 100 to 50 scales a later 80 to 40",
                  {Cc(5, 0, 7, 100), On(10, 60, 0), Cc(20, 0, 7, 80), On(30, 60, 0, 0), Eot(1)},
                  [](TConsoleModel& m) { m.ChannelMix[0].Levels[kLevelVolume] = 50; },
                  {{5, 0xB0, 7, 50}, {10, 0x90, 60, 100}, {20, 0xB0, 7, 40}, {30, 0x90, 60, 0}, {1, kEndOfTrack, 0}}},
        ApplyCase{"no chorus event: 10 goes before the first note, later 30 become 127",
                  {On(10, 60, 0), Cc(20, 0, 93, 30), On(30, 60, 0, 0), Cc(0, 1, 93, 30), Eot()},
                  [](TConsoleModel& m) { m.ChannelMix[0].Levels[kLevelChorus] = 10; },
                  {{10, 0xB0, 93, 10},
                   {0, 0x90, 60, 100},
                   {20, 0xB0, 93, 127},
                   {30, 0x90, 60, 0},
                   {0, 0xB1, 93, 30},
                   {0, kEndOfTrack, 0}}},
        ApplyCase{"no volume event: 90 goes in front of the note, behind a program change",
                  {Text(3, "a"), On(10, 60, 0), Eot()},
                  [](TConsoleModel& m) {
                      // Both new records go in at the note and take over its delta 10; the text
                      // record stays first.
                      m.ChannelMix[0].Levels[kLevelVolume] = 90;
                      m.ChannelMix[0].Program = 5;
                  },
                  {{3, kMetaText, 1, 'a'}, {10, 0xC0, 5}, {0, 0xB0, 7, 90}, {0, 0x90, 60, 100}, {0, kEndOfTrack, 0}}},
        ApplyCase{"a voice differing in bank LSB: program in place, banks before the song's first program",
                  {Cc(0, 1, 7, 100), Pc(4, 1, 3), Pc(5, 0, 5), On(6, 60, 0), On(0, 62, 1), Eot()},
                  [](TConsoleModel& m) {
                      // The voice editor's hand-over: the voice is written whatever it was.
                      m.MixAsRead[0].BankMsb = m.MixAsRead[0].BankLsb = m.MixAsRead[0].Program = 255;
                      // With all three as-read values at 255, MSB 0, LSB 2 and program 5 all
                      // differ. The program record is rewritten in place; the banks, having no
                      // records, go before channel 2's program at index 1 and take its delta 4.
                      m.ChannelMix[0].BankLsb = 2;
                  },
                  {{0, 0xB1, 7, 100},
                   {4, 0xB0, 0, 0},
                   {0, 0xB0, 32, 2},
                   {0, 0xC1, 3},
                   {5, 0xC0, 5},
                   {6, 0x90, 60, 100},
                   {0, 0x91, 62, 100},
                   {0, kEndOfTrack, 0}}},
        ApplyCase{"bank selects of two channels: the higher channel first",
                  {Pc(2, 3, 1), On(3, 60, 0), On(0, 60, 2), Eot()},
                  [](TConsoleModel& m) {
                      // No program on channels 1 and 3, so all three selects go before channel 4's
                      // program, channel 3's first.
                      m.ChannelMix[0].BankMsb = 8;
                      m.ChannelMix[2].BankLsb = 1;
                      m.ChannelMix[2].BankMsb = 9;
                  },
                  {{2, 0xB2, 0, 9},
                   {0, 0xB2, 32, 1},
                   {0, 0xB0, 0, 8},
                   {0, 0xC3, 1},
                   {3, 0x90, 60, 100},
                   {0, 0x92, 60, 100},
                   {0, kEndOfTrack, 0}}},
        ApplyCase{"bank selects go before a program change put in before the first one of the song",
                  {On(10, 60, 0), Pc(5, 1, 3), On(0, 60, 1), Eot()},
                  [](TConsoleModel& m) {
                      // Program 7 goes in front of the first note and is then the song's first
                      // program change. So the bank select lands before it, not before channel 2's
                      // program.
                      m.ChannelMix[0].Program = 7;
                      m.ChannelMix[0].BankMsb = 8;
                  },
                  {{10, 0xB0, 0, 8},
                   {0, 0xC0, 7},
                   {0, 0x90, 60, 100},
                   {5, 0xC1, 3},
                   {0, 0x91, 60, 100},
                   {0, kEndOfTrack, 0}}},
        ApplyCase{"every setting missing: the order in front of the first note",
                  {On(7, 60, 3), Eot()},
                  [](TConsoleModel& m) {
                      // Every value differs from the default read and none has a record, so
                      // fourteen records go in front of the note.
                      TChannelMix& c = m.ChannelMix[3];
                      c.Program = 1;
                      c.Levels = {2, 3, 4, 5};
                      c.Pan = 6;
                      for (std::size_t k = 0; k < 8; ++k) c.SoundControllers[k] = 10 + static_cast<int32_t>(k);
                  },
                  {{7, 0xC3, 1},
                   {0, 0xB3, 7, 2},
                   {0, 0xB3, 10, 6},
                   {0, 0xB3, 91, 3},
                   {0, 0xB3, 93, 4},
                   {0, 0xB3, 94, 5},
                   {0, 0xB3, 75, 14},
                   {0, 0xB3, 74, 13},
                   {0, 0xB3, 73, 12},
                   {0, 0xB3, 72, 11},
                   {0, 0xB3, 71, 10},
                   {0, 0xB3, 76, 16},
                   {0, 0xB3, 77, 15},
                   {0, 0xB3, 78, 17},
                   {0, 0x93, 60, 100},
                   {0, kEndOfTrack, 0}}},
        ApplyCase{"drum key 38 level 100: NRPN just before the first drum note, after the channel's settings",
                  {On(4, 60, 0), On(6, 38, 9), Eot()},
                  [](TConsoleModel& m) {
                      // Channel 10's pan goes in at its first note (index 1) first. The NRPNs then
                      // go before that note, behind the pan, key 38's set before key 36's.
                      m.DrumKeySettings[38].Values[6] = 100;
                      m.DrumKeySettings[36].Values[4] = 60;
                      m.ChannelMix[9].Pan = 1;
                  },
                  {{4, 0x90, 60, 100},
                   {6, 0xB9, 10, 1},
                   {0, 0xB9, 99, 26},
                   {0, 0xB9, 98, 38},
                   {0, 0xB9, 6, 100},
                   {0, 0xB9, 99, 24},
                   {0, 0xB9, 98, 36},
                   {0, 0xB9, 6, 60},
                   {0, 0x99, 38, 100},
                   {0, kEndOfTrack, 0}}},
        ApplyCase{"drum settings without a drum note go before the End of Track, behind bank selects",
                  {On(4, 60, 0), Eot(8)},
                  [](TConsoleModel& m) {
                      // There is no program change and no drum note, so both go before End of
                      // Track, the bank first. The bank select takes the End of Track's delta 8.
                      m.DrumKeySettings[38].Values[6] = 100;
                      m.ChannelMix[0].BankMsb = 3;
                  },
                  {{4, 0x90, 60, 100},
                   {8, 0xB0, 0, 3},
                   {0, 0xB9, 99, 26},
                   {0, 0xB9, 98, 38},
                   {0, 0xB9, 6, 100},
                   {0, kEndOfTrack, 0}}},
        ApplyCase{"existing drum entry is written in place",
                  Join({Nrpn(26, 38, 90), {On(1, 38, 9), Eot()}}),
                  [](TConsoleModel& m) { m.DrumKeySettings[38].Values[6] = 100; },
                  {{0, 0xB9, 99, 26}, {0, 0xB9, 98, 38}, {0, 0xB9, 6, 100}, {1, 0x99, 38, 100}, {0, kEndOfTrack, 0}}},
        ApplyCase{"a channel without notes: in place yes, insertion no",
                  {Cc(0, 0, 7, 100), On(3, 60, 1), Eot()},
                  [](TConsoleModel& m) {
                      // Volume is rewritten in its record. Pan has no record and channel 1 has no
                      // note, so no pan is inserted.
                      m.ChannelMix[0].Levels[kLevelVolume] = 50;
                      m.ChannelMix[0].Pan = 20;
                  },
                  {{0, 0xB0, 7, 50}, {3, 0x91, 60, 100}, {0, kEndOfTrack, 0}}},
        ApplyCase{"levels round halves to even; above 127 is written as 127",
                  {Cc(0, 0, 7, 100), Cc(0, 0, 91, 100), Cc(0, 0, 93, 100), On(3, 60, 0), Eot()},
                  [](TConsoleModel& m) {
                      // 66.5 gives 66, 65.5 gives 66, and 300 is clamped to 127; effect 4 stays 0
                      // and needs no record.
                      m.ChannelMix[0].Levels = {66.5f, 65.5f, 300.0f, 0.0f};
                  },
                  {{0, 0xB0, 7, 66}, {0, 0xB0, 91, 66}, {0, 0xB0, 93, 127}, {3, 0x90, 60, 100}, {0, kEndOfTrack, 0}}},
        ApplyCase{"pan changed later: the first pan stays, a new one goes before the note",
                  {Cc(0, 0, 10, 20), On(3, 60, 0), Cc(2, 0, 10, 30), Eot()},
                  [](TConsoleModel& m) { m.ChannelMix[0].Pan = 40; },
                  {{0, 0xB0, 10, 20}, {3, 0xB0, 10, 40}, {0, 0x90, 60, 100}, {2, 0xB0, 10, 30}, {0, kEndOfTrack, 0}}},
        ApplyCase{"nothing changed: only the log line",
                  {Cc(0, 0, 7, 100), On(3, 60, 0), Cc(1, 0, 7, 80), Cc(1, 0, 1, 90), Eot()},
                  [](TConsoleModel&) {},
                  {{0, 0xB0, 7, 100}, {3, 0x90, 60, 100}, {1, 0xB0, 7, 80}, {1, 0xB0, 1, 90}, {0, kEndOfTrack, 0}}}));

// Random songs and random changes: the one-pass insertion gives the list that
// InsertBefore one record at a time gives.
TEST(ConsoleApplyReference, RandomSongs) {
    // The fixed seed makes every round reproducible.
    std::mt19937 rng(4711);
    // A number from 0 to n-1.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const int controllers[] = {0, 32, 7, 10, 91, 93, 94, 71, 72, 73, 74, 75, 76, 77, 78, 6, 98, 99, 101, 1};
    for (int round = 0; round < 300; ++round) {
        std::vector<TEventTab> events;
        const int n = 1 + pick(60);
        for (int i = 0; i < n; ++i) {
            // Channel 10 one time in four, else channels 1 to 5.
            const int ch = pick(4) == 0 ? 9 : pick(5);
            const int d = pick(3) == 0 ? pick(50) : 0;
            switch (pick(4)) {
                case 0:
                    // A third of the notes have velocity 0, which still count as first notes.
                    events.push_back(On(d, pick(128), ch, pick(3) == 0 ? 0 : 1 + pick(127)));
                    break;
                case 1:
                    events.push_back(Pc(d, ch, pick(128)));
                    break;
                default: {
                    const int ctl = controllers[pick(20)];
                    int v = pick(128);
                    // Parameters 20 to 29 and keys 36 to 39 make drum NRPNs often name real slots
                    // and the keys changed below.
                    if (ctl == 99) v = 20 + pick(10);
                    if (ctl == 98) v = pick(4) + 36;
                    events.push_back(Cc(d, ch, ctl, v));
                }
            }
        }
        events.push_back(Eot(pick(10)));
        auto song = SongOf(events), literal = SongOf(events);
        // Both ways of making room: a full list and one with space behind it.
        if (round % 2)
            song->Events.shrink_to_fit();
        else
            song->Events.reserve(song->Events.size() + 4000);
        TConsoleModel m = Read(*song);
        for (int k = pick(6); k-- > 0;) {
            // Half of the changes go to channel 10.
            TChannelMix& c = m.ChannelMix[static_cast<std::size_t>(pick(2) ? 9 : pick(5))];
            switch (pick(7)) {
                case 0:
                    c.Program = static_cast<uint8_t>(pick(128));
                    break;
                case 1:
                    c.BankMsb = static_cast<uint8_t>(pick(128));
                    break;
                case 2:
                    c.BankLsb = static_cast<uint8_t>(pick(128));
                    break;
                case 3:
                    c.Pan = static_cast<uint8_t>(pick(128));
                    break;
                case 4:
                    // Halves from 0 to 127, to hit the rounding of halves.
                    c.Levels[static_cast<std::size_t>(pick(4))] = static_cast<float>(pick(255)) / 2.0f;
                    break;
                case 5:
                    c.SoundControllers[static_cast<std::size_t>(pick(8))] = pick(128);
                    break;
                default:
                    // Keys 36 to 39, matching the keys the NRPNs use.
                    m.DrumKeySettings[static_cast<std::size_t>(36 + pick(4))]
                        .Values[static_cast<std::size_t>(pick(8))] = static_cast<uint8_t>(pick(128));
            }
        }
        // The reference starts from the same changed model.
        TConsoleModel lm = m;
        // The window lets an apply run during playback only when this says no
        // record will be inserted.
        const bool inserts = m.NeedsInsertions();
        const std::size_t before = song->Events.size();
        m.ApplyConsole(*song);
        if (!inserts) {
            // Where NeedsInsertions said no, the list length must not grow.
            ASSERT_EQ(song->Events.size(), before) << "round " << round;
        }
        LiteralApply(lm, *literal);
        // Both ways must give the same records and the same model afterwards.
        ASSERT_EQ(Rows(song->Events), Rows(literal->Events)) << "round " << round;
        ASSERT_EQ(m.ChannelMix, lm.ChannelMix) << "round " << round;
        ASSERT_EQ(m.DrumKeySettings, lm.DrumKeySettings) << "round " << round;
    }
}

TEST(ConsoleNoteRange, HighestAndLowestNoteOn) {
    auto song = SongOf({On(0, 50, 2), On(0, 70, 2, 0), On(0, 40, 2), On(0, 64, 2), On(0, 10, 3, 0), Eot()});
    TConsoleModel m;
    m.ReadNoteRanges(*song);
    // NoteRange packs highest·256 + lowest: 64 and 40 give 16424. The velocity-0 70 is no note on.
    EXPECT_EQ(m.ChannelMix[2].NoteRange, 64 * 256 + 40);
    // Only note offs, or nothing: lowest above highest.
    EXPECT_EQ(m.ChannelMix[3].NoteRange, 127);
    EXPECT_EQ(m.ChannelMix[0].NoteRange, 127);
    EXPECT_EQ(song->Log.size(), 1u);
}

TEST(ConsoleApplyEmpty, SongWithoutEventsNeverCrashes) {
    TMidi song;
    song.ApplyLanguage(2000);
    TConsoleModel m;
    m.ReadConsoleModel(song);
    m.ChannelMix[0].Pan = 3;
    m.DrumKeySettings[1].Values[0] = 3;
    // With no records there is no first note, program or End of Track to insert at, yet the call
    // returns and still logs its line.
    m.ApplyConsole(song);
    EXPECT_TRUE(song.Events.empty());
    EXPECT_EQ(song.Log.back(), kApplied);
}

// The voice editor's voices without a bank (MSB 128 or more) bring no bank
// select: the program is written, the song's bank selects stay as they are.
TEST(ConsoleApplyNoBank, WritesNoBankSelect) {
    struct Case {
        const char* name;
        std::vector<TEventTab> song;
        R expected;
    };
    const Case cases[] = {
        {"bank selects in place stay",
         {Cc(0, 0, 0, 121), Cc(0, 0, 32, 1), Pc(0, 0, 3), On(10, 60, 0), Eot()},
         {{0, 0xB0, 0, 121}, {0, 0xB0, 32, 1}, {0, 0xC0, 5}, {10, 0x90, 60, 100}, {0, kEndOfTrack, 0}}},
        {"no bank selects: none goes in",
         {Pc(0, 0, 3), On(10, 60, 0), Eot()},
         {{0, 0xC0, 5}, {10, 0x90, 60, 100}, {0, kEndOfTrack, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongOf(c.song);
        TConsoleModel m = Read(*song);
        // As the console takes a voice back from the voice editor.
        m.MixAsRead[0].BankMsb = m.MixAsRead[0].BankLsb = m.MixAsRead[0].Program = 255;
        // kNoBankMsb marks a voice without a bank. LSB 0 and program 5 set the rest.
        m.ChannelMix[0].BankMsb = kNoBankMsb;
        m.ChannelMix[0].BankLsb = 0;
        m.ChannelMix[0].Program = 5;
        m.ApplyConsole(*song);
        // Only the program record changes, from 3 to 5; bank selects neither change nor appear.
        EXPECT_EQ(Rows(song->Events), c.expected);
    }
}

// After a change made elsewhere the model is read again; the values the user
// changed but did not apply stay, and the apply writes them into the records
// that hold them now.
TEST(ConsoleFollowSong, KeepsUnappliedValuesAndWritesAtTheNewPositions) {
    auto song = SongOf({Cc(0, 0, 91, 40), Cc(0, 0, 7, 100), On(10, 60, 0), On(0, 62, 1), Eot()});
    TConsoleModel m = Read(*song);
    m.ReadNoteRanges(*song);
    m.ChannelMix[0].Levels[kLevelReverb] = 80;  // changed, not applied
    m.DrumKeySettings[36].Values[6] = 100;
    // Elsewhere: two records in front, channel 1's volume becomes 90.
    song->Events.insert(song->Events.begin(), {Cc(0, 1, 7, 90), Text(0, "x")});
    // Index 3 is now channel 1's volume record, changed behind the model's back.
    song->Events[3][3] = 90;
    // FollowSong reads again. The reverb and drum value the user changed stay, while the unchanged
    // volume takes the song's 90.
    m.FollowSong(*song);
    EXPECT_EQ(m.ChannelMix[0].LevelEvents[kLevelReverb], 2);
    EXPECT_EQ(m.MixAsRead[0].Levels[kLevelReverb], 40);
    EXPECT_EQ(m.ChannelMix[0].Levels[kLevelReverb], 80.0f);
    EXPECT_EQ(m.ChannelMix[0].Levels[kLevelVolume], 90.0f);  // the song's new value: not the user's
    EXPECT_EQ(m.ChannelMix[1].Levels[kLevelVolume], 90.0f);
    EXPECT_EQ(m.DrumKeySettings[36].Values[6], 100);
    // The reverb is written into its record at index 2. The drum NRPN goes before End of Track, as
    // there is no drum note.
    m.ApplyConsole(*song);
    EXPECT_EQ(Rows(song->Events), (R{{0, 0xB1, 7, 90},
                                     {0, kMetaText, 1, 'x'},
                                     {0, 0xB0, 91, 80},
                                     {0, 0xB0, 7, 90},
                                     {10, 0x90, 60, 100},
                                     {0, 0x91, 62, 100},
                                     {0, 0xB9, 99, 26},
                                     {0, 0xB9, 98, 36},
                                     {0, 0xB9, 6, 100},
                                     {0, kEndOfTrack, 0}}));
}

// A voice forced to be written by the voice editor stays forced across a read.
TEST(ConsoleFollowSong, KeepsAForcedVoice) {
    auto song = SongOf({Pc(0, 0, 3), On(10, 60, 0), Eot()});
    TConsoleModel m = Read(*song);
    // The voice editor's hand-over, marking the whole voice as to be written.
    m.MixAsRead[0].BankMsb = m.MixAsRead[0].BankLsb = m.MixAsRead[0].Program = 255;
    m.ChannelMix[0].Program = 3;  // the same voice chosen again, with its bank
    song->Events.insert(song->Events.begin(), Text(0, "x"));
    // The as-read 255 survives the re-read, so the same program still counts as changed.
    m.FollowSong(*song);
    ASSERT_TRUE(m.IsMixChanged());
    m.ApplyConsole(*song);
    // Banks 0 and 0 go before the program, the song's first program change, behind the text; the
    // program is rewritten in place.
    EXPECT_EQ(Rows(song->Events), (R{{0, kMetaText, 1, 'x'},
                                     {0, 0xB0, 0, 0},
                                     {0, 0xB0, 32, 0},
                                     {0, 0xC0, 3},
                                     {10, 0x90, 60, 100},
                                     {0, kEndOfTrack, 0}}));
}

}  // namespace
