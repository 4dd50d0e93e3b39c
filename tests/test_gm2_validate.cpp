// The validation actions and their run: small songs with the exact records and
// log lines, the actions against their one-record-at-a-time versions on random
// songs, and the whole run on real songs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "CliRun.h"
#include "LiteralValidate.h"
#include "SmfBytes.h"
#include "VoiceMap.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

using Row = std::vector<int32_t>;
using RowList = std::vector<Row>;
using Options = TGMidi2::TValidationOptions;

// Copies each row into a TEventTab of the same length, keeping the order, so the tests can write
// songs as plain integer rows. An empty row list gives an empty event list.
std::vector<TEventTab> Records(const RowList& rows) {
    std::vector<TEventTab> r;
    for (const Row& row : rows) {
        TEventTab e(row.size());
        std::copy(row.begin(), row.end(), e.begin());
        r.push_back(std::move(e));
    }
    return r;
}

// Channel-message rows are {delta, status + channel, data...}. ch is 0-based, so ch 9 is the tenth
// channel, the drum channel in the bank and set-up tests, and ch 0 appears as "channel: 1" in the
// log.
Row On(int d, int ch, int key, int vel) {
    return {d, 0x90 + ch, key, vel};
}
// A note off is written as a note on with velocity 0, which MIDI treats as a note off. The
// expected rows use the same form, so the actions must keep it and must not turn it into a 0x80
// status.
Row Off(int d, int ch, int key) {
    return {d, 0x90 + ch, key, 0};
}
Row Cc(int d, int ch, int n, int v) {
    return {d, 0xB0 + ch, n, v};
}
Row Pc(int d, int ch, int p) {
    return {d, 0xC0 + ch, p};
}
Row Cp(int d, int ch, int v) {
    return {d, 0xD0 + ch, v};
}
Row Pb(int d, int ch, int lsb, int msb) {
    return {d, 0xE0 + ch, lsb, msb};
}
Row Kp(int d, int ch, int key, int v) {
    return {d, 0xA0 + ch, key, v};
}
// End of Track rows carry a length of 0 and no data bytes. Their delta is what several cases check
// after the record in front of them is removed.
Row End(int d) {
    return {d, kEndOfTrack, 0};
}
// Meta rows encode the type as 0xFF00 + type, then the byte count, then the bytes. For example,
// Meta(0, 0x59, {1, 0}) gives {0, 0xFF59, 2, 1, 0}.
Row Meta(int d, int type, std::vector<int32_t> bytes) {
    Row r{d, 0xFF00 + type, static_cast<int32_t>(bytes.size())};
    r.insert(r.end(), bytes.begin(), bytes.end());
    return r;
}
// Each character becomes one data byte through unsigned char, so bytes above 127 stay positive
// instead of turning negative.
Row Text(int d, int type, const std::string& s) {
    std::vector<int32_t> b;
    for (unsigned char c : s) b.push_back(c);
    return Meta(d, type, b);
}
// System exclusive rows use code 0xF0 followed by the count of the listed bytes. The lists used in
// this file include their closing 0xF7, and that byte is counted too.
Row Sx(int d, std::vector<int32_t> bytes) {
    Row r{d, 0xF0, static_cast<int32_t>(bytes.size())};
    r.insert(r.end(), bytes.begin(), bytes.end());
    return r;
}
// Microseconds per quarter are stored as three big-endian bytes. For example, 500000 (120 beats
// per minute) is 0x07A120 and gives 0x07, 0xA1, 0x20.
Row Tempo(int d, int us) {
    return Meta(d, 0x51, {us >> 16, (us >> 8) & 0xFF, us & 0xFF});
}
// The time-signature bytes are numerator, denominator as a power of two, MIDI clocks per click and
// 32nds per quarter. The defaults 24 and 8 are the values the duplicate action writes into each
// signature it keeps.
Row TimeSig(int d, int num, int power, int clocks = 24, int q = 8) {
    return Meta(d, 0x58, {num, power, clocks, q});
}

// Fixed system exclusive messages shared by several tests. kGm2On is the one the set-up block
// writes when no reset message of the song's own is given.
const std::vector<int32_t> kGmOn = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
const std::vector<int32_t> kGm2On = {0x7E, 0x7F, 0x09, 0x03, 0xF7};
const std::vector<int32_t> kGsReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const std::vector<int32_t> kXgOn = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

// A program folder of its own holding a dictionary.
class Folder {
public:
    // Each Folder gets its own temporary directory, so no test shares or inherits another test's
    // dictionary.
    explicit Folder(const std::string& dictionary) {
        // serial tells apart the folders made within one process, and getpid keeps concurrent test
        // processes apart. For example, the third folder of process 4711 is
        // "sonaro-validate-4711-2".
        static int serial = 0;
        path_ = fs::temp_directory_path() /
                ("sonaro-validate-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(path_);
        // An empty dictionary string writes no slownik.ini. This is how the "none" folder further
        // down gives a song without any dictionary.
        if (!dictionary.empty()) std::ofstream(path_ / "slownik.ini") << dictionary;
    }
    // remove_all deletes the folder and its dictionary when the Folder leaves scope, so the
    // directory is removed even after a failed expectation.
    ~Folder() { fs::remove_all(path_); }
    // The path ends in a slash because it is used as a program-folder prefix, the same form as
    // SONARO_DATA_DIR "/" further down.
    std::string Path() const { return path_.string() + "/"; }
    const fs::path& Dir() const { return path_; }

private:
    fs::path path_;
};

// A dictionary: the usual GM2 reset values unless `cc` says otherwise ("" drops a key).
std::string Dictionary(const std::map<int, std::string>& cc = {}, const std::map<std::string, std::string>& nrpn = {},
                       const std::string& size = "131") {
    // The defaults are hexadecimal text, as the dictionary stores it. For example, 7 = "64" is 100
    // and 91 = "28" is 40. F0, F1 and FF are special codes for the actions, not levels.
    std::map<int, std::string> values = {
        {0, "00"},  {1, "00"},  {6, "F0"},  {7, "64"},  {10, "40"}, {11, "7F"},  {32, "00"},  {38, "F0"}, {64, "00"},
        {65, "00"}, {66, "00"}, {67, "00"}, {71, "40"}, {72, "40"}, {73, "40"},  {74, "40"},  {91, "28"}, {93, "00"},
        {94, "00"}, {96, "F0"}, {97, "F0"}, {98, "F0"}, {99, "F0"}, {100, "F0"}, {101, "F0"}, {126, "7F"}};
    // Overrides replace or add keys. An empty value is kept in the map here and skipped when the
    // file is written, which drops that key from the dictionary.
    for (const auto& [k, v] : cc) values[k] = v;
    // std::map iterates in ascending key order, so the [ControlChange] lines come out sorted by
    // controller number and the NRPN keys sorted as strings.
    std::string text = "[MAIN]\nTEST=1\n[ControlChange]\n";
    for (const auto& [k, v] : values)
        if (!v.empty()) text += std::to_string(k) + "=" + v + "\n";
    // SIZE sits in the [ControlChange] section, just before [NRPNtoCC]. The set-up tests vary it:
    // "2000" forces a second bar and "-2000" reserves no room.
    text += "SIZE=" + size + "\n[NRPNtoCC]\n";
    // NRPN keys are four hex digits, MSB then LSB; for example, "0121" is selection 01/21. The
    // value is the controller to map to, in hex.
    for (const auto& [k, v] : nrpn) text += k + "=" + v + "\n";
    return text;
}

// The order matters: ProgramFolder must be set before OpenDictionary reads the dictionary from it.
// FileName supplies the "song" text that the set-up block writes as the sequence name.
std::unique_ptr<TGMidi2> SongIn(const Folder& folder, const RowList& rows, uint16_t ppqn = 480) {
    auto song = SongOf(Records(rows), ppqn);
    song->ProgramFolder = folder.Path();
    song->OpenDictionary();
    song->FileName = "song.mid";
    return song;
}

// The log lines after the one a fresh song starts with.
std::vector<std::string> Lines(const TGMidi2& s) {
    // Skips the one line a fresh song's log starts with. Its precondition is a log that is not
    // empty; tests that reset the log keep exactly one leading line for this reason.
    return {s.Log.begin() + 1, s.Log.end()};
}

// These are the expected English log lines. They must match the program's wording character for
// character, counts included.
std::string Removed(int n) {
    return "were removed " + std::to_string(n) + " unnecessary notes";
}
const std::string kNoNoteOff = "for the removed note wasn't found NoteOff event";
const std::string kControllersDone = "were removed redundant controllers";
const std::string kNrpnDone = "the 'Change NRPN to CC' (71, 72, 73, 74, 75) was done";
const std::string kVolumeDone = "the 'Volume to Expression' was done";
std::string Duplicates(int n) {
    return "were removed " + std::to_string(n) + " duplicates of controllers";
}
const std::string kArrangeDone = "the 'Arrangement of initial controllers' was done";
std::string Banks(int n) {
    return "were changed " + std::to_string(n) + " other banks to banks of GM2";
}
const std::string kBegin = "-----begin-----validation";
const std::string kDone = "validation SMF was done";

// One table-driven case: the input rows, the expected rows after the action, and the expected log
// lines after the first one.
struct Case {
    const char* name;
    RowList in;
    RowList out;
    std::vector<std::string> log;
};

// Each case gets a fresh song, so no state leaks from one case to the next. Both rows and log are
// checked even when the first comparison fails, and each failure is tagged with the case name.
template <typename Action>
void RunCases(const std::vector<Case>& cases, const Folder& folder, Action action) {
    for (const Case& c : cases) {
        auto song = SongIn(folder, c.in);
        action(*song);
        // Rows turns the events back into integer rows, so the comparison covers deltas, codes,
        // lengths and data.
        EXPECT_EQ(Rows(song->Events), c.out) << c.name;
        EXPECT_EQ(Lines(*song), c.log) << c.name;
    }
}

}  // namespace

// --- queries ---

TEST(ValidationQueries, MeterAt) {
    // index is a position in the event list, not a tick. expected packs the meter as numerator *
    // 256 + power, or is -1 when that record sets no meter.
    struct MeterCase {
        const char* name;
        RowList in;
        uint16_t ppqn;
        int index, expected;
    } cases[] = {
        {"4/4 at tick 0", {TimeSig(0, 4, 2), End(0)}, 480, 0, 4 * 256 + 2},
        {"off the bar line", {TimeSig(100, 4, 2), End(0)}, 480, 0, -1},
        {"on the second bar line", {TimeSig(1920, 3, 2), End(0)}, 480, 0, 3 * 256 + 2},
        {"a beat but not a bar", {TimeSig(480, 3, 2), End(0)}, 480, 0, -1},
        {"6/8 then a bar of 6/8", {TimeSig(0, 6, 3), TimeSig(1440, 2, 2), End(0)}, 480, 1, 2 * 256 + 2},
        {"6/8 then half a bar", {TimeSig(0, 6, 3), TimeSig(720, 2, 2), End(0)}, 480, 1, -1},
        {"an ignored signature keeps the meter",
         {TimeSig(0, 3, 2), TimeSig(1000, 5, 2), TimeSig(440, 4, 2), End(0)},
         480,
         2,
         4 * 256 + 2},
        {"2/2 beats of two quarters", {TimeSig(0, 2, 1), TimeSig(1920, 4, 2), End(0)}, 480, 1, 4 * 256 + 2},
        {"numerator 0 can not set a meter", {TimeSig(0, 0, 2), End(0)}, 480, 0, -1},
        {"after numerator 0 the meter stays 4/4", {TimeSig(0, 0, 2), TimeSig(1920, 3, 2), End(0)}, 480, 1, 3 * 256 + 2},
        {"a beat of 0 ticks", {TimeSig(0, 4, 12), End(0)}, 480, 0, -1},
        {"a resolution of 0", {TimeSig(0, 4, 2), End(0)}, 0, 0, -1},
        {"a record that is not a time signature", {Tempo(0, 500000), End(0)}, 480, 0, -1},
        {"an index outside the list", {TimeSig(0, 4, 2), End(0)}, 480, 5, -1},
    };
    // At 480 ticks per quarter, a 4/4 bar is 1920 ticks, so 1920 is a bar line and 480 is only a
    // beat. A 6/8 bar is 6 * 240 = 1440. In the "ignored" case the 5/4 at tick 1000 is off the 3/4
    // grid, so it is ignored and tick 1440 is still a bar line. Power 12 gives 1920 / 4096 → 0
    // ticks per beat, hence -1.
    for (const MeterCase& c : cases) {
        auto song = SongOf(Records(c.in), c.ppqn);
        EXPECT_EQ(song->MeterAt(c.index), c.expected) << c.name;
    }
    // A song that is not loaded answers -1, even for a valid time signature at tick 0.
    auto unloaded = SongOf(Records({TimeSig(0, 4, 2), End(0)}));
    unloaded->Loaded = false;
    EXPECT_EQ(unloaded->MeterAt(0), -1);
}

