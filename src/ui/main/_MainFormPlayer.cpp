// The transport bar and the player's notifications.
#include <QLabel>
#include <QToolButton>

#include "PlayerBridge.h"
#include "UiCommon.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

void T_MainWindow::SetTransportState(int state) {
    PlayImg->setVisible(state == 0);
    PauseOnImg->setVisible(state == 1);
    PauseOfImg->setVisible(state == 2);
    StopBtn->setEnabled(state == 1);
}

void T_MainWindow::PlayerNotified(int code, int param) {
    switch (code) {
        case kNotifyStarted:
            Doc->CurrentBar = 1;
            Doc->CurrentBeat = 1;
            BeatsPerBar = 4;
            MetronomLbl->setText(BarBeatText(1, 1));
            SetTransportState(1);
            Karaoke->PlaybackStarted();
            break;
        case kNotifyState:
            if (param == kStateStopped) {
                Doc->CurrentBar = 1;
                Doc->CurrentBeat = 1;
                MetronomLbl->setText(BarBeatText(1, 1));
                SetTransportState(0);
                Karaoke->PlaybackStopped(false);
            } else if (param == kStatePaused) {
                SetTransportState(2);
                Karaoke->PlaybackStopped(true);
            } else if (param == kStateResumed) {
                SetTransportState(1);
                Karaoke->PlaybackResumed();
            }
            break;
        case kNotifyBeat: {
            const int n = param;
            if (n < BeatsPerBar) BeatsPerBar = n;
            if (++Doc->CurrentBeat > BeatsPerBar) {
                Doc->CurrentBeat = 1;
                ++Doc->CurrentBar;
            }
            if (n > BeatsPerBar) BeatsPerBar = n;
            MetronomLbl->setText(BarBeatText(Doc->CurrentBar, Doc->CurrentBeat));
            break;
        }
        case kNotifyBeatPower:
            Karaoke->BeatPower(param);
            break;
        case kNotifyPosition:
            BeatsPerBar = 4;
            Doc->CurrentBar = (param >> 16) & 0xFFFF;
            Doc->CurrentBeat = param & 0xFFFF;
            MetronomLbl->setText(BarBeatText(Doc->CurrentBar, Doc->CurrentBeat));
            Karaoke->RestartAt(Doc->CurrentBar, Doc->CurrentBeat);
            break;
        case kNotifyLyric:
            Karaoke->LyricPlayed();
            break;
        case kNotifyLyricCount:
            Karaoke->LyricCount(param);
            break;
        case 40:  // jump back
            Doc->Bridge->PostCommand(kCmdJump, Doc->CurrentBar - Doc->Settings.SkokWstecz);
            break;
        case 41:
            emit PlayerAnswer(param, 80, Doc->CurrentBar);
            break;
        case 50:
        case 55:
            emit PlayerAnswer(param, code, Doc->CurrentBar * 65536 + Doc->CurrentBeat);
            break;
        default:
            break;
    }
}

}  // namespace sonaro::ui
