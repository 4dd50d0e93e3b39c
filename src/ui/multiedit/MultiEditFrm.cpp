// The multi-editor window: its controls, the painted view of one channel, the
// mouse edits on it, the keyboard picture, the range ends and the transport.
#include "MultiEditFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "ChoseVoiceFrm.h"
#include "EditChordFrm.h"
#include "EditNoteFrm.h"
#include "EditPBFrm.h"
#include "EditTekstFrm.h"
#include "EditVelocFrm.h"
#include "EventListRows.h"
#include "Karaoke.h"
#include "MidiSink.h"
#include "MultiEditMouse.h"
#include "MultiEditTools.h"
#include "Named.h"
#include "SongDocument.h"
#include "Transport.h"
#include "UiCommon.h"
#include "VocalHarmony.h"
#include "ZoomBox.h"

namespace sonaro::ui {

namespace {

using G = TMultiGeometry;

// The heights of the grey bands that PaintUnderGrid draws seven pixels thick across the view.
const QColor kGrey(128, 128, 128);
const QColor kBlackKeyBand(125, 125, 125);
const QColor kRowText(142, 142, 142);
constexpr int kBlackKeyRows[] = {14, 44, 64, 94, 114, 134, 164, 184, 214, 234, 254, 284, 304, 334, 354};
// The view's minimum width. VelBtnClick also uses half of it as the view's middle.
constexpr int kScreenWidth = 640;

// Keeps a value inside the MIDI data byte range, for the note-off key and for a controller value
// dropped on the lane.
int Clamp127(int v) {
    return std::clamp(v, 0, 127);
}

}  // namespace

TMultiEditDlg::TMultiEditDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("MultiEditDlg"));
    // The widgets must exist before the editors and LoadTexts use them.
    CreateControls();
    // These editors are made once here and reused by every OpenEditor call.
    NoteEditor = new TEditNoteDlg(Doc, this);
    PitchBendEditor = new TEditPBDlg(Doc, this);
    ChordEditor = new TEditChordDlg(Doc, this);
    TextEditor = new TEditTekstDlg(Doc, this);
    // Ten-pixel marks that PaintBand draws for a note start and for a program change.
    nuta_ = QIcon(QStringLiteral(":/pictures/NUTA")).pixmap(QSize(10, 10));
    program_ = QIcon(QStringLiteral(":/pictures/PROGRAM")).pixmap(QSize(10, 10));
    LoadTexts();
    // The window's place from the last run; a missing value keeps the design one.
    QSettings s(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
    // The design geometry. Each stored key replaces only its own part, so a stored width alone
    // keeps the design position.
    QRect r(100, 100, 980, 640);
    if (s.contains(QStringLiteral("meTop"))) r.moveTop(s.value(QStringLiteral("meTop")).toInt());
    if (s.contains(QStringLiteral("meLeft"))) r.moveLeft(s.value(QStringLiteral("meLeft")).toInt());
    if (s.contains(QStringLiteral("meWidth"))) r.setWidth(s.value(QStringLiteral("meWidth")).toInt());
    if (s.contains(QStringLiteral("meHeight"))) r.setHeight(s.value(QStringLiteral("meHeight")).toInt());
    // Never larger than the screen it opens on, and wholly on it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // Shrinks the window to the free area minus 16 by 48: on a free area of 1280x800 it
        // becomes at most 1264x752.
        r.setSize(r.size().boundedTo(free.size() - QSize(16, 48)));
        // The left edge is clamped to the free area: a stored left of 2000 with width 980 on a
        // free area from 0 to 1279 becomes 299. The top keeps 40 more pixels free below, and max()
        // keeps each upper limit no lower than the lower one.
        r.moveTopLeft(QPoint(std::clamp(r.left(), free.left(), std::max(free.left(), free.right() - r.width())),
                             std::clamp(r.top(), free.top(), std::max(free.top(), free.bottom() - r.height() - 40))));
    }
    setGeometry(r);
    // The rows take the texts' widths: arranged once the texts are in.
    ArrangeRows(toolRows_, toolItems_, r.width() - 8, false);
    ArrangeRows(bottomRows_, bottomItems_, r.width() - 8, true);
    // SongChanged returns at once while the window is hidden; showEvent reads the song again.
    connect(Doc, &TSongDocument::SongChanged, this, [this] { SongChanged(); });
    TPlayerBridge* player = &Doc->Player();
    // Solo and All are offered only while the player runs.
    connect(player, &TPlayerBridge::Started, this, [this](quint32 mask) {
        ShowChannels(mask);
        for (QToolButton* b : {SoloImg, AllChImg}) b->show();
    });
    connect(player, &TPlayerBridge::ChannelsChanged, this, &TMultiEditDlg::ShowChannels);
    // Clearing every channel's flag shows the Play button again for whatever channel is in view.
    connect(player, &TPlayerBridge::Stopped, this, [this] {
        for (QToolButton* b : {SoloImg, AllChImg}) b->hide();
        ChannelPlaying.fill(false);
        ChannelImages();
    });
    // Beat signals move the song position along during playback; a restart sets its starting
    // point.
    connect(player, &TPlayerBridge::BeatPower, this, &TMultiEditDlg::FollowBeat);
    connect(player, &TPlayerBridge::Restarted, this, &TMultiEditDlg::FollowRestart);
}