TEST(ValidationQueries, HasSectionMarkers) {
    // Only marker events (meta 0x06) whose text is exactly "Main A" count. Case matters, other
    // marker texts don't count, and the same text in a plain text event (0x01) doesn't count
    // either.
    EXPECT_TRUE(SongOf(Records({Text(0, 0x06, "Main A"), End(0)}))->HasSectionMarkers());
    EXPECT_FALSE(SongOf(Records({Text(0, 0x06, "main a"), Text(0, 0x06, "Verse"), End(0)}))->HasSectionMarkers());
    EXPECT_FALSE(SongOf(Records({Text(0, 0x01, "Main A"), End(0)}))->HasSectionMarkers());
}

// --- step 1 ---

TEST(ValidationNotes, RemovesNotesTooSoftForTheirChannel) {
    Folder folder(Dictionary());
    // The cases fit a threshold equal to each channel's loudest velocity divided by 16, rounded
    // half to even: 127 / 16 = 7.94 → 8, so 1..7 go; 40 / 16 = 2.5 → 2; 24 / 16 = 1.5 → 2; 15 / 16
    // → 1, so nothing goes. Each note below its channel's threshold is removed together with its
    // note off.
    std::vector<Case> cases = {
        {"loudest 127: velocities 1..7 go, 8 stays",
         {On(0, 0, 60, 127), On(0, 0, 61, 1), On(0, 0, 62, 7), On(0, 0, 63, 8), Off(10, 0, 60), Off(0, 0, 61),
          Off(0, 0, 62), Off(0, 0, 63), End(0)},
         {On(0, 0, 60, 127), On(0, 0, 63, 8), Off(10, 0, 60), Off(0, 0, 63), End(0)},
         {Removed(2)}},
        {"loudest 15: nothing goes",
         {On(0, 1, 60, 15), On(0, 1, 61, 1), Off(10, 1, 60), Off(0, 1, 61), End(0)},
         {On(0, 1, 60, 15), On(0, 1, 61, 1), Off(10, 1, 60), Off(0, 1, 61), End(0)},
         {Removed(0)}},
        {"loudest 40: 2.5 rounds to 2",
         {On(0, 2, 60, 40), On(0, 2, 61, 1), On(0, 2, 62, 2), Off(10, 2, 60), Off(0, 2, 61), Off(0, 2, 62), End(0)},
         {On(0, 2, 60, 40), On(0, 2, 62, 2), Off(10, 2, 60), Off(0, 2, 62), End(0)},
         {Removed(1)}},
        {"loudest 24: 1.5 rounds to 2, each channel its own threshold",
         {On(0, 3, 60, 24), On(5, 3, 61, 1), On(0, 4, 61, 1), Off(10, 3, 60), Off(0, 3, 61), Off(0, 4, 61), End(0)},
         {On(0, 3, 60, 24), On(5, 4, 61, 1), Off(10, 3, 60), Off(0, 4, 61), End(0)},
         {Removed(1)}},
        {"a removed note takes the first note off of its key; the deltas pass on",
         {On(0, 0, 60, 127), On(10, 0, 61, 2), On(10, 0, 61, 3), Off(10, 0, 61), Off(10, 0, 61), Off(10, 0, 60),
          End(5)},
         {On(0, 0, 60, 127), Off(50, 0, 60), End(5)},
         {Removed(2)}},
        {"the note off right before the End of Track: it moves to the last record",
         {On(0, 0, 60, 127), Off(100, 0, 60), On(10, 0, 62, 1), Off(50, 0, 62), End(30)},
         {On(0, 0, 60, 127), Off(100, 0, 60), End(0)},
         {Removed(1)}},
        {"no note off: reported, and the channel's imbalance first",
         {On(0, 0, 60, 127), Off(10, 0, 60), On(0, 0, 61, 1), End(10)},
         {On(0, 0, 60, 127), Off(10, 0, 60), End(0)},
         {"too much NoteOn ( 1 ) - range: SInt, channel: 1", kNoNoteOff, Removed(1)}},
    };
    // In the "deltas pass on" case, the removed records carry 40 ticks, which join the 10 of the
    // key-60 note off to give 50. When the removed note off stood right in front of the End of
    // Track, the End of Track gets delta 0 rather than the summed ticks. A soft note with no note
    // off is reported first with its channel's imbalance.
    RunCases(cases, folder, [](TGMidi2& s) { s.RemoveUnnecessaryNotes(); });
}

TEST(ValidationNotes, NothingOnASongThatIsNotLoaded) {
    Folder folder(Dictionary());
    auto song = SongIn(folder, {On(0, 0, 60, 127), On(0, 0, 61, 1), Off(10, 0, 60), Off(0, 0, 61), End(0)});
    // With Loaded false the action returns 0, changes nothing and logs nothing. RunValidation then
    // returns false without writing even its begin line.
    song->Loaded = false;
    const auto before = Rows(song->Events);
    EXPECT_EQ(song->RemoveUnnecessaryNotes(), 0);
    EXPECT_EQ(Rows(song->Events), before);
    EXPECT_TRUE(Lines(*song).empty());
    EXPECT_FALSE(song->RunValidation(Options{}));
    EXPECT_TRUE(Lines(*song).empty());
}

// --- step 2 ---

TEST(ValidationControllers, RemovesWhatTheFiltersName) {
    Folder folder(Dictionary());
    const RowList note = {On(0, 0, 60, 100), Off(480, 0, 60)};
    // Appends one channel-0 note and an End of Track to the given records. Channel 0 therefore has
    // notes and keeps its messages, while channel 1 has none; end sets the End of Track delta.
    auto with = [&](RowList middle, int end = 0) {
        RowList r = middle;
        r.insert(r.end(), note.begin(), note.end());
        r.push_back(End(end));
        return r;
    };
    // Under the default filters, the expected lists keep 3 of the 8 system exclusive messages and
    // 8 of the 16 meta events. In the signature case, the 3/4 at tick 100 is off the grid and
    // goes. The one at tick 1920 stays with delta 100 + 1820, and the numerator-0 one stays
    // because it sets no meter at all.
    std::vector<Case> cases = {
        {"a channel without notes loses its channel messages",
         with({Cc(0, 1, 7, 100), Pc(0, 1, 5), Cp(0, 1, 3), Pb(0, 1, 0, 64), Kp(0, 1, 60, 4), Cc(0, 0, 7, 90),
               Pc(0, 0, 3)}),
         with({Cc(0, 0, 7, 90), Pc(0, 0, 3)}),
         {kControllersDone}},
        {"system exclusive by maker, default filters",
         with({Sx(0, kGmOn), Sx(0, {0x7F, 0x7F, 0x04, 0x01, 0, 0x7F, 0xF7}), Sx(0, kGsReset),
               Sx(0, {0x42, 0x30, 0x7F, 0xF7}), Sx(0, kXgOn), Sx(0, {0x43, 0x73, 0x01, 0x51, 0xF7}),
               Sx(0, {0x44, 0x10, 0x20, 0xF7}), Sx(0, {0x41, 0xF7})}),
         with({Sx(0, {0x7F, 0x7F, 0x04, 0x01, 0, 0x7F, 0xF7}), Sx(0, kGsReset), Sx(0, {0x42, 0x30, 0x7F, 0xF7})}),
         {kControllersDone}},
        {"meta events by type, default filters",
         with({Meta(0, 0x00, {0, 1}), Text(0, 0x01, "t"), Text(0, 0x02, "c"), Text(0, 0x03, "n"), Text(0, 0x04, "i"),
               Text(0, 0x05, "l"), Text(0, 0x06, "m"), Text(0, 0x07, "q"), Meta(0, 0x20, {1}), Meta(0, 0x21, {1}),
               Meta(0, 0x54, {0, 0, 0, 0, 0}), Meta(0, 0x59, {0, 0}), Tempo(0, 500000), Meta(0, 0x09, {1}),
               Meta(0, 0x7F, {0x42, 0x60, 0x08, 0, 0, 0, 0}), Meta(0, 0x7F, {0x43, 0x7B, 0})}),
         with({Text(0, 0x02, "c"), Text(0, 0x03, "n"), Text(0, 0x05, "l"), Text(0, 0x06, "m"), Meta(0, 0x59, {0, 0}),
               Tempo(0, 500000), Meta(0, 0x7F, {0x42, 0x60, 0x08, 0, 0, 0, 0}), Meta(0, 0x7F, {0x43, 0x7B, 0})}),
         {kControllersDone}},
        {"time signatures off the bar grid go; one that can not set a meter stays",
         {TimeSig(0, 4, 2), On(0, 0, 60, 100), TimeSig(100, 3, 2), TimeSig(1820, 3, 2), TimeSig(100, 0, 2),
          Off(380, 0, 60), End(0)},
         {TimeSig(0, 4, 2), On(0, 0, 60, 100), TimeSig(1920, 3, 2), TimeSig(100, 0, 2), Off(380, 0, 60), End(0)},
         {kControllersDone}},
        {"the record in front of the End of Track goes: the End of Track comes to the last record",
         {On(0, 0, 60, 100), Off(480, 0, 60), Text(100, 0x01, "x"), End(50)},
         {On(0, 0, 60, 100), Off(480, 0, 60), End(0)},
         {kControllersDone}},
    };
    RunCases(cases, folder, [](TGMidi2& s) { s.RemoveUnnecessaryControllers(); });
}

TEST(ValidationControllers, FiltersCanBeTurned) {
    Folder folder(Dictionary());
    // Each flag below is set against its default, so every change shows in the result. kGmOn now
    // stays, the message that mSysExRolnd names goes, and the other maker's message stays. The
    // lyric goes and the text stays. With mSpeci set, only one of the two sequencer-specific
    // events goes.
    auto song = SongIn(folder, {Sx(0, kGmOn), Sx(0, kGsReset), Sx(0, {0x44, 0x10, 0x20, 0xF7}), Text(0, 0x05, "la"),
                                Text(0, 0x01, "t"), Meta(0, 0x7F, {0x42, 0x60, 0x08, 1, 2, 3, 0}),
                                Meta(0, 0x7F, {0x43, 0x7B, 0}), On(0, 0, 60, 100), Off(10, 0, 60), End(0)});
    TRemovalFilters& f = song->RemovalFilters;
    f.mUniNonReal = false;
    f.mSysExRolnd = true;
    f.mOtherManuf = false;
    f.mLyric = true;
    f.mText = false;
    f.mSpeci = true;
    song->RemoveUnnecessaryControllers();
    EXPECT_EQ(Rows(song->Events),
              (RowList{Sx(0, kGmOn), Sx(0, {0x44, 0x10, 0x20, 0xF7}), Text(0, 0x01, "t"),
                       Meta(0, 0x7F, {0x42, 0x60, 0x08, 1, 2, 3, 0}), On(0, 0, 60, 100), Off(10, 0, 60), End(0)}));
}

// --- step 3 ---

