// What the batch command tests share: a private folder holding the input song
// and the output path, and the song a command should write, made by running
// the song's own operation on the input opened as the commands open it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "CliRun.h"
#include "GM2Class.h"
#include "OpenSong.h"

namespace sonaro::test {

class CliSongTest : public ::testing::Test {
protected:
    // Creates the folder "sonaro-<tag>-<pid>" with the paths in.mid and out.mid.
    void UseFolder(const std::string& tag) {
        dir = std::filesystem::temp_directory_path() / ("sonaro-" + tag + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        input = (dir / "in.mid").string();
        out = (dir / "out.mid").string();
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // The input changed by `op` and saved at `path`; the log line the change
    // left ("" when it left none).
    std::string Expected(const std::function<void(TGMidi2&)>& op, const std::string& path) const {
        TGMidi2 song;
        song.ApplyLanguage(2000);
        OpenSong(song, input);
        const std::size_t lines = song.Log.size();
        op(song);
        const std::string line = song.Log.size() > lines ? song.Log.back() : std::string();
        song.SaveToFile(path);
        return line;
    }

    // `args` run on the input with -o writes what `op` makes of it and prints
    // the log line `op` leaves; `op` must change the song and log a line.
    void ExpectCommandAsOperation(const std::string& args, const std::function<void(TGMidi2&)>& op) {
        SCOPED_TRACE(args);
        const std::string plain = (dir / "plain.mid").string();
        const std::string want = (dir / "want.mid").string();
        Expected([](TGMidi2&) {}, plain);
        const std::string line = Expected(op, want);
        ASSERT_FALSE(line.empty());
        ASSERT_NE(Slurp(want), Slurp(plain)) << "the case must change the song";
        CliRun r = RunCli(args + " " + input + " -o " + out + " --verbose");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Slurp(out), Slurp(want));
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        std::filesystem::remove(out);
    }

    std::filesystem::path dir;
    std::string input, out;
};

}  // namespace sonaro::test
