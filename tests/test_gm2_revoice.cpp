/*
 * Tests the revoice pass end to end. Each case builds a song from records, writes INI text to a
 * temporary file and reads it back as settings, runs SuperRevoice, and compares the resulting
 * records and the log lines it added. The [GLOBAL] switches turn on five stages: voice
 * replacement, volume scaling, reverb and chorus ranges, and drum and bass effects. MeasureSong
 * fills a TRevoiceState that RemapVoices reads, so measuring has to come first. The pass adds one
 * text marker in front of the End of Track and adds nothing once that marker is present. The last
 * tests run the same pass through the command-line tool.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "CliRun.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

using Recs = std::vector<TEventTab>;
using Lines = std::vector<std::string>;

// Channels are zero-based here; the log numbers them from 1.
TEventTab Cc(int d, int num, int val, int ch = 0) {
    return {d, 0xB0 + ch, num, val};
}
TEventTab Pc(int d, int program, int ch = 0) {
    return {d, 0xC0 + ch, program};
}
TEventTab Eot(int d = 0) {
    return {d, kEndOfTrack, 0};
}

// The length comes first, then each character as an unsigned byte.
TEventTab TextEvent(int d, const std::string& text) {
    TEventTab e{d, kMetaText, static_cast<int32_t>(text.size())};
    for (char c : text) e.push_back(static_cast<unsigned char>(c));
    return e;
}
// The text the pass places in front of the End of Track.
const std::string kMarker = "auto revoice in Sonaro sonaro.corvane.com";

// The records with the marker in front of the End of Track, which it hands its delta.
Recs Marked(Recs r) {
    TEventTab end = r.back();
    r.pop_back();
    r.push_back(TextEvent(end[0], kMarker));
    end[0] = 0;
    r.push_back(end);
    return r;
}

// A bank select and program change in front of a note of the given velocity.
Recs Voice(int ch, int msb, int lsb, int program, int velocity = 0) {
    Recs r{Cc(0, 0, msb, ch), Cc(0, 32, lsb, ch), Pc(0, program, ch)};
    if (velocity) {
        r.push_back(On(0, 60, ch, velocity));
        r.push_back(Off(10, 60, ch));
    }
    return r;
}
Recs Join(std::initializer_list<Recs> parts) {
    Recs r;
    for (const Recs& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Settings read from this text; the file is gone again once it is read.
IniFile Settings(const std::string& text) {
    static int serial = 0;
    fs::path p = fs::temp_directory_path() /
                 ("sonaro-revoice-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".ini");
    std::ofstream(p, std::ios::binary) << text;
    IniFile ini(p.string());
    fs::remove(p);
    return ini;
}

// Stage switches: only the named stages run.
std::string Only(const std::string& stages) {
    std::string s = "[GLOBAL]\n";
    for (const char* k : {"VolChck", "RevChck", "ChrChck", "DrumBassChck", "VoiceChck"})
        s += std::string(k) + "=" + (stages.find(k) != std::string::npos ? "1" : "0") + "\n";
    return s;
}

// Skips the first before lines of the log and returns the rest.
Lines NewLines(const TRdzen& song, std::size_t before) {
    return {song.Log.begin() + static_cast<std::ptrdiff_t>(before), song.Log.end()};
}

std::string Changed(int m, int l, int p, int nm, int nl, int np, int channel) {
    char b[120];
    std::snprintf(b, sizeof b, "changed voice %d-%d-%d to %d-%d-%d on channel No. %d", m, l, p, nm, nl, np, channel);
    return b;
}

// Checks for one End of Track, placed last, no negative delta, and channel data bytes within 0 to
// 127.
void ExpectValidList(const std::vector<TEventTab>& ev, const std::string& what) {
    ASSERT_FALSE(ev.empty()) << what;
    int ends = 0;
    for (const TEventTab& e : ev) {
        ends += e.Code() == kEndOfTrack;
        EXPECT_GE(e[0], 0) << what;
        if (IsChannelCode(e.Code())) {
            for (std::size_t k = 2; k < e.size(); ++k) EXPECT_TRUE(e[k] >= 0 && e[k] <= 127) << what;
        }
    }
    EXPECT_EQ(ends, 1) << what;
    EXPECT_EQ(ev.back().Code(), kEndOfTrack) << what;
}

struct Case {
    const char* name;
    std::string ini;
    Recs in;
    // The marker and End of Track step are added by Marked.
    Recs out;  // before the marker
    Lines log;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        auto song = SongOf(c.in);
        song->SuperRevoice(Settings(c.ini));
        EXPECT_EQ(Rows(song->Events), Rows(Marked(c.out))) << c.name;
        // Skips the one log line already present before the pass.
        EXPECT_EQ(NewLines(*song, 1), c.log) << c.name;
    }
}

const std::string kVoices = Only("VoiceChck");

}  // namespace

TEST(RevoiceVoices, Replacements) {
    // The key is the program in six hex digits. The value's bytes are a signed volume change in
    // percent, then the new MSB, LSB and program: 0A79081A gives +10% and 121/8/26.
    const std::string piano = kVoices + "[STOPIEN1]\n000000=0A79081A\n";
    RunCases({
        {"piano to the level-1 voice, volume +10% on every controller 7 of the channel (factor held in single "
         "precision: 15 * 1.1 gives 17)",
         piano,
         {Cc(0, 7, 100), Cc(0, 0, 0), Cc(0, 32, 0), Pc(0, 0), On(0, 60), Off(96, 60), Cc(0, 7, 15), Cc(0, 7, 120),
          Cc(0, 7, 7, 1), Eot()},
         {Cc(0, 7, 110), Cc(0, 0, 121), Cc(0, 32, 8), Pc(0, 26), On(0, 60), Off(96, 60), Cc(0, 7, 17), Cc(0, 7, 127),
          Cc(0, 7, 7, 1), Eot()},
         {Changed(0, 0, 0, 121, 8, 26, 1)}},
        {"bank 121/0 is a GM bank too; a volume change of FB is -5%",
         kVoices + "[STOPIEN1]\n000005=FB790105\n",
         {Cc(0, 0, 121, 3), Cc(0, 32, 0, 3), Pc(0, 5, 3), Cc(0, 7, 10, 3), Cc(0, 7, 100, 3), Eot(5)},
         {Cc(0, 0, 121, 3), Cc(0, 32, 1, 3), Pc(0, 5, 3), Cc(0, 7, 9, 3), Cc(0, 7, 95, 3), Eot(5)},
         {Changed(121, 0, 5, 121, 1, 5, 4)}},
        {"another bank is left alone",
         piano,
         {Cc(0, 0, 8), Cc(0, 32, 0), Pc(0, 0), Cc(0, 0, 0), Cc(0, 32, 1), Pc(0, 0), Eot()},
         {Cc(0, 0, 8), Cc(0, 32, 0), Pc(0, 0), Cc(0, 0, 0), Cc(0, 32, 1), Pc(0, 0), Eot()},
         {}},
        {"without any bank select the bank is unknown: no change",
         piano,
         {Pc(0, 0), Cc(0, 7, 100), Eot()},
         {Pc(0, 0), Cc(0, 7, 100), Eot()},
         {}},
        {"a later program change without bank selects gets the program only and no log line",
         piano,
         {Cc(0, 0, 0, 2), Cc(0, 32, 0, 2), Pc(0, 0, 2), Pc(50, 0, 2), Cc(0, 7, 50, 2), Eot()},
         {Cc(0, 0, 121, 2), Cc(0, 32, 8, 2), Pc(0, 26, 2), Pc(50, 26, 2), Cc(0, 7, 55, 2), Eot()},
         {Changed(0, 0, 0, 121, 8, 26, 3)}},
        {"one bank select in front of a program change: program only; the factor stays 1",
         piano,
         {Cc(0, 0, 0), Cc(0, 32, 0), Pc(0, 1), Cc(0, 32, 0), Pc(0, 0), Cc(0, 7, 50), Eot()},
         {Cc(0, 0, 0), Cc(0, 32, 0), Pc(0, 1), Cc(0, 32, 0), Pc(0, 26), Cc(0, 7, 50), Eot()},
         {}},
        {"replacements with MSB, LSB or program of 80 or more are not applied",
         kVoices + "[STOPIEN1]\n000000=00800000\n000001=00790080\n000002=00798002\n",
         Join({Voice(0, 0, 0, 0), Voice(1, 0, 0, 1), Voice(2, 0, 0, 2), {Eot()}}),
         Join({Voice(0, 0, 0, 0), Voice(1, 0, 0, 1), Voice(2, 0, 0, 2), {Eot()}}),
         {}},
        {"absent keys, values that are not hexadecimal or longer than 32 bits change nothing; keys match without "
         "regard to case",
         kVoices + "[stopien1]\n000001=zz\n000002=1079000300\n00000a=0079000B\n",
         Join({Voice(0, 0, 0, 0), Voice(1, 0, 0, 1), Voice(2, 0, 0, 2), Voice(3, 0, 0, 10), {Eot()}}),
         Join({Voice(0, 0, 0, 0), Voice(1, 0, 0, 1), Voice(2, 0, 0, 2), Voice(3, 121, 0, 11), {Eot()}}),
         {Changed(0, 0, 10, 121, 0, 11, 4)}},
        {"a replacement by the same voice is no change, its volume change unused",
         kVoices + "[STOPIEN1]\n000004=32000004\n",
         Join({Voice(0, 0, 0, 4), {Cc(0, 7, 50), Eot()}}),
         Join({Voice(0, 0, 0, 4), {Cc(0, 7, 50), Eot()}}),
         {}},
        {"the voice stage switched off",
         Only("VolChck") + "[STOPIEN1]\n000000=0A79081A\n",
         Join({Voice(0, 0, 0, 0), {Eot()}}),
         Join({Voice(0, 0, 0, 0), {Eot()}}),
         {}},
    });
}

// STOPIEN1 and STOPIEN2 give level 1 and level 2 for program 48 (hex 30); DRUM lists the channel
// 10 kits. In the first case channel 2 is louder and takes level 1, while channel 1 takes level 2
// and its +5%, so 100 becomes 105.
TEST(RevoiceVoices, DoubledPartsAndDrumKits) {
    const std::string levels =
        kVoices +
        "[STOPIEN1]\n000030=00790130\n[STOPIEN2]\n000030=05790230\n[DRUM]\n000008=00780010\n000000=00780019\n";
    RunCases({
        {"two channels on program 48: the louder keeps level 1, the other takes level 2",
         levels,
         Join({Voice(0, 0, 0, 48, 70), Voice(1, 0, 0, 48, 90), {Cc(0, 7, 100, 0), Eot()}}),
         Join({Voice(0, 121, 2, 48, 70), Voice(1, 121, 1, 48, 90), {Cc(0, 7, 105, 0), Eot()}}),
         {Changed(0, 0, 48, 121, 2, 48, 1), Changed(0, 0, 48, 121, 1, 48, 2)}},
        {"three channels at 100, 80, 60: the first two end at level 1, the third at level 2",
         levels,
         Join({Voice(4, 0, 0, 48, 100), Voice(5, 0, 0, 48, 80), Voice(6, 0, 0, 48, 60), {Eot()}}),
         Join({Voice(4, 121, 1, 48, 100), Voice(5, 121, 1, 48, 80), Voice(6, 121, 2, 48, 60), {Eot()}}),
         {Changed(0, 0, 48, 121, 1, 48, 5), Changed(0, 0, 48, 121, 1, 48, 6), Changed(0, 0, 48, 121, 2, 48, 7)}},
        {"equal velocities: the first channel keeps level 1; a silent channel is no double",
         levels,
         Join({Voice(0, 0, 0, 48, 80), Voice(1, 0, 0, 48, 80), Voice(2, 0, 0, 48), {Eot()}}),
         Join({Voice(0, 121, 1, 48, 80), Voice(1, 121, 2, 48, 80), Voice(2, 121, 1, 48), {Eot()}}),
         {Changed(0, 0, 48, 121, 1, 48, 1), Changed(0, 0, 48, 121, 2, 48, 2), Changed(0, 0, 48, 121, 1, 48, 3)}},
        {"a drum channel never counts as a double; the kit of channel 10 is replaced, a kit elsewhere is not",
         levels,
         Join({Voice(9, 120, 0, 8, 100), Voice(10, 120, 0, 8, 100), Voice(11, 0, 0, 8, 100), {Eot()}}),
         Join({Voice(9, 120, 0, 16, 100), Voice(10, 120, 0, 8, 100), Voice(11, 0, 0, 8, 100), {Eot()}}),
         {Changed(120, 0, 8, 120, 0, 16, 10)}},
        {"channel 10 kits in banks 0 and 127 are replaced, in bank 126 not",
         levels,
         Join({Voice(9, 0, 0, 0), Voice(9, 127, 0, 8), Voice(9, 126, 0, 8), {Eot()}}),
         Join({Voice(9, 120, 0, 25), Voice(9, 120, 0, 16), Voice(9, 126, 0, 8), {Eot()}}),
         {Changed(0, 0, 0, 120, 0, 25, 10), Changed(127, 0, 8, 120, 0, 16, 10)}},
    });
}

// The target is read as hex and the factor is the target over the mean of all controller 7 values:
// 81 and 79 give a mean of 80, target 40 gives 40.5 and 39.5, and both round to 40.
TEST(RevoiceLevels, VolumeScaling) {
    const std::string vol = Only("VolChck");
    RunCases({
        {"mean 80 onto 40: halves go to even",
         vol + "VOLUME=28\n",
         {Cc(0, 7, 81), Cc(0, 7, 79, 5), Eot()},
         {Cc(0, 7, 40), Cc(0, 7, 40, 5), Eot()},
         {}},
        {"the mean itself rounds half to even: 2.5 gives 2, so the target 4 doubles",
         vol + "VOLUME=04\n",
         {Cc(0, 7, 2), Cc(0, 7, 3), Eot()},
         {Cc(0, 7, 4), Cc(0, 7, 6), Eot()},
         {}},
        {"only the low byte of the target counts; results stay at most 127",
         vol + "VOLUME=1FF\n",
         {Cc(0, 7, 81), Cc(0, 7, 79), Cc(0, 7, 1), Eot()},
         {Cc(0, 7, 127), Cc(0, 7, 127), Cc(0, 7, 5), Eot()},
         {}},
        {"factor in single precision: 64 / 75",
         vol + "VOLUME=40\n",
         {Cc(0, 7, 100), Cc(0, 7, 50), Eot()},
         {Cc(0, 7, 85), Cc(0, 7, 43), Eot()},
         {}},
        {"absent target: no change",
         vol,
         {Cc(0, 7, 100), Cc(0, 7, 51), Eot()},
         {Cc(0, 7, 100), Cc(0, 7, 51), Eot()},
         {}},
        {"malformed target: no change",
         vol + "VOLUME=4G\n",
         {Cc(0, 7, 100), Cc(0, 7, 51), Eot()},
         {Cc(0, 7, 100), Cc(0, 7, 51), Eot()},
         {}},
        {"no controller 7: nothing to do", vol + "VOLUME=40\n", {Cc(0, 11, 100), Eot()}, {Cc(0, 11, 100), Eot()}, {}},
        {"all volumes 0: nothing to do", vol + "VOLUME=40\n", {Cc(0, 7, 0), Eot()}, {Cc(0, 7, 0), Eot()}, {}},
    });
}

// REVERB holds four hex digits, the low and high target, so 2850 means 40 to 80. The melodic
// values 20 to 60 span 40, the same as the target, so they shift by 20. For 2060, 32 to 96, the
// factor is 1.6, and 21 gives 33.6, which rounds to 34.
TEST(RevoiceLevels, ReverbAndChorusRanges) {
    const std::string rev = Only("RevChck");
    const Recs song{Cc(0, 91, 20), Cc(0, 91, 60, 1), Cc(0, 91, 40, 2), Cc(0, 91, 21, 3), Cc(0, 93, 20), Eot()};
    auto with = [&](std::vector<int> v) {
        return Recs{Cc(0, 91, v[0]), Cc(0, 91, v[1], 1), Cc(0, 91, v[2], 2), Cc(0, 91, v[3], 3), Cc(0, 93, 20), Eot()};
    };
    RunCases({
        {"equal spans: shift by 80 - 60", rev + "REVERB=2850\n", song, with({40, 80, 60, 41}), {}},
        {"a single target value", rev + "REVERB=3030\n", song, with({48, 48, 48, 48}), {}},
        {"scale 20..60 onto 32..96", rev + "REVERB=2060\n", song, with({32, 96, 64, 34}), {}},
        {"the target equal to the measured range", rev + "REVERB=143C\n", song, song, {}},
        {"a target longer than four digits leaves the range", rev + "REVERB=12850\n", song, song, {}},
        {"malformed target", rev + "REVERB=2x50\n", song, song, {}},
        {"a shift past 127 stops at 127, below 0 at 0 (drum channels are mapped too)",
         rev + "REVERB=5880\n",
         {Cc(0, 91, 10), Cc(0, 91, 50, 1), Cc(0, 91, 100, 9), Eot()},
         {Cc(0, 91, 88), Cc(0, 91, 127, 1), Cc(0, 91, 127, 9), Eot()},
         {}},
        {"a shift below 0 stops at 0",
         rev + "REVERB=0028\n",
         {Cc(0, 91, 50), Cc(0, 91, 90, 1), Cc(0, 91, 10, 9), Eot()},
         {Cc(0, 91, 0), Cc(0, 91, 40, 1), Cc(0, 91, 0, 9), Eot()},
         {}},
        {"one measured value onto a range: the middle of the range",
         rev + "REVERB=2060\n",
         {Cc(0, 91, 40), Cc(0, 91, 40, 1), Eot()},
         {Cc(0, 91, 64), Cc(0, 91, 64, 1), Eot()},
         {}},
        {"the middle rounds half to even", rev + "REVERB=2021\n", {Cc(0, 91, 40), Eot()}, {Cc(0, 91, 32), Eot()}, {}},
        {"measured range 0..0: no change",
         rev + "REVERB=2850\n",
         {Cc(0, 91, 0), Cc(0, 91, 0, 1), Eot()},
         {Cc(0, 91, 0), Cc(0, 91, 0, 1), Eot()},
         {}},
        {"no melodic reverb: the range 127..0 maps downwards",
         rev + "REVERB=2850\n",
         {Cc(0, 91, 100, 9), Cc(0, 91, 127, 9), Cc(0, 91, 0, 9), Eot()},
         {Cc(0, 91, 49, 9), Cc(0, 91, 40, 9), Cc(0, 91, 80, 9), Eot()},
         {}},
        {"chorus: the same on controller 93 only",
         Only("ChrChck") + "REVERB=3030\nCHORUS=0C20\n",
         {Cc(0, 93, 0), Cc(0, 93, 20, 1), Cc(0, 91, 20), Eot()},
         {Cc(0, 93, 12), Cc(0, 93, 32, 1), Cc(0, 91, 20), Eot()},
         {}},
    });
}

// out puts the drum reverb and chorus on channels 10 and 5 and the bass reverb and chorus on
// channel 3. The defaults are 36, 0, 0 and 10, and settings values are hex, so 50 gives 80.
TEST(RevoiceLevels, DrumAndBassEffects) {
    // Channel 3 has the most notes in keys 26..43; channel 10 and channel 5 (bank 120) are drums.
    const Recs in{Cc(0, 91, 100),    Cc(0, 93, 100), Cc(0, 91, 100, 9), Cc(0, 93, 100, 9),
                  Cc(0, 0, 120, 4),  Pc(0, 0, 4),    Cc(0, 91, 100, 4), Cc(0, 91, 100, 2),
                  Cc(0, 93, 100, 2), On(0, 30, 2),   On(0, 31, 2),      On(0, 32, 1),
                  On(0, 33, 9),      On(0, 34, 9),   On(0, 35, 9),      Off(10, 30, 2),
                  Off(0, 31, 2),     Off(0, 32, 1),  Off(0, 33, 9),     Off(0, 34, 9),
                  Off(0, 35, 9),     Eot()};
    auto out = [&](int dr, int dc, int br, int bc) {
        Recs r = in;
        r[2][3] = dr;
        r[3][3] = dc;
        r[6][3] = dr;
        r[7][3] = br;
        r[8][3] = bc;
        return r;
    };
    const std::string db = Only("DrumBassChck");
    RunCases({
        {"absent values take their defaults", db, in, out(36, 0, 0, 10), {}},
        {"values from the settings; FF is held to 127; a malformed value takes its default",
         db + "DRUMREV=50\nDRUMCHO=zz\nBASREV=FF\nBASCHO=1\n",
         in,
         out(80, 0, 127, 1),
         {}},
        {"the stage switched off", Only(""), in, in, {}},
        {"a tie for the bass goes to the lower channel",
         db,
         {Cc(0, 91, 90, 5), Cc(0, 91, 90, 3), On(0, 40, 5), On(0, 40, 3), Off(5, 40, 5), Off(0, 40, 3), Eot()},
         {Cc(0, 91, 90, 5), Cc(0, 91, 0, 3), On(0, 40, 5), On(0, 40, 3), Off(5, 40, 5), Off(0, 40, 3), Eot()},
         {}},
    });
}

// channelVoice packs the MSB from bit 16 with the program in the low bits, and 255 means no
// program was seen. The mean velocities round half to even.
TEST(RevoiceMeasure, ClassesMeansAndRanges) {
    auto song = SongOf(
        {Cc(0, 0, 120, 4), Pc(0, 8, 4),      Pc(0, 9, 4),       Cc(0, 0, 8, 4),  Cc(0, 0, 86, 6),   Pc(0, 1, 6),
         Cc(0, 0, 87, 7),  Pc(0, 1, 7),      Cc(0, 0, 5, 9),    Pc(0, 0, 9),     Cc(0, 7, 1),       Cc(0, 7, 2, 3),
         On(0, 40, 1, 11), On(0, 41, 1, 12), Off(1, 40, 1),     Off(0, 41, 1),   On(0, 60, 0, 100), Off(1, 60),
         Cc(0, 91, 30),    Cc(0, 91, 70, 2), Cc(0, 91, 127, 1), Cc(0, 91, 5, 4), Cc(0, 93, 9, 2),   Eot()});
    TGMidi2::TRevoiceState st;
    song->MeasureSong(st);
    using C = TGMidi2::TRevoiceClass;
    EXPECT_EQ(st.channelClass[4], C::Drums);    // bank 120 at its first program
    EXPECT_EQ(st.channelClass[6], C::Drums);    // bank 86
    EXPECT_EQ(st.channelClass[7], C::Melodic);  // bank 87
    EXPECT_EQ(st.channelClass[9], C::Drums);    // always, whatever its bank
    EXPECT_EQ(st.channelClass[1], C::Bass);
    EXPECT_EQ(st.bassChannel, 1);
    EXPECT_EQ(st.channelVoice[4], (8 << 16) | 8);  // first program; the later bank select counts
    EXPECT_EQ(st.channelVoice[9], (5 << 16) | 0);
    EXPECT_EQ(st.channelVoice[2], 255);
    EXPECT_EQ(st.meanVelocity[1], 12);  // 11.5 to even
    EXPECT_EQ(st.meanVelocity[0], 100);
    EXPECT_EQ(st.meanVelocity[2], 0);
    EXPECT_EQ(st.meanVolume, 2);  // 1.5 to even
    // Bass and drums take no part in the ranges.
    EXPECT_EQ(std::make_pair(st.reverbMin, st.reverbMax), std::make_pair(30, 70));
    EXPECT_EQ(std::make_pair(st.chorusMin, st.chorusMax), std::make_pair(9, 9));
    // Measuring adds no log line beyond the one already there.
    EXPECT_EQ(song->Log.size(), 1u);

    TGMidi2::TRevoiceState none;
    auto empty = SongOf({Eot()});
    empty->MeasureSong(none);
    // With no notes there is no bass channel; the reverb range starts out empty, with the minimum
    // 127 above the maximum 0.
    EXPECT_EQ(none.bassChannel, -1);
    EXPECT_EQ(std::make_pair(none.reverbMin, none.reverbMax), std::make_pair(127, 0));
}

TEST(RevoiceRun, LogOrderAndLanguage) {
    // An unended note in the bass range: the note statistics report it before the voice lines.
    const Recs in = Join({Voice(0, 0, 0, 0), {On(0, 30, 0), Eot()}});
    auto song = SongOf(in);
    song->SuperRevoice(Settings(kVoices + "[STOPIEN1]\n000000=0A79081A\n"));
    EXPECT_EQ(NewLines(*song, 1),
              (Lines{"too much NoteOn ( 1 ) - range: SInt, channel: 1", Changed(0, 0, 0, 121, 8, 26, 1)}));

    auto german = SongOf(Join({Voice(2, 0, 0, 0), {Eot()}}));
    // The language switch changes the words of the log lines the pass writes.
    german->ApplyLanguage(kGerman);
    const std::size_t before = german->Log.size();
    german->SuperRevoice(Settings(kVoices + "[STOPIEN1]\n000000=0A79081A\n"));
    EXPECT_EQ(NewLines(*german, before), Lines{"Klang 0-0-0 in 121-8-26 geändert auf Kanal Nr. 3"});
}

// With every stage off the song is still marked. A second run leaves the records unchanged and
// adds no log line.
TEST(RevoiceRun, MarksOnce) {
    auto song = SongOf({On(0, 60), Off(96, 60), Eot(40)});
    const IniFile ini = Settings(Only(""));
    song->SuperRevoice(ini);
    const Recs once = Marked({On(0, 60), Off(96, 60), Eot(40)});
    EXPECT_EQ(Rows(song->Events), Rows(once));
    EXPECT_EQ(once[2][0], 40);  // the marker sits at the End of Track's tick
    song->SuperRevoice(ini);
    EXPECT_EQ(Rows(song->Events), Rows(once));
    EXPECT_TRUE(song->HasRevoiceMarker());
    EXPECT_EQ(song->Log.size(), 1u);

    // Any text event of the marker's length in that place counts as a marker.
    const Recs other{TextEvent(0, std::string(kMarker.size(), 'x')), Eot()};
    auto marked = SongOf(other);
    marked->SuperRevoice(ini);
    EXPECT_EQ(Rows(marked->Events), Rows(other));
    // A text one character shorter does not.
    auto shorter = SongOf({TextEvent(0, std::string(kMarker.size() - 1, 'x')), Eot()});
    shorter->SuperRevoice(ini);
    // The shorter text does not count, so a marker is added and the list grows to three.
    EXPECT_EQ(shorter->Events.size(), 3u);
    // A song of the End of Track only.
    auto bare = SongOf({Eot()});
    bare->SuperRevoice(ini);
    EXPECT_EQ(Rows(bare->Events), Rows(Marked({Eot()})));
}

// With Loaded false, SuperRevoice, MeasureSong and RemapVoices all leave the records and the log
// as they were.
TEST(RevoiceRun, NotLoadedDoesNothing) {
    auto song = SongOf(Join({Voice(0, 0, 0, 0), {Cc(0, 7, 100), Cc(0, 91, 10, 9), Eot()}}));
    song->Loaded = false;
    const Recs before = song->Events;
    const IniFile ini = Settings("[STOPIEN1]\n000000=0A79081A\n[GLOBAL]\nVOLUME=10\n");
    song->SuperRevoice(ini);
    TGMidi2::TRevoiceState st;
    song->MeasureSong(st);
    song->RemapVoices(ini, st);
    EXPECT_EQ(Rows(song->Events), Rows(before));
    EXPECT_EQ(song->Log.size(), 1u);
}

// Empty, garbled and malformed settings all fall back to the defaults. Only the drum stage then
// acts, setting channel 10 reverb to 36 and chorus to 0.
TEST(RevoiceRun, AbsentOrMalformedSettingsTakeTheDefaults) {
    const Recs in =
        Join({Voice(0, 0, 0, 0, 100), {Cc(0, 7, 100), Cc(0, 91, 20), Cc(0, 91, 50, 9), Cc(0, 93, 9, 9), Eot()}});
    Recs out = in;
    out[7] = Cc(0, 91, 36, 9);
    out[8] = Cc(0, 93, 0, 9);
    for (const std::string& text :
         {std::string(), std::string("garbage\n[GLOBAL\nVolChck=maybe\n=\n[STOPIEN1]\n000000\n000000=\n"),
          std::string("[GLOBAL]\nVolChck=x\nRevChck=\nVOLUME=\nREVERB=-1\nCHORUS=+\nDRUMREV=ZZ\n")}) {
        auto song = SongOf(in);
        song->SuperRevoice(Settings(text));
        EXPECT_EQ(Rows(song->Events), Rows(Marked(out))) << text;
        EXPECT_EQ(song->Log.size(), 1u) << text;
    }
    // No file at all.
    auto song = SongOf(in);
    song->SuperRevoice(IniFile((fs::temp_directory_path() / "sonaro-no-such-revoice.ini").string()));
    EXPECT_EQ(Rows(song->Events), Rows(Marked(out)));
}

TEST(RevoiceRun, RandomSongsChangeOnlyVoicesVolumesAndSends) {
    std::mt19937 rng(4242);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const std::vector<std::string> pieces = {
        "[STOPIEN1]\n000000=0A79081A\n000001=FB790001\n000002=00800002\n",
        "[STOPIEN2]\n000000=9C790100\n000001=64790101\n",
        "[DRUM]\n000000=00780008\n000008=00780010\n",
        "[GLOBAL]\nVOLUME=7F\nREVERB=2850\nCHORUS=0000\nBASCHO=FF\n",
        "[GLOBAL]\nVOLUME=01\nREVERB=3010\nCHORUS=7F7F\n",
    };
    int changedSongs = 0, voiceLines = 0;
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (const std::string& p : pieces)
            if (pick(2)) text += p;
        Recs in;
        const int n = 1 + pick(60);
        for (int k = 0; k < n; ++k) {
            // Channel 10 in about a quarter of the records, and a nonzero delta in about a third.
            const int ch = pick(4) == 0 ? 9 : pick(16), d = pick(3) ? 0 : pick(50);
            static const int kControllers[] = {0, 32, 7, 91, 93, 11};
            switch (pick(5)) {
                case 0:
                    in.push_back(Cc(d, kControllers[pick(6)], pick(3) ? pick(3) * 60 : pick(128), ch));
                    break;
                case 1: {  // mostly a whole voice selection, in GM banks or the drum banks
                    static const int kBanks[] = {0, 0, 121, 120, 127, 8};
                    if (pick(4)) in.push_back(Cc(d, 0, kBanks[pick(6)], ch));
                    if (pick(4)) in.push_back(Cc(0, 32, pick(4) ? 0 : 1, ch));
                    in.push_back(Pc(0, pick(3) ? pick(3) : pick(128), ch));
                    break;
                }
                case 2:
                    in.push_back(Off(d, 20 + pick(30), ch));
                    break;
                case 3:
                    in.push_back(TextEvent(d, "t"));
                    break;
                default:
                    in.push_back(On(d, 20 + pick(30), ch, 1 + pick(127)));
                    break;
            }
        }
        in.push_back(Eot(pick(20)));
        auto song = SongOf(in);
        song->SuperRevoice(Settings(text));
        const std::string what = "round " + std::to_string(round);
        ExpectValidList(song->Events, what);
        // The only record added is the marker; every delta and code stays as it was.
        ASSERT_EQ(song->Events.size(), in.size() + 1) << what;
        for (std::size_t i = 0; i + 1 < in.size(); ++i) {
            const TEventTab &a = in[i], &b = song->Events[i];
            ASSERT_EQ(a.size(), b.size()) << what;
            EXPECT_EQ(a[0], b[0]) << what;
            EXPECT_EQ(a[1], b[1]) << what;
            // Only program changes and controllers 0, 32, 7, 91 and 93 may have their data
            // changed.
            const bool mayChange =
                (a[1] & 0xF0) == 0xC0 ||
                ((a[1] & 0xF0) == 0xB0 && (a[2] == 0 || a[2] == 32 || a[2] == 7 || a[2] == 91 || a[2] == 93));
            if (!mayChange) {
                EXPECT_EQ(Rows({a}), Rows({b})) << what << " record " << i;
            }
        }
        EXPECT_TRUE(song->HasRevoiceMarker()) << what;
        changedSongs += Rows(song->Events) != Rows(Marked(in));
        for (const std::string& line : song->Log) voiceLines += line.rfind("changed voice", 0) == 0;
    }
    // The songs reach the stages: many change, some with logged voice changes.
    EXPECT_GT(changedSongs, 100);
    EXPECT_GT(voiceLines, 10);
}

// Runs over a folder of real songs if one is installed: each must stay a valid list, grow by the
// marker only, save and load back the same, and not change on a second pass.
TEST(RevoiceRun, RealSongsWithTheShippedSettings) {
    const fs::path folder = sonaro::test::kRealSongFolder;
    if (!fs::is_directory(folder)) GTEST_SKIP() << "openttd-openmsx is not installed";
    const IniFile ini(std::string(SONARO_DATA_DIR) + "/revoice.ini");
    ASSERT_TRUE(ini.HasSection("STOPIEN1"));
    fs::path out = fs::temp_directory_path() / ("sonaro-revoice-real-" + std::to_string(getpid()) + ".mid");
    int songs = 0, changed = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        const std::string name = entry.path().filename().string();
        TGMidi2 song;
        song.ApplyLanguage(kEnglish);
        song.LoadFromFile(entry.path().string());
        ASSERT_TRUE(song.Loaded) << name;
        const std::size_t count = song.Events.size();
        const std::size_t logged = song.Log.size();
        song.SuperRevoice(ini);
        ExpectValidList(song.Events, name);
        ASSERT_EQ(song.Events.size(), count + 1) << name;
        EXPECT_TRUE(song.HasRevoiceMarker()) << name;
        for (std::size_t k = logged; k < song.Log.size(); ++k) changed += song.Log[k].rfind("changed voice", 0) == 0;

        ASSERT_TRUE(song.SaveToFile(out.string())) << name;
        TGMidi2 again;
        again.ApplyLanguage(kEnglish);
        again.LoadFromFile(out.string());
        ASSERT_TRUE(again.Loaded) << name;
        EXPECT_EQ(Rows(again.Events), Rows(song.Events)) << name;
        // Marked once.
        again.SuperRevoice(ini);
        EXPECT_EQ(again.Events.size(), song.Events.size()) << name;
    }
    fs::remove(out);
    EXPECT_GT(songs, 10);
    EXPECT_GT(changed, 0);  // some songs select GM voices with both bank selects
}

namespace {

// Each process gets its own temporary folder, which TearDown removes.
class RevoiceCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sonaro-revoicecli-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Put(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path dir;
};

std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// One line per record with its numbers separated by spaces, as the dump command prints them.
std::string Dump(const Recs& r) {
    std::string s;
    for (const TEventTab& e : r) {
        for (std::size_t k = 0; k < e.size(); ++k) s += (k ? " " : "") + std::to_string(e[k]);
        s += "\n";
    }
    return s;
}

// A piano on channel 1 with bank selects and a volume, and a drum reverb.
const Bytes kPianoSong = Smf(0, 1, 96,
                             {Cat({{0, 0xB0, 0, 0},
                                   {0, 0xB0, 32, 0},
                                   {0, 0xC0, 0},
                                   {0, 0xB0, 7, 100},
                                   {0, 0xB9, 91, 50},
                                   {0, 0x90, 60, 100},
                                   {0x60, 0x80, 60, 0},
                                   kEnd})});

}  // namespace

TEST_F(RevoiceCli, RevoicesWithTheGivenSettings) {
    std::string in = Put("in.mid", Text(kPianoSong));
    std::string ini = Put("mine.srv", "[STOPIEN1]\n000000=0A79081A\n[GLOBAL]\nDRUMREV=10\n");
    std::string out = (dir / "out.mid").string();
    // --prepare none skips the preparations; --verbose prints the log lines to standard output.
    CliRun r = RunCli("revoice --prepare none --settings " + ini + " -o " + out + " " + in + " --verbose");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("changed voice 0-0-0 to 121-8-26 on channel No. 1"), std::string::npos) << r.out;
    // DRUMREV=10 is hex, so the channel 10 reverb of 50 becomes 16.
    EXPECT_EQ(RunCli("dump " + out).out, Dump(Marked({Cc(0, 0, 121), Cc(0, 32, 8), Pc(0, 26), Cc(0, 7, 110),
                                                      Cc(0, 91, 16, 9), On(0, 60), Off(96, 60), Eot()})));
    // The setting's number works too.
    CliRun two = RunCli("revoice --prepare 2 --settings " + ini + " -o " + out + " " + in);
    EXPECT_EQ(two.status, 0) << two.out << two.err;
    EXPECT_NE(RunCli("dump " + out).out.find("0 176 0 121\n0 176 32 8\n0 192 26\n"), std::string::npos);
    // The preparations run first; the full one ends with the gate time correction.
    for (const char* prepare : {"banks", "full"}) {
        CliRun p = RunCli(std::string("revoice --verbose --prepare ") + prepare + " --settings " + ini + " -o " + out +
                          " " + in);
        EXPECT_EQ(p.status, 0) << prepare << p.out << p.err;
        EXPECT_EQ(p.out.find("GateTime correction was done") != std::string::npos, std::string(prepare) == "full")
            << p.out;
        EXPECT_NE(p.out.find("changed voice"), std::string::npos) << p.out;
    }
}

TEST_F(RevoiceCli, DefaultSettingsBesideTheProgramAndRefusals) {
    std::string in = Put("in.mid", Text(kPianoSong));
    std::string out = (dir / "out.mid").string();
    // The shipped revoice.ini beside sonaro-cli maps the piano to bank 121.
    CliRun r = RunCli("revoice --prepare none -o " + out + " " + in);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(RunCli("dump " + out).out.find("0 176 0 121\n0 176 32 0\n0 192 0\n"), std::string::npos);

    // Bad arguments end with status 2: an unknown preparation, a settings file that does not
    // exist, or no input.
    EXPECT_EQ(RunCli("revoice --prepare some -o " + out + " " + in).status, 2);
    EXPECT_EQ(RunCli("revoice --settings " + (dir / "none.ini").string() + " -o " + out + " " + in).status, 2);
    EXPECT_EQ(RunCli("revoice --prepare none").status, 2);
    CliRun bad =
        RunCli("revoice --prepare none --out-dir " + (dir / "o").string() + " " + Put("bad.mid", "nope") + " " + in);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("bad.mid: FAILED: incompatible file"), std::string::npos) << bad.out;
    EXPECT_TRUE(fs::exists(dir / "o" / "in.mid"));
}
