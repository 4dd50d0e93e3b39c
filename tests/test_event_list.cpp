// The rows of the event list: the five texts of every kind of event, the
// channel filter, finding, and the shared walk against the per-row walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CliRun.h"
#include "EventListRows.h"
#include "IniFile.h"
#include "LiteralEventList.h"
#include "SmfBytes.h"

namespace fs = std::filesystem;
using namespace sonaro;
using namespace sonaro::test;

namespace {

// A function-local static, so GM2.idl is read once and shared by every test that passes its
// address to Rebuild.
const IniFile& Gm2() {
    static const IniFile ini(std::string(SONARO_DATA_DIR) + "/instrdef/GM2.idl");
    return ini;
}

// A meta event as it appears in a file: delta as a variable-length number, FF, the type, the data
// length as a variable-length number, then the data.
Bytes Meta(uint32_t delta, uint8_t type, const Bytes& data) {
    return Cat({Vlq(delta), {0xFF, type}, Vlq(static_cast<uint32_t>(data.size())), data});
}

// Copies the characters as bytes, with no terminator.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// One track with every kind of event the list names, at 96 ticks per quarter
// and 6/8 from bar 1 (a beat of 48 ticks, bars of 288).
Bytes EveryKindSong() {
    // Deltas 48 and 48 put the lyric and marker on beats 2 and 3 of a 6/8 bar, and the 3/4
    // signature at tick 96 sits mid-bar. The bytes 81 40 are the variable-length delta 192,
    // reaching tick 288, the start of bar 2; the 30 after that gives 002:01:030. Note On with
    // velocity 0 shows as Note Off.
    return Smf(0, 1, 96,
               {Cat({Meta(0, 0x03, Text("Song")),
                     Meta(0, 0x00, {0x00, 0x01}),
                     Meta(0, 0x01, Text("Line\rTwo")),
                     Meta(0, 0x02, Text("(C) Ann")),
                     Meta(0, 0x04, Text("Piano")),
                     Meta(0, 0x07, Text("Go")),
                     Meta(0, 0x20, {0x05}),
                     Meta(0, 0x21, {0x00}),
                     Meta(0, 0x51, {0x07, 0xA1, 0x20}),
                     Meta(0, 0x54, {0x60, 0x00, 0x00, 0x00, 0x00}),
                     Meta(0, 0x58, {0x06, 0x03, 0x18, 0x08}),
                     Meta(0, 0x59, {0xF9, 0x00}),
                     Meta(0, 0x59, {0x07, 0x01}),
                     {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                     {0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
                     {0x00, 0xB0, 0x00, 0x79},
                     {0x00, 0xB0, 0x20, 0x01},
                     {0x00, 0xC0, 0x7B},
                     {0x00, 0xB1, 0x20, 0x68},
                     {0x00, 0xB1, 0x07, 0x64},
                     {0x00, 0xB1, 0x03, 0x05},
                     {0x00, 0xB1, 0x00, 0x07},
                     {0x00, 0xC1, 0x00},
                     {0x00, 0x99, 0x00, 0x64},
                     {0x00, 0x99, 0x7F, 0x50},
                     {0x00, 0xA0, 0x3C, 0x20},
                     {0x00, 0xD0, 0x10},
                     {0x00, 0xE0, 0x00, 0x00},
                     {0x00, 0xEF, 0x00, 0x40},
                     Meta(0, 0x7F, {0x42, 0x60, 0x08, 0x00, 0x07, 0x00, 0x00}),
                     Meta(0, 0x7F, {0x42, 0x60, 0x08, 0x18, 0x02, 0x02, 0x00}),
                     Meta(0, 0x7F, {0x00, 0x00, 0x41}),
                     Meta(0, 0x0A, {0x55}),
                     Meta(48, 0x05, Text("la")),
                     Meta(48, 0x06, Text("Verse")),
                     Meta(0, 0x58, {0x03, 0x02, 0x18, 0x08}),
                     {0x81, 0x40, 0x99, 0x00, 0x00},
                     {0x1E, 0x99, 0x7F, 0x00},
                     kEnd})});
}

// The five expected texts of one row, in column order 0 to 4 as Cell reads them; a null event only
// requires some text.
struct Row {
    const char* offset;
    const char* position;
    const char* channel;
    const char* event;
    const char* data;
};

// What the list shows for EveryKindSong, row by row.
const std::vector<Row> kEveryKindRows = {
    {"0", "001:01:000", "", "Sequence Name", "Song"},
    {"0", "001:01:000", "", "Sequence Number", "00 01 "},
    {"0", "001:01:000", "", "Text", "Line\u2022Two"},
    {"0", "001:01:000", "", "Copyright", "(C) Ann"},
    {"0", "001:01:000", "", "Instrument", "Piano"},
    {"0", "001:01:000", "", "Cue Point", "Go"},
    {"0", "001:01:000", "", "MIDI Channel", "05 "},
    {"0", "001:01:000", "", "MIDI Port", "00 "},
    {"0", "001:01:000", "", "Tempo", "120"},
    {"0", "001:01:000", "", "SMTPE Offset", "60 00 00 00 00 "},
    {"0", "001:01:000", "", "Time Signature", "6/8"},
    {"0", "001:01:000", "", "Key Signature", "Cb-dur"},
    {"0", "001:01:000", "", "Key Signature", "A#-mol"},
    {"0", "001:01:000", "", "GM System On", "7E 7F 09 01 F7 "},
    {"0", "001:01:000", "", "Yamaha XG System Exclusive", "43 10 4C 00 00 7E 00 F7 "},
    {"0", "001:01:000", "1", "Bank Select MSB [0]", "GM2 [121]"},
    {"0", "001:01:000", "1", "Bank Select LSB [32]", "Bank [1]"},
    {"0", "001:01:000", "1", "Program Change", "Dog [124]"},
    {"0", "001:01:000", "2", "Bank Select LSB [32]", "Panel [104]"},
    {"0", "001:01:000", "2", "Main Volume     [7]", "value [100]"},
    {"0", "001:01:000", "2", "CC (unknown)    [3]", "value [5]"},
    {"0", "001:01:000", "2", "Bank Select MSB [0]", "Bank [7]"},
    {"0", "001:01:000", "2", "Program Change", "value [1]"},
    {"0", "001:01:000", "10", "Note  On  [C-2]", "veloc [100]"},
    {"0", "001:01:000", "10", "Note  On  [G8]", "veloc [80]"},
    {"0", "001:01:000", "1", "Poli After  [C3]", "value [32]"},
    {"0", "001:01:000", "1", "Channel After", "value [16]"},
    {"0", "001:01:000", "1", "Pitch Bend", "value [-8192]"},
    {"0", "001:01:000", "16", "Pitch Bend", "value [0]"},
    {"0", "001:01:000", "", "Specyfic sequencer-Meta Event", "C Maj/G"},
    {"0", "001:01:000", "", "Specyfic sequencer-Meta Event", "D*"},
    {"0", "001:01:000", "", "Specyfic sequencer-Meta Event", "00 00 41 "},
    {"0", "001:01:000", "", nullptr, "55 "},  // a text of the string table
    {"48", "001:02:000", "", "Lyric", "la"},
    {"48", "001:03:000", "", "Marker", "Verse"},
    {"0", "001:03:000", "", "Time Signature", "3/4*"},
    {"192", "002:01:000", "10", "Note  Off [C-2]", "veloc [0]"},
    {"30", "002:01:030", "10", "Note  Off [G8]", "veloc [0]"},
    {"0", "002:01:030", "", "End of Track", ""},
};

// The row count is asserted first, so a short list stops before Cell is read past its end;
// SCOPED_TRACE labels each failure with its row.
void ExpectRows(const TEventListRows& rows, const std::vector<Row>& want) {
    ASSERT_EQ(rows.RowCount(), static_cast<int>(want.size()));
    for (std::size_t r = 0; r < want.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const int row = static_cast<int>(r);
        EXPECT_EQ(rows.Cell(row, 0), want[r].offset);
        EXPECT_EQ(rows.Cell(row, 1), want[r].position);
        EXPECT_EQ(rows.Cell(row, 2), want[r].channel);
        // Unknown kinds carry a text of the string table: only its presence is checked.
        if (want[r].event) {
            EXPECT_EQ(rows.Cell(row, 3), want[r].event);
        } else {
            EXPECT_FALSE(rows.Cell(row, 3).empty());
        }
        EXPECT_EQ(rows.Cell(row, 4), want[r].data);
    }
}

}  // namespace

TEST(EventListRows, EveryKindOfEventShowsItsFiveTexts) {
    auto song = Load(EveryKindSong());
    ASSERT_TRUE(song->Loaded);
    TEventListRows rows;
    // Mask 0xFFFF shows all sixteen channels.
    rows.Rebuild(*song, 0xFFFF, &Gm2());
    ExpectRows(rows, kEveryKindRows);
}

TEST(EventListRows, HeaderTexts) {
    const char* const fixed[] = {"Offset", "M:B:T"};
    // Columns 0 and 1 have fixed headings; 2 to 4 only need some text, and column 5 is outside the
    // list, so it gives an empty string.
    for (int c = 0; c < 2; ++c) EXPECT_EQ(TEventListRows::HeaderText(c, 2000), fixed[c]);
    for (int c = 2; c < 5; ++c) EXPECT_FALSE(TEventListRows::HeaderText(c, 2000).empty()) << c;
    EXPECT_EQ(TEventListRows::HeaderText(5, 2000), "");
}

TEST(EventListRows, WithoutAMapVoicesAndBanksTakeTheirDefaults) {
    // Channel 4 selects bank 121 and program 0 with no voice map: the bank shows without its name,
    // and the program shows one-based as 1, just as program 123 shows as "Dog [124]" above.
    auto song = SongOf({{0, kControl + 3, 0, 121}, {0, kProgram + 3, 0}, {0, kEndOfTrack, 0}});
    TEventListRows rows;
    rows.Rebuild(*song, 0xFFFF, nullptr);
    EXPECT_EQ(rows.Cell(0, 4), "Bank [121]");
    EXPECT_EQ(rows.Cell(1, 4), "value [1]");
}

TEST(EventListRows, ChannelFilterHidesOnlyChannelMessages) {
    auto song = Load(EveryKindSong());
    TEventListRows rows;
    // Clearing bit 9 hides channel 10; meta and system exclusive rows carry no channel and stay.
    rows.Rebuild(*song, 0xFFFF & ~(1u << 9), &Gm2());
    std::vector<Row> want;
    for (const Row& r : kEveryKindRows)
        if (std::string(r.channel) != "10") want.push_back(r);
    ExpectRows(rows, want);
    // The fast row index has to equal the one from the plain reference walk.
    EXPECT_EQ(rows.RowIndex, LiteralRowIndex(*song, 0xFFFF & ~(1u << 9)));
    // The first drum note is event 23: hidden, so no row shows it.
    EXPECT_EQ(rows.RowOfEvent(23), -1);
    // Events 23 and 24 are both hidden drum notes, so event 25 moves up two rows to row 23.
    EXPECT_EQ(rows.RowOfEvent(25), 23);

    // Mask 0 hides every channel message, so only rows with an empty channel cell remain.
    rows.Rebuild(*song, 0, &Gm2());
    for (int r = 0; r < rows.RowCount(); ++r) EXPECT_EQ(rows.Cell(r, 2), "") << r;
}

TEST(EventListRows, NoSongNoRows) {
    // A default-built song has nothing loaded: no rows, empty cells out of range, and no match.
    TGMidi2 song;
    TEventListRows rows;
    rows.Rebuild(song, 0xFFFF, &Gm2());
    EXPECT_EQ(rows.RowCount(), 0);
    EXPECT_EQ(rows.Cell(0, 0), "");
    EXPECT_EQ(rows.FindNext(-1, 0, 0xFFFF), -1);
}

// FindNext searches the rows after the given one (-1 starts at the top) for an event code inside
// the inclusive range, and returns -1 when it passes the end.
TEST(EventListRows, FindTakesTheFirstMatchBelowAndDoesNotWrap) {
    auto song = Load(EveryKindSong());
    TEventListRows rows;
    rows.Rebuild(*song, 0xFFFF, &Gm2());
    // Each entry of the type box finds a row of its kind, first from the top.
    const char* const firstEvent[] = {"Note  On  [C-2]", "Poli After  [C3]", "Bank Select MSB [0]",
                                      "Program Change",  "Channel After",    "Pitch Bend",
                                      "GM System On",    "Sequence Number",  "Text",
                                      "Copyright",       "Sequence Name",    "Instrument",
                                      "Lyric",           "Marker",           "Cue Point",
                                      "Tempo",           "SMTPE Offset",     "Time Signature",
                                      "Key Signature"};
    // The expected texts follow EventKinds order, so the two lists must have the same length.
    ASSERT_EQ(EventKinds().size(), std::size(firstEvent));
    for (std::size_t k = 0; k < EventKinds().size(); ++k) {
        const TEventKind& kind = EventKinds()[k];
        EXPECT_EQ(rows.Cell(rows.FindNext(-1, kind.codeLow, kind.codeHigh), 3), firstEvent[k]) << kind.name;
    }
    const TEventKind& program = EventKinds()[3];
    EXPECT_STREQ(program.name, "Program Change");
    const int first = rows.FindNext(-1, program.codeLow, program.codeHigh);
    // The song has two program changes, on channels 1 and 2; searching from the first finds the
    // second, and searching from the second finds nothing.
    const int second = rows.FindNext(first, program.codeLow, program.codeHigh);
    EXPECT_EQ(rows.Cell(second, 2), "2");
    EXPECT_EQ(rows.FindNext(second, program.codeLow, program.codeHigh), -1);
    // From the last row nothing is found, though every kind lies above.
    EXPECT_EQ(rows.FindNext(rows.RowCount() - 1, 0, 0xFFFF), -1);
    // The full code counts: channel 10 notes only.
    EXPECT_EQ(rows.Cell(rows.FindNext(-1, 0x99, 0x99), 2), "10");
}

TEST(EventListRows, TextsInTheChosenCodePage) {
    // "śl" then a carriage return: the bytes of Windows-1250.
    auto song = SongOf({{0, kMetaLyric, 4, 0x9C, 'l', 13, 'a'}, {0, kEndOfTrack, 0}});
    struct Case {
        TCodePage page;
        const char* text;
    } cases[] = {{TCodePage::Windows1250, "\u015Bl\u2022a"},
                 {TCodePage::Iso8859_2, "\u009Cl\u2022a"},
                 {TCodePage::Windows1252, "\u0153l\u2022a"},
                 {TCodePage::Utf8, "\uFFFDl\u2022a"}};
    TEventListRows rows;
    for (const Case& c : cases) {
        rows.Rebuild(*song, 0xFFFF, nullptr, c.page);
        EXPECT_EQ(rows.Cell(0, 4), c.text) << static_cast<int>(c.page);
    }
    // C5 9B is valid UTF-8 for ś, so it decodes to one character.
    song->Events[0] = {0, kMetaLyric, 3, 0xC5, 0x9B, 'l'};
    rows.Rebuild(*song, 0xFFFF, nullptr, TCodePage::Utf8);
    EXPECT_EQ(rows.Cell(0, 4), "\u015Bl");
}

TEST(EventListRows, OddAndDamagedRecordsStillGiveTexts) {
    // Each record is short, out of range or unknown, and Rebuild still has to give five texts for
    // each without reading past the record.
    auto song = SongOf({
        {0, kMetaTempo, 3, 0, 0, 0},          // 0: a tempo of 0 microseconds
        {0, kMetaTempo, 3, 7},                // 1: a tempo holding one byte of three
        {0, kNoteOn, 60},                     // 2: a note without velocity
        {0, 0x85, 60, 0},                     // 3: a code the list does not know
        {0, 0xF5},                            // 4: a bare code
        {0, kSysEx, 10, 0x43},                // 5: a message claiming ten bytes, holding one
        {0, kMetaTimeSig, 4, 4, 200, 24, 8},  // 6: a beat of no ticks
        {0, kMetaTimeSig, 4, 0, 2, 24, 8},    // 7: a bar of no beats
        {0, kMetaTimeSig},                    // 8: nothing at all
        {0, 0xFF59, 2, 100, 0},               // 9: no such key
        {0, 0xFF59, 2, 8, 1},                 // 10: past the end of the sharps
        {0, kMetaLyric, -4, 'x'},             // 11: a negative length
        {0, 0xFF99, 2, 1, 2},                 // 12: a meta type above the list's
        {1920, kNoteOn, 60, 0},               // 13: a bar later in 4/4
        {0, kEndOfTrack, 0},
    });
    TEventListRows rows;
    rows.Rebuild(*song, 0xFFFF, &Gm2());
    // The texts expected for these records: unparsed data comes out as hex bytes, a denominator
    // power that makes no sense is printed raw after ^, and Note On with velocity 0 at tick 1920
    // shows as Note Off.
    const std::vector<Row> want = {
        {"0", "001:01:000", "", "Tempo", "0"},
        {"0", "001:01:000", "", "Tempo", "07 "},
        {"0", "001:01:000", "1", nullptr, "3C "},
        {"0", "001:01:000", "", nullptr, ""},
        {"0", "001:01:000", "", nullptr, ""},
        {"0", "001:01:000", "", "System Exclusive of Yamaha", "43 "},
        {"0", "001:01:000", "", "Time Signature", "4/2^200"},
        {"0", "001:01:000", "", "Time Signature", "0/4"},
        {"0", "001:01:000", "", "Time Signature", ""},
        {"0", "001:01:000", "", "Key Signature", "64 00 "},
        {"0", "001:01:000", "", "Key Signature", "08 01 "},
        {"0", "001:01:000", "", "Lyric", ""},
        {"0", "001:01:000", "", nullptr, "01 02 "},
        {"1920", "002:01:000", "1", "Note  Off [C3]", "veloc [0]"},
        {"0", "002:01:000", "", "End of Track", ""},
    };
    ExpectRows(rows, want);
    // Cells outside the list, and rows whose event is gone since the rebuild.
    EXPECT_EQ(rows.Cell(-1, 0), "");
    EXPECT_EQ(rows.Cell(0, 5), "");
    EXPECT_EQ(rows.Cell(rows.RowCount(), 0), "");
    // The song shrinks to two events after the rebuild; rows pointing past the end give empty
    // cells, and FindNext skips them, so the system exclusive event is no longer found.
    song->Events.resize(2);
    EXPECT_EQ(rows.Cell(5, 3), "");
    EXPECT_EQ(rows.FindNext(-1, kSysEx, kSysEx), -1);
}

TEST(EventListRows, ZeroTicksPerQuarterCountsTicksInBarOne) {
    // With 0 ticks per quarter a bar has no length, so the signature counts as off the bar line
    // and every tick stays in bar 1, beat 1: tick 100 gives 001:01:100.
    auto song = SongOf({{0, kMetaTimeSig, 4, 3, 2, 24, 8}, {100, kNoteOn, 60, 1}, {0, kEndOfTrack, 0}}, 0);
    TEventListRows rows;
    rows.Rebuild(*song, 0xFFFF, nullptr);
    EXPECT_EQ(rows.Cell(0, 4), "3/4*");
    EXPECT_EQ(rows.Cell(1, 1), "001:01:100");
}

TEST(EventListNames, Controllers) {
    struct Case {
        int number;
        const char* name;
    } cases[] = {{0, "Bank Select MSB [0]"},   {10, "Panorama       [10]"},  {120, "All Sound Off [120]"},
                 {3, "CC (unknown)    [3]"},   {12, "Effect Control1 [12]"}, {121, "Reset AllCtrl. [121]"},
                 {127, "Poly Mode On  [127]"}, {200, "CC (unknown)  [200]"}};
    // Names are padded to a fixed width; numbers with no name, 200 among them, fall back to "CC
    // (unknown)".
    for (const Case& c : cases) EXPECT_EQ(ControllerName(c.number), c.name) << c.number;
}

TEST(EventListNames, KeySignatures) {
    struct Case {
        int key, mode;
        const char* name;
    } cases[] = {{0, 0, "C-dur"},    {0, 1, "A-mol"},  {2, 0, "D-dur"},  {255, 0, "F-dur"}, {253, 1, "C-mol"},
                 {249, 0, "Cb-dur"}, {7, 1, "A#-mol"}, {7, 0, "C#-dur"}, {-1, 0, "F-dur"},  {252, 7, "F-mol"},
                 {8, 1, ""},         {100, 0, ""},     {248, 0, ""},     {256, 0, ""}};
    // The key is read as a signed byte, so 255 and -1 both mean one flat (F) and 249 means seven
    // flats. Any nonzero mode, 7 included, gives minor. Beyond seven either way, or at 256, the
    // name is empty.
    for (const Case& c : cases) EXPECT_EQ(KeySignatureName(c.key, c.mode), c.name) << c.key << " " << c.mode;
}

TEST(EventListNames, Chords) {
    // A chord record: a sequencer meta of length 7 with the three fixed bytes 42 60 08, then the
    // type, bass, root and a zero.
    auto chord = [](int32_t type, int32_t bass, int32_t root) {
        return TEventTab{0, kMetaSequencer, 7, 0x42, 0x60, 0x08, type, bass, root, 0};
    };
    EXPECT_EQ(ChordName(chord(0, 7, 0)), "C Maj/G");
    EXPECT_EQ(ChordName(chord(9, 9, 9)), "A min7");
    EXPECT_EQ(ChordName(chord(23, 11, 11)), "B dim7");
    // Type 24 and above has no name and shows as "*"; a bass or root above 11 shows as "*", and a
    // bass equal to the root adds no slash.
    EXPECT_EQ(ChordName(chord(24, 0, 0)), "C*");
    EXPECT_EQ(ChordName(chord(31, 14, 2)), "D*/*");
    EXPECT_EQ(ChordName(chord(0x20 + 1, 0x10, 0)), "C Maj6");  // only the low bits count
    // A different third byte or a length of 6 makes the record something other than a chord.
    EXPECT_FALSE(IsChordEvent(TEventTab{0, kMetaSequencer, 7, 0x42, 0x60, 0x09, 0, 0, 0, 0}));
    EXPECT_FALSE(IsChordEvent(TEventTab{0, kMetaSequencer, 6, 0x42, 0x60, 0x08, 0, 0, 0}));
    EXPECT_EQ(ChordName(TEventTab{0, kMetaSequencer, 7, 0x42}), "");
}

TEST(EventListNames, SystemExclusive) {
    // Builds a system exclusive record as the length followed by the bytes.
    auto sysex = [](std::vector<int32_t> bytes) {
        TEventTab e{0, kSysEx, static_cast<int32_t>(bytes.size())};
        for (int32_t b : bytes) e.push_back(b);
        return e;
    };
    // A tuning message of 20 bytes: a seven-byte header, filler up to 19 bytes, then F7.
    std::vector<int32_t> tuning = {0x7E, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F};
    tuning.resize(19, 0x40);
    tuning.push_back(0xF7);
    std::vector<int32_t> reverb(14, 0x01), chorus(20, 0x01);
    reverb[0] = chorus[0] = 0x7F;
    struct Case {
        std::vector<int32_t> bytes;
        const char* name;
    } cases[] = {
        {{0x43, 0x10, 0xF7}, "System Exclusive"},
        {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, "Yamaha XG System Exclusive"},
        {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0xF7}, "System Exclusive of Yamaha"},
        {{0x43, 0x73, 0x01, 0x51, 0xF7}, "Yamaha Clavinova Compliance"},
        {{0x43, 0x76, 0x1A, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7}, "System Exclusive of Yamaha"},
        {{0x41, 0x10, 0x42, 0x12, 0xF7}, "System Exclusive of Roland"},
        {{0x42, 0x30, 0x7A, 0x41, 0xF7}, "System Exclusive of Korg"},
        {{0x7E, 0x7F, 0x09, 0x01, 0xF7}, "GM System On"},
        {{0x7E, 0x7F, 0x09, 0x02, 0xF7}, "GM System Off"},
        {{0x7E, 0x7F, 0x09, 0x03, 0xF7}, "GM2 System On"},
        {{0x7E, 0x7F, 0x09, 0x03, 0x00, 0xF7}, "Universal Non Real Time Messages"},
        {tuning, "Universal Scale/Octave Tuning"},
        {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}, "Universal Master Volume"},
        {{0x7F, 0x7F, 0x04, 0x03, 0x00, 0x40, 0xF7}, "Universal Master Fine Tune"},
        {{0x7F, 0x7F, 0x04, 0x04, 0x00, 0x40, 0xF7}, "Universal Master Coarse Tune"},
        {reverb, "Universal Global Reverb"},
        {chorus, "Universal Global Chorus"},
        {{0x7F, 0x7F, 0x04, 0x02, 0xF7}, "Universal Real Time Messages"},
        {{0x00, 0x20, 0x33, 0x01, 0xF7}, "System Exclusive"},
    };
    for (const Case& c : cases) EXPECT_EQ(SysexName(sysex(c.bytes)), c.name) << c.bytes.size();
}

