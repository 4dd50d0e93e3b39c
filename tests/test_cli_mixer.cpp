// sonaro-cli mixer: the console model as a table and as JSON, and settings
// written through it, run as a user runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRun.h"
#include "SmfBytes.h"

using namespace sonaro::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class CliMixer : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder; create_directories also succeeds when the folder already exists.
        dir = fs::temp_directory_path() / ("sonaro-mixertest-" + std::to_string(getpid()));
        fs::create_directories(dir);
        // Channel 1: bank 0/1, program 5, volume 100, pan 30, a later volume 80;
        // channel 10: level 90 of key 38 by NRPN, one note.
        const Bytes song = Smf(0, 1, 96,
                               {Cat({{0x00, 0xB0, 0, 0},
                                     {0x00, 0xB0, 32, 1},
                                     {0x00, 0xC0, 5},
                                     {0x00, 0xB0, 7, 100},
                                     {0x00, 0xB0, 10, 30},
                                     {0x00, 0xB9, 99, 26},
                                     {0x00, 0xB9, 98, 38},
                                     {0x00, 0xB9, 6, 90},
                                     {0x00, 0x90, 60, 100},
                                     {0x00, 0x99, 38, 80},
                                     {0x60, 0x90, 60, 0},
                                     {0x00, 0x99, 38, 0},
                                     {0x00, 0xB0, 7, 80},
                                     {0x00, 0x90, 64, 90},
                                     {0x60, 0x90, 64, 0},
                                     kEnd})});
        // The song bytes are written in binary mode so no byte is translated. The temporary stream
        // is flushed and closed at the end of the statement, before any test reads the file.
        input = (dir / "in.mid").string();
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    }
    // Removes the folder together with the input, outputs and backups a test leaves behind.
    void TearDown() override { fs::remove_all(dir); }

    // A failing status is only reported, not fatal, so parsing still runs. Output that is not JSON
    // makes json::parse throw, which fails the test as well.
    static json Model(const std::string& file) {
        CliRun r = RunCli("mixer " + file + " --json");
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
    // The records of a file as dump prints them, one a line.
    static std::vector<std::string> Dump(const std::string& file) {
        // The status of dump is not checked. A dump that fails gives no lines, and every Record
        // lookup on it then yields "none".
        std::vector<std::string> lines;
        std::istringstream in(RunCli("dump " + file).out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The record an event index of the model names, without its delta.
    static std::string Record(const std::vector<std::string>& dump, int index) {
        // Event fields of the model hold -1 for no event, so a negative or too large index returns
        // "none" instead of reading out of range. The lookup relies on line i of the dump being
        // event i.
        if (index < 0 || static_cast<std::size_t>(index) >= dump.size()) return "none";
        const std::string& line = dump[static_cast<std::size_t>(index)];
        // Drops everything up to the first space, which is the delta. A line without a space comes
        // back whole, because npos + 1 wraps to 0.
        return line.substr(line.find(' ') + 1);
    }

    // Folder holding every file of one test.
    fs::path dir;
    // Path of the song written by SetUp.
    std::string input;
};

}  // namespace

TEST_F(CliMixer, JsonNamesTheValuesAndTheirEvents) {
    const json m = Model(input);
    const auto dump = Dump(input);
    // Every channel and every drum key is listed, whether the song uses it or not.
    ASSERT_EQ(m["channels"].size(), 16u);
    ASSERT_EQ(m["drumKeys"].size(), 128u);
    const json& c1 = m["channels"][0];
    EXPECT_EQ(c1["channel"], 1);
    // firstNote is the event index of the channel's first note on: here the note 60 that follows
    // the set-up records.
    EXPECT_EQ(Record(dump, c1["firstNote"]), "144 60 100");
    // No bank select or program change follows the first note, so no later change of voice is
    // reported.
    EXPECT_EQ(c1["voiceChangesLater"], false);
    EXPECT_EQ(c1["bankLsb"], 1);
    EXPECT_EQ(c1["program"], 5);
    EXPECT_EQ(c1["pan"], 30);
    // The value in force at the first note. The later volume 80 does not replace it.
    EXPECT_EQ(c1["volume"], 100.0);
    // There is no reverb record on this channel, yet the model reports 40, with an event of -1
    // below.
    EXPECT_EQ(c1["reverb"], 40.0);
    // The range spans every note on of the channel, so the note 64 after the later volume widens
    // it to 60–64.
    EXPECT_EQ(c1["noteRange"], json::array({60, 64}));
    EXPECT_EQ(Record(dump, c1["events"]["bankMsb"]), "176 0 0");
    EXPECT_EQ(Record(dump, c1["events"]["bankLsb"]), "176 32 1");
    EXPECT_EQ(Record(dump, c1["events"]["program"]), "192 5");
    EXPECT_EQ(Record(dump, c1["events"]["volume"]), "176 7 100");
    EXPECT_EQ(Record(dump, c1["events"]["pan"]), "176 10 30");
    EXPECT_EQ(c1["events"]["reverb"], -1);
    // Eight sound controller slots, none of them present in the song.
    EXPECT_EQ(c1["events"]["soundControllers"], json::array({-1, -1, -1, -1, -1, -1, -1, -1}));
    const json& c10 = m["channels"][9];
    // The drum channel, with no bank select of its own, reports bank MSB 120.
    EXPECT_EQ(c10["bankMsb"], 120);
    EXPECT_EQ(c10["noteRange"], json::array({38, 38}));
    // Channel 2 has no notes: it has no range at all, and -1 for its first note.
    EXPECT_EQ(m["channels"][1]["noteRange"], nullptr);
    EXPECT_EQ(m["channels"][1]["firstNote"], -1);
    const json& k38 = m["drumKeys"][38];
    EXPECT_EQ(k38["key"], 38);
    // The NRPN level of key 38 lands in slot 6; the other slots keep 64.
    EXPECT_EQ(k38["values"], json::array({64, 64, 64, 64, 64, 64, 90, 64}));
    // The slot's event is the data entry record (controller 6 on channel 10), not the parameter or
    // key select before it.
    EXPECT_EQ(Record(dump, k38["events"][6]), "185 6 90");
    // An untouched key shows 128 in slot 6, a value that no data byte can carry.
    EXPECT_EQ(m["drumKeys"][37]["values"], json::array({64, 64, 64, 64, 64, 64, 128, 64}));
}

// Three changes go into existing records (volume, program, drum level) and two need new ones
// (cc74, reverb). The output is then read back through the mixer and dump commands.
TEST_F(CliMixer, SetWritesAsTheConsolesApply) {
    const std::string out = (dir / "out.mid").string();
    CliRun r = RunCli("mixer " + input +
                      " --set 1:volume=50 --set 10:key38.level=100 --set 1:cc74=10 --set 1:reverb=64.5"
                      " --set 1:program=7 -o " +
                      out + " --verbose");
    ASSERT_EQ(r.status, 0) << r.err;
    // With --verbose the console apply's success line appears on standard output.
    EXPECT_NE(r.out.find("mixing console - performed successfully"), std::string::npos) << r.out;
    const json m = Model(out);
    const auto dump = Dump(out);
    const json& c1 = m["channels"][0];
    EXPECT_EQ(c1["volume"], 50.0);
    // Volume had a record before the first note, so that record is rewritten instead of adding a
    // new one.
    EXPECT_EQ(Record(dump, c1["events"]["volume"]), "176 7 50");
    EXPECT_EQ(c1["program"], 7);
    EXPECT_EQ(Record(dump, c1["events"]["program"]), "192 7");
    // 64.5 rounds to 64 (halves to even) where the byte is written.
    EXPECT_EQ(c1["reverb"], 64.0);
    // Reverb had no record, so a controller 91 is inserted and the model now points at it.
    EXPECT_EQ(Record(dump, c1["events"]["reverb"]), "176 91 64");
    // Controller 74 is slot 3 of the sound controllers.
    EXPECT_EQ(c1["soundControllers"][3], 10);
    EXPECT_EQ(Record(dump, c1["events"]["soundControllers"][3]), "176 74 10");
    // The new controllers stand in front of the first note; the later volume follows the change.
    EXPECT_EQ(Record(dump, c1["firstNote"]), "144 60 100");
    // The only sound controller changed is 74, so it is the record closest in front of the note,
    // with the inserted reverb before it.
    EXPECT_EQ(Record(dump, c1["firstNote"].get<int>() - 1), "176 74 10");
    // The later volume 80 is scaled by the ratio of new to old volume, (50·127+1)/(100·127+1) ≈
    // 0.50004. So 80 becomes 40.003, which rounds to 40.
    EXPECT_NE(std::find(dump.begin(), dump.end(), "0 176 7 40"), dump.end());
    EXPECT_EQ(m["drumKeys"][38]["values"][6], 100);
    // The existing data entry record of key 38 is rewritten with 100.
    EXPECT_EQ(Record(dump, m["drumKeys"][38]["events"][6]), "185 6 100");
    // The input is left as it was.
    EXPECT_EQ(Model(input)["channels"][0]["volume"], 100.0);
}

TEST_F(CliMixer, InPlaceKeepsABackupUnlessToldNot) {
    // The original bytes, to compare with the backup.
    const std::string before = Slurp(input);
    CliRun r = RunCli("mixer " + input + " --set 1:pan=0 --in-place");
    ASSERT_EQ(r.status, 0) << r.err;
    // --in-place keeps the unchanged file at the input path plus ".bak".
    EXPECT_EQ(Slurp(input + ".bak"), before);
    EXPECT_EQ(Model(input)["channels"][0]["pan"], 0);
    // Removing the first backup lets the next check show that --no-backup writes none, instead of
    // finding the old one.
    fs::remove(input + ".bak");
    r = RunCli("mixer " + input + " --set 1:pan=5 --in-place --no-backup");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(input + ".bak"));
    EXPECT_EQ(Model(input)["channels"][0]["pan"], 5);
}

