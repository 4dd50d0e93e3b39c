// sonaro-cli chord-names, chord-notes, remove-modulators, legato and glue, run
// as a user runs them: each written song equals the song's own operation run
// on the same input, and a wrong command line writes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "CliRun.h"
#include "CliSongTest.h"
#include "OpenSong.h"
#include "SmfBytes.h"
#include "VocalHarmony.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

// PPQN 96. Channel 1: a melody with short and long pauses, a key struck again
// where it ends, after touch, modulation and expression. Channel 2: a chord on
// every beat. Channel 4: a drum bank playing chords of its own. Channel 10:
// drums. An A min chord event and a Yamaha G chord.
std::vector<TEventTab> VocalSong() {
    // Records first carry absolute times in field 0; they become deltas after the sort below.
    std::vector<TEventTab> r;
    // A note is a note on at t with velocity 100, ended by a note on of velocity 0 at t + len.
    auto note = [&r](int t, int len, int key, int ch) {
        r.push_back({t, kNoteOn + ch, key, 100});
        r.push_back({t + len, kNoteOn + ch, key, 0});
    };
    // Channel 4 gets bank MSB 120 and program 0 before anything sounds.
    r.push_back({0, kControl + 3, 0, 120});
    r.push_back({0, kProgram + 3, 0});
    // Two sequencer-specific meta records, at ticks 0 and 288.
    r.push_back({0, kMetaSequencer, 7, 0x42, 0x60, 0x08, 7, 9, 9, 0});
    r.push_back({288, kMetaSequencer, 7, 0x43, 0x7B, 0x01, 0x35, 0, 0x35, 0});
    r.push_back({10, kChannelPressure, 40});
    r.push_back({20, kPolyPressure, 60, 30});
    r.push_back({30, kControl, 1, 64});
    r.push_back({40, kControl, 11, 100});
    // The channel 1 melody has a 16-tick pause after the first note and a 200-tick pause from 200
    // to 400. It has a 10-tick pause from 450 to 460.
    note(0, 80, 60, 0);
    // 96 + 54 = 150, so the next 62 is struck at the tick where this one ends.
    note(96, 54, 62, 0);
    note(150, 50, 62, 0);
    note(400, 50, 64, 0);
    note(460, 40, 65, 0);
    // One chord per beat, for five beats.
    const int chords[][3] = {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 55}, {50, 53, 57}};
    for (int b = 0; b < 5; ++b) {
        for (int key : chords[b]) note(b * 96, 90, key, 1);
        // Channel 4 plays the chord two beats ahead and an octave higher, so its chords differ
        // from channel 2's at every beat.
        for (int key : chords[(b + 2) % 5]) note(b * 96, 90, key + 12, 3);
        // Channel 10 strikes key 36 on every beat.
        note(b * 96, 20, 36, 9);
    }
    // stable_sort keeps records of the same tick in push order. So the end of the first 62 at tick
    // 150 stays before the new note on of that key.
    std::stable_sort(r.begin(), r.end(), [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; });
    // Each delta is the distance from the record before; the difference is taken in 64 bits before
    // narrowing.
    int64_t prev = 0;
    for (TEventTab& e : r) {
        const int64_t t = e[0];
        e[0] = static_cast<int32_t>(t - prev);
        prev = t;
    }
    // End of Track is added after the conversion, with delta 0, so it stays last.
    r.push_back({0, kEndOfTrack, 0});
    return r;
}

// Fixture built on CliSongTest. UseFolder picks the test folder, and input, out and dir come from
// that base.
class CliVocal : public CliSongTest {
protected:
    void SetUp() override {
        UseFolder("vocaltest");
        // SongOf builds the song at 96 ticks per quarter; a failed save stops the test already in
        // SetUp.
        ASSERT_TRUE(SongOf(VocalSong(), 96)->SaveToFile(input));
    }
};

// A command line without file and output, and the song operation whose result it must equal.
struct OpCase {
    const char* args;
    std::function<void(TGMidi2&)> op;
};

}  // namespace

