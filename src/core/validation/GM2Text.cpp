// The text and lyric tools: text events to lyrics, removal of accents, and the
// formatting of lyric line breaks. Texts stay single bytes of code page 1250.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "EventRewriter.h"
#include "GM2Class.h"

namespace sonaro {

namespace {

constexpr int32_t kCarriageReturn = 0x0D;

// Accented letters of code page 1250 and the plain letter each becomes.
constexpr std::array<uint8_t, 256> MakePlainTable() {
    struct Row {
        char plain;
        const char* bytes;
    };
    constexpr Row rows[] = {
        {'A', "\xA5\xC1\xC2\xC3\xC4"},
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
        {'z', "\x9E\x9F\xBF"},
    };
    std::array<uint8_t, 256> t{};
    for (const Row& r : rows)
        for (const char* p = r.bytes; *p; ++p) t[static_cast<uint8_t>(*p)] = static_cast<uint8_t>(r.plain);
    return t;
}

// Upper and lower case pairs of code page 1250: the ASCII letters, the
// letters of 8A..BF that are not in Latin-1's places, and C0..DE with E0..FE
// (apart from the multiplication and division signs). Sharp s and the micro
// sign have no single-byte partner and keep their byte.
struct CaseTables {
    std::array<uint8_t, 256> lower{}, upper{};
};

constexpr CaseTables MakeCaseTables() {
    CaseTables c;
    for (int b = 0; b < 256; ++b) c.lower[b] = c.upper[b] = static_cast<uint8_t>(b);
    auto pair = [&c](int up, int low) {
        c.lower[up] = static_cast<uint8_t>(low);
        c.upper[low] = static_cast<uint8_t>(up);
    };
    for (int b = 'A'; b <= 'Z'; ++b) pair(b, b + 32);
    constexpr int pairs[][2] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
                                {0xA3, 0xB3}, {0xA5, 0xB9}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xBC, 0xBE}};
    for (const auto& p : pairs) pair(p[0], p[1]);
    for (int b = 0xC0; b <= 0xDE; ++b)
        if (b != 0xD7) pair(b, b + 32);
    return c;
}

constexpr std::array<uint8_t, 256> kPlain = MakePlainTable();
constexpr CaseTables kCase = MakeCaseTables();

// The data length of a meta record, limited to the elements it really holds.
std::size_t MetaLength(const TEventTab& e) {
    if (e.size() < 3 || e[2] <= 0) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(e[2]), e.size() - 3);
}

}  // namespace

uint8_t TGMidi2::PlainLetter(uint8_t byte) {
    return kPlain[byte];
}
uint8_t TGMidi2::LowerCase(uint8_t byte) {
    return kCase.lower[byte];
}
uint8_t TGMidi2::UpperCase(uint8_t byte) {
    return kCase.upper[byte];
}

namespace {

// The text of a .kar header tag: "@" and one of the tag letters.
bool IsKarTag(const TEventTab& e) {
    if (MetaLength(e) < 2 || e[3] != '@') return false;
    const int32_t c = e[4];
    return c == 'K' || c == 'L' || c == 'T' || c == 'V' || c == 'I' || c == 'W';
}

// A syllable is a few letters; a line mark in front does not count.
constexpr std::size_t kSyllableBytes = 12;
// Fewer texts than this make no sung line, however they stand.
constexpr std::size_t kSyllablesAtLeast = 8;

struct TTrackTexts {
    uint32_t track = 0;
    std::size_t texts = 0;  // not counting the "@" tags
    std::size_t shortTexts = 0;
    std::size_t ticks = 0;  // distinct ticks among them
    int64_t first = -1, last = -1, lastSeen = -1;
};

bool IsKarFileName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".kar";
}

// Converts one text record as TextToLyric does.
void TextRecordToLyric(TEventTab& e) {
    StoreRelaxed(e, 1, kMetaLyric);
    for (std::size_t k = 3, end = 3 + MetaLength(e); k < end; ++k)
        if (e[k] == '/' || e[k] == '\\') StoreRelaxed(e, k, kCarriageReturn);
}

}  // namespace

std::vector<uint32_t> SungTextTracks(const TRdzen& song) {
    std::vector<TTrackTexts> tracks;
    bool karaoke = IsKarFileName(song.FileName);
    std::size_t next = 0;
    int64_t tick = 0;
    const std::vector<TTextOrigin>& origins = song.TextOrigins;
    for (std::size_t i = 0; i < song.Events.size() && next < origins.size(); ++i) {
        tick += song.Events[i].Delta();
        if (origins[next].Index != i) continue;
        const uint32_t track = origins[next++].Track;
        const TEventTab& e = song.Events[i];
        if (e.Code() != kMetaText) continue;
        auto it = std::find_if(tracks.begin(), tracks.end(), [&](const TTrackTexts& t) { return t.track == track; });
        if (it == tracks.end()) it = tracks.insert(tracks.end(), TTrackTexts{track});
        if (IsKarTag(e)) karaoke = true;
        const std::size_t n = MetaLength(e);
        if (n == 0 || e[3] == '@') continue;
        TTrackTexts& t = *it;
        ++t.texts;
        const bool mark = e[3] == '/' || e[3] == '\\';
        if (n - (mark ? 1 : 0) <= kSyllableBytes) ++t.shortTexts;
        if (t.first < 0) t.first = tick;
        if (tick != t.lastSeen) ++t.ticks;
        t.last = t.lastSeen = tick;
    }
    std::vector<uint32_t> sung;
    if (karaoke) {
        // The one track of the words; the others hold titles and notices. A
        // notice alone (texts at one tick) is no track of words: its song has
        // its syllables as lyrics already, or none.
        const TTrackTexts* most = nullptr;
        for (const TTrackTexts& t : tracks)
            if (t.ticks > 1 && (!most || t.texts > most->texts)) most = &t;
        if (most) sung.push_back(most->track);
        return sung;
    }
    const int64_t length = song.SongLength();
    for (const TTrackTexts& t : tracks) {
        if (t.texts < kSyllablesAtLeast) continue;
        const bool shortOnes = t.shortTexts * 4 >= t.texts * 3;
        const bool ownTicks = t.ticks * 2 >= t.texts;
        const bool spread = (t.last - t.first) * 4 >= length;
        if (shortOnes && ownTicks && spread) sung.push_back(t.track);
    }
    std::sort(sung.begin(), sung.end());
    return sung;
}