TEST(ValidationNrpn, ParameterSelectionsAndDataEntry) {
    // Selection 01/21 maps to controller 0x47 = 71. 01/24 holds FF (no mapping) and 01/30 holds
    // F0, which is above 7F but not FF. 01/22 has no entry at all.
    Folder folder(Dictionary({}, {{"0121", "47"}, {"0124", "FF"}, {"0130", "F0"}}));
    // Deltas of removed selections move forward. In the unmapped case, 0 + 5 + 10 = 15 lands on
    // the selection written again in front of the data entry. RPN 00/00, 00/01 and 00/02 are kept
    // with their data; the data entry of 00/03 is removed, so the following note gets 10 + 10 + 10
    // = 30.
    std::vector<Case> cases = {
        {"a mapped NRPN becomes its controller",
         {Cc(0, 0, 99, 1), Cc(0, 0, 98, 0x21), Cc(10, 0, 6, 40), End(0)},
         {Cc(10, 0, 71, 40), End(0)},
         {kNrpnDone}},
        {"an NRPN without a dictionary entry (FF) keeps its selection in front of the data entry, and its LSB",
         {Cc(0, 0, 99, 1), Cc(5, 0, 98, 0x22), Cc(10, 0, 6, 40), Cc(0, 0, 38, 3), End(0)},
         {Cc(15, 0, 99, 1), Cc(0, 0, 98, 0x22), Cc(0, 0, 6, 40), Cc(0, 0, 38, 3), End(0)},
         {kNrpnDone}},
        {"data entry LSB stays where the dictionary holds FF for the NRPN",
         {Cc(0, 0, 99, 1), Cc(0, 0, 98, 0x24), Cc(10, 0, 6, 40), Cc(0, 0, 38, 3), End(0)},
         {Cc(10, 0, 99, 1), Cc(0, 0, 98, 0x24), Cc(0, 0, 6, 40), Cc(0, 0, 38, 3), End(0)},
         {kNrpnDone}},
        {"an entry above 7F that is not FF maps nothing and drops the LSB",
         {Cc(0, 0, 99, 1), Cc(0, 0, 98, 0x30), Cc(10, 0, 6, 40), Cc(0, 0, 38, 3), End(0)},
         {Cc(10, 0, 99, 1), Cc(0, 0, 98, 0x30), Cc(0, 0, 6, 40), End(0)},
         {kNrpnDone}},
        {"a mapped NRPN drops its data entry LSB",
         {Cc(0, 0, 99, 1), Cc(0, 0, 98, 0x21), Cc(10, 0, 6, 40), Cc(0, 0, 38, 3), End(7)},
         {Cc(10, 0, 71, 40), End(0)},
         {kNrpnDone}},
        {"data entry after RPN 00/00 gets the selection; after RPN 00/03 it goes",
         {Cc(0, 0, 101, 0), Cc(0, 0, 100, 0), Cc(10, 0, 6, 12), Cc(0, 0, 38, 0), Cc(10, 1, 101, 0), Cc(0, 1, 100, 3),
          Cc(10, 1, 6, 12), Cc(0, 1, 38, 0), On(10, 0, 60, 1), End(0)},
         {Cc(10, 0, 101, 0), Cc(0, 0, 100, 0), Cc(0, 0, 6, 12), Cc(0, 0, 38, 0), On(30, 0, 60, 1), End(0)},
         {kNrpnDone}},
        {"increment and decrement need a supported RPN",
         {Cc(0, 0, 101, 0), Cc(0, 0, 100, 1), Cc(10, 0, 96, 0), Cc(10, 0, 97, 0), Cc(0, 1, 99, 1), Cc(0, 1, 98, 0x21),
          Cc(10, 1, 96, 0), On(10, 0, 60, 1), End(0)},
         {Cc(10, 0, 101, 0), Cc(0, 0, 100, 1), Cc(0, 0, 96, 0), Cc(10, 0, 101, 0), Cc(0, 0, 100, 1), Cc(0, 0, 97, 0),
          On(20, 0, 60, 1), End(0)},
         {kNrpnDone}},
        {"an RPN selection cancels the NRPN and the other way round",
         {Cc(0, 0, 99, 1), Cc(0, 0, 98, 0x21), Cc(0, 0, 101, 0), Cc(0, 0, 100, 2), Cc(10, 0, 6, 64), Cc(0, 0, 99, 1),
          Cc(0, 0, 98, 0x21), Cc(10, 0, 6, 50), End(0)},
         {Cc(10, 0, 101, 0), Cc(0, 0, 100, 2), Cc(0, 0, 6, 64), Cc(10, 0, 71, 50), End(0)},
         {kNrpnDone}},
        {"half a selection is none; channels keep their own",
         {Cc(0, 0, 98, 0x21), Cc(10, 0, 6, 5), Cc(0, 1, 99, 1), Cc(0, 1, 98, 0x21), Cc(10, 2, 6, 5), Cc(10, 1, 6, 7),
          End(0)},
         {Cc(30, 1, 71, 7), End(0)},
         {kNrpnDone}},
        {"a data entry LSB with no MSB keeps no selection in front of it",
         {Cc(0, 0, 101, 0), Cc(0, 0, 100, 1), Cc(10, 0, 38, 5), End(0)},
         {Cc(10, 0, 38, 5), End(0)},
         {kNrpnDone}},
        {"so a second conversion removes it", {Cc(10, 0, 38, 5), End(0)}, {End(0)}, {kNrpnDone}},
        {"other controllers pass",
         {Cc(0, 0, 7, 100), Cc(0, 0, 6, 3), Cc(5, 0, 10, 64), End(0)},
         {Cc(0, 0, 7, 100), Cc(5, 0, 10, 64), End(0)},
         {kNrpnDone}},
    };
    // In the mapped case, the End of Track loses its delta of 7 because the removed LSB stood
    // right in front of it. The half-selection case shows that each channel keeps its own
    // selection: only channel 1's data entry survives, as controller 71 at 10 + 10 + 10 = 30.
    RunCases(cases, folder, [](TGMidi2& s) { s.NrpnToCc(); });
}

TEST(ValidationNrpn, ADictionaryValueThatIsNotHexadecimalStopsTheAction) {
    // "zz" is the mapping for 01/21, and the NRPN this song selects is 01/21.
    Folder folder(Dictionary({}, {{"0121", "zz"}}));
    const RowList in = {Cc(0, 0, 101, 0),   Cc(0, 0, 100, 0), Cc(0, 0, 6, 2), Cc(0, 0, 99, 1),
                        Cc(0, 0, 98, 0x21), Cc(10, 0, 6, 40), End(0)};
    auto song = SongIn(folder, in);
    // The action stops at the bad value and sets ValidationStopped. It leaves every record as it
    // was, including the RPN 00/00 data entry before the bad selection, and it logs only the
    // stopped line, not kNrpnDone.
    song->NrpnToCc();
    EXPECT_EQ(Rows(song->Events), in);
    EXPECT_TRUE(song->ValidationStopped);
    EXPECT_EQ(Lines(*song),
              (std::vector<std::string>{
                  "validation stopped: the value 'zz' of [NRPNtoCC] 0121 in the dictionary is not hexadecimal"}));
    // A value no selection asks for does not matter.
    auto other = SongIn(folder, {Cc(0, 0, 99, 1), Cc(0, 0, 98, 0x22), Cc(10, 0, 6, 40), End(0)});
    other->NrpnToCc();
    EXPECT_FALSE(other->ValidationStopped);
    EXPECT_EQ(Lines(*other), std::vector<std::string>{kNrpnDone});
}

// --- step 4 ---

TEST(ValidationVolume, VolumeFoldsIntoExpression) {
    Folder folder(Dictionary());
    // The dictionary gives 0x64 = 100 for volume and 0x7F = 127 for expression as starting levels.
    // The first volume and expression are written at the channel's first note: in the first case
    // the note is at tick 10, so both records move there and the note gets delta 0.
    std::vector<Case> cases = {
        {"volume before the first note: one level, expression full",
         {Cc(0, 0, 7, 100), Cc(0, 0, 11, 127), On(10, 0, 60, 90), Off(10, 0, 60), End(0)},
         {Cc(10, 0, 7, 100), Cc(0, 0, 11, 127), On(0, 0, 60, 90), Off(10, 0, 60), End(0)},
         {kVolumeDone}},
        {"changes after the first note become expression relative to the loudest level",
         {Cc(0, 0, 7, 100), On(10, 0, 60, 90), Cc(10, 0, 7, 50), Cc(10, 0, 11, 64), Off(10, 0, 60), End(0)},
         // products 100, 50, round(50 * 64 / 127) = 25; scaled by 127 / 100: 127, 63.5 -> 64, 31.75 -> 32
         {Cc(10, 0, 7, 100), Cc(0, 0, 11, 127), On(0, 0, 60, 90), Cc(10, 0, 11, 64), Cc(10, 0, 11, 32), Off(10, 0, 60),
          End(0)},
         {kVolumeDone}},
        {"a louder change later becomes the channel's volume",
         {On(0, 0, 60, 90), Cc(10, 0, 11, 100), Cc(10, 0, 7, 127), Off(10, 0, 60), End(0)},
         // start 100 * 127 / 127 = 100; then round(100 * 100 / 127) = 79; then round(127 * 100 / 127) = 100
         {Cc(0, 0, 7, 100), Cc(0, 0, 11, 127), On(0, 0, 60, 90), Cc(10, 0, 11, 100), Cc(10, 0, 11, 127), Off(10, 0, 60),
          End(0)},
         {kVolumeDone}},
        {"a channel without notes loses its volume and expression; a note off counts as a note",
         {Cc(0, 1, 7, 80), Cc(0, 1, 11, 80), Off(5, 2, 60), Cc(5, 3, 7, 50), End(0)},
         {Cc(5, 2, 7, 100), Cc(0, 2, 11, 127), Off(0, 2, 60), End(0)},
         {kVolumeDone}},
        {"all levels 0",
         {Cc(0, 0, 7, 0), On(10, 0, 60, 90), Cc(10, 0, 11, 30), Off(10, 0, 60), End(0)},
         {Cc(10, 0, 7, 0), Cc(0, 0, 11, 127), On(0, 0, 60, 90), Cc(10, 0, 11, 127), Off(10, 0, 60), End(0)},
         {kVolumeDone}},
        {"the deleted record in front of the End of Track",
         {On(0, 0, 60, 90), Off(10, 0, 60), Cc(10, 1, 7, 50), End(20)},
         {Cc(0, 0, 7, 100), Cc(0, 0, 11, 127), On(0, 0, 60, 90), Off(10, 0, 60), End(0)},
         {kVolumeDone}},
        {"style section markers: nothing",
         {Text(0, 0x06, "Main A"), Cc(0, 0, 7, 100), On(10, 0, 60, 90), Off(10, 0, 60), End(0)},
         {Text(0, 0x06, "Main A"), Cc(0, 0, 7, 100), On(10, 0, 60, 90), Off(10, 0, 60), End(0)},
         {}},
    };
    // With style section markers present, the action writes nothing and logs nothing. In the End
    // of Track case, channel 1 has no notes, so its volume goes and the End of Track, now behind
    // the note off, gets delta 0.
    RunCases(cases, folder, [](TGMidi2& s) { s.VolumeToExpression(); });
}

TEST(ValidationVolume, StartingLevelsFromTheDictionary) {
    const RowList in = {On(0, 0, 60, 90), Off(10, 0, 60), End(0)};
    // A dictionary value is read from its leading hex digits, so "50 any text" gives 0x50 = 80. An
    // absent key, FF or F0 gives the default levels 100 and 127.
    struct LevelCase {
        std::map<int, std::string> cc;
        int volume, expression;
    } cases[] = {
        {{{7, "50 any text"}, {11, "40"}}, 80, 64},  // product round(80 * 64 / 127) = 40; 40 * 127 / 40
        {{{7, ""}, {11, ""}}, 100, 127},             // absent: 64 and 7F
        {{{7, "FF"}, {11, "F0"}}, 100, 127},         // special codes are no level
    };
    for (const LevelCase& c : cases) {
        Folder folder(Dictionary(c.cc));
        auto song = SongIn(folder, in);
        song->VolumeToExpression();
        // The expected volume is the product of the two levels, rounded half to even: 80 * 64 /
        // 127 = 40.3 → 40. The expression is 127 because this starting product is also the loudest
        // level.
        const int product = static_cast<int>(RoundHalfEven(c.volume * c.expression / 127.0));
        EXPECT_EQ(Rows(song->Events),
                  (RowList{Cc(0, 0, 7, product), Cc(0, 0, 11, 127), On(0, 0, 60, 90), Off(10, 0, 60), End(0)}));
    }
    // A value that is not hexadecimal stops the action before any record changes. The log line
    // names the section, the key and the value.
    Folder bad(Dictionary({{11, "x1"}}));
    auto song = SongIn(bad, in);
    song->VolumeToExpression();
    EXPECT_EQ(Rows(song->Events), in);
    EXPECT_TRUE(song->ValidationStopped);
    EXPECT_EQ(Lines(*song),
              (std::vector<std::string>{
                  "validation stopped: the value 'x1' of [ControlChange] 11 in the dictionary is not hexadecimal"}));
}

// --- step 5 ---

