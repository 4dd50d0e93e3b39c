// "Validation SMF": the actions that prepare a song for the instrument, and the
// run that performs them in their fixed order.
//
// Each action walks the list once, deciding per record whether it stays, goes
// or gets new records in front of it. The result is exactly the list that
// deleting and inserting one record at a time gives (a deleted record hands its
// delta on to the next one, or leaves the End of Track at delta 0 when it stood
// right in front of it; an inserted record takes the delta of the record it is
// put in front of), but it is built in one pass (TEventRewriter) instead of
// shifting the list per record.
#include <algorithm>
#include <cstdio>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "EventRewriter.h"
#include "GM2Class.h"
#include "Saturate.h"
#include "StringTable.h"
#include "TimeMap.h"

namespace sonaro {

namespace {

// Position in FileMessages of "a dictionary value is not hexadecimal".
constexpr int kMsgDictionaryNotHex = 74;

constexpr uint8_t kNeverRemove = 0xF0;
constexpr uint8_t kAlwaysRemove = 0xF1;

bool IsController(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0xB0 && e[1] <= 0xBF;
}
bool IsNoteRecord(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0x90 && e[1] <= 0x9F;
}
std::size_t ChannelOf(const TEventTab& e) {
    return static_cast<std::size_t>(e[1] & 0x0F);
}

TEventTab Record(int32_t code, std::initializer_list<int32_t> data) {
    TEventTab e(data.size() + 2);
    e[1] = code;
    std::copy(data.begin(), data.end(), e.begin() + 2);
    return e;
}

TEventTab Record(int32_t code, const std::vector<int32_t>& data) {
    TEventTab e(data.size() + 2);
    e[1] = code;
    std::copy(data.begin(), data.end(), e.begin() + 2);
    return e;
}

// What the insert primitives accept: at least one value, each a byte.
bool InsertableData(const std::vector<int32_t>& data) {
    return !data.empty() && std::all_of(data.begin(), data.end(), [](int32_t v) { return v >= 0 && v <= 255; });
}

// p / q to the nearest integer, halves to the even neighbour (p >= 0, q > 0).
int64_t RoundDiv(int64_t p, int64_t q) {
    int64_t d = p / q, r = p % q;
    if (2 * r > q || (2 * r == q && (d & 1))) ++d;
    return d;
}

// A time signature that can divide the song into bars: it has a numerator and
// a denominator, at least one beat per bar and a beat of at least one tick.
// Any other one is left alone by every action.
bool UsableMeter(const TEventTab& e, int64_t ppqn) {
    int64_t beats = 0, beatTicks = 0;
    return TimeSignatureMeter(e, ppqn, beats, beatTicks);
}

// A tempo record with a tempo above 0.
int64_t TempoOf(const TEventTab& e) {
    if (e.size() < 6 || e[2] < 3) return 0;
    return TempoFromBytes(e[3], e[4], e[5]);
}

}  // namespace

bool TGMidi2::ValidationUsable() const {
    return Loaded && !Events.empty() && Events.back().Code() == kEndOfTrack;
}

void TGMidi2::StopOnDictionary(const std::string& section, const std::string& key) {
    AddLog(Message(kMsgDictionaryNotHex, {DictionaryIni.ReadString(section, key, ""), "[" + section + "] " + key}));
    ValidationStopped = true;
}

int TGMidi2::MeterAt(int index) const {
    if (!Loaded || !ValidIndex(index)) return -1;
    const TTimeMap map(Events, Ppqn);
    const int64_t sig = map.LastSignature(static_cast<std::size_t>(index));
    if (sig < 0 || !map.Honoured(static_cast<std::size_t>(sig))) return -1;
    const TEventTab& e = Events[static_cast<std::size_t>(sig)];
    return e[3] * 256 + e[4];
}

bool TGMidi2::HasSectionMarkers() const {
    if (!Loaded) return false;
    for (std::size_t i = 0; i < Events.size(); ++i)
        if (IsSectionMarker(i)) return true;
    return false;
}

// --- step 1 ---

int TGMidi2::RemoveUnnecessaryNotes() {
    if (!ValidationUsable()) return 0;
    CollectNoteStats(-1, 0, 127);
    std::array<int32_t, 16> threshold{};
    for (std::size_t c = 0; c < 16; ++c) {
        const int32_t high = ChannelStats[c][4];
        threshold[c] = high < 16 ? 1 : static_cast<int32_t>(RoundDiv(high, 16));
    }
    // A removed note takes the first later note off of its channel and key
    // that no earlier removed note took: per channel and key, the note offs
    // still owed.
    std::array<int32_t, 16 * 128> owed{};
    std::unordered_map<int64_t, int32_t> owedOdd;  // keys outside 0..127
    auto debt = [&](const TEventTab& e) -> int32_t& {
        if (e[2] >= 0 && e[2] <= 127) return owed[ChannelOf(e) * 128 + static_cast<std::size_t>(e[2])];
        return owedOdd[int64_t{e[1]} * (int64_t{1} << 32) + e[2]];
    };
    int64_t removed = 0;
    TEventRewriter rw(Events);
    const std::size_t n = Events.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        TEventTab& e = Events[i];
        if (IsNoteRecord(e) && e[3] >= 1 && e[3] < threshold[ChannelOf(e)]) {
            ++debt(e);
            ++removed;
            rw.Drop(i);
        } else if (IsNoteRecord(e) && e[3] == 0 && debt(e) > 0) {
            --debt(e);
            rw.Drop(i);
        } else {
            rw.Keep(i);
        }
    }
    rw.Finish();
    int64_t missing = 0;
    for (int32_t d : owed) missing += d;
    for (const auto& [key, d] : owedOdd) missing += d;
    for (int64_t k = 0; k < missing; ++k) AddLog(Message(kMsgNoteOffMissing));
    AddLog(Message(kMsgUnnecessaryNotes, {removed}));
    return static_cast<int>(removed);
}