void TGMidi2::SungTextToLyric() {
    if (!Loaded) return;
    const std::vector<uint32_t> sung = SungTextTracks(*this);
    for (const TTextOrigin& o : TextOrigins) {
        if (o.Index + 1 >= Events.size() || !std::binary_search(sung.begin(), sung.end(), o.Track)) continue;
        TEventTab& e = Events[o.Index];
        if (e.Code() != kMetaText || (MetaLength(e) > 0 && e[3] == '@')) continue;
        TextRecordToLyric(e);
    }
    TextOrigins.clear();
    AddLog(Message(kMsgTextToLyric));
}

// This and RemoveDiacritics run while the song plays: they only write values
// inside records, never resize one, and write through StoreRelaxed because the
// player's timer reads the same records.
void TGMidi2::TextToLyric() {
    if (!Loaded) return;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        TEventTab& e = Events[i];
        if (e.Code() != kMetaText) continue;
        // .kar files keep their title, version, language and notices in text
        // events starting with "@" (@K, @V, @I, @L, @T, @W): not sung text.
        if (MetaLength(e) > 0 && e[3] == '@') continue;
        TextRecordToLyric(e);
    }
    AddLog(Message(kMsgTextToLyric));
}

void TGMidi2::RemoveDiacritics() {
    if (!Loaded) return;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        TEventTab& e = Events[i];
        if (e.Code() < kMetaText || e.Code() > 0xFF07) continue;
        for (std::size_t k = 3, end = 3 + MetaLength(e); k < end; ++k) {
            if (e[k] < 0x80 || e[k] > 0xFF) continue;
            const uint8_t plain = kPlain[static_cast<std::size_t>(e[k])];
            if (plain) StoreRelaxed(e, k, plain);
        }
    }
    AddLog(Message(kMsgDiacriticsRemoved));
}

void TGMidi2::FormatLyrics(int mode) {
    AssertNotPlaying(*this);
    if (!Loaded) return;
    const std::array<uint8_t, 256>* caseTable = mode == 1 ? &kCase.lower : mode == 2 ? &kCase.upper : nullptr;
    const std::size_t n = Events.size();
    if (n > 0) {
        // One compacting pass: kept records slide down over the deleted
        // lyrics, as deleting them one by one would leave them.
        TEventRewriter rw(Events);
        TEventTab* previous = nullptr;  // the last kept lyric, at its new place
        for (std::size_t i = 0; i < n; ++i) {
            TEventTab& e = Events[i];
            if (i + 1 < n && e.Code() == kMetaLyric) {
                const std::size_t len = MetaLength(e);
                int32_t* d = e.data() + 3;
                std::size_t lead = 0;
                for (std::size_t k = 0; k < len; ++k) {
                    if (d[k] == 0x0A || d[k] == '/') d[k] = kCarriageReturn;
                    if (lead == k && d[k] == kCarriageReturn) ++lead;
                }
                if (lead > 0 && previous) {
                    TEventTab& p = *previous;
                    p[2] += static_cast<int32_t>(lead);
                    p.resize(p.size() + lead, kCarriageReturn);
                }
                if (lead == len) {
                    rw.Drop(i);
                    continue;
                }
                if (lead > 0) std::memmove(d, d + lead, (len - lead) * sizeof(int32_t));
                e[2] = static_cast<int32_t>(len - lead);
                e.resize(3 + len - lead);
                if (caseTable)
                    for (std::size_t k = 0; k < len - lead; ++k)
                        if (d[k] >= 65 && d[k] <= 255) d[k] = (*caseTable)[static_cast<std::size_t>(d[k])];
                previous = &rw.Keep(i);
                continue;
            }
            if (e.Code() == kEndOfTrack)
                rw.KeepEnd(i);
            else
                rw.Keep(i);
        }
        rw.Finish();
    }
    AddLog(Message(kMsgLyricsFormatted));
}

std::string TGMidi2::LyricText() const {
    std::string text;
    if (!Loaded) return text;
    for (const TEventTab& e : Events) {
        if (e.Code() != kMetaLyric) continue;
        for (std::size_t k = 0, len = MetaLength(e); k < len; ++k) text += static_cast<char>(e[3 + k] & 0xFF);
    }
    return text;
}

}  // namespace sonaro
