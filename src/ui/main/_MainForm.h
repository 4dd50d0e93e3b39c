// T_MainWindow: the main window. It creates the document of the run (the song,
// its edit path, the settings, the data files and the player), shows the event
// list and karaoke pages and hands the document to every other window.
// Its code is split by concern:
//   _MainForm.cpp           start-up, language, settings, drop, exit
//   _MainFormWidgets.cpp    building the controls
//   _MainFormEventList.cpp  the event list page
//   _MainFormFile.cpp       file commands, tools menu, title and status bar
//   _MainFormPlayer.cpp     transport bar and player notifications
//   _MainFormKaraoke*.cpp   the karaoke page (its own widget class)
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CodePage.h"
#include "EventListRows.h"
#include "GM2Class.h"
#include "IniFile.h"
#include "PlayerClock.h"
#include "PlayerForm.h"
#include "Settings.h"
#include "SongDocument.h"
#include "SongFollower.h"
#include "VoiceMap.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTabWidget;
class QToolButton;
class QWidget;

namespace sonaro::ui {

class TEventListModel;
class TPlayerBridge;
class TSetPlayDlg;
class TMiniDaneDlg;
class TEditNoteDlg;
class TEditPAFDlg;
class TEditCCDlg;
class TEditPGDlg;
class TEditCAFDlg;
class TEditPBDlg;
class TWstawDlg;
class TEditSysexDlg;
class TEditTekstDlg;
class TEditEventDlg;
class TEditChordDlg;
class TEditOfsetDlg;
class TSongTempoDlg;
class TAboutBox;
class TMultiEditDlg;
class TKonsolaDlg;
class TMgrSciezekDlg;
class TVocoderDlg;
class TSetWsffDlg;
class TSetRevoiceDlg;
class TSeparatorDlg;
class TKaraokePage;

class T_MainWindow : public QMainWindow, public TSongFollower {
    Q_OBJECT
public:
    struct TOptions {
        std::string ProgramFolder;              // empty: the program's data folder
        QStringList Arguments;                  // command line without the program
        std::unique_ptr<TMidiDevices> Devices;  // null: the system's outputs
        QString DocumentsFolder;                // empty: the user's documents folder
        QString SystemLocale;                   // empty: the system's language
    };
    explicit T_MainWindow(TOptions options);
    ~T_MainWindow() override;

    // --- the document every window of the run shares ---
    std::unique_ptr<TSongDocument> Document;
    TSongDocument* Doc = nullptr;
    QMap<int, QString> MainMessages;
    bool NewSongFlag = false;
    int StartPage = 0;
    bool Playing() const;  // running or paused: the list must not change

    // --- commands (the handlers of the menus and buttons) ---
    void OpenRoutine(const QString& path);
    void OtwrzMnuClick();
    // True when the song was written; false when the dialog was cancelled or
    // writing failed (the song then stays as it is, unsaved).
    bool ZapiszMnuClick();
    bool ZapiszJakoMnuClick();  // Save as: always asks where
    bool SaveSongTo(const QString& path);
    // The song's file goes to the front of the recent files.
    void RememberFile(const QString& path);
    void FillRecentMenu();
    // Commands that need a song are enabled only while there is one.
    void UpdateCommandStates();
    // The song differs from its file and holds more than its end.
    bool SongNeedsSaving();
    void SaveTxtMnuClick();
    void StatusBarClick();
    void InstrukcjaMnuClick();
    void KolorTlaMnuClick();
    void KolorFontMnuClick();
    void EventKaraMnuClick();
    void WalidatorMnuClick();
    void UsunZnakiMnuClick();
    void FormatLyricMnuClick();
    void SuperRevMnuClick();
    void TextToLyricMnuClick();
    void KorektaGTMnuClick();
    void UsunDubleMnuClick();
    void SetPlayInsMnuClick();
    void LanguageMnuClick(int languageBase);
    void CodePageMnuClick(int codePage);