TEST_F(CliMixer, UsageErrorsWriteNothing) {
    const std::string out = (dir / "out.mid").string();
    const std::string before = Slurp(input);
    // Each command line must fail as a usage error. OUT and DIR stand for paths inside the test
    // folder.
    for (const char* args : {
             "--set 1:loudness=5 -o OUT",       // unknown field
             "--set 0:pan=5 -o OUT",            // channel outside 1 to 16
             "--set 17:pan=5 -o OUT",           //
             "--set x:pan=5 -o OUT",            //
             "--set 1:pan=128 -o OUT",          // value outside the range
             "--set 1:pan=-1 -o OUT",           //
             "--set 1:pan=5.5 -o OUT",          // only the levels take decimals
             "--set 1:volume=127.5 -o OUT",     //
             "--set 1:volume=1e2 -o OUT",       //
             "--set 1:volume= -o OUT",          //
             "--set 1:cc70=5 -o OUT",           // not a sound controller of the console
             "--set 1:key38.level=5 -o OUT",    // drum keys only on channel 10
             "--set 10:key128.level=5 -o OUT",  //
             "--set 10:key38.volume=5 -o OUT",  //
             "--set 1:pan=5",                   // no -o or --in-place
             "--set 1:pan=5 --out-dir DIR",     //
             "--set 1:pan=5 --json -o OUT",     //
             "--set",                           //
         }) {
        std::string a = args;
        // Only the first OUT and the first DIR are replaced; every case holds at most one of each.
        if (const auto p = a.find("OUT"); p != std::string::npos) a.replace(p, 3, out);
        if (const auto p = a.find("DIR"); p != std::string::npos) a.replace(p, 3, (dir / "outdir").string());
        CliRun r = RunCli("mixer " + input + " " + a);
        // Status 2 marks a wrong command line, distinct from the 1 of a file that is not a song.
        EXPECT_EQ(r.status, 2) << args;
        // Every usage error ends with a pointer to the help text.
        EXPECT_NE(r.err.find("; see sonaro-cli --help\n"), std::string::npos) << args;
        // Checked after every case, so no case can leave an output for a later one to hide behind.
        EXPECT_FALSE(fs::exists(out)) << args;
        EXPECT_FALSE(fs::exists(dir / "outdir")) << args;
        EXPECT_EQ(Slurp(input), before) << args;
    }
}