TEST(ValidationDuplicates, RepeatedStatesGo) {
    // F0 never counts as a duplicate, F1 is always removed, and FF keeps only the first record per
    // channel. Ordinary values such as 7 = 0x64 = 100 are each channel's starting state, so a Cc 7
    // of 100 is already a repeat.
    Folder folder(Dictionary({{2, "F1"}, {3, "FF"}, {65, "F0"}, {84, "F0"}}));
    std::vector<Case> cases = {
        {"program changes: the voice the channel has goes; a new one gets its bank in front",
         {Pc(0, 0, 0), Pc(10, 0, 5), Pc(10, 0, 5), Cc(10, 0, 0, 121), Cc(0, 0, 32, 2), Pc(10, 0, 5), End(0)},
         {Cc(10, 0, 0, 0), Cc(0, 0, 32, 0), Pc(0, 0, 5), Cc(30, 0, 0, 121), Cc(0, 0, 32, 2), Pc(0, 0, 5), End(0)},
         {Duplicates(2)}},
        {"tempos are compared in whole beats per minute; a tempo of 0 stays",
         {Tempo(0, 500000), Tempo(10, 499000), Tempo(10, 0), Tempo(10, 600000), Tempo(10, 599999), End(5)},
         {Tempo(0, 500000), Tempo(20, 0), Tempo(10, 600000), End(0)},
         {Duplicates(2)}},
        {"time signatures on the bar grid: repeats go, the others get 24 and 8",
         {TimeSig(0, 4, 2, 96, 4), TimeSig(1920, 4, 2), TimeSig(100, 3, 2), TimeSig(1820, 3, 2, 12, 1),
          TimeSig(0, 0, 2), End(0)},
         {TimeSig(0, 4, 2, 24, 8), TimeSig(2020, 3, 2), TimeSig(1820, 3, 2, 24, 8), TimeSig(0, 0, 2), End(0)},
         {Duplicates(1)}},
        {"pressures and pitch bend against their state",
         {Kp(0, 0, 60, 0), Kp(0, 0, 60, 5), Kp(0, 0, 60, 5), Kp(0, 0, 61, 5), Cp(0, 0, 0), Cp(0, 0, 9), Cp(0, 1, 9),
          Pb(0, 0, 0, 64), Pb(0, 0, 1, 64), Pb(0, 0, 1, 64), End(0)},
         {Kp(0, 0, 60, 5), Kp(0, 0, 61, 5), Cp(0, 0, 9), Cp(0, 1, 9), Pb(0, 0, 1, 64), End(0)},
         {Duplicates(5)}},
        {"pedals are on or off",
         {Cc(0, 0, 64, 0), Cc(0, 0, 64, 70), Cc(0, 0, 64, 127), Cc(0, 0, 64, 10), Cc(0, 0, 65, 0), Cc(0, 0, 65, 0),
          End(0)},
         {Cc(0, 0, 64, 127), Cc(0, 0, 64, 0), Cc(0, 0, 65, 0), Cc(0, 0, 65, 0), End(0)},
         {Duplicates(2)}},
        {"mono and poly share one state",
         {Cc(0, 0, 127, 0), Cc(0, 0, 126, 1), Cc(0, 0, 126, 1), Cc(0, 0, 127, 5), End(0)},
         {Cc(0, 0, 126, 0), Cc(0, 0, 127, 0), End(0)},
         {Duplicates(2)}},
        {"F0 never, F1 always, FF: the first stays",
         {Cc(0, 0, 6, 3), Cc(0, 0, 6, 3), Cc(0, 0, 84, 1), Cc(0, 0, 84, 1), Cc(0, 0, 2, 9), Cc(0, 0, 3, 0),
          Cc(0, 0, 3, 0), Cc(0, 1, 3, 0), Cc(0, 0, 7, 100), Cc(0, 0, 7, 90), End(0)},
         {Cc(0, 0, 6, 3), Cc(0, 0, 6, 3), Cc(0, 0, 84, 1), Cc(0, 0, 84, 1), Cc(0, 0, 3, 0), Cc(0, 1, 3, 0),
          Cc(0, 0, 7, 90), End(0)},
         {Duplicates(3)}},
        {"bank selects go without being counted",
         {Cc(0, 0, 0, 1), Cc(0, 0, 32, 1), On(10, 0, 60, 100), Cc(10, 0, 0, 1), End(5)},
         {On(10, 0, 60, 100), End(0)},
         {Duplicates(0)}},
    };
    // Tempos compare in whole beats per minute: 60000000 / 499000 = 120.2 → 120, a repeat of
    // 500000, and 599999 gives 100 like 600000. Removed records pass their deltas on, for example
    // 10 + 10 = 20 onto the tempo 0. Removed bank selects come back in front of a program change
    // whose voice differs, at 10 + 10 + 10 = 30. Pedal values come out as 127 or 0.
    RunCases(cases, folder, [](TGMidi2& s) { s.RemoveDuplicateControllers(); });
}

TEST(ValidationDuplicates, ADictionaryValueThatIsNotHexadecimalStopsTheAction) {
    Folder folder(Dictionary({{44, "G0"}}));
    const RowList in = {Cc(0, 0, 7, 100), Cc(0, 0, 7, 100), End(0)};
    auto song = SongIn(folder, in);
    // The action returns 0 and nothing changes, even though this song has no controller 44. The
    // whole controller dictionary is read before any record is touched, unlike the NRPN action,
    // which reads only the values a selection asks for.
    EXPECT_EQ(song->RemoveDuplicateControllers(), 0);
    EXPECT_EQ(Rows(song->Events), in);
    EXPECT_EQ(Lines(*song),
              (std::vector<std::string>{
                  "validation stopped: the value 'G0' of [ControlChange] 44 in the dictionary is not hexadecimal"}));
}

// --- step 6 ---

namespace {
const std::string kSite = kSonaroWebAddress;
// The sequence-name text the set-up block takes from FileName "song.mid" when the song has no name
// of its own.
Row SongName() {
    return Text(0, 0x03, "song");
}
Row Site() {
    return Text(0, 0x02, kSite);
}
// The controllers the test dictionary writes for every channel with notes.
RowList Important(int start, int ch, int volume = 100, int pan = 64) {
    RowList r;
    for (auto [n, v] : std::vector<std::pair<int, int>>{
             {7, volume}, {10, pan}, {71, 64}, {72, 64}, {73, 64}, {74, 64}, {91, 40}, {93, 0}, {94, 0}})
        r.push_back(Cc(r.empty() ? start : 1, ch, n, v));
    return r;
}
// Joins the parts in the order given, so each expected list can be written block by block.
RowList Cat(std::initializer_list<RowList> parts) {
    RowList r;
    for (const RowList& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}
}  // namespace

TEST(ValidationArrange, SetUpBlockAtTheStart) {
    Folder folder(Dictionary());
    // The block's length fixes the first note's delta: 10 ticks to GM2 System On, 240 to the first
    // bank select, then 1 tick each for bank LSB, program and nine controllers. That is 10 + 240 +
    // 2 + 9 = 261, so a note at tick 0 lands on the bar line at 1920. A second channel adds 3 + 9
    // + 3 = 15 records, hence 276.
    std::vector<Case> cases = {
        {"a note at tick 0: the song moves one bar later",
         {Tempo(0, 400000), Pc(0, 0, 5), Cc(0, 0, 7, 90), On(0, 0, 60, 100), Off(480, 0, 60), End(0)},
         Cat({{TimeSig(0, 4, 2), Tempo(0, 400000), SongName(), Site(), Sx(10, kGm2On)},
              {Cc(240, 0, 0, 0), Cc(1, 0, 32, 0), Pc(1, 0, 5)},
              Important(1, 0, 90),
              {On(1920 - 261, 0, 60, 100), Off(480, 0, 60), End(0)}}),
         {kArrangeDone}},
        {"the drum channel starts in bank 120; a note already late enough does not move",
         {Cc(0, 9, 10, 30), On(2000, 9, 36, 100), Off(480, 9, 36), End(0)},
         Cat({{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), Sx(10, kGm2On)},
              {Cc(240, 9, 0, 120), Cc(1, 9, 32, 0), Pc(1, 9, 0)},
              Important(1, 9, 100, 30),
              {On(2000 - 261, 9, 36, 100), Off(480, 9, 36), End(0)}}),
         {kArrangeDone}},
        {"settings after a channel's first note stay; other channels' settings go",
         {On(0, 0, 60, 100), Cc(10, 0, 7, 50), Cc(0, 1, 7, 60), Pb(0, 1, 0, 70), Cp(0, 1, 5), Kp(0, 1, 61, 9),
          On(10, 1, 61, 100), Off(460, 0, 60), Off(0, 1, 61), End(0)},
         Cat({{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), Sx(10, kGm2On)},
              {Cc(240, 0, 0, 0), Cc(1, 0, 32, 0), Pc(1, 0, 0)},
              Important(1, 0),
              {Cc(1, 1, 0, 0), Cc(1, 1, 32, 0), Pc(1, 1, 0)},
              Important(1, 1, 60),
              {Kp(1, 1, 61, 9), Cp(1, 1, 5), Pb(1, 1, 0, 70)},
              {On(1920 - 276, 0, 60, 100), Cc(10, 0, 7, 50), On(10, 1, 61, 100), Off(460, 0, 60), Off(0, 1, 61),
               End(0)}}),
         {kArrangeDone}},
        {"copyright, name and key signature are taken from anywhere; time signature and tempo only before the music",
         {TimeSig(0, 3, 2), Text(0, 0x02, "(c) me"), On(0, 0, 60, 100), Text(10, 0x03, "Name"), Meta(0, 0x59, {1, 0}),
          Tempo(0, 300000), TimeSig(1430, 4, 2), Off(0, 0, 60), End(0)},
         Cat({{TimeSig(0, 3, 2), Tempo(0, 500000), Text(0, 0x03, "Name"), Text(0, 0x02, "(c) me"),
               Meta(0, 0x59, {1, 0}), Sx(10, kGm2On)},
              {Cc(240, 0, 0, 0), Cc(1, 0, 32, 0), Pc(1, 0, 0)},
              Important(1, 0),
              // 3/4: bars of 1440 ticks
              {On(1440 - 261, 0, 60, 100), Tempo(10, 300000), TimeSig(1430, 4, 2), Off(0, 0, 60), End(0)}}),
         {kArrangeDone}},
        {"a time signature off the bar grid before the music is dropped; one that can not set a meter stays",
         {TimeSig(100, 3, 2), TimeSig(0, 0, 2), Tempo(0, 0), On(0, 0, 60, 100), Off(100, 0, 60), End(0)},
         Cat({{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), Sx(10, kGm2On)},
              {Cc(240, 0, 0, 0), Cc(1, 0, 32, 0), Pc(1, 0, 0)},
              Important(1, 0),
              {TimeSig(2020 - 261, 0, 2), Tempo(0, 0), On(0, 0, 60, 100), Off(100, 0, 60), End(0)}}),
         {kArrangeDone}},
    };
    // In the 3/4 case a bar is 3 * 480 = 1440 ticks, and the tempo behind the note keeps its
    // 10-tick delta. In the last case the song moves by one 1920-tick bar, so the records at tick
    // 100 land at 261 + 1759 = 2020.
    RunCases(cases, folder, [](TGMidi2& s) { s.ArrangeInitialControllers(); });
}

TEST(ValidationArrange, SystemExclusiveBeforeTheMusic) {
    Folder folder(Dictionary());
    const std::vector<int32_t> yamaha = {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0xF7};
    const std::vector<int32_t> roland = {0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x00, 0x0F, 0xF7};
    const std::vector<int32_t> korg = {0x42, 0x30, 0x7F, 0x01, 0xF7};
    const std::vector<int32_t> universal = {0x7E, 0x7F, 0x04, 0x01, 0xF7};
    const std::vector<int32_t> volume = {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7};
    const std::vector<int32_t> reset = {0x42, 0x30, 0x00, 0x01, 0xF7};
    // Ten system exclusive messages stand before the first note, and one after it must stay where
    // it is.
    const RowList in = {Sx(0, kGmOn),      Sx(0, yamaha),    Sx(0, korg),    Sx(0, volume),   Sx(0, kXgOn),
                        Sx(0, roland),     Sx(0, universal), Sx(0, yamaha),  Sx(0, kGsReset), Sx(0, reset),
                        On(0, 0, 60, 100), Sx(10, roland),   Off(10, 0, 60), End(0)};
    // The channel-0 block of a song with no controllers of its own. shifted replaces its first
    // delta, because a different record precedes the block in each case.
    const RowList channel = Cat({{Cc(0, 0, 0, 0), Cc(1, 0, 32, 0), Pc(1, 0, 0)}, Important(1, 0)});
    auto shifted = [](RowList r, int by) {
        r[0][0] = by;
        return r;
    };
    {
        // Maker 42 with its own reset: the general resets and the instrument's go,
        // its reset is written after the other makers' messages.
        auto song = SongIn(folder, in);
        // The first element of ResetMessage is the byte count: five bytes follow here.
        song->MakerId = 0x42;
        song->ResetMessage = std::vector<int32_t>{5, 0x42, 0x30, 0x00, 0x01, 0xF7};
        song->ArrangeInitialControllers();
        // Entries: yamaha, korg, volume, roland, universal, yamaha; the first yamaha repeats.
        // Others at 5, 10: roland, yamaha; reset at 20; t = 260: 7E, 7F, maker 42; channel at 275..286.
        // length = 5 * 7 + 131 + 720 = 886: one bar.
        const RowList expected = Cat({{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), Sx(5, roland),
                                       Sx(5, yamaha), Sx(10, reset), Sx(240, universal), Sx(5, volume), Sx(5, korg)},
                                      shifted(channel, 5),
                                      {On(1920 - 286, 0, 60, 100), Sx(10, roland), Off(10, 0, 60), End(0)}});
        EXPECT_EQ(Rows(song->Events), expected);
    }
    {
        // No maker, no reset of its own: GM2 System On, Korg counts as another maker.
        auto song = SongIn(folder, in);
        // With no maker and no reset message, GM2 System On is written after the other makers'
        // messages, 10 ticks behind the last of them.
        song->ArrangeInitialControllers();
        // Others at 5..20, reset at 30, t = 270: 7E, 7F; channel at 280..291.
        // length = 5 * 8 + 131 + 720 = 891 < 1920: one bar.
        const RowList expected =
            Cat({{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), Sx(5, korg), Sx(5, roland), Sx(5, yamaha),
                  Sx(5, reset), Sx(10, kGm2On), Sx(240, universal), Sx(5, volume)},
                 shifted(channel, 5),
                 {On(1920 - 291, 0, 60, 100), Sx(10, roland), Off(10, 0, 60), End(0)}});
        EXPECT_EQ(Rows(song->Events), expected);
    }
}

