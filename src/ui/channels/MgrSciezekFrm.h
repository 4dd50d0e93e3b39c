// The channels manager: the song's sixteen channels as columns, worked on with
// the mouse. A channel dragged onto another channel's icon merges into it, onto
// a slot moves (with Ctrl: copies) it there, onto the bin removes it. Chosen
// channels and the chord events are transposed by semitones; the columns open
// the splitter, the multi-editor, the octave dialog and mute or play channels.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "ChannelManager.h"
#include "SongFollower.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;
class TMultiEditDlg;
class TOctavaDlg;

class TMgrSciezekDlg : public QDialog, public TSongFollower {
    Q_OBJECT
public:
    // The mime type of a dragged channel: "<channel>;<1 when copying>".
    static const char* const kChannelMime;

    explicit TMgrSciezekDlg(TSongDocument* doc, QWidget* parent = nullptr);
    ~TMgrSciezekDlg() override;
    void LoadTexts();

    TSongDocument* Doc;

    // Set by the main window; any may be null (the control then does nothing).
    TMultiEditDlg* MultiEdit = nullptr;
    QDialog* Console = nullptr;
    // The splitter for a channel: (channel, bank MSB, bank LSB, program,
    // melodic); true when it changed the song.
    std::function<bool(int channel, int msb, int lsb, int program, bool melodic)> OpenSplitter;

    // The song as the last refresh read it, and the pending transpositions
    // (channels 0..15, then the chord events).
    TChannelRecords Records{};
    TPendingShifts Pending{};
    std::array<int, 16> Activity{};

    struct TColumn {
        QGroupBox* Ch;
        QToolButton* ChI;
        QLabel* Mimg;
        QLabel* NL;
        QLabel* LmaxCh;
        QLabel* LminCh;
        QLabel* Blbl;
        QToolButton* OctvBtn;
        QToolButton* OnI;
        QToolButton* OfI;
        QCheckBox* Chck;
        QLabel* DokImg;
    };
    std::array<TColumn, 16> Columns{};

    QScrollArea* ColumnsArea;
    QLabel* KoszImg;
    QMenu* MergeOptionMnu;
    QAction* CaptionMnu;
    QAction* NoteChck;
    QAction* PBWChck;
    QAction* CC1Chck;
    QAction* BreathChck;
    QAction* CCaChck;
    QAction* CAFChck;
    QAction* PAFChck;
    QSpinBox* UpDnMstr;
    QLabel* SemiTonLbl;
    QCheckBox* ChordChck;
    QLabel* ChordLbl;
    QPushButton* ResetBtn;
    QPushButton* AllBtn;
    QPushButton* RevBtn;
    QPushButton* WykonajBtn;
    QPushButton* CofnijBtn;
    QPushButton* ConsMiksBtn;
    QGroupBox* PlayerGrp;
    QToolButton* PlayImg;
    QToolButton* StopImg;
    QLineEdit* TaktEdit;
    QToolButton* PlayBtn;
    QToolButton* SkokBtn;
    QPushButton* ZamknijBtn;
    QTimer* Timer;

    // Reads the song again and shows it; pending values back to 0.
    void FormShow();
    // The drops: each is one undo step and ends with a refresh. Channels and
    // slots outside 0..15 do nothing.
    void DropOnIcon(int source, int target);
    void DropOnSlot(int source, int slot, bool copy);
    void DropOnBin(int source);
    TMergeOptions MergeOptions() const;

    void ChIClick(int channel);
    void ChIRightPress(int channel);
    void OctvBtnClick(int channel);
    void UpDnMstrClick();
    void ResetBtnClick();
    void AllBtnClick();
    void RevBtnClick();
    void WykonajBtnClick();
    void CofnijBtnClick();
    void ConsMiksBtnClick();
    // The channel pairs and the transport follow the player.
    void ShowChannels(quint32 mask);
    void ShowActivity(quint32 mask);
    void ShowStopped();
    void TimerTick();
    QString DiffFromFreshRead() const override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateColumn(int c);
    void CreateControls();
    void FitToScreen();
    // The columns from the song; the user's inputs stay.
    void ReadSong();
    // Ticks from the channels' kind, the shifts back to 0.
    void ResetInputs();
    void SongChanged();
    void ShowVoice(int c);
    void ShowPending();
    void ShowBlackKeys();
    void StartDrag(int channel, bool copy);
    // The channel a drop event carries; -1 when it is not a channel.
    static int DroppedChannel(const QEvent* event, bool* copy = nullptr);
    // Before a change stops playback: TaktEdit gets the bar playing.
    void KeepBar();
    int TaktNumber() const;
    TOctavaDlg* octava_ = nullptr;
    QPoint pressAt_;
    int pressChannel_ = -1;
    bool setting_ = false;  // UpDnMstr is set here, not moved by the user
    uint64_t recordsRevision_ = 0;
};

}  // namespace sonaro::ui
