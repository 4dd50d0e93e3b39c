// The transport bar and the player's notifications.
#include <QLabel>
#include <QToolButton>

#include "PlayerBridge.h"
#include "UiCommon.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

void T_MainWindow::SetTransportState(int state) {
    // A state of 0 is stopped, 1 playing and 2 paused, as PlayerNotified passes them; Stop works
    // only while playing.
    PlayImg->setVisible(state == 0);
    PauseOnImg->setVisible(state == 1);
    PauseOfImg->setVisible(state == 2);
    StopBtn->setEnabled(state == 1);
}

void T_MainWindow::PlayerNotified(int code, int param) {
    switch (code) {
        case kNotifyStarted:
            // A start resets the count to bar 1, beat 1, with four beats to the bar until beat
            // notices say otherwise.
            CurrentBar = 1;
            CurrentBeat = 1;
            BeatsPerBar = 4;
            MetronomLbl->setText(BarBeatText(1, 1));
            SetTransportState(1);
            Karaoke->PlaybackStarted();
            break;
        case kNotifyState:
            if (param == kStateStopped) {
                CurrentBar = 1;
                CurrentBeat = 1;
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
            // A smaller meter takes effect before counting and a larger one only after: with 4
            // beats, n = 3 at beat 3 wraps to the next bar; n = 6 at beat 4 still wraps, and 6
            // holds from that bar.
            if (n < BeatsPerBar) BeatsPerBar = n;
            if (++CurrentBeat > BeatsPerBar) {
                CurrentBeat = 1;
                ++CurrentBar;
            }
            if (n > BeatsPerBar) BeatsPerBar = n;
            MetronomLbl->setText(BarBeatText(CurrentBar, CurrentBeat));
            break;
        }
        case kNotifyBeatPower:
            Karaoke->BeatPower(param);
            break;
        case kNotifyPosition:
            BeatsPerBar = 4;
            // The position packs the bar in the high 16 bits and the beat in the low 16.
            CurrentBar = (param >> 16) & 0xFFFF;
            CurrentBeat = param & 0xFFFF;
            MetronomLbl->setText(BarBeatText(CurrentBar, CurrentBeat));
            Karaoke->RestartAt(CurrentBar, CurrentBeat);
            break;
        case kNotifyLyric:
            Karaoke->LyricPlayed();
            break;
        case kNotifyLyricCount:
            Karaoke->LyricCount(param);
            break;
        case 40:  // jump back
            // The jump target is the current bar less SkokWstecz bars.
            Bridge->PostCommand(kCmdJump, CurrentBar - Settings.SkokWstecz);
            break;
        case 41:
            emit PlayerAnswer(param, 80, CurrentBar);
            break;
        case 50:
        case 55:
            // The answer packs the bar times 65536 plus the beat, the same layout as the position
            // notice.
            emit PlayerAnswer(param, code, CurrentBar * 65536 + CurrentBeat);
            break;
        default: break;
    }
}

}  // namespace sonaro::ui
