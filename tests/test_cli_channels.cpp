// sonaro-cli split and sonaro-cli channel, run as a user runs them: each
// written song equals the song's own channel operation run on the same input,
// and a wrong command line writes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "CliRun.h"
#include "CliSongTest.h"
#include "OpenSong.h"
#include "SmfBytes.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

// PPQN 96. Channel 1: a voice, pitch bend and keys 60, 100, 110. Channel 2:
// volume, modulation, pitch bend and keys 62, 64. Channel 3: bank 63/32 (not
// melodic) with keys 35 and 38. Channel 10: volume and keys 35, 36, 38, 42.
Bytes ChannelSong() {
    // Setup events on one track. Channel 1 gets program 5 and pitch bend. Channel 2 gets volume
    // 0x64, modulation 0x20 and pitch bend. Channel 3 gets bank MSB 0x3F and LSB 0x20 and then
    // program 0. Channel 10 gets volume 0x50.
    Bytes t = Cat({{0x00, 0xC0, 0x05},
                   {0x00, 0xE0, 0x00, 0x50},
                   {0x00, 0xB1, 0x07, 0x64},
                   {0x00, 0xB1, 0x01, 0x20},
                   {0x00, 0xE1, 0x00, 0x30},
                   {0x00, 0xB2, 0x00, 0x3F},
                   {0x00, 0xB2, 0x20, 0x20},
                   {0x00, 0xC2, 0x00},
                   {0x00, 0xB9, 0x07, 0x50}});
    const uint8_t notes[][2] = {{0x90, 60}, {0x90, 100}, {0x90, 110}, {0x91, 62}, {0x91, 64}, {0x92, 35},
                                {0x92, 38}, {0x99, 35},  {0x99, 36},  {0x99, 38}, {0x99, 42}, {0x99, 36}};
    // Each key is struck with velocity 0x64 and released 0x18 = 24 ticks later with a velocity 0
    // note on. The pairs follow one another, so no notes overlap. Key 36 on channel 10 is struck
    // twice.
    for (const auto& n : notes) t = Cat({t, {0x00, n[0], n[1], 0x64}, {0x18, n[0], n[1], 0x00}});
    return Smf(0, 1, 96, {Cat({t, kEnd})});
}

class CliChannels : public CliSongTest {
protected:
    // Before each test, the song is written to the base class's input path, so every command reads
    // the same bytes.
    void SetUp() override {
        UseFolder("channeltest");
        const Bytes song = ChannelSong();
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    }
};

// A command line and the TMidi operation whose result the written file must equal.
struct OpCase {
    const char* args;
    std::function<void(TMidi&)> op;
};

// Starts from default merge options and lets each case turn on only the flags it names.
TMergeOptions With(std::function<void(TMergeOptions&)> set) {
    TMergeOptions o;
    set(o);
    return o;
}

}  // namespace

TEST_F(CliChannels, EachCommandWritesWhatTheSongsOperationMakes) {
    // Channels are 1-based on the command line and 0-based in the operations, so --channel 10 --to
    // 11 becomes 9 and 10. Templates keep only the keys the channel plays, highest first. Kick
    // gives 36, 35 and MegaVoice FX on channel 1 gives 110, 100. A merge with no --with carries
    // notes only.
    const OpCase cases[] = {
        {"split --channel 10 --keys 35,36 --to 11",
         [](TMidi& s) {
             s.SplitChannel(-1, 9, {35, 36}, 10);
         }},
        {"split --channel 10 --keys 42, --to 16", [](TMidi& s) { s.SplitChannel(-1, 9, {42}, 15); }},
        {"split --channel 1 --keys 60,61 --to 3",
         [](TMidi& s) {
             s.SplitChannel(-1, 0, {60, 61}, 2);
         }},
        // Of a template's keys, those the channel plays.
        {"split --channel 10 --template Kick --to 12",
         [](TMidi& s) {
             s.SplitChannel(-1, 9, {36, 35}, 11);
         }},
        {"split --channel 10 --template 'hi-hat and cymbals' --to 12",
         [](TMidi& s) { s.SplitChannel(-1, 9, {42}, 11); }},
        {"split --channel 1 --template 'MegaVoice FX' --to 4",
         [](TMidi& s) {
             s.SplitChannel(-1, 0, {110, 100}, 3);
         }},
        // Bank 63/32 makes channel 3 a drum channel.
        {"split --channel 3 --template Snare --to 5", [](TMidi& s) { s.SplitChannel(-1, 2, {38}, 4); }},
        {"channel copy --channel 1 --to 5", [](TMidi& s) { s.CopyChannel(-1, 0, 4); }},
        {"channel move --channel 2 --to 6", [](TMidi& s) { s.MoveChannel(-1, 1, 5); }},
        {"channel merge --channel 2 --to 1",
         [](TMidi& s) { s.MergeChannel(-1, 1, With([](TMergeOptions& o) { o.notes = true; }), 0); }},
        {"channel merge --channel 2 --to 1 --with pitchbend,modulation",
         [](TMidi& s) { s.MergeChannel(-1, 1, With([](TMergeOptions& o) { o.pitchBend = o.modulation = true; }), 0); }},
        {"channel merge --channel 2 --to 10 --with notes,controllers,breath,channelpressure,polypressure",
         [](TMidi& s) {
             s.MergeChannel(-1, 1, With([](TMergeOptions& o) {
                 o.notes = o.otherControllers = o.breath = o.channelPressure = o.polyPressure = true;
             }),
                            9);
         }},
        {"channel remove --channel 10", [](TMidi& s) { s.RemoveChannel(-1, 9); }},
    };
    for (const OpCase& c : cases) ExpectCommandAsOperation(c.args, c.op);
}