TMultiEditDlg::~TMultiEditDlg() {
    // Writes the same four keys the constructor reads.
    QSettings s(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
    s.setValue(QStringLiteral("meTop"), geometry().top());
    s.setValue(QStringLiteral("meLeft"), geometry().left());
    s.setValue(QStringLiteral("meWidth"), geometry().width());
    s.setValue(QStringLiteral("meHeight"), geometry().height());
}

void TMultiEditDlg::CreateControls() {
    // The view has a fixed height in designed pixels: on a small screen (200 %
    // on 1280x800) only the view with its keyboard and side panel scrolls; the
    // tool bar, the song position, the range and the transport stay in sight,
    // in as many rows as the window's width needs (ArrangeRows).
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    // Only the view, the keyboard and the side panel sit inside the scroll area.
    auto* scroller = Named(new QScrollArea(this), "MultiEditScroll");
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroller);

    // The tool bar.
    toolRows_ = new QVBoxLayout;
    toolRows_->setSpacing(2);
    KopiujBtn = TextButton(this, QStringLiteral("KopiujBtn"));
    GaTimeBtn = TextButton(this, QStringLiteral("GaTimeBtn"));
    TranspBtn = TextButton(this, QStringLiteral("TranspBtn"));
    UsunBtn = TextButton(this, QStringLiteral("UsunBtn"));
    QuanTBtn = TextButton(this, QStringLiteral("QuanTBtn"));
    KopZakBtn = TextButton(this, QStringLiteral("KopZakBtn"));
    WytZakBtn = TextButton(this, QStringLiteral("WytZakBtn"));
    VelBtn = TextButton(this, QStringLiteral("VelBtn"));
    AutoChordBtn = TextButton(this, QStringLiteral("AutoChordBtn"));
    // Each range button passes its own tool to RangeToolClick. The list order is also the order
    // ArrangeRows lays them out.
    const std::pair<QToolButton*, TRangeTool> rangeTools[] = {
        {KopiujBtn, CopyTool},    {GaTimeBtn, GateTimeTool},  {TranspBtn, TransposeTool}, {UsunBtn, DeleteTool},
        {QuanTBtn, QuantizeTool}, {KopZakBtn, CopyRangeTool}, {WytZakBtn, CutRangeTool}};
    for (const auto& [button, tool] : rangeTools) {
        toolItems_.push_back(button);
        connect(button, &QToolButton::clicked, this, [this, t = tool] { RangeToolClick(t); });
    }
    VelBtn->setIcon(QIcon(QStringLiteral(":/pictures/VELOC")));
    connect(VelBtn, &QToolButton::clicked, this, &TMultiEditDlg::VelBtnClick);
    toolItems_.push_back(VelBtn);
    connect(AutoChordBtn, &QToolButton::clicked, this, &TMultiEditDlg::AutoChordBtnClick);
    toolItems_.push_back(AutoChordBtn);
    // Enabled only while chord mode is on (ChordChckClick).
    AutoChordBtn->setEnabled(false);
    page->addLayout(toolRows_);

    // The view with the keyboard at its left.
    auto* middle = new QHBoxLayout(content);
    middle->setContentsMargins(0, 0, 0, 0);
    KlawImg = Named(new QLabel(this), "KlawImg");
    // The same height as the view, so each ten-pixel key row lines up with the view's row for that
    // key.
    KlawImg->setFixedSize(79, G::kHeight);
    KlawImg->setPixmap(KeyboardPicture(false));
    // The filter sounds a key while the mouse holds it down.
    KlawImg->installEventFilter(this);
    C1Lbl = Named(new QLabel(KlawImg), "C1Lbl");
    C2Lbl = Named(new QLabel(KlawImg), "C2Lbl");
    C3Lbl = Named(new QLabel(KlawImg), "C3Lbl");
    // The three C keys keep their rows: the offset moves by whole octaves, so
    // the rows of keys 72, 60 and 48 at the design offset are theirs for good.
    const int cRows[] = {G::RowOf(72, 480), G::RowOf(60, 480), G::RowOf(48, 480)};
    // Listed from top to bottom: C3 belongs to key 72, C2 to 60 and C1 to 48 at the design offset.
    QLabel* cLabels[] = {C3Lbl, C2Lbl, C1Lbl};
    QFont small = KlawImg->font();
    small.setPixelSize(9);
    for (int i = 0; i < 3; ++i) {
        cLabels[i]->setFont(small);
        cLabels[i]->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
        cLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cLabels[i]->setGeometry(2, cRows[i], 75, 10);
    }
    middle->addWidget(KlawImg, 0, Qt::AlignTop);
    auto* viewColumn = new QVBoxLayout;
    Ekran = Named(new TTimelineView(this), "Ekran");
    Ekran->setFixedHeight(G::kHeight);
    Ekran->setMinimumWidth(kScreenWidth);
    Ekran->setCursor(Qt::PointingHandCursor);
    Ekran->SetBackground(kGrey);
    Ekran->SetGrid(-1, G::kRulerBottom + 1);
    Ekran->SetClient(this);
    connect(Ekran, &TTimelineView::Pressed, this, &TMultiEditDlg::Pressed);
    connect(Ekran, &TTimelineView::Moved, this, &TMultiEditDlg::Moved);
    connect(Ekran, &TTimelineView::Released, this, &TMultiEditDlg::Released);
    viewColumn->addWidget(Ekran);
    SongPos = Named(new QScrollBar(Qt::Horizontal, this), "SongPos");
    // A step of 48 ticks and a page of 480. The range stays 0..0 until SongChanged or showEvent
    // sets the song's length.
    SongPos->setSingleStep(48);
    SongPos->setPageStep(480);
    SongPos->setRange(0, 0);
    connect(SongPos, &QScrollBar::valueChanged, this, [this] { SongPosChange(); });
    // The view keeps to the top, level with the keyboard beside it, however
    // tall the side panel makes the row.
    viewColumn->addStretch(1);
    middle->addLayout(viewColumn, 1);

    // The side panel.
    auto* side = new QVBoxLayout;
    ChanelCmb = Named(new QComboBox(this), "ChanelCmb");
    // Sixteen blank items; LoadTexts writes the channel names.
    for (int c = 1; c <= 16; ++c) ChanelCmb->addItem(QString());
    // A pick by the user also refreshes the controller range and repaints. A change made in code,
    // such as the one from OpenOnChannel, only updates the channel state.
    connect(ChanelCmb, &QComboBox::activated, this, [this] {
        ChanelCmbChange();
        RangeRefresh();
        EkranPaint();
    });
    connect(ChanelCmb, &QComboBox::currentIndexChanged, this, [this] { ChanelCmbChange(); });
    side->addWidget(ChanelCmb);
    CCgrp = Named(new QGroupBox(this), "CCgrp");
    auto* cc = new QGridLayout(CCgrp);
    ControlerCmb = Named(new QComboBox(CCgrp), "ControlerCmb");
    // A fixed-width font keeps the columns of the controller list aligned.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    ControlerCmb->setFont(courier);
    ControlerCmb->setMaxVisibleItems(16);
    for (const TLaneController& c : LaneControllers) ControlerCmb->addItem(QString::fromLatin1(c.item));
    connect(ControlerCmb, &QComboBox::activated, this, [this] {
        ControlerCmbChange();
        EkranPaint();
    });
    cc->addWidget(ControlerCmb, 0, 0, 1, 2);
    MinBar = Named(new QSlider(Qt::Vertical, CCgrp), "MinBar");
    MaxBar = Named(new QSlider(Qt::Vertical, CCgrp), "MaxBar");
    for (QSlider* bar : {MinBar, MaxBar}) {
        // A bar's value is the negated controller value, so the inverted bar shows 127 at the top.
        // Value -100 stands for 100, and the default of -64 stands for 64.
        bar->setRange(-127, 0);
        bar->setValue(-64);
        bar->setInvertedAppearance(true);
    }
    MinLbl = Named(new QLabel(QStringLiteral("-"), CCgrp), "MinLbl");
    MaxLbl = Named(new QLabel(QStringLiteral("-"), CCgrp), "MaxLbl");
    PowiazChck = Named(new QCheckBox(CCgrp), "PowiazChck");
    PowiazChck->setChecked(true);
    WykonajBtn = Named(new QPushButton(CCgrp), QStringLiteral("WykonajBtn"));
    // Apply stays disabled until a bar is moved.
    WykonajBtn->setEnabled(false);
    connect(MinBar, &QSlider::valueChanged, this, [this] { RangeBarMoved(true); });
    connect(MaxBar, &QSlider::valueChanged, this, [this] { RangeBarMoved(false); });
    // Records the linked width as high minus low when the box is clicked: low 20 and high 90 give
    // Min -20 and Max -90, a width of 70. setChecked in RangeRefresh does not send clicked, so it
    // keeps the width.
    connect(PowiazChck, &QCheckBox::clicked, this, [this] { linkWidth_ = MinBar->value() - MaxBar->value(); });
    connect(WykonajBtn, &QPushButton::clicked, this, &TMultiEditDlg::WykonajBtnClick);
    cc->addWidget(MinBar, 1, 0);
    cc->addWidget(MaxBar, 1, 1);
    cc->addWidget(MinLbl, 2, 0);
    cc->addWidget(MaxLbl, 2, 1);
    cc->addWidget(PowiazChck, 3, 0, 1, 2);
    cc->addWidget(WykonajBtn, 4, 0, 1, 2);
    side->addWidget(CCgrp);

    auto* zoom = new QHBoxLayout;
    LupaUpDn = Named(new TZoomBox(this), "LupaUpDn");
    // Ticks per pixel, from 2 to 32; each change moves the view to the new scale.
    LupaUpDn->setRange(2, 32);
    LupaUpDn->setValue(6);
    connect(LupaUpDn, &QSpinBox::valueChanged, this, [this](int v) {
        TicksPerPixel = v;
        SongPosChange();
    });
    OctvUpDn = Named(new QSpinBox(this), "OctvUpDn");
    // -4 gives VerticalOffset 480, the design offset the keyboard picture is drawn for.
    OctvUpDn->setRange(-8, 0);
    OctvUpDn->setValue(-4);
    connect(OctvUpDn, &QSpinBox::valueChanged, this, [this] { OctvUpDnClick(); });
    zoom->addWidget(LupaUpDn);
    zoom->addWidget(OctvUpDn);
    side->addLayout(zoom);

    NutaGrp = Named(new QGroupBox(this), "NutaGrp");
    auto* note = new QGridLayout(NutaGrp);
    PitchLbl = Named(new QLabel(QStringLiteral("-"), NutaGrp), "PitchLbl");
    VelocLbl = Named(new QLabel(QStringLiteral("-"), NutaGrp), "VelocLbl");
    GateTimeLbl = Named(new QLabel(QStringLiteral("-"), NutaGrp), "GateTimeLbl");
    NutaImg = Named(new QLabel(NutaGrp), "NutaImg");
    NutaImg->setFixedSize(19, 20);
    note->addWidget(PitchLbl, 0, 0);
    note->addWidget(VelocLbl, 1, 0);
    note->addWidget(GateTimeLbl, 2, 0);
    note->addWidget(NutaImg, 0, 1, 3, 1);
    side->addWidget(NutaGrp);
    auto* count = new QHBoxLayout;
    Label10 = Named(new QLabel(this), "Label10");
    NutyLbl = Named(new QLabel(QStringLiteral("0"), this), "NutyLbl");
    count->addWidget(Label10);
    count->addWidget(NutyLbl);
    side->addLayout(count);

    NoteOffChck = Named(new QCheckBox(this), "NoteOffChck");
    NoteOffChck->setChecked(true);
    ChordChck = Named(new QCheckBox(this), "ChordChck");
    AutoKeybChck = Named(new QCheckBox(this), "AutoKeybChck");
    // While checked, each channel change moves the octave to the channel's lowest key.
    AutoKeybChck->setChecked(true);
    connect(NoteOffChck, &QCheckBox::clicked, this, [this] { EkranPaint(); });
    connect(ChordChck, &QCheckBox::clicked, this, [this] { ChordChckClick(); });
    connect(AutoKeybChck, &QCheckBox::clicked, this, [this] { AutoKeybChckClick(); });
    side->addWidget(NoteOffChck);
    side->addWidget(ChordChck);
    side->addWidget(AutoKeybChck);
    auto* drag = new QHBoxLayout;
    PionImg = TextButton(this, QStringLiteral("PionImg"));
    PoziomImg = TextButton(this, QStringLiteral("PoziomImg"));
    PionImg->setText(QStringLiteral("\u2195"));
    PoziomImg->setText(QStringLiteral("\u2194"));
    PoziomImg->hide();
    // Clicking the picture of one drag mode shows the other.
    connect(PionImg, &QToolButton::clicked, this, [this] {
        DragVertical = false;
        PionImg->hide();
        PoziomImg->show();
    });
    connect(PoziomImg, &QToolButton::clicked, this, [this] {
        DragVertical = true;
        PoziomImg->hide();
        PionImg->show();
    });
    drag->addWidget(PionImg);
    drag->addWidget(PoziomImg);
    drag->addStretch(1);
    side->addLayout(drag);

    MarkerCmb = Named(new QComboBox(this), "MarkerCmb");
    connect(MarkerCmb, &QComboBox::activated, this, [this](int i) {
        // Ignored while playing, and for an index with no tick. Item 0 is the start of the song.
        // The tick is clamped into the scroll bar's int range.
        if (Doc->Playing() || i < 0 || static_cast<std::size_t>(i) >= MarkerTicks.size()) return;
        SongPos->setValue(static_cast<int>(std::min<int64_t>(MarkerTicks[static_cast<std::size_t>(i)], INT_MAX)));
    });
    side->addWidget(MarkerCmb);

    ZakresGrp = Named(new QGroupBox(this), "ZakresGrp");
    auto* range = new QHBoxLayout(ZakresGrp);
    OdLbl = Named(new QLabel(ZakresGrp), "OdLbl");
    Dolbl = Named(new QLabel(ZakresGrp), "Dolbl");
    OdTaktMsk = Named(new QLineEdit(ZakresGrp), "OdTaktMsk");
    DoTaktMsk = Named(new QLineEdit(ZakresGrp), "DoTaktMsk");
    for (QLineEdit* e : {OdTaktMsk, DoTaktMsk}) {
        // Each 0 is an optional digit, so these entries may hold blanks. Their keys go to
        // BarBeatRangeEvent through the filter.
        e->setInputMask(QStringLiteral("000-00;_"));
        e->installEventFilter(this);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000-000")) + 16);
    }
    // The range starts as bar 2 beat 1 through bar 3 beat 1.
    OdTaktMsk->setText(QStringLiteral("002-01"));
    DoTaktMsk->setText(QStringLiteral("003-01"));
    range->addWidget(OdLbl);
    range->addWidget(OdTaktMsk);
    range->addWidget(Dolbl);
    range->addWidget(DoTaktMsk);
    side->addStretch(1);
    middle->addLayout(side);
    scroller->setWidget(content);
    page->addWidget(scroller, 1);
    page->addWidget(SongPos);

    // The transport, the range, the channel's buttons, Undo and Close.
    bottomRows_ = new QVBoxLayout;
    bottomRows_->setSpacing(2);
    // The transport builds the player and jump groups; the members point at its widgets for direct
    // use.
    Transport = new TTransport(Doc, this);
    PlayerGrp = Transport->PlayerGrp;
    PlayImg = Transport->PlayImg;
    PauseOnImg = Transport->PauseOnImg;
    PauseOfImg = Transport->PauseOfImg;
    StopBtn = Transport->StopBtn;
    SlowBtn = Transport->SlowBtn;
    FastBtn = Transport->FastBtn;
    JumpBtn = Transport->JumpBtn;
    SkokGrp = Transport->SkokGrp;
    TaktEdit = Transport->TaktEdit;
    PlayBtn = Transport->PlayBtn;
    SkokBtn = Transport->SkokBtn;
    bottomItems_ = {PlayerGrp, SkokGrp, ZakresGrp};
    PlayChImg = TextButton(this, QStringLiteral("PlayChImg"));
    StopChImg = TextButton(this, QStringLiteral("StopChImg"));
    SoloImg = TextButton(this, QStringLiteral("SoloImg"));
    AllChImg = TextButton(this, QStringLiteral("AllChImg"));
    // Stop appears only while the channel in view plays (ChannelImages). Solo and All appear only
    // after Started.
    StopChImg->hide();
    SoloImg->hide();
    AllChImg->hide();
    connect(PlayChImg, &QToolButton::clicked, this, [this] {
        // While playing, adds the channel in view to the running playback. Otherwise it starts the
        // player from the transport's bar with this channel.
        if (Doc->Playing())
            Doc->Player().SetChannel(ViewChannel, true);
        else
            Doc->Player().Start(Transport->Bar(), ViewChannel);
    });
    connect(StopChImg, &QToolButton::clicked, this, [this] {
        // If any other channel still plays, only this channel is switched off; if it was the last
        // one, the player stops.
        bool others = false;
        for (int c = 0; c < 16; ++c)
            others = others || (c != ViewChannel && ChannelPlaying[static_cast<std::size_t>(c)]);
        if (others)
            Doc->Player().SetChannel(ViewChannel, false);
        else
            Doc->Player().Stop();
    });
    connect(SoloImg, &QToolButton::clicked, this, [this] {
        // Sets all sixteen channels, switching on only the channel in view.
        for (int c = 0; c < 16; ++c) Doc->Player().SetChannel(c, c == ViewChannel);
    });
    connect(AllChImg, &QToolButton::clicked, this, [this] {
        // Has no effect while stopped.
        if (!Doc->Playing()) return;
        for (int c = 0; c < 16; ++c) Doc->Player().SetChannel(c, true);
    });
    auto* channel = new QWidget(this);
    auto* channelRow = new QHBoxLayout(channel);
    channelRow->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {PlayChImg, StopChImg, SoloImg, AllChImg}) channelRow->addWidget(b);
    bottomItems_.push_back(channel);
    CofnijBtn = Named(new QPushButton(this), QStringLiteral("CofnijBtn"));
    CofnijBtn->setEnabled(false);
    connect(CofnijBtn, &QPushButton::clicked, this, [this] {
        // Checks the snapshot again at click time. The restore stops playback first and becomes an
        // edit step under the Undo text.
        if (!Doc->SnapshotUndoable(this)) return;
        Doc->Edit(Tx(Doc->LanguageBase, 556), TEditGuard::StopFirst, [](TGMidi2& s) { s.RestoreSnapshot(); });
    });
    ZamknijBtn = Named(new QPushButton(this), QStringLiteral("ZamknijBtn"));
    // Closes with result 1.
    connect(ZamknijBtn, &QPushButton::clicked, this, [this] { done(1); });
    auto* closing = new QWidget(this);
    auto* closingRow = new QHBoxLayout(closing);
    closingRow->setContentsMargins(0, 0, 0, 0);
    closingRow->addWidget(CofnijBtn);
    closingRow->addWidget(ZamknijBtn);
    bottomItems_.push_back(closing);
    page->addLayout(bottomRows_);
}

