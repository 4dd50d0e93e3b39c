// The rows of the event list: which events show under a channel filter and the
// five texts of each row. The grid of the editor and `sonaro-cli list` draw
// from the same code. Positions and time-signature marks come from a time map,
// voice names from a walk from the start of the song; Rebuild does both once,
// so painting a row costs the same anywhere in a big song.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "CodePage.h"
#include "RdzenClass.h"
#include "TimeMap.h"

namespace sonaro {

class IniFile;

class TEventListRows {
public:
    // channelMask: bit n set when channel n (0..15) is ticked. `instrument` is
    // the instrument definition file (bank and voice names); null or missing
    // entries give the defaults "Bank" and "value". Cell reads the song and the
    // instrument of the last Rebuild: rebuild after either changes.
    void Rebuild(const TRdzen& song, uint16_t channelMask, const IniFile* instrument,
                 TCodePage page = TCodePage::Windows1250);

    // Visible events; RowIndex[r] is the event shown on data row r (0-based,
    // the header row not counted).
    std::vector<int32_t> RowIndex;
    int RowCount() const { return static_cast<int>(RowIndex.size()); }

    // Text of data row `row`, column 0..4 (offset, position, channel, event,
    // data), UTF-8. Empty for a row or column out of range.
    std::string Cell(int row, int column) const;

    // The header texts: "Offset", "M:B:T", then ids 960, 961, 962 of the table.
    static std::string HeaderText(int column, int languageBase);

    // First data row after `afterRow` (-1: from the top) whose event code lies
    // in [codeLow, codeHigh]; -1 when none. Does not wrap around.
    int FindNext(int afterRow, int32_t codeLow, int32_t codeHigh) const;

    // Data row showing event `eventIndex`, or -1.
    int RowOfEvent(int32_t eventIndex) const;

private:
    // What the texts of one visible row need from the walk besides the time
    // map: per kind, the bank of a program change, 1 for a time signature off
    // the bar line.
    struct TRowData {
        int32_t extra;
    };

    std::string Position(std::size_t index) const;
    std::string EventText(const TEventTab& e) const;
    std::string DataText(const TEventTab& e, const TRowData& r) const;
    std::string VoiceName(int32_t bank, int32_t program) const;
    std::string BankName(int32_t msb) const;

    const TRdzen* song_ = nullptr;
    const IniFile* instrument_ = nullptr;
    TCodePage page_ = TCodePage::Windows1250;
    std::vector<TRowData> rows_;
    TTimeMap map_;  // of the song at the last rebuild
    // Names read from the instrument file during this rebuild; painting asks
    // for the same few voices again and again.
    mutable std::unordered_map<uint64_t, std::string> voiceNames_;  // bank << 32 | program
    mutable std::unordered_map<int32_t, std::string> bankNames_;    // by MSB
};

// Entries of the event type box, in box order, with the codes each finds.
struct TEventKind {
    const char* name;
    int32_t codeLow;
    int32_t codeHigh;
};
const std::vector<TEventKind>& EventKinds();

// Name tables of the list, shared with the karaoke view and the chord editor.
// The name, blanks, then the number in brackets ending at the 19th character;
// a name too long to leave a blank there pushes the end to the 20th.
std::string ControllerName(int controller);
bool IsChordEvent(const TEventTab& e);
std::string ChordName(const TEventTab& e);            // "C Maj/G"; empty when not a chord event
std::string KeySignatureName(int keyByte, int mode);  // "C-dur", "A-mol"
std::string SysexName(const TEventTab& e);

}  // namespace sonaro
