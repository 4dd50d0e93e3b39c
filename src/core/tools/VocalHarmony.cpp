// The vocal harmony creator's song operations and reads: the vocal channel's
// analysis, legato, gluing and removal of modulation, and chords between notes
// and chord events.
#include "VocalHarmony.h"

#include <algorithm>
#include <array>
#include <climits>

#include "EventRewriter.h"
#include "Saturate.h"

namespace sonaro {

namespace {

// Positions of the vocal harmony texts in FileMessages.
constexpr int kMsgModulatorsRemoved = 85;
constexpr int kMsgChordNamesAdded = 86;

bool IsDrumBankMsb(int msb) {
    return msb == 86 || msb == 118 || msb == 120 || msb == 126 || msb == 127 || msb >= 128;
}

bool IsModulationController(int32_t cc) {
    return cc == 1 || cc == 2 || cc == 76 || cc == 77 || cc == 78;
}

// A sequencer-specific meta event of seven data bytes starting with b0 b1 b2.
bool IsSequencerRecord(const TEventTab& e, int32_t b0, int32_t b1, int32_t b2) {
    return e.Code() == kMetaSequencer && e.size() >= 10 && e[2] == 7 && e[3] == b0 && e[4] == b1 && e[5] == b2;
}

bool IsYamahaChordRecord(const TEventTab& e) {
    return IsSequencerRecord(e, 0x43, 0x7B, 0x01) || IsSequencerRecord(e, 0x43, 0x73, 0x09);
}

// The chord table index of a Yamaha chord type; -1 for none.
int YamahaTypeIndex(int32_t type) {
    // Maj 0, Maj6 1, Maj7 2, Maj7(b5) 3, sus4 4, sus2 5, min 7, min6 8, min7 9,
    // min7(b5) 10, minMaj7 11, 7 12, 7(b5) 13, 7sus4 14, dim 15, dimMaj7 16,
    // aug 17, aug7 18, augMaj7 19, (b5) 20, dim7 21.
    static constexpr int kIndex[38] = {0,  1,  2,  2,  0,  2,  1,  17, 7,  8,  9,  10, 7,  9, 9, 11, 11, 15, 21,
                                       12, 14, 13, 12, 12, 12, 12, 12, 12, 19, 18, -1, -1, 4, 5, -1, 3,  20, 16};
    return type >= 0 && type < 38 ? kIndex[type] : -1;
}

// The pitch class of a Yamaha root byte: the note 1..7 (C..B) in the low
// nibble, the accidental 0..6 (three flats .. three sharps) in the high one.
int YamahaRoot(int32_t root) {
    static constexpr int kNatural[8] = {-1, 0, 2, 4, 5, 7, 9, 11};
    const int note = root & 0x0F, accidental = (root >> 4) & 0x0F;
    if (root < 0 || root > 0x7F || note < 1 || note > 7 || accidental > 6) return -1;
    // For example, 0x31 is C with no accidental and gives 0, while 0x21 is C flat: (0 + 2 - 3) %
    // 12 = -1, and adding 12 then taking % 12 gives 11.
    return ((kNatural[note] + accidental - 3) % 12 + 12) % 12;
}

// The chord type code of a chord table index.
int32_t TypeCodeOf(std::size_t index) {
    // Index 20 becomes code 22 and index 21 becomes code 23, skipping codes 20 and 21.
    return index < 20 ? static_cast<int32_t>(index) : static_cast<int32_t>(index + 2);
}

}  // namespace

TVocalAnalysis AnalyseVocalChannel(const TMidi& song, int channel) {
    TVocalAnalysis a;
    if (channel < 0 || channel > 15) return a;
    const int32_t ch = channel;
    int msb = -1, lsb = -1;
    bool playing = false;
    // The last record of the list is never examined.
    for (std::size_t i = 0; i + 1 < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        const int32_t code = e.Code();
        if (!IsChannelCode(code) || (code & 0x0F) != ch) continue;
        switch (code & 0xF0) {
            case kNoteOn:
                if (!IsNoteOn(e)) break;
                playing = true;
                // The first note on marks the channel as playing even when its byte 2 is out of
                // range and it is not counted.
                if (e[2] >= 0 && e[2] <= 127) ++a.noteOns;
                break;
            case kControl:
                if (e.size() < 4) break;
                // Bank selects count only until the channel's first note. A program change copies
                // the MSB and LSB in force at that moment, and the last one before the first note
                // wins.
                if (!playing && e[2] == 0) msb = e[3];
                if (!playing && e[2] == 32) lsb = e[3];
                if (IsModulationController(e[2])) a.modulation = true;
                break;
            case kProgram:
                if (!playing && e.size() >= 3) a.msb = msb, a.lsb = lsb, a.program = e[2];
                break;
            case kPitchBend:
                if (e.size() >= 4) {
                    // The LSB is at index 2 and the MSB at index 3, with 8192 as zero. For
                    // example, MSB 64 and LSB 0 give 0, and MSB 127 and LSB 127 give 8191.
                    const int value = e[3] * 128 + e[2] - 8192;
                    if (value < a.pitchMin)
                        a.pitchMin = value;
                    else if (value > a.pitchMax)
                        a.pitchMax = value;
                }
                break;
            case kPolyPressure:
                // The event is counted before the size check, so even a short record adds to
                // pressureEvents.
                ++a.pressureEvents;
                if (e.size() >= 4) a.polyPressureMax = std::max(a.polyPressureMax, int{e[3]});
                break;
            case kChannelPressure:
                ++a.pressureEvents;
                if (e.size() >= 3) a.channelPressureMax = std::max(a.channelPressureMax, int{e[2]});
                break;
            default:
                break;
        }
    }
    return a;
}

int PauseThreshold(int ppqn, int noteValue, int multiplier) {
    // A negative ppqn is treated as 0, which makes the result 0.
    const int64_t q = std::max(ppqn, 0);
    int64_t value = q;
    // Out-of-range choices are clamped. For example, ppqn 480, note value 2 and multiplier 3 give
    // 240 * 3 = 720 ticks.
    switch (std::clamp(noteValue, 1, 5)) {
        case 1:
            value = q / 4;
            break;
        case 2:
            value = q / 2;
            break;
        case 3:
            value = q;
            break;
        case 4:
            value = 2 * q;
            break;
        default:
            value = 4 * q;
    }
    return Clamp32(value * std::clamp(multiplier, 1, 10));
}

void VocalLegato(TMidi& song, int channel, int pauseTicks, bool extend) {
    song.GateTimeLegato(0, INT_MAX, INT_MAX, 1, 127, 0, extend, pauseTicks, channel);
}

void VocalGlue(TMidi& song, int channel) {
    song.GlueNotes(channel);
}

bool IsDrumVoice(int channel, int bankMsb) {
    return IsDrumBankMsb(bankMsb) || (channel == 9 && bankMsb == 0);
}

uint16_t MelodicChannels(const TMidi& song) {
    // Every channel except channel 10 (bit 9) starts as melodic. A channel without a program
    // change before its first note keeps this starting bit.
    uint16_t mask = 0xFDFF;
    std::array<int32_t, 16> msb{};
    // Channel 10 starts with a drum bank MSB, so a program change there without a bank select
    // clears its bit.
    msb[9] = 120;
    uint16_t watched = 0xFFFF;
    // The scan ends once every channel has played a note, because later events can no longer
    // change the mask.
    for (std::size_t i = 0; i + 1 < song.Events.size() && watched != 0; ++i) {
        const TEventTab& e = song.Events[i];
        const int32_t code = e.Code();
        if (!IsChannelCode(code)) continue;
        const std::size_t ch = static_cast<std::size_t>(code & 0x0F);
        const uint16_t bit = static_cast<uint16_t>(1u << ch);
        if (!(watched & bit)) continue;
        if (IsNoteOn(e)) {
            watched = static_cast<uint16_t>(watched & ~bit);
        } else if ((code & 0xF0) == kControl && e.size() >= 4 && e[2] == 0) {
            msb[ch] = e[3];
        } else if ((code & 0xF0) == kProgram) {
            // Each program change sets or clears the bit anew, so the last one before the
            // channel's first note decides. For example, on channel 10, controller 0 = 121
            // followed by a program change sets bit 9, while MSB 0 leaves it cleared.
            mask = IsDrumVoice(static_cast<int>(ch), msb[ch]) ? static_cast<uint16_t>(mask & ~bit)
                                                              : static_cast<uint16_t>(mask | bit);
        }
    }
    return mask;
}

int CountChordNameEvents(const TMidi& song) {
    int64_t n = 0;
    for (const TEventTab& e : song.Events)
        if (IsChordRecord(e) || IsYamahaChordRecord(e)) ++n;
    return Clamp32(n);
}

std::optional<uint16_t> ChordMaskOfRecord(const TMidi& song, const TEventTab& record) {
    int root = -1, index = -1;
    if (IsChordRecord(record)) {
        // The pitch comes from the bass byte; the program writes equal bass and root.
        const int32_t type = record[6], bass = record[7];
        if (bass >= 0 && bass <= 11) root = bass;
        // The type codes 0..19 map to themselves, 22 to index 20 and 23 to index 21. This is the
        // inverse of TypeCodeOf.
        index = type >= 0 && type < 20 ? type : type == 22 ? 20 : type == 23 ? 21 : -1;
    } else if (IsYamahaChordRecord(record)) {
        // The Yamaha record stores the root byte first and the type byte second, the reverse of
        // the program's own record.
        root = YamahaRoot(record[6]);
        index = YamahaTypeIndex(record[7]);
    }
    if (root < 0 || index < 0) return std::nullopt;
    return song.ChordMasks[static_cast<std::size_t>(root)][static_cast<std::size_t>(index)];
}

bool HasChordEvents(const TMidi& song) {
    for (const TEventTab& e : song.Events)
        if (IsChordRecord(e)) return true;
    return false;
}

void DeleteAllChordEvents(TMidi& song) {
    AssertNotPlaying(song);
    // A song that is not loaded, or has no events, is left as it is.
    if (!song.Loaded || song.Events.empty()) return;
    TEventRewriter rw(song.Events);
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const TEventTab& e = song.Events[i];
        if (e.Code() == kEndOfTrack)
            rw.KeepEnd(i);
        else if (IsChordRecord(e))
            rw.Drop(i);
        else
            rw.Keep(i);
    }
    rw.Finish();
}

