// The channels manager window.
#include "MgrSciezekFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ChannelLights.h"
#include "MultiEditFrm.h"
#include "Named.h"
#include "OctavaForm.h"
#include "SongDocument.h"
#include "UiCommon.h"
#include "VoiceIcon.h"

namespace sonaro::ui {

// Dragged channels travel under this MIME type as "channel;copy", for example "3;1" for a copy of
// channel 3.
const char* const TMgrSciezekDlg::kChannelMime = "application/x-sonaro-channel";

namespace {

// "ChI01" for channel 0.
QString ColumnName(const char* prefix, int c, const char* suffix = "") {
    // The channel is shown one-based with two digits, so ColumnName("Dok", 2, "Img") gives
    // "Dok03Img".
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')) +
           QString::fromLatin1(suffix);
}

QLabel* Light(QWidget* parent, const QString& name, QSize size, const QColor& colour) {
    auto* l = Named(new QLabel(parent), name);
    l->setFixedSize(size);
    // Auto-fill is needed for the Window colour to paint the label's background.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    l->setPalette(p);
    return l;
}

bool ValidChannel(int c) {
    // Every drop payload, click and callback channel is checked against 0–15 before Columns is
    // indexed.
    return c >= 0 && c < 16;
}

// A slot under a column: a tray with the channel's number.
QPixmap SlotPicture(int c) {
    // A 40×28 transparent pixmap with a rounded blue tray and the one-based channel number
    // centred.
    QPixmap pm(40, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x4F, 0xA8), 1.5));
    p.setBrush(QColor(0xE4, 0xEC, 0xF8));
    p.drawRoundedRect(QRectF(1.5, 1.5, 37, 25), 4, 4);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(QColor(0x1F, 0x4F, 0xA8));
    p.drawText(pm.rect(), Qt::AlignCenter, QString::number(c + 1));
    return pm;
}

// The waste bin.
QPixmap BinPicture() {
    // A lid with a handle drawn as lines, then a tapered grey can with three slats.
    QPixmap pm(36, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x55, 0x55, 0x55);
    p.setPen(QPen(ink, 2));
    p.drawLine(QPointF(5, 8), QPointF(31, 8));
    p.drawLine(QPointF(14, 8), QPointF(14, 4));
    p.drawLine(QPointF(14, 4), QPointF(22, 4));
    p.drawLine(QPointF(22, 4), QPointF(22, 8));
    QPainterPath can;
    can.moveTo(8, 11);
    can.lineTo(28, 11);
    can.lineTo(26, 37);
    can.lineTo(10, 37);
    can.closeSubpath();
    p.setBrush(QColor(0xDD, 0xDD, 0xDD));
    p.drawPath(can);
    for (double x : {13.5, 18.0, 22.5}) p.drawLine(QPointF(x, 15), QPointF(x, 33));
    return pm;
}

}  // namespace

TMgrSciezekDlg::TMgrSciezekDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("MgrSciezekDlg"));
    // The dialog is modal; the controls must exist before LoadTexts sets their texts.
    setModal(true);
    CreateControls();
    LoadTexts();
    TPlayerBridge* player = &Doc->Player();
    // A start shows the playing set of transport buttons and lights the channel switches from the
    // mask.
    connect(player, &TPlayerBridge::Started, this, [this](quint32 mask) {
        ShowChannels(mask);
        SkokBtn->show();
        StopImg->show();
        PlayBtn->hide();
        PlayImg->hide();
    });
    connect(player, &TPlayerBridge::ChannelsChanged, this, &TMgrSciezekDlg::ShowChannels);
    connect(player, &TPlayerBridge::Activity, this, &TMgrSciezekDlg::ShowActivity);
    connect(player, &TPlayerBridge::Stopped, this, &TMgrSciezekDlg::ShowStopped);
    // Bar answers are shared by all windows; only those asked for by this dialog through KeepBar
    // fill the bar field.
    connect(player, &TPlayerBridge::BarAnswered, this, [this](const QObject* window, int bar) {
        if (window == this) TaktEdit->setText(QString::number(bar));
    });
    connect(Doc, &TSongDocument::SongChanged, this, &TMgrSciezekDlg::SongChanged);
}

TMgrSciezekDlg::~TMgrSciezekDlg() = default;

