// Real songs from Debian's openttd-openmsx package (installed by test.sh).
#include <gtest/gtest.h>

#include <filesystem>

#include "SmfBytes.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

TEST(RealFiles, EverySongLoadsSavesAndLoadsBackTheSame) {
    const fs::path folder = sonaro::test::kRealSongFolder;
    if (!fs::is_directory(folder)) GTEST_SKIP() << "openttd-openmsx is not installed";
    fs::path out = fs::temp_directory_path() / ("sonaro-real-" + std::to_string(getpid()) + ".mid");
    int songs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        TGMidi2 song;
        song.ApplyLanguage(kEnglish);
        song.LoadFromFile(entry.path().string());
        ASSERT_TRUE(song.Loaded) << entry.path();
        EXPECT_GT(song.Events.size(), 100u) << entry.path();
        EXPECT_EQ(song.Log.size(), 2u) << entry.path() << ": " << song.Log.back();
        ASSERT_TRUE(song.SaveToFile(out.string())) << entry.path();
        EXPECT_FALSE(song.IsChanged()) << entry.path();

        TGMidi2 again;
        again.ApplyLanguage(kEnglish);
        again.LoadFromFile(out.string());
        ASSERT_TRUE(again.Loaded);
        EXPECT_EQ(Rows(again.Events), Rows(song.Events)) << entry.path();
        EXPECT_EQ(again.Ppqn, song.Ppqn);
    }
    fs::remove(out);
    EXPECT_GT(songs, 10);
}