// --- step 2 ---

void TGMidi2::RemoveUnnecessaryControllers() {
    if (!ValidationUsable()) return;
    CollectNoteStats(-1, 0, 127);
    const TRemovalFilters& f = RemovalFilters;
    const std::array<bool, 8> metaFlags = {f.mSeqNo, f.mText,  f.mCopyr, f.mSeqNa,
                                           f.mInstr, f.mLyric, f.mMarke, f.mCuePo};
    // The signatures that set a meter, judged on the list before it changes.
    const TTimeMap map(Events, Ppqn);
    TEventRewriter rw(Events);
    const std::size_t n = Events.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        TEventTab& e = Events[i];
        const int32_t code = e.Code();
        bool drop = false;
        if (code >= 0xA0 && code <= 0xEF) {
            drop = ChannelStats[static_cast<std::size_t>(code & 0x0F)][1] == 0;
        } else if (code == kSysEx) {
            switch (SysexKind(e)) {
                case 0:
                    drop = f.mUniNonReal;
                    break;
                case 1:
                case 2:
                case 5:
                case 11:
                    drop = f.mSysExYamah;
                    break;
                case 3:
                    drop = f.mSysExRolnd;
                    break;
                case 4:
                    drop = f.mSysExKoorg;
                    break;
                case 9:
                    drop = f.mUniRealTim;
                    break;
                default:
                    drop = f.mOtherManuf;
                    break;
            }
        } else if (IsMetaCode(code)) {
            const int32_t type = code - kMetaBase;
            if (type <= 0x07) {
                drop = metaFlags[static_cast<std::size_t>(type)];
            } else if (type == 0x20) {
                drop = f.mMIDCh;
            } else if (type == 0x21) {
                drop = f.mMIDPo;
            } else if (type == 0x54) {
                drop = f.mSMTPE;
            } else if (type == 0x59) {
                drop = f.mKeySi;
            } else if (type == 0x2F || type == 0x51) {
                drop = false;
            } else if (type == 0x58) {
                // Off the bar grid; a signature that can not set a meter stays.
                drop = UsableMeter(e, Ppqn) && !map.Honoured(i);
            } else if (type == 0x7F) {
                const bool chord = e.size() >= 6 && e[2] == 7 && e[3] == 0x42 && e[4] == 0x60 && e[5] == 0x08;
                drop = f.mSpeci && !chord;
            } else {
                drop = true;
            }
        }
        if (drop)
            rw.Drop(i);
        else
            rw.Keep(i);
    }
    rw.Finish();
    AddLog(Message(kMsgRedundantControllers));
}

// --- step 3 ---