QWidget* TMgrSciezekDlg::CreateColumn(int c) {
    // Each column's widgets live in Columns[c], and the Tag property holds the channel.
    TColumn& col = Columns[static_cast<std::size_t>(c)];
    col.Ch = Named(new QGroupBox(QString::number(c + 1)), ColumnName("Ch", c));
    col.Ch->setProperty("Tag", c);
    col.Ch->setAlignment(Qt::AlignHCenter);
    // The group box is filtered for left presses and moves that start a drag, and the icon for
    // drops and right presses.
    col.Ch->installEventFilter(this);
    col.Ch->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(col.Ch, &QWidget::customContextMenuRequested, this, [this, c](const QPoint& at) {
        // The right-click menu holds the merge options that MergeOptions reads when a channel is
        // dropped on another's icon.
        MergeOptionMnu->popup(Columns[static_cast<std::size_t>(c)].Ch->mapToGlobal(at));
    });
    auto* v = new QVBoxLayout(col.Ch);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(1);
    col.ChI = Named(new QToolButton(col.Ch), ColumnName("ChI", c));
    col.ChI->setFixedSize(34, 34);
    col.ChI->setIconSize(QSize(30, 30));
    col.ChI->setAcceptDrops(true);
    col.ChI->installEventFilter(this);
    connect(col.ChI, &QToolButton::clicked, this, [this, c] { ChIClick(c); });
    auto* marks = new QVBoxLayout;
    // The red mark shows a late program change (set in ReadSong).
    col.Mimg = Light(col.Ch, ColumnName("M", c, "img"), QSize(4, 12), QColor(220, 40, 40));
    col.NL = Light(col.Ch, ColumnName("NL", c), QSize(6, 6), QColor(60, 230, 60));
    col.Mimg->hide();
    col.NL->hide();
    marks->addWidget(col.Mimg);
    marks->addWidget(col.NL);
    marks->addStretch(1);
    top->addWidget(col.ChI);
    top->addLayout(marks);
    v->addLayout(top);

    // Three labels show the highest note, lowest note and black-key count; only the last gets the
    // "lbl" suffix, as in "B01lbl" against "LmaxCh01".
    for (auto [label, name] : {std::pair{&col.LmaxCh, "LmaxCh"}, {&col.LminCh, "LminCh"}, {&col.Blbl, "B"}}) {
        *label = Named(new QLabel(col.Ch), ColumnName(name, c, label == &col.Blbl ? "lbl" : ""));
        (*label)->setAlignment(Qt::AlignCenter);
        v->addWidget(*label);
    }
    col.Blbl->setStyleSheet(QStringLiteral("color: #303030; background: #E8E8E8;"));
    col.OctvBtn = Named(new QToolButton(col.Ch), ColumnName("Octv", c, "Btn"));
    col.OctvBtn->setIcon(QIcon(QStringLiteral(":/pictures/OCTAV")));
    connect(col.OctvBtn, &QToolButton::clicked, this, [this, c] { OctvBtnClick(c); });
    v->addWidget(col.OctvBtn, 0, Qt::AlignHCenter);

    auto* play = new QHBoxLayout;
    play->setSpacing(0);
    col.OnI = TextButton(col.Ch, ColumnName("OnI", c));
    col.OfI = TextButton(col.Ch, ColumnName("OfI", c));
    col.OnI->setText(QStringLiteral("\u25B6"));
    col.OfI->setText(QStringLiteral("\u25A0"));
    col.OfI->hide();
    connect(col.OnI, &QToolButton::clicked, this, [this, c] {
        // While playing, the button switches the channel on; otherwise it starts the player at bar
        // 1, passing the channel.
        if (Doc->Playing())
            Doc->Player().SetChannel(c, true);
        else
            Doc->Player().Start(1, c);
    });
    connect(col.OfI, &QToolButton::clicked, this, [this, c] { Doc->Player().SetChannel(c, false); });
    play->addWidget(col.OnI);
    play->addWidget(col.OfI);
    v->addLayout(play);

    // The box marks the channel for the master shift; its text shows the channel's pending shift.
    col.Chck = Named(new QCheckBox(QStringLiteral("0"), col.Ch), ColumnName("Chck", c));
    v->addWidget(col.Chck, 0, Qt::AlignHCenter);
    return col.Ch;
}