// Lays the items out left to right, starting a new row where the next one
// would pass `width`; the last item of a right-aligned set ends its row.
void TMultiEditDlg::ArrangeRows(QVBoxLayout* rows, const std::vector<QWidget*>& items, int width, bool lastRight) {
    constexpr int kGap = 6;
    QHBoxLayout* row = nullptr;
    int used = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int need = items[i]->sizeHint().width();
        // With width 600 and three items 250 wide: the first opens a row (used 256), the second
        // fits (506 ≤ 600, used 512), and the third would reach 762, so it starts a new row.
        // Because used is 0 on a fresh row, an item wider than `width` still goes onto a row by
        // itself.
        if (!row || (used > 0 && used + need > width)) {
            // The stretch closes the full row on the left. When a right-aligned set's last item
            // opens a row, the row it leaves gets no stretch.
            if (row && !(lastRight && i + 1 == items.size())) row->addStretch(1);
            row = new QHBoxLayout;
            row->setSpacing(kGap);
            rows->addLayout(row);
            used = 0;
        }
        // A stretch before the last item pushes it to the right end of its row.
        if (lastRight && i + 1 == items.size()) row->addStretch(1);
        row->addWidget(items[i]);
        used += need + kGap;
    }
    // Right-aligned sets already have their stretch before the last item.
    if (row && !lastRight) row->addStretch(1);
}