void TGMidi2::NrpnToCc() {
    if (!ValidationUsable()) return;
    ValidationStopped = false;
    auto selected = [](uint16_t p) { return (p >> 8) < 0x80 && (p & 0xFF) < 0x80; };
    auto supported = [](uint16_t p) { return p == 0x0000 || p == 0x0001 || p == 0x0002 || p == 0x0005; };
    // The selections per channel after a controller record; the same on the
    // original list and while it is rewritten, since the walk never reads a
    // record it changed or put in.
    struct Selection {
        std::array<uint16_t, 16> rpn, nrpn;
        Selection() {
            rpn.fill(0xFFFF);
            nrpn.fill(0xFFFF);
        }
        void Follow(std::size_t c, int32_t number, uint16_t v) {
            if (number == 99 || number == 98) {
                nrpn[c] = number == 99 ? static_cast<uint16_t>((v << 8) | (nrpn[c] & 0xFF))
                                       : static_cast<uint16_t>((nrpn[c] & 0xFF00) | v);
                rpn[c] = 0xFFFF;
            } else if (number == 101 || number == 100) {
                rpn[c] = number == 101 ? static_cast<uint16_t>((v << 8) | (rpn[c] & 0xFF))
                                       : static_cast<uint16_t>((rpn[c] & 0xFF00) | v);
                nrpn[c] = 0xFFFF;
            }
        }
    };
    // The dictionary's controller per NRPN, read before anything changes so
    // that a value that is not hexadecimal stops the action on an untouched
    // song. -1: not needed.
    std::vector<int16_t> mapped(0x4000, -1);
    auto slot = [](uint16_t p) { return static_cast<std::size_t>(((p >> 8) << 7) | (p & 0x7F)); };
    const std::size_t n = Events.size();
    {
        Selection sel;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const TEventTab& e = Events[i];
            if (!IsController(e)) continue;
            const std::size_t c = ChannelOf(e);
            if ((e[2] == 6 || e[2] == 38) && selected(sel.nrpn[c]) && mapped[slot(sel.nrpn[c])] < 0) {
                auto v = nrpnController(sel.nrpn[c]);
                if (!v) {
                    char key[8];
                    std::snprintf(key, sizeof key, "%04X", sel.nrpn[c]);
                    StopOnDictionary("NRPNtoCC", key);
                    return;
                }
                mapped[slot(sel.nrpn[c])] = static_cast<int16_t>(*v);
            }
            sel.Follow(c, e[2], static_cast<uint16_t>(e[3] & 0xFF));
        }
    }
    Selection sel;
    TEventRewriter rw(Events);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        TEventTab& e = Events[i];
        if (!IsController(e)) {
            rw.Keep(i);
            continue;
        }
        const std::size_t c = ChannelOf(e);
        const int32_t code = e[1], number = e[2];
        sel.Follow(c, number, static_cast<uint16_t>(e[3] & 0xFF));
        const uint16_t nr = sel.nrpn[c], r = sel.rpn[c];
        switch (number) {
            case 99:
            case 98:
            case 101:
            case 100:
                rw.Drop(i);
                break;
            case 6:
                if (selected(nr)) {
                    const int m = mapped[slot(nr)];
                    if (m <= 0x7F) {
                        e[2] = m;
                    } else {
                        rw.Front(i, Record(code, {99, nr >> 8}));
                        rw.Front(i, Record(code, {98, nr & 0xFF}));
                    }
                    rw.Keep(i);
                } else if (supported(r)) {
                    rw.Front(i, Record(code, {101, r >> 8}));
                    rw.Front(i, Record(code, {100, r & 0xFF}));
                    rw.Keep(i);
                } else {
                    rw.Drop(i);
                }
                break;
            case 38:
                if ((selected(nr) && mapped[slot(nr)] == 0xFF) || supported(r))
                    rw.Keep(i);
                else
                    rw.Drop(i);
                break;
            case 96:
            case 97:
                if (supported(r)) {
                    rw.Front(i, Record(code, {101, r >> 8}));
                    rw.Front(i, Record(code, {100, r & 0xFF}));
                    rw.Keep(i);
                } else {
                    rw.Drop(i);
                }
                break;
            default:
                rw.Keep(i);
                break;
        }
    }
    rw.Finish();
    AddLog(Message(kMsgNrpnToCc));
}

// --- step 4 ---

void TGMidi2::VolumeToExpression() {
    if (!ValidationUsable()) return;
    ValidationStopped = false;
    if (HasSectionMarkers()) return;
    // The starting volume and expression. A special code (no default, never or
    // always remove) is no level: the usual reset levels stand in for it.
    int64_t level[2] = {0x64, 0x7F};
    const char* const keys[2] = {"7", "11"};
    for (int k = 0; k < 2; ++k) {
        const std::string raw = DictionaryIni.ReadString("ControlChange", keys[k], k == 0 ? "64" : "7F");
        auto v = ParseHex(std::string_view(raw).substr(0, 2));
        if (!v) {
            StopOnDictionary("ControlChange", keys[k]);
            return;
        }
        if (*v <= 0x7F) level[k] = *v;
    }
    const int64_t startVolume = level[0], startExpression = level[1];
    std::array<int64_t, 16> volume, expression, product, highest;
    std::array<int64_t, 16> first;  // where the channel's volume record goes in the new list
    volume.fill(startVolume);
    expression.fill(startExpression);
    product.fill(RoundDiv(startVolume * startExpression, 127));
    highest.fill(-1);
    first.fill(-1);
    TEventRewriter rw(Events);
    const std::size_t n = Events.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        TEventTab& e = Events[i];
        if (IsNoteRecord(e)) {
            const std::size_t c = ChannelOf(e);
            if (first[c] < 0) {
                // The volume record comes in front of the expression record of
                // the first note; its value is known at the end.
                first[c] = static_cast<int64_t>(rw.Size());
                highest[c] = product[c];
                rw.Front(i, Record(0xB0 + static_cast<int32_t>(c), {7, 0}));
                rw.Front(i, Record(0xB0 + static_cast<int32_t>(c), {11, static_cast<int32_t>(product[c])}));
            }
            rw.Keep(i);
        } else if (IsController(e) && (e[2] == 7 || e[2] == 11)) {
            const std::size_t c = ChannelOf(e);
            (e[2] == 7 ? volume : expression)[c] = e[3];
            product[c] = RoundDiv(volume[c] * expression[c], 127);
            if (first[c] < 0) {
                rw.Drop(i);
            } else {
                e[2] = 11;
                e[3] = static_cast<int32_t>(product[c]);
                highest[c] = std::max(highest[c], product[c]);
                rw.Keep(i);
            }
        } else {
            rw.Keep(i);
        }
    }
    rw.Finish();
    for (std::size_t c = 0; c < 16; ++c)
        if (first[c] >= 0) Events[static_cast<std::size_t>(first[c])][3] = static_cast<int32_t>(highest[c]);
    // Expression carries the changes relative to the loudest level.
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        TEventTab& e = Events[i];
        if (!IsController(e) || e[2] != 11) continue;
        const std::size_t c = ChannelOf(e);
        if (first[c] < 0) continue;
        e[3] = highest[c] > 0 ? static_cast<int32_t>(RoundDiv(int64_t{e[3]} * 127, highest[c])) : 127;
    }
    AddLog(Message(kMsgVolumeToExpression));
}