void TMgrSciezekDlg::CreateControls() {
    MergeOptionMnu = Named(new QMenu(this), "MergeOptionMnu");
    CaptionMnu = MergeOptionMnu->addAction(QString());
    CaptionMnu->setObjectName(QStringLiteral("CaptionMnu"));
    CaptionMnu->setEnabled(false);
    MergeOptionMnu->addSeparator();
    // Seven checkable merge options follow the disabled caption; only notes start checked.
    for (auto [action, name] : {std::pair{&NoteChck, "NoteChck"},
                                {&PBWChck, "PBWChck"},
                                {&CC1Chck, "CC1Chck"},
                                {&BreathChck, "BreathChck"},
                                {&CCaChck, "CCaChck"},
                                {&CAFChck, "CAFChck"},
                                {&PAFChck, "PAFChck"}}) {
        *action = MergeOptionMnu->addAction(QString());
        (*action)->setObjectName(QString::fromLatin1(name));
        (*action)->setCheckable(true);
    }
    NoteChck->setChecked(true);

    auto* page = new QVBoxLayout(this);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    // Row 0 holds the columns, row 1 the slots that accept drops for copy or move.
    for (int c = 0; c < 16; ++c) {
        grid->addWidget(CreateColumn(c), 0, c);
        TColumn& col = Columns[static_cast<std::size_t>(c)];
        col.DokImg = Named(new QLabel(content), ColumnName("Dok", c, "Img"));
        col.DokImg->setProperty("Tag", c);
        col.DokImg->setPixmap(SlotPicture(c));
        col.DokImg->setAlignment(Qt::AlignCenter);
        col.DokImg->setAcceptDrops(true);
        col.DokImg->installEventFilter(this);
        grid->addWidget(col.DokImg, 1, c);
    }
    // The empty stretch column 16 keeps the columns packed to the left.
    grid->setColumnStretch(16, 1);
    ColumnsArea = Named(new QScrollArea(this), "ColumnsArea");
    ColumnsArea->setWidget(content);
    ColumnsArea->setWidgetResizable(true);
    ColumnsArea->setFrameShape(QFrame::NoFrame);
    ColumnsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    page->addWidget(ColumnsArea, 1);

    // The transposition, the bin and the tools.
    auto* tools = new QHBoxLayout;
    UpDnMstr = Named(new QSpinBox(this), "UpDnMstr");
    UpDnMstr->setRange(-12, 12);
    // Each change applies the value at once to the ticked channels as a pending shift; setting_
    // silences this during a reset.
    connect(UpDnMstr, &QSpinBox::valueChanged, this, [this] { UpDnMstrClick(); });
    SemiTonLbl = Named(new QLabel(this), "SemiTonLbl");
    ChordChck = Named(new QCheckBox(QStringLiteral("0"), this), "ChordChck");
    ChordLbl = Named(new QLabel(this), "ChordLbl");
    ResetBtn = Named(new QPushButton(QStringLiteral("0"), this), "ResetBtn");
    AllBtn = Named(new QPushButton(this), "AllBtn");
    RevBtn = Named(new QPushButton(this), "RevBtn");
    WykonajBtn = Named(new QPushButton(this), "WykonajBtn");
    // Auto-default is turned off on these three; WykonajBtn keeps the dialog's default behaviour.
    for (QPushButton* b : {ResetBtn, AllBtn, RevBtn}) b->setAutoDefault(false);
    connect(ResetBtn, &QPushButton::clicked, this, &TMgrSciezekDlg::ResetBtnClick);
    connect(AllBtn, &QPushButton::clicked, this, &TMgrSciezekDlg::AllBtnClick);
    connect(RevBtn, &QPushButton::clicked, this, &TMgrSciezekDlg::RevBtnClick);
    connect(WykonajBtn, &QPushButton::clicked, this, &TMgrSciezekDlg::WykonajBtnClick);
    tools->addWidget(SemiTonLbl);
    tools->addWidget(UpDnMstr);
    tools->addWidget(ChordChck);
    tools->addWidget(ChordLbl);
    tools->addWidget(ResetBtn);
    tools->addWidget(AllBtn);
    tools->addWidget(RevBtn);
    tools->addWidget(WykonajBtn);
    tools->addStretch(1);
    KoszImg = Named(new QLabel(this), "KoszImg");
    KoszImg->setPixmap(BinPicture());
    KoszImg->setAcceptDrops(true);
    KoszImg->installEventFilter(this);
    tools->addWidget(KoszImg);
    page->addLayout(tools);

    // The transport, as in the mixing console.
    auto* bottom = new QHBoxLayout;
    PlayerGrp = Named(new QGroupBox(this), "PlayerGrp");
    auto* player = new QHBoxLayout(PlayerGrp);
    player->setContentsMargins(4, 2, 4, 2);
    PlayImg = TextButton(PlayerGrp, QStringLiteral("PlayImg"));
    StopImg = TextButton(PlayerGrp, QStringLiteral("StopImg"));
    TaktEdit = Named(new QLineEdit(QStringLiteral("1"), PlayerGrp), "TaktEdit");
    TaktEdit->setMaximumWidth(60);
    TaktEdit->installEventFilter(this);
    PlayBtn = TextButton(PlayerGrp, QStringLiteral("PlayBtn"));
    SkokBtn = TextButton(PlayerGrp, QStringLiteral("SkokBtn"));
    // The transport starts in the stopped set: PlayImg and PlayBtn visible.
    StopImg->hide();
    SkokBtn->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{PlayImg, StopImg, TaktEdit, PlayBtn, SkokBtn})
        player->addWidget(w);
    connect(PlayImg, &QToolButton::clicked, this, [this] { Doc->Player().Start(1); });
    connect(StopImg, &QToolButton::clicked, this, [this] { Doc->Player().Stop(); });
    connect(PlayBtn, &QToolButton::clicked, this, [this] { Doc->Player().Start(TaktNumber()); });
    connect(SkokBtn, &QToolButton::clicked, this, [this] { Doc->Player().Jump(TaktNumber()); });
    bottom->addWidget(PlayerGrp);
    bottom->addStretch(1);
    CofnijBtn = Named(new QPushButton(this), "CofnijBtn");
    ConsMiksBtn = Named(new QPushButton(this), "ConsMiksBtn");
    ZamknijBtn = Named(new QPushButton(this), "ZamknijBtn");
    for (QPushButton* b : {CofnijBtn, ConsMiksBtn, ZamknijBtn}) b->setAutoDefault(false);
    // Undo starts disabled; ReadSong enables it from the document.
    CofnijBtn->setEnabled(false);
    connect(CofnijBtn, &QPushButton::clicked, this, &TMgrSciezekDlg::CofnijBtnClick);
    connect(ConsMiksBtn, &QPushButton::clicked, this, &TMgrSciezekDlg::ConsMiksBtnClick);
    connect(ZamknijBtn, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(CofnijBtn);
    bottom->addWidget(ConsMiksBtn);
    bottom->addWidget(ZamknijBtn);
    page->addLayout(bottom);

    Timer = new QTimer(this);
    // Every 125 ms the activity lights fade; the timer runs as long as the dialog exists.
    Timer->setInterval(125);
    connect(Timer, &QTimer::timeout, this, &TMgrSciezekDlg::TimerTick);
    Timer->start();
}