TEST(ValidationArrange, ParametersAndSpecialCodes) {
    // Controller 10 has no reset value and is important: nothing is written for
    // it until the song sets it. Controller 5 is written only where it differs.
    Folder folder(Dictionary({{10, "FF"}, {5, "00"}}));
    auto song = SongIn(folder, {Cc(0, 0, 101, 0), Cc(0, 0, 100, 0), Cc(0, 0, 6, 12), Cc(0, 0, 96, 0), Cc(0, 0, 101, 0),
                                Cc(0, 0, 100, 5), Cc(0, 0, 97, 0), Cc(0, 0, 99, 1), Cc(0, 0, 98, 0x21), Cc(0, 0, 38, 9),
                                Cc(0, 0, 126, 0), Cc(0, 0, 5, 20), Cc(0, 1, 10, 30), Cc(0, 0, 0, 5), On(0, 0, 60, 100),
                                On(0, 1, 60, 100), Off(10, 0, 60), Off(0, 1, 60), End(0)});
    // Marking controller 5 important puts it into every channel's block, so both channels get it.
    song->ImportantControllers[5] = true;
    song->ArrangeInitialControllers();
    // The block length is 10 + (240 + 12) for channel 0's thirteen controller records, plus 12
    // parameter records, plus 13 for channel 1: 287 in all, matching 1920 - 287. Channel 0 gets no
    // controller 10 because its code is FF and the song never sets it there.
    const RowList expected = Cat({
        {TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), Sx(10, kGm2On)},
        {Cc(240, 0, 0, 5), Cc(1, 0, 32, 0), Pc(1, 0, 0), Cc(1, 0, 5, 20), Cc(1, 0, 7, 100), Cc(1, 0, 71, 64),
         Cc(1, 0, 72, 64), Cc(1, 0, 73, 64), Cc(1, 0, 74, 64), Cc(1, 0, 91, 40), Cc(1, 0, 93, 0), Cc(1, 0, 94, 0),
         Cc(1, 0, 126, 0)},
        // RPN 00/00 data 12 then one up; RPN 00/05 starts one below the middle; NRPN 01/21 LSB 9.
        {Cc(1, 0, 101, 0), Cc(1, 0, 100, 0), Cc(1, 0, 6, 13), Cc(1, 0, 38, 0), Cc(1, 0, 101, 0), Cc(1, 0, 100, 5),
         Cc(1, 0, 6, 0x3F), Cc(1, 0, 38, 0), Cc(1, 0, 99, 1), Cc(1, 0, 98, 0x21), Cc(1, 0, 6, 0), Cc(1, 0, 38, 9)},
        {Cc(1, 1, 0, 0), Cc(1, 1, 32, 0), Pc(1, 1, 0), Cc(1, 1, 5, 0), Cc(1, 1, 7, 100), Cc(1, 1, 10, 30),
         Cc(1, 1, 71, 64), Cc(1, 1, 72, 64), Cc(1, 1, 73, 64), Cc(1, 1, 74, 64), Cc(1, 1, 91, 40), Cc(1, 1, 93, 0),
         Cc(1, 1, 94, 0)},
        {On(1920 - 287, 0, 60, 100), On(0, 1, 60, 100), Off(10, 0, 60), Off(0, 1, 60), End(0)},
    });
    EXPECT_EQ(Rows(song->Events), expected);
}

TEST(ValidationArrange, IncrementAndDecrementStopAtTheEnds) {
    Folder folder(Dictionary());
    // Data 127 followed by an increment stays 127, and data 0 followed by a decrement stays 0. RPN
    // 00/05 has no data entry, so its two increments start from the middle, 64, and give 0x42 =
    // 66.
    auto song = SongIn(folder, {Cc(0, 0, 101, 0), Cc(0, 0, 100, 1), Cc(0, 0, 6, 127), Cc(0, 0, 96, 0), Cc(0, 0, 100, 2),
                                Cc(0, 0, 6, 0), Cc(0, 0, 97, 0), Cc(0, 0, 100, 5), Cc(0, 0, 96, 0), Cc(0, 0, 96, 0),
                                On(0, 0, 60, 100), Off(10, 0, 60), End(0)});
    song->ArrangeInitialControllers();
    const RowList rows = Rows(song->Events);
    // Head, reset, bank, program and the nine important controllers come first.
    const RowList parameters(rows.begin() + 17, rows.begin() + 29);
    EXPECT_EQ(parameters, (RowList{Cc(1, 0, 101, 0), Cc(1, 0, 100, 1), Cc(1, 0, 6, 127), Cc(1, 0, 38, 0),
                                   Cc(1, 0, 101, 0), Cc(1, 0, 100, 2), Cc(1, 0, 6, 0), Cc(1, 0, 38, 0),
                                   Cc(1, 0, 101, 0), Cc(1, 0, 100, 5), Cc(1, 0, 6, 0x42), Cc(1, 0, 38, 0)}));
}

TEST(ValidationArrange, ResolutionAndEdges) {
    Folder folder(Dictionary());
    {
        // 96 ticks per quarter become 480; the set-up needs two bars with a
        // large reserve per channel.
        Folder big(Dictionary({}, {}, "2000"));
        // 96 ticks per quarter are scaled to 480, a factor of 5, so the note off's delta of 96
        // becomes 480. With SIZE 2000 the block needs two 1920-tick bars, so the note lands at
        // 3840.
        auto song = SongIn(big, {On(0, 0, 60, 100), Off(96, 0, 60), End(0)}, 96);
        song->ArrangeInitialControllers();
        EXPECT_EQ(song->Ppqn, 480);
        const auto rows = Rows(song->Events);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[rows.size() - 3], On(3840 - 261, 0, 60, 100));
        EXPECT_EQ(rows[rows.size() - 2], Off(480, 0, 60));
    }
    {
        // No notes at all: everything goes into the block, nothing is written
        // for channels; the End of Track follows the last block record.
        auto song = SongIn(folder, {Cc(0, 0, 7, 100), Sx(0, {0x41, 0x10, 0x20, 0xF7}), End(5000)});
        song->ArrangeInitialControllers();
        EXPECT_EQ(Rows(song->Events), (RowList{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(),
                                               Sx(5, {0x41, 0x10, 0x20, 0xF7}), Sx(10, kGm2On), End(0)}));
    }
    {
        // Nothing written at all: the End of Track comes to the set-up at tick 0.
        auto song = SongIn(folder, {Cc(0, 0, 7, 100), Text(10, 0x01, "x"), End(5000)});
        // {2, 300, 247} holds a value outside a byte, so no reset is written and no GM2 System On
        // either. The text at tick 10 still moves by one bar, to 1930.
        song->ResetMessage = std::vector<int32_t>{2, 300, 247};
        song->ArrangeInitialControllers();
        EXPECT_EQ(Rows(song->Events),
                  (RowList{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), Text(1930, 0x01, "x"), End(5000)}));
        // Once only the head remains, the End of Track comes to it with delta 0, unlike the 5000
        // it keeps behind the text above.
        auto empty = SongIn(folder, {Cc(0, 0, 7, 100), End(5000)});
        empty->ResetMessage = std::vector<int32_t>{2, 300, 247};
        empty->ArrangeInitialControllers();
        EXPECT_EQ(Rows(empty->Events), (RowList{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), End(0)}));
    }
    {
        // A reset message that is not a message of bytes is not written.
        auto song = SongIn(folder, {On(0, 0, 60, 100), Off(10, 0, 60), End(0)});
        song->ResetMessage = std::vector<int32_t>{2, 300, 247};
        song->ArrangeInitialControllers();
        const auto rows = Rows(song->Events);
        // rows[3] is the last head record. The first bank select follows it by 10 + 240 = 250
        // ticks, the same spacing as when GM2 System On stands between them.
        EXPECT_EQ(rows[3], Site());
        EXPECT_EQ(rows[4], Cc(250, 0, 0, 0));
    }
    {
        auto song = SongIn(folder, {On(0, 0, 60, 100), Off(10, 0, 60), End(0)});
        song->Loaded = false;
        song->ArrangeInitialControllers();
        EXPECT_EQ(Rows(song->Events), (RowList{On(0, 0, 60, 100), Off(10, 0, 60), End(0)}));
        EXPECT_TRUE(Lines(*song).empty());
    }
    {
        // A bad dictionary stops before anything changes, the resolution included.
        Folder bad(Dictionary({{120, "?"}}));
        auto song = SongIn(bad, {On(0, 0, 60, 100), Off(96, 0, 60), End(0)}, 96);
        song->ArrangeInitialControllers();
        EXPECT_EQ(song->Ppqn, 96);
        EXPECT_EQ(Rows(song->Events), (RowList{On(0, 0, 60, 100), Off(96, 0, 60), End(0)}));
        EXPECT_TRUE(song->ValidationStopped);
        EXPECT_EQ(Lines(*song), (std::vector<std::string>{"validation stopped: the value '?' of [ControlChange] 120 "
                                                          "in the dictionary is not hexadecimal"}));
    }
}

// --- step 7 ---

TEST(ValidationBanks, OtherBanksBecomeGm2Banks) {
    Folder folder(Dictionary());
    // Channel 0's bank 0/3 becomes 121/0, and 127 and 118 become 120. Channel 9's 5/1 becomes
    // 120/0. The banks 121/4, 120 and a lone LSB stay. Four changes are counted, one per bank, LSB
    // included.
    std::vector<Case> cases = {
        {"melodic and drum banks",
         {Cc(0, 0, 0, 0), Cc(0, 0, 32, 3), Cc(0, 1, 0, 127), Cc(0, 2, 0, 118), Cc(0, 3, 0, 121), Cc(0, 3, 32, 4),
          Cc(0, 9, 0, 5), Cc(0, 9, 32, 1), Cc(0, 4, 32, 7), Cc(0, 5, 0, 120), End(0)},
         {Cc(0, 0, 0, 121), Cc(0, 0, 32, 0), Cc(0, 1, 0, 120), Cc(0, 2, 0, 120), Cc(0, 3, 0, 121), Cc(0, 3, 32, 4),
          Cc(0, 9, 0, 120), Cc(0, 9, 32, 0), Cc(0, 4, 32, 7), Cc(0, 5, 0, 120), End(0)},
         {Banks(4)}},
    };
    RunCases(cases, folder, [](TGMidi2& s) { s.BanksToGm2(); });
}

// --- the run ---

