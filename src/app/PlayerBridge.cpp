#include "PlayerBridge.h"

#include <QMetaObject>
#include <algorithm>

#include "MidiSink.h"

namespace sonaro::ui {

TPlayerBridge::TPlayerBridge(QObject* parent) : QObject(parent) {}

void TPlayerBridge::Attach(TPlayerHiden* player, TMidiDevices* devices) {
    player_ = player;
    devices_ = devices;
}

bool TPlayerBridge::TInbox::Post(const TPlayerMessage& m) noexcept {
    const int code = m.Code;
    const int32_t param = m.Param;
    TPlayerBridge* bridge = &bridge_;
    // A queued call copies the arguments into an event: the poster returns at once.
    if (m.Msg == PlayerNotify)
        return QMetaObject::invokeMethod(
            bridge, [bridge, code, param] { bridge->Decode(code, param); }, Qt::QueuedConnection);
    // The player's own commands (the end of the song) run on the main thread too.
    if (m.Msg == PlayerCommand)
        return QMetaObject::invokeMethod(
            bridge,
            [bridge, code, param] {
                if (bridge->player_) bridge->player_->HandleCommand(code, param);
            },
            Qt::QueuedConnection);
    return false;
}

void TPlayerBridge::Decode(int code, int32_t param) {
    const auto mask = static_cast<quint32>(param);
    switch (code) {
        case kNotifyStarted:
            beatsPerBar_ = 4;
            SetPosition(1, 1);
            emit Started(mask);
            break;
        case kNotifyChannels:
            emit ChannelsChanged(mask);
            break;
        case kNotifyActivity:
            emit Activity(mask);
            break;
        case kNotifyState:
            if (param == kStateStopped) {
                SetPosition(1, 1);
                emit Stopped();
            } else if (param == kStatePaused) {
                emit Paused();
            } else if (param == kStateResumed) {
                emit Resumed();
            }
            break;
        case kNotifyBeat: {
            // A shorter meter counts at once; a longer one only from its next bar.
            const int n = param;
            if (n < beatsPerBar_) beatsPerBar_ = n;
            int bar = bar_;
            int beat = beat_ + 1;
            if (beat > beatsPerBar_) {
                beat = 1;
                ++bar;
            }
            if (n > beatsPerBar_) beatsPerBar_ = n;
            SetPosition(bar, beat);
            emit Beat(n);
            break;
        }
        case kNotifyBeatPower:
            emit BeatPower(param);
            break;
        case kNotifyPosition: {
            const int bar = (param >> 16) & 0xFFFF;
            const int beat = param & 0xFFFF;
            beatsPerBar_ = 4;
            SetPosition(bar, beat);
            emit Restarted(bar, beat);
            break;
        }
        case kNotifyLyric:
            emit LyricPlayed();
            break;
        case kNotifyLyricCount:
            emit LyricCount(param);
            break;
        default:
            break;
    }
}

void TPlayerBridge::AskBar(const QObject* window) {
    if (window) emit BarAnswered(window, bar_);
}

void TPlayerBridge::SetPosition(int bar, int beat) {
    bar_ = bar;
    beat_ = beat;
    emit PositionChanged(bar, beat);
}

// ---------------------------------------------------------------- commands

void TPlayerBridge::Queue(int command, int32_t param) {
    QMetaObject::invokeMethod(
        this,
        [this, command, param] {
            if (player_) player_->HandleCommand(command, param);
        },
        Qt::QueuedConnection);
}

void TPlayerBridge::Start(int bar, int channel) {
    // The bar travels in the high half of the parameter: a bar typed beyond it
    // (any number fits a bar field) starts at the last bar that fits.
    const int32_t b = std::clamp(bar, 1, 0x7FFF);
    Queue(kCmdStart, b << 16 | (channel & 0xFFFF));
}

void TPlayerBridge::SetChannel(int channel, bool on) {
    Queue(kCmdChannel, (on ? 1 : 0) << 16 | (channel & 0xFFFF));
}

void TPlayerBridge::Stop() {
    Queue(kCmdStop);
}

void TPlayerBridge::Pause() {
    Queue(kCmdPause);
}

void TPlayerBridge::Resume() {
    Queue(kCmdResume);
}

void TPlayerBridge::SetSpeed(TPlaySpeed speed) {
    Queue(speed == TPlaySpeed::Half ? kCmdSpeedHalf : speed == TPlaySpeed::Double ? kCmdSpeedDouble : kCmdSpeedNormal);
}

void TPlayerBridge::Jump(int bar) {
    Queue(kCmdJump, bar);
}

void TPlayerBridge::JumpBack(int bars) {
    // The bar is read when the command runs: the beats queued before it count.
    QMetaObject::invokeMethod(
        this,
        [this, bars] {
            if (player_) player_->HandleCommand(kCmdJump, bar_ - bars);
        },
        Qt::QueuedConnection);
}

void TPlayerBridge::StopAndWait() {
    if (player_) player_->StopAndWait();
}

int TPlayerBridge::PlayState() const {
    return player_ ? player_->PlayState() : 0;
}

uint32_t TPlayerBridge::ChannelMask() const {
    return player_ ? player_->ChannelMask() : 0;
}

// ---------------------------------------------------------------- the output

void TPlayerBridge::OpenOutput(const std::string& name) {
    if (player_ && devices_) player_->OpenOutput(name, *devices_);
}

void TPlayerBridge::CloseOutput() {
    if (player_) player_->CloseOutput();
}

bool TPlayerBridge::HasOutput() const {
    return player_ && player_->HasOutput();
}

std::string TPlayerBridge::OutputName() const {
    return player_ ? player_->OutputName() : std::string();
}

std::string TPlayerBridge::OutputError() const {
    TMidiSink* out = player_ ? player_->Output() : nullptr;
    return out ? out->Error() : std::string();
}

bool TPlayerBridge::SendShort(uint32_t packed) {
    TMidiSink* out = player_ ? player_->Output() : nullptr;
    return out && out->ShortMessage(packed);
}

bool TPlayerBridge::SendLong(const uint8_t* data, std::size_t size) {
    TMidiSink* out = player_ ? player_->Output() : nullptr;
    return out && out->LongMessage(data, size);
}

void TPlayerBridge::SetSilentPause(bool on) {
    if (player_) player_->SilentPause = on;
}

void TPlayerBridge::SetLanguage(int languageBase) {
    if (player_) player_->LanguageBase = languageBase;
}

void TPlayerBridge::SetMessageHandler(std::function<void(const std::string&)> show) {
    if (player_) player_->ShowMessage = std::move(show);
}

}  // namespace sonaro::ui
