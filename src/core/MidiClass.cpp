#include "MidiClass.h"

namespace sonaro {

TMidi::TMidi(std::string programFolder) : TRdzen(std::move(programFolder)) {
    FileMessages.insert(FileMessages.end(), 30, "MidiClass");
}

void TMidi::ApplyLanguage(int languageBase) {
    TRdzen::ApplyLanguage(languageBase);
    LoadMessageBlock(languageBase, 140, 165);
}

TChannelStat TMidi::GetChannelStats(int channel) const {
    if (channel < 0 || channel > 15) return {};
    return ChannelStats[static_cast<std::size_t>(channel)];
}

}  // namespace sonaro
