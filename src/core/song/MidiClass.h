// TMidi: the editing level of the song. Every tool and dialog changes Events
// through these operations; each keeps the list invariants by itself (time
// order, one End of Track at the end, the End of Track delta rule).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "RdzenClass.h"

namespace sonaro {

// Note balance, note ons, lowest velocity, velocity total (mean after
// collection), highest velocity, lowest key.
using TChannelStat = std::array<int32_t, 6>;

// One beat of the chord base: its first tick and the pitch classes heard in it.
struct TAkorBazaEntry {
    int32_t tick = 0;
    uint16_t mask = 0;
    friend bool operator==(const TAkorBazaEntry&, const TAkorBazaEntry&) = default;
};
using TAkorBaza = std::vector<TAkorBazaEntry>;

// What MergeChannel carries over to the target channel.
struct TMergeOptions {
    bool notes = false;
    bool polyPressure = false;
    bool modulation = false;
    bool breath = false;
    bool otherControllers = false;
    bool channelPressure = false;
    bool pitchBend = false;
    bool partSysex = false;
};

// Positions of this level's texts in FileMessages (string id = position + 100).
enum MidiMsg : int {
    kMsgTransposed = 40,
    kMsgTransposeRefusedSection = 41,
    kMsgTransposedRange = 42,
    kMsgTransposeRefusedRange = 43,
    kMsgGateTimeModified = 44,
    kMsgVelocityModified = 45,
    kMsgTooManyNoteOn = 46,
    kMsgTooManyNoteOff = 47,
    kMsgRangeRemoved = 48,
    kMsgRangeCopied = 49,
    kMsgNoteOffMissing = 50,
    kMsgGateTimeCorrected = 51,
    kMsgGateTimeError = 52,
    kMsgDuplicatesRemoved = 53,
    kMsgDuplicatesError = 54,
    kMsgChannelsMerged = 56,
    kMsgChannelCopied = 57,
    kMsgChannelMoved = 58,
    kMsgChannelRemoved = 59,
    kMsgChannelSplit = 60,
    kMsgTempoChanged = 61,
    kMsgSelectiveTransposed = 62,
    kMsgNotesGlued = 63,
    kMsgChordChannelAdded = 64,
    kMsgQuantized = 65,
};

inline constexpr int kChordTypeCount = 22;
extern const std::array<const char*, kChordTypeCount> ChordTypeNames;
extern const std::array<const char*, 12> RootNames;

// A chord event: sequencer-specific meta (0xFF7F) of exactly the seven bytes
// 0x42 0x60 0x08, type, bass, root, 0 (the last three not checked).
bool IsChordRecord(const TEventTab& e);

// Nearest integer, halves to the even neighbour.
inline int64_t RoundHalfEven(double v) {
    return static_cast<int64_t>(std::nearbyint(v));
}

class TMidi : public TRdzen {
public:
    explicit TMidi(std::string programFolder = {});
    void ApplyLanguage(int languageBase) override;

    // A range end as a log line shows it: the tools take INT_MAX for "to the
    // end of the song", a number that means nothing to a reader; the song's
    // length does.
    int64_t ShownRangeEnd(int end) const;

    // --- list primitives ---
    bool InsertAfter(int index, int32_t code, const std::vector<int32_t>& data);
    bool InsertBefore(int index, int32_t code, const std::vector<int32_t>& data);
    void DeleteEvent(int index);
    void DeleteNote(int index);
    void DeleteMetaInRange(int start, int end, int type);
    // Deletes every chord event at a tick t with start <= t < end, as
    // DeleteEvent one at a time would.
    void DeleteChordsInRange(int start, int end);
    int MoveEvent(int index, int shift);
    int MoveNoteOff(int index, int shift, int noteOn);
    int MoveNoteOn(int index, int shift);
    static int SysexKind(const TEventTab& record);
    void CollectNoteStats(int section, int low, int high);
    TChannelStat GetChannelStats(int channel) const;

    // --- note range tools ---
    int TransposeSection(int section, int channel, int high, int low, int8_t interval);
    bool TransposeSelective(int section, int channel, int highestIndex, const std::vector<int8_t>& table);
    int TransposeRange(int start, int end, int high, int low, int8_t interval, int channel);
    void ScaleVelocity(int section, int channel, int high, int low, int newMax, int newMin);
    void ChangeTempo(int16_t delta);
    void CopyRange(int start, int end, int high, int low, bool others, int target, int source, int targetTick);
    void RemoveRange(int start, int end, int high, int low, bool others, int channel);

    // --- clean-up tools ---
    void CorrectGateTimes();
    void RemoveDuplicateNotes();

    // --- channel operations ---
    void CopyChannel(int section, int source, int target);
    void MoveChannel(int section, int source, int target);
    void MergeChannel(int section, int source, const TMergeOptions& options, int target);
    void RemoveChannel(int section, int channel);
    void SplitChannel(int section, int source, const std::vector<int>& keys, int target);

    // --- gate time, quantization and gluing ---
    void RemoveShortOverlaps(int start, int end, int high, int low, int channel);
    void GateTimeLegato(int start, int end, int longest, int shortest, int high, int low, bool roundUp, int largestGap,
                        int channel);
    void ChangeGateTime(int start, int end, int longest, int shortest, int high, int low, bool absolute, int amount,
                        int channel);
    void Quantize(int start, int end, int high, int low, int tolerance, int window, int grid, int channel);
    void GlueNotes(int channel);

    // --- chord detection ---
    bool IsKnownChord(uint16_t mask) const;
    // Sets `name` to the chord heard on the channel in start <= t < end ("*" for
    // none); leaves it alone for a channel above 15.
    void ChordNameAt(int start, int end, int channel, std::string& name) const;
    const TAkorBaza& BuildChordBase(uint16_t channelMask);
    int AddChordChannel(uint16_t channelMask, int target);
    int ChooseChordChannels(uint16_t& mask);

    std::array<TChannelStat, 16> ChannelStats{};
    // Per root C..B, the pitch-class masks of the 22 chord types.
    std::array<std::array<uint16_t, kChordTypeCount>, 12> ChordMasks{};
    // The last chord base built.
    TAkorBaza ChordBase;

    // Helpers shared by the tools.
    bool ValidIndex(int index) const { return index >= 0 && static_cast<std::size_t>(index) < Events.size(); }
    // Index of the first record after `from` that is a note off of `code` and
    // `key`; -1 when there is none.
    int FindNoteOff(int from, int32_t code, int32_t key) const;
    // True when record i is a marker whose text names a style section.
    bool IsSectionMarker(std::size_t i) const;
    // The section walk: call for every record in list order with the same
    // `inSection` flag (false at the start). Returns true when the record is a
    // non-meta record the tool should process for `section` (-1: whole song).
    bool InSection(std::size_t i, int section, bool& inSection) const;

private:
    void BuildChordMasks();
};

}  // namespace sonaro