void TMgrSciezekDlg::LoadTexts() {
    const int b = Doc->LanguageBase;
    setWindowTitle(Tx(b, 640));
    CaptionMnu->setText(Tx(b, 641));
    NoteChck->setText(Tx(b, 940));
    PBWChck->setText(Tx(b, 941));
    CC1Chck->setText(Tx(b, 942));
    BreathChck->setText(Tx(b, 943));
    CCaChck->setText(Tx(b, 944));
    CAFChck->setText(Tx(b, 945));
    PAFChck->setText(Tx(b, 946));
    ChordLbl->setText(Tx(b, 947));
    SemiTonLbl->setText(Tx(b, 645));
    CofnijBtn->setText(Tx(b, 556));
    ZamknijBtn->setText(Tx(b, 442));
    WykonajBtn->setText(Tx(b, 441));
    AllBtn->setText(Tx(b, 870));
    RevBtn->setText(Tx(b, 871));
    ConsMiksBtn->setText(Tx(b, 430));
    PlayImg->setText(Tx(b, 875));
    PlayBtn->setText(Tx(b, 875));
    StopImg->setText(Tx(b, 879));
    SkokBtn->setText(Tx(b, 876));
    for (int c = 0; c < 16; ++c) {
        const TColumn& col = Columns[static_cast<std::size_t>(c)];
        col.OnI->setToolTip(Tx(b, 712));
        col.OfI->setToolTip(Tx(b, 713));
        // The octave tooltip ends with the one-based channel number.
        col.OctvBtn->setToolTip(Tx(b, 550) + QString::number(c + 1));
    }
}

void TMgrSciezekDlg::showEvent(QShowEvent* event) {
    // Each show rereads the song and clears the pending shifts and ticks, then sizes the dialog.
    FormShow();
    FitToScreen();
    QDialog::showEvent(event);
}