void TMultiEditDlg::LoadTexts() {
    // All texts come from the document's language base. The rows are arranged after this call
    // because size hints depend on these texts.
    const int b = Doc->LanguageBase;
    setWindowTitle(Tx(b, 560));
    Label10->setText(Tx(b, 561));
    TranspBtn->setText(Tx(b, 562));
    GaTimeBtn->setText(Tx(b, 563));
    KopiujBtn->setText(Tx(b, 564));
    UsunBtn->setText(Tx(b, 565));
    NutaGrp->setTitle(Tx(b, 566));
    KopZakBtn->setText(Tx(b, 567));
    WytZakBtn->setText(Tx(b, 568));
    QuanTBtn->setText(Tx(b, 569));
    CofnijBtn->setText(Tx(b, 556));
    ZamknijBtn->setText(Tx(b, 442));
    WykonajBtn->setText(Tx(b, 441));
    OdLbl->setText(Tx(b, 551));
    Dolbl->setText(Tx(b, 552));
    for (QToolButton* t : {KopiujBtn, GaTimeBtn, QuanTBtn}) t->setToolTip(Tx(b, 582));
    for (QToolButton* t : {UsunBtn, TranspBtn}) t->setToolTip(Tx(b, 583));
    for (QToolButton* t : {KopZakBtn, WytZakBtn}) t->setToolTip(Tx(b, 581));
    for (int c = 0; c < 16; ++c)
        ChanelCmb->setItemText(c, Fmt(Tx(b, 873), QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0'))));
    NoteOffChck->setText(Tx(b, 701));
    ChordChck->setText(Tx(b, 702));
    AutoKeybChck->setToolTip(Tx(b, 703));
    VelBtn->setText(Tx(b, 800));
    AutoChordBtn->setText(Tx(b, 719));
    AutoChordBtn->setToolTip(Tx(b, 682));
    PionImg->setToolTip(Tx(b, 708));
    PoziomImg->setToolTip(Tx(b, 709));
    PowiazChck->setText(Tx(b, 711));
    Transport->LoadTexts(b);
    PlayChImg->setText(Tx(b, 712));
    StopChImg->setText(Tx(b, 713));
    SoloImg->setText(Tx(b, 714));
    AllChImg->setText(Tx(b, 716));
}

// The velocity/pitch editor for the shown channel and the voice in force at
// the middle of the view.
void TMultiEditDlg::VelBtnClick() {
    // Without a song there is no voice to find, so nothing opens.
    if (!Doc->Song->Loaded) return;
    if (!veloc_) veloc_ = new TEditVelocDlg(Doc, this);
    // Left edge plus half of 640 pixels in ticks: left 1920 at zoom 6 gives 1920 + 1920 = 3840.
    const int64_t middle = Ekran->LeftTick() + int64_t{TicksPerPixel} * (kScreenWidth / 2);
    const TVoiceAt voice = VoiceAt(*Doc->Song, ViewChannel, middle);
    veloc_->Channel = ViewChannel;
    // Without a voice at that tick, the editor starts from bank 0:0, program 0. With one, the
    // program comes from data byte 2 of the program change event.
    veloc_->MSB = voice.Found() ? voice.msb : 0;
    veloc_->LSB = voice.Found() ? voice.lsb : 0;
    veloc_->Program = voice.Found() ? Doc->Song->Events[static_cast<std::size_t>(voice.program)].Get(2) : 0;
    veloc_->exec();
    // The view is redrawn after the editor closes.
    EkranPaint();
}

// Chord events from the shown channel's notes, where the chord of a beat
// changes. Chord events already there may go first (Yes) or stay (No).
void TMultiEditDlg::AutoChordBtnClick() {
    // Runs only in chord mode, with a song present.
    if (!Doc->SongLoaded() || !ChordChck->isChecked()) return;
    const int b = Doc->LanguageBase;
    // Playback stops before the question is asked.
    Doc->StopPlayback();
    bool replace = false, snapshot = false;
    if (HasChordEvents(*Doc->Song)) {
        const auto answer = Confirm(this, b, Tx(b, 575), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel, or closing the box, leaves the song untouched.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
        replace = answer == QMessageBox::Yes;
        // A snapshot is taken only when chord events are already present.
        snapshot = true;
    }
    // Channel 3 gives 0x0008; the & 15 keeps the shift inside 16 bits.
    const uint16_t mask = static_cast<uint16_t>(1u << (ViewChannel & 15));
    Doc->Edit(
        StepName(AutoChordBtn->text()), TEditGuard::StopFirst,
        [=](TGMidi2& s) {
            if (replace) DeleteAllChordEvents(s);
            s.ChordNamesFromNotes(mask);
        },
        snapshot, this);
    // The view and the Undo button follow the change (SongChanged).
}

// The tool bar's range tools: the data-enter dialog asks, the tool runs over
// the range on the shown channel as one undo step with its own snapshot.
void TMultiEditDlg::RangeToolClick(int tool) {
    // A tool number outside 0..CutSong is ignored.
    if (tool < 0 || tool > static_cast<int>(sonaro::TRangeTool::CutSong)) return;
    // Made on the first use and kept for later ones.
    if (!tools_) tools_ = std::make_unique<TMultiEditTools>(Doc, this);
    tools_->RunRangeTool(static_cast<sonaro::TRangeTool>(tool), ViewChannel, OdTaktMsk->text(), DoTaktMsk->text());
}

// --- the model ---

int64_t TMultiEditDlg::SongPos_() const {
    return SongPos->value();
}

const TMultiEditIndex& TMultiEditDlg::Index() {
    // Rebuilt only when the song or channel no longer matches, so repeated reads between changes
    // cost nothing.
    if (!index_.Matches(*Doc->Song, ViewChannel)) index_.Build(*Doc->Song, ViewChannel);
    return index_;
}

const TTimeMap& TMultiEditDlg::Map() {
    return map_.Follow(*Doc->Song);
}

void TMultiEditDlg::SongChanged() {
    if (!isVisible()) return;
    // A picked-up event is a position into the song: the new song drops it.
    SelectedNote = SelectedController = -1;
    CofnijBtn->setEnabled(Doc->SnapshotUndoable(this));
    // The song length is clamped into the scroll bar's int range.
    SongPos->setMaximum(static_cast<int>(std::clamp<int64_t>(Doc->Song->SongLength(), 0, INT_MAX)));
    NutyLbl->setText(QString::number(Index().NoteCount()));
    RebuildMarkers();
    RangeRefresh();
    EkranPaint();
}

// Compares what the window shows with a fresh build for the same channel. It returns the name of
// the first difference found, or an empty string when they agree.
QString TMultiEditDlg::DiffFromFreshRead() const {
    // Hidden, it holds nothing: showing reads the song again.
    if (!isVisible()) return {};
    // The Undo state is checked even without a loaded song.
    if (CofnijBtn->isEnabled() != Doc->SnapshotUndoable(this)) return QStringLiteral("Undo button");
    if (!Doc->SongLoaded()) return {};
    TMultiEditIndex fresh;
    fresh.Build(*Doc->Song, ViewChannel);
    if (!index_.Matches(*Doc->Song, ViewChannel)) return QStringLiteral("index of another revision");
    const auto& a = index_.Items();
    const auto& b = fresh.Items();
    const auto same = [](const TMultiItem& x, const TMultiItem& y) {
        return x.tick == y.tick && x.reach == y.reach && x.index == y.index && x.kind == y.kind && x.a == y.a &&
               x.b == y.b;
    };
    // The four-iterator form also fails on lists of different lengths.
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end(), same)) return QStringLiteral("channel's events");
    if (NutyLbl->text() != QString::number(fresh.NoteCount())) return QStringLiteral("note count");
    // A held event counts as a difference.
    if (SelectedNote >= 0 || SelectedController >= 0) return QStringLiteral("a picked-up event");
    return {};
}

void TMultiEditDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TGMidi2& song = *Doc->Song;
    // The zoom resets only for a new song: Ppqn 480 gives 12, 96 gives 2 and 1920 gives 48, which
    // is clamped to 32.
    if (NewSongFlag || zoomSong_ != Doc->SongsRead) {
        NewSongFlag = false;
        zoomSong_ = Doc->SongsRead;
        LupaUpDn->setValue(std::clamp(song.Ppqn / 40, 2, 32));
    }
    SelectedNote = SelectedController = -1;
    TicksPerPixel = LupaUpDn->value();
    PitchLbl->setText(QStringLiteral("-"));
    VelocLbl->setText(QStringLiteral("-"));
    GateTimeLbl->setText(QStringLiteral("-"));
    CofnijBtn->setEnabled(Doc->SnapshotUndoable(this));
    RebuildMarkers();
    SongPos->setMaximum(static_cast<int>(std::clamp<int64_t>(song.Loaded ? song.SongLength() : 0, 0, INT_MAX)));
    // Channel, then controller lane, then position; the last call repaints with everything set.
    ChanelCmbChange();
    ControlerCmbChange();
    SongPosChange();
}

