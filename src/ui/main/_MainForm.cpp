// Start-up, language, settings, activation, closing and file drop.
#include "_MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

#include "AboutForm.h"
#include "EditCAFFrm.h"
#include "EditCCFrm.h"
#include "EditChordFrm.h"
#include "EditEventFrm.h"
#include "EditNoteFrm.h"
#include "EditOfsetFrm.h"
#include "EditPAFFrm.h"
#include "EditPBFrm.h"
#include "EditPGFrm.h"
#include "EditSysexFrm.h"
#include "EditTekstFrm.h"
#include "KonsolaFrm.h"
#include "MgrSciezekFrm.h"
#include "MiniDaneFrm.h"
#include "MultiEditFrm.h"
#include "PlayerBridge.h"
#include "SeparatorFrm.h"
#include "SetPlayFrm.h"
#include "SetRevoiceFrm.h"
#include "SetWsffFrm.h"
#include "SongTempoFrm.h"
#include "StringTable.h"
#include "SynthSink.h"
#include "SystemOutputs.h"
#include "UiCommon.h"
#include "VocoderFrm.h"
#include "WstawForm.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

namespace {

// The designed client area and the smallest window.
constexpr int kDesignLeft = 50, kDesignTop = 50, kDesignWidth = 812, kDesignHeight = 613;
// The smallest window is 820 x 600 with its frame, caption and menu; Qt sets
// the limit on the inside.

// The texts shown in message boxes and the status bar, loaded once.
constexpr int kMainMessageIds[] = {403, 585, 586, 587, 588, 589, 574, 594, 595, 596, 950, 951, 952, 953, 954,
                                   955, 956, 957, 958, 960, 961, 962, 963, 964, 965, 966, 967, 968, 969, 971,
                                   976, 984, 985, 987, 988, 989, 990, 992, 993, 994, 995, 996, 997, 998};

QSettings MainStore() {
    return QSettings(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
}

// The restart message of a language change, always shown in the chosen language.
QString RestartMessage(int base) {
    switch (base) {
        case 1000:
            return QStringLiteral("Aby zaszly zmiany zamknij i uruchom ponownie Sonaro");
        case 3000:
            return QString::fromUtf8("Ak chcete načítať nové nastavenie, prosím, zatvorte a reštart Sonaro");
        case 4000:
            return QString::fromUtf8("Zum Speichern der Einstellungen bitte schließen und Sonaro neu starten");
        default:
            return QStringLiteral("To load the new settings, please close and restart Sonaro");
    }
}

}  // namespace

T_MainWindow::T_MainWindow(TOptions options) {
    setObjectName(QStringLiteral("_MainWindow"));
    SonaroInitResources();
    documentsFolder_ = options.DocumentsFolder;
    systemLocale_ = options.SystemLocale.isEmpty() ? QLocale::system().name() : options.SystemLocale;

    // 1. files may be dropped on the window
    setAcceptDrops(true);
    // 3. the document: defaults, the song (which reads the GM2 dictionary), the player
    Document = std::make_unique<TSongDocument>(
        options.ProgramFolder.empty() ? ProgramDataFolder() : options.ProgramFolder, std::move(options.Devices));
    Doc = Document.get();
    Doc->Player().SetMessageHandler(
        [this](const std::string& text) { ShowOutputNotice(QString::fromStdString(text)); });
    connect(Doc, &TSongDocument::SongChanged, this, &T_MainWindow::SongChanged);

    CreateControls();
    FollowPlayer();
    FitToScreen();

    // 4.-5. settings, language
    ReadStoredSettings();
    SettleLanguage();
    // 6.-7. texts
    Doc->ApplyLanguage(Doc->LanguageBase);
    InstallQtTranslations(Doc->LanguageBase);
    for (int id : kMainMessageIds) MainMessages.insert(id, Tx(Doc->LanguageBase, id));
    LoadCaptions();
    ApplyColours();
    // 9. validation needs the dictionary (and a song)
    UpdateCommandStates();
    FillRecentMenu();
    // 10.-13. data files
    Doc->OpenDataFiles();
    DrawLogo();

    SetPlayDlg = new TSetPlayDlg(Doc->LanguageBase, this);
    MiniDaneDlg = new TMiniDaneDlg(Doc->LanguageBase, this);
    MultiEditDlg = new TMultiEditDlg(Doc, this);
    KonsolaDlg = new TKonsolaDlg(Doc, MultiEditDlg, this);
    SeparatorDlg = new TSeparatorDlg(Doc, this);
    MgrSciezekDlg = new TMgrSciezekDlg(Doc, this);
    MgrSciezekDlg->MultiEdit = MultiEditDlg;
    MgrSciezekDlg->Console = KonsolaDlg;
    MgrSciezekDlg->OpenSplitter = [this](int channel, int msb, int lsb, int program, bool melodic) {
        SeparatorDlg->Channel = channel;
        SeparatorDlg->Caller = MgrSciezekDlg;
        SeparatorDlg->MSB = msb;
        SeparatorDlg->LSB = lsb;
        SeparatorDlg->Program = program;
        SeparatorDlg->Melodic = melodic;
        return SeparatorDlg->exec() == QDialog::Accepted;
    };
    SetWsffDlg = new TSetWsffDlg(Doc, this);
    SetRevoiceDlg = new TSetRevoiceDlg(Doc, this);
    VocoderDlg = new TVocoderDlg(Doc, this);
    VocoderDlg->MultiEdit = MultiEditDlg;
    VocoderDlg->ChannelsManager = MgrSciezekDlg;
    EditPBDlg = new TEditPBDlg(Doc, this);
    EditNoteDlg = new TEditNoteDlg(Doc, this);
    EditTekstDlg = new TEditTekstDlg(Doc, this);
    EditPAFDlg = new TEditPAFDlg(Doc, this);
    EditCCDlg = new TEditCCDlg(Doc, this);
    EditPGDlg = new TEditPGDlg(Doc, this);
    EditCAFDlg = new TEditCAFDlg(Doc, this);
    EditSysexDlg = new TEditSysexDlg(Doc, this);
    EditEventDlg = new TEditEventDlg(Doc, this);
    EditChordDlg = new TEditChordDlg(Doc, this);
    WstawDlg = new TWstawDlg(Doc, this);
    SongTempoDlg = new TSongTempoDlg(Doc, this);
    AboutBox = new TAboutBox(Doc, this);
    EditOfsetDlg = new TEditOfsetDlg(Doc, this);
    Karaoke->SetEditors(EditTekstDlg, EditChordDlg);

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
    Doc->StopPlayback();
    WriteStoredSettings();
    // The pages and dialogs read the song and this window while they go: they
    // go first, while both are still whole.
    EkranGrid->setModel(nullptr);
    delete takeCentralWidget();
    delete SetPlayDlg;
    delete MiniDaneDlg;
    for (QDialog* d : std::initializer_list<QDialog*>{
             SetWsffDlg,   SetRevoiceDlg, VocoderDlg,   MgrSciezekDlg, SeparatorDlg, KonsolaDlg, MultiEditDlg,
             EditPBDlg,    EditNoteDlg,   EditTekstDlg, EditPAFDlg,    EditCCDlg,    EditPGDlg,  EditCAFDlg,
             EditSysexDlg, EditEventDlg,  EditChordDlg, WstawDlg,      SongTempoDlg, AboutBox,   EditOfsetDlg})
        delete d;
    disconnect(Doc, nullptr, this, nullptr);
    Document.reset();
}

QString T_MainWindow::Msg(int id) const {
    auto it = MainMessages.find(id);
    return it != MainMessages.end() ? it.value() : Tx(Doc->LanguageBase, id);
}

bool T_MainWindow::Playing() const {
    return Doc->Playing();
}

bool T_MainWindow::RefuseWhilePlaying(int id) {
    if (!Playing()) return false;
    Info(this, Doc->LanguageBase, Msg(id));
    return true;
}

// --- settings ---

void T_MainWindow::ReadStoredSettings() {
    QSettings store = MainStore();
    Doc->Settings.InstrumentDef = QString::fromStdString(Doc->InstrumentDefPath);
    if (!ReadSettings(store, Doc->Settings, *Doc->Song)) return;
    const QRect now = geometry();
    setGeometry(Doc->Settings.Left.value_or(now.left()), Doc->Settings.Top.value_or(now.top()),
                Doc->Settings.Width.value_or(now.width()), Doc->Settings.Height.value_or(now.height()));
    if (Doc->Settings.Stan == 2)
        setWindowState(Qt::WindowMaximized);
    else if (Doc->Settings.Stan == 1)
        setWindowState(Qt::WindowMinimized);
    Doc->InstrumentDefPath = Doc->Settings.InstrumentDef.toStdString();
    StartPage = Doc->Settings.EventList;
    Doc->CodePage = CodePageFromNumber(Doc->Settings.CodePage);
}

void T_MainWindow::WriteStoredSettings() {
    QSettings store = MainStore();
    const bool maximised = isMaximized();
    Doc->Settings.Stan = maximised ? 2 : isMinimized() ? 1 : 0;
    if (!maximised) {
        const QRect g = isMinimized() ? normalGeometry() : geometry();
        Doc->Settings.Top = g.top();
        Doc->Settings.Left = g.left();
        Doc->Settings.Width = g.width();
        Doc->Settings.Height = g.height();
    }
    Doc->Settings.InstrumentDef = QString::fromStdString(Doc->InstrumentDefPath);
    Doc->Settings.EventList = MainPage->currentWidget() == EvtTab ? 0 : 1;
    Doc->Settings.CodePage = static_cast<int>(Doc->CodePage);
    WriteSettings(store, Doc->Settings, *Doc->Song, !maximised);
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
    const int stored = Doc->Settings.JezykID.value_or(0);
    QAction* items[] = {PolskiMnu, EnglishMnu, SlovenskyMnu, DeutschMnu, NederlaMnu};
    if (stored == 1000 || stored == 2000 || stored == 3000 || stored == 4000 || stored == 5000) {
        Doc->LanguageBase = stored;
        items[stored / 1000 - 1]->setChecked(true);
    } else {
        const int fromSystem = LanguageBaseFromCode(systemLocale_.toStdString());
        Doc->LanguageBase = fromSystem != 0 ? fromSystem : 2000;
        for (QAction* a : items) a->setChecked(false);
    }
    Doc->Settings.JezykID = Doc->LanguageBase;
}

void T_MainWindow::LanguageMnuClick(int base) {
    QAction* items[] = {PolskiMnu, EnglishMnu, SlovenskyMnu, DeutschMnu, NederlaMnu};
    for (int i = 0; i < 5; ++i) items[i]->setChecked((i + 1) * 1000 == base);
    // Takes effect at the next start; this run keeps its texts.
    Doc->Settings.JezykID = base;
    Plain(this, RestartMessage(base));
}

void T_MainWindow::CodePageMnuClick(int codePage) {
    Doc->CodePage = CodePageFromNumber(codePage);
    Doc->Settings.CodePage = static_cast<int>(Doc->CodePage);
    MainPageChange();
}

// --- data files ---

// Without stored bounds the window takes most of the screen it opens on, at
// least the design size where the screen allows; the layouts alone set the
// minimum, small enough for 1920x1080 at 200 %.
void T_MainWindow::FitToScreen() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect free = s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
    QSize size(std::max(kDesignWidth, std::min(free.width() * 9 / 10, 1440)),
               std::max(kDesignHeight, std::min(free.height() * 9 / 10, 960)));
    size = size.boundedTo(free.size() - QSize(16, 48)).expandedTo(minimumSizeHint());
    resize(size);
    move(free.left() + std::max(0, std::min(kDesignLeft, free.width() - size.width())),
         free.top() + std::max(0, std::min(kDesignTop, free.height() - size.height() - 40)));
}

