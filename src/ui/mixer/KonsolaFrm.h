// The mixing console: sixteen channel strips with the voice, one level send
// at a time, pan, velocity and key figures and playback switches; a master
// section and the transport. Sliders are heard at once through the output;
// the song changes only on Apply (or on Yes when leaving with changes).
#pragma once

#include <QDialog>
#include <array>

#include "Console.h"
#include "SongFollower.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabBar;
class QTimer;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;
class TMultiEditDlg;
class TOctavaDlg;
class TEditVoiceDlg;
class TTransport;

class TKonsolaDlg : public QDialog, public TSongFollower {
    Q_OBJECT
public:
    // `multiEdit` may be null: the voice buttons then open no multi-editor.
    TKonsolaDlg(TSongDocument* doc, TMultiEditDlg* multiEdit, QWidget* parent = nullptr);
    ~TKonsolaDlg() override;
    void LoadTexts();

    TSongDocument* Doc;
    TConsoleModel Model;

    // The active level: the page of Pages (volume, reverb, chorus, effect 4).
    int ActiveLevel = kLevelVolume;
    // While false, slider movements made by the console itself are not stored.
    bool RefreshFlag = true;
    std::array<int, 16> Activity{};

    struct TStrip {
        QGroupBox* Ch;
        QToolButton* PGBtn;
        QLabel* Mimg;
        QLabel* NL;
        QLabel* LV;
        QSlider* Bar;
        QCheckBox* Chck;
        QSlider* PanBar;
        QLabel* LmaxCh;
        QLabel* LsrCh;
        QLabel* LminCh;
        QToolButton* OctvBtn;
        QLabel* SmaxCh;
        QLabel* SminCh;
        QToolButton* OnI;
        QToolButton* OfI;
        QToolButton* So;
    };
    std::array<TStrip, 16> Strips{};

    QTabBar* Pages;
    QScrollArea* StripsArea;
    QGroupBox* MasterGrp;
    QLabel* MS;
    QLabel* TypLbl;
    QProgressBar* SumaBar;
    QPushButton* AllBtn;
    QPushButton* RevBtn;
    std::array<QLabel*, 5> Legend{};
    QGroupBox* PlayerGrp;
    QToolButton* PlayImg;
    QToolButton* PauseOnImg;
    QToolButton* PauseOfImg;
    QToolButton* StopBtn;
    QToolButton* SlowBtn;
    QToolButton* FastBtn;
    QToolButton* JumpBtn;
    QGroupBox* SkokGrp;
    QLineEdit* TaktEdit;
    QToolButton* PlayBtn;
    QToolButton* SkokBtn;
    QToolButton* SoloOffBtn;
    TTransport* Transport;
    QPushButton* ZastosujBtn;
    QPushButton* ZamknijBtn;
    QTimer* Timer;

    // The handlers, public for the window tests.
    void FormShow();
    void PagesChange();
    void BarChange(int channel);
    void PanBarChange(int channel);
    void ShowMaster();
    void SumaBarMouseDown(int y);
    void AllBtnClick();
    void RevBtnClick();
    void ZastosujBtnClick();
    void ZamknijBtnClick();
    void PGBtnRightPress(int channel);
    void PGBtnClick(int channel);
    void OctvBtnClick(int channel);
    // The channel pairs follow the player: on, muted, notes sounding, stopped.
    void ShowChannels(quint32 mask);
    void ShowActivity(quint32 mask);
    void ShowStopped();
    void TimerTick();
    // The save question when something changed; Yes applies.
    void AskToApply();
    QString DiffFromFreshRead() const override;

    // "L" 60 - pan, "C", "R" pan - 67.
    static QString PanText(int pan);
    // The colour of the master bar at an average level.
    static QColor MasterColour(int average);
    // Escape and the window's close button leave as Close does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void FitToContent();
    void AlignLegend();
    QWidget* CreateStrip(int c);
    void VoiceTexts();
    void PanSliders();
    void NoteRangeLabels();
    void VelocityLabels(bool resetChecks);
    // The song changed elsewhere: read again, keeping what was not applied.
    void FollowSong();
    void SongChanged();
    void SendControl(int channel, int number, int value);
    TMultiEditDlg* multiEdit_;
    TOctavaDlg* octava_ = nullptr;
    TEditVoiceDlg* voiceEditor_ = nullptr;
    QWidget* legend_ = nullptr;
    uint64_t modelRevision_ = 0;
};

}  // namespace sonaro::ui
