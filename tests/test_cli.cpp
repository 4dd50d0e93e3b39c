// sonaro-cli as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CliRun.h"
#include "SmfBytes.h"

using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

// Each test process gets its own temp folder named with its pid, so parallel runs do not share
// files. TearDown removes the folder with everything in it.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sonaro-clitest-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Put(const std::string& name, const Bytes& b) {
        fs::path p = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before RunCli reads the file.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p.string();
    }
    fs::path dir;
};

}  // namespace

TEST_F(Cli, DumpPrintsOnlyRecords) {
    std::string f = Put("a.mid", Smf(0, 1, 96, {Cat({{0, 0x90, 60, 100}, {0x60, 0x80, 60, 0}, kEnd})}));
    CliRun r = RunCli("dump " + f);
    EXPECT_EQ(r.status, 0);
    // Each output line is delta, status and data bytes. The 0x80 note off comes back as status 144
    // with velocity 0, and 0x60 prints as 96. The last line is the track's end record.
    EXPECT_EQ(r.out, "0 144 60 100\n96 144 60 0\n0 65327 0\n");
    // Only stderr carries the separator of 38 dashes and the opening message. The message names
    // the file without its folder.
    EXPECT_EQ(r.err, std::string(38, '-') + "\nthe midi file was opened: a.mid\n");
}

TEST_F(Cli, DumpOfADamagedFileFails) {
    // A header announcing format 2 with one track. The reader rejects it before any track is read,
    // so stdout stays empty.
    std::string f = Put("bad.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 0, 96, 0});
    CliRun r = RunCli("dump " + f);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("unsupported file format"), std::string::npos);
}

TEST_F(Cli, SaveWritesALoadableFile) {
    std::string in = Put("in.mid", Smf(1, 2, 96, {Cat({{0, 0xC0, 3}, kEnd}), Cat({{0, 0x91, 60, 100}, kEnd})}));
    std::string out = (dir / "out.mid").string();
    CliRun r = RunCli("save " + in + " " + out);
    EXPECT_EQ(r.status, 0) << r.err;
    // The round trip is checked by comparing the dumps of input and output, not their bytes.
    EXPECT_EQ(RunCli("dump " + out).out, RunCli("dump " + in).out);

    // The folder "no" does not exist, so the write fails with status 1. A missing input also gives
    // status 1.
    CliRun fail = RunCli("save " + in + " " + (dir / "no" / "out.mid").string());
    EXPECT_EQ(fail.status, 1);
    EXPECT_NE(fail.err.find("no access to the file, file was not saved"), std::string::npos);
    CliRun missing = RunCli("save " + (dir / "none.mid").string() + " " + out);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no access to the file"), std::string::npos);
}

TEST_F(Cli, InfoShowsHeaderAndLength) {
    // The delta 0x8F 0x00 is a two-byte variable-length number, (0x0F << 7) | 0 = 1920 ticks. That
    // is four quarters at 480 per quarter, and the expected end is bar 2, beat 1.
    std::string f = Put("i.mid", Smf(1, 1, 480, {Cat({{0, 0x90, 60, 100}, {0x8F, 0x00, 0x90, 60, 0}, kEnd})}));
    CliRun r = RunCli("info " + f);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("SMF1"), std::string::npos);
    EXPECT_NE(r.out.find("480"), std::string::npos);
    EXPECT_NE(r.out.find("1920 ticks, ends at 002-01"), std::string::npos) << r.out;
}

TEST(CliUsage, ExitCodes) {
    struct Case {
        const char* args;
        int status;
    } cases[] = {{"--help", 0},
                 {"--version", 0},
                 {"", 2},
                 {"bogus", 2},
                 {"dump", 2},
                 {"save onlyone", 2},
                 {"--frobnicate dump x", 2},
                 {"--lang xx dump x", 2}};
    for (const Case& c : cases) EXPECT_EQ(RunCli(c.args).status, c.status) << c.args;
    EXPECT_NE(RunCli("--help").out.find("usage: sonaro-cli"), std::string::npos);
}

TEST(CliUsage, LanguageOption) {
    CliRun r = RunCli("--lang de dump /nonexistent.mid");
    EXPECT_EQ(r.status, 1);
    // German output is shown here only by the English message being absent.
    EXPECT_EQ(r.err.find("no access to the file"), std::string::npos);  // German text instead
}

TEST_F(Cli, PlayingCommandsRunSonaroPlayBeside) {
    // Beside the build's sonaro-cli, sonaro-play answers with its own refusal.
    CliRun usage = RunCli("--lang en play --bar 0 x.mid");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("--bar takes a bar number"), std::string::npos) << usage.err;
    // A copy without it says what is missing.
    const fs::path alone = dir / "sonaro-cli";
    // A lone copy in the temp folder finds no sonaro-play next to it. Each playing command must
    // then exit 2 and name the path it looked for, which is beside the copy.
    fs::copy_file(SONARO_CLI_PATH, alone);
    for (const char* args : {"ports", "play x.mid", "--lang de render x.mid y.wav"}) {
        CliRun r = RunCli(args, alone.string());
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find((dir / "sonaro-play").string()), std::string::npos) << r.err;
    }
    // Commands that do not play still work in the lone copy: a missing file gives status 1, not
    // the usage status 2.
    EXPECT_EQ(RunCli("dump /nonexistent.mid", alone.string()).status, 1);
}

