// Every text id the windows load must exist in all five languages and fit the
// 260 characters a text may have: the ids are read from the window sources, so
// a new Tx(..., id) or Msg(id) without its five translations fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "StringTable.h"

namespace {

std::set<int> IdsUsedByWindows() {
    std::set<int> ids;
    const std::regex use(R"((?:\bTx\([^,()]+,\s*|\bMsg\()(\d{3})\))");
    const std::regex table(R"(kMainMessageIds\[\]\s*=\s*\{([^}]*)\})");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SONARO_SOURCE_DIR "/src/ui")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), use), end; it != end; ++it) ids.insert(std::stoi((*it)[1]));
        std::smatch m;
        if (std::regex_search(s, m, table)) {
            const std::string list = m[1];
            const std::regex number(R"(\d{3})");
            for (std::sregex_iterator it(list.begin(), list.end(), number), end; it != end; ++it)
                ids.insert(std::stoi(it->str()));
        }
    }
    return ids;
}

std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

TEST(UiTexts, EveryIdTheWindowsLoadExistsInFiveLanguages) {
    const std::set<int> ids = IdsUsedByWindows();
    ASSERT_FALSE(ids.empty()) << "the window sources were not found";
    for (int id : ids)
        for (int base : {1000, 2000, 3000, 4000, 5000}) {
            EXPECT_TRUE(sonaro::HasText(base + id)) << "id " << id << " language " << base;
            EXPECT_LE(Characters(sonaro::LoadText(base + id)), sonaro::kMaxTextLength) << "id " << id;
        }
}