// As big as the columns need, within the screen; what does not fit scrolls.
void TMgrSciezekDlg::FitToScreen() {
    QWidget* content = ColumnsArea->widget();
    // adjustSize first makes the content report its real size hint.
    content->adjustSize();
    const QSize want = content->sizeHint();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen the primary screen is used, and without that a 960×540 area.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 960, 540);
    const int bar = ColumnsArea->horizontalScrollBar()->sizeHint().height();
    const int below = PlayerGrp->sizeHint().height() + WykonajBtn->sizeHint().height() + 40;
    // Width is held between 120 and the screen width less 40; height adds the scroll bar and
    // leaves room below for the transport, the buttons and margins. With a 1080-pixel screen and
    // 100 below, the most is 920.
    ColumnsArea->setMinimumWidth(std::clamp(want.width(), 120, std::max(120, room.width() - 40)));
    ColumnsArea->setMinimumHeight(std::clamp(want.height() + bar, 120, std::max(120, room.height() - below - 60)));
    adjustSize();
    // The final size never exceeds the available screen.
    resize(size().boundedTo(room.size()));
}

void TMgrSciezekDlg::FormShow() {
    // Without a song the columns keep what they last showed.
    if (!Doc->Song) return;
    ReadSong();
    ResetInputs();
}

void TMgrSciezekDlg::ReadSong() {
    Records = ReadChannelRecords(*Doc->Song);
    // The revision read is kept so WykonajBtnClick can tell when the records are stale.
    recordsRevision_ = Doc->Revision();
    for (int c = 0; c < 16; ++c) {
        const TColumn& col = Columns[static_cast<std::size_t>(c)];
        const TChannelRecord& r = Records[static_cast<std::size_t>(c)];
        ShowVoice(c);
        col.Mimg->setVisible(r.LateProgramChange);
        // Channels without notes lose their range labels; the icon and red mark have already been
        // set.
        if (r.NoteOns <= 0) {
            for (QLabel* l : {col.LmaxCh, col.LminCh}) {
                l->clear();
                l->setToolTip(QString());
            }
            continue;
        }
        // The key span packs the highest note in the high byte and the lowest in the low byte:
        // 0x4830 gives 72 and 48; the tooltips show these numbers.
        const int high = r.KeySpan >> 8, low = r.KeySpan & 0xFF;
        col.LmaxCh->setText(QString::fromStdString(NoteName(high)));
        col.LmaxCh->setToolTip(QString::number(high));
        col.LminCh->setText(QString::fromStdString(NoteName(low)));
        col.LminCh->setToolTip(QString::number(low));
    }
    ShowBlackKeys();
    // Undo follows whether the document holds a snapshot for this window.
    CofnijBtn->setEnabled(Doc->SnapshotUndoable(this));
}

void TMgrSciezekDlg::ResetInputs() {
    for (int c = 0; c < 16; ++c) {
        const TChannelRecord& r = Records[static_cast<std::size_t>(c)];
        // A channel is ticked by default only when it has notes, is not a drum channel and is
        // melodic.
        Columns[static_cast<std::size_t>(c)].Chck->setChecked(r.NoteOns > 0 && !r.Drum && r.Melodic);
    }
    ResetBtnClick();
    ChordChck->setChecked(true);
}

void TMgrSciezekDlg::SongChanged() {
    // Pending transpositions and the ticks are the user's: they stay.
    if (isVisible()) ReadSong();
}

QString TMgrSciezekDlg::DiffFromFreshRead() const {
    // Hidden, it holds nothing: showing reads the song again.
    if (!isVisible() || !Doc->Song) return {};
    const TChannelRecords fresh = ReadChannelRecords(*Doc->Song);
    for (std::size_t c = 0; c < fresh.size(); ++c)
        if (!(Records[c] == fresh[c])) return QStringLiteral("channel %1 as read differs").arg(c + 1);
    if (CofnijBtn->isEnabled() != Doc->SnapshotUndoable(this)) return QStringLiteral("Undo button");
    return {};
}

void TMgrSciezekDlg::ShowVoice(int c) {
    const TColumn& col = Columns[static_cast<std::size_t>(c)];
    const TChannelRecord& r = Records[static_cast<std::size_t>(c)];
    if (r.NoteOns <= 0) {
        col.ChI->setIcon(QIcon());
        col.ChI->setToolTip(QString());
        return;
    }
    // The voice icon comes from the channel's bank MSB, LSB and program.
    ui::ShowVoice(col.ChI, Doc->Voices, c, r.BankMsb, r.BankLsb, r.Program);
}