void TMultiEditDlg::RebuildMarkers() {
    MarkerCmb->clear();
    // Item 0, text 129, stands for tick 0, so combo index i always matches MarkerTicks[i].
    MarkerTicks.assign(1, 0);
    MarkerCmb->addItem(Tx(Doc->LanguageBase, 129));
    const TRdzen& song = *Doc->Song;
    int64_t t = 0;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        // Deltas are summed over every event before the marker test, so t is each marker's
        // absolute tick.
        t += song.Events[i].Delta();
        if (song.Events[i].Code() != kMetaMarker) continue;
        MarkerCmb->addItem(QString::fromStdString(DecodeText(MetaBytes(song.Events[i]), Doc->CodePage)));
        MarkerTicks.push_back(t);
    }
    MarkerCmb->setCurrentIndex(0);
}

void TMultiEditDlg::ChanelCmbChange() {
    // An empty combo (-1) counts as channel 0.
    ViewChannel = std::max(0, ChanelCmb->currentIndex());
    ChannelImages();
    NutyLbl->setText(QString::number(Index().NoteCount()));
    // Moves the keyboard to the new channel's notes if asked, and repaints.
    AutoKeybChckClick();
}

void TMultiEditDlg::ChannelImages() {
    const bool playing = ChannelPlaying[static_cast<std::size_t>(ViewChannel)];
    StopChImg->setVisible(playing);
    PlayChImg->setVisible(!playing);
}

void TMultiEditDlg::ControlerCmbChange() {
    const int i = std::max(0, ControlerCmb->currentIndex());
    LaneController = LaneControllers[static_cast<std::size_t>(i)].number;
    // The pitch bend lane has no title; a controller shows as, for example, "CC-7".
    CCgrp->setTitle(LaneController == kPitchBendLane ? QString() : QStringLiteral("CC-%1").arg(LaneController));
    RangeRefresh();
}

void TMultiEditDlg::RangeRefresh() {
    int low = 0, high = 0;
    // ControllerRange gives the lowest and highest value of the lane on this channel. With none,
    // the bars hide and the labels show "-".
    const bool any = Doc->Song->Loaded && Index().ControllerRange(LaneController, low, high);
    rangeLow_ = low;
    // The range before any move is kept as the source that WykonajBtnClick rescales from.
    rangeHigh_ = high;
    const bool linked = PowiazChck->isChecked();
    PowiazChck->setChecked(false);
    // The guard makes RangeBarMoved ignore the two value changes below. The link box is restored
    // afterwards.
    rangeGuard_ = true;
    MinBar->setVisible(any);
    MaxBar->setVisible(any);
    MinBar->setValue(any ? -low : -64);
    MaxBar->setValue(any ? -high : -64);
    MinLbl->setText(any ? QString::number(low) : QStringLiteral("-"));
    MaxLbl->setText(any ? QString::number(high) : QStringLiteral("-"));
    rangeGuard_ = false;
    PowiazChck->setChecked(linked);
    // A fresh range has nothing to apply yet.
    WykonajBtn->setEnabled(false);
}

// One bar of the controller range moved: the other follows as the link says.
void TMultiEditDlg::RangeBarMoved(bool lowEnd) {
    if (rangeGuard_) return;
    int low = -MinBar->value(), high = -MaxBar->value();
    // MoveRangeEnd works out both ends from the moved one, the link state and the recorded width.
    MoveRangeEnd(lowEnd, lowEnd ? low : high, PowiazChck->isChecked(), linkWidth_, low, high);
    // The guard stops the write-back from calling this method again.
    rangeGuard_ = true;
    MinBar->setValue(-low);
    MaxBar->setValue(-high);
    rangeGuard_ = false;
    if (MinBar->isVisible()) MinLbl->setText(QString::number(low));
    if (MaxBar->isVisible()) MaxLbl->setText(QString::number(high));
    WykonajBtn->setEnabled(true);
}