TEST(EventListRandom, SharedWalkMatchesTheWalkOfEachRow) {
    // A fixed seed keeps each round the same from run to run.
    std::mt19937 rng(5150);
    const int ppqns[] = {96, 480, 120, 24};
    for (int round = 0; round < 60; ++round) {
        const int ppqn = ppqns[round % 4];
        // Every tenth round uses a longer song; the ticks per quarter cycle through four values.
        auto song = SongOf(RandomListSong(rng, ppqn, round % 10 == 0 ? 600 : 80), static_cast<uint16_t>(ppqn));
        // One round in three shows every channel; the rest use a random mask.
        const uint16_t mask = round % 3 == 0 ? 0xFFFF : static_cast<uint16_t>(rng());
        TEventListRows rows;
        rows.Rebuild(*song, mask, &Gm2());
        // Once the row choice agrees with the reference, each row's position, the off-bar star of
        // time signatures and the voice texts are checked against the reference computed for that
        // event alone.
        ASSERT_EQ(rows.RowIndex, LiteralRowIndex(*song, mask)) << round;
        for (int r = 0; r < rows.RowCount(); ++r) {
            const auto e = static_cast<std::size_t>(rows.RowIndex[static_cast<std::size_t>(r)]);
            const TEventTab& ev = song->Events[e];
            const LiteralPlace place = LiteralPosition(*song, e);
            ASSERT_EQ(rows.Cell(r, 1), place.position) << "round " << round << " row " << r;
            if (ev[1] == kMetaTimeSig) {
                const std::string data = rows.Cell(r, 4);
                ASSERT_EQ(!data.empty() && data.back() == '*', place.offBar) << "round " << round << " row " << r;
            }
            if ((ev[1] & 0xF0) == kProgram) {
                ASSERT_EQ(rows.Cell(r, 4), LiteralVoice(*song, e, Gm2())) << "round " << round << " row " << r;
            }
        }
    }
}

class EventListCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart; TearDown removes the folder with everything in
        // it.
        dir = fs::temp_directory_path() / ("sonaro-listcli-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the bytes as a file in the folder and returns its path for the command line.
    std::string Put(const std::string& name, const Bytes& data) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return (dir / name).string();
    }
    fs::path dir;
};

TEST_F(EventListCli, PrintsEveryRowAsTabbedTexts) {
    // The lyric holds byte 9C, a line feed and a tab.
    const std::string f = Put("l.mid", Smf(0, 1, 96,
                                           {Cat({Meta(0, 0x05, {0x9C, 'x', '\n', '\t'}),
                                                 {0x00, 0xB0, 0x00, 0x79},
                                                 {0x00, 0xC0, 0x00},
                                                 {0x60, 0x99, 0x24, 0x64},
                                                 kEnd})}));
    // The tool prints one line per row, with the five cells separated by tabs.
    CliRun r = RunCli("list " + f);
    EXPECT_EQ(r.status, 0) << r.err;
    // Line feed and tab inside a text come out as their control pictures.
    EXPECT_EQ(r.out,
              "0\t001:01:000\t\tLyric\t\u015Bx\u240A\u2409\n"
              "0\t001:01:000\t1\tBank Select MSB [0]\tGM2 [121]\n"
              "0\t001:01:000\t1\tProgram Change\tAcoustic Grand Piano [1]\n"
              "96\t001:02:000\t10\tNote  On  [C1]\tveloc [100]\n"
              "0\t001:02:000\t\tEnd of Track\t\n");
    // Code page 28592 selects ISO-8859-2, so 9C stays a C1 control.
    CliRun iso = RunCli("list --codepage 28592 " + f);
    EXPECT_EQ(iso.out.substr(0, iso.out.find('\n')), "0\t001:01:000\t\tLyric\t\u009Cx\u240A\u2409");
}

TEST_F(EventListCli, RefusesUnknownCodePagesAndUnreadableFiles) {
    const std::string f = Put("l.mid", Smf(0, 1, 96, {kEnd}));
    // Usage errors end with status 2: an unsupported or non-numeric code page, no file, or two
    // files.
    EXPECT_EQ(RunCli("list --codepage 1253 " + f).status, 2);
    EXPECT_EQ(RunCli("list --codepage x " + f).status, 2);
    EXPECT_EQ(RunCli("list").status, 2);
    EXPECT_EQ(RunCli("list " + f + " " + f).status, 2);
    CliRun missing = RunCli("list " + (dir / "none.mid").string());
    // A file that cannot be read ends with status 1, prints nothing to standard output and reports
    // the error on standard error.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("no access to the file"), std::string::npos);
}
