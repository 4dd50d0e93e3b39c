// The karaoke page: building it, the lyric box, the roll and the mouse on it.
#include "_MainFormKaraoke.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "EditChordFrm.h"
#include "EditTekstFrm.h"
#include "EventListRows.h"
#include "Named.h"
#include "PlayerBridge.h"
#include "Syllables.h"
#include "UiCommon.h"
#include "ZoomBox.h"
#include "_MainForm.h"

namespace sonaro::ui {

namespace {

// The roll: four bands of 30 pixels; the grid's lines reach a third into the
// range band, where the bar-beat labels are.
constexpr int kRollHeight = 120;
// The band numbers are the roll's bands from top to bottom, in the order SetBands receives them.
constexpr int kChordBand = 0, kNoteBand = 1, kLyricBand = 2, kRangeBand = 3;
// The range band spans 90..120, so its top third ends at 90 + 30 / 3 = 100.
constexpr int kGridBottom = 100;
// A press takes a chord or syllable up to 32 pixels before it (the width of
// its frame), a note up to 8.
constexpr int kReach = 32, kNoteReach = 8;
const QColor kGrey(128, 128, 128);
const QColor kBand(125, 125, 125);
const QColor kCream(255, 251, 240);
// The alpha of 90 lets the grid and labels show through the range shading.
const QColor kRangeShade(255, 214, 0, 90);
const QColor kRangeEdge(230, 120, 0);

// The three item kinds have bands of their own; any other value falls to the range band, where
// PaintBand's switch draws nothing for it.
int BandOf(TRollKind kind) {
    switch (kind) {
        case TRollKind::Chord:
            return kChordBand;
        case TRollKind::Note:
            return kNoteBand;
        case TRollKind::Lyric:
            return kLyricBand;
    }
    return kRangeBand;
}

// The icon is loaded from the resource with the same name as the widget, so each name must have a
// picture.
QToolButton* ToolButton(QWidget* parent, const char* name, int size) {
    auto* b = Named(new QToolButton(parent), name);
    b->setIcon(QIcon(QStringLiteral(":/pictures/") + QString::fromLatin1(name)));
    b->setIconSize(QSize(size, size));
    b->setAutoRaise(true);
    return b;
}

QLineEdit* BarBeatEdit(QWidget* parent, const char* name, const char* text) {
    auto* e = Named(new QLineEdit(parent), name);
    // In the mask, 9 is an optional digit and "_" shows the blanks, giving three digits, a dash
    // and two digits.
    e->setInputMask(QStringLiteral("999-99;_"));
    e->setText(QString::fromLatin1(text));
    e->setFixedWidth(64);
    return e;
}

}  // namespace

TImageBox::TImageBox(TKaraokePage*, QWidget* parent) : QWidget(parent) {
    // Opaque painting means the box is not cleared first; PaintLyrics builds the image at the
    // box's full size so it covers the box.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

void TImageBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!Image.isNull()) p.drawImage(0, 0, Image);
}

void TImageBox::resizeEvent(QResizeEvent*) {
    // Resized lets the page rebuild the lyric image at the new size.
    emit Resized();
}

TKaraokePage::TKaraokePage(TSongDocument* document, QWidget* parent) : QWidget(parent), Doc(document) {
    setObjectName(QStringLiteral("KarTab"));
    CreateControls();
    connect(Doc, &TSongDocument::SongChanged, this, &TKaraokePage::SongChanged);
    // The note picture is drawn at 10 by 10 pixels for each note in the note band.
    nuta_ = QIcon(QStringLiteral(":/pictures/NUTA")).pixmap(QSize(10, 10));
}