    // The active page follows the song: every announced change refreshes it
    // (and the title, the status bar and the Edit menu's undo items).
    void SongChanged();
    // The event list's rows and the karaoke page, against a fresh read.
    QString DiffFromFreshRead() const override;
    void MainPageChange();
    void ShowLastLogLine();
    void UndoMnuClick();
    void RedoMnuClick();
    void UpdateUndoItems();
    // Runs a change through the document's edit path, named by `label` for
    // Undo; under RefuseWhilePlaying a refusal shows text `refusalId`.
    bool RunEdit(const QString& label, TEditGuard guard, int refusalId, const std::function<void(TGMidi2&)>& change);
    void UpdateTitleAndStatus();
    QString Msg(int id) const;

    // --- event list page ---
    void RebuildEventList();
    void EkranGridKeyPress(int key);
    void EkranGridKeyRelease();
    void FindBtnClick();
    void MoveSelected(int ticks);
    void AllBtnClick();
    void RevBtnClick();
    void EdytujPopClick();
    void WstawPopClick();
    void UsunPopClick();
    void OfsetPopClick();
    int SelectedRow() const;  // data row (0-based), -1 none
    void SelectRow(int row);
    TEventListRows Rows;
    bool ChannelGuard = false;
    bool NoteSounding = false;

    // --- transport ---
    // The transport bar, the metronome and the karaoke page follow the player.
    void FollowPlayer();

    // --- controls ---
    QMenu* PlikMnu = nullptr;
    QMenu* OstatnieMnu = nullptr;  // File -> Recent files
    QAction *OtwrzMnu = nullptr, *ZapiszMnu = nullptr, *ZapiszJakoMnu = nullptr, *SaveTxtMnu = nullptr,
            *ZamknijMnu = nullptr;
    QMenu* EdycjaMnu = nullptr;
    QAction *UndoMnu = nullptr, *RedoMnu = nullptr;
    QAction *MgrSciezekMnu = nullptr, *MikserMnu = nullptr, *MultiEditMnu = nullptr, *GlobalTempoMnu = nullptr,
            *EventKaraMnu = nullptr;
    QMenu* NarzedziaMnu = nullptr;
    QAction *WalidatorMnu = nullptr, *UsunZnakiMnu = nullptr, *FormatLyricMnu = nullptr, *SuperRevMnu = nullptr,
            *TextToLyricMnu = nullptr, *KorektaGTMnu = nullptr, *UsunDubleMnu = nullptr, *VocalMgrMnu = nullptr;
    QMenu* UstawieniaMnu = nullptr;
    QAction *SetWalidatorMnu = nullptr, *SetPlayInsMnu = nullptr, *SetSuperRevMnu = nullptr, *KolorTlaMnu = nullptr,
            *KolorFontMnu = nullptr;
    QMenu* JezykMnu = nullptr;
    QAction *PolskiMnu = nullptr, *EnglishMnu = nullptr, *SlovenskyMnu = nullptr, *DeutschMnu = nullptr,
            *NederlaMnu = nullptr;
    QMenu* CodePageMnu = nullptr;
    QMenu* PomocMnu = nullptr;
    QAction *OprogramieMnu = nullptr, *InstrukcjaMnu = nullptr;

    QWidget* TopPnl = nullptr;
    QToolButton *OtwrzBtn = nullptr, *ZapiszBtn = nullptr, *OptiBtn = nullptr, *SuperRevBtn = nullptr,
                *MgrSciezekBtn = nullptr, *MikserBtn = nullptr, *MultiEditBtn = nullptr;
    QToolButton *PlayImg = nullptr, *PauseOnImg = nullptr, *PauseOfImg = nullptr, *StopBtn = nullptr,
                *FastBtn = nullptr, *JumpBtn = nullptr;
    QLabel* MetronomLbl = nullptr;
    QLabel* LogoImg = nullptr;

    QTabWidget* MainPage = nullptr;
    QWidget* EvtTab = nullptr;
    QWidget* KarTab = nullptr;
    TKaraokePage* Karaoke = nullptr;  // the page KarTab

