// Building the controls of the main window and loading their captions.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "EventListModel.h"
#include "Named.h"
#include "PlayerBridge.h"
#include "SetRevoiceFrm.h"
#include "SetWsffFrm.h"
#include "UiCommon.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

namespace {

// Creates a menu item whose text and object name are both the given name. An empty key sequence
// leaves the item without a shortcut.
QAction* NamedAction(QMenu* menu, const char* name, const QKeySequence& key = {}) {
    auto* a = menu->addAction(QString::fromLatin1(name));
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

// Icons come from the Qt resource folder ":/pictures/" and share the control's object name.
QIcon Picture(const char* name) {
    return QIcon(QStringLiteral(":/pictures/") + QString::fromLatin1(name));
}

// A flat, auto-raised tool button named and pictured after `name`. If the resource has no icon
// under that name, the hint becomes the button's text so the button is not blank.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& hint, int size) {
    auto* b = Named(new QToolButton(parent), name);
    b->setIcon(Picture(name));
    b->setIconSize(QSize(size, size));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    if (b->icon().isNull()) b->setText(hint);
    return b;
}

}  // namespace

// Builds the whole window in order. Menus come first, then the top panel, the output notice and
// the page widget. CreateEventPage must run before its EvtTab is added as a tab. The karaoke page
// is the second tab, so the event list sits at index 0 and karaoke at index 1.
void T_MainWindow::CreateControls() {
    CreateMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);
    CreateTopPanel();
    layout->addWidget(TopPnl);
    CreateOutputNotice(central);
    layout->addWidget(OutputNotice);
    MainPage = Named(new QTabWidget(central), "MainPage");
    // Stretch factor 1 gives the pages all the height the panel and the notice leave free.
    layout->addWidget(MainPage, 1);
    CreateEventPage();
    Karaoke = new TKaraokePage(Doc, MainPage);
    // KarTab is the same object as Karaoke, seen as the tab's widget.
    KarTab = Karaoke;
    MainPage->addTab(EvtTab, QString());
    MainPage->addTab(KarTab, QString());
    // This is connected only after both tabs are added. Adding the first tab makes it current and
    // emits currentChanged, and that must not run a refresh during construction.
    connect(MainPage, &QTabWidget::currentChanged, this, [this] { MainPageChange(); });
    setCentralWidget(central);
    CreateStatusBar();
    // This bar is a child of the window, not of the layout, so it floats over the pages wherever
    // WalidatorMnuClick moves it. Validation steps are shown against the range 0 to 10.
    XgStdProgress = Named(new QProgressBar(this), "XgStdProgress");
    XgStdProgress->setRange(0, 10);
    XgStdProgress->setFixedWidth(300);
    XgStdProgress->hide();
}

