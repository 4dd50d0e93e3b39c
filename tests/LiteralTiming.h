// Straightforward versions of the whole-song timing and chord tools, written
// one record and one tick at a time with the list primitives, to check the fast
// ones against; plus random songs full of awkward cases.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "SmfBytes.h"

namespace sonaro::test {

// Gluing with one deletion at a time: at every note off of the channel, the
// first note on of its key later at the same tick is deleted with it, and the
// same position is examined again.
inline void LiteralGlueNotes(TMidi& song, int channel) {
    if (!song.Loaded || channel < 0 || channel > 15) return;
    const int32_t code = kNoteOn + channel;
    int64_t count = 0;
    std::size_t i = 0;
    while (i + 1 < song.Events.size()) {
        bool glued = false;
        if (IsNoteOff(song.Events[i]) && song.Events[i][1] == code) {
            const int32_t key = song.Events[i][2];
            for (std::size_t j = i + 1; j < song.Events.size() && song.Events[j][0] == 0; ++j) {
                const TEventTab& e = song.Events[j];
                if (IsNoteOn(e) && e[1] == code && e[2] == key) {
                    song.DeleteEvent(static_cast<int>(j));
                    song.DeleteEvent(static_cast<int>(i));
                    ++count;
                    glued = true;
                    break;
                }
            }
        }
        if (!glued) ++i;
    }
    song.AddLog(song.Message(kMsgNotesGlued, {int64_t{channel + 1}, count}));
}

// Ticks per beat of a time signature record, 0 when it has none.
inline int64_t LiteralBeatTicks(const TEventTab& e, int64_t ppqn) {
    if (e.size() < 5 || e[2] < 2 || e[3] < 1) return 0;
    const int32_t d = e[4];
    if (d == 2) return ppqn;
    if (d < 2) return d < 0 ? 0 : ppqn * (int64_t{1} << (2 - d));
    if (d - 2 >= 31) return 0;
    return ppqn / (int64_t{1} << (d - 2));
}

// The chord base walked one tick at a time, searching the note off of every
// note on it meets.
inline TAkorBaza LiteralChordBase(const TMidi& song, uint16_t channelMask) {
    TAkorBaza table;
    const std::vector<TEventTab>& ev = song.Events;
    if (!song.Loaded || ev.empty() || song.Ppqn == 0) return table;
    const std::size_t last = ev.size() - 1;
    int64_t base = 0, j = 0, B = 4, P = song.Ppqn, c = ev[0][0];
    std::size_t i = 0, k = 0;
    auto entry = [&]() -> TAkorBazaEntry& {
        if (table.size() <= k) table.resize(table.size() + 100);
        return table[k];
    };
    while (i < last) {
        if ((base + j) % P == 0) entry().tick = static_cast<int32_t>(base + j);
        ++j;
        while (c < j && i < last) {
            const TEventTab& e = ev[i];
            if (IsNoteOn(e) && ((channelMask >> (e[1] & 0x0F)) & 1) && e[2] >= 0 && e[2] < 96) {
                int off = song.FindNoteOff(static_cast<int>(i), e[1], e[2]);
                if (off >= 0) {
                    int64_t length = 0;
                    for (std::size_t q = i + 1; q <= static_cast<std::size_t>(off); ++q) length += ev[q][0];
                    if (length >= 3) entry().mask = static_cast<uint16_t>(entry().mask | (1u << (e[2] % 12)));
                }
            } else if (e.Code() == kMetaTimeSig && LiteralBeatTicks(e, song.Ppqn) > 0 && c % P == 0 &&
                       (c / P) % B == 0) {
                base += j;
                B = e[3];
                P = LiteralBeatTicks(e, song.Ppqn);
                c = 0;
                j = 0;
            }
            ++i;
            c += ev[i][0];
        }
        if ((base + j) % P == 0 || i == last) ++k;
    }
    table.resize(k);
    return table;
}

inline int64_t LiteralChordChanges(const TMidi& song, const TAkorBaza& table) {
    int64_t n = 0;
    bool any = false;
    uint16_t current = 0;
    for (const TAkorBazaEntry& e : table)
        if (song.IsKnownChord(e.mask) && (!any || e.mask != current)) {
            any = true;
            current = e.mask;
            ++n;
        }
    return n;
}

// The channel choice with a full chord base walk for every set tried; `lastBase`
// receives the base of the last set tried.
inline int LiteralChooseChordChannels(const TMidi& song, uint16_t& mask, TAkorBaza& lastBase) {
    if (!song.Loaded) return 0;
    int64_t count[16] = {};
    for (int c = 0; c < 16; ++c)
        if (mask & (1u << c))
            count[c] = LiteralChordChanges(song, LiteralChordBase(song, static_cast<uint16_t>(1u << c)));
    int r = 10;
    int64_t top = 0;
    for (int c = 0; c < 16; ++c)
        if (count[c] > top) top = count[c], r = c;
    uint16_t candidate = 0;
    const int64_t best = count[r];
    for (int c = 0; c < 16; ++c) {
        if (count[c] > 0.2 * best)
            candidate = static_cast<uint16_t>(candidate | (1u << c));
        else
            count[c] = 0;
    }
    int64_t bestCount = 0;
    for (;;) {
        bool done = true;
        for (int c = 0; c < 16; ++c) done = done && count[c] == 0;
        lastBase = LiteralChordBase(song, candidate);
        int64_t n = LiteralChordChanges(song, lastBase);
        if (n >= bestCount) {
            mask = candidate;
            bestCount = n;
        }
        candidate = static_cast<uint16_t>(mask & ~(1u << r));
        count[r] = 0;
        int64_t most = 0;
        for (int c = 0; c < 16; ++c)
            if (count[c] > most) most = count[c], r = c;
        if (done) break;
    }
    return static_cast<int>(bestCount);
}

// Records with absolute ticks in element 0, in list order, turned into a song
// list: deltas, and an End of Track `endGap` ticks after the last record.
inline std::vector<TEventTab> WithDeltas(std::vector<TEventTab> records, int32_t endGap) {
    int64_t prev = 0;
    for (TEventTab& e : records) {
        int64_t t = e[0];
        e[0] = static_cast<int32_t>(t - prev);
        prev = t;
    }
    records.push_back({endGap, kEndOfTrack, 0});
    return records;
}

inline TEventTab TextMeta(int32_t tick, int32_t code, const std::string& text) {
    TEventTab e{tick, code, static_cast<int32_t>(text.size())};
    for (char ch : text) e.push_back(static_cast<unsigned char>(ch));
    return e;
}

// A random song of up to `maxRecords` records on a few channels and keys, so
// that notes of one key overlap, end and start again at the same tick, lack
// their note off or have a stray one; with section markers, time signatures on
// and off the bar starts (some unusable), tempo and controllers, and sometimes
// an End of Track with a positive delta.
inline std::vector<TEventTab> RandomSong(std::mt19937& rng, int ppqn, std::size_t maxRecords) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int span = std::max(8, ppqn * 4 * (1 + pick(6)));
    std::vector<TEventTab> recs;
    const std::size_t target = 1 + rng() % maxRecords;
    static const int kKeys[] = {60, 60, 62, 64, 65, 67, 69, 71, 48, 52, 55, 72, 96, 100};
    static const char* const kMarkers[] = {"Main A", "Fill In AA", "Main B", "verse", "END_SEC"};
    auto tickAt = [&]() {
        switch (pick(4)) {
            case 0:
                return pick(span / std::max(1, ppqn / 4) + 1) * std::max(1, ppqn / 4);
            case 1:
                return pick(span / std::max(1, ppqn) + 1) * ppqn;
            default:
                return pick(span + 1);
        }
    };
    while (recs.size() < target) {
        const int roll = pick(100);
        const int ch = pick(4) == 0 ? pick(16) : pick(3);
        const int key = kKeys[pick(static_cast<int>(std::size(kKeys)))];
        const int t = tickAt();
        if (roll < 12) {
            // A chord: a few notes struck together, some ending together.
            static const std::vector<int> kShapes[] = {{0, 4, 7}, {0, 3, 7}, {0, 4, 7, 10}, {0, 3, 6, 9},
                                                       {0, 5, 7}, {0, 4, 8}, {0, 2, 7},     {0, 4, 7, 9}};
            const int root = 48 + pick(12);
            const int len = pick(5) == 0 ? pick(4) : ppqn / 2 + pick(ppqn * 2 + 1);
            for (int interval : kShapes[pick(8)]) {
                const int k = root + interval + 12 * pick(2);
                recs.push_back({t, kNoteOn + ch, k, 1 + pick(127)});
                recs.push_back({t + len + (pick(4) == 0 ? pick(3) : 0), kNoteOn + ch, k, 0});
            }
        } else if (roll < 55) {
            int len;
            switch (pick(6)) {
                case 0:
                    len = pick(4);
                    break;
                case 1:
                    len = ppqn / 4 * (1 + pick(4));
                    break;
                default:
                    len = 1 + pick(ppqn * 2 + 1);
            }
            recs.push_back({t, kNoteOn + ch, key, 1 + pick(127)});
            if (pick(12) != 0) recs.push_back({t + len, kNoteOn + ch, key, 0});  // sometimes no note off
            if (pick(4) == 0) {
                // The same key struck again where the note ends.
                const int len2 = 1 + pick(ppqn + 1);
                recs.push_back({t + len, kNoteOn + ch, key, 1 + pick(127)});
                recs.push_back({t + len + len2, kNoteOn + ch, key, 0});
            }
        } else if (roll < 62) {
            recs.push_back({t, kNoteOn + ch, key, 0});  // stray note off
        } else if (roll < 72) {
            recs.push_back({t, kControl + ch, pick(128), pick(128)});
        } else if (roll < 76) {
            recs.push_back({t, kProgram + ch, pick(128)});
        } else if (roll < 82) {
            recs.push_back(TextMeta(t, kMetaMarker, kMarkers[pick(5)]));
        } else if (roll < 92) {
            // Mostly on beat starts so that some fall on bar starts.
            const int at = pick(3) == 0 ? pick(span + 1) : pick(span / std::max(1, ppqn) + 1) * ppqn;
            const int num = pick(10) == 0 ? 0 : 1 + pick(7);
            const int den = pick(10) == 0 ? 40 + pick(3) : pick(6);
            recs.push_back({at, kMetaTimeSig, 4, num, den, 24, 8});
        } else if (roll < 95) {
            recs.push_back({t, kMetaTempo, 3, 7, 161, 32});
        } else {
            recs.push_back({t, kSysEx, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
        }
    }
    // Records of one tick in random order, then in time order.
    std::shuffle(recs.begin(), recs.end(), rng);
    std::stable_sort(recs.begin(), recs.end(), [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; });
    return WithDeltas(std::move(recs), pick(3) == 0 ? pick(ppqn * 2 + 1) : 0);
}

// The list invariants every tool keeps.
inline ::testing::AssertionResult ListIsSound(const std::vector<TEventTab>& ev) {
    if (ev.empty()) return ::testing::AssertionFailure() << "empty list";
    for (std::size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].size() < 2) return ::testing::AssertionFailure() << "short record at " << i;
        if (ev[i][0] < 0) return ::testing::AssertionFailure() << "negative delta at " << i;
        if (ev[i][1] == kEndOfTrack && i + 1 != ev.size())
            return ::testing::AssertionFailure() << "End of Track at " << i << " of " << ev.size();
    }
    if (ev.back()[1] != kEndOfTrack) return ::testing::AssertionFailure() << "no End of Track at the end";
    return ::testing::AssertionSuccess();
}

}  // namespace sonaro::test