void TKaraokePage::CreateControls() {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(3);

    LyricPnl = Named(new QWidget(this), "LyricPnl");
    auto* lyricLayout = new QVBoxLayout(LyricPnl);
    lyricLayout->setContentsMargins(0, 0, 0, 0);
    LyricBox = Named(new TImageBox(this, LyricPnl), "LyricBox");
    LyricBox->setMinimumHeight(56);
    lyricLayout->addWidget(LyricBox);
    page->addWidget(LyricPnl, 3);
    // A resize repaints the same lyric, since PaintLyrics sizes its image from the box.
    connect(LyricBox, &TImageBox::Resized, this, [this] { PaintLyrics(CurrentLyric); });

    RolkaBox = Named(new TTimelineView(this), "RolkaBox");
    RolkaBox->setFixedHeight(kRollHeight);
    // The hotspot 16,16 is the centre of the 32-pixel cursor picture.
    RolkaBox->setCursor(QCursor(QIcon(QStringLiteral(":/pictures/PLUSIK")).pixmap(32, 32), 16, 16));
    RolkaBox->SetBackground(kGrey);
    // One entry for each band in band order; the note band's entry is left default.
    RolkaBox->SetBands({{kBand, false}, {}, {kBand, false}, {QColor(), true}});
    RolkaBox->SetGrid(kRangeBand, kGridBottom);
    // The page is the roll's client: the roll calls GridBeats, BeginPaint, PaintBand, ItemAt and
    // BeforePress here.
    RolkaBox->SetClient(this);
    page->addWidget(RolkaBox);
    connect(RolkaBox, &TTimelineView::Pressed, this, &TKaraokePage::RollPressed);
    connect(RolkaBox, &TTimelineView::Released, this, &TKaraokePage::RollReleased);
    connect(RolkaBox, &TTimelineView::Dropped, this, &TKaraokePage::RollDropped);

    SongPos = Named(new QScrollBar(Qt::Horizontal, this), "SongPos");
    // The scroll value is the view's left tick (LeftTick), so the steps are 48 and 480 ticks.
    SongPos->setSingleStep(48);
    SongPos->setPageStep(480);
    // The range stays 0..0 until RebuildIndex sets it to the song length.
    SongPos->setRange(0, 0);
    page->addWidget(SongPos);
    connect(SongPos, &QScrollBar::valueChanged, this, [this] { SongPosChange(); });

    // The view controls, the range with the syllables and the recording tabs
    // stand beside the text tools in one row, so the page keeps its lyric box
    // and roll on small screens.
    auto* viewColumn = new QVBoxLayout();
    ChanelCmb = Named(new QComboBox(this), "ChanelCmb");
    // Sixteen entries whose texts come from LoadCaptions; an entry's index is the channel number.
    for (int c = 1; c <= 16; ++c) ChanelCmb->addItem(QString());
    connect(ChanelCmb, &QComboBox::currentIndexChanged, this, [this] { ChanelCmbChange(); });
    viewColumn->addWidget(ChanelCmb);
    UpDn = Named(new TZoomBox(this), "UpDn");
    // Zoom is ticks per pixel. At zoom 6 an 800-pixel roll spans 4800 ticks (RightTick).
    UpDn->setRange(2, 16);
    UpDn->setValue(6);
    connect(UpDn, &QSpinBox::valueChanged, this, [this] { UpDnClick(); });
    viewColumn->addWidget(UpDn);
    PlyJmpGrp = Named(new QGroupBox(this), "PlyJmpGrp");
    auto* jump = new QHBoxLayout(PlyJmpGrp);
    jump->setContentsMargins(4, 2, 4, 2);
    QPlayBtn = ToolButton(PlyJmpGrp, "QPlayBtn", 24);
    SkokBtn = ToolButton(PlyJmpGrp, "SkokBtn", 24);
    // The jump button is hidden but still connected below.
    SkokBtn->hide();
    OdTaktEdit = Named(new QLineEdit(QStringLiteral("1"), PlyJmpGrp), "OdTaktEdit");
    OdTaktEdit->setFixedWidth(50);
    // The event filter lets only digits, "." and control keys into this entry.
    OdTaktEdit->installEventFilter(this);
    jump->addWidget(QPlayBtn);
    jump->addWidget(SkokBtn);
    jump->addWidget(OdTaktEdit);
    viewColumn->addWidget(PlyJmpGrp);
    viewColumn->addStretch(1);
    // Text that does not parse as an integer gives bar 1, so an empty entry or "3.5" plays from
    // bar 1.
    const auto barOfEdit = [this] {
        bool ok = false;
        const int bar = OdTaktEdit->text().toInt(&ok);
        return ok ? bar : 1;
    };
    connect(QPlayBtn, &QToolButton::clicked, this, [this, barOfEdit] { Doc->Player().Start(barOfEdit()); });
    connect(SkokBtn, &QToolButton::clicked, this, [this, barOfEdit] { Doc->Player().Jump(barOfEdit()); });

    auto* tools = new QHBoxLayout();
    InsertGrp = Named(new QGroupBox(this), "InsertGrp");
    // The tool rows at the left, the typed text beside them as tall as both.
    auto* insert = new QHBoxLayout(InsertGrp);
    insert->setContentsMargins(4, 4, 4, 4);
    auto* toolRows = new QVBoxLayout;
    toolRows->setContentsMargins(0, 0, 0, 0);
    // Two plain rows of buttons, text tools and chord tools: a toolbar would
    // hide buttons behind its overflow arrow in narrow windows and long
    // languages; a row of its own always asks for the room it needs.
    const auto toolRow = [this](const char* name) {
        auto* row = Named(new QWidget(InsertGrp), name);
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        return row;
    };
    LyricToolBar = toolRow("LyricToolBar");
    ChordToolBar = toolRow("ChordToolBar");
    TextTulLbl = Named(new QLabel(LyricToolBar), "TextTulLbl");
    AkdTulLbl = Named(new QLabel(ChordToolBar), "AkdTulLbl");
    WstawTxtBtn = ToolButton(LyricToolBar, "WstawTxtBtn", 24);
    OpenBtn = ToolButton(LyricToolBar, "OpenBtn", 24);
    CopyBtn = ToolButton(LyricToolBar, "CopyBtn", 24);
    ShiftBtn = ToolButton(LyricToolBar, "ShiftBtn", 24);
    UsunBtn = ToolButton(LyricToolBar, "UsunBtn", 24);
    CChordBtn = ToolButton(ChordToolBar, "CChordBtn", 24);
    SChordBtn = ToolButton(ChordToolBar, "SChordBtn", 24);
    UChordBtn = ToolButton(ChordToolBar, "UChordBtn", 24);
    CofnijBtn = ToolButton(ChordToolBar, "CofnijBtn", 24);
    // Disabled until Refresh or SongChanged finds a snapshot this page can undo.
    CofnijBtn->setEnabled(false);
    auto* separator = new QFrame(ChordToolBar);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    for (QWidget* wd : std::initializer_list<QWidget*>{TextTulLbl, WstawTxtBtn, OpenBtn, CopyBtn, ShiftBtn, UsunBtn})
        LyricToolBar->layout()->addWidget(wd);
    for (QWidget* wd :
         std::initializer_list<QWidget*>{AkdTulLbl, CChordBtn, SChordBtn, UChordBtn, separator, CofnijBtn})
        ChordToolBar->layout()->addWidget(wd);
    // The layouts are the QHBoxLayouts made in toolRow; the stretch keeps the buttons at the left.
    static_cast<QHBoxLayout*>(LyricToolBar->layout())->addStretch(1);
    static_cast<QHBoxLayout*>(ChordToolBar->layout())->addStretch(1);
    toolRows->addWidget(LyricToolBar);
    toolRows->addWidget(ChordToolBar);
    toolRows->addStretch(1);
    insert->addLayout(toolRows);
    InsertMemo = Named(new QPlainTextEdit(InsertGrp), "InsertMemo");
    QFont memoFont = InsertMemo->font();
    memoFont.setPixelSize(16);
    InsertMemo->setFont(memoFont);
    // The typed text shows a few lines, so a line is seen with the ones before
    // it; the lyric box above gets the rest of the height. A height the
    // layouts can rely on: a box whose own size is ignored is overrun.
    constexpr int kMemoLines = 4;
    // Four line spacings plus the document margin and the frame at top and bottom. With spacing
    // 19, margin 4 and frame 1 this is 76 + 8 + 2 = 86 pixels.
    InsertMemo->setFixedHeight(QFontMetrics(memoFont).lineSpacing() * kMemoLines +
                               2 * static_cast<int>(InsertMemo->document()->documentMargin()) +
                               2 * InsertMemo->frameWidth());
    InsertMemo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // It stays at least 14 average characters wide.
    InsertMemo->setMinimumWidth(QFontMetrics(memoFont).averageCharWidth() * 14);
    QPalette memoPalette = InsertMemo->palette();
    memoPalette.setColor(QPalette::Base, QColor(0xE6, 0xE6, 0xE6));  // 15132390
    memoPalette.setColor(QPalette::Text, Qt::black);
    InsertMemo->setPalette(memoPalette);
    // Aligned to the top, the memo keeps its fixed height when the tool rows beside it are taller.
    insert->addWidget(InsertMemo, 1, Qt::AlignTop);
    tools->addWidget(InsertGrp, 1);
    tools->addLayout(viewColumn);
    connect(WstawTxtBtn, &QToolButton::clicked, this, &TKaraokePage::WstawTxtBtnClick);
    connect(OpenBtn, &QToolButton::clicked, this, &TKaraokePage::OpenBtnClick);
    connect(CopyBtn, &QToolButton::clicked, this, &TKaraokePage::CopyBtnClick);
    connect(ShiftBtn, &QToolButton::clicked, this, &TKaraokePage::ShiftBtnClick);
    connect(UsunBtn, &QToolButton::clicked, this, &TKaraokePage::UsunBtnClick);
    connect(CChordBtn, &QToolButton::clicked, this, &TKaraokePage::CChordBtnClick);
    connect(SChordBtn, &QToolButton::clicked, this, &TKaraokePage::SChordBtnClick);
    connect(UChordBtn, &QToolButton::clicked, this, &TKaraokePage::UChordBtnClick);
    connect(CofnijBtn, &QToolButton::clicked, this, &TKaraokePage::CofnijBtnClick);

    auto* side = new QVBoxLayout();
    auto* range = new QGridLayout();
    OdLbl = Named(new QLabel(this), "OdLbl");
    DoLbl = Named(new QLabel(this), "DoLbl");
    OdTaktMsk = BarBeatEdit(this, "OdTaktMsk", "002-01");
    DoTaktMsk = BarBeatEdit(this, "DoTaktMsk", "003-01");
    range->addWidget(OdLbl, 0, 0);
    range->addWidget(OdTaktMsk, 0, 1);
    range->addWidget(DoLbl, 1, 0);
    range->addWidget(DoTaktMsk, 1, 1);
    for (QLineEdit* e : {OdTaktMsk, DoTaktMsk}) {
        e->installEventFilter(this);
        // The range is drawn on the roll.
        connect(e, &QLineEdit::textChanged, this, [this] {
            // A hidden page redraws on Refresh instead.
            if (Active()) PaintRoll();
        });
    }
    side->addLayout(range);
    SylabyGrp = Named(new QGroupBox(this), "SylabyGrp");
    auto* syl = new QHBoxLayout(SylabyGrp);
    syl->setContentsMargins(4, 2, 4, 4);
    LangCmb = Named(new QComboBox(SylabyGrp), "LangCmb");
    // setCurrentText picks english only if that name is in the list; otherwise the first entry
    // stays.
    for (const char* name : SyllableLanguageNames) LangCmb->addItem(QString::fromLatin1(name));
    LangCmb->setCurrentText(QStringLiteral("english"));
    PodzielBtn = Named(new QPushButton(SylabyGrp), "PodzielBtn");
    syl->addWidget(LangCmb);
    syl->addWidget(PodzielBtn);
    connect(PodzielBtn, &QPushButton::clicked, this, &TKaraokePage::PodzielBtnClick);
    side->addWidget(SylabyGrp);
    side->addStretch(1);
    tools->addLayout(side);
    RecTabs = Named(new QTabWidget(this), "RecTabs");
    // Long tab names ("Szybkie wstawianie") are shown whole, never elided.
    RecTabs->setElideMode(Qt::ElideNone);
    // Without scroll buttons both tabs must fit, which makes the tab widget wide enough.
    RecTabs->setUsesScrollButtons(false);
    TabSheet1 = Named(new QWidget(RecTabs), "TabSheet1");
    TabSheet2 = Named(new QWidget(RecTabs), "TabSheet2");
    auto* rec = new QVBoxLayout(TabSheet1);
    RealTimeRecBtn = Named(new QPushButton(TabSheet1), "RealTimeRecBtn");
    RealTimeRecBtn->setEnabled(false);
    RealTimeRecBtn->setMinimumHeight(40);
    rec->addWidget(RealTimeRecBtn);
    rec->addStretch(1);
    auto* quick = new QGridLayout(TabSheet2);
    OdBtn = Named(new QPushButton(TabSheet2), "OdBtn");
    DoBtn = Named(new QPushButton(TabSheet2), "DoBtn");
    OdBtn->setEnabled(false);
    // The hidden DoBtn shares cell 0,0 with OdBtn below.
    DoBtn->hide();
    UsunChck = Named(new QCheckBox(TabSheet2), "UsunChck");
    SylabyChck = Named(new QCheckBox(TabSheet2), "SylabyChck");
    SylabyChck->setChecked(true);
    quick->addWidget(OdBtn, 0, 0);
    quick->addWidget(DoBtn, 0, 0);
    quick->addWidget(UsunChck, 1, 0);
    quick->addWidget(SylabyChck, 2, 0);
    RecTabs->addTab(TabSheet1, QString());
    RecTabs->addTab(TabSheet2, QString());
    tools->addWidget(RecTabs);
    connect(RealTimeRecBtn, &QPushButton::clicked, this, &TKaraokePage::RealTimeRecBtnClick);
    connect(OdBtn, &QPushButton::clicked, this, &TKaraokePage::OdBtnClick);
    connect(DoBtn, &QPushButton::clicked, this, &TKaraokePage::DoBtnClick);
    page->addLayout(tools);
    // The roll starts at scroll value 0 and the initial zoom.
    RolkaBox->SetView(LeftTick(), Zoom());
}

