/*
 * Reads a song's mixing settings into a model, lets them be edited, and writes them back.
 * ReadConsoleModel walks the events once, up to End of Track. For each channel it takes the bank,
 * program, levels, pan and sound controllers set before the channel's first note on, plus channel
 * 10's NRPN drum settings, and copies them as read. FollowSong reads the song again but keeps
 * edits not yet applied. ApplyConsole writes changed values into the records that carry them and
 * rescales later level changes; then InsertMissing adds records for settings with no event, and
 * the model is read again because insertions shift every event index.
 */
#include "Console.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "StringTable.h"

namespace sonaro {

namespace {

// Relative id of the log line of an apply.
constexpr int kConsoleAppliedText = 434;

// Slot of the first element equal to `number`, or -1: SlotOf(kLevelControllers, 91) gives 1, and
// SlotOf(kLevelControllers, 10) gives -1.
template <std::size_t N>
int SlotOf(const std::array<int32_t, N>& numbers, int32_t number) {
    for (std::size_t k = 0; k < N; ++k)
        if (numbers[k] == number) return static_cast<int>(k);
    return -1;
}

// Clamps before narrowing, so out-of-range data does not wrap: -5 gives 0 and 300 gives 255.
uint8_t ByteOf(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// True for every channel of a message kind; for example, kProgram + 9 matches kProgram.
bool IsCode(int32_t code, int32_t kind) {
    return code >= kind && code <= kind + 0x0F;
}

// Index of the first End of Track, or -1 for a list without one.
int32_t EndIndex(const std::vector<TEventTab>& ev) {
    for (std::size_t i = 0; i < ev.size(); ++i)
        if (ev[i].Code() == kEndOfTrack) return static_cast<int32_t>(i);
    return -1;
}

// New records in front of one record of the song, in time order.
struct TInsertBlock {
    // Index of the song record that the block goes in front of.
    int32_t at;
    int rank;  // order among blocks in front of the same record
    std::vector<TEventTab> records;
};
// Breaks ties between blocks at the same record: bank selects first, then a channel's block, then
// the drum NRPN. This keeps the banks ahead of a program change put in at that same place.
enum : int { kRankBank = 0, kRankChannel = 1, kRankDrum = 2 };

// A control change with delta 0; the real delta is handed over when the block is placed.
TEventTab Control(int channel, int32_t controller, int32_t value) {
    return TEventTab(0, kControl + channel, controller, value);
}

// Puts in the settings that have no event, as InsertBefore one at a time
// would: channels from the last first note back, each channel's block in
// front of its first note; the bank selects in front of the song's first
// program change (one just put in included); the drum NRPN in front of the
// first drum note. All goes in with one pass over the list: InsertBefore one
// at a time moves the whole song thousands of times on a big drum table.
void InsertMissing(const TConsoleModel& model, TMidi& song) {
    std::vector<TEventTab>& ev = song.Events;
    // Searches stop at End of Track, or at the list's end when there is none. In that case `end`
    // stays -1, which add treats as having no place.
    const int32_t end = EndIndex(ev);
    const int32_t limit = end >= 0 ? end : static_cast<int32_t>(ev.size());
    // Index of the first record before `limit` whose code matches, or -1.
    auto firstOf = [&ev, limit](auto match) {
        for (int32_t i = 0; i < limit; ++i)
            if (match(ev[static_cast<std::size_t>(i)].Code())) return i;
        return int32_t{-1};
    };
    int32_t firstProgram = firstOf([](int32_t code) { return IsCode(code, kProgram); });
    std::vector<TInsertBlock> blocks;
    // Each block is built in the order InsertBefore would take the records, then turned round.
    auto add = [&blocks](int32_t at, int rank, std::vector<TEventTab>&& inserted) {
        // With no place (-1) or nothing to insert, no block is made.
        if (at < 0 || inserted.empty()) return;
        // For a channel block this turns the build order 78, 77, 76, 71..75, 94, 93, 91, 10, 7,
        // program into the list order program, 7, 10, 91, 93, 94, 75, 74, 73, 72, 71, 76, 77, 78.
        std::reverse(inserted.begin(), inserted.end());
        blocks.push_back({at, rank, std::move(inserted)});
    };

    for (int c = 0; c < 16; ++c) {
        const std::size_t ch = static_cast<std::size_t>(c);
        const int32_t p = model.FirstNoteIndex[ch];
        // A channel with no note on before End of Track gets no block.
        if (p < 0 || p >= limit) continue;
        const TChannelMix& m = model.ChannelMix[ch];
        const TMixAsRead& r = model.MixAsRead[ch];
        std::vector<TEventTab> inserted;
        // Controllers 78, 77, 76, 71, 72, 73, 74, 75.
        for (std::size_t slot : {7u, 5u, 6u, 0u, 1u, 2u, 3u, 4u})
            if (m.SoundControllers[slot] != r.SoundControllers[slot])
                inserted.push_back(Control(c, kSoundControllerNumbers[slot], m.SoundControllers[slot]));
        for (std::size_t k : {3u, 2u, 1u}) {
            // Levels are compared rounded, as MixAsRead keeps them.
            const int v = RoundLevel(m.Levels[k]);
            if (v != r.Levels[k]) inserted.push_back(Control(c, kLevelControllers[k], v));
        }
        if (m.Pan != r.Pan) inserted.push_back(Control(c, 10, m.Pan));
        if (const int v = RoundLevel(m.Levels[kLevelVolume]); v != r.Levels[kLevelVolume])
            inserted.push_back(Control(c, kLevelControllers[kLevelVolume], v));
        if (m.Program != r.Program) {
            inserted.push_back(TEventTab(0, kProgram + c, m.Program));
            // The new program change may become the song's first one. The bank block then goes in
            // front of it at the same index, and its lower rank keeps it ahead.
            if (firstProgram < 0 || p < firstProgram) firstProgram = p;
        }
        add(p, kRankChannel, std::move(inserted));
    }

    std::vector<TEventTab> banks;
    for (int c = 0; c < 16; ++c) {
        const TChannelMix& m = model.ChannelMix[static_cast<std::size_t>(c)];
        const TMixAsRead& r = model.MixAsRead[static_cast<std::size_t>(c)];
        // A voice without a bank gets no bank select.
        if (m.BankMsb >= kNoBankMsb) continue;
        // LSB is pushed before MSB so that, once turned round, each channel's MSB comes right
        // before its LSB.
        if (m.BankLsb != r.BankLsb) banks.push_back(Control(c, 32, m.BankLsb));
        if (m.BankMsb != r.BankMsb) banks.push_back(Control(c, 0, m.BankMsb));
    }
    // With no program change the banks go in front of End of Track; with neither, add drops them.
    add(firstProgram >= 0 ? firstProgram : end, kRankBank, std::move(banks));

    std::vector<TEventTab> drums;
    for (std::size_t key = 0; key < 128; ++key) {
        const TDrumKeySetting& d = model.DrumKeySettings[key];
        for (std::size_t s = 0; s < 8; ++s) {
            if (d.Values[s] == d.AsRead[s] || d.Values[s] >= kDrumNotSet) continue;
            // Pushed as value, key, parameter so that, once turned round, each setting reads 99,
            // 98, then 6: the selection comes before its data entry, as ReadConsoleModel decodes
            // it.
            drums.push_back(Control(kDrumChannel, 6, d.Values[s]));
            drums.push_back(Control(kDrumChannel, 98, static_cast<int32_t>(key)));
            drums.push_back(Control(kDrumChannel, 99, kDrumParamNumbers[s]));
        }
    }
    // Only note-on codes of channel 10 count; without one, the drum block goes in front of End of
    // Track.
    const int32_t firstDrumNote = firstOf([](int32_t code) { return code == kNoteOn + kDrumChannel; });
    add(firstDrumNote >= 0 ? firstDrumNote : end, kRankDrum, std::move(drums));

    if (blocks.empty()) return;
    // Each (at, rank) pair occurs once, because channels' first notes are different records and
    // the three ranks differ. The order is therefore fixed.
    std::sort(blocks.begin(), blocks.end(), [](const TInsertBlock& a, const TInsertBlock& b) {
        return a.at != b.at ? a.at < b.at : a.rank < b.rank;
    });
    // The first record put in front of a record takes its delta, the rest 0.
    std::size_t total = 0;
    for (TInsertBlock& b : blocks) {
        TEventTab& at = ev[static_cast<std::size_t>(b.at)];
        for (TEventTab& r : b.records) {
            // Inserted records sound at the tick of the record they precede. A delta of 48 in
            // front of a three-record block becomes 48, 0, 0, and then 0 on the record itself. A
            // second block at the same record only finds 0.
            r[0] = at[0];
            at[0] = 0;
        }
        total += b.records.size();
    }
    const std::size_t n = ev.size();
    // Enough capacity means resize does not reallocate.
    if (ev.capacity() >= n + total) {
        // Room enough: open the list up from the back, moving only the records behind the first block.
        ev.resize(n + total);
        std::size_t dst = n + total, src = n;
        // Blocks are placed back to front, and dst never falls below src, so no record is
        // overwritten before it has moved. With n = 5 and one block of two at index 2, records 4,
        // 3 and 2 move to 6, 5 and 4, and the block fills 3 and 2.
        for (std::size_t j = blocks.size(); j-- > 0;) {
            const std::size_t at = static_cast<std::size_t>(blocks[j].at);
            while (src > at) ev[--dst] = std::move(ev[--src]);
            for (std::size_t k = blocks[j].records.size(); k-- > 0;) ev[--dst] = std::move(blocks[j].records[k]);
        }
        return;
    }
    // A list that must grow anyway is moved once into its new place.
    std::vector<TEventTab> out;
    // Reserves exactly the final size, so the new list is allocated once.
    out.reserve(n + total);
    std::size_t next = 0;
    for (TInsertBlock& b : blocks) {
        const std::size_t at = static_cast<std::size_t>(b.at);
        while (next < at) out.push_back(std::move(ev[next++]));
        for (TEventTab& r : b.records) out.push_back(std::move(r));
    }
    while (next < n) out.push_back(std::move(ev[next++]));
    ev.swap(out);
}

}  // namespace

int RoundLevel(float level) {
    if (!(level >= 0.0f)) return 0;  // also NaN
    // 2.5 gives 2, 3.5 gives 4, and 300 gives 255.
    return static_cast<int>(std::min<int64_t>(RoundHalfEven(static_cast<double>(level)), 255));
}

uint16_t NoteRangeWord(TMidi& song, int channel) {
    return static_cast<uint16_t>(song.TransposeSection(-1, channel, 127, 0, 0));
}

void TConsoleModel::ReadNoteRanges(TMidi& song) {
    for (int c = 0; c < 16; ++c) ChannelMix[static_cast<std::size_t>(c)].NoteRange = NoteRangeWord(song, c);
}

void TConsoleModel::ReadConsoleModel(const TMidi& song) {
    // Every read starts from the defaults, so nothing of an earlier read or of FollowSong's kept
    // values survives. This also resets each NoteRange, which ReadNoteRanges must fill again.
    FirstNoteIndex.fill(kNoEvent);
    ChannelMix.fill(TChannelMix{});
    // Channel 10 shows bank MSB 120 until a program change before its first note takes the pending
    // bank. That bank is 0 when no bank select came first.
    ChannelMix[kDrumChannel].BankMsb = 120;
    DrumKeySettings.fill(TDrumKeySetting{});
    // Bank selects seen before a channel's first note wait here until a program change takes them.
    // They are not cleared, so a second program change without new selects takes the same bank.
    struct Pending {
        uint8_t msb = 0, lsb = 0;
        int32_t msbEvent = kNoEvent, lsbEvent = kNoEvent;
    };
    std::array<Pending, 16> pending{};
    // Means no NRPN is selected: the key byte 0xFF fails the key < 128 test, so data entries are
    // ignored until controllers 98 and 99 select one.
    uint16_t nrpn = 0xFFFF;

    const std::vector<TEventTab>& ev = song.Events;
    for (std::size_t i = 0; i < ev.size(); ++i) {
        const TEventTab& e = ev[i];
        const int32_t code = e.Code();
        if (code == kEndOfTrack) break;
        if (!IsChannelCode(code)) continue;
        const std::size_t c = static_cast<std::size_t>(code & 0x0F);
        const int32_t index = static_cast<int32_t>(i);
        // True while no note on of this channel has been seen; most settings count only while this
        // holds.
        const bool beforeNote = FirstNoteIndex[c] == kNoEvent;
        TChannelMix& m = ChannelMix[c];
        if (IsCode(code, kNoteOn)) {
            // Any note-on record counts, whatever its velocity.
            if (beforeNote) FirstNoteIndex[c] = index;
        } else if (IsCode(code, kProgram)) {
            if (!beforeNote) {
                // A program change after the first note is not read, only flagged.
                m.VoiceChangesLater = true;
            } else {
                m.BankMsb = pending[c].msb;
                m.BankMsbEvent = pending[c].msbEvent;
                m.BankLsb = pending[c].lsb;
                m.BankLsbEvent = pending[c].lsbEvent;
                // The last program change before the first note wins.
                m.Program = ByteOf(e.Get(2));
                m.ProgramEvent = index;
            }
        } else if (IsCode(code, kControl) && e.size() >= 4) {
            const int32_t controller = e[2], value = e[3];
            if (controller == 0 || controller == 32) {
                if (beforeNote) {
                    (controller == 0 ? pending[c].msb : pending[c].lsb) = ByteOf(value);
                    (controller == 0 ? pending[c].msbEvent : pending[c].lsbEvent) = index;
                }
            } else if (const int level = SlotOf(kLevelControllers, controller); level >= 0) {
                // Later level changes are not recorded here; ApplyConsole rescales them instead.
                if (beforeNote) {
                    m.Levels[static_cast<std::size_t>(level)] = static_cast<float>(value);
                    m.LevelEvents[static_cast<std::size_t>(level)] = index;
                }
            } else if (controller == 10) {
                if (beforeNote) m.Pan = ByteOf(value);
                // A pan after the first note sets the event to kChangedLater. An apply then does
                // not write into the earlier record and inserts a pan in front of the first note
                // instead.
                m.PanEvent = beforeNote ? index : kChangedLater;
            } else if (const int sc = SlotOf(kSoundControllerNumbers, controller); sc >= 0) {
                if (beforeNote) m.SoundControllers[static_cast<std::size_t>(sc)] = value;
                m.SoundControllerEvents[static_cast<std::size_t>(sc)] = beforeNote ? index : kChangedLater;
            } else if (c == kDrumChannel) {
                if (controller == 98) {
                    // Controller 98 sets the key (low byte) and 99 the parameter (high byte), in
                    // either order; controllers 100 and 101 drop the selection.
                    nrpn = static_cast<uint16_t>((nrpn & 0xFF00) | (value & 0xFF));
                } else if (controller == 99) {
                    nrpn = static_cast<uint16_t>((nrpn & 0x00FF) | ((value & 0xFF) << 8));
                } else if (controller == 100 || controller == 101) {
                    nrpn = 0xFFFF;
                } else if (controller == 6 && beforeNote) {
                    // Example: 99 = 24, 98 = 36, then 6 = 70 gives key 36, parameter 24, slot 4,
                    // value 70.
                    const int key = nrpn & 0xFF, param = nrpn >> 8;
                    const int slot = SlotOf(kDrumParamNumbers, param);
                    // 25 and 27 are drum parameters too, but the console keeps no slot for them.
                    if (key < 128 && slot >= 0) {
                        TDrumKeySetting& d = DrumKeySettings[static_cast<std::size_t>(key)];
                        d.Values[static_cast<std::size_t>(slot)] = ByteOf(value);
                        d.Events[static_cast<std::size_t>(slot)] = index;
                    }
                }
            }
        }
    }

    for (std::size_t c = 0; c < 16; ++c) {
        TChannelMix& m = ChannelMix[c];
        // Bank selects without a program change are the voice's events, the shown bank stays the default.
        if (m.ProgramEvent == kNoEvent && (pending[c].msbEvent != kNoEvent || pending[c].lsbEvent != kNoEvent)) {
            m.BankMsbEvent = pending[c].msbEvent;
            m.BankLsbEvent = pending[c].lsbEvent;
        }
        TMixAsRead& r = MixAsRead[c];
        r.BankMsb = m.BankMsb;
        r.BankLsb = m.BankLsb;
        r.Program = m.Program;
        r.Pan = m.Pan;
        // Levels as read are rounded bytes; the edited floats are compared with them through
        // RoundLevel.
        for (std::size_t k = 0; k < 4; ++k) r.Levels[k] = static_cast<uint8_t>(RoundLevel(m.Levels[k]));
        r.SoundControllers = m.SoundControllers;
    }
    for (TDrumKeySetting& d : DrumKeySettings) d.AsRead = d.Values;
}

void TConsoleModel::FollowSong(TMidi& song) {
    // A full copy, taken before the fresh read overwrites the model.
    const TConsoleModel before = *this;
    ReadConsoleModel(song);
    // Must come after ReadConsoleModel, which resets every NoteRange.
    ReadNoteRanges(song);
    // A changed byte keeps its new value; one forced to be written (255) stays forced.
    const auto keep = [](uint8_t wished, uint8_t wasRead, uint8_t& value, uint8_t& asRead) {
        if (wished == wasRead) return;
        // A program of 7 over a read value of 5 keeps 7, whatever the song now holds; a program
        // equal to its read value takes the fresh read.
        value = wished;
        if (wasRead == 255) asRead = 255;
    };
    for (std::size_t c = 0; c < 16; ++c) {
        const TChannelMix& om = before.ChannelMix[c];
        const TMixAsRead& orr = before.MixAsRead[c];
        TChannelMix& m = ChannelMix[c];
        TMixAsRead& r = MixAsRead[c];
        keep(om.BankMsb, orr.BankMsb, m.BankMsb, r.BankMsb);
        keep(om.BankLsb, orr.BankLsb, m.BankLsb, r.BankLsb);
        keep(om.Program, orr.Program, m.Program, r.Program);
        keep(om.Pan, orr.Pan, m.Pan, r.Pan);
        for (std::size_t k = 0; k < 4; ++k)
            if (RoundLevel(om.Levels[k]) != orr.Levels[k]) m.Levels[k] = om.Levels[k];
        for (std::size_t k = 0; k < 8; ++k)
            if (om.SoundControllers[k] != orr.SoundControllers[k]) m.SoundControllers[k] = om.SoundControllers[k];
    }
    for (std::size_t key = 0; key < DrumKeySettings.size(); ++key) {
        const TDrumKeySetting& od = before.DrumKeySettings[key];
        TDrumKeySetting& d = DrumKeySettings[key];
        // Drum values carry over the same way, without a forced state.
        for (std::size_t s = 0; s < 8; ++s)
            if (od.Values[s] != od.AsRead[s]) d.Values[s] = od.Values[s];
    }
}

bool TConsoleModel::IsMixChanged() const {
    for (std::size_t c = 0; c < 16; ++c) {
        const TChannelMix& m = ChannelMix[c];
        const TMixAsRead& r = MixAsRead[c];
        if (m.BankMsb != r.BankMsb || m.BankLsb != r.BankLsb || m.Program != r.Program || m.Pan != r.Pan) return true;
        // A level of 100.4 against a read value of 100 is no change, since it rounds to 100.
        for (std::size_t k = 0; k < 4; ++k)
            if (RoundLevel(m.Levels[k]) != r.Levels[k]) return true;
        if (m.SoundControllers != r.SoundControllers) return true;
    }
    // Whole arrays are compared, including values at or above kDrumNotSet.
    for (const TDrumKeySetting& d : DrumKeySettings)
        if (d.Values != d.AsRead) return true;
    return false;
}

bool TConsoleModel::NeedsInsertions() const {
    for (std::size_t c = 0; c < 16; ++c) {
        const TChannelMix& m = ChannelMix[c];
        const TMixAsRead& r = MixAsRead[c];
        // A negative event index covers both kNoEvent and kChangedLater.
        if ((m.BankMsb != r.BankMsb && m.BankMsbEvent < 0) || (m.BankLsb != r.BankLsb && m.BankLsbEvent < 0) ||
            (m.Program != r.Program && m.ProgramEvent < 0) || (m.Pan != r.Pan && m.PanEvent < 0))
            return true;
        // Levels are clamped as ApplyConsole will clamp them, so a level of 140 against a read
        // value of 127 needs nothing.
        for (std::size_t k = 0; k < 4; ++k)
            if (RoundLevel(std::clamp(m.Levels[k], 0.0f, 127.0f)) != r.Levels[k] && m.LevelEvents[k] < 0) return true;
        for (std::size_t k = 0; k < 8; ++k)
            if (m.SoundControllers[k] != r.SoundControllers[k] && m.SoundControllerEvents[k] < 0) return true;
    }
    for (const TDrumKeySetting& d : DrumKeySettings)
        for (std::size_t k = 0; k < 8; ++k)
            if (d.Values[k] != d.AsRead[k] && d.Events[k] < 0) return true;
    return false;
}

void TConsoleModel::ApplyConsole(TMidi& song) {
    song.AddLog(LoadText(song.LanguageBase + kConsoleAppliedText));
    std::vector<TEventTab>& ev = song.Events;
    // The model may be older than the song: a write goes only into a record that can take it.
    auto write = [&ev](int32_t index, std::size_t at, int32_t value) {
        if (index >= 0 && static_cast<std::size_t>(index) < ev.size() &&
            ev[static_cast<std::size_t>(index)].size() > at)
            StoreRelaxed(ev[static_cast<std::size_t>(index)], at, value);
    };

    // Values into the events that carry them.
    for (std::size_t c = 0; c < 16; ++c) {
        TChannelMix& m = ChannelMix[c];
        TMixAsRead& r = MixAsRead[c];
        for (std::size_t k = 0; k < 4; ++k) {
            float& level = m.Levels[k];
            // Clamped to 0..127; NaN fails the test and becomes 0.
            level = level >= 0.0f ? std::min(level, 127.0f) : 0.0f;
            // With a read value of 100 and a new level of 50, (6350 + 1) / (12700 + 1) is about
            // 0.5, so a later volume of 80 becomes 40. The +1 keeps a read value of 0 from
            // dividing by zero.
            LevelRatio[c][k] = (level * 127.0f + 1.0f) / (static_cast<float>(r.Levels[k]) * 127.0f + 1.0f);
        }
        // Only data bytes can go into the song; a voice without a bank keeps
        // the bank selects the song has.
        const bool bank = m.BankMsb < kNoBankMsb;
        // A forced 255 in MixAsRead still differs from any clamped value, so the voice gets
        // written.
        for (uint8_t* v : {&m.BankLsb, &m.Program, &m.Pan}) *v = std::min<uint8_t>(*v, 127);
        for (int32_t& v : m.SoundControllers) v = std::clamp(v, 0, 127);

        if (bank && m.BankMsbEvent != kNoEvent && m.BankMsb != r.BankMsb) {
            write(m.BankMsbEvent, 3, m.BankMsb);
            // Updating the as-read value marks the setting done, so InsertMissing later sees no
            // difference for it.
            r.BankMsb = m.BankMsb;
        }
        if (bank && m.BankLsbEvent != kNoEvent && m.BankLsb != r.BankLsb) {
            write(m.BankLsbEvent, 3, m.BankLsb);
            r.BankLsb = m.BankLsb;
        }
        if (m.ProgramEvent != kNoEvent && m.Program != r.Program) {
            write(m.ProgramEvent, 2, m.Program);
            r.Program = m.Program;
        }
        // Only a real index qualifies; kChangedLater leaves pan to InsertMissing.
        if (m.PanEvent >= 0 && m.Pan != r.Pan) {
            write(m.PanEvent, 3, m.Pan);
            r.Pan = m.Pan;
        }
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = RoundLevel(m.Levels[k]);
            if (m.LevelEvents[k] != kNoEvent && v != r.Levels[k]) {
                write(m.LevelEvents[k], 3, v);
                r.Levels[k] = static_cast<uint8_t>(v);
            }
        }
        for (std::size_t k = 0; k < 8; ++k) {
            if (m.SoundControllerEvents[k] >= 0 && m.SoundControllers[k] != r.SoundControllers[k]) {
                write(m.SoundControllerEvents[k], 3, m.SoundControllers[k]);
                r.SoundControllers[k] = m.SoundControllers[k];
            }
        }
    }
    for (TDrumKeySetting& d : DrumKeySettings) {
        for (std::size_t s = 0; s < 8; ++s) {
            // Values at or above kDrumNotSet stay out of the song.
            if (d.Events[s] >= 0 && d.Values[s] != d.AsRead[s] && d.Values[s] < kDrumNotSet) {
                write(d.Events[s], 3, d.Values[s]);
                d.AsRead[s] = d.Values[s];
            }
        }
    }

