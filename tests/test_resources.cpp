// The files the programs ship with: where they are found, and that every
// voice category picture named by the code exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "DataFolder.h"
#include "VoiceMap.h"

using namespace sonaro;
namespace fs = std::filesystem;

TEST(DataFolder, OwnFolderWithInstrdefElseShareSonaro) {
    const fs::path root = fs::temp_directory_path() / ("sonaro-datafolder-" + std::to_string(getpid()));
    fs::remove_all(root);
    // portable/: programs and data together; prefix/: installed; bare/: neither.
    fs::create_directories(root / "portable" / "instrdef");
    fs::create_directories(root / "prefix" / "bin");
    fs::create_directories(root / "prefix" / "share" / "sonaro" / "instrdef");
    fs::create_directories(root / "bare" / "bin");
    fs::create_directories(root / "bare" / "share" / "sonaro");  // no instrdef: not a data folder
    const std::string r = root.string() + "/";
    struct Case {
        std::string program, data;
    };
    const Case cases[] = {
        {r + "portable/", r + "portable/"},
        {r + "prefix/bin/", r + "prefix/share/sonaro/"},
        {r + "bare/bin/", r + "bare/bin/"},
    };
    for (const Case& c : cases) EXPECT_EQ(DataFolder(c.program), c.data) << c.program;
    fs::remove_all(root);
}

TEST(DataFolder, ProgramFolderIsTheRunningExecutables) {
    const std::string folder = ProgramFolder("whatever");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(fs::path(folder) / fs::read_symlink("/proc/self/exe").filename(), "/proc/self/exe", ec));
}

TEST(VoicePictures, EveryCategoryIconHasAPicture) {
    const fs::path pictures = fs::path(SONARO_DATA_DIR) / ".." / "resources" / "pictures";
    std::ifstream in(pictures / "pictures.qrc");
    ASSERT_TRUE(in) << pictures;
    const std::string qrc(std::istreambuf_iterator<char>(in), {});
    std::map<std::string, std::string> alias;
    const std::regex entry(R"re(<file alias="([^"]+)">([^<]+)</file>)re");
    for (auto it = std::sregex_iterator(qrc.begin(), qrc.end(), entry); it != std::sregex_iterator(); ++it)
        alias[(*it)[1]] = (*it)[2];

    // Every icon the categories can answer: all banks and programs without
    // icon ranges, and every icon number through a range that covers all keys.
    std::set<std::string> icons;
    auto add = [&](const std::string& text) { icons.insert(text.substr(0, text.find('#'))); };
    for (int msb = 0; msb < 256; ++msb)
        for (int lsb : {0, 63, 64, 127})
            for (int program = 0; program < 256; ++program) add(VoiceCategory(msb, lsb, program, {}));
    for (int icon = 0; icon < 300; ++icon)
        for (int msb : {63, 87}) add(VoiceCategory(msb, 64, 5, {{-1, 0xFFFFFF, icon}}));

    for (const std::string& icon : icons) {
        auto it = alias.find(icon);
        ASSERT_NE(it, alias.end()) << icon << " has no picture in pictures.qrc";
        EXPECT_TRUE(fs::is_regular_file(pictures / it->second)) << it->second;
    }
}