void TKaraokePage::LoadCaptions(int b) {
    // The trailing space keeps the label apart from the first button.
    TextTulLbl->setText(Tx(b, 597) + QStringLiteral(" "));
    AkdTulLbl->setText(Tx(b, 598) + QStringLiteral(" "));
    OdLbl->setText(Tx(b, 551));
    DoLbl->setText(Tx(b, 552));
    RecTabs->setTabText(0, Tx(b, 636));
    RealTimeRecBtn->setText(Tx(b, 599));
    RecTabs->setTabText(1, Tx(b, 631));
    OdBtn->setText(Tx(b, 632));
    DoBtn->setText(Tx(b, 633));
    SylabyGrp->setTitle(Tx(b, 634));
    PodzielBtn->setText(Tx(b, 635));
    UsunChck->setText(Tx(b, 637));
    SylabyChck->setText(Tx(b, 638));
    WstawTxtBtn->setToolTip(Tx(b, 741));
    OpenBtn->setToolTip(Tx(b, 623));
    CopyBtn->setToolTip(Tx(b, 626));
    ShiftBtn->setToolTip(Tx(b, 627));
    UsunBtn->setToolTip(Tx(b, 639));
    CChordBtn->setToolTip(Tx(b, 628));
    SChordBtn->setToolTip(Tx(b, 629));
    UChordBtn->setToolTip(Tx(b, 622));
    CofnijBtn->setToolTip(Tx(b, 556));
    QPlayBtn->setToolTip(Tx(b, 875));
    SkokBtn->setToolTip(Tx(b, 876));
    UpDn->setToolTip(Tx(b, 874));
    for (int c = 0; c < ChanelCmb->count(); ++c)
        ChanelCmb->setItemText(c, Fmt(Tx(b, 873), QStringLiteral("%1").arg(c + 1, 2, 10, QChar('0'))));
    // The syllable language follows the user's language.
    const char* language = b == 1000   ? "polski"
                           : b == 4000 ? "deutsch"
                           : b == 3000 ? "slovensky"
                           : b == 5000 ? "nederlands"
                                       : "english";
    LangCmb->setCurrentText(QString::fromLatin1(language));
}