TEST_F(CliMixer, TableShowsNumbersForAnUnknownVoiceAndTheNoteFigures) {
    const std::string out = (dir / "out.mid").string();
    // Bank 99:99 makes the voice one the table has no name for, so the table falls back to
    // numbers.
    ASSERT_EQ(RunCli("mixer " + input + " --set 1:bankMsb=99 --set 1:bankLsb=99 -o " + out).status, 0);
    CliRun r = RunCli("mixer " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line, first;
    std::getline(in, line);  // the heading
    std::getline(in, first);
    // The first row after the heading is channel 1.
    EXPECT_EQ(first.rfind("1 ", 0), 0u) << first;
    // Bank MSB, bank LSB and program as bare numbers; the program 5 comes from the song.
    EXPECT_NE(first.find("99:99:5"), std::string::npos) << first;
    // The note range 60 to 64 is printed by note name, with 60 as C3.
    EXPECT_NE(first.find("C3-E3"), std::string::npos) << first;
    EXPECT_NE(first.find(" 2 90/95/100"), std::string::npos) << first;
    // A drum key row: key 38, its name, then its eight slot values, with the level 90 in slot 6.
    EXPECT_NE(r.out.find("38   D1   64 64 64 64 64 64 90 64"), std::string::npos) << r.out;
    // The drum channel names its kit.
    EXPECT_NE(r.out.find("\n10  Standard Set "), std::string::npos) << r.out;
}

// Text that is no song fails with status 1, not the usage status 2, and prints nothing on standard
// output.
TEST_F(CliMixer, AFileThatIsNoSongFails) {
    const std::string bad = (dir / "bad.mid").string();
    std::ofstream(bad) << "not a song";
    CliRun r = RunCli("mixer " + bad + " --json");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
}