void TMgrSciezekDlg::ShowPending() {
    for (int c = 0; c < 16; ++c)
        Columns[static_cast<std::size_t>(c)].Chck->setText(QString::number(Pending[static_cast<std::size_t>(c)]));
    // The chord shift is kept at kChordPending and shown on the chord box.
    ChordChck->setText(QString::number(Pending[kChordPending]));
}

void TMgrSciezekDlg::ShowBlackKeys() {
    for (int c = 0; c < 16; ++c) {
        const TChannelRecord& r = Records[static_cast<std::size_t>(c)];
        QLabel* l = Columns[static_cast<std::size_t>(c)].Blbl;
        if (r.NoteOns > 0 && !r.Drum)
            l->setText(QString::number(BlackKeyCount(r.PitchClasses, Pending[static_cast<std::size_t>(c)])));
        else
            l->clear();
    }
}

void TMgrSciezekDlg::UpDnMstrClick() {
    if (setting_) return;
    const int v = UpDnMstr->value();
    for (int c = 0; c < 16; ++c)
        if (Columns[static_cast<std::size_t>(c)].Chck->isChecked()) Pending[static_cast<std::size_t>(c)] = v;
    if (ChordChck->isChecked()) Pending[kChordPending] = v;
    ShowPending();
    ShowBlackKeys();
}

void TMgrSciezekDlg::ResetBtnClick() {
    Pending.fill(0);
    // setting_ keeps the valueChanged handler from running while the spinner returns to 0.
    setting_ = true;
    UpDnMstr->setValue(0);
    setting_ = false;
    ShowPending();
    ShowBlackKeys();
}

void TMgrSciezekDlg::AllBtnClick() {
    for (const TColumn& col : Columns) col.Chck->setChecked(true);
    // All also ticks the chord box; Rev inverts only the channel boxes.
    ChordChck->setChecked(true);
}

void TMgrSciezekDlg::RevBtnClick() {
    for (const TColumn& col : Columns) col.Chck->setChecked(!col.Chck->isChecked());
}

void TMgrSciezekDlg::WykonajBtnClick() {
    const int b = Doc->LanguageBase;
    // The key spans must be the song's own, whatever changed while hidden.
    if (recordsRevision_ != Doc->Revision()) ReadSong();
    std::array<TTransposeLimits, 16> limits{};
    bool partial = false, any = false;
    for (std::size_t c = 0; c < limits.size(); ++c) {
        if (Pending[c] == 0) continue;
        any = true;
        // Limits are worked out only for channels with a shift, from their key span; any limit
        // marked Partial needs confirmation.
        limits[c] = TransposeLimits(Records[c].KeySpan, Pending[c]);
        partial = partial || limits[c].Partial;
    }
    if (partial && Confirm(this, b, Tx(b, 644)) != QMessageBox::Yes) {
        // Without confirmation every pending shift is discarded and the song is left unchanged.
        ResetInputs();
        return;
    }
    // The chord shift applies only when the chord box is ticked.
    const int chord = ChordChck->isChecked() ? Pending[kChordPending] : 0;
    bool refused = false;
    if (any || chord != 0) {
        const TPendingShifts pending = Pending;
        // While playing, the current bar is asked for before the edit stops the player, and the
        // answer fills the bar field.
        KeepBar();
        Doc->Edit(
            Tx(b, 640), TEditGuard::StopFirst,
            [&](TGMidi2& s) {
                for (std::size_t c = 0; c < limits.size(); ++c) {
                    if (pending[c] == 0) continue;
                    const int r = s.TransposeSection(-1, static_cast<int>(c), limits[c].High, limits[c].Low,
                                                     static_cast<int8_t>(pending[c]));
                    // A result of -1 from any channel is reported afterwards with message 643.
                    if (r == -1) refused = true;
                }
                TransposeChordEvents(s, chord);
            },
            false, this);
    }
    if (refused) Info(this, b, Tx(b, 643));
    // The columns follow the song (SongChanged); the shifts were used up.
    ResetInputs();
}

void TMgrSciezekDlg::CofnijBtnClick() {
    // Undo acts only when the document holds a snapshot for this window.
    if (!Doc->SnapshotUndoable(this)) return;
    Doc->Edit(Tx(Doc->LanguageBase, 556), TEditGuard::StopFirst, [](TGMidi2& s) { s.RestoreSnapshot(); });
    ResetInputs();
}

