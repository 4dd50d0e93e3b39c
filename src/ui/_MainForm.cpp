// Start-up, language, settings, activation, closing and file drop.
#include "_MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include "MiniDaneFrm.h"
#include "PlayerBridge.h"
#include "SetPlayFrm.h"
#include "StringTable.h"
#include "SystemOutputs.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The designed client area and the smallest window.
constexpr int kDesignLeft = 50, kDesignTop = 50, kDesignWidth = 812, kDesignHeight = 613;
// The smallest window is 820 x 600 with its frame, caption and menu; Qt sets
// the limit on the inside.
constexpr int kMinWidth = 812, kMinHeight = 560;

// The texts shown in message boxes and the status bar, loaded once.
constexpr int kMainMessageIds[] = {403, 585, 586, 587, 588, 589, 574, 594, 595, 596, 950, 951, 952, 953, 954,
                                   955, 956, 957, 958, 960, 961, 962, 963, 964, 965, 966, 967, 968, 969, 971,
                                   976, 984, 985, 987, 988, 989, 990};

QSettings MainStore() { return QSettings(QStringLiteral("Corvane"), QStringLiteral("Sonaro")); }

// The restart message of a language change, always shown in the chosen language.
QString RestartMessage(int base) {
    switch (base) {
        case 1000: return QStringLiteral("Aby zaszly zmiany zamknij i uruchom ponownie Sonaro");
        case 3000: return QString::fromUtf8("Ak chcete načítať nové nastavenie, prosím, zatvorte a reštart Sonaro");
        case 4000: return QString::fromUtf8("Zum Speichern der Einstellungen bitte schließen und Sonaro neu starten");
        default: return QStringLiteral("To load the new settings, please close and restart Sonaro");
    }
}

}  // namespace

T_MainWindow::T_MainWindow(TOptions options)
    : InstrumentIni(Voices.InstrumentIni), PanelIni(Voices.PanelIni), DrumKeyIni(Voices.DrumKeyIni) {
    setObjectName(QStringLiteral("_MainWindow"));
    SonaroInitResources();
    ProgramFolder = options.ProgramFolder.empty() ? ProgramDataFolder() : options.ProgramFolder;
    documentsFolder_ = options.DocumentsFolder;
    systemLocale_ = options.SystemLocale.isEmpty() ? QLocale::system().name() : options.SystemLocale;
    Devices = options.Devices ? std::move(options.Devices) : std::make_unique<TSystemOutputs>();

    // 1. files may be dropped on the window
    setAcceptDrops(true);
    // 3. defaults and the song (which reads the GM2 dictionary)
    Song = std::make_unique<TGMidi2>(ProgramFolder);
    InstrumentDefPath = ProgramFolder + "instrdef/GM2.idl";
    Settings.InstrumentDef = QString::fromStdString(InstrumentDefPath);

    Clock = std::make_unique<TSteadyClock>();
    Bridge = new TPlayerBridge(this);
    Player = std::make_unique<TPlayerHiden>(*Song, *Clock, *Bridge);
    Bridge->SetPlayer(Player.get());
    Player->ShowMessage = [this](const std::string& text) { Info(this, LanguageBase, QString::fromStdString(text)); };
    connect(Bridge, &TPlayerBridge::Notified, this, &T_MainWindow::PlayerNotified, Qt::QueuedConnection);

    CreateControls();
    resize(kDesignWidth, kDesignHeight);
    move(kDesignLeft, kDesignTop);
    setMinimumSize(kMinWidth, kMinHeight);

    // 4.-5. settings, language
    ReadStoredSettings();
    SettleLanguage();
    Player->LanguageBase = LanguageBase;
    // 6.-7. texts
    Song->ApplyLanguage(LanguageBase);
    for (int id : kMainMessageIds) MainMessages.insert(id, Tx(LanguageBase, id));
    LoadCaptions();
    ApplyColours();
    // 9. validation needs the dictionary
    WalidatorMnu->setEnabled(Song->HasDictionary);
    OptiBtn->setEnabled(Song->HasDictionary);
    // 10.-13. data files
    OpenDataFiles();
    DrawLogo();

    SetPlayDlg = new TSetPlayDlg(LanguageBase, this);
    MiniDaneDlg = new TMiniDaneDlg(LanguageBase, this);

    // 14. start page
    MainPage->setCurrentWidget(StartPage == 0 ? EvtTab : KarTab);
    SetTransportState(0);
    // 16. the command line
    if (options.Arguments.isEmpty()) {
        UpdateTitleAndStatus();
        MainPageChange();
    } else {
        OpenRoutine(options.Arguments.first());
    }
}

T_MainWindow::~T_MainWindow() {
    if (Player) Player->StopAndWait();
    WriteStoredSettings();
    // The pages and dialogs read the song and this window while they go: they
    // go first, while both are still whole.
    EkranGrid->setModel(nullptr);
    delete takeCentralWidget();
    delete SetPlayDlg;
    delete MiniDaneDlg;
    Player.reset();
}

QString T_MainWindow::Msg(int id) const {
    auto it = MainMessages.find(id);
    return it != MainMessages.end() ? it.value() : Tx(LanguageBase, id);
}

bool T_MainWindow::Playing() const { return Player && Player->PlayState() != 0; }

bool T_MainWindow::RefuseWhilePlaying(int id) {
    if (!Playing()) return false;
    Info(this, LanguageBase, Msg(id));
    return true;
}

// --- settings ---