// Every value of the lane's controller on this channel moves into the new range.
void TMultiEditDlg::WykonajBtnClick() {
    // The pitch bend lane is never rescaled here.
    if (!Doc->SongLoaded() || LaneController == kPitchBendLane) return;
    // For example, an old range of 20..90 set to 0..127 stretches every value of the lane between
    // those limits.
    const int low = rangeLow_, high = rangeHigh_, newLow = -MinBar->value(), newHigh = -MaxBar->value();
    const int channel = ViewChannel, number = LaneController;
    Doc->Edit(StepName(WykonajBtn->text()), TEditGuard::StopFirst,
              [=](TGMidi2& song) { RescaleControllers(song, channel, number, low, high, newLow, newHigh); });
}

void TMultiEditDlg::AutoKeybChckClick() {
    const int lowest = Index().LowestKey();
    // Lowest key 50 gives 54 / 12 - 8 = -4; key 0 gives -8; key 127 gives 2, which is clamped to
    // 0. A channel without notes (-1) keeps its octave.
    if (AutoKeybChck->isChecked() && lowest >= 0) OctvUpDn->setValue(std::clamp((lowest + 4) / 12 - 8, -8, 0));
    OctvUpDnClick();
}

void TMultiEditDlg::OctvUpDnClick() {
    const int p = OctvUpDn->value();
    // Octave -4 gives offset 480 and labels 48, 60 and 72; octave 0 gives offset 0 and labels 96,
    // 108 and 120.
    VerticalOffset = -120 * p;
    C1Lbl->setText(QStringLiteral("C [%1]").arg(12 * p + 96));
    C2Lbl->setText(QStringLiteral("C [%1]").arg(12 * p + 108));
    C3Lbl->setText(QStringLiteral("C [%1]").arg(12 * p + 120));
    EkranPaint();
}

void TMultiEditDlg::SongPosChange() {
    EkranPaint();
}

void TMultiEditDlg::EkranPaint() {
    Ekran->SetView(SongPos_(), TicksPerPixel);
    Ekran->Repaint();
}

int64_t TMultiEditDlg::FromTick() const {
    // Both ends are read from the entries' text every time they are needed.
    return BarBeatTextTick(*Doc->Song, OdTaktMsk->text().toStdString());
}

int64_t TMultiEditDlg::ThruTick() const {
    return BarBeatTextTick(*Doc->Song, DoTaktMsk->text().toStdString());
}

// --- painting ---

std::vector<TBeatMark> TMultiEditDlg::GridBeats(int64_t left, int64_t right) {
    beats_.clear();
    // Kept in beats_ so PaintBand can label the ruler. It is empty without a song or with Ppqn 0.
    if (Doc->Song->Loaded && Doc->Song->Ppqn > 0) beats_ = Map().Beats(left, right);
    return beats_;
}

void TMultiEditDlg::PaintUnderGrid(TTimelineView& view, QPainter& p) {
    const int w = std::max(1, view.width());
    p.setPen(QPen(kBlackKeyBand, 7));
    for (int y : kBlackKeyRows) p.drawLine(0, y, w, y);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.drawLine(0, 374, w, 374);
    p.setPen(Qt::black);
    p.drawLine(0, 360, w, 360);
    p.drawLine(0, 443, w, 443);
    p.setPen(QColor(128, 0, 0));
    p.drawLine(0, 464, w, 464);
    p.drawLine(0, 475, w, 475);
    // The green line shows only on the pitch bend lane.
    if (LaneController == kPitchBendLane) {
        p.setPen(QColor(0, 128, 0));
        p.drawLine(0, 408, w, 408);
    }
}

void TMultiEditDlg::BeginPaint(TTimelineView& view) {
    items_.clear();
    // The items in the view's tick span are gathered once per paint; PaintBand draws from this
    // list.
    if (Doc->Song->Loaded) items_ = Index().Gather(view.LeftTick(), view.RightTick());
}

void TMultiEditDlg::PaintBand(TTimelineView& view, QPainter& p, int, const QRect&) {
    const TRdzen& song = *Doc->Song;
    p.setFont(view.font());
    const QFontMetrics metrics(view.font());
    // A beat carries its bar-beat label on the ruler when the label has room
    // after the one before; at a wide zoom only every few beats are named.
    RulerLabels.clear();
    for (const TBeatMark& b : beats_) {
        const QString label = BarBeatText(static_cast<int>(b.bar), b.beat);
        const QRect r(view.XOf(b.tick) + 2, 447, metrics.horizontalAdvance(label), 14);
        // A label whose left edge falls within 4 pixels of the last drawn label's right edge is
        // skipped: after a right edge at 100, a label at 103 is dropped and one at 105 is drawn.
        if (!RulerLabels.empty() && r.left() <= RulerLabels.back().right() + 4) continue;
        RulerLabels.push_back(r);
        p.fillRect(r, kGrey);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    const bool chords = ChordChck->isChecked();
    for (const TMultiItem& it : items_) {
        const int x = view.XOf(it.tick);
        const auto text = [&](const QString& s) {
            const QRect r(x + 1, 361, metrics.horizontalAdvance(s), 13);
            p.fillRect(r, kRowText);
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, s);
        };
        switch (it.kind) {
            case TMultiKind::Note: {
                const int y = G::RowOf(it.a, VerticalOffset);
                // Notes whose row falls outside the key area at the current octave are not drawn.
                if (y >= 0 && y <= 350) p.drawPixmap(x, y, nuta_);
                break;
            }
            case TMultiKind::NoteEnd: {
                const int y = G::RowOf(it.a, VerticalOffset);
                if (NoteOffChck->isChecked() && y >= 0 && y <= 350) p.fillRect(x, y, 2, 10, Qt::black);
                break;
            }
            case TMultiKind::Chord:
                // The text row shows chord names in chord mode and markers otherwise, never both.
                if (chords) text(QString::fromStdString(ChordName(song.Events[static_cast<std::size_t>(it.index)])));
                break;
            case TMultiKind::Marker:
                if (!chords)
                    text(QString::fromStdString(
                        DecodeText(MetaBytes(song.Events[static_cast<std::size_t>(it.index)]), Doc->CodePage)));
                break;
            case TMultiKind::PitchBend:
                if (LaneController == kPitchBendLane)
                    p.fillRect(QRect(QPoint(x, G::LaneRowOf(it.a)), QPoint(x + 20, G::LaneRowOf(it.a) + 5)),
                               QColor(0, 128, 0));
                break;
            case TMultiKind::Control:
                // Only events of the lane's controller number are drawn, at the height of their
                // value.
                if (it.a == LaneController)
                    p.fillRect(QRect(QPoint(x, G::LaneRowOf(it.b)), QPoint(x + 20, G::LaneRowOf(it.b) + 5)),
                               Qt::yellow);
                break;
            case TMultiKind::Program:
                p.drawPixmap(x, 465, program_);
                break;
        }
    }
    // What is held goes along with the pointer, keeping its grab distance.
    if (dragAt_.x() >= 0) {
        // The grab distance in ticks becomes pixels: 60 ticks at zoom 6 puts the mark 10 pixels
        // left of the pointer.
        const int x = dragAt_.x() - static_cast<int>(GrabOffset / std::max(1, TicksPerPixel));
        if (SelectedNote >= 0) p.drawPixmap(x, dragAt_.y() - 4, nuta_);
        if (SelectedController >= 0)
            p.fillRect(QRect(QPoint(x, dragAt_.y() - 2), QPoint(x + 20, dragAt_.y() + 3)), Qt::yellow);
    }
}