void TMgrSciezekDlg::ConsMiksBtnClick() {
    // With no console set, the button does nothing.
    if (!Console) return;
    Console->exec();
}

TMergeOptions TMgrSciezekDlg::MergeOptions() const {
    TMergeOptions o;
    o.notes = NoteChck->isChecked();
    o.pitchBend = PBWChck->isChecked();
    o.modulation = CC1Chck->isChecked();
    o.breath = BreathChck->isChecked();
    o.otherControllers = CCaChck->isChecked();
    o.channelPressure = CAFChck->isChecked();
    o.polyPressure = PAFChck->isChecked();
    // Part SysEx is never merged from here.
    o.partSysex = false;
    return o;
}

void TMgrSciezekDlg::DropOnIcon(int source, int target) {
    // Invalid channels and a drop of a channel onto itself are ignored.
    if (!ValidChannel(source) || !ValidChannel(target) || source == target) return;
    const TMergeOptions options = MergeOptions();
    KeepBar();
    Doc->Edit(
        Tx(Doc->LanguageBase, 640), TEditGuard::StopFirst,
        [=](TGMidi2& s) { s.MergeChannel(-1, source, options, target); }, true, this);
    ResetInputs();
}

void TMgrSciezekDlg::DropOnSlot(int source, int slot, bool copy) {
    if (!ValidChannel(source) || !ValidChannel(slot) || source == slot) return;
    KeepBar();
    // No snapshot of its own, but the manager's Undo still covers it.
    Doc->Edit(
        Tx(Doc->LanguageBase, 640), TEditGuard::StopFirst,
        [=](TGMidi2& s) {
            // A Ctrl drag copies the channel to the slot; a plain drag moves it.
            if (copy)
                s.CopyChannel(-1, source, slot);
            else
                s.MoveChannel(-1, source, slot);
        },
        false, this);
    ResetInputs();
}

void TMgrSciezekDlg::DropOnBin(int source) {
    if (!ValidChannel(source)) return;
    KeepBar();
    Doc->Edit(
        Tx(Doc->LanguageBase, 640), TEditGuard::StopFirst, [=](TGMidi2& s) { s.RemoveChannel(-1, source); }, true,
        this);
    ResetInputs();
}

void TMgrSciezekDlg::ChIClick(int c) {
    // Without a splitter callback, or with an invalid channel, the click does nothing.
    if (!OpenSplitter || !ValidChannel(c)) return;
    const TChannelRecord& r = Records[static_cast<std::size_t>(c)];
    // The columns follow what the splitter did (SongChanged).
    OpenSplitter(c, r.BankMsb, r.BankLsb, r.Program, r.Melodic);
}

void TMgrSciezekDlg::ChIRightPress(int c) {
    if (!MultiEdit || !ValidChannel(c)) return;
    MultiEdit->OpenOnChannel(c);
}

void TMgrSciezekDlg::OctvBtnClick(int c) {
    if (!ValidChannel(c)) return;
    // The octave dialog is made once, owned by this dialog, and reused.
    if (!octava_) octava_ = new TOctavaDlg(Doc, this);
    octava_->Channel = c;
    octava_->Span = Records[static_cast<std::size_t>(c)].KeySpan;
    octava_->exec();
}

void TMgrSciezekDlg::StartDrag(int channel, bool copy) {
    auto* mime = new QMimeData;
    // The payload is the channel number and a copy flag, "3;0" for a move of channel 3.
    mime->setData(QString::fromLatin1(kChannelMime), QByteArray::number(channel) + (copy ? ";1" : ";0"));
    auto* drag = new QDrag(Columns[static_cast<std::size_t>(channel)].Ch);
    drag->setMimeData(mime);
    const QIcon icon = Columns[static_cast<std::size_t>(channel)].ChI->icon();
    // The drag shows the channel's voice icon when it has one, and a copy uses the plus cursor.
    if (!icon.isNull()) drag->setPixmap(icon.pixmap(QSize(30, 30)));
    if (copy) drag->setDragCursor(QIcon(QStringLiteral(":/pictures/PLUSIK")).pixmap(QSize(24, 24)), Qt::CopyAction);
    // exec returns only when the drop or cancel ends the drag.
    drag->exec(copy ? Qt::CopyAction : Qt::MoveAction);
}

