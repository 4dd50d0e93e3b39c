// The rows of the event list: a time map and one walk over the song per
// rebuild, then each cell from the event, the map and what the walk kept.
#include "EventListRows.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

#include "IniFile.h"
#include "StringTable.h"

namespace sonaro {

namespace {

// Relative string ids, added to the language base; the Events and Data headers take the two ids
// after kIdChannel.
constexpr int kIdChannel = 960;
constexpr int kIdUnknownMidi = 963;
constexpr int kIdUnknownMeta = 964;

// The string-table text, or the English one while the table lacks the entry:
// a row is never left without its name.
std::string TextOr(int fullId, const char* english) {
    std::string t = LoadText(fullId);
    return t.empty() ? std::string(english) : t;
}

// Number of data bytes of a meta or system exclusive record that it really holds.
std::size_t DataCount(const TEventTab& e) {
    // Element 2 gives the declared length, capped to the elements after it: a length of 10 in an
    // 8-element record gives 5. A length of 0 or less, or a record of 3 elements or fewer, gives
    // 0.
    const int32_t n = e.Get(2, 0);
    if (n <= 0 || e.size() <= 3) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(n), e.size() - 3);
}

// Elements from `first` on as "0A 1B ", each byte two upper-case digits and a blank.
std::string Hex(const TEventTab& e, std::size_t first, std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(count * 3);
    // Stops at the record's end, so a count past it is harmless. Each element is masked to its low
    // byte, so 300 shows as "2C ".
    for (std::size_t k = first; k < first + count && k < e.size(); ++k) {
        const auto b = static_cast<unsigned>(e[k]) & 0xFFu;
        s += kDigits[b >> 4];
        s += kDigits[b & 0x0F];
        s += ' ';
    }
    return s;
}

// Codes of the messages that belong to a channel: filtered and numbered.
bool IsShownChannel(int32_t code) {
    return code >= kNoteOn && code <= 0xEF;
}

// The data bytes that follow the length element.
std::string MetaHex(const TEventTab& e) {
    return Hex(e, 3, DataCount(e));
}

// The bytes of a text event as characters of the code page; a carriage
// return shows as a bullet so that line breaks of lyrics stay visible.
std::string MetaString(const TEventTab& e, TCodePage page) {
    const std::size_t n = DataCount(e);
    std::string bytes(n, '\0');
    for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<char>(e[3 + k] & 0xFF);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t cr = bytes.find('\r', start);
        // Each piece between carriage returns is decoded on its own, so the bytes A, B, CR, C, D
        // show as AB•CD. A trailing CR leaves a trailing bullet.
        out += DecodeText(
            std::string_view(bytes).substr(start, cr == std::string::npos ? std::string::npos : cr - start), page);
        if (cr == std::string::npos) break;
        out += "\u2022";
        start = cr + 1;
    }
    return out;
}

std::string Bracketed(const char* label, int64_t value) {
    // Bracketed("veloc", 100) gives "veloc [100]".
    return std::string(label) + " [" + std::to_string(value) + "]";
}

// 2 to the power of a denominator byte, written out however large.
std::string PowerOfTwo(int32_t power) {
    // Shifting a 64-bit value by a negative count or by 64 or more is undefined, so those powers
    // are written as 2^n: 3 gives 8, and 64 gives 2^64.
    if (power < 0) return "2^" + std::to_string(power);
    if (power < 64) return std::to_string(uint64_t{1} << power);
    return "2^" + std::to_string(power);
}

}  // namespace

