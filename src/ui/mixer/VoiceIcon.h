// A channel's voice on a button, as the mixing console and the channels
// manager show it: the voice category's icon, and its name with bank and
// program as the hint.
#pragma once

class QAbstractButton;

namespace sonaro {
class VoiceMap;
}

namespace sonaro::ui {

void ShowVoice(QAbstractButton* button, const VoiceMap& voices, int channel, int msb, int lsb, int program);

}  // namespace sonaro::ui