// --- view ---

int TKaraokePage::Zoom() const {
    return UpDn->value();
}
int64_t TKaraokePage::LeftTick() const {
    return SongPos->value();
}
int64_t TKaraokePage::RightTick() const {
    // The width is at least 1, so a roll not yet laid out still spans Zoom ticks.
    return LeftTick() + static_cast<int64_t>(Zoom()) * std::max(1, RolkaBox->width());
}

QString TKaraokePage::Decode(const std::string& bytes) const {
    // Song text is decoded with the document's code page.
    return QString::fromStdString(DecodeText(bytes, Doc->CodePage));
}

void TKaraokePage::RebuildIndex() {
    Index.Rebuild(*Doc->Song);
    // QScrollBar takes an int range, so a longer song is capped at INT_MAX ticks.
    const int64_t length = std::min<int64_t>(Index.SongLength(), std::numeric_limits<int>::max());
    // The new range may move the value; the blocker keeps that from starting SongPosChange in the
    // middle of the rebuild, and SetView below picks up the moved value.
    const QSignalBlocker block(SongPos);
    SongPos->setRange(0, static_cast<int>(length));
    RolkaBox->SetView(LeftTick(), Zoom());  // the range may have moved the position
}

QString TKaraokePage::DiffFromFreshRead() const {
    // The Undo button is checked even for a hidden page, because SongChanged updates it in either
    // state.
    if (CofnijBtn->isEnabled() != Doc->SnapshotUndoable(this)) return QStringLiteral("Undo button");
    // Out of sight the page catches up when shown (Refresh).
    if (!Active()) return {};
    // Without a song the page shows nothing: the index holds nothing either.
    if (!Doc->SongLoaded()) return Index.Loaded() ? QStringLiteral("index of an unread song") : QString();
    TKaraokeIndex fresh;
    fresh.Rebuild(*Doc->Song);
    // An index built for another revision of the song is reported before any content is compared.
    if (!Index.Matches(*Doc->Song)) return QStringLiteral("index of another revision");
    if (Index.Lyrics() != fresh.Lyrics()) return QStringLiteral("lyrics");
    // The time map matches only if the song length and the tick table are both equal.
    if (Index.SongLength() != fresh.SongLength() || Index.Ticks() != fresh.Ticks()) return QStringLiteral("time map");
    return {};
}