// Menus and items are created with empty or object-name text; LoadCaptions sets the visible
// captions. The order of the addAction calls is the order shown in each menu.
void T_MainWindow::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    PlikMnu = Named(bar->addMenu(QString()), "PlikMnu");
    OtwrzMnu = NamedAction(PlikMnu, "OtwrzMnu", QKeySequence(Qt::CTRL | Qt::Key_O));
    ZapiszMnu = NamedAction(PlikMnu, "ZapiszMnu", QKeySequence(Qt::CTRL | Qt::Key_S));
    ZapiszJakoMnu = NamedAction(PlikMnu, "ZapiszJakoMnu", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    OstatnieMnu = Named(PlikMnu->addMenu(QString()), "OstatnieMnu");
    SaveTxtMnu = NamedAction(PlikMnu, "SaveTxtMnu");
    PlikMnu->addSeparator();
    ZamknijMnu = NamedAction(PlikMnu, "ZamknijMnu", QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(OtwrzMnu, &QAction::triggered, this, &T_MainWindow::OtwrzMnuClick);
    connect(ZapiszMnu, &QAction::triggered, this, &T_MainWindow::ZapiszMnuClick);
    connect(ZapiszJakoMnu, &QAction::triggered, this, &T_MainWindow::ZapiszJakoMnuClick);
    connect(SaveTxtMnu, &QAction::triggered, this, &T_MainWindow::SaveTxtMnuClick);
    // Quit goes through QWidget::close, so the window's close handling runs just as it does for
    // the title bar's close button.
    connect(ZamknijMnu, &QAction::triggered, this, &QWidget::close);

    EdycjaMnu = Named(bar->addMenu(QString()), "EdycjaMnu");
    UndoMnu = NamedAction(EdycjaMnu, "UndoMnu", QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoMnu = NamedAction(EdycjaMnu, "RedoMnu");
    // setShortcuts replaces the shortcut list, so Redo answers both Ctrl+Shift+Z and Ctrl+Y.
    RedoMnu->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(UndoMnu, &QAction::triggered, this, &T_MainWindow::UndoMnuClick);
    connect(RedoMnu, &QAction::triggered, this, &T_MainWindow::RedoMnuClick);
    EdycjaMnu->addSeparator();
    MgrSciezekMnu = NamedAction(EdycjaMnu, "MgrSciezekMnu", QKeySequence(Qt::Key_F5));
    MikserMnu = NamedAction(EdycjaMnu, "MikserMnu", QKeySequence(Qt::Key_F7));
    MultiEditMnu = NamedAction(EdycjaMnu, "MultiEditMnu", QKeySequence(Qt::Key_F8));
    GlobalTempoMnu = NamedAction(EdycjaMnu, "GlobalTempoMnu");
    EdycjaMnu->addSeparator();
    EventKaraMnu = NamedAction(EdycjaMnu, "EventKaraMnu", QKeySequence(Qt::Key_F6));
    connect(EventKaraMnu, &QAction::triggered, this, &T_MainWindow::EventKaraMnuClick);
    // Its window is not part of the program yet.
    connect(MgrSciezekMnu, &QAction::triggered, this, &T_MainWindow::MgrSciezekMnuClick);
    connect(MikserMnu, &QAction::triggered, this, &T_MainWindow::MikserMnuClick);
    connect(MultiEditMnu, &QAction::triggered, this, &T_MainWindow::MultiEditMnuClick);
    connect(GlobalTempoMnu, &QAction::triggered, this, &T_MainWindow::GlobalTempoMnuClick);

    NarzedziaMnu = Named(bar->addMenu(QString()), "NarzedziaMnu");
    WalidatorMnu = NamedAction(NarzedziaMnu, "WalidatorMnu", QKeySequence(Qt::Key_F2));
    SuperRevMnu = NamedAction(NarzedziaMnu, "SuperRevMnu", QKeySequence(Qt::Key_F4));
    NarzedziaMnu->addSeparator();
    TextToLyricMnu = NamedAction(NarzedziaMnu, "TextToLyricMnu");
    UsunZnakiMnu = NamedAction(NarzedziaMnu, "UsunZnakiMnu", QKeySequence(Qt::Key_F3));
    FormatLyricMnu = NamedAction(NarzedziaMnu, "FormatLyricMnu", QKeySequence(Qt::CTRL | Qt::Key_F3));
    NarzedziaMnu->addSeparator();
    KorektaGTMnu = NamedAction(NarzedziaMnu, "KorektaGTMnu");
    UsunDubleMnu = NamedAction(NarzedziaMnu, "UsunDubleMnu");
    NarzedziaMnu->addSeparator();
    VocalMgrMnu = NamedAction(NarzedziaMnu, "VocalMgrMnu", QKeySequence(Qt::CTRL | Qt::Key_F6));
    connect(VocalMgrMnu, &QAction::triggered, this, &T_MainWindow::VocalMgrMnuClick);
    // Validation starts disabled; UpdateCommandStates enables it only for a loaded song that has a
    // dictionary.
    WalidatorMnu->setEnabled(false);
    connect(WalidatorMnu, &QAction::triggered, this, &T_MainWindow::WalidatorMnuClick);
    connect(SuperRevMnu, &QAction::triggered, this, &T_MainWindow::SuperRevMnuClick);
    connect(TextToLyricMnu, &QAction::triggered, this, &T_MainWindow::TextToLyricMnuClick);
    connect(UsunZnakiMnu, &QAction::triggered, this, &T_MainWindow::UsunZnakiMnuClick);
    connect(FormatLyricMnu, &QAction::triggered, this, &T_MainWindow::FormatLyricMnuClick);
    connect(KorektaGTMnu, &QAction::triggered, this, &T_MainWindow::KorektaGTMnuClick);
    connect(UsunDubleMnu, &QAction::triggered, this, &T_MainWindow::UsunDubleMnuClick);

    UstawieniaMnu = Named(bar->addMenu(QString()), "UstawieniaMnu");
    SetWalidatorMnu = NamedAction(UstawieniaMnu, "SetWalidatorMnu");
    SetPlayInsMnu = NamedAction(UstawieniaMnu, "SetPlayInsMnu");
    SetSuperRevMnu = NamedAction(UstawieniaMnu, "SetSuperRevMnu");
    connect(SetWalidatorMnu, &QAction::triggered, this, [this] { SetWsffDlg->exec(); });
    connect(SetSuperRevMnu, &QAction::triggered, this, [this] { SetRevoiceDlg->exec(); });
    UstawieniaMnu->addSeparator();
    KolorTlaMnu = NamedAction(UstawieniaMnu, "KolorTlaMnu");
    KolorFontMnu = NamedAction(UstawieniaMnu, "KolorFontMnu");
    connect(SetPlayInsMnu, &QAction::triggered, this, &T_MainWindow::SetPlayInsMnuClick);
    connect(KolorTlaMnu, &QAction::triggered, this, &T_MainWindow::KolorTlaMnuClick);
    connect(KolorFontMnu, &QAction::triggered, this, &T_MainWindow::KolorFontMnuClick);
    UstawieniaMnu->addSeparator();
    // Each code page item is checkable and sits in one QActionGroup, which is exclusive by
    // default, so checking one unchecks the rest. LoadCaptions finds the item to check by its
    // "CodePage<number>" object name.
    CodePageMnu = Named(UstawieniaMnu->addMenu(QString()), "CodePageMnu");
    auto* pages = new QActionGroup(this);
    for (const TCodePageInfo& info : CodePages()) {
        QAction* a = CodePageMnu->addAction(QString::fromUtf8(info.name));
        a->setObjectName(QStringLiteral("CodePage%1").arg(static_cast<int>(info.page)));
        a->setCheckable(true);
        pages->addAction(a);
        // The page number is captured by value, so each item reports its own page.
        const int number = static_cast<int>(info.page);
        connect(a, &QAction::triggered, this, [this, number] { CodePageMnuClick(number); });
    }
    // Language names are never translated.
    JezykMnu = Named(UstawieniaMnu->addMenu(QStringLiteral("Język / Language / Jazyk / Sprache / Taal")), "JezykMnu");
    PolskiMnu = NamedAction(JezykMnu, "PolskiMnu");
    EnglishMnu = NamedAction(JezykMnu, "EnglishMnu");
    SlovenskyMnu = NamedAction(JezykMnu, "SlovenskyMnu");
    DeutschMnu = NamedAction(JezykMnu, "DeutschMnu");
    NederlaMnu = NamedAction(JezykMnu, "NederlaMnu");
    // Language names are set here once in their own language and are not reset by LoadCaptions.
    const char* names[] = {"Polski", "English", "Slovensky", "Deutsch", "Nederlands"};
    QAction* items[] = {PolskiMnu, EnglishMnu, SlovenskyMnu, DeutschMnu, NederlaMnu};
    // Each language gets a base of (i + 1) * 1000: Polski 1000, English 2000, Slovensky 3000,
    // Deutsch 4000 and Nederlands 5000. InstrukcjaMnuClick relies on 1000 to pick the Polish
    // manual.
    for (int i = 0; i < 5; ++i) {
        items[i]->setText(QString::fromLatin1(names[i]));
        items[i]->setCheckable(true);
        const int base = (i + 1) * 1000;
        connect(items[i], &QAction::triggered, this, [this, base] { LanguageMnuClick(base); });
    }

    PomocMnu = Named(bar->addMenu(QString()), "PomocMnu");
    InstrukcjaMnu = NamedAction(PomocMnu, "InstrukcjaMnu", QKeySequence(Qt::Key_F1));
    OprogramieMnu = NamedAction(PomocMnu, "OprogramieMnu");
    connect(OprogramieMnu, &QAction::triggered, this, &T_MainWindow::OprogramieMnuClick);
    connect(InstrukcjaMnu, &QAction::triggered, this, &T_MainWindow::InstrukcjaMnuClick);
}

// The top row holds the file and tool buttons, a 16-pixel gap, the transport buttons, the bar-beat
// counter and the logo. It also wires the transport buttons directly to the player bridge.
void T_MainWindow::CreateTopPanel() {
    TopPnl = Named(new QWidget(this), "TopPnl");
    auto* row = new QHBoxLayout(TopPnl);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    OtwrzBtn = ToolButton(TopPnl, "OtwrzBtn", QString(), 24);
    ZapiszBtn = ToolButton(TopPnl, "ZapiszBtn", QString(), 24);
    OptiBtn = ToolButton(TopPnl, "OptiBtn", QString(), 24);
    SuperRevBtn = ToolButton(TopPnl, "SuperRevBtn", QString(), 24);
    MgrSciezekBtn = ToolButton(TopPnl, "MgrSciezekBtn", QString(), 24);
    MikserBtn = ToolButton(TopPnl, "MikserBtn", QString(), 24);
    MultiEditBtn = ToolButton(TopPnl, "MultiEditBtn", QString(), 24);
    // Widgets are placed left to right in this list's order.
    for (QToolButton* b : {OtwrzBtn, ZapiszBtn, OptiBtn, SuperRevBtn, MgrSciezekBtn, MikserBtn, MultiEditBtn})
        row->addWidget(b);
    // Like its menu item, the validation button starts disabled until UpdateCommandStates sees a
    // song with a dictionary.
    OptiBtn->setEnabled(false);
    connect(MgrSciezekBtn, &QToolButton::clicked, this, &T_MainWindow::MgrSciezekMnuClick);
    connect(MikserBtn, &QToolButton::clicked, this, &T_MainWindow::MikserMnuClick);
    connect(MultiEditBtn, &QToolButton::clicked, this, &T_MainWindow::MultiEditMnuClick);
    connect(OtwrzBtn, &QToolButton::clicked, this, &T_MainWindow::OtwrzMnuClick);
    connect(ZapiszBtn, &QToolButton::clicked, this, &T_MainWindow::ZapiszMnuClick);
    connect(OptiBtn, &QToolButton::clicked, this, &T_MainWindow::WalidatorMnuClick);
    connect(SuperRevBtn, &QToolButton::clicked, this, &T_MainWindow::SuperRevMnuClick);
    row->addSpacing(16);

    // The three play images lie on one spot: exactly one shows.
    PlayImg = ToolButton(TopPnl, "PlayImg", QString(), 32);
    PauseOnImg = ToolButton(TopPnl, "PauseOnImg", QString(), 32);
    PauseOfImg = ToolButton(TopPnl, "PauseOfImg", QString(), 32);
    StopBtn = ToolButton(TopPnl, "StopBtn", QString(), 32);
    FastBtn = ToolButton(TopPnl, "FastBtn", QString(), 32);
    JumpBtn = ToolButton(TopPnl, "JumpBtn", QString(), 32);
    for (QToolButton* b : {PlayImg, PauseOnImg, PauseOfImg, StopBtn, FastBtn, JumpBtn}) row->addWidget(b);
    // The counter starts at bar 001, beat 01. FollowPlayer then replaces its text with BarBeatText
    // on every position change.
    MetronomLbl = Named(new QLabel(QStringLiteral("001-01"), TopPnl), "MetronomLbl");
    QFont big = MetronomLbl->font();
    big.setPixelSize(22);
    big.setBold(true);
    MetronomLbl->setFont(big);
    MetronomLbl->setMinimumWidth(90);
    MetronomLbl->setAlignment(Qt::AlignCenter);
    row->addWidget(MetronomLbl);
    LogoImg = Named(new QLabel(TopPnl), "LogoImg");
    LogoImg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LogoImg->setMinimumWidth(120);
    LogoImg->setFixedHeight(48);
    // An Ignored horizontal policy keeps the logo's contents from widening the row, and stretch 1
    // makes it take the space that is left.
    LogoImg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    LogoImg->installEventFilter(this);
    row->addWidget(LogoImg, 1);
    // Buttons wired to the player use the bridge as their context object, so those connections end
    // if the bridge is destroyed.
    TPlayerBridge* player = &Doc->Player();
    connect(PlayImg, &QToolButton::clicked, player, [player] { player->Start(1); });
    connect(StopBtn, &QToolButton::clicked, player, &TPlayerBridge::Stop);
    connect(PauseOnImg, &QToolButton::clicked, player, &TPlayerBridge::Pause);
    connect(PauseOfImg, &QToolButton::clicked, player, &TPlayerBridge::Resume);
    // Double speed lasts only while the button is held: pressed sets Double and released returns
    // to Normal. The pressed handler uses this window as context because it also tells the karaoke
    // page.
    connect(FastBtn, &QToolButton::pressed, this, [this, player] {
        player->SetSpeed(TPlaySpeed::Double);
        Karaoke->FastPressed();
    });
    connect(FastBtn, &QToolButton::released, player, [player] { player->SetSpeed(TPlaySpeed::Normal); });
    // SkokWstecz is read at each click, so a value changed in SetPlayInsMnuClick applies without
    // reconnecting.
    connect(JumpBtn, &QToolButton::clicked, this, [this, player] { player->JumpBack(Doc->Settings.SkokWstecz); });
}

// The event page puts the event table on the left and a side panel on the right. The side panel
// has channel filters, event-kind search and buttons that move the selection.
void T_MainWindow::CreateEventPage() {
    EvtTab = Named(new QWidget(this), "EvtTab");
    auto* row = new QHBoxLayout(EvtTab);
    row->setContentsMargins(2, 2, 2, 2);
    EkranGrid = Named(new QTableView(EvtTab), "EkranGrid");
    // The model is given the document and this window's Rows, and the grid is the model's parent.
    EventModel = new TEventListModel(Doc, &Rows, EkranGrid);
    EkranGrid->setModel(EventModel);
    // setModel creates a new selection model, so this connection must come after it; connected
    // earlier, it would follow a selection model the view no longer uses.
    connect(EkranGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { MarkSelectedEvent(now.row()); });
    EkranGrid->setItemDelegate(new TEventListDelegate(Doc, EkranGrid));
    EkranGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EkranGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place. Editing goes through a double-click or the popup's Edit
    // item, and both call EdytujPopClick.
    EkranGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EkranGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EkranGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EkranGrid->verticalHeader()->hide();
    // A fixed row height lets the view find any row without measuring others.
    EkranGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is 18 pixels high, whatever its contents.
    EkranGrid->verticalHeader()->setDefaultSectionSize(18);
    EkranGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    EkranGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EkranGrid->setShowGrid(true);
    EkranGrid->setWordWrap(false);
    QFont mono;
    // The families are tried in order, and the TypeWriter hint asks for a monospaced font when
    // none of them exists.
    mono.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
    mono.setPixelSize(13);
    mono.setStyleHint(QFont::TypeWriter);
    EkranGrid->setFont(mono);
    // Only the header keeps the window's proportional font.
    EkranGrid->horizontalHeader()->setFont(font());
    EkranGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    EkranGrid->installEventFilter(this);
    // Mouse events on a table view reach its viewport rather than the view, so the filter is
    // installed on both. gridViewport_ keeps the viewport so the filter can tell where an event
    // came from.
    gridViewport_ = EkranGrid->viewport();
    gridViewport_->installEventFilter(this);
    row->addWidget(EkranGrid, 1);
    connect(EkranGrid, &QTableView::doubleClicked, this, [this] { EdytujPopClick(); });

    PopupMenu = Named(new QMenu(this), "PopupMenu");
    EdytujPop = NamedAction(PopupMenu, "EdytujPop");
    WstawPop = NamedAction(PopupMenu, "WstawPop");
    UsunPop = NamedAction(PopupMenu, "UsunPop");
    PopupMenu->addSeparator();
    OfsetPop = NamedAction(PopupMenu, "OfsetPop");
    // This item's text is fixed here and LoadCaptions never translates it.
    OfsetPop->setText(QStringLiteral("Offset"));
    connect(EdytujPop, &QAction::triggered, this, &T_MainWindow::EdytujPopClick);
    connect(WstawPop, &QAction::triggered, this, &T_MainWindow::WstawPopClick);
    connect(UsunPop, &QAction::triggered, this, &T_MainWindow::UsunPopClick);
    connect(OfsetPop, &QAction::triggered, this, &T_MainWindow::OfsetPopClick);
    // For a scroll area, customContextMenuRequested gives a position in viewport coordinates,
    // hence the mapping through the viewport.
    connect(EkranGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(EkranGrid->viewport()->mapToGlobal(pos)); });

    SciezkiPnl = Named(new QWidget(EvtTab), "SciezkiPnl");
    auto* side = new QVBoxLayout(SciezkiPnl);
    side->setContentsMargins(4, 0, 0, 0);
    auto* boxes = new QGridLayout();
    boxes->setSpacing(2);
    // Sixteen channel boxes fill a 4 by 4 grid, and all start checked. For example, c = 13 is
    // named "Ch14", labelled "14", and sits at row 3, column 1. clicked fires only for user
    // clicks, not for setChecked. While ChannelGuard is set, clicks do not rebuild the list.
    for (int c = 0; c < 16; ++c) {
        const QString name = QStringLiteral("Ch%1").arg(c + 1, 2, 10, QChar('0'));
        Ch[c] = new QCheckBox(QStringLiteral("%1").arg(c + 1, 2, 10, QChar('0')), SciezkiPnl);
        Ch[c]->setObjectName(name);
        Ch[c]->setChecked(true);
        boxes->addWidget(Ch[c], c / 4, c % 4);
        connect(Ch[c], &QCheckBox::clicked, this, [this] {
            if (!ChannelGuard) RebuildEventList();
        });
    }
    side->addLayout(boxes);
    auto* allRev = new QHBoxLayout();
    AllBtn = Named(new QPushButton(SciezkiPnl), "AllBtn");
    RevBtn = Named(new QPushButton(SciezkiPnl), "RevBtn");
    allRev->addWidget(AllBtn);
    allRev->addWidget(RevBtn);
    side->addLayout(allRev);
    connect(AllBtn, &QPushButton::clicked, this, &T_MainWindow::AllBtnClick);
    connect(RevBtn, &QPushButton::clicked, this, &T_MainWindow::RevBtnClick);
    side->addSpacing(6);
    TypCmb = Named(new QComboBox(SciezkiPnl), "TypCmb");
    for (const TEventKind& k : EventKinds()) TypCmb->addItem(QString::fromLatin1(k.name));
    // setCurrentText selects "Program Change" only if EventKinds has an item of that name;
    // otherwise the first kind stays selected.
    TypCmb->setCurrentText(QStringLiteral("Program Change"));
    side->addWidget(TypCmb);
    FindBtn = Named(new QPushButton(SciezkiPnl), "FindBtn");
    // The search icon comes from the desktop theme and may be empty where no theme provides it.
    FindBtn->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    side->addWidget(FindBtn);
    connect(FindBtn, &QPushButton::clicked, this, &T_MainWindow::FindBtnClick);
    side->addSpacing(6);
    auto* moves = new QGridLayout();
    // Each entry gives the member pointer to fill, the object name, and the step in rows; a
    // negative step moves up.
    struct MoveButton {
        QPushButton** member;
        const char* name;
        int tag;
    };
    const MoveButton buttons[] = {{&Up1Btn, "Up1Btn", -1}, {&Up10Btn, "Up10Btn", -10}, {&Up100Btn, "Up100Btn", -100},
                                  {&Dn1Btn, "Dn1Btn", 1},  {&Dn10Btn, "Dn10Btn", 10},  {&Dn100Btn, "Dn100Btn", 100}};
    int i = 0;
    for (const MoveButton& m : buttons) {
        // Captions come from the tag's sign and size: -1 gives "-1" and 100 gives "+100".
        auto* b =
            Named(new QPushButton(QStringLiteral("%1%2").arg(m.tag < 0 ? "-" : "+").arg(std::abs(m.tag)), SciezkiPnl),
                  m.name);
        // The tag is stored on the button, so LoadCaptions can build the tooltip from it later.
        b->setProperty("Tag", m.tag);
        *m.member = b;
        // Grid slots follow list order: the three up buttons fill row 0 and the three down buttons
        // fill row 1.
        moves->addWidget(b, i / 3, i % 3);
        const int tag = m.tag;
        connect(b, &QPushButton::clicked, this, [this, tag] { MoveSelected(tag); });
        ++i;
    }
    side->addLayout(moves);
    side->addStretch(1);
    row->addWidget(SciezkiPnl);
}

// Output trouble is told in a bar above the pages, not in a message box: the
// first output is opened when the window first becomes active, and a box
// there would swallow the user's first click.
void T_MainWindow::CreateOutputNotice(QWidget* parent) {
    // autoFillBackground is needed for the palette's Window colour to paint the bar behind the
    // label.
    OutputNotice = Named(new QFrame(parent), "OutputNotice");
    OutputNotice->setFrameShape(QFrame::StyledPanel);
    OutputNotice->setAutoFillBackground(true);
    QPalette p = OutputNotice->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCE));
    p.setColor(QPalette::WindowText, Qt::black);
    OutputNotice->setPalette(p);
    auto* row = new QHBoxLayout(OutputNotice);
    row->setContentsMargins(8, 4, 4, 4);
    OutputNoticeLbl = Named(new QLabel(OutputNotice), "OutputNoticeLbl");
    OutputNoticeLbl->setWordWrap(true);
    // The text can be selected with the mouse so the user can copy the message.
    OutputNoticeLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(OutputNoticeLbl, 1);
    OutputNoticeSynthBtn = Named(new QPushButton(OutputNotice), "OutputNoticeSynthBtn");
    row->addWidget(OutputNoticeSynthBtn);
    OutputNoticeCloseBtn = Named(new QToolButton(OutputNotice), "OutputNoticeCloseBtn");
    OutputNoticeCloseBtn->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    OutputNoticeCloseBtn->setAutoRaise(true);
    row->addWidget(OutputNoticeCloseBtn);
    connect(OutputNoticeSynthBtn, &QPushButton::clicked, this, &T_MainWindow::UseBuiltInSynth);
    // Closing only hides the bar; its text stays until it is next set.
    connect(OutputNoticeCloseBtn, &QToolButton::clicked, OutputNotice, &QWidget::hide);
    // The bar starts hidden and takes no space in the layout until it is shown.
    OutputNotice->hide();
}