TEST(ValidationRun, ActionsInOrderBetweenBeginAndEnd) {
    Folder folder(Dictionary());
    // A volume before the note, and the same key struck twice at tick 0 with velocities 100 and
    // 90.
    const RowList in = {Cc(0, 0, 7, 100), On(0, 0, 60, 100), On(0, 0, 60, 90), Off(100, 0, 60), Off(0, 0, 60), End(0)};
    auto song = SongIn(folder, in);
    // Options{} runs every action in order. The two duplicates are the volume and expression that
    // the volume action wrote, which repeat the dictionary's starting values. The one bank changed
    // is the 0/0 written by the set-up, which becomes 121.
    EXPECT_TRUE(song->RunValidation(Options{}));
    EXPECT_EQ(Lines(*song), (std::vector<std::string>{
                                kBegin, Removed(0), kControllersDone, kNrpnDone, kVolumeDone, Duplicates(2),
                                kArrangeDone, Banks(1), "were removed 1 duplicates of notes",
                                "GateTime correction was done - Gate Time MAX: 0 notes, Gate Time MIN: 0 notes, "
                                "redundant NoteOff were removed: 0 notes",
                                kDone}));
    // Volume went into the set-up block, the bank became GM2's, the duplicate
    // strike went and the one left carries the louder velocity.
    EXPECT_EQ(Rows(song->Events), Cat({{TimeSig(0, 4, 2), Tempo(0, 500000), SongName(), Site(), Sx(10, kGm2On)},
                                       {Cc(240, 0, 0, 121), Cc(1, 0, 32, 0), Pc(1, 0, 0)},
                                       Important(1, 0),
                                       {On(1920 - 261, 0, 60, 100), Off(100, 0, 60), End(0)}}));
    // A style file skips the three actions that would tear its sections apart;
    // unticked actions do not run.
    auto style = SongIn(folder, in);
    // StyleData with two options turned off: the log shows that only the NRPN, volume,
    // duplicate-note and gate-time actions ran.
    style->StyleData = true;
    Options o;
    o.bUsZbeNut = false;
    o.bBankToGM2 = false;
    EXPECT_TRUE(style->RunValidation(o));
    EXPECT_EQ(Lines(*style),
              (std::vector<std::string>{kBegin, kNrpnDone, kVolumeDone, "were removed 0 duplicates of notes",
                                        "GateTime correction was done - Gate Time MAX: 1 notes, Gate "
                                        "Time MIN: 0 notes, redundant NoteOff were removed: 0 notes",
                                        kDone}));
    // Nothing chosen: only the two lines.
    auto none = SongIn(folder, in);
    // Nine false flags turn off every action. The begin and done lines still appear, and the rows
    // are left untouched.
    EXPECT_TRUE(none->RunValidation(Options{false, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(Lines(*none), (std::vector<std::string>{kBegin, kDone}));
    EXPECT_EQ(Rows(none->Events), in);
}

TEST(ValidationRun, AStoppedActionEndsTheRun) {
    Folder folder(Dictionary({{30, "nope"}}));
    auto song = SongIn(folder, {Cc(0, 0, 0, 5), On(0, 0, 60, 100), Off(100, 0, 60), End(0)});
    // The bad value for controller 30 surfaces only when the duplicate action reads the
    // dictionary. The first four actions run and log, the run returns false, and no later action
    // runs. The records written by the volume action stay.
    EXPECT_FALSE(song->RunValidation(Options{}));
    EXPECT_EQ(Lines(*song), (std::vector<std::string>{kBegin, Removed(0), kControllersDone, kNrpnDone, kVolumeDone,
                                                      "validation stopped: the value 'nope' of [ControlChange] 30 in "
                                                      "the dictionary is not hexadecimal"}));
    // Bank 5 is still there: the bank action did not run.
    EXPECT_EQ(Rows(song->Events), (RowList{Cc(0, 0, 0, 5), Cc(0, 0, 7, 100), Cc(0, 0, 11, 127), On(0, 0, 60, 100),
                                           Off(100, 0, 60), End(0)}));
}

TEST(ValidationRun, LinesInTheSongsLanguage) {
    Folder folder(Dictionary());
    auto song = SongIn(folder, {On(0, 0, 60, 100), Off(100, 0, 60), End(0)});
    song->ApplyLanguage(kPolish);
    // The log is reset to one line so that Lines skips exactly that line, as it does after a fresh
    // load.
    song->Log.assign(1, std::string(38, '-'));
    // Only the bank action runs. The expected lines are looked up by their ids in the Polish
    // texts, and Message formats the count 0 in the song's language. The last check stops the test
    // from passing with untranslated text.
    Options o{false, false, false, false, false, false, false, false, false};
    o.bBankToGM2 = true;
    EXPECT_TRUE(song->RunValidation(o));
    EXPECT_EQ(Lines(*song),
              (std::vector<std::string>{LoadText(kPolish + 972), song->Message(kMsgBanksToGm2, {int64_t{0}}),
                                        LoadText(kPolish + 959)}));
    EXPECT_NE(LoadText(kPolish + 972), kBegin);
}

namespace {
// One End of Track, last; no negative delta.
void ExpectInvariantsOfList(const TGMidi2& s, const std::string& name) {
    // ASSERT ends the check for this song at the first broken rule, so one bad record does not
    // flood the output.
    ASSERT_FALSE(s.Events.empty()) << name;
    EXPECT_EQ(s.Events.back().Code(), kEndOfTrack) << name;
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
        ASSERT_GE(s.Events[i][0], 0) << name << " record " << i;
        if (i + 1 < s.Events.size()) {
            ASSERT_NE(s.Events[i].Code(), kEndOfTrack) << name << " record " << i;
        }
    }
}
}  // namespace

// --- fast against literal ---

namespace {

// Songs built to hit the awkward cases: several records at one tick, notes
// without note offs and note offs without notes, repeated states, parameter
// selections, every kind of system exclusive and meta event, signatures on
// and off the bar grid, records right in front of the End of Track.
RowList RandomSong(std::mt19937& rng, int count) {
    // pick(n) gives a value from 0 to n - 1, drawn from the shared generator.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    RowList r;
    // One to four channels are used. ch() returns channel 9 with a chance of 1/channels × 1/4, and
    // otherwise any of the song's channels, so the drum channel appears now and then.
    const int channels = 1 + pick(4);
    auto ch = [&] { return pick(channels) == 0 && pick(4) == 0 ? 9 : pick(channels); };
    for (int k = 0; k < count; ++k) {
        // A third of the deltas are 0, so several records share a tick. A quarter of the rest are
        // 1..4 beats of 480 ticks, and the others are 0..199.
        const int d = pick(3) == 0 ? 0 : pick(4) == 0 ? 480 * (1 + pick(4)) : pick(200);
        // roll splits into bands: 0..29 notes, 30..34 lone note offs, 35..44 parameter selections,
        // 45..59 controllers, then program, channel pressure, pitch bend, key pressure, system
        // exclusive, signature-and-tempo metas, text metas and markers.
        const int roll = pick(100);
        const int c = ch();
        if (roll < 30) {
            const int key = 60 + pick(4);
            // One note in six is soft (1..10), giving the note-removal threshold work, and one in
            // eight gets no note off.
            r.push_back(On(d, c, key, pick(6) == 0 ? 1 + pick(10) : 1 + pick(127)));
            if (pick(8) != 0) r.push_back(Off(pick(2) == 0 ? 0 : pick(300), c, key));
        } else if (roll < 35) {
            r.push_back(Off(d, c, 60 + pick(4)));
        } else if (roll < 45) {
            // A parameter selection and what follows it: data entry, LSB,
            // increment, decrement, in any order, sometimes half a selection.
            const bool registered = pick(2) == 0;
            // The NRPN MSB is mostly 1, so the 01/21, 01/22 and 01/24 entries of the test
            // dictionaries are hit. The LSB list mixes RPN numbers with those NRPN numbers.
            const int msb = registered ? 0 : pick(4) == 0 ? 0 : 1;
            static const int kLsb[] = {0, 1, 2, 3, 5, 0x21, 0x22, 0x24};
            const int lsb = kLsb[pick(8)];
            // Each half of the selection is left out one time in six, to build half selections.
            if (pick(6) != 0) r.push_back(Cc(d, c, registered ? 101 : 99, msb));
            if (pick(6) != 0) r.push_back(Cc(0, c, registered ? 100 : 98, lsb));
            for (int k = pick(4); k > 0; --k) {
                static const int kData[] = {6, 6, 38, 38, 96, 97};
                r.push_back(Cc(pick(3) == 0 ? 5 : 0, c, kData[pick(6)], pick(128)));
            }
        } else if (roll < 60) {
            static const int kNumbers[] = {0,  0,  32, 6,  38,  96,  97, 98, 99, 100, 101, 7,  7,  11, 11,
                                           64, 65, 66, 67, 126, 127, 1,  2,  3,  10,  71,  84, 91, 120};
            // The weights come from repeats in the list (0, 7 and 11 appear twice). Values are
            // 0..2 one time in three, so states repeat often.
            const int n = kNumbers[pick(sizeof kNumbers / sizeof kNumbers[0])];
            int v = pick(3) == 0 ? pick(3) : pick(128);
            // Selection MSBs and LSBs are often steered to the numbers above, so stray controllers
            // can complete a selection. Bank MSBs of 118..127 give the bank conversion work.
            if ((n == 99 || n == 101) && pick(2)) v = pick(2);
            if ((n == 98 || n == 100) && pick(2)) v = pick(3) == 0 ? 0x21 + pick(2) : pick(6);
            if (n == 0 && pick(2)) v = 118 + pick(10);
            r.push_back(Cc(d, c, n, v));
        } else if (roll < 65) {
            r.push_back(Pc(d, c, pick(3)));
        } else if (roll < 68) {
            r.push_back(Cp(d, c, pick(3)));
        } else if (roll < 71) {
            r.push_back(Pb(d, c, pick(2), 63 + pick(3)));
        } else if (roll < 73) {
            r.push_back(Kp(d, c, 60 + pick(2), pick(3)));
        } else if (roll < 81) {
            static const std::vector<int32_t> kMessages[] = {
                kGmOn,
                kGm2On,
                kGsReset,
                kXgOn,
                {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0xF7},
                {0x43, 0x73, 0x01, 0x51, 0xF7},
                {0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x00, 0x0F, 0xF7},
                {0x42, 0x30, 0x7F, 0x01, 0xF7},
                {0x42, 0x30, 0x00, 0x01, 0xF7},
                {0x7E, 0x7F, 0x04, 0x01, 0xF7},
                {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7},
                {0x44, 0x10, 0x20, 0xF7},
                {0x41, 0xF7}};
            r.push_back(Sx(d, kMessages[pick(sizeof kMessages / sizeof kMessages[0])]));
        } else if (roll < 86) {
            const int which = pick(5);
            if (which == 0)
                r.push_back(TimeSig(pick(2) ? 1920 * pick(3) : d, 2 + pick(3), 1 + pick(3)));
            else if (which == 1)
                r.push_back(TimeSig(d, pick(2) ? 0 : 4, pick(2) ? 12 : 2));
            else if (which == 2)
                r.push_back(Tempo(d, pick(5) == 0 ? 0 : 499000 + 1000 * pick(3)));
            else if (which == 3)
                r.push_back(Meta(d, 0x59, {pick(3), 0}));
            else
                r.push_back(Meta(d, 0x7F,
                                 pick(2) ? std::vector<int32_t>{0x42, 0x60, 0x08, 1, 2, 3, 0}
                                         : std::vector<int32_t>{0x43, 0x7B, 0}));
        } else if (roll < 95) {
            static const int kTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x09, 0x20, 0x21, 0x54};
            const int type = kTypes[pick(sizeof kTypes / sizeof kTypes[0])];
            // Text events of the meta types the removal filters name.
            r.push_back(Text(d, type, pick(2) ? "ab" : "x"));
        } else {
            // Markers, one in six of them "Main A", which makes the song a style for the volume
            // action.
            r.push_back(Text(d, 0x06, pick(6) == 0 ? "Main A" : "verse"));
        }
    }
    // The End of Track gets delta 0 or 0..499, so the cases with records in front of it vary.
    r.push_back(End(pick(2) ? 0 : pick(500)));
    return r;
}

void RandomOptions(std::mt19937& rng, TGMidi2& s) {
    // Every draw comes from rng in a fixed order, so two generators seeded alike give the two
    // songs identical options.
    auto flag = [&] { return rng() % 2 == 0; };
    TRemovalFilters& f = s.RemovalFilters;
    for (bool* b : {&f.mUniNonReal, &f.mUniRealTim, &f.mOtherManuf, &f.mSysExYamah, &f.mSysExRolnd, &f.mSysExKoorg,
                    &f.mSeqNo, &f.mText, &f.mCopyr, &f.mSeqNa, &f.mInstr, &f.mLyric, &f.mMarke, &f.mCuePo, &f.mMIDCh,
                    &f.mMIDPo, &f.mSMTPE, &f.mKeySi, &f.mSpeci})
        *b = flag();
    for (int k : {0, 5, 10, 11, 32, 64, 71, 126}) s.ImportantControllers[static_cast<std::size_t>(k)] = flag();
    // MakerId is 0x42 half the time, else 0x7E or 255. The second flag is drawn only when the
    // first one fails.
    s.MakerId = flag() ? 0x42 : flag() ? 0x7E : 255;
    // A valid reset half the time, the non-byte {2, 300, 247} in one of eight of the remaining
    // cases, and otherwise the song's own default.
    if (flag())
        s.ResetMessage = std::vector<int32_t>{5, 0x42, 0x30, 0x00, 0x01, 0xF7};
    else if (rng() % 8 == 0)
        s.ResetMessage = std::vector<int32_t>{2, 300, 247};
    // StyleData is set one time in eight.
    s.StyleData = rng() % 8 == 0;
}

// fast and slow get equal songs with equal options. After one call each, the rows, log, resolution
// and Loaded must all match, and ASSERT ends the test at the first differing round, naming it.
void CompareOnRandomSongs(const std::string& name, void (*fast)(TGMidi2&), void (*slow)(TGMidi2&), int rounds = 150) {
    // Dictionaries with special codes where the random songs look.
    Folder plain(Dictionary({}, {{"0121", "47"}, {"0122", "FF"}, {"0001", "F0"}, {"0024", "0A"}}));
    Folder odd(Dictionary(
        {{7, "FF"}, {11, "40"}, {10, "FF"}, {1, "F1"}, {3, "F0"}, {64, "F0"}, {126, "F0"}, {71, "F1"}, {0, "05"}},
        {{"0121", "zz"}}));
    Folder none("");
    // No room reserved: the set-up block runs into the song.
    Folder tight(Dictionary({}, {{"0121", "47"}}, "-2000"));
    std::mt19937 rng(12345);
    for (int round = 0; round < rounds; ++round) {
        // round % 5 == 3 wins over % 7 == 6, which wins over % 4 == 1. For example, round 13 uses
        // odd, round 6 none, round 1 tight and round 0 plain.
        const Folder& folder = round % 5 == 3 ? odd : round % 7 == 6 ? none : round % 4 == 1 ? tight : plain;
        // Each song has 3..62 records before its End of Track.
        const RowList rows = RandomSong(rng, 3 + static_cast<int>(rng() % 60));
        const uint16_t ppqn = rng() % 4 == 0 ? 96 : 480;
        auto a = SongIn(folder, rows, ppqn);
        auto b = SongIn(folder, rows, ppqn);
        // Per-round generators seeded by the round give both songs the same options, without
        // drawing from rng, so the song sequence doesn't depend on how many option draws happen.
        std::mt19937 o1(round), o2(round);
        RandomOptions(o1, *a);
        RandomOptions(o2, *b);
        fast(*a);
        slow(*b);
        ASSERT_EQ(Rows(a->Events), Rows(b->Events)) << name << " round " << round;
        ASSERT_EQ(a->Log, b->Log) << name << " round " << round;
        ASSERT_EQ(a->Ppqn, b->Ppqn) << name << " round " << round;
        ASSERT_EQ(a->Loaded, b->Loaded) << name << " round " << round;
    }
}

}  // namespace

TEST(ValidationRandom, EachActionAsOneRecordAtATime) {
    // Each action is compared on its own with its one-record-at-a-time version, on the same 150
    // random songs.
    CompareOnRandomSongs(
        "notes", [](TGMidi2& s) { s.RemoveUnnecessaryNotes(); }, [](TGMidi2& s) { LiteralRemoveUnnecessaryNotes(s); });
    CompareOnRandomSongs(
        "controllers", [](TGMidi2& s) { s.RemoveUnnecessaryControllers(); },
        [](TGMidi2& s) { LiteralRemoveUnnecessaryControllers(s); });
    CompareOnRandomSongs(
        "nrpn", [](TGMidi2& s) { s.NrpnToCc(); }, [](TGMidi2& s) { LiteralNrpnToCc(s); });
    CompareOnRandomSongs(
        "volume", [](TGMidi2& s) { s.VolumeToExpression(); }, [](TGMidi2& s) { LiteralVolumeToExpression(s); });
    CompareOnRandomSongs(
        "duplicates", [](TGMidi2& s) { s.RemoveDuplicateControllers(); },
        [](TGMidi2& s) { LiteralRemoveDuplicateControllers(s); });
    CompareOnRandomSongs(
        "arrange", [](TGMidi2& s) { s.ArrangeInitialControllers(); },
        [](TGMidi2& s) { LiteralArrangeInitialControllers(s); });
    CompareOnRandomSongs(
        "banks", [](TGMidi2& s) { s.BanksToGm2(); }, [](TGMidi2& s) { LiteralBanksToGm2(s); });
}

TEST(ValidationRandom, TheWholeRun) {
    // The whole run gets 300 rounds, since the actions feed one another.
    CompareOnRandomSongs(
        "run", [](TGMidi2& s) { s.RunValidation(Options{}); }, [](TGMidi2& s) { LiteralRunValidation(s, Options{}); },
        300);
}

// Records no reader makes (short ones, data bytes up to 255, odd lengths):
// the run neither crashes nor breaks the list.
TEST(ValidationRandom, OddRecordsDoNotBreakTheRun) {
    // FF codes on volume and bank, a value for controller 126, and one NRPN mapping.
    Folder folder(Dictionary({{7, "FF"}, {0, "FF"}, {126, "00"}}, {{"0121", "47"}}));
    std::mt19937 rng(4242);
    static const int32_t kCodes[] = {0x90,   0xA0,   0xB0,   0xC0,   0xD0,   0xE0,   0xF0,   0xF7,  0xFF00,
                                     0xFF02, 0xFF03, 0xFF06, 0xFF51, 0xFF58, 0xFF59, 0xFF7F, 0xFF21};
    for (int round = 0; round < 200; ++round) {
        RowList rows;
        const int count = 1 + static_cast<int>(rng() % 40);
        for (int k = 0; k < count; ++k) {
            // Codes below 0xF0 are channel statuses, so a random channel 0..15 is added to them;
            // the other codes stay as they are.
            int32_t code = kCodes[rng() % (sizeof kCodes / sizeof kCodes[0])];
            if (code < 0xF0) code += static_cast<int32_t>(rng() % 16);
            // A third of the records get deltas of 0..1999 and the rest 0. Each gets 0..5 data
            // bytes of 0..255, so lengths and values need not fit the code.
            Row r{static_cast<int32_t>(rng() % 3 == 0 ? rng() % 2000 : 0), code};
            for (int n = static_cast<int>(rng() % 6); n > 0; --n) r.push_back(static_cast<int32_t>(rng() % 256));
            rows.push_back(r);
        }
        rows.push_back(End(static_cast<int>(rng() % 100)));
        // One round in five uses a resolution of 1 tick per quarter, to strain the meter and
        // scaling arithmetic.
        auto song = SongIn(folder, rows, rng() % 5 == 0 ? 1 : 480);
        song->ResetMessage = std::vector<int32_t>{5, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        // The return value is ignored; only the list invariants are checked.
        song->RunValidation(Options{});
        ExpectInvariantsOfList(*song, "round " + std::to_string(round));
        // Stops at the first round that broke an ASSERT, so later rounds don't bury it.
        if (HasFatalFailure()) return;
    }
}

TEST(ValidationRandom, MeterAtAgainstTheWalkFromTheStart) {
    std::mt19937 rng(777);
    for (int round = 0; round < 200; ++round) {
        // MeterAt is compared with LiteralMeterAt at every index, including off-grid and
        // zero-numerator signatures.
        auto song = SongOf(Records(RandomSong(rng, 30)), rng() % 3 == 0 ? 96 : 480);
        for (int i = 0; i < static_cast<int>(song->Events.size()); ++i)
            ASSERT_EQ(song->MeterAt(i), LiteralMeterAt(*song, i)) << round << " " << i;
    }
}

// --- real songs ---

namespace {

const fs::path kRealSongs = sonaro::test::kRealSongFolder;

// A song read the way the program reads it, with the shipped dictionary and
// the shipped instrument's maker and reset message.
std::unique_ptr<TGMidi2> RealSong(const fs::path& file) {
    // The data directory serves as program folder, so the shipped dictionary is used. English
    // keeps the log lines comparable with kDone.
    auto song = std::make_unique<TGMidi2>(SONARO_DATA_DIR "/");
    song->ApplyLanguage(kEnglish);
    song->LoadFromFile(file.string());
    VoiceMap instrument;
    instrument.Open(SONARO_DATA_DIR "/");
    // Maker and reset message come from the shipped instrument definition in the same folder, as
    // in the CLI.
    song->MakerId = instrument.makerId();
    song->ResetMessage = instrument.resetMessage();
    return song;
}

std::vector<fs::path> RealSongFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kRealSongs))
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    // Sorted because directory order is unspecified, so songs and failures come in a stable order.
    std::sort(files.begin(), files.end());
    return files;
}