void TKaraokePage::SongOpened() {
    // Another song starts at its beginning, with the tools' range at its default.
    const QSignalBlocker block(SongPos);
    SongPos->setValue(0);
    OdTaktMsk->setText(QStringLiteral("002-01"));
    DoTaktMsk->setText(QStringLiteral("003-01"));
    // -1 is the state with no lyric chosen.
    CurrentLyric = -1;
    RealTimeRecBtn->setEnabled(false);
    // The index already follows the new song (SongChanged); the view starts at its left edge.
    if (Active()) SongPosChange();
}

void TKaraokePage::Refresh() {
    RebuildIndex();
    // While playing, the lyric in the box is left where playback put it; otherwise the box and
    // roll follow the scroll position.
    if (Doc->Player().PlayState() > 0)
        PaintLyrics(CurrentLyric);
    else
        SongPosChange();
    CofnijBtn->setEnabled(Doc->SnapshotUndoable(this));
    // The real-time recording button is always left disabled here.
    RealTimeRecBtn->setEnabled(false);
}

void TKaraokePage::SongPosChange() {
    // During playback, scrolling moves the roll but not the lyric box.
    if (Doc->Player().PlayState() <= 0) {
        CurrentLyric = Index.CurrentLyricAt(LeftTick());
        PaintLyrics(CurrentLyric);
    }
    PaintRoll();
}

void TKaraokePage::UpDnClick() {
    SongPosChange();
}

void TKaraokePage::ChanelCmbChange() {
    PaintRoll();
}

void TKaraokePage::ApplyColours() {
    PaintLyrics(CurrentLyric);
}