// Panels 0 to 2 have fixed widths and hold the file type, the track count and the PPQN. Panel 3
// has width 0 in the table, which means stretch 1: it takes the rest of the bar and shows the last
// log line. The event filter sees events from every panel and from the bar itself.
void T_MainWindow::CreateStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    const int widths[] = {110, 126, 104, 0};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(bar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (widths[i] > 0) {
            StatusPanels[i]->setFixedWidth(widths[i]);
            bar->addWidget(StatusPanels[i]);
        } else {
            bar->addWidget(StatusPanels[i], 1);
        }
        StatusPanels[i]->installEventFilter(this);
    }
    bar->installEventFilter(this);
    setStatusBar(bar);
    StatusBar = bar;
}

// Every visible caption is read from the string table at the current LanguageBase. Because each
// call resets them all, the method can run again after the base changes.
void T_MainWindow::LoadCaptions() {
    const int b = Doc->LanguageBase;
    PlikMnu->setTitle(Tx(b, 900));
    OtwrzMnu->setText(Tx(b, 901));
    OtwrzBtn->setToolTip(Tx(b, 901));
    ZapiszMnu->setText(Tx(b, 902));
    ZapiszJakoMnu->setText(Tx(b, 999));
    OstatnieMnu->setTitle(Tx(b, 899));
    ZapiszBtn->setToolTip(Tx(b, 902));
    ZamknijMnu->setText(Tx(b, 903));
    SaveTxtMnu->setText(Tx(b, 624));
    EdycjaMnu->setTitle(Tx(b, 904));
    // Undo and redo texts depend on the history's labels, so they are built by UpdateUndoItems
    // rather than set to a fixed string.
    UpdateUndoItems();
    MgrSciezekMnu->setText(Tx(b, 640));
    MgrSciezekBtn->setToolTip(Tx(b, 640));
    MikserMnu->setText(Tx(b, 430));
    MikserBtn->setToolTip(Tx(b, 430));
    MultiEditMnu->setText(Tx(b, 560));
    MultiEditBtn->setToolTip(Tx(b, 560));
    GlobalTempoMnu->setText(Tx(b, 705));
    // The toggle shows both page names, using the same ids 925 and 630 as the tab texts below.
    EventKaraMnu->setText(Tx(b, 925) + QStringLiteral(" / ") + Tx(b, 630));
    NarzedziaMnu->setTitle(Tx(b, 905));
    WalidatorMnu->setText(Tx(b, 906));
    OptiBtn->setToolTip(Tx(b, 906));
    UsunZnakiMnu->setText(Tx(b, 927));
    FormatLyricMnu->setText(Tx(b, 593));
    SuperRevMnu->setText(Tx(b, 929));
    SuperRevBtn->setToolTip(Tx(b, 929));
    TextToLyricMnu->setText(Tx(b, 928));
    KorektaGTMnu->setText(Tx(b, 910));
    UsunDubleMnu->setText(Tx(b, 909));
    VocalMgrMnu->setText(Tx(b, 500));
    UstawieniaMnu->setTitle(Tx(b, 912));
    SetWalidatorMnu->setText(Tx(b, 913));
    SetPlayInsMnu->setText(Tx(b, 914));
    SetSuperRevMnu->setText(Tx(b, 930));
    KolorTlaMnu->setText(Tx(b, 915));
    KolorFontMnu->setText(Tx(b, 916));
    CodePageMnu->setTitle(Tx(b, 986));
    PomocMnu->setTitle(Tx(b, 917));
    OprogramieMnu->setText(Tx(b, 750));
    InstrukcjaMnu->setText(Tx(b, 918));
    EdytujPop->setText(Tx(b, 919));
    WstawPop->setText(Tx(b, 920));
    UsunPop->setText(Tx(b, 921));
    // Tabs are found with indexOf rather than fixed indexes, so their order can change without
    // breaking this.
    MainPage->setTabText(MainPage->indexOf(EvtTab), Tx(b, 925));
    MainPage->setTabText(MainPage->indexOf(KarTab), Tx(b, 630));
    AllBtn->setText(Tx(b, 870));
    AllBtn->setToolTip(Tx(b, 885));
    RevBtn->setText(Tx(b, 871));
    RevBtn->setToolTip(Tx(b, 886));
    FindBtn->setText(Tx(b, 872));
    // The tooltip number is the step's size, so Up10Btn (tag -10) and Dn10Btn (tag 10) both get 10
    // filled into text 882.
    for (QPushButton* m : {Up1Btn, Up10Btn, Up100Btn, Dn1Btn, Dn10Btn, Dn100Btn})
        m->setToolTip(Fmt(Tx(b, 882), QString::number(std::abs(m->property("Tag").toInt()))));
    PlayImg->setToolTip(Tx(b, 875));
    PauseOnImg->setToolTip(Tx(b, 877));
    PauseOfImg->setToolTip(Tx(b, 878));
    StopBtn->setToolTip(Tx(b, 879));
    FastBtn->setToolTip(Tx(b, 880));
    JumpBtn->setToolTip(Tx(b, 881));
    OutputNoticeSynthBtn->setText(Tx(b, 883));
    OutputNoticeCloseBtn->setToolTip(Tx(b, 884));
    // The karaoke page loads its own captions from the same language base.
    Karaoke->LoadCaptions(b);
    // Checks the code page item matching Doc->CodePage. If none matches, every item ends up
    // unchecked.
    for (QAction* a : CodePageMnu->actions())
        a->setChecked(a->objectName() == QStringLiteral("CodePage%1").arg(static_cast<int>(Doc->CodePage)));
}

}  // namespace sonaro::ui
