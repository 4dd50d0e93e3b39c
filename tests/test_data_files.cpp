// The INI files that ship beside the program, read the way the program reads them.
#include <gtest/gtest.h>

#include <set>

#include "GM2Class.h"
#include "VoiceMap.h"

using namespace sonaro;

namespace {
// Ends in a slash so a file name can be appended directly, as in kData + "defsysex.ini".
const std::string kData = SONARO_DATA_DIR "/";

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void; a failed Open still returns the map, so later checks report their own mismatches.
VoiceMap Shipped() {
    VoiceMap vm;
    EXPECT_TRUE(vm.Open(kData));
    return vm;
}
}  // namespace

// Each BANKI key carries a bank number between brackets, and its value names a section listing
// that bank's programs. The number splits as MSB = bank / 128 and LSB = bank % 128, so 15489 gives
// 121 and 1.
TEST(ShippedData, Gm2DefinitionNamesEveryVoiceItLists) {
    VoiceMap vm = Shipped();
    EXPECT_EQ(vm.makerId(), 0x42);
    EXPECT_EQ(vm.resetMessage(), (std::vector<int32_t>{5, 126, 127, 9, 3, 247}));
    std::set<std::pair<int, int>> melodic;
    for (const auto& [key, section] : vm.InstrumentIni.SectionValues("BANKI")) {
        std::size_t open = key.find('['), close = key.find(']');
        ASSERT_NE(open, std::string::npos) << key;
        int bank = std::stoi(key.substr(open + 1, close - open - 1));
        int msb = bank / 128, lsb = bank % 128;
        // The value has to name an existing section, or the bank points nowhere.
        ASSERT_TRUE(vm.InstrumentIni.HasSection(section)) << key << " names " << section;
        auto programs = vm.programsOf(section);
        EXPECT_FALSE(programs.empty()) << section;
        for (const auto& [program, name] : programs) {
            // Every listed program has to resolve back to the same name through the bank and
            // program lookup.
            EXPECT_EQ(vm.voiceName(msb, lsb, program, "?"), name);
            if (msb == 121) {
                // Bank 121 pairs go into a set, so a program listed twice for one LSB fails here,
                // and the final count shows whether the set is complete.
                EXPECT_TRUE(melodic.insert({lsb, program}).second) << lsb << "/" << program;
            }
        }
    }
    EXPECT_EQ(melodic.size(), 256u);  // the whole GM2 melodic sound set
    EXPECT_EQ(vm.voiceName(121, 0, 0, "?"), "Acoustic Grand Piano");
    // The different fallbacks "?" and "!" stop the check from passing when both lookups fail.
    EXPECT_EQ(vm.voiceName(0, 0, 40, "?"), vm.voiceName(121, 0, 40, "!"));
}

TEST(ShippedData, VoiceTypesHaveFamiliesAndVariations) {
    VoiceMap vm = Shipped();
    // voiceTypes fills this with the type index of each program; it is zeroed first so unfilled
    // entries read 0.
    std::array<int, 128> map{};
    auto types = vm.voiceTypes(&map);
    ASSERT_GE(types.size(), 2u);
    // Program 120 belongs to the second voice type.
    EXPECT_EQ(map[120], types[1].index);
    for (const VoiceType& t : types) {
        // Finds the lowest program mapped to this type; if there is none the loop stops at 128,
        // and % 128 turns that into program 0.
        int smallest = 0;
        while (smallest < 128 && map[static_cast<std::size_t>(smallest)] != t.index) ++smallest;
        std::string family = vm.familyOf(t.name, smallest % 128);
        // The test treats "X" as the answer meaning no family was found.
        ASSERT_NE(family, "X") << t.name;
        auto programs = vm.programsOf(family);
        ASSERT_FALSE(programs.empty()) << t.name;
        // The family's first program needs at least one variation for the type.
        EXPECT_FALSE(vm.variationsOf(t.name, programs.front().first).empty()) << t.name;
    }
    // Acoustic Grand Piano has its wide and dark variations.
    EXPECT_GE(vm.variationsOf(types[0].name, 0).size(), 3u);
}

