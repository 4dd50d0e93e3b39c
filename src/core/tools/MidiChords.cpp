// Chord detection: pitch-class sets looked up in the table of chord types, the
// per-beat chord base of the song and the tools built on it.
#include <algorithm>
#include <bitset>
#include <climits>
#include <memory>

#include "MidiClass.h"
#include "Saturate.h"
#include "TimeMap.h"

namespace sonaro {

const std::array<const char*, kChordTypeCount> ChordTypeNames = {
    "Maj",     "Maj6", "Maj7",  "Maj7(b5)", "sus4", "sus2",    "Maj7sus4", "min",  "min6",    "min7", "min7(b5)",
    "minMaj7", "7",    "7(b5)", "7sus4",    "dim",  "dimMaj7", "aug",      "aug7", "augMaj7", "(b5)", "dim7"};

const std::array<const char*, 12> RootNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

void TMidi::BuildChordMasks() {
    static const std::array<std::vector<int>, kChordTypeCount> kBase = {
        {{0, 4, 7},     {0, 4, 7, 9},  {0, 4, 7, 11}, {0, 4, 6, 11}, {0, 5, 7},     {0, 2, 7},
         {0, 5, 7, 11}, {0, 3, 7},     {0, 3, 7, 9},  {0, 3, 7, 10}, {0, 3, 6, 10}, {0, 3, 7, 11},
         {0, 4, 7, 10}, {0, 4, 6, 10}, {0, 5, 7, 10}, {0, 3, 6},     {0, 3, 6, 11}, {0, 4, 8},
         {0, 4, 8, 10}, {0, 4, 8, 11}, {0, 4, 6},     {0, 3, 6, 9}}};
    for (int r = 0; r < 12; ++r)
        for (int t = 0; t < kChordTypeCount; ++t) {
            uint16_t m = 0;
            for (int k : kBase[static_cast<std::size_t>(t)]) m = static_cast<uint16_t>(m | (1u << ((k + r) % 12)));
            ChordMasks[static_cast<std::size_t>(r)][static_cast<std::size_t>(t)] = m;
        }
}

namespace {

// For every record: true when it is a note on below key 96 whose note off (the
// first later note off of its channel and key) comes 3 or more ticks later.
std::vector<uint8_t> HeldNotes(const std::vector<TEventTab>& ev, const TTimeMap& map) {
    const std::size_t n = ev.size();
    const std::vector<int64_t>& tick = map.Ticks();
    std::vector<uint8_t> held(n, 0);
    constexpr int64_t kNone = -1;
    std::array<std::array<int64_t, 96>, 16> nextOff;
    for (auto& row : nextOff) row.fill(kNone);
    for (std::size_t i = n; i-- > 0;) {
        const TEventTab& e = ev[i];
        if (e.size() < 4 || e[1] < kNoteOn || e[1] > 0x9F || e[2] < 0 || e[2] >= 96) continue;
        int64_t& off = nextOff[static_cast<std::size_t>(e[1] & 0x0F)][static_cast<std::size_t>(e[2])];
        if (e[3] == 0)
            off = tick[i];
        else if (off != kNone && off - tick[i] >= 3)
            held[i] = 1;
    }
    return held;
}

// The beats of the chord base: one entry per beat of the chord grid (see
// TBeatGrid::ChordBase) up to the last record before the End of Track.
// `onNote(k, record)` is called for every held note, k being the entry of the
// beat it starts in. Returns the number of entries.
template <class OnNote>
std::size_t WalkBeats(const TTimeMap& map, const std::vector<uint8_t>& held, std::vector<int32_t>& ticks,
                      OnNote&& onNote) {
    ticks.clear();
    if (map.Size() < 2 || map.Ppqn() <= 0) return 0;
    const std::size_t last = map.Size() - 1;
    const std::vector<int64_t> beats =
        map.BeatStarts(0, map.GridTick(last - 1, TBeatGrid::ChordBase), TBeatGrid::ChordBase);
    ticks.resize(beats.size());
    for (std::size_t k = 0; k < beats.size(); ++k) ticks[k] = ClampTick32(beats[k]);
    std::size_t k = 0;
    for (std::size_t i = 0; i < last; ++i) {
        if (!held[i]) continue;
        const int64_t at = map.GridTick(i, TBeatGrid::ChordBase);
        while (k + 1 < beats.size() && beats[k + 1] <= at) ++k;
        onNote(k, i);
    }
    return beats.size();
}

// Pitch classes per channel of the beats that hold notes, in beat order. Beats
// without notes carry no chord and never end one, so the chord changes of any
// set of channels can be counted on these alone.
struct ChannelBeats {
    std::vector<int32_t> ticks;  // every beat
    std::vector<std::size_t> entry;
    std::vector<std::array<uint16_t, 16>> masks;
};

ChannelBeats WalkChannels(const std::vector<TEventTab>& ev, int64_t ppqn) {
    ChannelBeats r;
    const TTimeMap map(ev, ppqn);
    const std::vector<uint8_t> held = HeldNotes(ev, map);
    WalkBeats(map, held, r.ticks, [&](std::size_t entry, std::size_t rec) {
        if (r.entry.empty() || r.entry.back() != entry) {
            r.entry.push_back(entry);
            r.masks.push_back({});
        }
        const TEventTab& e = ev[rec];
        r.masks.back()[static_cast<std::size_t>(e[1] & 0x0F)] |= static_cast<uint16_t>(1u << (e[2] % 12));
    });
    return r;
}

uint16_t MaskOf(const std::array<uint16_t, 16>& perChannel, uint16_t channels) {
    uint16_t m = 0;
    for (std::size_t ch = 0; ch < 16; ++ch)
        if (channels & (1u << ch)) m = static_cast<uint16_t>(m | perChannel[ch]);
    return m;
}

}  // namespace

bool TMidi::IsKnownChord(uint16_t mask) const {
    if (mask == 0) return false;
    for (const auto& root : ChordMasks)
        for (uint16_t m : root)
            if (m == mask) return true;
    return false;
}

void TMidi::ChordNameAt(int start, int end, int channel, std::string& name) const {
    if (!Loaded || channel < 0 || channel > 15) return;
    const int32_t code = kNoteOn + channel;
    uint16_t mask = 0;
    int64_t tick = 0;
    for (std::size_t i = 0; i + 1 < Events.size(); ++i) {
        tick += Events[i][0];
        if (tick >= end) break;
        const TEventTab& e = Events[i];
        if (tick < start || !IsNoteOn(e) || e[1] != code || e[2] < 0 || e[2] > 95) continue;
        // Only a note whose note off comes more than one tick later counts.
        int64_t length = 0;
        for (std::size_t j = i + 1; j < Events.size(); ++j) {
            length += Events[j][0];
            const TEventTab& f = Events[j];
            if (f.size() >= 4 && f[1] == code && f[2] == e[2] && f[3] == 0) {
                if (length > 1) mask = static_cast<uint16_t>(mask | (1u << (e[2] % 12)));
                break;
            }
        }
    }
    std::string text(1, '*');
    // The lower type wins, then the lower root.
    for (std::size_t t = 0; mask != 0 && t < kChordTypeCount && text == "*"; ++t)
        for (std::size_t r = 0; r < 12; ++r)
            if (ChordMasks[r][t] == mask) {
                text = std::string(RootNames[r]) + '-' + ChordTypeNames[t];
                break;
            }
    name = std::move(text);
}

const TAkorBaza& TMidi::BuildChordBase(uint16_t channelMask) {
    ChordBase.clear();
    if (!Loaded || Events.empty()) return ChordBase;
    const TTimeMap map(Events, Ppqn);
    const std::vector<uint8_t> held = HeldNotes(Events, map);
    std::vector<int32_t> ticks;
    std::vector<uint16_t> masks;
    const std::size_t k = WalkBeats(map, held, ticks, [&](std::size_t entry, std::size_t rec) {
        const TEventTab& e = Events[rec];
        if (!(channelMask & (1u << (e[1] & 0x0F)))) return;
        if (masks.size() <= entry) masks.resize(entry + 1, 0);
        masks[entry] = static_cast<uint16_t>(masks[entry] | (1u << (e[2] % 12)));
    });
    masks.resize(k, 0);
    ChordBase.resize(k);
    for (std::size_t e = 0; e < k; ++e) ChordBase[e] = {ticks[e], masks[e]};
    return ChordBase;
}

int TMidi::AddChordChannel(uint16_t channelMask, int target) {
    AssertNotPlaying(*this);
    if (!Loaded || target < 0 || target > 15) return 0;
    BuildChordBase(channelMask);
    std::vector<TEventTab> notes;
    const int64_t length = Ppqn / 4;
    int64_t count = 0;
    bool any = false;
    uint16_t current = 0;
    for (const TAkorBazaEntry& entry : ChordBase) {
        if (!IsKnownChord(entry.mask) || (any && entry.mask == current)) continue;
        any = true;
        current = entry.mask;
        ++count;
        const int32_t off = ClampTick32(int64_t{entry.tick} + length);
        for (int k = 0; k < 12; ++k)
            if (entry.mask & (1u << k)) {
                notes.push_back({entry.tick, kNoteOn + target, 60 + k, 120});
                notes.push_back({off, kNoteOn + target, 60 + k, 0});
            }
    }
    if (!notes.empty()) {
        MergeEvents(notes, static_cast<int>(notes.size()) - 1, 0);
        AddLog(Message(kMsgChordChannelAdded, {count}));
    }
    return static_cast<int>(count);
}

int TMidi::ChooseChordChannels(uint16_t& mask) {
    if (!Loaded || Events.empty()) return 0;
    // The beats and the notes are the same for every choice of channels: walk
    // the song once and combine the channels' pitch classes per beat.
    const ChannelBeats beats = WalkChannels(Events, Ppqn);
    auto known = std::make_unique<std::bitset<65536>>();
    for (const auto& root : ChordMasks)
        for (uint16_t m : root)
            if (m != 0) known->set(m);
    auto changes = [&](uint16_t channels) {
        int64_t n = 0;
        bool any = false;
        uint16_t current = 0;
        for (const auto& perChannel : beats.masks) {
            const uint16_t m = MaskOf(perChannel, channels);
            if (!known->test(m) || (any && m == current)) continue;
            any = true;
            current = m;
            ++n;
        }
        return n;
    };

    std::array<int64_t, 16> count{};
    for (std::size_t ch = 0; ch < 16; ++ch)
        if (mask & (1u << ch)) count[ch] = changes(static_cast<uint16_t>(1u << ch));
    std::size_t r = 10;
    int64_t top = 0;
    for (std::size_t ch = 0; ch < 16; ++ch)
        if (count[ch] > top) top = count[ch], r = ch;
    uint16_t candidate = 0;
    const double share = 0.2 * static_cast<double>(count[r]);
    for (std::size_t ch = 0; ch < 16; ++ch) {
        if (static_cast<double>(count[ch]) > share)
            candidate = static_cast<uint16_t>(candidate | (1u << ch));
        else
            count[ch] = 0;
    }
    int64_t bestCount = 0;
    uint16_t built = 0;
    bool done = false;
    while (!done) {
        done = std::all_of(count.begin(), count.end(), [](int64_t v) { return v == 0; });
        built = candidate;
        const int64_t n = changes(candidate);
        if (n >= bestCount) {
            mask = candidate;
            bestCount = n;
        }
        // Try the best set so far without the channel that has most chords alone.
        candidate = static_cast<uint16_t>(mask & ~(1u << r));
        count[r] = 0;
        int64_t most = 0;
        for (std::size_t ch = 0; ch < 16; ++ch)
            if (count[ch] > most) most = count[ch], r = ch;
    }
    // The chord base left behind is the one of the last set tried.
    ChordBase.assign(beats.ticks.size(), TAkorBazaEntry{});
    for (std::size_t e = 0; e < ChordBase.size(); ++e) ChordBase[e].tick = beats.ticks[e];
    for (std::size_t n = 0; n < beats.entry.size(); ++n)
        if (beats.entry[n] < ChordBase.size()) ChordBase[beats.entry[n]].mask = MaskOf(beats.masks[n], built);
    return Clamp32(bestCount);
}

}  // namespace sonaro