int TGMidi2::RemoveModulators(int channel) {
    AssertNotPlaying(*this);
    if (!Loaded || channel < 0 || channel > 15 || Events.empty()) return 0;
    auto doomed = [channel](const TEventTab& e) {
        const int32_t code = e.Code();
        if (!IsChannelCode(code) || (code & 0x0F) != channel) return false;
        const int32_t kind = code & 0xF0;
        return kind == kPolyPressure || kind == kChannelPressure ||
               (kind == kControl && e.size() >= 3 && IsModulationController(e[2]));
    };
    // One pass gives what deleting them one at a time gives.
    int64_t count = 0;
    TEventRewriter rw(Events);
    const std::size_t n = Events.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TEventTab& e = Events[i];
        // The final record is never dropped, whatever it holds.
        if (i + 1 < n && doomed(e)) {
            rw.Drop(i);
            ++count;
        } else if (e.Code() == kEndOfTrack) {
            rw.KeepEnd(i);
        } else {
            rw.Keep(i);
        }
    }
    rw.Finish();
    // The channel is logged one-based, so channel 0 appears as 1.
    AddLog(Message(kMsgModulatorsRemoved, {int64_t{channel + 1}, count}));
    return Clamp32(count);
}

int TGMidi2::ChordNamesFromNotes(uint16_t channelMask) {
    AssertNotPlaying(*this);
    if (!Loaded) return 0;
    BuildChordBase(channelMask);
    std::vector<TEventTab> chords;
    int32_t lastType = -1, lastRoot = -1;
    for (const TAkorBazaEntry& entry : ChordBase) {
        if (entry.mask == 0) continue;
        int32_t type = -1, root = -1;
        // The lower type wins, then the lower root.
        for (std::size_t t = 0; t < kChordTypeCount && type < 0; ++t)
            for (std::size_t r = 0; r < 12; ++r)
                if (ChordMasks[r][t] == entry.mask) {
                    type = TypeCodeOf(t);
                    root = static_cast<int32_t>(r);
                    break;
                }
        // Only a repeat of the last written chord is skipped. A mask that matches no chord does
        // not reset it, so C, an unknown mask and then C again give a single event.
        if (type < 0 || (type == lastType && root == lastRoot)) continue;
        lastType = type;
        lastRoot = root;
        // Byte 6 holds the type and bytes 7 and 8 both hold the root, which is where
        // ChordMaskOfRecord reads its pitch.
        chords.push_back({entry.tick, kMetaSequencer, 7, 0x42, 0x60, 0x08, type, root, root, 0});
    }
    // Each lands on its beat's tick in front of the records already there.
    if (!chords.empty()) MergeEvents(chords, static_cast<int>(chords.size()) - 1, 0);
    const int64_t count = static_cast<int64_t>(chords.size());
    AddLog(Message(kMsgChordNamesAdded, {count}));
    return Clamp32(count);
}

