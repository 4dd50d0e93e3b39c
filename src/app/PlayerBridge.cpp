#include "PlayerBridge.h"

#include <QMetaObject>
#include <QPointer>

namespace sonaro::ui {

TPlayerBridge::TPlayerBridge(QObject* parent) : QObject(parent) {}

bool TPlayerBridge::Post(const TPlayerMessage& m) noexcept {
    if (m.Msg != PlayerNotify) return false;
    const int code = m.Code;
    const int param = m.Param;
    // A queued call copies the arguments into an event: the poster returns at once.
    return QMetaObject::invokeMethod(
        this, [this, code, param] { emit Notified(code, param); }, Qt::QueuedConnection);
}

void TPlayerBridge::PostCommand(int code, int32_t param) {
    QMetaObject::invokeMethod(
        this,
        [this, code, param] {
            if (player_) player_->HandleCommand(code, param);
        },
        Qt::QueuedConnection);
}

}  // namespace sonaro::ui