// One End of Track, last; no negative delta; channel data within 0..127.
void ExpectInvariants(const TGMidi2& s, const std::string& name) {
    ASSERT_FALSE(s.Events.empty()) << name;
    EXPECT_EQ(s.Events.back().Code(), kEndOfTrack) << name;
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
        const TEventTab& e = s.Events[i];
        ASSERT_GE(e[0], 0) << name << " record " << i;
        if (i + 1 < s.Events.size()) {
            ASSERT_NE(e.Code(), kEndOfTrack) << name << " record " << i;
        }
        if (IsChannelCode(e.Code())) {
            // From index 2 on, every data value of a channel message must fit in 7 bits, as a file
            // can only hold 0..127 there.
            for (std::size_t k = 2; k < e.size(); ++k) ASSERT_TRUE(e[k] >= 0 && e[k] <= 127) << name << " record " << i;
        }
    }
}

}  // namespace

// Every song: the run succeeds, the list invariants hold, the result saves
// and reads back the same. A second run changes nothing but this: a tempo or
// time signature that stood behind the first note at its tick stayed where it
// was in the first run, and now repeats the tempo or meter the set-up block
// opens the song with, so "Remove duplicate controllers" removes it. A third
// run changes nothing.
TEST(ValidationRealSongs, RunSavesReloadsAndSettles) {
    // The real-song folder is optional; without it the test is skipped, not failed.
    if (!fs::is_directory(kRealSongs)) GTEST_SKIP() << "openttd-openmsx is not installed";
    // The pid in the name keeps parallel runs from writing the same output file.
    const fs::path out = fs::temp_directory_path() / ("sonaro-validated-" + std::to_string(getpid()) + ".mid");
    int songs = 0, dropped = 0;
    for (const fs::path& file : RealSongFiles()) {
        const std::string name = file.filename().string();
        auto song = RealSong(file);
        ASSERT_TRUE(song->Loaded) << name;
        ASSERT_TRUE(song->HasDictionary);
        ASSERT_TRUE(song->RunValidation(Options{})) << name;
        EXPECT_EQ(song->Log.back(), kDone) << name;
        ExpectInvariants(*song, name);
        // The song opens with its set-up: time signature and tempo at tick 0.
        EXPECT_EQ(song->Events[0].Code(), kMetaTimeSig) << name;
        EXPECT_EQ(song->Events[0][0], 0) << name;
        EXPECT_EQ(song->Events[1].Code(), kMetaTempo) << name;
        EXPECT_EQ(song->Events[1][0], 0) << name;
        // Save, then load into a fresh object: rows and resolution must survive the round trip
        // unchanged.
        ASSERT_TRUE(song->SaveToFile(out.string())) << name;
        TGMidi2 again;
        again.LoadFromFile(out.string());
        ASSERT_TRUE(again.Loaded) << name;
        EXPECT_EQ(Rows(again.Events), Rows(song->Events)) << name;
        EXPECT_EQ(again.Ppqn, song->Ppqn) << name;

        const RowList first = Rows(song->Events);
        // The data of the first two records without their deltas, which a dropped repeat must
        // equal.
        const Row openingMeter(first[0].begin() + 1, first[0].end());
        const Row openingTempo(first[1].begin() + 1, first[1].end());
        ASSERT_TRUE(song->RunValidation(Options{})) << name;
        const RowList second = Rows(song->Events);
        // The second list is the first one without some records, in the same
        // order at the same ticks; each one left out is such a repeat.
        std::size_t j = 0;
        // j walks the second list. tickFirst is the absolute tick in the first list, and
        // tickSecond is the absolute tick of the last matched record in the second. A match needs
        // the same absolute tick and the same data.
        int64_t tickFirst = 0, tickSecond = 0;
        for (const Row& r : first) {
            tickFirst += r[0];
            const Row data(r.begin() + 1, r.end());
            if (j < second.size() && tickSecond + second[j][0] == tickFirst &&
                std::equal(second[j].begin() + 1, second[j].end(), data.begin(), data.end())) {
                tickSecond = tickFirst;
                ++j;
                continue;
            }
            // A record missing from the second list must repeat the opening tempo or meter and lie
            // past tick 0.
            EXPECT_TRUE(data == openingTempo || data == openingMeter) << name << " at " << tickFirst;
            EXPECT_GT(tickFirst, 0) << name;
            ++dropped;
        }
        // Every record of the second list was matched, so the second run added nothing.
        EXPECT_EQ(j, second.size()) << name;
        ASSERT_TRUE(song->RunValidation(Options{})) << name;
        // A third run must leave the second list as it is.
        EXPECT_EQ(Rows(song->Events), second) << name;
        ++songs;
        // Stops after the first song with a failure, so one bad song does not flood the output.
        if (HasFailure()) break;
    }
    fs::remove(out);
    // At least 11 songs, and across all of them at least one dropped repeat, so the walk above was
    // really exercised.
    EXPECT_GT(songs, 10);
    EXPECT_GT(dropped, 0);
}