    QTableView* EkranGrid = nullptr;
    TEventListModel* EventModel = nullptr;
    QWidget* SciezkiPnl = nullptr;
    std::array<QCheckBox*, 16> Ch{};
    QPushButton *AllBtn = nullptr, *RevBtn = nullptr, *FindBtn = nullptr;
    QComboBox* TypCmb = nullptr;
    QPushButton *Up1Btn = nullptr, *Up10Btn = nullptr, *Up100Btn = nullptr, *Dn1Btn = nullptr, *Dn10Btn = nullptr,
                *Dn100Btn = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction *EdytujPop = nullptr, *WstawPop = nullptr, *UsunPop = nullptr, *OfsetPop = nullptr;

    QWidget* StatusBar = nullptr;
    std::array<QLabel*, 4> StatusPanels{};
    QWidget* gridViewport_ = nullptr;  // compared only, never followed
    QPixmap logo_;                     // the logo at its own size, with the instrument's name
    QFrame* OutputNotice = nullptr;
    QLabel* OutputNoticeLbl = nullptr;
    QPushButton* OutputNoticeSynthBtn = nullptr;
    QToolButton* OutputNoticeCloseBtn = nullptr;
    QProgressBar* XgStdProgress = nullptr;

    TSetPlayDlg* SetPlayDlg = nullptr;
    TMiniDaneDlg* MiniDaneDlg = nullptr;
    // The event editors, created once and shown for one event at a time.
    TEditNoteDlg* EditNoteDlg = nullptr;
    TEditPAFDlg* EditPAFDlg = nullptr;
    TEditCCDlg* EditCCDlg = nullptr;
    TEditPGDlg* EditPGDlg = nullptr;
    TEditCAFDlg* EditCAFDlg = nullptr;
    TEditPBDlg* EditPBDlg = nullptr;
    TWstawDlg* WstawDlg = nullptr;
    TEditSysexDlg* EditSysexDlg = nullptr;
    TEditTekstDlg* EditTekstDlg = nullptr;
    TEditEventDlg* EditEventDlg = nullptr;
    TEditChordDlg* EditChordDlg = nullptr;
    TEditOfsetDlg* EditOfsetDlg = nullptr;
    TSongTempoDlg* SongTempoDlg = nullptr;
    TAboutBox* AboutBox = nullptr;
    TMultiEditDlg* MultiEditDlg = nullptr;
    TKonsolaDlg* KonsolaDlg = nullptr;
    TMgrSciezekDlg* MgrSciezekDlg = nullptr;
    TVocoderDlg* VocoderDlg = nullptr;
    TSetWsffDlg* SetWsffDlg = nullptr;
    TSetRevoiceDlg* SetRevoiceDlg = nullptr;
    TSeparatorDlg* SeparatorDlg = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void CreateTopPanel();
    void CreateEventPage();
    void CreateStatusBar();
    void CreateOutputNotice(QWidget* parent);
    int SelectedEvent() const;
    // The selected event as it was read: after a change made elsewhere the
    // rows move, and the selection stays on this event rather than its row.
    void MarkSelectedEvent(int row);
    int MarkedEventRow(const TEventTab& mark, int32_t near) const;
    TEventTab markedEvent_;
    int32_t markedIndex_ = -1;
    void ShowEventEditor(QDialog* dialog, int& index, int event);
    void GlobalTempoMnuClick();
    void OprogramieMnuClick();
    void MultiEditMnuClick();
    void MikserMnuClick();
    void MgrSciezekMnuClick();
    void VocalMgrMnuClick();
    void FitToScreen();
    void FitLogo();
    // A player message (an output that failed): shown in the notice bar, with
    // the built-in synth offered when another output failed.
    void ShowOutputNotice(const QString& text);
    void UseBuiltInSynth();
    void LoadCaptions();
    void ReadStoredSettings();
    void SettleLanguage();
    void DrawLogo();
    void WriteStoredSettings();
    void ApplyColours();
    void SetEventColumnWidths();
    void SetTransportState(int state);  // 0 stopped, 1 playing, 2 paused
    void SendToOutput(const TEventTab& e);
    void FormActivate();
    bool SongLoaded() const { return Doc->SongLoaded(); }
    bool RefuseWhilePlaying(int id);  // shows the message and returns true while playing

    QString documentsFolder_;
    QString systemLocale_;
    std::optional<QString> outputTried_;  // the output name last tried
};

}  // namespace sonaro::ui