TTimelineHit TMultiEditDlg::ItemAt(TTimelineView&, int, int64_t) {
    return {};  // the press searches by height itself (Pressed)
}

// --- the mouse on the view ---

void TMultiEditDlg::BeforePress(TTimelineView& view) {
    if (Doc->Playing()) {
        // While running, the current bar goes into the transport's bar entry before the player
        // stops, and the stop waits until it is done.
        if (Doc->Player().PlayState() > 0) TaktEdit->setText(QString::number(Doc->Player().CurrentBar()));
        Doc->Player().StopAndWait();
    }
    // The view is brought back to the scroll position and zoom before the press is handled.
    view.SetView(SongPos_(), TicksPerPixel);
}

void TMultiEditDlg::EkranMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    Ekran->Press(QPoint(x, y), button, modifiers);
}

void TMultiEditDlg::EkranMouseMove(int x, int y) {
    Ekran->Move(QPoint(x, y));
}

void TMultiEditDlg::EkranMouseUp(int x, int y, Qt::MouseButton button) {
    Ekran->Release(QPoint(x, y), button, Qt::NoModifier);
}

void TMultiEditDlg::Edit(const std::function<void(TGMidi2&)>& change) {
    // Every mouse edit becomes one history step under the window's title text, with playback
    // stopped first.
    Doc->Edit(Tx(Doc->LanguageBase, 560), TEditGuard::StopFirst, change);
}

// The editor opens once the press is over, so the view is not held while it runs.
template <class Dialog>
void TMultiEditDlg::OpenEditor(Dialog* dialog, int event) {
    QMetaObject::invokeMethod(
        this,
        [dialog, event] {
            // The event index is set just before the editor runs.
            dialog->Index = event;
            dialog->exec();
        },
        Qt::QueuedConnection);
}

void TMultiEditDlg::Pressed(const TTimelineMouse& m) {
    TGMidi2& song = *Doc->Song;
    if (!song.Loaded) return;
    const int y = m.pos.y();
    const int64_t t = m.tick;
    const int64_t zoom = TicksPerPixel;
    const bool left = m.button == Qt::LeftButton;
    const bool right = m.button == Qt::RightButton;
    const bool shiftLeft = left && (m.modifiers & Qt::ShiftModifier);
    const int ch = ViewChannel;
    // Released measures the horizontal shift from this tick.
    GrabTick = t;
    switch (G::ZoneAt(y)) {
        case G::Notes: {
            const int key = G::KeyAt(y, VerticalOffset);
            if (key < 0 || key > 127) return;
            // The search reaches 8 pixels' worth of ticks: 48 at zoom 6.
            const TMultiHit hit = Index().Find(TMultiSearch::Note, t, 8 * zoom, key);
            if (hit.Found()) {
                // The grab distance keeps the held mark at the same place under the pointer while
                // it is drawn.
                GrabOffset = hit.distance;
                if (shiftLeft) {
                    SelectedNote = -1;
                    // Shift with the left button deletes the note. The left button alone picks it
                    // up and sounds it, and the right button opens its editor.
                    Edit([i = hit.index](TGMidi2& s) { s.DeleteNote(i); });
                } else if (left) {
                    SelectedNote = hit.index;
                    ShowNoteDetails(hit.index);
                } else if (right) {
                    OpenEditor(NoteEditor, hit.index);
                }
            } else if (right) {
                // A right click on an empty key row inserts a short note at that key and tick.
                Edit([ch, key, t](TGMidi2& s) { InsertShortNote(s, ch, key, t); });
            }
            break;
        }
        case G::Row: {
            const bool chords = ChordChck->isChecked();
            // Chords are searched 42 pixels wide and markers 52 pixels wide, in ticks at the
            // current zoom.
            const TMultiHit hit = chords ? Index().Find(TMultiSearch::Chord, t, 42 * zoom)
                                         : Index().Find(TMultiSearch::Marker, t, 52 * zoom);
            if (hit.Found()) {
                // Any press on a found entry other than shift-left opens its editor.
                if (shiftLeft)
                    Edit([i = hit.index](TGMidi2& s) { s.DeleteEvent(i); });
                else if (chords)
                    OpenEditor(ChordEditor, hit.index);
                else
                    OpenEditor(TextEditor, hit.index);
            } else if (right) {
                if (chords)
                    Edit([t](TGMidi2& s) { InsertChordAt(s, t); });
                else
                    Edit([this, t](TGMidi2& s) { InsertMarkerAt(s, Map(), t); });
            }
            break;
        }
        case G::Lane: {
            const int value = G::LaneValueAt(y);
            // The right button always inserts at the clicked height, even over an existing event.
            if (right) {
                Edit([ch, n = LaneController, value, t](TGMidi2& s) { InsertLaneEvent(s, ch, n, value, t); });
                break;
            }
            const bool bends = LaneController == kPitchBendLane;
            const TMultiHit hit = bends ? Index().Find(TMultiSearch::PitchBend, t, 18 * zoom)
                                        : Index().Find(TMultiSearch::Controller, t, 18 * zoom, value, LaneController);
            if (!hit.Found()) break;
            GrabOffset = hit.distance;
            if (shiftLeft) {
                SelectedController = -1;
                Edit([i = hit.index](TGMidi2& s) { s.DeleteEvent(i); });
            } else if (bends) {
                OpenEditor(PitchBendEditor, hit.index);
            } else if (left) {
                SelectedController = hit.index;
                // The drag starts drawing at once from the press point.
                dragAt_ = m.pos;
                EkranPaint();
            }
            break;
        }
        case G::Ruler: {
            const QString where =
                QString::fromStdString(song.TickToBarBeat(static_cast<int>(std::clamp<int64_t>(t, 0, INT_MAX))));
            // The left button sets the range start and the right button sets its end, each with
            // its own sound.
            if (left) {
                OdTaktMsk->setText(where);
                Hooks().PlaySound(QStringLiteral("PIKUP"));
            } else if (right) {
                DoTaktMsk->setText(where);
                Hooks().PlaySound(QStringLiteral("PIKDN"));
            }
            // The title shows the chord name found between the range ends, which starts as "*".
            std::string chord = "*";
            song.ChordNameAt(static_cast<int>(std::clamp<int64_t>(FromTick(), 0, INT_MAX)),
                             static_cast<int>(std::clamp<int64_t>(ThruTick(), 0, INT_MAX)), ch, chord);
            ZakresGrp->setTitle(QString::fromStdString(chord));
            break;
        }
        case G::Programs: {
            const TVoiceAt voice = VoiceAt(song, ch, t);
            // Shift-left deletes the voice in force; a left click where none is found only shows a
            // message.
            if (shiftLeft && voice.Found()) {
                Edit([i = voice.program](TGMidi2& s) { DeleteVoice(s, i); });
            } else if (left && !voice.Found()) {
                Info(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 572));
            } else if (left || right) {
                if (!voices_) voices_ = new TChoseVoiceDlg(Doc, this);
                voices_->Channel = ch;
                voices_->CaptionSuffix = Tx(Doc->LanguageBase, left ? 571 : 570);
                // The left button edits the voice found and starts the dialog from it. The right
                // button inserts a new voice at this tick, starting from 0.
                voices_->MSB = left ? voice.msb : 0;
                voices_->LSB = left ? voice.lsb : 0;
                voices_->Program = left ? song.Events[static_cast<std::size_t>(voice.program)].Get(2) : 0;
                // Cancel leaves the song as it is.
                if (voices_->exec() != QDialog::Accepted) break;
                const int msb = voices_->MSB, lsb = voices_->LSB, program = voices_->Program;
                if (left)
                    Edit([voice, msb, lsb, program](TGMidi2& s) { ChangeVoice(s, voice, msb, lsb, program); });
                else
                    Edit([ch, t, msb, lsb, program](TGMidi2& s) { InsertVoice(s, ch, t, msb, lsb, program); });
            }
            break;
        }
    }
}