int TMgrSciezekDlg::DroppedChannel(const QEvent* event, bool* copy) {
    // The cast holds since the caller passes only drag-enter, drag-move and drop events, all of
    // them QDropEvent.
    const QMimeData* mime = static_cast<const QDropEvent*>(event)->mimeData();
    const QString type = QString::fromLatin1(kChannelMime);
    if (!mime || !mime->hasFormat(type)) return -1;
    const QList<QByteArray> parts = mime->data(type).split(';');
    bool ok = false;
    const int channel = parts.value(0).toInt(&ok);
    if (!ok || !ValidChannel(channel)) return -1;
    // A payload without a second field reads as a move.
    if (copy) *copy = parts.value(1) == "1";
    return channel;
}

bool TMgrSciezekDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        bool copy = false;
        const int source = DroppedChannel(event, &copy);
        // The watched widget decides the kind: a channel's icon, a slot, or the bin.
        int kind = 0, target = -1;  // 1 icon, 2 slot, 3 bin
        for (int c = 0; c < 16 && kind == 0; ++c) {
            if (watched == Columns[static_cast<std::size_t>(c)].ChI) kind = 1, target = c;
            if (watched == Columns[static_cast<std::size_t>(c)].DokImg) kind = 2, target = c;
        }
        if (watched == KoszImg) kind = 3;
        // Drag events on other watched widgets go to the default handling.
        if (kind == 0) return QDialog::eventFilter(watched, event);
        if (source < 0) {
            // Foreign drag data is refused but the event is still consumed.
            drop->ignore();
            return true;
        }
        drop->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        drop->accept();
        // Enter and move only accept; only the drop itself acts.
        if (type != QEvent::Drop) return true;
        // Leave Qt's drag loop before the song changes and the columns refresh.
        QTimer::singleShot(0, this, [this, kind, source, target, copy] {
            if (kind == 1) DropOnIcon(source, target);
            if (kind == 2) DropOnSlot(source, target, copy);
            if (kind == 3) DropOnBin(source);
        });
        return true;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        for (int c = 0; c < 16; ++c) {
            const TColumn& col = Columns[static_cast<std::size_t>(c)];
            if (watched == col.ChI && type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
                // A right press on an icon opens the multi editor and is consumed.
                ChIRightPress(c);
                return true;
            }
            if (watched != col.Ch) continue;
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                // A left press on a column's box records where and which column; a drag starts
                // once the move passes the start distance in Manhattan length with the left button
                // held.
                pressAt_ = mouse->position().toPoint();
                pressChannel_ = c;
            } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && pressChannel_ == c &&
                       (mouse->position().toPoint() - pressAt_).manhattanLength() >=
                           QApplication::startDragDistance()) {
                // Resetting pressChannel_ means one press starts at most one drag; Ctrl makes it a
                // copy.
                pressChannel_ = -1;
                StartDrag(c, mouse->modifiers().testFlag(Qt::ControlModifier));
                return true;
            }
            break;
        }
    }
    if (watched == TaktEdit && type == QEvent::KeyPress) {
        // Digits, "." and Backspace only.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // True swallows any printable key that is neither a digit nor "."; keys with empty text,
        // such as the arrows, pass through, so "a" is dropped and "5" typed.
        return !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && t != QStringLiteral(".");
    }
    return QDialog::eventFilter(watched, event);
}

void TMgrSciezekDlg::KeepBar() {
    // The bar is asked for only while the player runs.
    if (Doc->Playing()) Doc->Player().AskBar(this);
}

int TMgrSciezekDlg::TaktNumber() const {
    bool ok = false;
    const int bar = TaktEdit->text().toInt(&ok);
    // Text that does not read as a whole number, such as "" or "12.3", gives bar 1.
    return ok ? bar : 1;
}

void TMgrSciezekDlg::ShowChannels(quint32 mask) {
    ShowPlaySwitches(Columns, mask);
}

void TMgrSciezekDlg::ShowActivity(quint32 mask) {
    // Activity holds each channel's light state: lit here from the mask and faded by TimerTick.
    LightActivity(Columns, Activity, mask);
}

void TMgrSciezekDlg::ShowStopped() {
    // A stop puts every column's play button back and returns the transport to the stopped set.
    for (TColumn& col : Columns) {
        col.OnI->show();
        col.OfI->hide();
    }
    SkokBtn->hide();
    StopImg->hide();
    PlayBtn->show();
    PlayImg->show();
}

void TMgrSciezekDlg::TimerTick() {
    FadeActivity(this, Columns, Activity);
}

}  // namespace sonaro::ui