namespace {
// The smaller songs, for the slower checks.
std::vector<fs::path> SmallRealSongs() {
    std::vector<fs::path> files = RealSongFiles();
    // Sorted by size and cut to five, the smallest, to bound the time of the slower checks.
    std::sort(files.begin(), files.end(),
              [](const fs::path& x, const fs::path& y) { return fs::file_size(x) < fs::file_size(y); });
    files.resize(std::min<std::size_t>(files.size(), 5));
    return files;
}
}  // namespace

TEST(ValidationRealSongs, TheSameAsOneRecordAtATime) {
    if (!fs::is_directory(kRealSongs)) GTEST_SKIP() << "openttd-openmsx is not installed";
    for (const fs::path& file : SmallRealSongs()) {
        // Two separate loads, so the two runs share no state.
        auto fast = RealSong(file), slow = RealSong(file);
        fast->RunValidation(Options{});
        LiteralRunValidation(*slow, Options{});
        ASSERT_EQ(Rows(fast->Events), Rows(slow->Events)) << file.filename();
        ASSERT_EQ(fast->Log, slow->Log) << file.filename();
    }
}

// Each action but the NRPN conversion leaves nothing for a second pass of
// itself to do. (The conversion does not: a data entry LSB after a supported
// RPN keeps no selection in front of it, and a second pass removes it; see
// ValidationNrpn.)
TEST(ValidationRealSongs, ActionsThatSettleInOnePass) {
    if (!fs::is_directory(kRealSongs)) GTEST_SKIP() << "openttd-openmsx is not installed";
    // Each action gets a fresh load and runs twice; the second pass must leave the rows unchanged.
    const std::pair<const char*, void (*)(TGMidi2&)> actions[] = {
        {"notes", [](TGMidi2& s) { s.RemoveUnnecessaryNotes(); }},
        {"controllers", [](TGMidi2& s) { s.RemoveUnnecessaryControllers(); }},
        {"volume", [](TGMidi2& s) { s.VolumeToExpression(); }},
        {"duplicates", [](TGMidi2& s) { s.RemoveDuplicateControllers(); }},
        {"arrange", [](TGMidi2& s) { s.ArrangeInitialControllers(); }},
        {"banks", [](TGMidi2& s) { s.BanksToGm2(); }},
        {"duplicate notes", [](TGMidi2& s) { s.RemoveDuplicateNotes(); }},
        {"gate times", [](TGMidi2& s) { s.CorrectGateTimes(); }},
    };
    for (const fs::path& file : SmallRealSongs()) {
        for (const auto& [name, action] : actions) {
            auto song = RealSong(file);
            action(*song);
            const RowList once = Rows(song->Events);
            action(*song);
            ASSERT_EQ(Rows(song->Events), once) << name << " on " << file.filename();
        }
    }
}

// --- sonaro-cli validate ---

namespace {

void Put(const fs::path& p, const Bytes& b) {
    // Parent folders are created so nested inputs such as sub/b.kar can be written. Binary mode
    // keeps the bytes unchanged.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

RowList Loaded(const fs::path& p) {
    // A default TGMidi2 with no program folder reads the file back as rows.
    TGMidi2 s;
    s.LoadFromFile(p.string());
    return Rows(s.Events);
}

// A small song with work for every action: a soft note, a text event, an
// NRPN, volume before the first note, a repeated controller, a foreign bank,
// a duplicate strike.
Bytes SmallSong() {
    // Events are delta, status, data: text "x", bank 5, volume 90, NRPN 01/21 with data 40, a note
    // of velocity 127, a soft note of velocity 2, key 64 struck twice at tick 10, pan 30 twice,
    // note offs 50 ticks later, then kEnd.
    return Smf(0, 1, 96,
               {sonaro::test::Cat({Bytes{0, 0xFF, 0x01, 0x01, 'x'},
                                   {0, 0xB0, 0, 5},
                                   {0, 0xB0, 7, 90},
                                   {0, 0xB0, 99, 1},
                                   {0, 0xB0, 98, 0x21},
                                   {0, 0xB0, 6, 40},
                                   {0, 0x90, 60, 127},
                                   {0, 0x90, 62, 2},
                                   {10, 0x90, 64, 100},
                                   {0, 0x90, 64, 90},
                                   {0, 0xB0, 10, 30},
                                   {0, 0xB0, 10, 30},
                                   {50, 0x90, 60, 0},
                                   {0, 0x90, 62, 0},
                                   {0, 0x90, 64, 0},
                                   {0, 0x90, 64, 0},
                                   kEnd})});
}

}  // namespace

TEST(ValidationCli, FolderWithSkipAndOnly) {
    const fs::path dir = fs::temp_directory_path() / ("sonaro-validate-clitest-" + std::to_string(getpid()));
    // Removed first, in case an earlier run with the same pid left it behind.
    fs::remove_all(dir);
    Put(dir / "in" / "a.mid", SmallSong());
    Put(dir / "in" / "sub" / "b.kar", SmallSong());
    // A file that is not a song must be neither processed nor copied.
    Put(dir / "in" / "notes.txt", {'x'});

    // A folder input with --out-dir: the .mid and the nested .kar are both processed, "[2/2]"
    // shows the count, and notes.txt is not copied.
    CliRun all = RunCli("validate " + (dir / "in").string() + " --out-dir " + (dir / "all").string());
    EXPECT_EQ(all.status, 0) << all.out << all.err;
    EXPECT_NE(all.out.find("[2/2]"), std::string::npos) << all.out;
    EXPECT_FALSE(fs::exists(dir / "all" / "notes.txt"));
    // The same as the run in this process with the shipped files; the file
    // name gives the sequence name.
    for (const char* name : {"a.mid", "sub/b.kar"}) {
        // Each output must equal an in-process run with the shipped files. Load gets only the file
        // name, since the sequence name is taken from it.
        auto song = Load(SmallSong(), fs::path(name).filename().string());
        song->ProgramFolder = SONARO_DATA_DIR "/";
        song->OpenDictionary();
        VoiceMap instrument;
        instrument.Open(SONARO_DATA_DIR "/");
        song->MakerId = instrument.makerId();
        song->ResetMessage = instrument.resetMessage();
        ASSERT_TRUE(song->RunValidation(Options{}));
        EXPECT_EQ(Loaded(dir / "all" / name), Rows(song->Events)) << name;
    }

    // Only the bank action: bank 5 becomes 121 and nothing else changes.
    CliRun only = RunCli("validate --only 7 " + (dir / "in" / "a.mid").string() + " -o " + (dir / "only.mid").string());
    EXPECT_EQ(only.status, 0) << only.out << only.err;
    RowList expected = Loaded(dir / "in" / "a.mid");
    expected[1] = Cc(0, 0, 0, 121);
    EXPECT_EQ(Loaded(dir / "only.mid"), expected);
    // Skipping the other eight of the nine actions must give the same file as --only 7.
    CliRun skip = RunCli("validate --skip 1,2,3,4,5,6,8,9 " + (dir / "in" / "a.mid").string() + " -o " +
                         (dir / "skip.mid").string());
    EXPECT_EQ(skip.status, 0);
    EXPECT_EQ(Loaded(dir / "skip.mid"), expected);

    // Leaving out the set-up block keeps the song at its place; --verbose shows the log.
    CliRun some =
        RunCli("validate --skip 6 --verbose " + (dir / "in" / "a.mid").string() + " -o " + (dir / "some.mid").string());
    EXPECT_EQ(some.status, 0);
    EXPECT_NE(some.out.find("-----begin-----validation\n"), std::string::npos) << some.out;
    EXPECT_NE(some.out.find("validation SMF was done\n"), std::string::npos) << some.out;
    EXPECT_EQ(some.out.find("Arrangement"), std::string::npos) << some.out;
    fs::remove_all(dir);
}

TEST(ValidationCli, DictionaryAndInstrument) {
    const fs::path dir = fs::temp_directory_path() / ("sonaro-validate-clidict-" + std::to_string(getpid()));
    fs::remove_all(dir);
    Put(dir / "a.mid", SmallSong());
    // A copy of the program in a folder without a dictionary.
    fs::create_directories(dir / "bare");
    // A copy of the binary in a folder with no dictionary exits with status 1 and writes no output
    // file.
    fs::copy_file(SONARO_CLI_PATH, dir / "bare" / "sonaro-cli");
    CliRun bare = RunCli("validate " + (dir / "a.mid").string() + " -o " + (dir / "out.mid").string(),
                         (dir / "bare" / "sonaro-cli").string());
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.out.find("FAILED: no dictionary, without dictionary Validation SMF function will not work!"),
              std::string::npos)
        << bare.out;
    EXPECT_FALSE(fs::exists(dir / "out.mid"));
    // A dictionary value that is not hexadecimal fails the song with its line.
    std::ofstream(dir / "bare" / "slownik.ini") << Dictionary({{7, "QQ"}});
    CliRun bad = RunCli("validate " + (dir / "a.mid").string() + " -o " + (dir / "out.mid").string(),
                        (dir / "bare" / "sonaro-cli").string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("FAILED: validation stopped: the value 'QQ' of [ControlChange] 7"), std::string::npos)
        << bad.out;
    // With a good dictionary and no instrument definition beside the program:
    // GM2 System On opens the song. A named instrument gives its own reset.
    std::ofstream(dir / "bare" / "slownik.ini") << Dictionary();
    CliRun plain = RunCli("validate " + (dir / "a.mid").string() + " -o " + (dir / "plain.mid").string(),
                          (dir / "bare" / "sonaro-cli").string());
    EXPECT_EQ(plain.status, 0) << plain.out;
    const RowList p = Loaded(dir / "plain.mid");
    // Without an instrument definition, GM2 System On appears in the output at delta 10.
    EXPECT_NE(std::find(p.begin(), p.end(), Sx(10, kGm2On)), p.end());
    // An instrument file given with --instrument. Its reset message takes the place of GM2 System
    // On, at the same delta of 10.
    std::ofstream(dir / "korg.idl") << "[MAIN]\nTEST=1\nSYSEKS=42\nRESYSEX=005066048000001247\n";
    CliRun named = RunCli("validate --instrument " + (dir / "korg.idl").string() + " " + (dir / "a.mid").string() +
                              " -o " + (dir / "named.mid").string(),
                          (dir / "bare" / "sonaro-cli").string());
    EXPECT_EQ(named.status, 0) << named.out << named.err;
    const RowList n = Loaded(dir / "named.mid");
    EXPECT_NE(std::find(n.begin(), n.end(), Sx(10, {0x42, 0x30, 0x00, 0x01, 0xF7})), n.end());
    EXPECT_EQ(
        RunCli("validate --instrument " + (dir / "none.idl").string() + " " + (dir / "a.mid").string() + " --in-place")
            .status,
        2);
    fs::remove_all(dir);
}

TEST(ValidationCli, BadOptions) {
    // Each line breaks one rule: 0 and 10 lie outside 1..9, "x" is not a number, --only and --skip
    // are given together, a list is missing or empty, and one line gives no input. a.mid need not
    // exist, since the options fail first.
    const char* bad[] = {"validate a.mid --in-place --skip 0",
                         "validate a.mid --in-place --only 1,x",
                         "validate a.mid --in-place --skip 1,10",
                         "validate a.mid --in-place --only 2 --skip 3",
                         "validate a.mid --in-place --only",
                         "validate a.mid --in-place --skip ''",
                         "validate --skip 1"};
    for (const char* args : bad) EXPECT_EQ(RunCli(args).status, 2) << args;
}