// The logo keeps its proportions and shrinks to the room the top panel leaves.
void T_MainWindow::FitLogo() {
    if (logo_.isNull() || LogoImg->width() <= 0) return;
    const qreal ratio = LogoImg->devicePixelRatioF();
    QPixmap fitted = logo_.scaled((QSizeF(LogoImg->contentsRect().size()) * ratio).toSize(), Qt::KeepAspectRatio,
                                  Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(ratio);
    LogoImg->setPixmap(fitted);
}

void T_MainWindow::DrawLogo() {
    QPixmap logo(QStringLiteral(":/pictures/PLAYER"));
    if (logo.isNull()) {
        logo = QPixmap(420, 56);
        logo.fill(QColor(32, 36, 44));
    }
    if (!Doc->InstrumentDefPath.empty()) {
        QPainter p(&logo);
        QFont font(QStringLiteral("Times New Roman"));
        font.setBold(true);
        font.setItalic(true);
        const int h = logo.height();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(0.6 * h))));
        p.setFont(font);
        p.setPen(ColourFromValue(kLogoTextColour));
        const QString name = QFileInfo(QString::fromStdString(Doc->InstrumentDefPath)).completeBaseName();
        p.drawText(QRect(310, h / 8, logo.width() - 310, h), Qt::AlignLeft | Qt::AlignTop, name);
    }
    logo_ = logo;
    FitLogo();
}