// --- step 5 ---

int TGMidi2::RemoveDuplicateControllers() {
    if (!ValidationUsable()) return 0;
    ValidationStopped = false;
    TVDM vdm;
    int bad = 0;
    if (!BuildDuplicateState(vdm, &bad)) {
        StopOnDictionary("ControlChange", std::to_string(bad));
        return 0;
    }
    int64_t bpm = -1;
    int32_t numerator = -1, power = -1;
    int64_t count = 0;
    // The signatures that set a meter, judged on the list before it changes.
    const TTimeMap map(Events, Ppqn);
    TEventRewriter rw(Events);
    const std::size_t n = Events.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        TEventTab& e = Events[i];
        const int32_t code = e.Code();
        const std::size_t c = static_cast<std::size_t>(code & 0x0F);
        bool drop = false;
        if (code == kMetaTempo) {
            const int64_t tempo = TempoOf(e);
            if (tempo > 0) {
                const int64_t b = 60000000 / tempo;
                drop = b == bpm;
                bpm = b;
            }
        } else if (code == kMetaTimeSig) {
            if (map.Honoured(i)) {
                if (e[3] == numerator && e[4] == power) {
                    drop = true;
                } else {
                    numerator = e[3];
                    power = e[4];
                    if (e.size() >= 7) {
                        e[5] = 24;
                        e[6] = 8;
                    }
                }
            }
        } else if (code >= 0xA0 && code <= 0xAF && e.size() >= 4 && e[2] >= 0 && e[2] <= 127) {
            uint8_t& state = vdm.polyPressure[c][static_cast<std::size_t>(e[2])];
            drop = state == e[3];
            state = static_cast<uint8_t>(e[3]);
        } else if (code >= 0xD0 && code <= 0xDF && e.size() >= 3) {
            drop = vdm.channelPressure[c] == e[2];
            vdm.channelPressure[c] = static_cast<uint8_t>(e[2]);
        } else if (code >= 0xE0 && code <= 0xEF && e.size() >= 4) {
            const int32_t bend = e[3] * 256 + e[2];
            drop = vdm.pitchBend[c] == bend;
            vdm.pitchBend[c] = static_cast<uint16_t>(bend);
        } else if (code >= 0xC0 && code <= 0xCF && e.size() >= 3) {
            const int32_t program = vdm.bank[c] * 256 + e[2];
            if (vdm.program[c] == program) {
                drop = true;
            } else {
                vdm.program[c] = program;
                rw.Front(i, Record(code - 0x10, {0, vdm.bank[c] >> 8}));
                rw.Front(i, Record(code - 0x10, {32, vdm.bank[c] & 0xFF}));
            }
        } else if (IsController(e) && e[2] >= 0 && e[2] <= 127) {
            const int32_t number = e[2];
            if (number == 0 || number == 32) {
                vdm.bank[c] = number == 0 ? static_cast<uint16_t>(((e[3] & 0xFF) << 8) | (vdm.bank[c] & 0xFF))
                                          : static_cast<uint16_t>((vdm.bank[c] & 0xFF00) | (e[3] & 0xFF));
                rw.Drop(i);
                continue;
            }
            const std::size_t slot = static_cast<std::size_t>(std::min(number, 126));
            uint8_t& state = vdm.controllers[c][slot];
            if (state != kNeverRemove) {
                int32_t value = e[3];
                if (number >= 64 && number <= 67) {
                    value = e[3] >= 64 ? 127 : 0;
                    e[3] = value;
                } else if (number >= 126) {
                    e[3] = 0;
                    value = number;
                }
                if (value != state && state != kAlwaysRemove)
                    state = static_cast<uint8_t>(value);
                else
                    drop = true;
            }
        }
        if (drop) {
            ++count;
            rw.Drop(i);
        } else {
            rw.Keep(i);
        }
    }
    rw.Finish();
    AddLog(Message(kMsgDuplicateControllers, {count}));
    return static_cast<int>(count);
}