TEST(ShippedData, EveryKitHasItsDrumKeyNames) {
    VoiceMap vm = Shipped();
    int kits = 0;
    // Only MAIN keys that start with "Key[" name kits; rfind at position 0 works as a prefix test.
    for (const auto& [key, kit] : vm.InstrumentIni.SectionValues("MAIN")) {
        if (key.rfind("Key[", 0) != 0) continue;
        ++kits;
        ASSERT_TRUE(vm.DrumKeyIni.HasSection(kit)) << kit;
        std::string base = vm.kitBase(kit);
        // "X" from kitBase means the kit has no base kit, so there is nothing to look up.
        if (base != "X") {
            EXPECT_TRUE(vm.DrumKeyIni.HasSection(base)) << kit << " based on " << base;
        }
        // Every note from 35 to 81 needs a name, found in the kit itself or in its base.
        for (int note = 35; note <= 81; ++note)
            EXPECT_FALSE(vm.noteName(kit, base, note).empty()) << kit << " " << note;
    }
    EXPECT_GE(kits, 9);
    EXPECT_EQ(vm.drumKitOf(120, 0, 40), "Brush Set");
    EXPECT_EQ(vm.noteName("Standard Set", "X", 38), "Acoustic Snare");
}

TEST(ShippedData, PrompterEntriesAreVoices) {
    VoiceMap vm = Shipped();
    ASSERT_FALSE(vm.groups().empty());
    for (const std::string& g : vm.groups())
        for (const auto& [key, name] : vm.entries(g)) {
            // A prompter key packs the MSB from bit 16 up, the LSB in bits 8 to 15 and the program
            // in the low byte; 0x790000 gives 121, 0, 0.
            int msb = static_cast<int>(key >> 16), lsb = static_cast<int>((key >> 8) & 0xFF),
                program = static_cast<int>(key & 0xFF);
            // An entry counts as a voice if it has a melodic name or resolves to a drum kit.
            bool known = vm.voiceName(msb, lsb, program, "") != "" || vm.drumKitOf(msb, lsb, program) != "X";
            EXPECT_TRUE(known) << g << ": " << name;
        }
}

TEST(ShippedData, DictionaryGivesTheControllerDefaults) {
    // The constructor reads the dictionary from the data folder; HasDictionary reports whether it
    // did.
    TGMidi2 song(kData);
    EXPECT_TRUE(song.HasDictionary);
    // One default for each controller from 0 to 126.
    std::array<uint8_t, 127> d{};
    ASSERT_TRUE(song.controllerDefaults(d));
    struct Case {
        int controller, value;
    } cases[] = {{0, 0x00},  {1, 0x00},  {7, 0x64},  {10, 0x40}, {11, 0x7F}, {32, 0x00},
                 {64, 0x00}, {71, 0x40}, {74, 0x40}, {91, 0x28}, {93, 0x00}};
    for (const Case& c : cases) EXPECT_EQ(d[static_cast<std::size_t>(c.controller)], c.value) << c.controller;
    // Each default is either a 7-bit value or one of the three marker bytes F0, F1 or FF.
    for (std::size_t k = 0; k < d.size(); ++k)
        EXPECT_TRUE(d[k] <= 0x7F || d[k] == 0xF0 || d[k] == 0xF1 || d[k] == 0xFF) << k;
    // NRPN numbers map onto the controllers that stand in for them.
    EXPECT_EQ(song.nrpnController(0x0120), 74);
    EXPECT_EQ(song.nrpnController(0x0108), 76);
    EXPECT_GT(song.reservedTicksPerChannel(), 0);
}

TEST(ShippedData, OtherFilesAreValid) {
    IniFile sysex(kData + "defsysex.ini");
    // The MAIN/TEST flag must read true; the false fallback makes a missing key fail.
    EXPECT_TRUE(sysex.ReadBool("MAIN", "TEST", false));
    EXPECT_FALSE(sysex.SectionValues("UNIVERSAL").empty());
    EXPECT_FALSE(sysex.SectionValues("DRUM").empty());
    IniFile revoice(kData + "revoice.ini");
    for (const char* s : {"STOPIEN1", "STOPIEN2", "DRUM", "GLOBAL"}) EXPECT_TRUE(revoice.HasSection(s)) << s;
    // STOPIEN1 holds one entry for each of the 128 programs.
    EXPECT_EQ(revoice.SectionValues("STOPIEN1").size(), 128u);
}
