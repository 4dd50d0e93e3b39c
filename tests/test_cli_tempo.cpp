// sonaro-cli tempo: every tempo of a song changed by beats per minute, run as
// a user runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliRun.h"
#include "SmfBytes.h"

using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

class CliTempo : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sonaro-tempotest-" + std::to_string(getpid()));
        fs::create_directories(dir);
        // 120 beats per minute at the start, 100 a bar later, a note between.
        const Bytes song = Smf(0, 1, 96,
                               {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                     {0x00, 0x90, 0x3C, 0x64},
                                     {0x83, 0x00, 0x90, 0x3C, 0x00},
                                     {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0},
                                     kEnd})});
        input = (dir / "in.mid").string();
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Microseconds per quarter of every tempo event of a file, in list order.
    static std::vector<int> Tempi(const std::string& file) {
        std::vector<int> us;
        std::istringstream dump(RunCli("dump " + file).out);
        for (std::string line; std::getline(dump, line);) {
            std::istringstream in(line);
            int delta, code, n, b0, b1, b2;
            if (in >> delta >> code >> n >> b0 >> b1 >> b2 && code == 0xFF51) us.push_back(b0 << 16 | b1 << 8 | b2);
        }
        return us;
    }

    fs::path dir;
    std::string input;
};

}  // namespace

TEST_F(CliTempo, ChangesEveryTempoByBeatsPerMinute) {
    struct Case {
        const char* change;
        std::vector<int> want;
    } cases[] = {
        {"10", {461538, 545454}},   // 130 and 110
        {"+10", {461538, 545454}},  //
        {"-30", {666666, 857142}},  // 90 and 70
        {"30", {400000, 461538}},   // 150 and 130
        {"0", {500000, 600000}},
    };
    ASSERT_EQ(Tempi(input), (std::vector<int>{500000, 600000}));
    for (const Case& c : cases) {
        const std::string out = (dir / "out.mid").string();
        CliRun r = RunCli("tempo " + input + " --bpm " + c.change + " -o " + out + " --verbose");
        ASSERT_EQ(r.status, 0) << c.change << ": " << r.err;
        EXPECT_EQ(Tempi(out), c.want) << c.change;
        EXPECT_NE(r.out.find("modification tempo was done successfully"), std::string::npos) << r.out;
        fs::remove(out);
    }
    // The input is left as it was.
    EXPECT_EQ(Tempi(input), (std::vector<int>{500000, 600000}));
}

TEST_F(CliTempo, RefusesAChangeOutsideTheDialogsRange) {
    const std::string out = (dir / "out.mid").string();
    for (const char* args : {"--bpm 31", "--bpm -31", "--bpm 1.5", "--bpm ten", "--bpm ''", "--bpm 99999999999", "",
                             "--bpm", "--percent 10"}) {
        CliRun r = RunCli("tempo " + input + " -o " + out + " " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("--bpm"), std::string::npos) << args << ": " << r.err;
        // One line that says what is wrong, not the whole help.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("see sonaro-cli --help"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out)) << args;
    }
}