// A template whose keys the channel does not play leaves the song as it was,
// as the splitter does; one the channel is not offered fails the file.
TEST_F(CliChannels, TemplatesTheChannelCannotUse) {
    const std::string plain = (dir / "plain.mid").string();
    // A no-op operation writes the unchanged song to plain.mid, which the split output is compared
    // against.
    Expected([](TMidi&) {}, plain);
    // Channel 10 plays none of Toms' keys. The command still succeeds and writes an identical
    // song, and reports "nothing split" on stderr.
    CliRun r = RunCli("split --channel 10 --template Toms --to 12 " + input + " -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(out), Slurp(plain));
    EXPECT_NE(r.err.find("nothing split"), std::string::npos) << r.err;
    fs::remove(out);

    // Channel 1 is melodic, so it is not offered the drum template Kick. Channel 10 is not offered
    // the melodic MegaVoice FX. Both fail the file with status 1 and write nothing.
    for (const char* args : {"--channel 1 --template Kick --to 12", "--channel 10 --template 'MegaVoice FX' --to 12"}) {
        r = RunCli(std::string("split ") + args + " " + input + " -o " + out);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.out.find("FAILED"), std::string::npos) << args << ": " << r.out;
        EXPECT_FALSE(fs::exists(out)) << args;
    }
}

TEST_F(CliChannels, WrongCommandLinesWriteNothing) {
    const char* cases[] = {
        "split --keys 35 --to 11",
        "split --channel 0 --keys 35 --to 11",
        "split --channel 17 --keys 35 --to 11",
        "split --channel ten --keys 35 --to 11",
        "split --channel 10 --keys 35",
        "split --channel 10 --keys 35 --to 10",
        "split --channel 10 --keys 35 --to 1.5",
        "split --channel 10 --to 11",
        "split --channel 10 --keys '' --to 11",
        "split --channel 10 --keys , --to 11",
        "split --channel 10 --keys 128 --to 11",
        "split --channel 10 --keys -1 --to 11",
        "split --channel 10 --keys 35,x --to 11",
        "split --channel 10 --keys 35 --template Kick --to 11",
        "split --channel 10 --template Nonesuch --to 11",
        "channel --channel 1 --to 2",
        "channel swap --channel 1 --to 2",
        "channel copy --to 2",
        "channel copy --channel 1",
        "channel move --channel 3 --to 3",
        "channel merge --channel 2 --to 1 --with notes,sysex",
        "channel copy --channel 1 --to 2 --with notes",
        "channel remove --channel 1 --to 2",
        "channel remove --channel 99",
    };
    // Every case must exit 2, end its stderr with the help pointer and leave no output file. The
    // cases cover channels outside 1..16, --to equal to the source, keys outside 0..127, keys
    // given with a template, an unknown subcommand, --with outside merge, and sysex as a merge
    // flag.
    for (const char* args : cases) {
        CliRun r = RunCli(std::string(args) + " " + input + " -o " + out);
        EXPECT_EQ(r.status, 2) << args << ": " << r.err;
        EXPECT_NE(r.err.find("; see sonaro-cli --help\n"), std::string::npos) << args;
        EXPECT_FALSE(fs::exists(out)) << args;
    }
}