int TGMidi2::NotesFromChordNames(int target) {
    AssertNotPlaying(*this);
    if (!Loaded || target < 0 || target > 15) return 0;
    // Each chord note lasts a sixteenth note: with ppqn 480, that is 120 ticks.
    const int64_t length = Ppqn / 4;
    std::vector<TEventTab> notes;
    int64_t count = 0, tick = 0;
    std::optional<uint16_t> previous;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        const TEventTab& e = Events[i];
        // The stored values are deltas, so summing them gives each record's absolute tick.
        tick += e[0];
        if (e.Code() != kMetaSequencer) continue;
        const std::optional<uint16_t> mask = ChordMaskOfRecord(*this, e);
        if (!mask) continue;
        // Only consecutive identical masks are merged. Records that name no known chord are
        // skipped before this point and do not break a run of identical masks.
        const bool same = previous && *previous == *mask;
        previous = mask;
        if (same) continue;
        ++count;
        const int32_t on = Clamp32(tick), off = Clamp32(tick + length);
        for (int p = 0; p < 12; ++p)
            if (*mask & (1u << p)) {
                notes.push_back({on, kNoteOn + target, 60 + p, 80});
                notes.push_back({off, kNoteOn + target, 60 + p, 0});
            }
    }
    if (!notes.empty()) MergeEvents(notes, static_cast<int>(notes.size()) - 1, 0);
    AddLog(Message(kMsgChordChannelAdded, {count}));
    // The count is the number of chord changes, not the number of notes written.
    return Clamp32(count);
}

}  // namespace sonaro