void T_MainWindow::ReadStoredSettings() {
    QSettings store = MainStore();
    Settings.InstrumentDef = QString::fromStdString(InstrumentDefPath);
    if (!ReadSettings(store, Settings, *Song)) return;
    const QRect now = geometry();
    setGeometry(Settings.Left.value_or(now.left()), Settings.Top.value_or(now.top()),
                Settings.Width.value_or(now.width()), Settings.Height.value_or(now.height()));
    if (Settings.Stan == 2)
        setWindowState(Qt::WindowMaximized);
    else if (Settings.Stan == 1)
        setWindowState(Qt::WindowMinimized);
    InstrumentDefPath = Settings.InstrumentDef.toStdString();
    StartPage = Settings.EventList;
    CodePage = CodePageFromNumber(Settings.CodePage);
}

void T_MainWindow::WriteStoredSettings() {
    QSettings store = MainStore();
    const bool maximised = isMaximized();
    Settings.Stan = maximised ? 2 : isMinimized() ? 1 : 0;
    if (!maximised) {
        const QRect g = isMinimized() ? normalGeometry() : geometry();
        Settings.Top = g.top();
        Settings.Left = g.left();
        Settings.Width = g.width();
        Settings.Height = g.height();
    }
    Settings.InstrumentDef = QString::fromStdString(InstrumentDefPath);
    Settings.EventList = MainPage->currentWidget() == EvtTab ? 0 : 1;
    Settings.CodePage = static_cast<int>(CodePage);
    WriteSettings(store, Settings, *Song, !maximised);
    store.sync();
    // Another program of the family learns where this one lives, but only when
    // it has asked for it by creating its own key.
    QSettings family(QStringLiteral("Corvane"), QStringLiteral("Varnoth"));
    if (QFileInfo::exists(family.fileName())) {
        family.setValue(QStringLiteral("Sonaro"), QCoreApplication::applicationFilePath());
        family.sync();
    }
}

void T_MainWindow::SettleLanguage() {
    const int stored = Settings.JezykID.value_or(0);
    QAction* items[] = {PolskiMnu, EnglishMnu, SlovenskyMnu, DeutschMnu, NederlaMnu};
    if (stored == 1000 || stored == 2000 || stored == 3000 || stored == 4000 || stored == 5000) {
        LanguageBase = stored;
        items[stored / 1000 - 1]->setChecked(true);
    } else {
        const int fromSystem = LanguageBaseFromCode(systemLocale_.toStdString());
        LanguageBase = fromSystem != 0 ? fromSystem : 2000;
        for (QAction* a : items) a->setChecked(false);
    }
    Settings.JezykID = LanguageBase;
}

void T_MainWindow::LanguageMnuClick(int base) {
    QAction* items[] = {PolskiMnu, EnglishMnu, SlovenskyMnu, DeutschMnu, NederlaMnu};
    for (int i = 0; i < 5; ++i) items[i]->setChecked((i + 1) * 1000 == base);
    // Takes effect at the next start; this run keeps its texts.
    Settings.JezykID = base;
    Plain(this, RestartMessage(base));
}

void T_MainWindow::CodePageMnuClick(int codePage) {
    CodePage = CodePageFromNumber(codePage);
    Settings.CodePage = static_cast<int>(CodePage);
    MainPageChange();
}

// --- data files ---

void T_MainWindow::OpenDataFiles() {
    const bool valid = Voices.Open(ProgramFolder, InstrumentDefPath);
    if (valid) {
        Song->MakerId = Voices.makerId();
        Song->setResetMessage(InstrumentIni.ReadString("MAIN", "RESYSEX", "X"));
    } else {
        InstrumentDefPath.clear();
        Song->AddLog(Msg(951).toStdString());
    }
    SysexIni.Open(ProgramFolder + "defsysex.ini");
    if (!SysexIni.ReadBool("MAIN", "TEST", false)) Song->AddLog(Msg(950).toStdString());
}

void T_MainWindow::DrawLogo() {
    QPixmap logo(QStringLiteral(":/pictures/PLAYER"));
    if (logo.isNull()) {
        logo = QPixmap(420, 56);
        logo.fill(QColor(32, 36, 44));
    }
    if (!InstrumentDefPath.empty()) {
        QPainter p(&logo);
        QFont font(QStringLiteral("Times New Roman"));
        font.setBold(true);
        font.setItalic(true);
        const int h = logo.height();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(0.6 * h))));
        p.setFont(font);
        p.setPen(ColourFromValue(kLogoTextColour));
        const QString name = QFileInfo(QString::fromStdString(InstrumentDefPath)).completeBaseName();
        p.drawText(QRect(310, h / 8, logo.width() - 310, h), Qt::AlignLeft | Qt::AlignTop, name);
    }
    LogoImg->setPixmap(logo);
}

// --- activation, closing, drop ---

void T_MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void T_MainWindow::FormActivate() {
    Player->SilentPause = Settings.bCichaPauza;
    // An output that failed is not tried again at every activation: the
    // message box of the failure would itself reactivate the window, forever.
    if (Player->HasOutput() || outputTried_ == Settings.midiNameOut) return;
    outputTried_ = Settings.midiNameOut;
    Player->OpenOutput(Settings.midiNameOut.toStdString(), *Devices);
}

void T_MainWindow::closeEvent(QCloseEvent* event) {
    if (SongLoaded()) {
        if (Player->PlayState() != 0) Player->StopAndWait();
        if (Song->IsChanged() && Confirm(this, LanguageBase, Msg(956)) == QMessageBox::Yes) {
            // The window stays open and the song is saved.
            event->ignore();
            ZapiszMnuClick();
            return;
        }
    }
    event->accept();
}

void T_MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void T_MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    if (urls.size() >= 2) {
        Info(this, LanguageBase, Msg(955));
        return;
    }
    if (urls.size() == 1 && urls.first().isLocalFile()) OpenRoutine(urls.first().toLocalFile());
}

}  // namespace sonaro::ui
