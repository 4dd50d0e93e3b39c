// The transport bar and the player's notifications.
#include <QLabel>
#include <QToolButton>

#include "PlayerBridge.h"
#include "UiCommon.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

// Shows exactly one of the three play images: state 0 shows PlayImg, 1 shows PauseOnImg and 2
// shows PauseOfImg. Stop is enabled only in state 1, so it is disabled both when stopped and when
// paused.
void T_MainWindow::SetTransportState(int state) {
    PlayImg->setVisible(state == 0);
    PauseOnImg->setVisible(state == 1);
    PauseOfImg->setVisible(state == 2);
    StopBtn->setEnabled(state == 1);
}

// Ties the player bridge's notifications to the transport bar and the karaoke page. Each call adds
// another full set of connections, so running it twice would handle every notification twice.
// Karaoke must already exist.
void T_MainWindow::FollowPlayer() {
    TPlayerBridge* player = &Doc->Player();
    // The bridge counts bars and beats; the label shows what it counted.
    connect(player, &TPlayerBridge::PositionChanged, this,
            [this](int bar, int beat) { MetronomLbl->setText(BarBeatText(bar, beat)); });
    connect(player, &TPlayerBridge::Started, this, [this] {
        SetTransportState(1);
        Karaoke->PlaybackStarted();
    });
    connect(player, &TPlayerBridge::Stopped, this, [this] {
        SetTransportState(0);
        Karaoke->PlaybackStopped(false);
    });
    connect(player, &TPlayerBridge::Paused, this, [this] {
        SetTransportState(2);
        Karaoke->PlaybackStopped(true);
    });
    connect(player, &TPlayerBridge::Resumed, this, [this] {
        SetTransportState(1);
        Karaoke->PlaybackResumed();
    });
    // These four notifications go straight to the karaoke page's slots, with nothing done in this
    // window.
    connect(player, &TPlayerBridge::BeatPower, Karaoke, &TKaraokePage::BeatPower);
    connect(player, &TPlayerBridge::Restarted, Karaoke, &TKaraokePage::RestartAt);
    connect(player, &TPlayerBridge::LyricPlayed, Karaoke, &TKaraokePage::LyricPlayed);
    connect(player, &TPlayerBridge::LyricCount, Karaoke, &TKaraokePage::LyricCount);
}

}  // namespace sonaro::ui