// --- step 6 ---

void TGMidi2::ArrangeInitialControllers() {
    if (!ValidationUsable()) return;
    ValidationStopped = false;
    TVDM vdm;
    TRPNy rpn;
    TSysEx sysex;
    int bad = 0;
    // The dictionary is read first, so that a value that is not hexadecimal
    // stops the action before the resolution changes.
    if (!BuildArrangeState(vdm, rpn, sysex, &bad)) {
        StopOnDictionary("ControlChange", std::to_string(bad));
        return;
    }
    ChangeResolution(480);
    ArrangeCollected(vdm, rpn, sysex);
    AddLog(Message(kMsgInitialControllers));
}

void TGMidi2::ArrangeCollected(TVDM& vdm, TRPNy& rpn, TSysEx& sysex) {
    const int64_t ppqn = Ppqn;
    bool songStarted = false;
    std::array<bool, 16> channelStarted{};
    auto valid = [](int16_t p) {
        const auto u = static_cast<uint16_t>(p);
        return (u >> 8) < 0x80 && (u & 0xFF) < 0x80;
    };
    // The entry of a parameter in a channel's list; nullptr when it has none.
    auto find = [](std::vector<uint32_t>& list, int16_t p) -> uint32_t* {
        for (uint32_t& x : list)
            if ((x & 0xFFFF) == static_cast<uint16_t>(p)) return &x;
        return nullptr;
    };
    auto setMsb = [](uint32_t& x, uint32_t v) { x = (x & 0x00FFFFFFu) | ((v & 0xFF) << 24); };
    auto setLsb = [](uint32_t& x, uint32_t v) { x = (x & 0xFF00FFFFu) | ((v & 0xFF) << 16); };
    auto withMsb = [](uint16_t p, uint16_t v) { return static_cast<int16_t>((v << 8) | (p & 0xFF)); };
    auto withLsb = [](uint16_t p, uint16_t v) { return static_cast<int16_t>((p & 0xFF00) | v); };
    auto collectParameter = [&](std::size_t c, int32_t number, int32_t value) {
        int16_t& curRpn = rpn.currentRpn[c];
        int16_t& curNrpn = rpn.currentNrpn[c];
        const auto v = static_cast<uint16_t>(value & 0xFF);
        if (number == 99 || number == 98) {
            curNrpn =
                number == 99 ? withMsb(static_cast<uint16_t>(curNrpn), v) : withLsb(static_cast<uint16_t>(curNrpn), v);
            curRpn = -1;
        } else if (number == 101 || number == 100) {
            curRpn =
                number == 101 ? withMsb(static_cast<uint16_t>(curRpn), v) : withLsb(static_cast<uint16_t>(curRpn), v);
            curNrpn = -1;
        } else if (number == 6 || number == 38) {
            const bool isNrpn = valid(curNrpn);
            if (!isNrpn && !valid(curRpn)) return;
            std::vector<uint32_t>& list = isNrpn ? rpn.nrpnValues[c] : rpn.rpnValues[c];
            const int16_t p = isNrpn ? curNrpn : curRpn;
            uint32_t* x = find(list, p);
            if (!x) {
                list.push_back(static_cast<uint16_t>(p));
                x = &list.back();
            }
            (number == 6 ? setMsb : setLsb)(*x, v);
        } else if (number == 96 || number == 97) {
            // Steps of an RPN; a first step starts next to the usual value
            // (2 semitones for the bend range, the middle for the others).
            if (!valid(curRpn)) return;
            const bool up = number == 96;
            if (uint32_t* x = find(rpn.rpnValues[c], curRpn)) {
                const uint32_t msb = *x >> 24;
                if (up && msb < 0x7F) setMsb(*x, msb + 1);
                if (!up && msb > 0) setMsb(*x, msb - 1);
            } else {
                const uint32_t msb = curRpn == 0 ? (up ? 3 : 1) : (up ? 0x41 : 0x3F);
                rpn.rpnValues[c].push_back(static_cast<uint16_t>(curRpn) | (msb << 24));
            }
        }
    };
    // The part of a record after its code: [length, bytes...].
    auto dataOf = [](const TEventTab& e) {
        return std::vector<int32_t>(e.begin() + std::min<std::size_t>(2, e.size()), e.end());
    };
    auto generalReset = [&](const TEventTab& e) {
        const int32_t n = e.Get(2, -1);
        auto b = [&](std::size_t k) { return e.Get(2 + k, -1); };
        const int kind = SysexKind(e);
        if (kind == 0 && n == 5 && b(3) == 0x09) return true;
        if (kind == 1 && n == 8 && b(3) == 0x4C && b(4) == 0 && b(5) == 0 && b(6) == 0x7E && b(7) == 0) return true;
        if (kind == 3 && n == 10 && b(3) == 0x42 && b(4) == 0x12 && b(5) == 0x40 && b(6) == 0 && b(7) == 0x7F &&
            b(8) == 0)
            return true;
        return ResetMessage && ResetMessage->size() + 2 == e.size() &&
               std::equal(e.begin() + 2, e.end(), ResetMessage->begin());
    };

    // Take out what sets up a channel before its first note and the song
    // before its first note.
    {
        TEventRewriter rw(Events);
        int64_t tick = 0;
        const std::size_t n = Events.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            TEventTab& e = Events[i];
            tick += e[0];
            const int32_t code = e.Code();
            const std::size_t c = static_cast<std::size_t>(code & 0x0F);
            bool drop = false;
            if (code >= 0xA0 && code <= 0xEF && !channelStarted[c]) {
                drop = true;
                const int32_t d1 = e.Get(2), d2 = e.Get(3);
                switch (code & 0xF0) {
                    case 0xC0:
                        vdm.program[c] = d1;
                        break;
                    case 0xD0:
                        vdm.channelPressure[c] = static_cast<uint8_t>(d1);
                        break;
                    case 0xE0:
                        vdm.pitchBend[c] = static_cast<uint16_t>(d2 * 256 + d1);
                        break;
                    case 0xA0:
                        if (d1 >= 0 && d1 <= 127)
                            vdm.polyPressure[c][static_cast<std::size_t>(d1)] = static_cast<uint8_t>(d2);
                        break;
                    default:  // controllers
                        if (d1 == 6 || d1 == 38 || (d1 >= 96 && d1 <= 101))
                            collectParameter(c, d1, d2);
                        else if (d1 == 126 || d1 == 127)
                            vdm.controllers[c][126] = static_cast<uint8_t>(d1);
                        else if (d1 >= 0 && d1 < 126)
                            vdm.controllers[c][static_cast<std::size_t>(d1)] = static_cast<uint8_t>(d2);
                        break;
                }
            } else if (IsNoteRecord(e)) {
                songStarted = true;
                channelStarted[c] = true;
            } else if (code == kSysEx && !songStarted) {
                drop = true;
                if (!generalReset(e)) sysex.push_back({int64_t{Crc32(e)}, dataOf(e)});
            } else if (code == kMetaBase + 0x02 || code == kMetaBase + 0x03 || code == kMetaBase + 0x59) {
                drop = true;
                (code == kMetaBase + 0x02   ? vdm.copyright
                 : code == kMetaBase + 0x03 ? vdm.sequenceName
                                            : vdm.keySignature) = dataOf(e);
            } else if (code == kMetaTempo && !songStarted && TempoOf(e) > 0) {
                drop = true;
                vdm.tempo = dataOf(e);
            } else if (code == kMetaTimeSig && !songStarted && UsableMeter(e, ppqn)) {
                // The signatures before it are gone: it is judged against the
                // starting meter.
                drop = true;
                if (TTimeMap::OnBarLine(TTimeMap::StartMeter(ppqn), tick)) {
                    vdm.timeSignature[1] = e[3];
                    vdm.timeSignature[2] = e[4];
                }
            }
            if (drop)
                rw.Drop(i);
            else
                rw.Keep(i);
        }
        rw.Finish();
    }

    // Room for the set-up block: the song moves later by whole bars.
    CollectNoteStats(-1, 0, 127);
    int64_t channels = 0;
    for (const TChannelStat& s : ChannelStats) channels += s[1] > 0;
    const int64_t bar = int64_t{vdm.timeSignature[1]} * BeatTicksOf(ppqn, vdm.timeSignature[2]);
    const int64_t length =
        5 * static_cast<int64_t>(sysex.size()) + channels * reservedTicksPerChannel() + ppqn + ppqn / 2;
    int64_t first = Events[0][0];
    if (bar > 0 && first < length) first += (length - first + bar - 1) / bar * bar;
    Events[0][0] = Clamp32(first);

    // The block, as (tick, record) in the order written.
    std::vector<std::pair<int64_t, TEventTab>> block;
    int64_t t = 5;
    auto write = [&](int32_t code, const std::vector<int32_t>& data) {
        if (InsertableData(data)) block.emplace_back(t, Record(code, data));
    };
    {
        // Of messages with equal keys only the last one is written.
        std::unordered_map<int64_t, std::size_t> lastOf;
        for (std::size_t k = 1; k < sysex.size(); ++k) lastOf[sysex[k].key] = k;
        for (std::size_t k = 1; k < sysex.size(); ++k)
            if (lastOf[sysex[k].key] != k) sysex[k].key = -1;
    }
    auto firstByte = [](const TKomorka& m) { return m.data.size() >= 2 ? m.data[1] : -1; };
    for (std::size_t k = 1; k < sysex.size(); ++k) {
        const int32_t b = firstByte(sysex[k]);
        if (sysex[k].key == -1 || b == 0x7E || b == 0x7F || b == MakerId) continue;
        write(kSysEx, sysex[k].data);
        t += 5;
        sysex[k].key = -1;
    }
    t += 5;
    write(kSysEx, sysex[0].data);
    t += ppqn / 2;
    for (int32_t group : {0x7E, 0x7F, int32_t{MakerId}}) {
        for (std::size_t k = 1; k < sysex.size(); ++k) {
            if (sysex[k].key == -1 || firstByte(sysex[k]) != group) continue;
            write(kSysEx, sysex[k].data);
            t += 5;
            sysex[k].key = -1;
        }
    }
    CollectNoteStats(-1, 0, 127);
    // A value above 7F is a special code of the dictionary that the song never
    // replaced: the instrument has no such value, so nothing is written for it.
    auto writeOne = [&](int32_t code, std::vector<int32_t> data) {
        if (std::any_of(data.begin(), data.end(), [](int32_t v) { return v < 0 || v > 0x7F; })) return;
        write(code, data);
        ++t;
    };
    for (std::size_t c = 0; c < 16; ++c) {
        if (ChannelStats[c][1] <= 0) continue;
        const int32_t control = 0xB0 + static_cast<int32_t>(c);
        const auto& ctl = vdm.controllers[c];
        if (ctl[0] != 0 || ImportantControllers[0]) writeOne(control, {0, ctl[0]});
        if (ctl[32] != 0 || ImportantControllers[32]) writeOne(control, {32, ctl[32]});
        writeOne(0xC0 + static_cast<int32_t>(c), {vdm.program[c]});
        for (std::size_t k = 1; k <= 126; ++k) {
            if (k == 32 || (ctl[k] == vdm.dictionaryDefaults[k] && !ImportantControllers[k])) continue;
            if (k == 126) {
                if (ctl[k] == 126 || ctl[k] == 127) writeOne(control, {ctl[k], 0});
            } else {
                writeOne(control, {static_cast<int32_t>(k), ctl[k]});
            }
        }
        for (const auto& [list, selectMsb, selectLsb] :
             {std::tuple{&rpn.rpnValues[c], 101, 100}, std::tuple{&rpn.nrpnValues[c], 99, 98}}) {
            for (uint32_t x : *list) {
                writeOne(control, {selectMsb, static_cast<int32_t>((x >> 8) & 0xFF)});
                writeOne(control, {selectLsb, static_cast<int32_t>(x & 0xFF)});
                writeOne(control, {6, static_cast<int32_t>(x >> 24)});
                writeOne(control, {38, static_cast<int32_t>((x >> 16) & 0xFF)});
            }
        }
    }
    for (std::size_t c = 0; c < 16; ++c) {
        if (ChannelStats[c][1] <= 0) continue;
        const int32_t low = static_cast<int32_t>(c);
        for (std::size_t key = 0; key < 128; ++key)
            if (vdm.polyPressure[c][key] != 0)
                writeOne(0xA0 + low, {static_cast<int32_t>(key), vdm.polyPressure[c][key]});
        if (vdm.channelPressure[c] != 255) writeOne(0xD0 + low, {vdm.channelPressure[c]});
        if (vdm.pitchBend[c] != 0x4000) writeOne(0xE0 + low, {vdm.pitchBend[c] % 256, vdm.pitchBend[c] / 256});
    }

    // The song's start at tick 0: time signature, tempo, sequence name,
    // copyright notice, key signature.
    std::vector<TEventTab> head;
    const bool headed = InsertableData(vdm.timeSignature);
    if (headed) {
        head.push_back(Record(kMetaTimeSig, vdm.timeSignature));
        for (const std::vector<int32_t>* data : {&vdm.tempo, &vdm.sequenceName, &vdm.copyright, &vdm.keySignature}) {
            if (data == &vdm.keySignature && data->empty()) continue;
            if (InsertableData(*data))
                head.push_back(Record(data == &vdm.tempo          ? kMetaTempo
                                      : data == &vdm.sequenceName ? kMetaBase + 0x03
                                      : data == &vdm.copyright    ? kMetaBase + 0x02
                                                                  : kMetaBase + 0x59,
                                      *data));
        }
    }

    // Each block record goes behind everything at earlier ticks and in front
    // of what is already at its own tick, so of records written at one tick the
    // last written comes first.
    std::stable_sort(block.begin(), block.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t a = 0; a < block.size();) {
        std::size_t z = a + 1;
        while (z < block.size() && block[z].first == block[a].first) ++z;
        std::reverse(block.begin() + static_cast<std::ptrdiff_t>(a), block.begin() + static_cast<std::ptrdiff_t>(z));
        a = z;
    }
    const std::size_t n = Events.size();
    TEventTab end = std::move(Events[n - 1]);
    int64_t endTick = 0;
    std::vector<TEventTab> out;
    out.reserve(n + head.size() + block.size());
    int64_t lastTick = 0, songTick = 0;
    bool lastFromBlock = false;
    std::size_t b = 0;
    auto put = [&](TEventTab&& e, int64_t at) {
        e[0] = Clamp32(at - lastTick);
        lastTick = at;
        out.push_back(std::move(e));
    };
    // The time signature takes the first record's place at tick 0; a lone End
    // of Track then comes to tick 0 as well.
    if (headed && n == 1) end[0] = 0;
    std::vector<TEventTab>& song = Events;
    std::size_t headAt = 0, songAt = 0;
    const std::size_t songCount = n - 1;
    while (headAt < head.size() || songAt < songCount || b < block.size()) {
        int64_t next;
        if (headAt < head.size())
            next = 0;
        else if (songAt < songCount)
            next = songTick + song[songAt][0];
        else
            next = INT64_MAX;
        if (b < block.size() && block[b].first <= next) {
            put(std::move(block[b].second), block[b].first);
            ++b;
            lastFromBlock = true;
        } else if (headAt < head.size()) {
            put(std::move(head[headAt++]), 0);
            lastFromBlock = false;
        } else {
            songTick = next;
            put(std::move(song[songAt++]), songTick);
            lastFromBlock = false;
        }
    }
    endTick = songTick + end[0];
    if (lastFromBlock || endTick < lastTick) endTick = lastTick;
    put(std::move(end), endTick);
    Events.swap(out);
}