// --- activation, closing, drop ---

void T_MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void T_MainWindow::FormActivate() {
    Doc->Player().SetSilentPause(Doc->Settings.bCichaPauza);
    // An output that failed is not tried again at every activation: the
    // message box of the failure would itself reactivate the window, forever.
    if (Doc->Player().HasOutput() || outputTried_ == Doc->Settings.midiNameOut) return;
    outputTried_ = Doc->Settings.midiNameOut;
    Doc->Player().OpenOutput(Doc->Settings.midiNameOut.toStdString());
}

void T_MainWindow::ShowOutputNotice(const QString& text) {
    QString shown = text;
    if (!shown.isEmpty()) shown[0] = shown[0].toUpper();
    OutputNoticeLbl->setText(shown);
    // An output name the system does not list falls back to the synth: then
    // the synth is what failed, and there is nothing to offer.
    bool listed = false;
    for (const TOutputEntry& e : Doc->Player().Devices().List())
        listed = listed || QString::fromStdString(e.Name) == Doc->Settings.midiNameOut;
    OutputNoticeSynthBtn->setVisible(listed && Doc->Settings.midiNameOut != QString::fromLatin1(kSynthName));
    OutputNotice->show();
}

void T_MainWindow::UseBuiltInSynth() {
    OutputNotice->hide();
    Doc->Player().CloseOutput();
    Doc->Settings.midiNameOut = QString::fromLatin1(kSynthName);
    outputTried_ = Doc->Settings.midiNameOut;
    Doc->Player().OpenOutput(Doc->Settings.midiNameOut.toStdString());
}

void T_MainWindow::closeEvent(QCloseEvent* event) {
    if (SongLoaded()) {
        Doc->StopPlayback();
        if (SongNeedsSaving()) {
            const auto answer =
                Confirm(this, Doc->LanguageBase, Msg(956), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Cancel, or a save that was cancelled or failed: the window and the song stay.
            if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !ZapiszMnuClick())) {
                event->ignore();
                return;
            }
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
        Info(this, Doc->LanguageBase, Msg(955));
        return;
    }
    if (urls.size() == 1 && urls.first().isLocalFile()) OpenRoutine(urls.first().toLocalFile());
}

}  // namespace sonaro::ui
