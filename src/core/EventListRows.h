// The rows of the event list: which events show under a channel filter and the
// five texts of each row. The grid of the editor and `sonaro-cli list` draw
// from the same code. Positions, time-signature marks and voice names need a
// walk from the start of the song; Rebuild does that walk once, so painting a
// row costs the same anywhere in a big song.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CodePage.h"
#include "RdzenClass.h"

namespace sonaro {

class IniFile;

class TEventListRows {
public:
    // channelMask: bit n set when channel n (0..15) is ticked. `instrument` is
    // the instrument definition file (bank and voice names); null or missing
    // entries give the defaults "Bank" and "value".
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
};

// Entries of the event type box, in box order, with the codes each finds.
struct TEventKind {
    const char* name;
    int32_t codeLow;
    int32_t codeHigh;
};
const std::vector<TEventKind>& EventKinds();

// Name tables of the list, shared with the karaoke view and the chord editor.
std::string ControllerName(int controller);  // exactly 20 characters
bool IsChordEvent(const TEventTab& e);
std::string ChordName(const TEventTab& e);   // "C Maj/G"; empty when not a chord event
std::string KeySignatureName(int keyByte, int mode);  // "C-dur", "A-mol"
std::string SysexName(const TEventTab& e);

}  // namespace sonaro
