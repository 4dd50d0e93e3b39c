// The built-in synth as the user meets it: sonaro-cli ports, render and play.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "SmfBytes.h"
#include "SynthSink.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

struct CliRun {
    int status;
    std::string out, err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// No JACK server of the user's is in the way: the name is our own.
CliRun RunCli(const std::string& args, const std::string& env = "") {
    fs::path base = fs::temp_directory_path() / ("sonaro-render-" + std::to_string(getpid()));
    std::string cmd = "LANG=C JACK_DEFAULT_SERVER=sonaro-none-" + std::to_string(getpid()) + " " + env + " " +
                      SONARO_CLI_PATH + " " + args + " >" + base.string() + ".out 2>" + base.string() + ".err";
    int rc = std::system(cmd.c_str());
    CliRun r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Slurp(base.string() + ".out"), Slurp(base.string() + ".err")};
    fs::remove(base.string() + ".out");
    fs::remove(base.string() + ".err");
    return r;
}

// The samples of a 16-bit PCM WAV file, left and right averaged.
struct Wav {
    int rate = 0;
    std::vector<double> mono;
    double Seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0; }
    double Rms(double from, double to) const {
        std::size_t a = static_cast<std::size_t>(from * rate),
                    b = std::min(mono.size(), static_cast<std::size_t>(to * rate));
        double sum = 0;
        for (std::size_t i = a; i < b; ++i) sum += mono[i] * mono[i];
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
    }
    // Strength of one frequency over a stretch (Goertzel).
    double Power(double hz, double from, double to) const {
        std::size_t a = static_cast<std::size_t>(from * rate),
                    b = std::min(mono.size(), static_cast<std::size_t>(to * rate));
        const double w = 2 * M_PI * hz / rate, k = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (std::size_t i = a; i < b; ++i) {
            double s = mono[i] + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return s1 * s1 + s2 * s2 - k * s1 * s2;
    }
};

Wav ReadWav(const fs::path& p) {
    std::string b = Slurp(p);
    Wav w;
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    int channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = u32(at + 4), body = at + 8;
        if (id == "fmt ") {
            channels = static_cast<int>(u16(body + 2));
            w.rate = static_cast<int>(u32(body + 4));
            bits = static_cast<int>(u16(body + 14));
        } else if (id == "data" && channels > 0 && bits == 16) {
            const std::size_t n = std::min(size, b.size() - body) / (2 * static_cast<std::size_t>(channels));
            for (std::size_t i = 0; i < n; ++i) {
                double sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<int16_t>(u16(body + 2 * (i * channels + static_cast<std::size_t>(c))));
                w.mono.push_back(sum / channels);
            }
        }
        at = body + size + (size & 1);
    }
    return w;
}

class SynthCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(FindSoundFont().empty()) << "no General MIDI SoundFont: install fluid-soundfont-gm";
        dir = fs::temp_directory_path() / ("sonaro-synthtest-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Put(const std::string& name, const Bytes& b) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p.string();
    }
    fs::path dir;
};

// Half a second of silence, then A4 on a piano for a second with a lyric, and
// a controller half a second later: the song ends with it, at 2 s.
const Bytes kTwoSeconds = Smf(0, 1, 480,
                              {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                    {0x00, 0xC0, 0x00},
                                    Vlq(480),
                                    {0x90, 69, 110},
                                    {0x00, 0xFF, 0x05, 0x02, 'L', 'a'},
                                    Vlq(960),
                                    {0x90, 69, 0},
                                    Vlq(480),
                                    {0xB0, 7, 100},
                                    kEnd})});

}  // namespace

