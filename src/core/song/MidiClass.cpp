/*
 * Small TMidi helpers: construction on top of TRdzen, access to the per-channel statistics, a
 * forward note-off search, and the section walk the tools share to decide which records belong to
 * a style section.
 */
#include "MidiClass.h"

#include <climits>

namespace sonaro {

TMidi::TMidi(std::string programFolder) : TRdzen(std::move(programFolder)) {
    FileMessages.insert(FileMessages.end(), 30, "MidiClass");
    BuildChordMasks();
}

void TMidi::ApplyLanguage(int languageBase) {
    TRdzen::ApplyLanguage(languageBase);
    LoadMessageBlock(languageBase, 140, 165);
}

TChannelStat TMidi::GetChannelStats(int channel) const {
    // A channel outside 0..15 gives an all-zero stat.
    if (channel < 0 || channel > 15) return {};
    return ChannelStats[static_cast<std::size_t>(channel)];
}

int TMidi::FindNoteOff(int from, int32_t code, int32_t key) const {
    // A negative `from` searches from record 0; otherwise the search starts just after `from`.
    for (std::size_t i = from < 0 ? 0 : static_cast<std::size_t>(from) + 1; i < Events.size(); ++i) {
        const TEventTab& e = Events[i];
        if (e.size() >= 4 && e[1] == code && e[2] == key && e[3] == 0) return static_cast<int>(i);
    }
    return -1;
}

int64_t TMidi::ShownRangeEnd(int end) const {
    return end == INT_MAX ? SongLength() : int64_t{end};
}

bool TMidi::IsSectionMarker(std::size_t i) const {
    return i < Events.size() && Events[i].Code() == kMetaMarker && SectionIndex(MetaText(static_cast<int>(i))) >= 0;
}

bool TMidi::InSection(std::size_t i, int section, bool& inSection) const {
    const int32_t code = Events[i].Code();
    if (IsMetaCode(code)) {
        if (code == kMetaMarker) {
            int idx = SectionIndex(MetaText(static_cast<int>(i)));
            // Only markers that name a section change the flag; meta records themselves are never
            // processed.
            if (idx != -1) inSection = idx == section;
        }
        return false;
    }
    return inSection || section == -1;
}

}  // namespace sonaro
