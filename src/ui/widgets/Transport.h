// The transport of the song windows: play from the start, pause and resume,
// stop, slower and faster while held, back to the start; and play from or
// jump to the bar typed in TaktEdit. The buttons follow the player's
// signals (started, stopped, paused, resumed); TaktEdit shows the bar that
// was playing when the owner stopped playback (AskBar).
#pragma once

#include <QObject>
#include <functional>

class QGroupBox;
class QLineEdit;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;

class TTransport : public QObject {
    Q_OBJECT
public:
    enum TKind {
        Full,        // PlayerGrp (play, pause, stop, slower, faster, back) and SkokGrp
        BarOnly,     // SkokGrp only: the bar entry, play, jump and stop
        BarAndBack,  // as BarOnly, with the back-to-the-start button
    };
    TTransport(TSongDocument* doc, QWidget* owner, TKind kind = Full);
    // PlayChImg and AllChImg of a window on one channel: play the channel
    // alone from the bar (while playing: solo it), and all channels again.
    void AddChannelButtons(QWidget* parent, std::function<int()> channel);
    void LoadTexts(int languageBase);
    // TaktEdit as a bar number; 1 when it holds none.
    int Bar() const;

    QGroupBox* PlayerGrp = nullptr;
    QToolButton* PlayImg = nullptr;
    QToolButton* PauseOnImg = nullptr;
    QToolButton* PauseOfImg = nullptr;
    QToolButton* StopBtn = nullptr;
    QToolButton* SlowBtn = nullptr;
    QToolButton* FastBtn = nullptr;
    QToolButton* JumpBtn = nullptr;
    QGroupBox* SkokGrp = nullptr;
    QLineEdit* TaktEdit = nullptr;
    QToolButton* PlayBtn = nullptr;
    QToolButton* SkokBtn = nullptr;
    QToolButton* PlayChImg = nullptr;
    QToolButton* AllChImg = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TState { Stopped, Playing, Paused };
    void ShowState(TState state);
    TSongDocument* doc_;
};

}  // namespace sonaro::ui