// One walk over the events. Each shown event gets a row holding its index and one extra number:
// the bank in force for a program change, or the off-bar mark for a time signature.
void TEventListRows::Rebuild(const TRdzen& song, uint16_t channelMask, const IniFile* instrument, TCodePage page) {
    // The song and instrument file are kept by pointer, and Cell and the name lookups read them,
    // so both must outlive the rows or the next Rebuild.
    song_ = &song;
    instrument_ = instrument;
    page_ = page;
    RowIndex.clear();
    rows_.clear();
    // The name caches depend on the instrument file and are emptied with it.
    voiceNames_.clear();
    bankNames_.clear();
    // The time map is built even for a song that is not loaded; such a song then has no rows.
    map_.Build(song);
    if (!song.Loaded) return;

    const std::vector<TEventTab>& events = song.Events;
    // Tracks the bank in force per channel as MSB * 128 + LSB over every event, shown or hidden,
    // so a program change row names the bank before it. MSB 121 and LSB 3 give 15491.
    std::array<int32_t, 16> bank{};
    RowIndex.reserve(events.size());
    rows_.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TEventTab& e = events[i];
        const int32_t code = e.Code();
        int32_t extra = 0;
        if (code == kMetaTimeSig) {
            // Marked off the bar line; a signature on it that can not divide
            // the song is not honoured, but carries no mark either.
            extra = TTimeMap::OnBarLine(map_.MeterBefore(i), map_.Tick(i)) ? 0 : 1;
        } else if (code >= kControl && code <= 0xBF && e.size() >= 4) {
            // Data elements are bytes; masking keeps a damaged record from overflowing.
            int32_t& b = bank[static_cast<std::size_t>(code & 0x0F)];
            // An MSB replaces the high part and keeps the LSB; an LSB replaces the low part and
            // keeps the high part.
            if (e[2] == 0) b = (e[3] & 0xFF) * 128 + b % 128;
            if (e[2] == 32) b = b / 128 * 128 + (e[3] & 0xFF);
        } else if (code >= kProgram && code <= 0xCF) {
            extra = bank[static_cast<std::size_t>(code & 0x0F)];
        }
        // Rows that are not channel messages always show. A channel message needs its channel's
        // bit in the mask, so 0x0201 shows channels 1 and 10.
        const bool visible = !IsShownChannel(code) || (channelMask >> (code & 0x0F) & 1u) != 0;
        if (!visible) continue;
        // Event indices go in ascending, which RowIndex's binary search in RowOfEvent needs; rows_
        // runs parallel to RowIndex.
        RowIndex.push_back(static_cast<int32_t>(i));
        rows_.push_back({extra});
    }
}

std::string TEventListRows::HeaderText(int column, int languageBase) {
    // Columns 0 and 1 have fixed English headers; an unknown column has none.
    switch (column) {
        case 0:
            return "Offset";
        case 1:
            return "M:B:T";
        case 2:
            return TextOr(languageBase + kIdChannel, "Channel");
        case 3:
            return TextOr(languageBase + kIdChannel + 1, "Events");
        case 4:
            return TextOr(languageBase + kIdChannel + 2, "Data");
        default:
            return {};
    }
}

// Columns are delta, position, channel counted from 1, event name, and data.
std::string TEventListRows::Cell(int row, int column) const {
    // Without a song, or with a row or column out of range, the cell is empty.
    if (!song_ || row < 0 || row >= RowCount() || column < 0 || column > 4) return {};
    const auto index = static_cast<std::size_t>(RowIndex[static_cast<std::size_t>(row)]);
    if (index >= song_->Events.size()) return {};
    const TEventTab& e = song_->Events[index];
    const TRowData& r = rows_[static_cast<std::size_t>(row)];
    switch (column) {
        case 0:
            return std::to_string(e.Delta());
        case 1:
            return Position(index);
        case 2: {
            const int32_t code = e.Code();
            return IsShownChannel(code) ? std::to_string((code & 0x0F) + 1) : std::string();
        }
        case 3:
            return EventText(e);
        default:
            return DataText(e, r);
    }
}

std::string TEventListRows::Position(std::size_t index) const {
    // Counted in the meter in force once the event has acted.
    const TPosition p = TTimeMap::PositionIn(map_.MeterAfter(index), map_.Tick(index));
    char buf[80];
    // Zero-padded by the precision: bar 5, beat 1, tick 0 gives 005:01:000.
    std::snprintf(buf, sizeof buf, "%.3" PRId64 ":%.2" PRId64 ":%.3" PRId64, p.bar, p.beat, p.tick);
    return buf;
}