void TMultiEditDlg::ShowNoteDetails(int noteOn) {
    const TRdzen& song = *Doc->Song;
    const TEventTab& e = song.Events[static_cast<std::size_t>(noteOn)];
    // Data bytes 2 and 3 of the note-on are its key and velocity.
    const int key = e.Get(2), velocity = e.Get(3);
    const int64_t gate = GateTime(song, noteOn);
    PitchLbl->setText(QStringLiteral("%1 [%2]").arg(QString::fromStdString(NoteName(key))).arg(key));
    VelocLbl->setText(QString::number(velocity));
    GateTimeLbl->setText(QString::number(gate));
    // The glyph name is chosen from the gate time and Ppqn, and the property keeps that name.
    const QString glyph = QString::fromLatin1(NoteGlyph(gate, song.Ppqn));
    NutaImg->setProperty("picture", glyph);
    NutaImg->setPixmap(QIcon(QStringLiteral(":/pictures/") + glyph).pixmap(QSize(19, 20)));
    // Released uses this key for the note-off.
    heldNoteKey_ = key;
    // The note sounds with its own status byte and velocity while it is held.
    Doc->Player().SendShort(PackShort(e.Code(), key, velocity));
}

void TMultiEditDlg::Moved(const TTimelineMouse& m) {
    // Mouse moves matter only while a note or a controller is held.
    if (SelectedNote < 0 && SelectedController < 0) return;
    dragAt_ = m.pos;
    EkranPaint();
}

void TMultiEditDlg::Released(const TTimelineMouse& m) {
    const int y = m.pos.y();
    const int64_t shift = m.tick - GrabTick;
    // The held mark disappears before the drop is handled.
    dragAt_ = {-1, -1};
    if (SelectedNote >= 0) {
        const int note = SelectedNote;
        SelectedNote = -1;
        // Velocity 0 ends the sounding note.
        Doc->Player().SendShort(PackShort(0x90 + ViewChannel, Clamp127(heldNoteKey_), 0));
        const int key = G::KeyAt(y, VerticalOffset);
        const bool vertical = DragVertical;
        const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(note)];
        // A drop that changes nothing makes no step of the history.
        if ((vertical && key >= 0 && key <= 127 && key == e.Get(2)) ||
            ((!vertical || key < 0 || key > 127) && shift == 0)) {
            EkranPaint();
            return;
        }
        Edit([note, vertical, key, shift](TGMidi2& s) { DropNote(s, note, vertical, key, shift); });
    } else if (SelectedController >= 0) {
        const int index = SelectedController;
        SelectedController = -1;
        const bool vertical = DragVertical;
        const int value = Clamp127(G::LaneValueAt(y));
        // Data byte 3 is the controller's value.
        if ((vertical && Doc->Song->Events[static_cast<std::size_t>(index)].Get(3) == value) ||
            (!vertical && shift == 0)) {
            EkranPaint();
            return;
        }
        Edit([index, vertical, value, shift](TGMidi2& s) { DropController(s, index, vertical, value, shift); });
    }
}

// --- the keyboard picture, the entries, the transport ---

void TMultiEditDlg::ChordChckClick() {
    // The tinted keyboard and the Auto Chord button follow the chord mode.
    KlawImg->setPixmap(KeyboardPicture(ChordChck->isChecked()));
    AutoChordBtn->setEnabled(ChordChck->isChecked());
    EkranPaint();
}

QPixmap TMultiEditDlg::KeyboardPicture(bool chords) const {
    // In chord mode the white keys are tinted, so the changed meaning of the
    // bottom row is visible at a glance.
    const QColor white = chords ? QColor(214, 232, 255) : QColor(Qt::white);
    QPixmap pic(79, G::kHeight);
    pic.fill(kGrey);
    QPainter p(&pic);
    // Rows of ten pixels, as the view's key rows; the offset moves by octaves,
    // so one picture serves every position.
    for (int row = 0; row < 36; ++row) {
        // Row 0 is at the design offset; each row is one key ten pixels high.
        const int key = G::KeyAt(row * 10, 480);
        const int pc = key % 12;
        // Pitch classes 1, 3, 6, 8 and 10 are the black keys, drawn 45 pixels wide.
        const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        p.fillRect(0, row * 10, black ? 45 : 79, 10, black ? QColor(Qt::black) : white);
        p.setPen(Qt::darkGray);
        // A dark line runs across the bottom of each C and F row.
        if (!black && (pc == 0 || pc == 5)) p.drawLine(0, row * 10 + 9, 79, row * 10 + 9);
    }
    return pic;
}

bool TMultiEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == KlawImg) {
        if (event->type() == QEvent::MouseButtonPress) {
            const int y = static_cast<int>(static_cast<QMouseEvent*>(event)->position().y());
            const int key = G::KeyAt(y, VerticalOffset);
            // Only presses in the note area sound, at velocity 100, on the channel in view.
            if (y <= G::kNoteBottom && key >= 0 && key <= 127) {
                heldKey_ = key;
                Doc->Player().SendShort(PackShort(0x90 + ViewChannel, key, 100));
            }
        } else if (event->type() == QEvent::MouseButtonRelease && heldKey_ >= 0) {
            // The release silences the key sounded by the press.
            Doc->Player().SendShort(PackShort(0x90 + ViewChannel, heldKey_, 0));
            heldKey_ = -1;
        }
        // The label still receives its mouse events.
        return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // The range entries' keys and focus are handled by BarBeatRangeEvent; true means it consumed
    // the event.
    if ((edit == OdTaktMsk || edit == DoTaktMsk) && BarBeatRangeEvent(edit, OdTaktMsk, DoTaktMsk, event, onEntry_))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TMultiEditDlg::OpenOnChannel(int channel) {
    // A channel outside 0..15 keeps the channel already chosen; the window then runs modally.
    if (channel >= 0 && channel < 16) ChanelCmb->setCurrentIndex(channel);
    exec();
}

void TMultiEditDlg::ShowChannels(quint32 mask) {
    // Bit c stands for channel c: mask 0x5 marks channels 0 and 2 as playing.
    for (int c = 0; c < 16; ++c) ChannelPlaying[static_cast<std::size_t>(c)] = (mask >> c) & 1;
    ChannelImages();
}

void TMultiEditDlg::FollowBeat(int d) {
    const int64_t p = Doc->Song->Ppqn;
    // With Ppqn 480: d 0 gives 1920, d 1 gives 960, d 2 gives 480, d 3 gives 240 and d 4 gives
    // 120. A negative d also gives 1920.
    const int64_t b = d < 3 ? p << std::clamp(2 - d, 0, 2) : p >> std::min(d - 2, 62);
    // The position moves on by the previous beat's length and then remembers the new one. The
    // first beat after a restart uses its own length.
    if (beatLength_ == 0) beatLength_ = b;
    FollowTick += beatLength_;
    beatLength_ = b;
    // The position follows only while the window is visible.
    if (isVisible()) SongPos->setValue(static_cast<int>(std::clamp<int64_t>(FollowTick, 0, INT_MAX)));
}

void TMultiEditDlg::FollowRestart(int bar, int beat) {
    const TRdzen& song = *Doc->Song;
    // A zero length makes the next beat take its own length.
    beatLength_ = 0;
    FollowTick = song.Loaded ? song.BarBeatToTick(bar, beat) : 0;
    SongPos->setValue(static_cast<int>(std::clamp<int64_t>(FollowTick, 0, INT_MAX)));
}

}  // namespace sonaro::ui