void TKaraokePage::PaintLyrics(int k) {
    const QSize size = LyricBox->size();
    if (size.isEmpty()) return;
    const qreal ratio = LyricBox->devicePixelRatioF();
    // The image is in device pixels: a 400 by 100 box at ratio 1.5 gives a 600 by 150 image, while
    // painting stays in the box's own coordinates.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    const QColor background = ColourFromValue(Doc->Settings.KolorTla);
    const QColor text = ColourFromValue(Doc->Settings.KolorCzcionki);
    image.fill(background);
    // The box holds five lines: a 100-pixel box gives 20-pixel lines and a 16-pixel font.
    const int lineHeight = std::max(1, size.height() / 5);
    QPainter p(&image);
    QFont font = LyricBox->font();
    font.setPixelSize(std::max(1, lineHeight * 4 / 5));
    p.setFont(font);
    const QFontMetrics metrics(font);
    // Highlighted pieces get the inverse of the background, so white becomes black.
    const QColor inverse(255 - background.red(), 255 - background.green(), 255 - background.blue());
    int x = 50;
    for (const TLyricPiece& piece : Index.LyricBox(k)) {
        // A piece that starts a line goes back to x = 50; other pieces follow the previous piece
        // on the same line.
        if (piece.atLineStart) x = 50;
        const QString s = Decode(piece.text);
        const int w = metrics.horizontalAdvance(s);
        const QRect r(x, piece.line * lineHeight + 1, w, lineHeight);
        if (piece.highlighted) p.fillRect(r, inverse);
        p.setPen(text);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
        x += w;
    }
    p.end();
    // The image is kept for TImageBox::paintEvent, which draws it at 0,0.
    LyricBox->Image = image;
    LyricBox->update();
}

void TKaraokePage::PaintRoll() {
    // The view takes the current scroll position and zoom before it repaints.
    RolkaBox->SetView(LeftTick(), Zoom());
    RolkaBox->Repaint();
}

// --- the roll's client side ---

std::vector<TBeatMark> TKaraokePage::GridBeats(int64_t left, int64_t right) {
    const TRdzen& song = *Doc->Song;
    // With no song, or an index from another revision, the roll draws no grid.
    if (!song.Loaded || !Index.Matches(song)) return {};
    return Index.Beats(left, right);
}

void TKaraokePage::BeginPaint(TTimelineView& view) {
    // Filled again for every paint; PaintBand reads this list for each band.
    rollItems_.clear();
    const TRdzen& song = *Doc->Song;
    if (song.Loaded && Index.Matches(song))
        rollItems_ = Index.RollItems(song, view.LeftTick(), view.RightTick(), ChanelCmb->currentIndex());
}

void TKaraokePage::PaintBand(TTimelineView& view, QPainter& p, int band, const QRect& area) {
    // The lyric and range bands are drawn by their own methods before the loop, which skips
    // lyrics.
    if (band == kLyricBand) PaintLyricBand(view, p, area);
    if (band == kRangeBand) PaintRange(view, p, area);
    const int f = view.FontHeight();
    // The text is centred in the band: a 30-pixel band with a 14-pixel font puts its top 8 pixels
    // down.
    const int textTop = area.top() + (area.height() - f) / 2;
    const QFontMetrics& metrics = view.Metrics();
    for (const TRollItem& item : rollItems_) {
        if (BandOf(item.kind) != band) continue;
        const int x = view.XOf(item.tick);
        switch (item.kind) {
            case TRollKind::Note:
                p.drawPixmap(x, area.top() + 5, nuta_);
                break;
            case TRollKind::Lyric:
                break;  // below, all at once
            case TRollKind::Chord: {
                const QString s = Decode(item.text);
                p.setPen(Qt::black);
                p.drawText(QRect(x, textTop, metrics.horizontalAdvance(s), f), Qt::AlignLeft | Qt::AlignVCenter, s);
                break;
            }
        }
    }
}