// Masks set bit n-1 for channel n: 0x0002 is channel 2, and 0x000A is channels 2 and 4, since the
// trailing comma is accepted. --to 12 and --channel 1 become the zero-based 11 and 0. legato
// without --pause uses 192 ticks.
TEST_F(CliVocal, EachCommandWritesWhatTheSongsOperationMakes) {
    const OpCase cases[] = {
        {"chord-names --channels 2", [](TGMidi2& s) { s.ChordNamesFromNotes(0x0002); }},
        {"chord-names --channels 2,4,", [](TGMidi2& s) { s.ChordNamesFromNotes(0x000A); }},
        {"chord-names --channels 4 --replace",
         [](TGMidi2& s) {
             // --replace first deletes the chord events already in the song, then names chords
             // anew.
             DeleteAllChordEvents(s);
             s.ChordNamesFromNotes(0x0008);
         }},
        {"chord-names --auto",
         [](TGMidi2& s) {
             // --auto starts from the melodic channels and hands that mask to ChooseChordChannels.
             // It then names chords from the mask as it stands afterwards.
             uint16_t mask = MelodicChannels(s);
             s.ChooseChordChannels(mask);
             s.ChordNamesFromNotes(mask);
         }},
        {"chord-notes --to 12", [](TGMidi2& s) { s.NotesFromChordNames(11); }},
        {"remove-modulators --channel 1", [](TGMidi2& s) { s.RemoveModulators(0); }},
        {"legato --channel 1", [](TGMidi2& s) { VocalLegato(s, 0, 192, false); }},
        {"legato --channel 1 --pause 10 --extend", [](TGMidi2& s) { VocalLegato(s, 0, 10, true); }},
        {"glue --channel 1", [](TGMidi2& s) { VocalGlue(s, 0); }},
    };
    // Each case is run once through the command line and once as the operation.
    for (const OpCase& c : cases) ExpectCommandAsOperation(c.args, c.op);
}

// The cases that must differ do: --replace and the chosen channels matter.
TEST_F(CliVocal, OptionsChangeTheResult) {
    // Pairs whose written songs must differ. For legato, the 200-tick pause before tick 400 lies
    // between the default 192 and 300.
    const char* pairs[][2] = {
        {"chord-names --channels 4", "chord-names --channels 4 --replace"},
        // Auto narrows the melodic channels.
        {"chord-names --channels 1,2,3,5,6,7,8,9,11,12,13,14,15,16", "chord-names --auto"},
        {"legato --channel 1", "legato --channel 1 --pause 300"},
    };
    // A second output file beside out, from the fixture.
    const std::string other = (dir / "other.mid").string();
    for (const auto& p : pairs) {
        ASSERT_EQ(RunCli(std::string(p[0]) + " " + input + " -o " + out).status, 0) << p[0];
        ASSERT_EQ(RunCli(std::string(p[1]) + " " + input + " -o " + other).status, 0) << p[1];
        EXPECT_NE(Slurp(out), Slurp(other)) << p[0] << " / " << p[1];
        // Both outputs are removed so the next pair starts with neither.
        fs::remove(out);
        fs::remove(other);
    }
}

TEST_F(CliVocal, WrongCommandLinesWriteNothing) {
    // Each must fail before writing anything. The cases cover a missing or conflicting option, a
    // channel outside 1 to 16, a malformed or out-of-range number, and an option belonging to
    // another command.
    const char* cases[] = {
        "chord-names",
        "chord-names --channels 2 --auto",
        "chord-names --channels 0",
        "chord-names --channels 17",
        "chord-names --channels 2,x",
        "chord-names --channels ''",
        "chord-names --channels ,",
        "chord-names --auto --to 3",
        "chord-notes",
        "chord-notes --to 0",
        "chord-notes --to 17",
        "chord-notes --channel 3",
        "remove-modulators",
        "remove-modulators --channel 17",
        "remove-modulators --channel 1 --extend",
        "legato",
        "legato --channel 0",
        "legato --channel 1 --pause 0",
        "legato --channel 1 --pause -5",
        "legato --channel 1 --pause 1.5",
        "legato --channel 1 --pause x",
        "legato --channel 1 --pause",
        "glue",
        "glue --channel sixteen",
        "glue --channel 1 --pause 5",
    };
    for (const char* args : cases) {
        CliRun r = RunCli(std::string(args) + " " + input + " -o " + out);
        EXPECT_EQ(r.status, 2) << args << ": " << r.err;
        EXPECT_NE(r.err.find("; see sonaro-cli --help\n"), std::string::npos) << args;
        EXPECT_FALSE(fs::exists(out)) << args;
    }
    // A command that is otherwise valid but has no -o is a usage error too.
    CliRun r = RunCli("glue --channel 1 " + input);
    EXPECT_EQ(r.status, 2) << r.err;
}
