// What the batch command tests share: a private folder holding the input song
// and the output path, and the song a command should write, made by running
// the song's own operation on the input opened as the commands open it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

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

    std::filesystem::path dir;
    std::string input, out;
};

}  // namespace sonaro::test