// The syllables of the view, placed so none covers another at any zoom.
void TKaraokePage::PaintLyricBand(TTimelineView& view, QPainter& p, const QRect& area) {
    const int f = view.FontHeight();
    const QFontMetrics& metrics = view.Metrics();
    const QString ellipsis(QChar(0x2026));
    std::vector<QString> texts;
    std::vector<TLabelSpan> spans;
    for (const TRollItem& item : rollItems_) {
        if (item.kind != TRollKind::Lyric) continue;
        const QString s = QString::fromStdString(RollLyricText(DecodeText(item.text, Doc->CodePage)));
        // The least width is the first character plus an ellipsis; a single character keeps its
        // full width.
        const int least = s.size() > 1 ? metrics.horizontalAdvance(s.left(1) + ellipsis) : metrics.horizontalAdvance(s);
        spans.push_back({view.XOf(item.tick), metrics.horizontalAdvance(s), least});
        texts.push_back(s);
    }
    // PlaceLabels gives each span a row and a width, and a width of 0 leaves that syllable
    // undrawn.
    const std::vector<TLabelPlace> places = PlaceLabels(spans);
    // Row 0 is centred in the lyric band; row 1 sits just above it, in the bottom of the note
    // band.
    const int rows[2] = {area.top() + (area.height() - f) / 2, area.top() - f - 1};
    p.setPen(Qt::black);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const TLabelPlace& at = places[i];
        if (at.width <= 0) continue;
        const QRect r(spans[i].x, rows[at.row], at.width, f);
        const QString shown =
            at.width < spans[i].full ? metrics.elidedText(texts[i], Qt::ElideRight, at.width) : texts[i];
        p.fillRect(r, kCream);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

// The tools' bar range, from the two entries: shaded along the bottom band,
// its ends marked through the whole roll.
void TKaraokePage::PaintRange(TTimelineView& view, QPainter& p, const QRect& area) {
    // Worked out again only when the entries or the song change: the roll
    // repaints at every beat of playback.
    const QString key = OdTaktMsk->text() + DoTaktMsk->text();
    // With no song the range is not drawn and the cached ticks stay as they are.
    if (!Doc->Song->Loaded) return;
    // The ticks are worked out again when either entry's text or the document revision changes.
    if (key != rangeKey_ || Doc->Revision() != rangeRevision_) {
        rangeKey_ = key;
        rangeRevision_ = Doc->Revision();
        // If the entries do not give ticks, both ends become -1 and nothing is drawn.
        if (!RangeTicks(rangeFrom_, rangeThru_)) rangeFrom_ = rangeThru_ = -1;
    }
    const int64_t from = rangeFrom_, thru = rangeThru_;
    if (from < 0 || thru < 0) return;
    // The ends are put in order, since either entry may hold the later point.
    const int x0 = view.XOf(std::min(from, thru)), x1 = view.XOf(std::max(from, thru));
    // A range wholly left or right of the view is not drawn.
    if (x1 < 0 || x0 > view.width()) return;
    p.fillRect(QRect(QPoint(x0, area.top()), QPoint(x1, area.bottom())), kRangeShade);
    p.setPen(QPen(kRangeEdge, 2));
    // The end lines run from the top of the roll to the bottom of the range band.
    p.drawLine(x0, 0, x0, area.bottom());
    p.drawLine(x1, 0, x1, area.bottom());
}

TTimelineHit TKaraokePage::ItemAt(TTimelineView& view, int band, int64_t tick) {
    const TRdzen& song = *Doc->Song;
    // The reach is converted from pixels to ticks: at zoom 6, chords and syllables reach 192 ticks
    // and notes 48.
    const int64_t zoom = view.Zoom();
    TRollHit hit;
    // A press in the range band keeps the default hit, so nothing is found there.
    if (band == kChordBand)
        hit = Index.HitChord(song, tick, kReach * zoom);
    else if (band == kNoteBand)
        hit = Index.HitNote(song, tick, kNoteReach * zoom, ChanelCmb->currentIndex());
    else if (band == kLyricBand)
        hit = Index.HitLyric(song, tick, kReach * zoom);
    return {hit.event, hit.distance};
}

void TKaraokePage::BeforePress(TTimelineView& view) {
    // During playback, the current bar goes into the play entry so playback can start again there.
    if (Doc->Player().PlayState() > 0) {
        OdTaktEdit->setText(QString::number(Doc->Player().CurrentBar()));
        Doc->Player().StopAndWait();
    } else if (Doc->Player().PlayState() != 0) {
        // Paused: the list is about to change, so the player lets go of it.
        Doc->Player().StopAndWait();
    }
    // A stale index is rebuilt so the press is measured against the current song.
    if (Doc->Song->Loaded && !Index.Matches(*Doc->Song)) RebuildIndex();
    // The view is brought back to the page's scroll position and zoom.
    view.SetView(LeftTick(), Zoom());
}

// --- mouse on the roll ---

void TKaraokePage::RolkaBoxMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    RolkaBox->Press(QPoint(x, y), button, modifiers);
}

void TKaraokePage::RolkaBoxMouseMove(int x) {
    // The press's own y is kept, so a drag stays in the band where it started.
    RolkaBox->Move(QPoint(x, RolkaBox->PressPos().y()));
}

void TKaraokePage::RolkaBoxMouseUp(int x) {
    RolkaBox->Release(QPoint(x, RolkaBox->PressPos().y()), Qt::NoButton, Qt::NoModifier);
}

void TKaraokePage::SetEditors(TEditTekstDlg* text, TEditChordDlg* chord) {
    TextEditor = text;
    ChordEditor = chord;
}

// The editor opens once the press is over, so the roll is not held in the
// middle of it while the dialog runs.
template <class Dialog>
void TKaraokePage::OpenEditor(Dialog* dialog, int event) {
    if (!dialog) return;
    // The queued call runs once the press has been handled; the editor's Index is set right before
    // exec().
    QMetaObject::invokeMethod(
        this,
        [dialog, event] {
            dialog->Index = event;
            dialog->exec();
        },
        Qt::QueuedConnection);
}