TEST_F(Cli, BatchGoesOnPastAFailedFile) {
    // Two overlapping strikes of one key: the gate time tool ends the first at the second.
    Bytes song =
        Smf(0, 1, 96, {Cat({{0, 0x90, 60, 100}, {10, 0x90, 60, 90}, {10, 0x90, 60, 0}, {10, 0x90, 60, 0}, kEnd})});
    fs::create_directories(dir / "in" / "sub");
    Put("in/a.mid", song);
    Put("in/sub/b.KAR", song);
    Put("in/sub/broken.mid", {'n', 'o', 'p', 'e'});
    Put("in/notes.txt", {'x'});
    CliRun r = RunCli("fix-gate-times " + (dir / "in").string() + " --out-dir " + (dir / "out").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("[3/3]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("broken.mid: FAILED: incompatible file"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(dir / "out" / "sub" / "b.KAR"));
    EXPECT_FALSE(fs::exists(dir / "out" / "notes.txt"));
    // The second strike at tick 10 ends the first note there. Its own note on is ticks 10..30 and
    // ends with the first of the two note offs, 20 ticks later.
    EXPECT_EQ(RunCli("dump " + (dir / "out" / "a.mid").string()).out,
              "0 144 60 100\n10 144 60 0\n0 144 60 90\n20 144 60 0\n0 65327 0\n");
}

TEST_F(Cli, BatchInPlaceKeepsABackup) {
    // Duplicates at the first record's tick stay: the pair starts after a program change.
    Bytes song =
        Smf(0, 1, 96,
            {Cat({{0, 0xC0, 1}, {10, 0x90, 60, 100}, {0, 0x90, 60, 90}, {10, 0x90, 60, 0}, {0, 0x90, 60, 0}, kEnd})});
    std::string f = Put("s.mid", song);
    CliRun r = RunCli("remove-duplicates --in-place " + f);
    EXPECT_EQ(r.status, 0) << r.out;
    // The .bak file holds the original bytes unchanged, and the written file differs from it.
    EXPECT_EQ(Slurp(f + ".bak"), std::string(song.begin(), song.end()));
    EXPECT_NE(Slurp(f), Slurp(f + ".bak"));
    // --no-backup still rewrites in place but leaves no .bak file.
    EXPECT_EQ(RunCli("remove-duplicates --in-place --no-backup " + Put("t.mid", song)).status, 0);
    EXPECT_FALSE(fs::exists(dir / "t.mid.bak"));
}

TEST(CliUsage, BatchOptions) {
    // Each command line is rejected with status 2: a lone input with no -o, --out-dir or
    // --in-place; two inputs with -o; -o together with --in-place; --out-dir with no input; and an
    // unknown option.
    const char* bad[] = {"fix-gate-times a.mid", "fix-gate-times a.mid b.mid -o x.mid",
                         "fix-gate-times a.mid -o x.mid --in-place", "fix-gate-times --out-dir d",
                         "remove-duplicates a.mid --bogus --in-place"};
    for (const char* args : bad) EXPECT_EQ(RunCli(args).status, 2) << args;
}

// Every batch command opens a song as the editor does: the syllables of a
// format 1 karaoke file are text events, turned into lyrics on opening, and
// none of them may be lost on the way.
TEST_F(Cli, BatchCommandsKeepTheSyllablesOfAFormatOneKaraokeFile) {
    auto text = [](uint8_t delta, const std::string& s) {
        // The length is one byte, not a variable-length number, so this builder is correct only
        // for texts under 128 bytes.
        std::vector<uint8_t> e{delta, 0xFF, 0x01, static_cast<uint8_t>(s.size())};
        e.insert(e.end(), s.begin(), s.end());
        return e;
    };
    // The first track holds a tempo record and the two '@' header texts. The second track holds
    // four syllable texts, each placed before its note.
    const Bytes kar = Smf(
        1, 2, 96,
        {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, text(0, "@KMIDI KARAOKE FILE"), text(0, "@TTwinkle"), kEnd}),
         Cat({{0x00, 0xC0, 0x00},
              text(0, "\\Twin"),
              {0x00, 0x90, 0x3C, 0x64},
              {0x60, 0x90, 0x3C, 0x00},
              text(0, "kle"),
              {0x00, 0x90, 0x3E, 0x64},
              {0x60, 0x90, 0x3E, 0x00},
              text(0, "/lit"),
              {0x00, 0x90, 0x40, 0x64},
              {0x60, 0x90, 0x40, 0x00},
              text(0, "tle"),
              {0x00, 0x90, 0x41, 0x64},
              {0x60, 0x90, 0x41, 0x00},
              kEnd})});
    const std::string in = Put("twinkle.kar", kar);
    auto lyrics = [](const std::string& dump) {
        int n = 0;
        // Counts the dump lines that carry the lyric record's code. With four syllables, each
        // command must leave exactly 4.
        for (std::size_t at = 0; (at = dump.find(" 65285 ", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    // Every command writes through -o to the same out.mid, which is removed after each check so
    // the next command starts without it.
    for (const char* command : {"fix-gate-times", "remove-duplicates", "validate", "revoice", "text-to-lyric",
                                "remove-diacritics", "format-lyrics --mode 0"}) {
        const std::string out = (dir / "out.mid").string();
        CliRun r = RunCli(std::string(command) + " " + in + " -o " + out);
        ASSERT_EQ(r.status, 0) << command << ": " << r.err;
        EXPECT_EQ(lyrics(RunCli("dump " + out).out), 4) << command;
        fs::remove(out);
    }
}

// A file whose reading lost events is never written: every writing command
// fails with the reader's reason, --in-place leaves the file, and info and
// the mixer's print say it is damaged.
TEST_F(Cli, DamagedReadingsAreNotWritten) {
    Bytes song = Smf(1, 2, 96,
                     {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd}), Cat({{0x00, 0xC9, 0x00},
                                                                                    {0x00, 0x99, 36, 100},
                                                                                    {0x60, 0x99, 36, 0},
                                                                                    {0x00, 0x91, 60, 100},
                                                                                    {0x60, 0x91, 60, 0},
                                                                                    kEnd})});
    // Cutting the last five bytes leaves the final track shorter than its header claims, so the
    // reader loses events.
    song.resize(song.size() - 5);  // the last track cut short
    const std::string f = Put("cut.mid", song);
    const std::string out = (dir / "out.mid").string();
    // Each writing command must fail with status 1 and print the reader's reason on stdout, and
    // the -o file must not appear.
    for (const char* command : {"split --channel 10 --keys 36 --to 11", "tempo --bpm 10", "fix-gate-times", "validate",
                                "text-to-lyric", "mixer --set 1:volume=90", "channel remove --channel 2"}) {
        CliRun r = RunCli(std::string(command) + " " + f + " -o " + out);
        EXPECT_EQ(r.status, 1) << command << ": " << r.out << r.err;
        EXPECT_NE(r.out.find("FAILED: track of the file is corrupted; converter SMF to MTrk"), std::string::npos)
            << command << ": " << r.out;
        EXPECT_FALSE(fs::exists(out)) << command;
    }
    // --in-place on a damaged file leaves it byte for byte as it was and makes no backup.
    EXPECT_EQ(RunCli("tempo --bpm 10 --in-place " + f).status, 1);
    EXPECT_EQ(Slurp(f), std::string(song.begin(), song.end()));
    EXPECT_FALSE(fs::exists(f + ".bak"));
    EXPECT_EQ(RunCli("save " + f + " " + out).status, 1);
    EXPECT_FALSE(fs::exists(out));
    CliRun info = RunCli("info " + f);
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.out.find("damaged:     track of the file is corrupted"), std::string::npos) << info.out;
    // In JSON mode the mixer prints nothing on stdout; the reason goes to stderr only.
    CliRun mixer = RunCli("mixer --json " + f);
    EXPECT_EQ(mixer.status, 1);
    EXPECT_EQ(mixer.out, "");
    EXPECT_NE(mixer.err.find("track of the file is corrupted"), std::string::npos) << mixer.err;
}

TEST_F(Cli, BatchOutcomeInTheChosenLanguage) {
    const std::string f = Put("a.mid", Smf(0, 1, 96, {Cat({{0, 0x90, 60, 100}, {0x60, 0x90, 60, 0}, kEnd})}));
    const std::string out = (dir / "out.mid").string();
    CliRun de = RunCli("--lang de fix-gate-times " + f + " -o " + out);
    EXPECT_EQ(de.status, 0) << de.err;
    EXPECT_NE(de.out.find(": fertig\n"), std::string::npos) << de.out;
    CliRun pl = RunCli("--lang pl fix-gate-times " + (dir / "none.mid").string() + " -o " + out);
    EXPECT_EQ(pl.status, 1);
    // The Polish marker is compared as UTF-8 bytes of the source literal.
    EXPECT_NE(pl.out.find(": BŁĄD: "), std::string::npos) << pl.out;
}

TEST(CliUsage, AUsageErrorIsOneLine) {
    CliRun r = RunCli("dump");
    EXPECT_EQ(r.status, 2);
    // The whole stderr text must be this one line, with nothing before it and only the newline
    // after it.
    EXPECT_EQ(r.err, "sonaro-cli: dump takes one file; see sonaro-cli --help\n");
}