std::string TEventListRows::EventText(const TEventTab& e) const {
    const int32_t code = e.Code();
    // Channel codes are reduced to their kind; other codes stay whole.
    const int kind = code >= 0x80 && code <= 0xEF ? code & 0xF0 : code;
    // A channel message too short for its kind is shown as unknown, with what it holds.
    const std::size_t need = (kind == kProgram || kind == kChannelPressure) ? 3 : 4;
    if (kind >= kNoteOn && kind <= kPitchBend && e.size() < need)
        return TextOr(song_->LanguageBase + kIdUnknownMidi, "Unknown MIDI event");
    switch (kind) {
        case kNoteOn:
            // A note on with velocity 0 is shown as a note off.
            return std::string(e[3] != 0 ? "Note  On  [" : "Note  Off [") + NoteName(e[2]) + "]";
        case kPolyPressure:
            return "Poli After  [" + NoteName(e[2]) + "]";
        case kControl:
            return ControllerName(e[2]);
        case kProgram:
            return "Program Change";
        case kChannelPressure:
            return "Channel After";
        case kPitchBend:
            return "Pitch Bend";
        case kSysEx:
            return SysexName(e);
        default:
            break;
    }
    // Neither a channel message, nor system exclusive, nor meta.
    if (!IsMetaCode(code)) return TextOr(song_->LanguageBase + kIdUnknownMidi, "Unknown MIDI event");
    static const char* const kTexts[] = {"Sequence Number", "Text",  "Copyright", "Sequence Name",
                                         "Instrument",      "Lyric", "Marker",    "Cue Point"};
    const int type = code - kMetaBase;
    // Meta types 0x00 to 0x07 take their names from kTexts by type.
    if (type <= 0x07) return kTexts[type];
    switch (type) {
        case 0x20:
            return "MIDI Channel";
        case 0x21:
            return "MIDI Port";
        case 0x2F:
            return "End of Track";
        case 0x51:
            return "Tempo";
        case 0x54:
            return "SMTPE Offset";
        case 0x58:
            return "Time Signature";
        case 0x59:
            return "Key Signature";
        case 0x7F:
            return "Specyfic sequencer-Meta Event";
        default:
            return TextOr(song_->LanguageBase + kIdUnknownMeta, "Unknown META event");
    }
}