void TKaraokePage::RollPressed(const TTimelineMouse& m) {
    TMidi& song = *Doc->Song;
    if (!song.Loaded) return;
    // Cleared on every press; only a note press sets it, for RollReleased.
    heldNote_ = -1;
    const int64_t t = m.tick;
    const auto event = static_cast<int32_t>(m.hit.item);
    // On chords and syllables, Shift+left deletes, right opens the editor, and a plain press picks
    // the item up for dragging.
    const bool shiftLeft = m.button == Qt::LeftButton && (m.modifiers & Qt::ShiftModifier);
    const bool right = m.button == Qt::RightButton;
    if (m.band == kChordBand) {
        if (m.hit.Found()) {
            if (shiftLeft) {
                Edit(RollEditName(), [event](TGMidi2& s) { s.DeleteEvent(event); });
            } else if (right) {
                OpenEditor(ChordEditor, event);
            } else {
                // The picked-up item is dragged with a black frame; its drop arrives at
                // RollDropped.
                RolkaBox->PickUp(m, Qt::black, kReach);
            }
        } else if (right) {
            // A right press on empty chord band inserts a chord at the pressed tick.
            Edit(RollEditName(), [t](TGMidi2& s) { InsertChordAt(s, t); });
        }
    } else if (m.band == kNoteBand) {
        if (m.hit.Found()) {
            const TEventTab& e = song.Events[static_cast<std::size_t>(event)];
            heldNote_ = event;
            // The key comes from byte 2 and the velocity from byte 3, or 0 when the event is
            // shorter, and the message is sent so the note sounds.
            heldNoteKey_ = e.size() > 2 ? e[2] : 0;
            Doc->Player().SendShort(PackShort(e.Code(), heldNoteKey_, e.size() > 3 ? e[3] : 0));
        }
    } else if (m.band == kLyricBand) {
        if (m.hit.Found()) {
            // The lyric box moves to the syllable that was pressed.
            CurrentLyric = LyricOfEvent(Index.Lyrics(), event);
            PaintLyrics(CurrentLyric);
            if (shiftLeft) {
                Edit(RollEditName(), [event](TGMidi2& s) { s.DeleteEvent(event); });
            } else if (right) {
                OpenEditor(TextEditor, event);
            } else {
                RolkaBox->PickUp(m, kCream, kReach);
            }
        } else if (right) {
            // A right press on empty lyric band inserts a line break at the pressed tick.
            Edit(RollEditName(), [t](TGMidi2& s) { InsertLineBreakAt(s, t); });
        }
    } else {
        const QString where =
            QString::fromStdString(song.TickToBarBeat(static_cast<int>(std::min<int64_t>(t, INT32_MAX))));
        // In the range band, the left button sets the start and the right button sets the end,
        // each with its own sound.
        if (m.button == Qt::LeftButton) {
            Hooks().PlaySound(QStringLiteral("PIKUP"));
            OdTaktMsk->setText(where);
        } else if (right) {
            Hooks().PlaySound(QStringLiteral("PIKDN"));
            DoTaktMsk->setText(where);
        }
        // Picked backwards, the two ends change places: both picks are kept.
        if (BarBeatKey(DoTaktMsk->text().toStdString()) < BarBeatKey(OdTaktMsk->text().toStdString())) {
            const QString from = DoTaktMsk->text();
            DoTaktMsk->setText(OdTaktMsk->text());
            OdTaktMsk->setText(from);
        }
    }
}

void TKaraokePage::RollReleased(const TTimelineMouse&) {
    if (heldNote_ < 0) return;
    // The note is silenced with a note-on of velocity 0 on the combo's channel, 0x90 + channel, so
    // channel 2 sends 0x92.
    Doc->Player().SendShort(PackShort(0x90 + ChanelCmb->currentIndex(), heldNoteKey_, 0));
    heldNote_ = -1;
}

void TKaraokePage::RollDropped(int64_t item, int64_t shift) {
    // A drop on the spot changes nothing; the view takes its frame away.
    if (!Doc->Song->Loaded || shift == 0) return;
    Edit(RollEditName(), [held = static_cast<int>(item), shift](TGMidi2& s) { MoveHeldEvent(s, held, shift); });
}

QString TKaraokePage::RollEditName() const {
    return Tx(Doc->LanguageBase, 997);
}

void TKaraokePage::SongChanged() {
    // Updated even for a hidden page, so the button is right when the page is shown.
    CofnijBtn->setEnabled(Doc->SnapshotUndoable(this));
    // A page out of sight catches up when it is shown (Refresh).
    if (!Active()) return;
    if (!Index.Matches(*Doc->Song)) RebuildIndex();
    if (Doc->Player().PlayState() <= 0)
        CurrentLyric = std::min<int>(CurrentLyric, static_cast<int>(Index.Lyrics().size()) - 1);
    PaintRoll();
    PaintLyrics(CurrentLyric);
}

bool TKaraokePage::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == OdTaktEdit) {
        // Digits, Backspace and "." only.
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const QString t = k->text();
            // A printable key other than a digit or "." is swallowed; Backspace and arrows send
            // empty or non-printable text and pass.
            if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && t != QStringLiteral(".")) return true;
        }
        // Allowed keys go on to the entry itself.
        return false;
    }
    // The two range entries share one key handler, which keeps its state in onEntry_.
    if ((edit == OdTaktMsk || edit == DoTaktMsk) && BarBeatRangeEvent(edit, OdTaktMsk, DoTaktMsk, event, onEntry_))
        return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace sonaro::ui
