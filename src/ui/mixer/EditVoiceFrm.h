// The voice editor of one channel: the voice (chosen by type, program and
// variation, or from the prompter), the eight sound controllers, and for a
// drum kit on channel 10 the parameters of every drum key; beside them the
// velocity/pitch pane, which changes the song directly. Everything set is
// sent to the instrument at once. The mixing console opens it for a channel.
#pragma once

#include <QDialog>
#include <QSlider>
#include <QWidget>
#include <array>
#include <optional>

#include "Console.h"
#include "SongFollower.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;
class TVelocityPane;
class TTransport;
class TVoiceSelection;

// A sound controller slider. Without its thumb (the controller changes later
// in the song) it is disabled and draws only its groove.
class TSoundBar : public QSlider {
    Q_OBJECT
public:
    explicit TSoundBar(QWidget* parent = nullptr);
    bool ThumbShown = true;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The cutoff/resonance pad: 141 x 141, the 13 x 13 cursor's corner at
// (cutoff, 127 - resonance).
class TCutResPad : public QWidget {
    Q_OBJECT
public:
    explicit TCutResPad(QWidget* parent = nullptr);
    QPoint Cursor;  // 0..127 each

signals:
    void Pressed(QPoint at);
    void Moved(QPoint at);
    void Released(QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The envelope picture: a rise of (127 - attack) / 2 pixels, then a fall of
// 127 - decay pixels.
class TEnvelopePad : public QWidget {
    Q_OBJECT
public:
    explicit TEnvelopePad(QWidget* parent = nullptr);
    int Attack = 64;
    int Decay = 64;

signals:
    void Pressed(QPoint at);
    void Moved(QPoint at);
    void Released(QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TEditVoiceDlg : public QDialog, public TSongFollower {
    Q_OBJECT
public:
    explicit TEditVoiceDlg(TSongDocument* doc, QWidget* parent = nullptr);
    ~TEditVoiceDlg() override;
    void LoadTexts();

    TSongDocument* Doc;

    // Set by the caller before exec(): the channel 0..15 and its voice. After
    // OK the voice is the one chosen (unchanged when no variation is chosen).
    int Channel = 0;
    int Program = 0, LSB = 0, MSB = 0;
    // The sound controller positions 0..127, in this order: AttBar (73),
    // DecBar (75), RelBar (72), CutBar (74), ResBar (71), VDepBar (77),
    // VRatBar (76), VDelBar (78). After OK they hold the slider positions;
    // Cancel leaves them.
    std::array<int, 8> Bars = {64, 64, 64, 64, 64, 64, 64, 64};
    // The event of each position; kChangedLater (-2): the controller changes
    // later in the song, so its slider shows no thumb and sends nothing.
    std::array<int, 8> BarEvents = {kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent};
    // The console whose DrumKeySettings the drum key parameters edit; null:
    // they are only sent.
    TConsoleModel* Console = nullptr;
    // The controller of each slider, in the order of Bars.
    static constexpr std::array<int, 8> kBarControllers = {73, 75, 72, 74, 71, 77, 76, 78};

    // True when Execute or Undo of the pane changed the song while the dialog
    // was open.
    bool SongChangedHere() const { return songChanged_; }
    // The pane's figures, and which controllers change later in the console's model.
    QString DiffFromFreshRead() const override;

    // --- controls (objectName = member name) ---
    QGroupBox* BrzmienieGrp;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* SuflerLbl;
    QComboBox* GrupaCmb;
    QComboBox* BrzmienieCmb;
    QComboBox* TypCmb;
    QComboBox* PRGcmb;
    QComboBox* MSBLSBcmb;
    QToolButton* PlayChImg;
    QToolButton* AllChImg;
    TVoiceSelection* Selection;

    QGroupBox* ParamAllGrp;
    // In the order of Bars.
    std::array<TSoundBar*, 8> SoundBars{};
    std::array<QLabel*, 8> SoundLbls{};   // position - 64
    std::array<QLabel*, 8> SoundNames{};  // what each slider sets

    QGroupBox* ParamDrmGrp;
    TCutResPad* ResCutDrmPB;
    QLabel* CutOffLbl;
    QLabel* ResoLbl;
    TEnvelopePad* AttDrmPB;
    QLabel* AttDrmLbl;
    QLabel* DcyDrmLbl;
    QSpinBox* PitchDrmUpDn;
    QLabel* PitchDrmLbl;
    QSlider* PanDrmTrk;
    QLabel* PanDrmLbl;
    QSlider* LevDrmTrk;
    QLabel* LevDrmLbl;
    QSlider* RevrbTrk;
    QLabel* RevLbl;

    TVelocityPane* Pane;

    TTransport* Transport;
    QGroupBox* SkokGrp;
    QToolButton* JumpBtn;
    QToolButton* StopBtn;
    QLineEdit* TaktEdit;
    QToolButton* PlayBtn;
    QToolButton* SkokBtn;
    QPushButton* ZamknijBtn;
    QPushButton* AnulujBtn;

    void ZamknijBtnClick();
    void AnulujBtnClick();
    // Escape and the window's close act as Cancel.
    void reject() override;

    // The drum key the parameters act on (selected key + its transposition),
    // none when no key is selected or it is beyond 127.
    std::optional<int> DrumKey() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SongChanged();
    void FormShow();
    void VoiceChanged(int msb, int lsb, int program);
    void LoadVoice();
    void MicroChckClick();
    void BarChange(int slot);
    void ShowDrumKey();
    TDrumKeySetting* KeySetting();
    // Stores `value` of drum parameter `slot` for the edited key and sends it.
    void SetDrumValue(int slot, int value);
    void SendDrum(int slot, int value);
    void RestoreDrumValue(int slot);
    void PadPressed(QPoint at);
    void PadMoved(QPoint at);
    void PadReleased(QPoint at);
    void EnvelopePressed(QPoint at);
    void EnvelopeMoved(QPoint at);
    void EnvelopeReleased();
    void DrumLabels(const std::array<int, 8>& v);
    void Executing();
    void Send(int status, int d1, int d2);

    // The voice in use: the chosen variation, else the voice handed over.
    int curMsb_ = 0, curLsb_ = 0, curProgram_ = 0;
    int loadedMsb_ = -1;  // the bank the pane was last loaded with; -1 after showing
    bool showing_ = false;
    bool songChanged_ = false;
    // Showing drops the snapshot: no record changed, nothing to follow.
    bool dropping_ = false;
    bool setting_ = false;  // the controls are being set: they send nothing
    // Dragging on the pad: the grab offset; on the envelope: the parameter
    // slot (2 attack, 3 decay), where the press was and the stored value.
    std::optional<QPoint> padGrab_;
    int envSlot_ = -1, envStartX_ = 0, envStart_ = 0;
    // The drum keys of a dialog opened without a console.
    std::array<TDrumKeySetting, 128> ownKeys_{};
};

}  // namespace sonaro::ui
