// Reference versions of the channel operations, written the plain way: one
// walk over the list with the list primitives (DeleteNote, DeleteEvent,
// InsertBefore), a forward search for every note off, and the same position
// examined again after each deletion. Slow on long songs; the tests compare
// the song's own operations with these.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "MidiClass.h"

namespace sonaro::literal {

// Part addressed by a system exclusive record; form 0 when none.
//   1 XG multi part, 2 XG insertion effect part, 3 keyboard part message, 4 GS part.
struct Part {
    int form = 0;
    int channel = -1;
};

inline Part PartOf(const TEventTab& r) {
    if (r.size() < 3 || r[1] != 0xF0) return {};
    const int n = r[2];
    if (n < 0 || r.size() < static_cast<std::size_t>(n) + 3) return {};
    const int kind = TMidi::SysexKind(r);
    if (kind == 1 && (n == 8 || n == 9) && (r[6] == 0x08 || r[6] == 0x0A)) return {1, r[7]};
    if (kind == 1 && (n == 8 || n == 9) && r[6] == 0x03 && r[8] == 0x0C) return {2, r[9]};
    if (kind == 2 && n >= 29 && r[6] == 0x06 && r[7] == 0x0B && r[8] == 0x00 && r[9] == 0x00 && r[10] == 0x01 &&
        r[11] == 0x06)
        return {3, r[12]};
    if (kind == 3 && n >= 10 && r[5] == 0x42 && r[6] == 0x12 && r[7] == 0x40) {
        const int hi = r[8] >> 4, lo = r[8] & 0x0F;
        if (r[8] < 0x10 || r[8] > 0x4F || hi < 1 || hi > 4) return {};
        int ch = 0;
        if (lo == 0)
            ch = 9;
        else if (lo <= 9)
            ch = lo - 1;
        else
            ch = lo;
        return {4, ch};
    }
    return {};
}

inline void Checksum(TEventTab& r, int first) {
    const int last = static_cast<int>(r.size()) - 1;
    int sum = 0;
    for (int k = first; k <= last - 2; ++k) sum += r[static_cast<std::size_t>(k)];
    r[static_cast<std::size_t>(last - 1)] = (128 - sum % 128) % 128;
}

// PartOf finds a form only in a record long enough for the element written;
// the size checks say so to the optimiser too, which otherwise reckons with a
// copy short enough to be held inline.
inline void Readdress(TEventTab& r, int form, int c) {
    if (form == 1 && r.size() > 7) r[7] = c;
    if (form == 2 && r.size() > 9) r[9] = c;
    if (form == 3 && r.size() > 12) {
        r[12] = c;
        Checksum(r, 12);
    }
    if (form == 4 && r.size() > 8) {
        int lo = c < 9 ? c + 1 : (c == 9 ? 0 : c);
        r[8] = (r[8] & 0xF0) + lo;
        if (r[3] == 0x41 && r[2] >= 7 && static_cast<int>(r.size()) - 1 <= 257) Checksum(r, 7);
    }
}

inline bool Refused(const TMidi& s, int section, int a, int b) {
    return !s.Loaded || s.Events.empty() || a == b || a < 0 || a > 15 || b < 0 || b > 15 || section < -1 ||
           section > 18;
}

inline bool NoteOnOf(const TEventTab& e, int ch) {
    return IsNoteOn(e) && e[1] == 0x90 + ch;
}
inline bool NoteOffOf(const TEventTab& e, int ch) {
    return IsNoteOff(e) && e[1] == 0x90 + ch;
}
inline bool OtherOf(const TEventTab& e, int ch) {
    return e[1] >= 0xA0 && e[1] <= 0xEF && (e[1] & 0x0F) == ch;
}

inline void CopyChannel(TMidi& s, int section, int source, int target) {
    if (Refused(s, section, source, target)) return;
    std::vector<TEventTab> copies;
    bool in = false, marker = false;
    int64_t t = 0;
    for (int i = 0; i + 1 < static_cast<int>(s.Events.size()); ++i) {
        const TEventTab& e = s.Events[static_cast<std::size_t>(i)];
        t += e[0];
        if (e[0] > 0) marker = false;
        if (s.IsSectionMarker(static_cast<std::size_t>(i))) marker = true;
        if (!s.InSection(static_cast<std::size_t>(i), section, in)) continue;
        const int32_t at = static_cast<int32_t>(std::min<int64_t>(t + (marker ? 1 : 0), INT32_MAX));
        if (NoteOnOf(e, source)) {
            TEventTab c = e;
            c[0] = at;
            c[1] = 0x90 + target;
            copies.push_back(c);
            int off = s.FindNoteOff(i, e[1], e[2]);
            if (off >= 0) {
                TEventTab o = s.Events[static_cast<std::size_t>(off)];
                int64_t toff = t;
                for (int k = i + 1; k <= off; ++k) toff += s.Events[static_cast<std::size_t>(k)][0];
                o[0] = static_cast<int32_t>(std::min<int64_t>(toff + (marker && toff - t <= 1 ? 1 : 0), INT32_MAX));
                o[1] = 0x90 + target;
                copies.push_back(o);
            }
        } else if (OtherOf(e, source)) {
            TEventTab c = e;
            c[0] = at;
            c[1] = (e[1] & 0xF0) + target;
            copies.push_back(c);
        } else {
            Part p = PartOf(e);
            if ((p.form == 1 || p.form == 3 || p.form == 4) && p.channel == source) {
                TEventTab c = e;
                c[0] = at;
                Readdress(c, p.form, target);
                copies.push_back(c);
            }
        }
    }
    s.MergeEvents(copies, static_cast<int>(copies.size()) - 1, 0);
    s.AddLog(s.Message(kMsgChannelCopied, {s.SectionName(section), int64_t{source + 1}, int64_t{target + 1}}));
}

inline void MoveChannel(TMidi& s, int section, int source, int target) {
    if (Refused(s, section, source, target)) return;
    bool in = false;
    for (int i = 0; i + 1 < static_cast<int>(s.Events.size()); ++i) {
        if (!s.InSection(static_cast<std::size_t>(i), section, in)) continue;
        TEventTab& e = s.Events[static_cast<std::size_t>(i)];
        if (NoteOnOf(e, source)) {
            int off = s.FindNoteOff(i, e[1], e[2]);
            e[1] = 0x90 + target;
            if (off >= 0) s.Events[static_cast<std::size_t>(off)][1] = 0x90 + target;
        } else if (OtherOf(e, source)) {
            e[1] = (e[1] & 0xF0) + target;
        } else {
            Part p = PartOf(e);
            if (p.form != 0 && p.channel == source) Readdress(e, p.form, target);
        }
    }
    s.AddLog(s.Message(kMsgChannelMoved, {s.SectionName(section), int64_t{source + 1}, int64_t{target + 1}}));
}

// The deleting walk shared by the merge's second pass and the removal.
inline void DeleteWalk(TMidi& s, int section, int ch, bool sysex) {
    bool in = false;
    int i = 0;
    while (i + 1 < static_cast<int>(s.Events.size())) {
        if (!s.InSection(static_cast<std::size_t>(i), section, in)) {
            ++i;
            continue;
        }
        const TEventTab& e = s.Events[static_cast<std::size_t>(i)];
        if (NoteOnOf(e, ch)) {
            s.DeleteNote(i);
        } else if (NoteOffOf(e, ch) || OtherOf(e, ch)) {
            s.DeleteEvent(i);
        } else if (sysex && PartOf(e).form != 0 && PartOf(e).channel == ch) {
            s.DeleteEvent(i);
        } else {
            ++i;
        }
    }
}

inline void MergeChannel(TMidi& s, int section, int source, const TMergeOptions& o, int target) {
    if (Refused(s, section, source, target)) return;
    bool in = false;
    for (int i = 0; i + 1 < static_cast<int>(s.Events.size()); ++i) {
        if (!s.InSection(static_cast<std::size_t>(i), section, in)) continue;
        TEventTab& e = s.Events[static_cast<std::size_t>(i)];
        if (NoteOnOf(e, source)) {
            if (o.notes) {
                int off = s.FindNoteOff(i, e[1], e[2]);
                e[1] = 0x90 + target;
                if (off >= 0) s.Events[static_cast<std::size_t>(off)][1] = 0x90 + target;
            }
            continue;
        }
        if (OtherOf(e, source)) {
            const int kind = e[1] & 0xF0;
            bool take = (kind == 0xA0 && o.polyPressure) || (kind == 0xD0 && o.channelPressure) ||
                        (kind == 0xE0 && o.pitchBend);
            if (kind == 0xB0) take = e[2] == 1 ? o.modulation : e[2] == 2 ? o.breath : o.otherControllers;
            if (take) e[1] = kind + target;
            continue;
        }
        Part p = PartOf(e);
        if (o.partSysex && p.form != 0 && p.channel == source) Readdress(e, p.form, target);
    }
    s.AddLog(s.Message(kMsgChannelsMerged, {int64_t{source + 1}, int64_t{target + 1}, s.SectionName(section)}));
    DeleteWalk(s, section, source, false);
}

inline void RemoveChannel(TMidi& s, int section, int ch) {
    if (Refused(s, section, ch, ch == 0 ? 1 : 0)) return;
    DeleteWalk(s, section, ch, true);
    s.AddLog(s.Message(kMsgChannelRemoved, {s.SectionName(section), int64_t{ch + 1}}));
}

inline void SplitChannel(TMidi& s, int section, int source, const std::vector<int>& keys, int target) {
    if (Refused(s, section, source, target) || keys.empty()) return;
    bool in = false;
    int i = 0;
    while (i + 1 < static_cast<int>(s.Events.size())) {
        if (!s.InSection(static_cast<std::size_t>(i), section, in)) {
            ++i;
            continue;
        }
        TEventTab& e = s.Events[static_cast<std::size_t>(i)];
        if (NoteOnOf(e, source) && std::find(keys.begin(), keys.end(), e[2]) != keys.end()) {
            int off = s.FindNoteOff(i, e[1], e[2]);
            e[1] = 0x90 + target;
            if (off >= 0) s.Events[static_cast<std::size_t>(off)][1] = 0x90 + target;
            ++i;
        } else if (OtherOf(e, source)) {
            std::vector<int32_t> data(e.begin() + 2, e.end());
            if (s.InsertBefore(i, (e[1] & 0xF0) + target, data))
                i += 2;
            else
                ++i;
        } else {
            ++i;
        }
    }
    s.AddLog(s.Message(kMsgChannelSplit, {s.SectionName(section), int64_t{source + 1}, int64_t{target + 1}}));
}

}  // namespace sonaro::literal