    // Later level changes follow the initial level in proportion.
    for (std::size_t i = 0; i < ev.size(); ++i) {
        TEventTab& e = ev[i];
        const int32_t code = e.Code();
        if (!IsCode(code, kControl) || e.size() < 4) continue;
        const std::size_t c = static_cast<std::size_t>(code & 0x0F);
        int64_t v = e[3];
        const int level = SlotOf(kLevelControllers, e[2]);
        // Scales only changes after the channel's initial level event, which was already written
        // and is left alone. With no initial event (-1), every change of that controller scales.
        if (level >= 0 && static_cast<int64_t>(i) > ChannelMix[c].LevelEvents[static_cast<std::size_t>(level)])
            v = RoundHalfEven(static_cast<double>(v) * LevelRatio[c][static_cast<std::size_t>(level)]);
        // Any control value of 128 or more, for any controller, is brought down to 127.
        if (v >= 128) v = 127;
        if (v != e[3]) StoreRelaxed(e, 3, static_cast<int32_t>(v));
    }

    // What the writes have not settled still differs from its read value; insertions happen only
    // then, and only for a loaded song.
    if (IsMixChanged() && song.Loaded) {
        AssertNotPlaying(song);
        InsertMissing(*this, song);
    }
    // Insertions shift indices, so the model is read again.
    ReadConsoleModel(song);
}

}  // namespace sonaro
