// Straightforward versions of the validation actions, one record at a time
// with the list primitives: every deletion and insertion shifts the list,
// every time signature is judged by walking from the start, the set-up block
// is written record by record with InsertBefore(0) and MoveEvent. They are
// slow on purpose: the tests compare the actions of the song with them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "GM2Class.h"
#include "StringTable.h"

namespace sonaro::test {

namespace literal_validate {

constexpr int kMsgDictionaryNotHex = 74;

// A song is worked on only when it is loaded, non-empty and ends in an end-of-track record. Every
// loop below runs while i < Last(s), so that final record is never visited, deleted or moved.
inline bool Usable(const TGMidi2& s) {
    return s.Loaded && !s.Events.empty() && s.Events.back().Code() == kEndOfTrack;
}
// Last is read again on each loop test, so the bound follows the list as deletions shrink it and
// insertions grow it.
inline int Last(const TGMidi2& s) {
    return static_cast<int>(s.Events.size()) - 1;
}
// A record holds its delta time at index 0, its status at index 1 and its data after that. A
// controller needs the status plus two data bytes, so shorter records are never treated as one.
inline bool IsCtl(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0xB0 && e[1] <= 0xBF;
}
// Any status from 90 to 9F counts as a note, including one whose velocity byte at index 3 is zero.
inline bool IsNote(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0x90 && e[1] <= 0x9F;
}
// Every rounding in this file goes through RoundHalfEven, so ties are settled by that one rule.
inline int64_t Round(double v) {
    return RoundHalfEven(v);
}

// Gives the ticks in a beat that is 1/2^power of a whole note, with ppqn ticks per quarter. At
// ppqn 480, power 1 gives 960, power 2 gives 480 and power 3 gives 240. A negative power gives 0,
// and so does a shift of 31 bits or more; a large power can also divide down to 0. Callers take 0
// as an unusable beat.
inline int64_t Beat(int64_t ppqn, int32_t power) {
    if (power < 0) return 0;
    if (power == 2) return ppqn;
    if (power < 2) return ppqn * (int64_t{1} << (2 - power));
    if (power - 2 >= 31) return 0;
    return ppqn / (int64_t{1} << (power - 2));
}
// A time signature with no beats or a beat of no ticks is left alone.
inline bool Usable(const TEventTab& e, int64_t ppqn) {
    // For meta records, index 2 holds the data length, index 3 the beats per bar and index 4 the
    // power of two of the beat. So the test needs a length of at least two, a non-zero bar and a
    // beat of at least one tick.
    return e.size() >= 5 && e[2] >= 2 && e[3] > 0 && Beat(ppqn, e[4]) > 0;
}
// Reads microseconds per quarter from three big-endian bytes: 07 A1 20 gives 458752 + 41216 + 32 =
// 500000. A short record or a declared length under three gives 0, which callers read as no tempo.
inline int64_t Tempo(const TEventTab& e) {
    if (e.size() < 6 || e[2] < 3) return 0;
    return e[3] * 65536 + e[4] * 256 + e[5];
}

// Logs the dictionary value found at section/key together with its location. It then sets
// ValidationStopped, which LiteralRunValidation checks after every action to end the run.
inline void Stop(TGMidi2& s, const std::string& section, const std::string& key) {
    s.AddLog(
        s.Message(kMsgDictionaryNotHex, {s.DictionaryIni.ReadString(section, key, ""), "[" + section + "] " + key}));
    s.ValidationStopped = true;
}

}  // namespace literal_validate

// Returns numerator * 256 + beat power for the time signature in force at record i, or -1. It
// walks from the first record and counts ticks since the last accepted time signature, starting
// from 4/4 with a beat of Ppqn ticks. A time signature is accepted only when it lies on a bar line
// of the meter before it. Each one met first clears the result, so an unusable or off-bar
// signature up to i yields -1. At ppqn 480 in 4/4, a 3/4 signature at tick 1920 gives 770, while
// one at tick 2000 is rejected.
inline int LiteralMeterAt(const TGMidi2& s, int i) {
    using namespace literal_validate;
    // Indexes out of range and unloaded songs give -1 without any walk.
    if (!s.Loaded || i < 0 || i >= static_cast<int>(s.Events.size())) return -1;
    int64_t beat = s.Ppqn, beatsPerBar = 4, t = 0;
    int result = -1;
    for (int j = 0; j <= i; ++j) {
        const TEventTab& e = s.Events[j];
        t += e[0];
        if (e.Code() != kMetaTimeSig) continue;
        result = -1;
        if (!Usable(e, s.Ppqn)) continue;
        // The first test asks for a whole number of bars of whole beats, and the second for a time
        // exactly on a beat. Both use the meter accepted last.
        if ((t / beat) % beatsPerBar != 0 || t % beat != 0) continue;
        result = e[3] * 256 + e[4];
        beatsPerBar = e[3];
        beat = Beat(s.Ppqn, e[4]);
        // Counting restarts at the accepted signature, so the next bar line is measured with its
        // own beat and bar length.
        t = 0;
    }
    return result;
}

// Deletes notes whose velocity is at least 1 but below a threshold for their channel, and returns
// and logs how many went. The threshold is the channel's fifth statistic divided by 16 and
// rounded, with 1 as the floor when that statistic is below 16. For example, 100 gives round(6.25)
// = 6, so velocities 1 to 5 are removed.
inline int LiteralRemoveUnnecessaryNotes(TGMidi2& s) {
    using namespace literal_validate;
    if (!Usable(s)) return 0;
    // Statistics are gathered once, before any deletion, so the thresholds stay fixed while notes
    // are removed.
    s.CollectNoteStats(-1, 0, 127);
    int32_t threshold[16];
    for (int c = 0; c < 16; ++c) {
        const int32_t high = s.GetChannelStats(c)[4];
        threshold[c] = high < 16 ? 1 : static_cast<int32_t>(Round(high / 16.0));
    }
    int64_t count = 0;
    for (int i = 0; i < Last(s);) {
        const TEventTab& e = s.Events[i];
        if (IsNote(e) && e[3] >= 1 && e[3] < threshold[e[1] & 0x0F]) {
            // The index is not advanced after a deletion, because the following record shifts into
            // position i.
            s.DeleteNote(i);
            ++count;
            continue;
        }
        ++i;
    }
    s.AddLog(s.Message(kMsgUnnecessaryNotes, {count}));
    return static_cast<int>(count);
}

// Deletes records by kind. Channel messages A0 to EF go when their channel's second statistic is
// zero. System exclusive records are judged by manufacturer kind against the removal filters, and
// meta records by type. Note records (80 to 9F) and all other codes are kept. Tempo and end of
// track are always kept, and any meta type not listed is always deleted.
inline void LiteralRemoveUnnecessaryControllers(TGMidi2& s) {
    using namespace literal_validate;
    if (!Usable(s)) return;
    s.CollectNoteStats(-1, 0, 127);
    const TRemovalFilters& f = s.RemovalFilters;
    for (int i = 0; i < Last(s);) {
        const TEventTab& e = s.Events[i];
        const int32_t code = e.Code();
        bool del = false;
        if (code >= 0xA0 && code <= 0xEF) {
            del = s.GetChannelStats(code & 0x0F)[1] == 0;
        } else if (code == 0xF0) {
            // Each SysexKind value maps to one filter flag. Kinds 1, 2, 5 and 11 share a flag, and
            // any kind not listed falls under mOtherManuf.
            const int kind = TMidi::SysexKind(e);
            if (kind == 0)
                del = f.mUniNonReal;
            else if (kind == 1 || kind == 2 || kind == 5 || kind == 11)
                del = f.mSysExYamah;
            else if (kind == 3)
                del = f.mSysExRolnd;
            else if (kind == 4)
                del = f.mSysExKoorg;
            else if (kind == 9)
                del = f.mUniRealTim;
            else
                del = f.mOtherManuf;
        } else if (code >= 0xFF00 && code <= 0xFFFF) {
            switch (code - 0xFF00) {
                case 0x00:
                    del = f.mSeqNo;
                    break;
                case 0x01:
                    del = f.mText;
                    break;
                case 0x02:
                    del = f.mCopyr;
                    break;
                case 0x03:
                    del = f.mSeqNa;
                    break;
                case 0x04:
                    del = f.mInstr;
                    break;
                case 0x05:
                    del = f.mLyric;
                    break;
                case 0x06:
                    del = f.mMarke;
                    break;
                case 0x07:
                    del = f.mCuePo;
                    break;
                case 0x20:
                    del = f.mMIDCh;
                    break;
                case 0x21:
                    del = f.mMIDPo;
                    break;
                case 0x54:
                    del = f.mSMTPE;
                    break;
                case 0x59:
                    del = f.mKeySi;
                    break;
                case 0x2F:
                case 0x51:
                    del = false;
                    break;
                case 0x58:
                    // A time signature is deleted only when it is well formed and LiteralMeterAt
                    // still rejects it for lying off a bar line. Malformed ones stay.
                    del = Usable(e, s.Ppqn) && LiteralMeterAt(s, i) == -1;
                    break;
                case 0x7F:
                    // A record of seven data bytes whose first three data bytes match the listed
                    // values is kept, even when mSpeci asks for removal.
                    del = f.mSpeci && !(e.size() >= 6 && e[2] == 7 && e[3] == 0x42 && e[4] == 0x60 && e[5] == 0x08);
                    break;
                default:
                    del = true;
                    break;
            }
        }
        // After a deletion, i stays in place for the record that shifts into it.
        if (del)
            s.DeleteEvent(i);
        else
            ++i;
    }
    s.AddLog(s.Message(kMsgRedundantControllers));
}

// Rewrites parameter-number messages on each channel. The selection controllers 99/98 (NRPN) and
// 101/100 (RPN) are removed and remembered as MSB<<8 | LSB. A data entry (6) under a selected NRPN
// becomes the controller that nrpnController maps it to. When the mapping is above 7F, the entry
// stays and its selection is put back in front of it. Under a supported RPN, the RPN selection is
// put back before each data entry and increment. Other entries and increments are deleted.
inline void LiteralNrpnToCc(TGMidi2& s) {
    using namespace literal_validate;
    if (!Usable(s)) return;
    // Reset at the start so the caller sees only a stop raised by this action.
    s.ValidationStopped = false;
    // The copy is taken before any edit, so a failed lookup can undo every deletion and insertion
    // already made.
    const std::vector<TEventTab> before = s.Events;
    uint16_t rpn[16], nrpn[16];
    // 0xFFFF means nothing is selected. Selecting one kind of parameter clears the other, so at
    // most one is active per channel.
    std::fill(rpn, rpn + 16, 0xFFFF);
    std::fill(nrpn, nrpn + 16, 0xFFFF);
    // Both halves must be below 0x80. After 99 with value 0x12 alone, the NRPN is 0x12FF and is
    // not yet selected; it becomes selected once 98 supplies the low byte.
    auto selected = [](uint16_t p) { return (p >> 8) < 0x80 && (p & 0xFF) < 0x80; };
    // Only RPN numbers 0000, 0001, 0002 and 0005 have their selection kept.
    auto supported = [](uint16_t p) { return p == 0 || p == 1 || p == 2 || p == 5; };
    bool failed = false;
    // When no mapping exists, the number is formatted as four upper-case hex digits (0x0102
    // becomes "0102"). The saved list is then restored, the run is stopped with that key and
    // failure is marked. Each caller returns at once on failure, so nothing more is changed.
    auto lookup = [&](uint16_t p) {
        auto v = s.nrpnController(p);
        if (v) return *v;
        char key[8];
        std::snprintf(key, sizeof key, "%04X", p);
        s.Events = before;
        Stop(s, "NRPNtoCC", key);
        failed = true;
        return -1;
    };
    for (int i = 0; i < Last(s);) {
        TEventTab& e = s.Events[i];
        if (!IsCtl(e)) {
            ++i;
            continue;
        }
        // The original status is kept, so inserted selections go to the same channel.
        const int c = e[1] & 0x0F, code = e[1];
        const uint16_t v = static_cast<uint16_t>(e[3] & 0xFF);
        switch (e[2]) {
            case 99:
                nrpn[c] = static_cast<uint16_t>((v << 8) | (nrpn[c] & 0xFF));
                rpn[c] = 0xFFFF;
                s.DeleteEvent(i);
                break;
            case 98:
                nrpn[c] = static_cast<uint16_t>((nrpn[c] & 0xFF00) | v);
                rpn[c] = 0xFFFF;
                s.DeleteEvent(i);
                break;
            case 101:
                rpn[c] = static_cast<uint16_t>((v << 8) | (rpn[c] & 0xFF));
                nrpn[c] = 0xFFFF;
                s.DeleteEvent(i);
                break;
            case 100:
                rpn[c] = static_cast<uint16_t>((rpn[c] & 0xFF00) | v);
                nrpn[c] = 0xFFFF;
                s.DeleteEvent(i);
                break;
            case 6:
                if (selected(nrpn[c])) {
                    const int m = lookup(nrpn[c]);
                    if (failed) return;
                    // A mapping up to 7F turns the data entry itself into that controller with its
                    // value unchanged. The selection records stay deleted.
                    if (m <= 0x7F) {
                        e[2] = m;
                    } else {
                        // With a larger mapping, the NRPN selection is written back before the
                        // data entry. The two increments plus the final one move i past both
                        // inserts and the entry.
                        s.InsertBefore(i, code, {99, nrpn[c] >> 8});
                        ++i;
                        s.InsertBefore(i, code, {98, nrpn[c] & 0xFF});
                        ++i;
                    }
                    ++i;
                } else if (supported(rpn[c])) {
                    // The deleted RPN selection is written back before this entry, so every kept
                    // entry carries its own selection. For example, 101 0, 100 0, 6 2, 6 4 comes
                    // out as 101 0, 100 0, 6 2, 101 0, 100 0, 6 4.
                    s.InsertBefore(i, code, {101, rpn[c] >> 8});
                    ++i;
                    s.InsertBefore(i, code, {100, rpn[c] & 0xFF});
                    ++i;
                    ++i;
                } else {
                    s.DeleteEvent(i);
                }
                break;
            // A data entry LSB is kept under a supported RPN or under an NRPN mapped to exactly
            // FF, and is deleted otherwise. No selection is inserted in front of it.
            case 38: {
                bool keep = supported(rpn[c]);
                if (selected(nrpn[c])) {
                    const int m = lookup(nrpn[c]);
                    if (failed) return;
                    keep = keep || m == 0xFF;
                }
                if (keep)
                    ++i;
                else
                    s.DeleteEvent(i);
                break;
            }
            case 96:
            // Increments follow the RPN rule only. Any NRPN selection clears the RPN, so
            // increments under an NRPN are deleted.
            case 97:
                if (supported(rpn[c])) {
                    s.InsertBefore(i, code, {101, rpn[c] >> 8});
                    ++i;
                    s.InsertBefore(i, code, {100, rpn[c] & 0xFF});
                    ++i;
                    ++i;
                } else {
                    s.DeleteEvent(i);
                }
                break;
            default:
                ++i;
                break;
        }
    }
    s.AddLog(s.Message(kMsgNrpnToCc));
}

// Merges channel volume (7) and expression (11) into one expression level per channel: the rounded
// value of volume * expression / 127. Songs with section markers are left alone. Before a
// channel's first note, volume and expression records are deleted and folded into an expression
// record inserted ahead of that note. After the first note, they are rewritten as expression
// records. A second pass rescales each channel so its highest level reads 127, and puts a volume
// record equal to that highest level at the channel's start.
inline void LiteralVolumeToExpression(TGMidi2& s) {
    using namespace literal_validate;
    if (!Usable(s)) return;
    s.ValidationStopped = false;
    if (s.HasSectionMarkers()) return;
    // Built-in starting levels, used when the dictionary value is above 7F.
    int64_t start[2] = {0x64, 0x7F};
    const char* keys[2] = {"7", "11"};
    for (int k = 0; k < 2; ++k) {
        // Only the first two characters are parsed. A value that is not hex stops the run before
        // any record changes.
        std::string raw = s.DictionaryIni.ReadString("ControlChange", keys[k], k == 0 ? "64" : "7F");
        auto v = ParseHex(raw.substr(0, 2));
        if (!v) {
            Stop(s, "ControlChange", keys[k]);
            return;
        }
        if (*v <= 0x7F) start[k] = *v;  // a special code stands for no level
    }
    int64_t volume[16], expression[16], product[16], highest[16];
    int first[16];
    for (int c = 0; c < 16; ++c) {
        volume[c] = start[0];
        expression[c] = start[1];
        // With volume 100 and expression 127, the product is round(100 * 127 / 127) = 100.
        product[c] = Round(volume[c] * expression[c] / 127.0);
        highest[c] = -1;
        first[c] = -1;
    }
    for (int i = 0; i < Last(s);) {
        TEventTab& e = s.Events[i];
        const int c = e[1] & 0x0F;
        // first[c] keeps the index where the expression record is inserted, which now precedes the
        // note. i += 2 skips both.
        if (IsNote(e) && first[c] == -1) {
            first[c] = i;
            highest[c] = product[c];
            s.InsertBefore(i, 0xB0 + c, {11, static_cast<int32_t>(product[c])});
            i += 2;
        } else if (IsCtl(e) && (e[2] == 7 || e[2] == 11)) {
            if (e[2] == 7)
                volume[c] = e[3];
            else
                expression[c] = e[3];
            product[c] = Round(volume[c] * expression[c] / 127.0);
            if (first[c] == -1) {
                // Before the first note, this record only changes the running level, which reaches
                // the song through the expression record inserted at that note.
                s.DeleteEvent(i);
            } else {
                // After the first note, the controller keeps its time but carries the combined
                // level: volume 64 with expression 127 becomes expression 64.
                e[2] = 11;
                e[3] = static_cast<int32_t>(product[c]);
                highest[c] = std::max(highest[c], product[c]);
                ++i;
            }
        } else {
            ++i;
        }
    }
    // Channels without notes are skipped. All their volume and expression records were already
    // deleted above.
    for (int c = 0; c < 16; ++c) {
        if (first[c] == -1) continue;
        for (int i = 0; i < Last(s); ++i) {
            TEventTab& e = s.Events[i];
            // Levels are rescaled against the channel's highest. With a highest of 100, expression
            // 100 becomes 127 and 64 becomes round(81.28) = 81. A highest of 0 sets every level to
            // 127.
            if (IsCtl(e) && e[1] == 0xB0 + c && e[2] == 11)
                e[3] = highest[c] > 0 ? static_cast<int32_t>(Round(e[3] * 127.0 / highest[c])) : 127;
        }
        // The volume record goes in front of the channel's inserted expression record. The first
        // index of every channel further down then shifts by one so it stays correct.
        s.InsertBefore(first[c], 0xB0 + c, {7, static_cast<int32_t>(highest[c])});
        for (int k = 0; k < 16; ++k)
            if (first[k] > first[c]) ++first[k];
    }
    s.AddLog(s.Message(kMsgVolumeToExpression));
}

// Deletes records that repeat the value already in force, starting from the state
// BuildDuplicateState fills in, and returns and logs the count. Bank selects are always deleted
// without being counted. They are written back as an MSB/LSB pair before each program change that
// is kept. A program change counts as a repeat only when both bank and program match.
inline int LiteralRemoveDuplicateControllers(TGMidi2& s) {
    using namespace literal_validate;
    if (!Usable(s)) return 0;
    s.ValidationStopped = false;
    TVDM vdm;
    int bad = 0;
    if (!s.BuildDuplicateState(vdm, &bad)) {
        // The number BuildDuplicateState reports in bad is logged as the ControlChange key.
        Stop(s, "ControlChange", std::to_string(bad));
        return 0;
    }
    int64_t count = 0;
    for (int i = 0; i < Last(s);) {
        TEventTab& e = s.Events[i];
        const int32_t code = e.Code();
        const int c = code & 0x0F;
        bool del = false, counted = true;
        if (code == kMetaTempo) {
            if (Tempo(e) > 0) {
                // Tempos are compared as whole beats per minute. 500000 gives 120, while 500001
                // and 500100 both give 119, so those two count as repeats of each other.
                const int64_t bpm = 60000000 / Tempo(e);
                if (bpm == vdm.tempo[0])
                    del = true;
                else
                    vdm.tempo[0] = static_cast<int32_t>(bpm);
            }
        } else if (code == kMetaTimeSig) {
            // Only time signatures on a bar line are compared; the others pass through untouched.
            if (LiteralMeterAt(s, i) != -1) {
                if (e[3] == vdm.timeSignature[0] && e[4] == vdm.timeSignature[1]) {
                    del = true;
                } else {
                    vdm.timeSignature = {e[3], e[4]};
                    // A kept time signature has its last two bytes set to 24 and 8, when the
                    // record is long enough to hold them.
                    if (e.size() >= 7) {
                        e[5] = 24;
                        e[6] = 8;
                    }
                }
            }
        } else if (code >= 0xA0 && code <= 0xAF) {
            if (vdm.polyPressure[c][e[2]] == e[3])
                del = true;
            else
                vdm.polyPressure[c][e[2]] = static_cast<uint8_t>(e[3]);
        } else if (code >= 0xD0 && code <= 0xDF) {
            if (vdm.channelPressure[c] == e[2])
                del = true;
            else
                vdm.channelPressure[c] = static_cast<uint8_t>(e[2]);
        } else if (code >= 0xE0 && code <= 0xEF) {
            // Pitch bend is compared as e[3] * 256 + e[2], the same packing used when it is
            // stored.
            if (vdm.pitchBend[c] == e[3] * 256 + e[2])
                del = true;
            else
                vdm.pitchBend[c] = static_cast<uint16_t>(e[3] * 256 + e[2]);
        } else if (code >= 0xC0 && code <= 0xCF) {
            // vdm.bank holds MSB * 256 + LSB, built from the CC0 and CC32 records seen so far.
            if (vdm.program[c] == vdm.bank[c] * 256 + e[2]) {
                del = true;
            } else {
                vdm.program[c] = vdm.bank[c] * 256 + e[2];
                // Both bank halves are inserted before the program change. The two increments here
                // move past them, and the final ++i passes the program change itself.
                s.InsertBefore(i, 0xB0 + c, {0, vdm.bank[c] / 256});
                ++i;
                s.InsertBefore(i, 0xB0 + c, {32, vdm.bank[c] % 256});
                ++i;
            }
        } else if (code >= 0xB0 && code <= 0xBF) {
            const int n = e[2];
            // Controller 127 shares slot 126, so the two mode messages compete for one remembered
            // value.
            uint8_t& d = vdm.controllers[c][n == 127 ? 126 : n];
            if (n == 0) {
                vdm.bank[c] = static_cast<uint16_t>(e[3] * 256 + vdm.bank[c] % 256);
                del = true;
                counted = false;
            } else if (n == 32) {
                vdm.bank[c] = static_cast<uint16_t>(vdm.bank[c] / 256 * 256 + e[3]);
                del = true;
                counted = false;
            } else if (n >= 64 && n <= 67) {
                // A slot holding F0 is never compared, and its records are always kept. A slot
                // holding F1 makes every record for that controller a repeat.
                if (d != 0xF0) {
                    // Controllers 64 to 67 are forced to 0 or 127 before comparing. Value 80
                    // becomes 127, so a later 100 after it is deleted.
                    e[3] = e[3] >= 64 ? 127 : 0;
                    if (e[3] != d && d != 0xF1)
                        d = static_cast<uint8_t>(e[3]);
                    else
                        del = true;
                }
            } else if (n == 126 || n == 127) {
                if (d != 0xF0) {
                    // For 126 and 127, the slot stores the controller number and the data byte is
                    // cleared to 0.
                    e[3] = 0;
                    if (n != d && d != 0xF1)
                        d = static_cast<uint8_t>(n);
                    else
                        del = true;
                }
            } else if (d != 0xF0) {
                if (e[3] != d && d != 0xF1)
                    d = static_cast<uint8_t>(e[3]);
                else
                    del = true;
            }
        }
        if (del) {
            s.DeleteEvent(i);
            if (counted) ++count;
        } else {
            ++i;
        }
    }
    s.AddLog(s.Message(kMsgDuplicateControllers, {count}));
    return static_cast<int>(count);
}

inline void LiteralArrangeInitialControllers(TGMidi2& s) {
    using namespace literal_validate;
    if (!Usable(s)) return;
    s.ValidationStopped = false;
    TVDM vdm;
    TRPNy rpn;
    TSysEx sysex;
    int bad = 0;
    if (!s.BuildArrangeState(vdm, rpn, sysex, &bad)) {
        Stop(s, "ControlChange", std::to_string(bad));
        return;
    }
    // The resolution changes before any tick length below is computed.
    s.ChangeResolution(480);
    bool songStarted = false, channelStarted[16] = {};
    // valid needs both halves below 0x80. A value of -1 is 0xFFFF and fails.
    auto valid = [](int16_t p) { return (static_cast<uint16_t>(p) >> 8) < 0x80 && (p & 0xFF) < 0x80; };
    // Returns the position of the entry whose low 16 bits equal p, or -1.
    auto find = [](std::vector<uint32_t>& list, int16_t p) -> int {
        for (std::size_t k = 0; k < list.size(); ++k)
            if ((list[k] & 0xFFFF) == static_cast<uint16_t>(p)) return static_cast<int>(k);
        return -1;
    };
    // data drops the delta and status, so the copy starts with the length byte. Indexes 1 and 2 of
    // a time signature copy are therefore the numerator and the power.
    auto data = [](const TEventTab& e) { return std::vector<int32_t>(e.begin() + 2, e.end()); };
    for (int i = 0; i < Last(s);) {
        TEventTab& e = s.Events[i];
        const int32_t code = e.Code();
        // For meta codes this value has no meaning, but it is only used for channel records and
        // notes.
        const int c = (code & 0xFF) % 16;
        // Only A0 to EF are absorbed, so records 80 to 8F stay where they are.
        if (code >= 0xA0 && code <= 0xEF && !channelStarted[c]) {
            if (code >= 0xC0 && code <= 0xCF) {
                vdm.program[c] = e[2];
            } else if (code >= 0xD0 && code <= 0xDF) {
                vdm.channelPressure[c] = static_cast<uint8_t>(e[2]);
            } else if (code >= 0xE0 && code <= 0xEF) {
                vdm.pitchBend[c] = static_cast<uint16_t>(e[3] * 256 + e[2]);
            } else if (code >= 0xA0 && code <= 0xAF) {
                vdm.polyPressure[c][e[2]] = static_cast<uint8_t>(e[3]);
            } else {
                const int n = e[2], v = e[3];
                // These hold the parameter currently selected on each channel. They are updated
                // byte by byte as in LiteralNrpnToCc, but with -1 for none.
                int16_t& cr = rpn.currentRpn[c];
                int16_t& cn = rpn.currentNrpn[c];
                if (n == 99) {
                    cn = static_cast<int16_t>(v * 256 + (cn & 0xFF));
                    cr = -1;
                } else if (n == 98) {
                    cn = static_cast<int16_t>((static_cast<uint16_t>(cn) & 0xFF00) + v);
                    cr = -1;
                } else if (n == 101) {
                    cr = static_cast<int16_t>(v * 256 + (cr & 0xFF));
                    cn = -1;
                } else if (n == 100) {
                    cr = static_cast<int16_t>((static_cast<uint16_t>(cr) & 0xFF00) + v);
                    cn = -1;
                } else if (n == 6 || n == 38) {
                    std::vector<uint32_t>* list = nullptr;
                    int16_t p = -1;
                    if (valid(cn)) {
                        list = &rpn.nrpnValues[c];
                        p = cn;
                    } else if (valid(cr)) {
                        list = &rpn.rpnValues[c];
                        p = cr;
                    }
                    // Each value is packed as the number in bits 0 to 15, the LSB (38) in bits 16
                    // to 23 and the MSB (6) in bits 24 to 31. A first write creates the entry with
                    // both halves zero.
                    if (list) {
                        int k = find(*list, p);
                        if (k < 0) {
                            list->push_back(static_cast<uint16_t>(p));
                            k = static_cast<int>(list->size()) - 1;
                        }
                        uint32_t& x = (*list)[static_cast<std::size_t>(k)];
                        if (n == 6)
                            x = (x & 0x00FFFFFF) | (static_cast<uint32_t>(v) << 24);
                        else
                            x = (x & 0xFF00FFFF) | (static_cast<uint32_t>(v) << 16);
                    }
                } else if (n == 96 || n == 97) {
                    // Under a valid RPN, 96 and 97 move the stored MSB up or down by one, kept
                    // within 0 to 7F. When no value is stored yet, an increment starts at 3 for
                    // RPN 0000 and at 41 for any other RPN; a decrement starts at 1 or 3F.
                    if (valid(cr)) {
                        int k = find(rpn.rpnValues[c], cr);
                        if (k >= 0) {
                            uint32_t& x = rpn.rpnValues[c][static_cast<std::size_t>(k)];
                            uint32_t msb = x >> 24;
                            if (n == 96 && msb != 0x7F) ++msb;
                            if (n == 97 && msb != 0) --msb;
                            x = (x & 0x00FFFFFF) | (msb << 24);
                        } else {
                            uint32_t msb = n == 96 ? (cr == 0 ? 3 : 0x41) : (cr == 0 ? 1 : 0x3F);
                            rpn.rpnValues[c].push_back(static_cast<uint16_t>(cr) | (msb << 24));
                        }
                    }
                } else if (n == 126 || n == 127) {
                    // Mode messages store the controller number in slot 126, matching
                    // LiteralRemoveDuplicateControllers.
                    vdm.controllers[c][126] = static_cast<uint8_t>(n);
                } else {
                    vdm.controllers[c][n] = static_cast<uint8_t>(v);
                }
            }
            // Every absorbed record is deleted, including selection and increment records that
            // only changed state.
            s.DeleteEvent(i);
            continue;
        }
        if (IsNote(e)) {
            songStarted = true;
            channelStarted[c] = true;
        } else if (code == 0xF0 && !songStarted) {
            const int n = e[2];
            const int kind = TMidi::SysexKind(e);
            auto b = [&](int k) { return e.Get(static_cast<std::size_t>(2 + k), -1); };
            // Three fixed forms, matched by kind, length and bytes, count as resets and are
            // dropped. So does a copy of ResetMessage when it is set. Every other record is kept
            // with its CRC for the duplicate check.
            bool reset = (kind == 0 && n == 5 && b(3) == 0x09) ||
                         (kind == 1 && n == 8 && b(3) == 0x4C && b(4) == 0 && b(5) == 0 && b(6) == 0x7E && b(7) == 0) ||
                         (kind == 3 && n == 10 && b(3) == 0x42 && b(4) == 0x12 && b(5) == 0x40 && b(6) == 0 &&
                          b(7) == 0x7F && b(8) == 0);
            if (s.ResetMessage && *s.ResetMessage == data(e)) reset = true;
            if (!reset) sysex.push_back({int64_t{Crc32(e)}, data(e)});
            s.DeleteEvent(i);
            continue;
        } else if (code == 0xFF02 || code == 0xFF03 || code == 0xFF59) {
            (code == 0xFF02 ? vdm.copyright : code == 0xFF03 ? vdm.sequenceName : vdm.keySignature) = data(e);
            s.DeleteEvent(i);
            continue;
        } else if (code == kMetaTempo && !songStarted && Tempo(e) > 0) {
            vdm.tempo = data(e);
            s.DeleteEvent(i);
            continue;
        } else if (code == kMetaTimeSig && !songStarted && Usable(e, s.Ppqn)) {
            // A time signature off a bar line is removed without changing the meter kept for the
            // set-up.
            const int m = LiteralMeterAt(s, i);
            if (m != -1) {
                vdm.timeSignature[1] = m / 256;
                vdm.timeSignature[2] = m % 256;
            }
            s.DeleteEvent(i);
            continue;
        }
        ++i;
    }

    // A captured meter whose beat is 0 ticks gives a bar of 0, which skips the push-back loop
    // below.
    const int64_t beat = Beat(s.Ppqn, vdm.timeSignature[2]);
    const int64_t bar = vdm.timeSignature[1] * beat;
    s.CollectNoteStats(-1, 0, 127);
    int channels = 0;
    for (int c = 0; c < 16; ++c)
        if (s.GetChannelStats(c)[1] > 0) ++channels;
    // The room needed is 5 ticks per system exclusive, plus the reserved ticks for every channel
    // with notes, plus one and a half quarters. At ppqn 480, with 3 messages and 2 channels of 40
    // reserved ticks, that is 15 + 80 + 720 = 815. In 4/4, a first delta of 0 then becomes 1920.
    const int64_t length =
        5 * static_cast<int64_t>(sysex.size()) + int64_t{channels} * s.reservedTicksPerChannel() + s.Ppqn + s.Ppqn / 2;
    while (bar > 0 && s.Events[0][0] < length) s.Events[0][0] += static_cast<int32_t>(bar);

    // The other meta records are added only when the time signature could be inserted. The key
    // signature is added only when one was captured.
    if (s.InsertBefore(0, kMetaTimeSig, vdm.timeSignature)) {
        s.MoveEvent(0, -s.Events[0][0]);
        if (!vdm.keySignature.empty()) s.InsertAfter(0, 0xFF59, vdm.keySignature);
        s.InsertAfter(0, 0xFF02, vdm.copyright);
        s.InsertAfter(0, 0xFF03, vdm.sequenceName);
        s.InsertAfter(0, kMetaTempo, vdm.tempo);
    }
    // Among entries from index 1 on with equal CRC keys, all but the last are marked -1 and not
    // written. Entry 0 is excluded from this check and is always written.
    for (std::size_t k = 1; k < sysex.size(); ++k)
        for (std::size_t j = k + 1; j < sysex.size(); ++j)
            if (sysex[j].key == sysex[k].key && sysex[k].key != -1) sysex[k].key = -1;
    // Each record is inserted at index 0 and then passed to MoveEvent with its tick t.
    auto writeAt = [&](int64_t t, int32_t code, const std::vector<int32_t>& d) {
        if (s.InsertBefore(0, code, d)) s.MoveEvent(0, static_cast<int>(t));
    };
    // data[0] is the length, so data[1] is the first byte after it.
    auto firstByte = [](const TKomorka& m) { return m.data.size() >= 2 ? m.data[1] : -1; };
    // With two messages from other manufacturers, the timeline is t = 5 and 10, then entry 0 at
    // 20, then the grouped messages from 20 + Ppqn / 2 in steps of 5.
    int64_t t = 5;
    for (std::size_t k = 1; k < sysex.size(); ++k) {
        const int b = firstByte(sysex[k]);
        if (sysex[k].key != -1 && b != 0x7E && b != 0x7F && b != s.MakerId) {
            writeAt(t, 0xF0, sysex[k].data);
            t += 5;
            sysex[k].key = -1;
        }
    }
    t += 5;
    writeAt(t, 0xF0, sysex[0].data);
    t += s.Ppqn / 2;
    // The remaining entries go out group by group: first byte 7E, then 7F, then the song's own
    // MakerId.
    for (int group : {0x7E, 0x7F, static_cast<int>(s.MakerId)}) {
        for (std::size_t k = 1; k < sysex.size(); ++k) {
            if (sysex[k].key != -1 && firstByte(sysex[k]) == group) {
                writeAt(t, 0xF0, sysex[k].data);
                t += 5;
                sysex[k].key = -1;
            }
        }
    }
    // Statistics are collected again after the deletions above, and they decide which channels get
    // a set-up.
    s.CollectNoteStats(-1, 0, 127);
    // Special codes of the dictionary (above 7F) are not written.
    auto writeNext = [&](int32_t code, std::vector<int32_t> d) {
        for (int32_t v : d)
            if (v > 0x7F) return;
        // Each written record takes the next tick, so the set-up records follow one another.
        writeAt(t, code, d);
        t += 1;
    };
    // Only channels with notes get a set-up. Bank MSB and LSB appear when non-zero or marked
    // important, and program always appears. Other controllers appear when they differ from the
    // dictionary default or are marked important.
    for (int c = 0; c < 16; ++c) {
        if (s.GetChannelStats(c)[1] <= 0) continue;
        const auto& ctl = vdm.controllers[c];
        if (ctl[0] != 0 || s.ImportantControllers[0]) writeNext(0xB0 + c, {0, ctl[0]});
        if (ctl[32] != 0 || s.ImportantControllers[32]) writeNext(0xB0 + c, {32, ctl[32]});
        writeNext(0xC0 + c, {vdm.program[c]});
        for (int n = 1; n <= 126; ++n) {
            if (n == 32) continue;
            if (ctl[n] != vdm.dictionaryDefaults[n] || s.ImportantControllers[n]) {
                // Slot 126 is written back as the mode message it came from, with data 0.
                if (n == 126) {
                    if (ctl[126] == 126 || ctl[126] == 127) writeNext(0xB0 + c, {ctl[126], 0});
                } else {
                    writeNext(0xB0 + c, {n, ctl[n]});
                }
            }
        }
        // Each stored parameter is written as its selection pair, followed by its MSB (6) and LSB
        // (38).
        for (uint32_t x : rpn.rpnValues[c]) {
            writeNext(0xB0 + c, {101, static_cast<int32_t>((x >> 8) & 0xFF)});
            writeNext(0xB0 + c, {100, static_cast<int32_t>(x & 0xFF)});
            writeNext(0xB0 + c, {6, static_cast<int32_t>(x >> 24)});
            writeNext(0xB0 + c, {38, static_cast<int32_t>((x >> 16) & 0xFF)});
        }
        for (uint32_t x : rpn.nrpnValues[c]) {
            writeNext(0xB0 + c, {99, static_cast<int32_t>((x >> 8) & 0xFF)});
            writeNext(0xB0 + c, {98, static_cast<int32_t>(x & 0xFF)});
            writeNext(0xB0 + c, {6, static_cast<int32_t>(x >> 24)});
            writeNext(0xB0 + c, {38, static_cast<int32_t>((x >> 16) & 0xFF)});
        }
    }
    for (int c = 0; c < 16; ++c) {
        if (s.GetChannelStats(c)[1] <= 0) continue;
        for (int k = 0; k < 128; ++k)
            if (vdm.polyPressure[c][k] != 0) writeNext(0xA0 + c, {k, vdm.polyPressure[c][k]});
        // Channel pressure 255 and pitch bend 0x4000 (MSB 40, LSB 0) are left out. A bend is
        // written back as LSB then MSB.
        if (vdm.channelPressure[c] != 255) writeNext(0xD0 + c, {vdm.channelPressure[c]});
        if (vdm.pitchBend[c] != 0x4000) writeNext(0xE0 + c, {vdm.pitchBend[c] % 256, vdm.pitchBend[c] / 256});
    }
    s.AddLog(s.Message(kMsgInitialControllers));
}

// Makes every bank MSB 120 or 121. Channel index 9 and values 118 and 127 become 120, and
// everything else becomes 121. Each change is counted, returned and logged. A bank LSB that
// follows a changed MSB on its channel is set to 0. Channel 9 starts as if MSB 120 had been seen
// and the other channels as if 121 had, so an LSB before any MSB is left alone. For example, CC0 0
// on channel 0 becomes 121, and the next CC32 5 becomes 0.
inline int LiteralBanksToGm2(TGMidi2& s) {
    using namespace literal_validate;
    if (!Usable(s)) return 0;
    int lastMsb[16];
    for (int c = 0; c < 16; ++c) lastMsb[c] = c == 9 ? 120 : 121;
    int64_t count = 0;
    for (int i = 0; i < Last(s); ++i) {
        TEventTab& e = s.Events[i];
        if (!IsCtl(e)) continue;
        const int c = e[1] & 0x0F;
        if (e[2] == 0) {
            const int v = e[3];
            // The original value is remembered, so later LSBs are judged against it.
            lastMsb[c] = v;
            if (v != 120 && v != 121) {
                ++count;
                e[3] = (c == 9 || v == 118 || v == 127) ? 120 : 121;
            }
        } else if (e[2] == 32 && lastMsb[c] != 120 && lastMsb[c] != 121) {
            e[3] = 0;
        }
    }
    s.AddLog(s.Message(kMsgBanksToGm2, {count}));
    return static_cast<int>(count);
}

// The whole run with the literal actions (the clean-up tools are the song's).
inline bool LiteralRunValidation(TGMidi2& s, const TGMidi2::TValidationOptions& o, int language = kEnglish) {
    // A song that is not loaded returns false with nothing logged.
    if (!s.Loaded) return false;
    s.AddLog(LoadText(language + 972));
    s.ValidationStopped = false;
    // The run ends as soon as an action stops validation or unloads the song. The song keeps the
    // changes made so far, and false is returned.
    auto stopped = [&] { return s.ValidationStopped || !s.Loaded; };
    if (o.bUsZbeNut) LiteralRemoveUnnecessaryNotes(s);
    if (stopped()) return false;
    // Songs with StyleData skip controller removal, duplicate removal and the set-up block.
    if (o.bUsZbeCtrl && !s.StyleData) LiteralRemoveUnnecessaryControllers(s);
    if (stopped()) return false;
    if (o.bNRPNtoCC) LiteralNrpnToCc(s);
    if (stopped()) return false;
    if (o.bVolToExp) LiteralVolumeToExpression(s);
    if (stopped()) return false;
    if (o.bUsZduCtrl && !s.StyleData) LiteralRemoveDuplicateControllers(s);
    if (stopped()) return false;
    if (o.bUklMelWst && !s.StyleData) LiteralArrangeInitialControllers(s);
    if (stopped()) return false;
    if (o.bBankToGM2) LiteralBanksToGm2(s);
    if (stopped()) return false;
    // The last two steps use the song's own methods rather than literal versions.
    if (o.bUsunDuble) s.RemoveDuplicateNotes();
    if (stopped()) return false;
    if (o.bKorektaGT) s.CorrectGateTimes();
    if (stopped()) return false;
    // The closing text is logged only when every chosen step has run through.
    s.AddLog(LoadText(language + 959));
    return true;
}

}  // namespace sonaro::test