TEST_F(SynthCli, RenderGivesTheSongsLengthAndItsNotes) {
    std::string song = Put("a.mid", kTwoSeconds);
    fs::path out = dir / "a.wav";
    CliRun r = RunCli("render " + song + " " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    Wav w = ReadWav(out);
    EXPECT_EQ(w.rate, 44100);
    // The song ends at its last event, 2 s in; the first timer step adds 1 ms.
    EXPECT_GE(w.Seconds(), 2.0);
    EXPECT_LT(w.Seconds(), 2.01);
    EXPECT_LT(w.Rms(0.0, 0.49), 1.0);     // nothing before the note
    EXPECT_GT(w.Rms(0.55, 1.45), 100.0);  // the note
    // It is an A4: 440 Hz stands above its neighbours a semitone away.
    const double a4 = w.Power(440, 0.6, 1.4);
    EXPECT_GT(a4, 10 * w.Power(415.3, 0.6, 1.4));
    EXPECT_GT(a4, 10 * w.Power(466.2, 0.6, 1.4));
    EXPECT_NE(r.out.find("2.0"), std::string::npos) << r.out;

    // Twice as fast from the first beat on: 0.5 s, then 1.5 s in half the time.
    CliRun fast = RunCli("render " + song + " " + (dir / "f.wav").string() + " --speed 2");
    ASSERT_EQ(fast.status, 0) << fast.err;
    EXPECT_NEAR(ReadWav(dir / "f.wav").Seconds(), 1.25, 0.01);

    // Bar 2 starts at 2 s, where only the End of Track is left.
    CliRun late = RunCli("render " + song + " " + (dir / "b.wav").string() + " --bar 2");
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_LT(ReadWav(dir / "b.wav").Seconds(), 0.01);
}

TEST_F(SynthCli, RenderRefusals) {
    std::string song = Put("a.mid", kTwoSeconds);
    CliRun noDir = RunCli("render " + song + " " + (dir / "no" / "a.wav").string());
    EXPECT_EQ(noDir.status, 1);
    EXPECT_NE(noDir.err.find("can not write"), std::string::npos) << noDir.err;
    CliRun noSong = RunCli("render " + (dir / "none.mid").string() + " " + (dir / "x.wav").string());
    EXPECT_EQ(noSong.status, 1);
    EXPECT_NE(noSong.err.find("no access to the file"), std::string::npos) << noSong.err;
    CliRun noFont = RunCli("render " + song + " " + (dir / "y.wav").string(), "SONARO_SOUNDFONT=/nonexistent.sf2");
    EXPECT_EQ(noFont.status, 1);
    EXPECT_NE(noFont.err.find("SoundFont"), std::string::npos) << noFont.err;
    for (const char* bad : {"render", "render a.mid", "render a b --speed 3", "render a b --channel 17",
                            "render a b --port x", "play", "play a --bar 0", "ports extra"})
        EXPECT_EQ(RunCli(bad).status, 2) << bad;
}

TEST_F(SynthCli, PortsEndWithTheSynth) {
    CliRun r = RunCli("ports");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.out.size(), 13u);
    EXPECT_EQ(r.out.substr(r.out.size() - 13), "Sonaro Synth\n");

    // Without a SoundFont there is no synth, and perhaps no output at all.
    CliRun none = RunCli("--lang de ports", "SONARO_SOUNDFONT=/nonexistent.sf2");
    EXPECT_EQ(none.out.find("Sonaro Synth"), std::string::npos);
    if (none.out.empty()) {
        EXPECT_EQ(none.status, 1);
        EXPECT_EQ(none.err, "Kein MIDI-Instrument\n");
    } else {
        EXPECT_EQ(none.status, 0);
    }
}

TEST_F(SynthCli, PlayThroughTheSynthShowsPositionAndLyrics) {
    std::string song = Put("a.mid", kTwoSeconds);
    fs::path out = dir / "p.wav";
    CliRun r = RunCli("play " + song + " --wav " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    // Where the lyric falls among the beats, and whether the beat at the very
    // end is still shown, depends on which tick comes first; the rest not.
    std::vector<std::string> positions, lyrics;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "output: Sonaro Synth");
    while (std::getline(lines, line)) (line.rfind("lyric: ", 0) == 0 ? lyrics : positions).push_back(line);
    EXPECT_EQ(lyrics, std::vector<std::string>{"lyric: La"});
    if (positions.size() == 5) {
        EXPECT_EQ(positions.back(), "002-01");
    }
    positions.resize(4);
    EXPECT_EQ(positions, (std::vector<std::string>{"001-01", "001-02", "001-03", "001-04"})) << r.out;
    Wav w = ReadWav(out);
    EXPECT_GT(w.Rms(0, w.Seconds()), 100.0) << w.Seconds();

    // No SoundFont: the stand-in of the mapper can not open.
    CliRun noFont = RunCli("play " + song, "SONARO_SOUNDFONT=/nonexistent.sf2");
    EXPECT_EQ(noFont.status, 1);
    EXPECT_TRUE(noFont.err.find("No MIDI instrument") != std::string::npos ||
                noFont.err.find("The MIDI output could not be opened: no General MIDI SoundFont") != std::string::npos)
        << noFont.err;
}

TEST_F(SynthCli, CtrlCStopsPlayingCleanly) {
    // A note held for ten seconds.
    std::string song = Put("long.mid", Smf(0, 1, 480, {Cat({{0x00, 0x90, 60, 100}, Vlq(9600), {0x90, 60, 0}, kEnd})}));
    fs::path wav = dir / "c.wav", out = dir / "c.out";
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string o = out.string();
        std::freopen(o.c_str(), "w", stdout);
        setenv("JACK_DEFAULT_SERVER", "sonaro-none", 1);
        execl(SONARO_CLI_PATH, "sonaro-cli", "play", song.c_str(), "--wav", wav.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Wait for the second beat to show, then interrupt.
    for (int i = 0; i < 300 && Slurp(out).find("001-02") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(Slurp(out).find("001-02"), std::string::npos);
    kill(pid, SIGINT);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 250 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "play did not stop on Ctrl+C";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    // The recording was closed properly: a sounding note, cut long before its end.
    Wav w = ReadWav(wav);
    EXPECT_GT(w.Seconds(), 0.3);
    EXPECT_LT(w.Seconds(), 8.0);
    EXPECT_GT(w.Rms(0.1, 0.3), 100.0);
}
