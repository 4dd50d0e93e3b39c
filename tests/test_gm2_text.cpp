/*
 * Tests the song's text tools (turning text events into lyrics, removing diacritics, lyric
 * formatting, joining the lyric text) and the sonaro-cli commands built on them. Records are built
 * as TEventTab element lists, wrapped into a song by SongOf and compared as plain rows through
 * Rows. Lyric formatting is also checked against the LiteralFormatLyrics reference on random songs
 * and on real files, which are then saved and loaded back. The CLI tests write standard MIDI file
 * bytes into a per-process temporary folder, run the tool, and check its exit status, stdout and
 * stderr.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "CliRun.h"
#include "LiteralText.h"
#include "OpenSong.h"
#include "SmfBytes.h"
#include "SongRecords.h"

using namespace sonaro;
using namespace sonaro::test;
namespace fs = std::filesystem;

namespace {

using R = std::vector<std::vector<int32_t>>;

// Lays a meta record out as delta, code, length element, then one element per data byte, so its
// size is 3 plus the length element. Bytes go through unsigned char so code-page letters land at
// 128 to 255 instead of turning negative.
TEventTab Meta(int d, int32_t code, const std::string& bytes) {
    TEventTab e{d, code, static_cast<int32_t>(bytes.size())};
    for (unsigned char c : bytes) e.push_back(c);
    return e;
}
// Lyric, Text and Marker differ only in the meta code passed on to Meta.
TEventTab Lyric(int d, const std::string& s) {
    return Meta(d, kMetaLyric, s);
}
TEventTab Text(int d, const std::string& s) {
    return Meta(d, kMetaText, s);
}
TEventTab Marker(int d, const std::string& s) {
    return Meta(d, kMetaMarker, s);
}
// An End of Track record carries no data and has a length element of 0; its delta defaults to 0.
TEventTab Eot(int d = 0) {
    return {d, kEndOfTrack, 0};
}

// Each tool first appends this 38-hyphen separator to the song log and then its own line, which is
// what the Log expectations below compare against.
const std::string kHyphens(38, '-');
const std::string kTextLine = "were changed TEXT to LYRIC events";
const std::string kDiacriticsLine = "were removed diacritics chars";
const std::string kFormatLine = "'Lyric formatting' was done";

// The list invariants every tool keeps.
void ExpectValidList(const std::vector<TEventTab>& ev, const std::string& what) {
    // ASSERT stops the helper here, so the loop never runs on an empty list.
    ASSERT_FALSE(ev.empty()) << what;
    // Counts End of Track records: exactly one must exist, and it must be the last record.
    int ends = 0;
    for (const TEventTab& e : ev) {
        ends += e.Code() == kEndOfTrack;
        EXPECT_GE(e[0], 0) << what;
        if (IsMetaCode(e.Code())) {
            // The sum is done in 64 bits so a corrupt length element near INT32_MAX cannot
            // overflow before the comparison.
            EXPECT_EQ(static_cast<int64_t>(e.size()), 3 + int64_t{e[2]}) << what;
        }
    }
    EXPECT_EQ(ends, 1) << what;
    EXPECT_EQ(ev.back().Code(), kEndOfTrack) << what;
}

// One table row: a label for failure messages, the records fed to a tool, and the records expected
// afterwards.
struct Case {
    const char* what;
    std::vector<TEventTab> before, after;
};

}  // namespace

// --- text to lyric ---

TEST(TextToLyric, TurnsTextEventsIntoLyricsWithLineBreaks) {
    // Slashes and backslashes become carriage returns only in text events that are turned into
    // lyrics. Existing lyrics, markers and other meta types are left alone. A text whose first
    // byte is '@' stays a text, but " @home" has a leading space and is converted. A text that is
    // the final record is not touched.
    const Case cases[] = {
        {"slash and final backslash", {Text(0, "Hello/World\\"), Eot()}, {Lyric(0, "Hello\rWorld\r"), Eot()}},
        {"existing lyrics and other texts stay",
         {Lyric(0, "a/b\\"), Text(10, "c/"), Marker(0, "m/"), Meta(0, 0xFF03, "n\\"), On(0, 60), Eot(5)},
         {Lyric(0, "a/b\\"), Lyric(10, "c\r"), Marker(0, "m/"), Meta(0, 0xFF03, "n\\"), On(0, 60), Eot(5)}},
        {"an empty text", {Text(3, ""), Text(0, "\\\\"), Eot()}, {Lyric(3, ""), Lyric(0, "\r\r"), Eot()}},
        {"no text events", {On(0, 60), Off(96, 60), Eot()}, {On(0, 60), Off(96, 60), Eot()}},
        {"the last record is not visited", {Text(0, "a/")}, {Text(0, "a/")}},
        {".kar header tags stay texts",
         {Text(0, "@KMIDI KARAOKE FILE"), Text(0, "@TTwinkle/Twinkle"), Text(0, "\\Twin"), Text(0, " @home"), Eot()},
         {Text(0, "@KMIDI KARAOKE FILE"), Text(0, "@TTwinkle/Twinkle"), Lyric(0, "\rTwin"), Lyric(0, " @home"), Eot()}},
    };
    for (const Case& c : cases) {
        auto song = SongOf(c.before);
        song->TextToLyric();
        EXPECT_EQ(Rows(song->Events), Rows(c.after)) << c.what;
        // The text line is logged even when no record changed, as the "no text events" row shows.
        EXPECT_EQ(song->Log, (std::vector<std::string>{kHyphens, kTextLine})) << c.what;
    }
}

// With Loaded false, none of the three tools touches the records and only the separator reaches
// the log, so the separator is written before the loaded check is made.
TEST(TextTools, DoNothingOnASongNotLoaded) {
    const std::vector<TEventTab> records = {Text(0, "a/"), Lyric(0, "/\xB3"), Marker(0, "\xA3"), Eot()};
    auto song = SongOf(records);
    song->Loaded = false;
    song->TextToLyric();
    song->RemoveDiacritics();
    song->FormatLyrics(2);
    EXPECT_EQ(Rows(song->Events), Rows(records));
    EXPECT_EQ(song->Log, std::vector<std::string>{kHyphens});
    EXPECT_EQ(song->LyricText(), "");
}

// --- diacritics ---

TEST(TextDiacritics, PlainLettersInEveryTextLikeEvent) {
    // Only meta types FF01 to FF07 lose their diacritics; type FF00, types above FF07 and SysEx
    // data keep their bytes. Bytes that have no plain letter in the table stay as they are. As
    // with the other tools, the last record of the list is skipped.
    const Case cases[] = {
        {"Lodz in a marker, the multiplication sign stays",
         {Marker(0, "\xA3\xF3\x64\x9F\xD7\xF7"), Eot()},
         {Marker(0, "Lodz\xD7\xF7"), Eot()}},
        {"types 1 to 7 change, the others do not",
         {Meta(0, 0xFF00, "\xB9"), Meta(0, 0xFF01, "\xB9"), Meta(0, 0xFF02, "\xE6"), Meta(0, 0xFF03, "\xEA"),
          Meta(0, 0xFF04, "\xB3"), Meta(0, 0xFF05, "\xF1"), Meta(0, 0xFF06, "\x9C"), Meta(0, 0xFF07, "\xBF"),
          Meta(0, 0xFF08, "\xB9"), Meta(0, 0xFF7F, "\xB9"), TEventTab{0, kSysEx, 2, 0xB9, 0xF7}, Eot()},
         {Meta(0, 0xFF00, "\xB9"), Meta(0, 0xFF01, "a"), Meta(0, 0xFF02, "c"), Meta(0, 0xFF03, "e"),
          Meta(0, 0xFF04, "l"), Meta(0, 0xFF05, "n"), Meta(0, 0xFF06, "s"), Meta(0, 0xFF07, "z"),
          Meta(0, 0xFF08, "\xB9"), Meta(0, 0xFF7F, "\xB9"), TEventTab{0, kSysEx, 2, 0xB9, 0xF7}, Eot()}},
        {"sharp s and micro sign", {Lyric(0, "\xDF\xB5"), Eot()}, {Lyric(0, "Bu"), Eot()}},
        {"the last record is not visited", {Eot(), Marker(0, "\xA3")}, {Eot(), Marker(0, "\xA3")}},
    };
    for (const Case& c : cases) {
        auto song = SongOf(c.before);
        song->RemoveDiacritics();
        EXPECT_EQ(Rows(song->Events), Rows(c.after)) << c.what;
        EXPECT_EQ(song->Log, (std::vector<std::string>{kHyphens, kDiacriticsLine})) << c.what;
    }
}

// Sends all 256 byte values through RemoveDiacritics at once, then checks PlainLetter byte by byte
// against the same table.
TEST(TextDiacritics, EveryByteOfTheTable) {
    // The table by plain letter; every other byte stays.
    const std::pair<char, const char*> table[] = {{'A', "\xA5\xC1\xC2\xC3\xC4"},
                                                  {'a', "\xB9\xE1\xE2\xE3\xE4"},
                                                  {'B', "\xDF"},
                                                  {'C', "\xC6\xC7\xC8"},
                                                  {'c', "\xE6\xE7\xE8"},
                                                  {'D', "\xCF\xD0"},
                                                  {'d', "\xEF\xF0"},
                                                  {'E', "\xC9\xCA\xCB\xCC"},
                                                  {'e', "\xE9\xEA\xEB\xEC"},
                                                  {'I', "\xCD\xCE"},
                                                  {'i', "\xED\xEE"},
                                                  {'L', "\xA3\xBC\xC5"},
                                                  {'l', "\xB3\xBE\xE5"},
                                                  {'N', "\xD1\xD2"},
                                                  {'n', "\xF1\xF2"},
                                                  {'O', "\xD3\xD4\xD5\xD6"},
                                                  {'o', "\xF3\xF4\xF5\xF6"},
                                                  {'R', "\xC0\xD8"},
                                                  {'r', "\xE0\xF8"},
                                                  {'S', "\x8A\x8C\xAA"},
                                                  {'s', "\x9A\x9C\xBA"},
                                                  {'T', "\x8D\xDE"},
                                                  {'t', "\x9D\xFE"},
                                                  {'U', "\xD9\xDA\xDB\xDC"},
                                                  {'u', "\xB5\xF9\xFA\xFB\xFC"},
                                                  {'Y', "\xDD"},
                                                  {'y', "\xFD"},
                                                  {'Z', "\x8E\x8F\xAF"},
                                                  {'z', "\x9E\x9F\xBF"}};
    // all holds bytes 0 to 255 in order, so a byte's value is also its index in expected.
    std::string all, expected;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    expected = all;
    int entries = 0;
    // Each table byte overwrites its own slot in expected with its plain letter; entries counts
    // them.
    for (const auto& [plain, bytes] : table)
        for (const char* p = bytes; *p; ++p, ++entries) expected[static_cast<unsigned char>(*p)] = plain;
    // A fixed count guards the table against a dropped or duplicated byte.
    ASSERT_EQ(entries, 82);
    auto song = SongOf({Text(0, all), Eot()});
    song->RemoveDiacritics();
    EXPECT_EQ(Rows(song->Events), Rows({Text(0, expected), Eot()}));
    for (int b = 0; b < 256; ++b) {
        // PlainLetter returns 0 for a byte that stays, so the byte itself is what is expected
        // then.
        const auto plain = TGMidi2::PlainLetter(static_cast<uint8_t>(b));
        EXPECT_EQ(plain ? static_cast<char>(plain) : static_cast<char>(b), expected[b]) << b;
    }
}

// --- lyric formatting ---

TEST(TextFormatLyrics, LineBreaksMoveToTheEndOfTheLine) {
    // Line marks ('/', '\n' and '\r') at the start of a lyric move to the end of the previous
    // lyric as one '\r' each, and marks elsewhere become '\r'. A lyric left empty is deleted and
    // its delta is added to the next record: in the "in a row" row, the Off delta becomes 5+6+7+8
    // = 26. The first lyric has no lyric before it, so its leading marks are dropped. When deleted
    // lyrics come right before the End of Track, the End of Track gets delta 0 rather than the sum
    // (7+3+12), so the song ends at the note on.
    const Case cases[] = {
        {"a line break at the start of a syllable",
         {Lyric(0, "Hap"), Lyric(10, "py"), Lyric(10, "/birth"), Lyric(10, "day"), Eot()},
         {Lyric(0, "Hap"), Lyric(10, "py\r"), Lyric(10, "birth"), Lyric(10, "day"), Eot()}},
        {"a lyric of only a mark goes, the next record keeps its time",
         {Lyric(0, "la"), Lyric(20, "/"), On(30, 60), Eot()},
         {Lyric(0, "la\r"), On(50, 60), Eot()}},
        {"two marks, over a marker that gets none",
         {Lyric(0, "a"), Marker(5, "M"), Lyric(5, "//x"), Lyric(5, "\n/y"), Lyric(0, "\r\nz"), Eot()},
         {Lyric(0, "a\r\r"), Marker(5, "M"), Lyric(5, "x\r\r"), Lyric(5, "y\r\r"), Lyric(0, "z"), Eot()}},
        {"the first lyric loses its mark",
         {Marker(0, "/"), Lyric(3, "/x"), Lyric(0, "y"), Eot()},
         {Marker(0, "/"), Lyric(3, "x"), Lyric(0, "y"), Eot()}},
        {"the first lyric of only marks goes", {Lyric(4, "\n/"), Lyric(4, "x"), Eot()}, {Lyric(8, "x"), Eot()}},
        {"marks inside and at the end", {Lyric(0, "a/b\n"), Eot()}, {Lyric(0, "a\rb\r"), Eot()}},
        {"a backslash stays, text events stay",
         {Lyric(0, "a\\b"), Text(0, "/c\nd"), Eot()},
         {Lyric(0, "a\\b"), Text(0, "/c\nd"), Eot()}},
        {"deleted lyrics in a row pass their deltas on",
         {On(0, 60), Lyric(5, ""), Lyric(6, "/"), Lyric(7, ""), Off(8, 60), Eot()},
         {On(0, 60), Off(26, 60), Eot()}},
        {"a deleted lyric before the End of Track ends the song at the record before",
         {Lyric(0, "x"), On(5, 60), Lyric(7, ""), Lyric(3, "\r\r"), Eot(12)},
         {Lyric(0, "x\r\r"), On(5, 60), Eot(0)}},
        {"the End of Track keeps its delta when the record before stays",
         {Lyric(0, "/x"), Lyric(9, "y"), Eot(12)},
         {Lyric(0, "x"), Lyric(9, "y"), Eot(12)}},
        {"nothing to do", {On(0, 60), Off(1, 60), Eot()}, {On(0, 60), Off(1, 60), Eot()}},
    };
    for (const Case& c : cases) {
        auto song = SongOf(c.before);
        // Mode 0 changes only the line marks, leaving letter case untouched.
        song->FormatLyrics(0);
        EXPECT_EQ(Rows(song->Events), Rows(c.after)) << c.what;
        EXPECT_EQ(song->Log, (std::vector<std::string>{kHyphens, kFormatLine})) << c.what;
        // Deleting records must still leave one End of Track at the end, deltas that are not
        // negative, and consistent meta sizes.
        ExpectValidList(song->Events, c.what);
        // A second run finds nothing left to change.
        song->FormatLyrics(0);
        EXPECT_EQ(Rows(song->Events), Rows(c.after)) << c.what << " (twice)";
    }
}

// Mode 1 lowers and mode 2 raises the case of lyric bytes, while modes 0, 3 and -1 change only
// line marks. Markers and text events keep their case in every mode. The trailing '/' of the first
// lyric becomes '\r' in all five modes.
TEST(TextFormatLyrics, CaseModes) {
    const std::vector<TEventTab> before = {Lyric(0, "Ab 1\r/"), Lyric(0, "Za\xBF\xF3\xB3\xE6 \xDF\xB5\xFF\xD7\x8A\x9A"),
                                           Marker(0, "mK"), Text(0, "tX"), Eot()};
    struct ModeCase {
        int mode;
        std::vector<TEventTab> after;
    } cases[] = {
        {0,
         {Lyric(0, "Ab 1\r\r"), Lyric(0, "Za\xBF\xF3\xB3\xE6 \xDF\xB5\xFF\xD7\x8A\x9A"), Marker(0, "mK"), Text(0, "tX"),
          Eot()}},
        {1,
         {Lyric(0, "ab 1\r\r"), Lyric(0, "za\xBF\xF3\xB3\xE6 \xDF\xB5\xFF\xD7\x9A\x9A"), Marker(0, "mK"), Text(0, "tX"),
          Eot()}},
        {2,
         {Lyric(0, "AB 1\r\r"), Lyric(0, "ZA\xAF\xD3\xA3\xC6 \xDF\xB5\xFF\xD7\x8A\x8A"), Marker(0, "mK"), Text(0, "tX"),
          Eot()}},
        {3,
         {Lyric(0, "Ab 1\r\r"), Lyric(0, "Za\xBF\xF3\xB3\xE6 \xDF\xB5\xFF\xD7\x8A\x9A"), Marker(0, "mK"), Text(0, "tX"),
          Eot()}},
        {-1,
         {Lyric(0, "Ab 1\r\r"), Lyric(0, "Za\xBF\xF3\xB3\xE6 \xDF\xB5\xFF\xD7\x8A\x9A"), Marker(0, "mK"), Text(0, "tX"),
          Eot()}},
    };
    for (const ModeCase& c : cases) {
        auto song = SongOf(before);
        song->FormatLyrics(c.mode);
        EXPECT_EQ(Rows(song->Events), Rows(c.after)) << "mode " << c.mode;
        EXPECT_EQ(song->Log, (std::vector<std::string>{kHyphens, kFormatLine})) << "mode " << c.mode;
    }
}

// Compares the song's own case tables with the system's case mapping of code page 1250 for bytes
// 65 to 255.
TEST(TextFormatLyrics, CaseRulesAreThoseOfCodePage1250) {
    // The system's own case mapping of the code page's characters.
    const literal::CaseMaps& system = literal::SystemCase();
    for (int b = 65; b < 256; ++b) {
        EXPECT_EQ(TGMidi2::LowerCase(static_cast<uint8_t>(b)), system.lower[b]) << b;
        EXPECT_EQ(TGMidi2::UpperCase(static_cast<uint8_t>(b)), system.upper[b]) << b;
    }
    // These two checks confirm that the system mapping really changes these bytes, so the loop
    // above cannot pass merely because both sides are identity maps.
    EXPECT_EQ(system.upper[0xB3], 0xA3);  // the system really maps: l with stroke
    EXPECT_EQ(system.lower[0x8C], 0x9C);
}

namespace {

// Lyric songs built to hit the awkward cases: syllables of marks only, marks
// at the start, in the middle and at the end, empty lyrics, runs of deleted
// lyrics (before the End of Track too), other records in between, deltas near
// the limit, letters of both cases in code page 1250, and now and then a
// record whose length element does not match its size.
std::vector<TEventTab> RandomLyricSong(uint32_t seed, int maxLength) {
    std::mt19937 rng(seed);
    // Returns 0 to n-1. n must be positive, so maxLength has to be at least 1.
    auto pick = [&](uint32_t n) { return static_cast<int>(rng() % n); };
    // '/' and '\r' appear twice in the pool, which doubles their odds.
    const int32_t pool[] = {'/', '/', '\n', '\r', '\r', '\\', 'a', 'Z', 'q', '1', ' ', 0xB3, 0xA3, 0xDF, 0xB5, 0xD7};
    // Half the deltas are 0, 47 in 100 are 1 to 30, and 3 in 100 sit just below 0x7FFFFFF0.
    // Passing two of those large ones on to the next record already goes past INT32_MAX.
    auto delta = [&] {
        const int r = pick(100);
        return r < 50 ? 0 : r < 97 ? 1 + pick(30) : 0x7FFFFFF0 - pick(20);
    };
    // Zero to four bytes; one byte in eight is any value from 0 to 255, and the rest come from the
    // pool.
    auto bytes = [&] {
        std::string s;
        for (int k = pick(5); k > 0; --k)
            s += static_cast<char>(pick(8) == 0 ? pick(256) : pool[pick(sizeof pool / sizeof pool[0])]);
        return s;
    };
    std::vector<TEventTab> ev;
    // Zero to maxLength-1 records come before the End of Track.
    const int length = pick(static_cast<uint32_t>(maxLength));
    for (int i = 0; i < length; ++i) {
        // Mix: 60 lyrics, 10 texts, 6 markers, 18 note ons and 6 control changes in every 100
        // records.
        const int r = pick(100);
        const int d = delta();
        if (r < 60) {
            TEventTab e = Lyric(d, bytes());
            // About one lyric in 40 gets a length element of -1 or two more than its real size.
            if (pick(40) == 0) e[2] = pick(2) ? -1 : e[2] + 2;  // a length that does not match
            ev.push_back(e);
        } else if (r < 70) {
            ev.push_back(Text(d, bytes()));
        } else if (r < 76) {
            ev.push_back(Marker(d, bytes()));
        } else if (r < 94) {
            ev.push_back(On(d, 60 + pick(3)));
        } else {
            ev.push_back({d, 0xB0, 7, pick(128)});
        }
    }
    // Half the songs end with a zero End of Track delta, the rest with 1 to 30.
    ev.push_back(Eot(pick(2) == 0 ? 0 : 1 + pick(30)));
    return ev;
}

}  // namespace

// Runs FormatLyrics and LiteralFormatLyrics on identical copies of random songs and requires
// identical records and logs, plus idempotence. The counters show how often the songs hit the
// paths that are hard to reach.
TEST(TextFormatLyrics, MatchesTheLiteralVersionOnRandomSongs) {
    int deleted = 0, moved = 0, endPulled = 0, clamped = 0;
    auto run = [&](uint32_t seed, int maxLength) {
        const std::vector<TEventTab> records = RandomLyricSong(seed, maxLength);
        // seed % 5 gives 0 to 4, so modes -1 to 3 each occur, including the two that the CLI
        // refuses.
        const int mode = static_cast<int>(seed % 5) - 1;  // -1..3
        auto fast = SongOf(records), slow = SongOf(records);
        fast->FormatLyrics(mode);
        LiteralFormatLyrics(*slow, mode);
        const std::string what = "seed " + std::to_string(seed) + " mode " + std::to_string(mode);
        ASSERT_EQ(Rows(fast->Events), Rows(slow->Events)) << what;
        ASSERT_EQ(fast->Log, slow->Log) << what;
        ASSERT_EQ(fast->Log.back(), kFormatLine);
        // Running it again changes nothing.
        const R once = Rows(fast->Events);
        fast->FormatLyrics(mode);
        ASSERT_EQ(Rows(fast->Events), once) << what << " (twice)";

        // A shorter list means at least one lyric was deleted.
        deleted += fast->Events.size() < records.size();
        // A later lyric that starts with a line mark hands it back.
        bool first = true, handsBack = false;
        for (const TEventTab& e : records) {
            if (e.Code() != kMetaLyric) continue;
            // e.size() > 3 and e[2] > 0 make sure a first data byte exists, even in the records
            // with a bad length element.
            if (!first && e.size() > 3 && e[2] > 0 && (e[3] == '/' || e[3] == '\n' || e[3] == '\r')) handsBack = true;
            first = false;
        }
        moved += handsBack;
        // A fresh song built from the untouched records gives the length before formatting.
        endPulled += fast->SongLength() < SongOf(records)->SongLength();
        // Counts records whose delta ends up exactly at INT32_MAX after the large random deltas
        // are passed on.
        for (const TEventTab& e : fast->Events) clamped += e[0] == INT32_MAX;
    };
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        run(seed, 40);
        // An ASSERT inside the lambda returns only from the lambda, so the loop checks for it and
        // stops at the first failing seed.
        if (HasFatalFailure()) return;
    }
    for (uint32_t seed = 1001; seed <= 1020; ++seed) {
        run(seed, 2000);
        if (HasFatalFailure()) return;
    }
    // The songs really reach the awkward paths.
    EXPECT_GT(deleted, 300);
    EXPECT_GT(moved, 300);
    EXPECT_GT(endPulled, 50);
    EXPECT_GT(clamped, 20);
}

// --- the lyric text of the export ---

TEST(TextLyricText, JoinsTheSyllablesAsStored) {
    // Only lyric data is joined, byte for byte: the text and the marker are skipped, an empty
    // lyric adds nothing, and "\r" passes through unchanged.
    auto song = SongOf({Lyric(0, "Hel"), Text(0, "x"), Lyric(5, "lo"), Marker(0, "m"), Lyric(5, "world\r"),
                        Lyric(0, ""), Lyric(0, "\xB3\xF3"), Eot()});
    EXPECT_EQ(song->LyricText(), "Helloworld\r\xB3\xF3");
    // A song without lyrics yields an empty string.
    EXPECT_EQ(SongOf({On(0, 60), Eot()})->LyricText(), "");
}

// --- real songs ---

TEST(TextRealSongs, ConvertFormatSaveAndLoadBack) {
    const fs::path folder = sonaro::test::kRealSongFolder;
    // The test is skipped when the folder of real songs is missing.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "openttd-openmsx is not installed";
    // The process id in the name keeps concurrent test runs from sharing the output file.
    const fs::path out = fs::temp_directory_path() / ("sonaro-text-" + std::to_string(getpid()) + ".mid");
    int songs = 0, withLyrics = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        const std::string what = entry.path().filename().string();
        TGMidi2 song;
        song.ApplyLanguage(2000);
        song.LoadFromFile(entry.path().string());
        ASSERT_TRUE(song.Loaded) << what;
        const std::size_t records = song.Events.size();

        song.TextToLyric();
        // TextToLyric only changes codes and bytes in place; it never adds or removes records.
        EXPECT_EQ(song.Events.size(), records) << what;
        // The last record is left out because TextToLyric does not visit it.
        for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
            const TEventTab& e = song.Events[i];
            if (e.Code() == kMetaText) {
                EXPECT_EQ(e.Get(3), '@') << what;  // only .kar header tags stay
            }
        }
        song.RemoveDiacritics();
        // After the removal, no byte of types 1 to 7 may still map to a plain letter.
        for (const TEventTab& e : song.Events)
            if (e.Code() >= kMetaText && e.Code() <= 0xFF07) {
                for (std::size_t k = 3; k < e.size(); ++k)
                    EXPECT_EQ(TGMidi2::PlainLetter(static_cast<uint8_t>(e[k])), 0) << what;
            }

        // A second song gets the same records, loaded flag and log, so the reference run starts
        // from exactly the same state.
        TGMidi2 slow;
        slow.ApplyLanguage(2000);
        slow.Events = song.Events;
        slow.Loaded = true;
        slow.Log = song.Log;
        song.FormatLyrics(2);
        LiteralFormatLyrics(slow, 2);
        ASSERT_EQ(Rows(song.Events), Rows(slow.Events)) << what;
        ASSERT_EQ(song.Log, slow.Log) << what;
        ExpectValidList(song.Events, what);
        EXPECT_EQ(song.Log.back(), kFormatLine) << what;
        withLyrics += !song.LyricText().empty();

        // The formatted records must survive a save and a reload unchanged.
        ASSERT_TRUE(song.SaveToFile(out.string())) << what;
        TGMidi2 again;
        again.ApplyLanguage(2000);
        again.LoadFromFile(out.string());
        ASSERT_TRUE(again.Loaded) << what;
        EXPECT_EQ(Rows(again.Events), Rows(song.Events)) << what;
    }
    fs::remove(out);
    // Requires at least 11 songs, 6 of them with lyrics, so the loop cannot pass over a nearly
    // empty folder.
    EXPECT_GT(songs, 10);
    EXPECT_GT(withLyrics, 5);
}

// --- sonaro-cli ---

namespace {

// A meta event of a track body.
Bytes MetaEvent(uint32_t delta, uint8_t type, const std::string& data) {
    // Standard MIDI file bytes: variable-length delta, 0xFF, the meta type, a variable-length data
    // size, then the data.
    return Cat({Vlq(delta), {0xFF, type}, Vlq(static_cast<uint32_t>(data.size())), Bytes(data.begin(), data.end())});
}
Bytes LyricEvent(uint32_t delta, const std::string& s) {
    return MetaEvent(delta, 0x05, s);
}

// Each test gets its own folder under the temp directory, named by process id and removed in
// TearDown.
class TextCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sonaro-textclitest-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Put(const std::string& name, const Bytes& b) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p.string();
    }
    // Loads a written file through the song class and returns its records as rows for comparison.
    R Loaded(const std::string& path) {
        TGMidi2 song;
        song.LoadFromFile(path);
        EXPECT_TRUE(song.Loaded) << path;
        return Rows(song.Events);
    }
    fs::path dir;
};

// Polish lyrics in code page 1250, a line break at the end of each line.
const Bytes kPolishSong = Smf(0, 1, 96,
                              {Cat({LyricEvent(0, "Hel"), LyricEvent(10, "lo "), LyricEvent(10, "\xB3\xF3\r"),
                                    LyricEvent(10, "Za\xBF\xF3\xB3\xE6\r\n"), LyricEvent(10, "end"), kEnd})});

}  // namespace

// Each command reads the untouched input file, so each result shows one tool alone. Only the final
// in-place run overwrites the input.
TEST_F(TextCli, BatchCommandsWriteTheChangedSong) {
    const std::string in = Put("in.mid", Smf(0, 1, 96,
                                             {Cat({MetaEvent(0, 0x01, "Hel/lo\\"), LyricEvent(5, "/\xB3\xF3"),
                                                   MetaEvent(5, 0x06, "\xA3"), LyricEvent(5, "/"), kEnd})}));
    const std::string out = (dir / "out.mid").string();

    CliRun r = RunCli("text-to-lyric " + in + " -o " + out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[1/1] " + in + " -> " + out + ": done"), std::string::npos) << r.out;
    // Only the type-1 text becomes a lyric. The existing lyric keeps its leading '/', and the
    // marker keeps its byte.
    EXPECT_EQ(Loaded(out),
              Rows({Lyric(0, "Hel\rlo\r"), Lyric(5, "/\xB3\xF3"), Marker(5, "\xA3"), Lyric(5, "/"), Eot()}));

    r = RunCli("remove-diacritics " + in + " -o " + out + " --verbose");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(kDiacriticsLine), std::string::npos) << r.out;
    // With --verbose the log line reaches stdout. Text and lyrics keep their marks, since this
    // command changes only letters.
    EXPECT_EQ(Loaded(out), Rows({Text(0, "Hel/lo\\"), Lyric(5, "/lo"), Marker(5, "L"), Lyric(5, "/"), Eot()}));

    r = RunCli("format-lyrics --mode 2 " + in + " -o " + out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The first lyric loses its leading '/' and is upper-cased. The lyric holding only '/' is
    // deleted, and its mark moves back onto the lyric before it as '\r'.
    EXPECT_EQ(Loaded(out), Rows({Text(0, "Hel/lo\\"), Lyric(5, "\xA3\xD3\r"), Marker(5, "\xA3"), Eot()}));

    r = RunCli("format-lyrics " + in + " --mode 0 --in-place --no-backup");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Mode 0 gives the same result minus the case change, written over the input because of
    // --in-place and --no-backup.
    EXPECT_EQ(Loaded(in), Rows({Text(0, "Hel/lo\\"), Lyric(5, "\xB3\xF3\r"), Marker(5, "\xA3"), Eot()}));
}

TEST(TextCliUsage, FormatLyricsNeedsAModeOf0To2) {
    // Usage errors exit with status 2 and end with a hint to --help. format-lyrics requires a
    // --mode of 0 to 2, even though the method itself accepts other values. text-to-lyric does not
    // know --mode at all.
    const std::pair<const char*, const char*> bad[] = {
        {"format-lyrics a.mid -o b.mid", "format-lyrics needs --mode 0, 1 or 2"},
        {"format-lyrics --mode 3 a.mid -o b.mid", "--mode takes 0"},
        {"format-lyrics --mode -1 a.mid -o b.mid", "--mode takes 0"},
        {"format-lyrics --mode x a.mid -o b.mid", "--mode takes 0"},
        {"format-lyrics a.mid -o b.mid --mode", "--mode needs a value"},
        {"text-to-lyric a.mid --mode 1 -o b.mid", "unknown option --mode"}};
    for (const auto& [args, message] : bad) {
        CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
        EXPECT_NE(r.err.find("; see sonaro-cli --help\n"), std::string::npos) << args;
    }
}

TEST_F(TextCli, LyricsInTheDefaultCodePage) {
    // Without --encoding, lyric bytes are read as CP1250 and printed as UTF-8. Each line break
    // becomes "\n", and the last line gets one even though it has none.
    CliRun r = RunCli("lyrics " + Put("pl.mid", kPolishSong));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Hello \xC5\x82\xC3\xB3\nZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\nend\n");  // "Hello łó", "Zażółć"
    EXPECT_EQ(r.err, "");
}

// --encoding may come before or after the file. ISO-8859-2 gives the same text as the default for
// these bytes.
TEST_F(TextCli, LyricsInAnotherCodePage) {
    const std::string f = Put("pl.mid", kPolishSong);
    CliRun r = RunCli("lyrics --encoding CP1252 " + f);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Hello \xC2\xB3\xC3\xB3\nZa\xC2\xBF\xC3\xB3\xC2\xB3\xC3\xA6\nend\n");  // "Hello ³ó", "Za¿ó³æ"
    r = RunCli("lyrics " + f + " --encoding ISO-8859-2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Hello \xC5\x82\xC3\xB3\nZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\nend\n");
}

// A byte with no character in the chosen code page prints as U+FFFD, makes the exit status 1, and
// produces one stderr line per byte. Lines count lyric lines, and byte positions start at 1 within
// their line.
TEST_F(TextCli, LyricsReportBytesWithoutACharacter) {
    // 81 is free in both code pages; 8D is a letter in 1250 only.
    const std::string f = Put("bad.mid", Smf(0, 1, 96, {Cat({LyricEvent(0, "a\x81\r"), LyricEvent(0, "\x8D"), kEnd})}));
    CliRun r = RunCli("lyrics " + f);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a\xEF\xBF\xBD\n\xC5\xA4\n");
    EXPECT_EQ(r.err, "sonaro-cli: line 1, byte 2: 0x81 has no character in CP1250\n");
    r = RunCli("lyrics --encoding CP1252 " + f);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a\xEF\xBF\xBD\n\xEF\xBF\xBD\n");
    EXPECT_EQ(r.err,
              "sonaro-cli: line 1, byte 2: 0x81 has no character in CP1252\n"
              "sonaro-cli: line 2, byte 1: 0x8D has no character in CP1252\n");
}

// Only the .kar file gets its texts converted: "Hel/lo\\" gives two lines, and "y" runs on into
// the lyric "x" on the same line.
TEST_F(TextCli, LyricsOfFormat1SongsIncludeTheirTextEvents) {
    // Opening a format 1 karaoke song turns its sung text events into lyrics;
    // a plain file's lone comment and format 0 keep them as texts.
    const Bytes body = Cat({MetaEvent(0, 0x01, "Hel/lo\\"), MetaEvent(5, 0x01, "y"), LyricEvent(0, "x"), kEnd});
    CliRun one = RunCli("lyrics " + Put("one.kar", Smf(1, 1, 96, {body})));
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "Hel\nlo\nyx\n");
    CliRun plain = RunCli("lyrics " + Put("one.mid", Smf(1, 1, 96, {body})));
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "x\n");
    CliRun zero = RunCli("lyrics " + Put("zero.mid", Smf(0, 1, 96, {body})));
    EXPECT_EQ(zero.status, 0) << zero.err;
    EXPECT_EQ(zero.out, "x\n");
}

// Empty or missing lyrics print nothing and exit with status 0. "\r\n" counts as one break:
// "\ra\r\r\nb\r\r" splits as \r, a\r, \r\n, b\r, \r, giving five newlines.
TEST_F(TextCli, LyricsEdgeCases) {
    struct LyricCase {
        const char* what;
        Bytes track;
        int status;
        const char* out;
    } cases[] = {
        {"no lyrics", Cat({MetaEvent(0, 0x06, "m"), kEnd}), 0, ""},
        {"only empty lyrics", Cat({LyricEvent(0, ""), LyricEvent(0, ""), kEnd}), 0, ""},
        {"a final line break makes no empty line",
         Cat({LyricEvent(0, "Hel"), LyricEvent(0, "lo"), LyricEvent(0, "world\r"), kEnd}), 0, "Helloworld\n"},
        {"line breaks in a row", Cat({LyricEvent(0, "\ra\r\r\nb\r\r"), kEnd}), 0, "\na\n\nb\n\n"},
    };
    for (const LyricCase& c : cases) {
        CliRun r = RunCli("lyrics " + Put("e.mid", Smf(0, 1, 96, {c.track})));
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

// Each refusal leaves stdout empty. Argument errors give status 2, while an unreadable or
// malformed file gives status 1.
TEST_F(TextCli, LyricsRefusals) {
    const std::string f = Put("pl.mid", kPolishSong);
    struct Refusal {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"lyrics", 2, "lyrics takes one file"},
        {"lyrics " + f + " " + f, 2, "lyrics takes one file"},
        {"lyrics " + f + " --encoding", 2, "--encoding needs a code page name"},
        {"lyrics " + f + " --encoding NO-SUCH-PAGE", 2, "unknown encoding NO-SUCH-PAGE"},
        {"lyrics " + f + " --encoding UTF-8", 2, "UTF-8 is not a single-byte code page"},
        {"lyrics " + f + " --bogus", 2, "unknown option --bogus"},
        {"lyrics " + (dir / "none.mid").string(), 1, "no access to the file"},
        {"lyrics " + Put("broken.mid", {'n', 'o'}), 1, "incompatible file"},
    };
    for (const Refusal& c : cases) {
        CliRun r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

// --- the conversion on opening ---

namespace {

// Both the delta and the size are written as a single byte, so each must stay below 128 to be a
// valid variable-length number.
Bytes TextEvent(uint8_t delta, const std::string& s) {
    Bytes e{delta, 0xFF, 0x01, static_cast<uint8_t>(s.size())};
    e.insert(e.end(), s.begin(), s.end());
    return e;
}

// Texts of the given code in list order.
std::vector<std::string> TextsOf(const TRdzen& song, int32_t code) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < song.Events.size(); ++i)
        if (song.Events[i].Code() == code) texts.push_back(song.MetaText(static_cast<int>(i)));
    return texts;
}

// A note on, then a note on with velocity 0 after the two-byte delta 0x83 0x60, which is 3*128+96
// = 480 ticks.
const Bytes kNotes = Cat({{0x00, 0x90, 60, 100}, {0x83, 0x60, 0x90, 60, 0}, kEnd});  // 480 ticks

// A track of `n` syllables 48 ticks apart.
Bytes Syllables(int n) {
    Bytes b;
    // The first syllable has delta 0, and each one after it comes 48 ticks later.
    for (int i = 0; i < n; ++i) b = Cat({b, TextEvent(i ? 48 : 0, "la" + std::to_string(i))});
    return Cat({b, kEnd});
}

}  // namespace

TEST(SungTextToLyric, ConvertsOnlyTheSyllablesOfTheSungTrack) {
    using Texts = std::vector<std::string>;
    const Bytes notice = Cat({TextEvent(0, "Testing Karaoke in .KAR format."), kEnd});
    const Bytes words =
        Cat({TextEvent(0, "@TMary"), TextEvent(0, "\\Ma"), TextEvent(75, "ry "), TextEvent(25, "had "), kEnd});
    struct Case {
        const char* name;
        std::string file;
        Bytes bytes;
        Texts lyrics, texts;
    };
    // The rows expect conversion in the .kar file, in the .mid file with @K tags, and in the file
    // with ten short texts on one track. The lone comment and the three-text track stay texts. '@'
    // tags stay texts, and a leading backslash becomes '\r'.
    const Case cases[] = {
        {"a plain file's comment",
         "plain.mid",
         Smf(1, 2, 96, {Cat({TextEvent(0, "Created by Sonaro"), kEnd}), kNotes}),
         {},
         {"Created by Sonaro"}},
        {"a .kar file's notice on another track",
         "mary.kar",
         Smf(1, 3, 96, {notice, words, kNotes}),
         {"\rMa", "ry ", "had "},
         {"@TMary", "Testing Karaoke in .KAR format."}},
        {"a file with the .kar tags",
         "mary.mid",
         Smf(1, 3, 96, {Cat({TextEvent(0, "@KMIDI KARAOKE FILE"), TextEvent(0, "A notice"), kEnd}), words, kNotes}),
         {"\rMa", "ry ", "had "},
         {"@TMary", "@KMIDI KARAOKE FILE", "A notice"}},
        {"many short texts spread over a plain file",
         "song.mid",
         Smf(1, 3, 96, {Cat({TextEvent(0, "Created by Sonaro"), kEnd}), Syllables(10), kNotes}),
         {"la0", "la1", "la2", "la3", "la4", "la5", "la6", "la7", "la8", "la9"},
         {"Created by Sonaro"}},
        {"a few texts of a plain file", "song.mid", Smf(1, 2, 96, {Syllables(3), kNotes}), {}, {"la0", "la1", "la2"}},
        {"a .kar file's notice beside its lyric events",
         "lyrics.kar",
         Smf(1, 2, 96,
             {Cat({TextEvent(0, "Created by Sonaro"), TextEvent(0, "Thank you"), kEnd}),
              Cat({{0x00, 0xFF, 0x05, 0x02, 'L', 'a'}, {0x60, 0xFF, 0x05, 0x02, 'l', 'a'}, kEnd})}),
         {"La", "la"},
         {"Created by Sonaro", "Thank you"}},
    };
    for (const Case& c : cases) {
        auto song = Load(c.bytes, c.file);
        ASSERT_TRUE(song->Loaded) << c.name;
        song->SungTextToLyric();
        EXPECT_EQ(TextsOf(*song, kMetaLyric), c.lyrics) << c.name;
        EXPECT_EQ(TextsOf(*song, kMetaText), c.texts) << c.name;
        // The text line is logged even for the files where nothing was converted.
        EXPECT_EQ(song->Log.back(), kTextLine) << c.name;
        EXPECT_TRUE(song->TextOrigins.empty()) << c.name;
    }
}

// Opening never makes a song changed: closing it untouched asks nothing, and
// Save writes the lyrics the opening made.
TEST(SungTextToLyric, OpeningLeavesTheSongUnchangedAndSaveKeepsTheLyrics) {
    const fs::path dir = fs::temp_directory_path() / ("sonaro-open-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const Bytes kar = Smf(1, 3, 96,
                          {Cat({TextEvent(0, "A notice"), kEnd}),
                           Cat({TextEvent(0, "\\Ma"), TextEvent(75, "ry "), TextEvent(25, "had "), kEnd}), kNotes});
    const std::string in = (dir / "mary.kar").string(), out = (dir / "saved.mid").string();
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(kar.data()), std::streamsize(kar.size()));
    TGMidi2 song;
    song.ApplyLanguage(2000);
    OpenSong(song, in);
    ASSERT_EQ(TextsOf(song, kMetaLyric).size(), 3u);
    // The log is put back from a copy taken before IsChanged, so the next check sees the log that
    // the opening wrote.
    const std::vector<std::string> log = song.Log;
    EXPECT_FALSE(song.IsChanged());
    song.Log = log;
    EXPECT_EQ(song.Log.back(), kTextLine);
    ASSERT_TRUE(song.SaveToFile(out));
    TRdzen saved;
    saved.LoadFromFile(out);
    EXPECT_EQ(TextsOf(saved, kMetaLyric), (std::vector<std::string>{"\rMa", "ry ", "had "}));
    // Changing one delta must mark the song as changed, which proves IsChanged really looks at the
    // records.
    song.Events[0][0] = 1;
    EXPECT_TRUE(song.IsChanged());
    fs::remove_all(dir);
}