// --- step 7 ---

int TGMidi2::BanksToGm2() {
    if (!ValidationUsable()) return 0;
    std::array<int32_t, 16> lastMsb;
    lastMsb.fill(121);
    lastMsb[9] = 120;
    int64_t count = 0;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        TEventTab& e = Events[i];
        if (!IsController(e)) continue;
        const std::size_t c = ChannelOf(e);
        if (e[2] == 0) {
            const int32_t v = e[3];
            lastMsb[c] = v;
            if (v != 120 && v != 121) {
                ++count;
                e[3] = (c == 9 || v == 118 || v == 127) ? 120 : 121;
            }
        } else if (e[2] == 32 && lastMsb[c] != 120 && lastMsb[c] != 121) {
            e[3] = 0;
        }
    }
    AddLog(Message(kMsgBanksToGm2, {count}));
    return static_cast<int>(count);
}

// --- the run ---

bool TGMidi2::RunValidation(const TValidationOptions& o) {
    AssertNotPlaying(*this);
    if (!Loaded) return false;
    const int language = LanguageBase;
    AddLog(LoadText(language + 972));
    ValidationStopped = false;
    const std::pair<bool, void (*)(TGMidi2&)> steps[] = {
        {o.bUsZbeNut, [](TGMidi2& s) { s.RemoveUnnecessaryNotes(); }},
        {o.bUsZbeCtrl && !StyleData, [](TGMidi2& s) { s.RemoveUnnecessaryControllers(); }},
        {o.bNRPNtoCC, [](TGMidi2& s) { s.NrpnToCc(); }},
        {o.bVolToExp, [](TGMidi2& s) { s.VolumeToExpression(); }},
        {o.bUsZduCtrl && !StyleData, [](TGMidi2& s) { s.RemoveDuplicateControllers(); }},
        {o.bUklMelWst && !StyleData, [](TGMidi2& s) { s.ArrangeInitialControllers(); }},
        {o.bBankToGM2, [](TGMidi2& s) { s.BanksToGm2(); }},
        {o.bUsunDuble, [](TGMidi2& s) { s.RemoveDuplicateNotes(); }},
        {o.bKorektaGT, [](TGMidi2& s) { s.CorrectGateTimes(); }},
    };
    int step = 0;
    for (const auto& [on, action] : steps) {
        ++step;
        if (ValidationProgress) ValidationProgress(step);
        if (!on) continue;
        action(*this);
        // A stopped action, or a tool that found the list inconsistent, ends
        // the run: its own line is the last one.
        if (ValidationStopped || !Loaded) return false;
    }
    AddLog(LoadText(language + 959));
    return true;
}

}  // namespace sonaro
