// The one adapter between the player and the windows: the player posts its
// notifications here from any thread; they reach the windows as a queued Qt
// signal on the main thread. Commands to the player are queued the same way,
// so a window never runs the player inside its own handler.
#pragma once

#include <QObject>

#include "PlayerForm.h"
#include "PlayerMessages.h"

namespace sonaro::ui {

class TPlayerBridge : public QObject, public TPlayerChannel {
    Q_OBJECT
public:
    explicit TPlayerBridge(QObject* parent = nullptr);
    // Called by the player on its timer thread or the main thread; never waits.
    bool Post(const TPlayerMessage& m) noexcept override;
    // The player the commands go to.
    void SetPlayer(TPlayerHiden* player) { player_ = player; }
    // Posts a PlayerCommand; it runs on the main thread after the caller returns.
    void PostCommand(int code, int32_t param = 0);

signals:
    // A PlayerNotify: code (wParam) and parameter (lParam).
    void Notified(int code, int param);

private:
    TPlayerHiden* player_ = nullptr;
};

}  // namespace sonaro::ui