std::string TEventListRows::DataText(const TEventTab& e, const TRowData& r) const {
    const int32_t code = e.Code();
    if (code >= 0x80 && code <= 0xEF) {
        const int kind = code & 0xF0;
        const std::size_t need = (kind == kProgram || kind == kChannelPressure) ? 3 : 4;
        // Codes 0x80..0xEF below kNoteOn give no data. A record too short for its kind shows the
        // hex of what it holds from element 2.
        if (kind < kNoteOn || e.size() < need) return kind < kNoteOn ? std::string() : Hex(e, 2, e.size());
        switch (kind) {
            case kNoteOn:
                return Bracketed("veloc", e[3]);
            case kPolyPressure:
                return Bracketed("value", e[3]);
            case kControl:
                // Bank MSB rows show the bank's name from the instrument file.
                if (e[2] == 0) return BankName(e[3]) + " [" + std::to_string(e[3]) + "]";
                // An LSB above 103 is labelled Panel.
                if (e[2] == 32) return Bracketed(e[3] > 103 ? "Panel" : "Bank", e[3]);
                return Bracketed("value", e[3]);
            case kProgram:
                // Named from the bank in force kept by Rebuild; the program number is shown
                // counted from 1.
                return VoiceName(r.extra, e[2]) + " [" + std::to_string(int64_t{e[2]} + 1) + "]";
            case kChannelPressure:
                return Bracketed("value", e[2]);
            default:
                // Pitch bend as a signed 14-bit value: MSB 64 with LSB 0 gives 0, and both 0 give
                // -8192.
                return Bracketed("value", int64_t{e[3]} * 128 + e[2] - 8192);
        }
    }
    if (code == kSysEx) return MetaHex(e);
    if (!IsMetaCode(code)) return {};
    const int type = code - kMetaBase;
    const std::size_t n = DataCount(e);
    switch (type) {
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
            return MetaString(e, page_);
        case 0x51: {
            if (n < 3) return MetaHex(e);
            // Three data bytes make the microseconds; 500000 shows as 60000000 / 500000 = 120,
            // with fractions dropped.
            const int64_t us = TempoFromBytes(e[3], e[4], e[5]);
            // A tempo of 0 microseconds has no beats per minute to show.
            return us == 0 ? std::string("0") : std::to_string(60000000 / us);
        }
        case 0x58:
            if (n < 2) return MetaHex(e);
            // Bytes 6 and 3 give 6/8; the star marks a signature off the bar line.
            return std::to_string(e[3]) + "/" + PowerOfTwo(e[4]) + (r.extra ? "*" : "");
        case 0x59: {
            std::string name = n >= 2 ? KeySignatureName(e[3], e[4]) : std::string();
            // A key signature with no name, or one too short, falls back to hex.
            return name.empty() ? MetaHex(e) : name;
        }
        case 0x7F:
            // Only chord events among the sequencer-specific metas are named.
            return IsChordEvent(e) ? ChordName(e) : MetaHex(e);
        default:
            return MetaHex(e);
    }
}

std::string TEventListRows::BankName(int32_t msb) const {
    // Cached per MSB until the next Rebuild. The name is the key MSB-n in section MAIN, or Bank.
    auto it = bankNames_.find(msb);
    if (it != bankNames_.end()) return it->second;
    std::string name = instrument_ ? instrument_->ReadString("MAIN", "MSB-" + std::to_string(msb), "Bank") : "Bank";
    return bankNames_.emplace(msb, std::move(name)).first->second;
}

std::string TEventListRows::VoiceName(int32_t bank, int32_t program) const {
    // The bank goes in the high 32 bits and the program in the low 32, giving one cache key per
    // pair.
    const uint64_t key = uint64_t{static_cast<uint32_t>(bank)} << 32 | static_cast<uint32_t>(program);
    auto it = voiceNames_.find(key);
    if (it != voiceNames_.end()) return it->second;
    std::string name = "value";
    if (instrument_) {
        // Two lookups: Patch[bank] in section BANKI names the section whose key is the program
        // number; a missing entry gives value.
        const std::string section = instrument_->ReadString("BANKI", "Patch[" + std::to_string(bank) + "]", "value");
        name = instrument_->ReadString(section, std::to_string(program), "value");
    }
    return voiceNames_.emplace(key, std::move(name)).first->second;
}

int TEventListRows::FindNext(int afterRow, int32_t codeLow, int32_t codeHigh) const {
    if (!song_) return -1;
    // Starts after `afterRow`, at row 0 for a negative one; the code range is inclusive.
    for (int row = std::max(afterRow + 1, 0); row < RowCount(); ++row) {
        const auto index = static_cast<std::size_t>(RowIndex[static_cast<std::size_t>(row)]);
        // An index past the events means the song shrank since Rebuild, and the search ends there.
        if (index >= song_->Events.size()) break;
        const int32_t code = song_->Events[index].Code();
        if (code >= codeLow && code <= codeHigh) return row;
    }
    return -1;
}

int TEventListRows::RowOfEvent(int32_t eventIndex) const {
    // Binary search over the ascending RowIndex; an event with no row, such as one on a hidden
    // channel, gives -1.
    auto it = std::lower_bound(RowIndex.begin(), RowIndex.end(), eventIndex);
    return it != RowIndex.end() && *it == eventIndex ? static_cast<int>(it - RowIndex.begin()) : -1;
}

}  // namespace sonaro
