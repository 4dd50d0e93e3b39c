/*
 * Tests for reading and writing profile files, for the voice and drum-kit map built from
 * instrument definition files, and for the dictionary that supplies controller defaults and reset
 * data to a song. Each file-based test writes its own small input files into a fresh folder, then
 * checks what the classes under test return. The profile reader underlies the rest: voice maps,
 * dictionaries and the revoice settings are all read as profiles. So its case and order rules
 * (case-insensitive lookups, first match wins, file order kept) carry through to every later
 * lookup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "GM2Class.h"
#include "IniFile.h"
#include "RevoicePath.h"
#include "StringTable.h"
#include "VoiceMap.h"

using namespace sonaro;
namespace fs = std::filesystem;

namespace {

// Fixture giving each test an empty folder, named after the process id and the test, so parallel
// runs and earlier crashed runs cannot share files; the instrdef subfolder is made ahead because
// the voice map tests put their definitions there.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        // remove_all runs first so leftovers from a run with the same pid and name do not leak
        // into this one.
        dir = fs::temp_directory_path() / ("sonaro-voices-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "instrdef");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the text byte for byte, with no line end translation, and returns the full path for
    // constructors that take one.
    std::string Put(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Ends in a slash because callers append file names straight to it, as in Folder_() +
    // "revoice.ini".
    std::string Folder_() const { return dir.string() + "/"; }
    fs::path dir;
};

}  // namespace

// Lookups ignore case in sections and keys, and spaces around the value are trimmed. Lines with no
// '=', an unclosed '[' or an empty key are skipped. The first of duplicate keys wins. A repeated
// section stays a separate section that lookups never reach.
TEST_F(Folder, ProfileReadingRules) {
    IniFile ini(Put("a.ini",
                    "; comment\r\n[Main]\r\nTest = 1 \r\nname=first\r\nNAME=second\r\nno equals sign\r\n"
                    "[broken\r\n=value without key\r\n[Second]\r\nb=2\r\na=1\r\n[main]\r\nextra=x\r\n"));
    EXPECT_EQ(ini.ReadString("MAIN", "test", ""), "1");
    EXPECT_TRUE(ini.ReadBool("main", "TEST", false));
    EXPECT_EQ(ini.ReadString("Main", "Name", ""), "first");      // the first of two wins
    EXPECT_EQ(ini.ReadString("Main", "extra", "none"), "none");  // a repeated section is not merged
    EXPECT_EQ(ini.ReadString("nosuch", "a", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Second", "b", 7), 2);
    // A value that is not a number gives the default, here 7, not 0.
    EXPECT_EQ(ini.ReadInteger("Main", "name", 7), 7);
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Main", "Second", "main"}));
    EXPECT_EQ(ini.SectionValues("second"), (std::vector<IniFile::Entry>{{"b", "2"}, {"a", "1"}}));

    // A missing file acts as an empty profile, not as an error.
    IniFile absent((dir / "missing.ini").string());
    EXPECT_TRUE(absent.SectionNames().empty());
    EXPECT_EQ(absent.ReadString("a", "b", "c"), "c");
}

TEST_F(Folder, ProfileLineEndsAndBytesInMemory) {
    // One profile with every kind of line end users' files have; a file and the
    // same bytes in memory read alike.
    const std::vector<std::string> texts = {
        "[A]\nx = 1\n; note\n[B]\ny=two",
        "[A]\r\nx = 1\r\n; note\r\n[B]\r\ny=two\r\n",
        "[A]\rx = 1\r; note\r[B]\ry=two\r",
        "\xEF\xBB\xBF[A]\r\nx = 1\n; note\r[B]\ny=two\n",
    };
    for (const std::string& text : texts) {
        IniFile memory;
        memory.OpenBytes(text);
        EXPECT_EQ(memory.SectionNames(), (std::vector<std::string>{"A", "B"})) << text;
        EXPECT_EQ(memory.SectionValues("A"), (std::vector<IniFile::Entry>{{"x", "1"}}));
        EXPECT_EQ(memory.ReadString("b", "Y", ""), "two");
        // Text() rebuilds the profile in one form. It uses CRLF line ends, writes no spaces around
        // '=', keeps comments, puts a blank line before each later section and drops the byte
        // order mark.
        EXPECT_EQ(memory.Text(), "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=two\r\n");
        IniFile file(Put("t.ini", text));
        EXPECT_EQ(file.Text(), memory.Text());
        EXPECT_TRUE(memory.Path().empty());
        EXPECT_FALSE(memory.Save());  // no file to write to
    }
}

// Each WriteString or EraseSection saves the file at once, which is why Read sees the result with
// no Save call. A changed key keeps its place, a new key goes to the end of its section, and a new
// section goes to the end of the file.
TEST_F(Folder, ProfileWritingKeepsOrderAndComments) {
    std::string path = Put("revoice.ini", "[A]\n; keep me\nx=1\ny=2\n[B]\nz=3\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.WriteString("a", "Y", "20"));
    EXPECT_TRUE(ini.WriteString("A", "w", "new"));
    // The line break inside the value is written as a space so the value stays on one line.
    EXPECT_TRUE(ini.WriteString("C", "k", "line\nbreak"));
    EXPECT_TRUE(ini.EraseSection("b"));
    EXPECT_EQ(Read("revoice.ini"), "[A]\r\n; keep me\r\nx=1\r\ny=20\r\nw=new\r\n\r\n[C]\r\nk=line break\r\n");
    IniFile again(path);
    EXPECT_EQ(again.SectionValues("A"), (std::vector<IniFile::Entry>{{"x", "1"}, {"y", "20"}, {"w", "new"}}));
    EXPECT_FALSE(again.HasSection("B"));
    // A folder that does not exist can not be written; the old file stays.
    IniFile nowhere((dir / "no" / "x.ini").string());
    // The write fails, but the in-memory value still changes, as the next line shows.
    EXPECT_FALSE(nowhere.WriteString("a", "b", "c"));
    EXPECT_EQ(nowhere.ReadString("a", "b", ""), "c");
}

// ParseHex takes bare hex digits only, so a 0x prefix is refused. ParseDecimal takes an optional
// minus sign, and trailing junk rejects the whole string.
TEST(Profile, Numbers) {
    EXPECT_EQ(ParseHex("42"), 0x42);
    EXPECT_EQ(ParseHex("7f"), 0x7F);
    EXPECT_EQ(ParseHex("--"), std::nullopt);
    EXPECT_EQ(ParseHex(""), std::nullopt);
    EXPECT_EQ(ParseHex("0x10"), std::nullopt);
    EXPECT_EQ(ParseDecimal("-12"), -12);
    EXPECT_EQ(ParseDecimal("12a"), std::nullopt);
}

// The string is three-digit decimal groups, and the first group counts the rest. For example, 005
// is followed by exactly five groups. A wrong count, a short last group or a non-digit all give
// nullopt.
TEST(Voices, ResetMessage) {
    EXPECT_EQ(ParseResetMessage("005126127009003247"), (std::vector<int32_t>{5, 126, 127, 9, 3, 247}));
    EXPECT_EQ(ParseResetMessage("004126127009003247"), std::nullopt);
    EXPECT_EQ(ParseResetMessage("00512612700900324"), std::nullopt);
    EXPECT_EQ(ParseResetMessage("0051261270090032x7"), std::nullopt);
    EXPECT_EQ(ParseResetMessage("X"), std::nullopt);
    EXPECT_EQ(ParseResetMessage(""), std::nullopt);
}

// Only values followed by a separator count, so a trailing value with nothing after it is dropped.
// Semicolons and spaces also separate, and empty pieces are skipped.
TEST(Voices, Layers) {
    EXPECT_EQ(ParseLayers("40,80,127,"), (std::vector<uint8_t>{40, 80, 127}));
    EXPECT_EQ(ParseLayers("40,80,127"), (std::vector<uint8_t>{40, 80}));
    EXPECT_EQ(ParseLayers("127"), std::vector<uint8_t>{});
    EXPECT_EQ(ParseLayers("10;;20 "), (std::vector<uint8_t>{10, 20}));
}

TEST(Voices, DrumBanks) {
    for (int msb : {86, 118, 120, 126, 127, 128, 255}) EXPECT_TRUE(isDrumBank(msb)) << msb;
    for (int msb : {0, 85, 119, 121, 125}) EXPECT_FALSE(isDrumBank(msb)) << msb;
}

// Bank and program pairs are packed as msb*128+lsb in Patch and Key indexes. For example, 15489 =
// 121*128+1 and 15360 = 120*128+0. Layer, icon and group keys are hex with msb first, so 790000 is
// msb 0x79 = 121.
TEST_F(Folder, VoiceMapLookups) {
    Put("instrdef/test.idl",
        "[MAIN]\nTEST=1\nSUFLER=my.pnl\nSYSEKS=42\nRESYSEX=005126127009003247\nMSB-121=GM2\n"
        "Key[15360,0]=Standard\nKey[15360,8]=Room\n"
        "[VOICETYPE]\n0=GM;0,121,\n1=Drums;120,127,bad,300,\n3=;5,\n"
        "[GM]\nPatch[0]=GM 0\nPatch[15488]=GM2 0\nPatch[15489]=GM2 1\nPatch[x]=GM 0\n"
        "[BANKI]\nPatch[0]=GM 0\nPatch[15489]=GM2 1\n"
        "[GM 0]\n0=Piano\n1=Bright Piano\n2=X\n[GM2 0]\n0=Piano\n[GM2 1]\n0=Wide Piano\n1=X\n"
        "[LayerVoice]\n790000=40,90,127,\n[LayerDrum]\n0024=64,127,\n"
        "[IKONY]\n600000=1\n7F0000=5\n");
    Put("instrdef/my.pnl", "[Pianos]\n790000=Grand\nzz=Broken\n[Drums]\n780000=Standard\n");
    Put("drumkey.ini", "[Standard]\n36=Kick\n38=Snare\n[Room]\nBasedOn=Standard\n38=Room Snare\n");
    VoiceMap vm;
    ASSERT_TRUE(vm.Open(Folder_(), (dir / "instrdef/test.idl").string()));
    EXPECT_EQ(vm.makerId(), 0x42);
    EXPECT_EQ(vm.resetMessage(), (std::vector<int32_t>{5, 126, 127, 9, 3, 247}));
    std::array<int, 128> map{};
    auto types = vm.voiceTypes(&map);
    // Only two types survive because the nameless entry 3 is dropped. The unusable values bad and
    // 300 do not stop 120 and 127 from being mapped.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].name, "Drums");
    EXPECT_EQ(map[120], 1);
    EXPECT_EQ(map[127], 1);
    EXPECT_EQ(map[121], 0);
    EXPECT_EQ(map[5], 0);  // a type without a name defines nothing
    EXPECT_EQ(vm.familyOf("GM", 0), "GM 0");
    EXPECT_EQ(vm.programsOf("GM 0"), (std::vector<std::pair<int, std::string>>{{0, "Piano"}, {1, "Bright Piano"}}));
    // The family name is matched without case, and every Patch of the family is searched for
    // program 0. The Patch[x] line adds nothing.
    EXPECT_EQ(vm.variationsOf("gm", 0),
              (std::vector<Variation>{{0, 0, "Piano"}, {121, 0, "Piano"}, {121, 1, "Wide Piano"}}));
    // The program 1 entry of GM2 1 is "X", which counts as an empty slot, so only the GM 0 entry
    // is listed.
    EXPECT_EQ(vm.variationsOf("GM", 1), (std::vector<Variation>{{0, 0, "Bright Piano"}}));
    EXPECT_EQ(vm.voiceName(121, 1, 0, "?"), "Wide Piano");
    EXPECT_EQ(vm.voiceName(121, 1, 1, "?"), "?");
    EXPECT_EQ(vm.voiceName(5, 5, 0, "?"), "?");
    EXPECT_EQ(vm.bankName(121), "GM2");
    EXPECT_EQ(vm.bankName(3), "Bank");
    // Key[15360,8] belongs to bank 120/0 and program 8. Program 9 has no key, so the lookup gives
    // "X".
    EXPECT_EQ(vm.drumKitOf(120, 0, 8), "Room");
    EXPECT_EQ(vm.drumKitOf(120, 0, 9), "X");
    EXPECT_EQ(vm.voiceLayers(121, 0, 0), (std::vector<uint8_t>{40, 90, 127}));
    // A voice with no LayerVoice entry gets a single layer of 127.
    EXPECT_EQ(vm.voiceLayers(121, 0, 1), (std::vector<uint8_t>{127}));
    // Key 0024 is kit 00 and note 0x24 = 36.
    EXPECT_EQ(vm.drumNoteLayers(0, 36), (std::vector<uint8_t>{64, 127}));
    // Neither hit is a literal IKONY key, and 0x7F0001 misses even though 0x7F0000 is listed.
    EXPECT_EQ(vm.iconOf(0x580000), 1);
    EXPECT_EQ(vm.iconOf(0x7E0000), 5);
    EXPECT_EQ(vm.iconOf(0x010203), std::nullopt);
    EXPECT_EQ(vm.iconOf(0x7F0001), std::nullopt);
    EXPECT_EQ(vm.groups(), (std::vector<std::string>{"Pianos", "Drums"}));
    EXPECT_EQ(vm.entries("Pianos"),
              (std::vector<std::pair<long long, std::string>>{{0x790000, "Grand"}, {0xFFFFFF, "Broken"}}));
    EXPECT_EQ(vm.kitBase("Room"), "Standard");
    EXPECT_EQ(vm.kitBase("Standard"), "X");
    // Room overrides 38, falls back to its base kit Standard for 36, and gives an empty name when
    // neither kit has the note.
    EXPECT_EQ(vm.noteName("Room", "Standard", 38), "Room Snare");
    EXPECT_EQ(vm.noteName("Room", "Standard", 36), "Kick");
    EXPECT_EQ(vm.noteName("Room", "Standard", 40), "");
}

// When the definition file is missing, Open fails but still loads the groups from default.pnl. The
// definition-based values fall back: maker id 255, no reset message and no voice types.
TEST_F(Folder, InvalidDefinitionFallsBack) {
    Put("instrdef/default.pnl", "[Group]\n790000=Grand\n");
    VoiceMap vm;
    EXPECT_FALSE(vm.Open(Folder_(), (dir / "instrdef/none.idl").string()));
    EXPECT_TRUE(vm.InstrumentDefPath.empty());
    EXPECT_EQ(vm.groups(), (std::vector<std::string>{"Group"}));
    EXPECT_EQ(vm.makerId(), 255);
    EXPECT_EQ(vm.resetMessage(), std::nullopt);
    EXPECT_EQ(vm.voiceName(0, 0, 0, "dflt"), "dflt");
    EXPECT_TRUE(vm.voiceTypes().empty());
}

// Each result is a prefix, a '#', a bank description and ": ". A program of 128 is out of range
// and gets its own prefix.
TEST(Voices, Category) {
    struct Case {
        int msb, lsb, program;
        const char* text;
    } cases[] = {
        {0, 0, 0, "GM000#Melody: "},  {121, 0, 25, "GM024#Melody: "},       {120, 0, 0, "DRUM#GM2 Drums: "},
        {62, 0, 0, "DRUM#: "},        {87, 64, 3, "VOICER#Preset Voice: "}, {87, 3, 3, "VOICEU#User Voice: "},
        {0, 0, 128, "BLAD#Melody: "}, {86, 70, 0, "PRDRM#Preset Drum: "},   {126, 0, 0, "GM120#XG S F X: "},
        {0, 0, 7, "GM004#Melody: "},  {0, 0, 111, "GM104#Melody: "},        {118, 1, 1, "DRUM#GS Drums: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoiceCategory(c.msb, c.lsb, c.program, {}), c.text) << c.msb << "/" << c.program;

    // The first containing range decides, even with an icon number that is not listed.
    EXPECT_EQ(VoiceCategory(63, 0, 5, {{0x3E0000, 0x3F00FF, 2}, {0x3E0000, 0x3F00FF, 5}}), "VOICEM#Motif Voice: ");
    // A range is a pair of packed msb/lsb/program values, and the icon number chooses the prefix.
    // Icon 2 in the first range shows that the first range containing the voice ends the search
    // even when its icon gives no special prefix.
    EXPECT_EQ(VoiceCategory(63, 0, 5, {{0x3E0000, 0x3F00FF, 5}}), "PR005#Motif Voice: ");
    EXPECT_EQ(VoiceCategory(63, 0, 5, {{0x3E0000, 0x3F00FF, 233}}), "PRDRM#Motif Voice: ");
    EXPECT_EQ(VoiceCategory(87, 64, 5, {{0x570000, 0x5740FF, 233}}), "VOICER#Preset Voice: ");
    EXPECT_EQ(VoiceCategory(87, 64, 5, {{0x570000, 0x5740FF, 231}}), "PRNFX#Preset Voice: ");
}

TEST(Dictionary, Crc32) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0xCBF43926 is the well-known CRC-32 check value for the ASCII digits 1 to 9, so this pins
    // the polynomial and the final xor.
    EXPECT_EQ(Crc32(check, sizeof check), 0xCBF43926u);
    TEventTab a{0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    TEventTab b{120, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7};  // the delta is not part of the key
    TEventTab c{0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x02, 0xF7};
    EXPECT_EQ(Crc32(a), Crc32(b));
    EXPECT_NE(Crc32(a), Crc32(c));
}

// The dictionary slownik.ini is read from the given folder. ControlChange values are hex, and only
// the first word counts, so "64 volume" gives 100. SIZE is decimal. NRPNtoCC keys are four hex
// digits.
TEST_F(Folder, DictionaryValues) {
    Put("slownik.ini",
        "[MAIN]\nTEST=1\n[ControlChange]\n7=64 volume\n10=40\n64=F0\nSIZE=200\n"
        "[NRPNtoCC]\n0120=4A\n0121=FF\n");
    TGMidi2 song(Folder_());
    song.ApplyLanguage(kEnglish);
    EXPECT_TRUE(song.HasDictionary);
    std::array<uint8_t, 127> d{};
    ASSERT_TRUE(song.controllerDefaults(d));
    EXPECT_EQ(d[7], 100);
    EXPECT_EQ(d[10], 0x40);
    EXPECT_EQ(d[64], 0xF0);
    // Controllers missing from the dictionary default to 0xFF.
    EXPECT_EQ(d[11], 0xFF);
    EXPECT_EQ(song.nrpnController(0x0120), 74);
    EXPECT_EQ(song.nrpnController(0x0121), 0xFF);
    // An NRPN with no entry gives 0xFF, the same as an explicit FF. Only a value that cannot be
    // parsed gives nullopt (see the next test).
    EXPECT_EQ(song.nrpnController(0x0163), 0xFF);
    EXPECT_EQ(song.reservedTicksPerChannel(), 200);

    // The sequence name comes from the file name without its extension, and it is length prefixed:
    // 7 then "My Song".
    song.FileName = "My Song.kar";
    TVDM vdm;
    TRPNy rpn;
    TSysEx sysex;
    ASSERT_TRUE(song.BuildArrangeState(vdm, rpn, sysex));
    EXPECT_EQ(vdm.controllers[0][7], 100);
    EXPECT_EQ(vdm.controllers[9][0], 120);
    EXPECT_EQ(vdm.controllers[8][0], 0xFF);
    EXPECT_EQ(vdm.channelPressure[3], 255);
    EXPECT_EQ(vdm.pitchBend[15], 0x4000);
    // The tempo is length prefixed the same way, 3 followed by three bytes.
    EXPECT_EQ(vdm.tempo, (std::vector<int32_t>{3, 7, 161, 32}));
    EXPECT_EQ(vdm.sequenceName, (std::vector<int32_t>{7, 'M', 'y', ' ', 'S', 'o', 'n', 'g'}));
    EXPECT_EQ(rpn.currentNrpn[4], -1);
    ASSERT_EQ(sysex.size(), 1u);
    EXPECT_EQ(sysex[0].data, (std::vector<int32_t>{5, 126, 127, 9, 3, 247}));
    song.setResetMessage("004065016066247");
    ASSERT_TRUE(song.BuildArrangeState(vdm, rpn, sysex));
    EXPECT_EQ(sysex[0].data, (std::vector<int32_t>{4, 65, 16, 66, 247}));
    // "X" leaves the message unchanged while "003001" clears it, so the two bad strings are
    // handled differently.
    song.setResetMessage("X");  // leaves the message as it was
    EXPECT_TRUE(song.ResetMessage.has_value());
    song.setResetMessage("003001");
    EXPECT_FALSE(song.ResetMessage.has_value());

    // Compared with the arrange state, the duplicate state sets no tempo (-1), marks the bank
    // controller as unset (0xFF) and clears channel pressure.
    ASSERT_TRUE(song.BuildDuplicateState(vdm));
    EXPECT_EQ(vdm.tempo, std::vector<int32_t>{-1});
    EXPECT_EQ(vdm.controllers[9][0], 0xFF);
    EXPECT_EQ(vdm.channelPressure[3], 0);
}

TEST_F(Folder, DictionaryConversionErrorAndAbsence) {
    Put("slownik.ini", "[MAIN]\nTEST=1\n[ControlChange]\n5=zz\n[NRPNtoCC]\n0108=q1\n");
    TGMidi2 song(Folder_());
    std::array<uint8_t, 127> d{};
    int bad = -1;
    // The first key that fails to convert is reported through bad, and the call returns false.
    EXPECT_FALSE(song.controllerDefaults(d, &bad));
    EXPECT_EQ(bad, 5);
    EXPECT_EQ(song.nrpnController(0x0108), std::nullopt);

    // Without a dictionary the built-in values apply: every default is 0xFF, 131 ticks are
    // reserved, a fixed set of controllers is marked important and the removal filters start in a
    // fixed state.
    TGMidi2 none(Folder_() + "nowhere/");
    none.ApplyLanguage(kEnglish);
    EXPECT_FALSE(none.HasDictionary);
    EXPECT_EQ(none.Log.back(), "no dictionary, without dictionary Validation SMF function will not work!");
    ASSERT_TRUE(none.controllerDefaults(d));
    EXPECT_EQ(d[7], 0xFF);
    EXPECT_EQ(none.reservedTicksPerChannel(), 131);
    EXPECT_TRUE(none.ImportantControllers[0]);
    EXPECT_TRUE(none.ImportantControllers[94]);
    EXPECT_FALSE(none.ImportantControllers[1]);
    EXPECT_TRUE(none.RemovalFilters.mUniNonReal);
    EXPECT_FALSE(none.RemovalFilters.mLyric);
}

// The revoice settings stay in the program folder while that folder is writable. Otherwise
// RevoiceIniPath gives a path in the user folder and copies the existing file there, as the read
// below shows.
TEST_F(Folder, RevoiceSettingsFollowAWritableFolder) {
    Put("revoice.ini", "[GLOBAL]\nA=1\n");
    EXPECT_EQ(RevoiceIniPath(Folder_(), (dir / "user/").string() + "/"), Folder_() + "revoice.ini");
    if (getuid() == 0) GTEST_SKIP() << "root writes everywhere: the read-only case can not be shown";
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    std::string user = (dir.parent_path() / ("sonaro-user-" + std::to_string(getpid()))).string() + "/";
    std::string path = RevoiceIniPath(Folder_(), user);
    // Write permission is restored before any check, so a failed expectation cannot stop TearDown
    // from removing the folder.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(path, user + "revoice.ini");
    IniFile copy(path);
    EXPECT_EQ(copy.ReadString("GLOBAL", "A", ""), "1");
    fs::remove_all(user);
}
