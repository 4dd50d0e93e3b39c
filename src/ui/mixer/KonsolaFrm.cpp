// The mixing console window.
#include "KonsolaFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ChannelLights.h"
#include "ChannelManager.h"
#include "EditVoiceFrm.h"
#include "MidiSink.h"
#include "MultiEditFrm.h"
#include "Named.h"
#include "OctavaForm.h"
#include "SongDocument.h"
#include "Transport.h"
#include "UiCommon.h"
#include "VoiceIcon.h"

namespace sonaro::ui {

namespace {

// Turns a zero-based channel into its two-digit one-based number, so 0 gives "01" and 15 gives
// "16"; the strip controls' object names are built from it.
QString Two(int c) {
    return QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0'));
}

// "PG01Btn" for channel 0.
QString StripName(const char* prefix, int c, const char* suffix = "") {
    return QString::fromLatin1(prefix) + Two(c) + QString::fromLatin1(suffix);
}

// Makes a small indicator label filled with `colour`. Without autoFillBackground the Window colour
// set in the palette would not be painted.
QLabel* Light(QWidget* parent, const QString& name, QSize size, const QColor& colour) {
    auto* l = Named(new QLabel(parent), name);
    l->setFixedSize(size);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    l->setPalette(p);
    return l;
}

}  // namespace

// LoadTexts must follow CreateControls because it writes into the tab bar, the legend, the master
// group and every strip. From then on, the player's signals drive the play switches and activity
// lights, and every song change is followed while the window is visible.
TKonsolaDlg::TKonsolaDlg(TSongDocument* doc, TMultiEditDlg* multiEdit, QWidget* parent)
    : QDialog(parent), Doc(doc), multiEdit_(multiEdit) {
    setObjectName(QStringLiteral("KonsolaDlg"));
    setModal(true);
    CreateControls();
    LoadTexts();
    TPlayerBridge* player = &Doc->Player();
    connect(player, &TPlayerBridge::Started, this, [this](quint32 mask) {
        ShowChannels(mask);
        // The solo buttons are hidden when a strip is created and appear only once playback
        // starts; ShowStopped hides them again.
        for (TStrip& s : Strips) s.So->show();
    });
    connect(player, &TPlayerBridge::ChannelsChanged, this, &TKonsolaDlg::ShowChannels);
    connect(player, &TPlayerBridge::Activity, this, &TKonsolaDlg::ShowActivity);
    connect(player, &TPlayerBridge::Stopped, this, &TKonsolaDlg::ShowStopped);
    connect(Doc, &TSongDocument::SongChanged, this, &TKonsolaDlg::SongChanged);
}

TKonsolaDlg::~TKonsolaDlg() = default;

// Fills Strips[c] with one channel's widgets and returns its group box, which CreateControls adds
// to the row of strips. The lambdas capture c, so each control reports its own channel.
QWidget* TKonsolaDlg::CreateStrip(int c) {
    TStrip& s = Strips[static_cast<std::size_t>(c)];
    s.Ch = Named(new QGroupBox(QString::number(c + 1)), StripName("Ch", c));
    auto* v = new QVBoxLayout(s.Ch);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(1);

    auto* top = new QHBoxLayout;
    s.PGBtn = Named(new QToolButton(s.Ch), StripName("PG", c, "Btn"));
    s.PGBtn->setFixedSize(34, 34);
    s.PGBtn->setIconSize(QSize(30, 30));
    // The filter routes a right press on the voice button to PGBtnRightPress (multi-edit). A left
    // click still reaches PGBtnClick through clicked.
    s.PGBtn->installEventFilter(this);
    connect(s.PGBtn, &QToolButton::clicked, this, [this, c] { PGBtnClick(c); });
    auto* marks = new QVBoxLayout;
    // Both marks start hidden. VoiceTexts shows the red one when the channel's voice changes later
    // in the song.
    s.Mimg = Light(s.Ch, StripName("M", c, "img"), QSize(4, 12), QColor(220, 40, 40));
    s.NL = Light(s.Ch, StripName("NL", c), QSize(6, 6), QColor(60, 230, 60));
    s.Mimg->hide();
    s.NL->hide();
    marks->addWidget(s.Mimg);
    marks->addWidget(s.NL);
    marks->addStretch(1);
    top->addWidget(s.PGBtn);
    top->addLayout(marks);
    v->addLayout(top);

    s.LV = Named(new QLabel(s.Ch), StripName("LV", c));
    s.LV->setAlignment(Qt::AlignCenter);
    v->addWidget(s.LV);
    s.Bar = Named(new QSlider(Qt::Vertical, s.Ch), StripName("Bar", c));
    // The level is the negated slider value: -100 means level 100. With the inverted appearance,
    // -127 (level 127) sits at the top, so a louder channel has its thumb higher.
    s.Bar->setRange(-127, 0);
    s.Bar->setInvertedAppearance(true);
    s.Bar->setMinimumHeight(80);
    s.Bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // valueChanged also fires when code calls setValue. That is why BarChange checks RefreshFlag
    // before writing to the model.
    connect(s.Bar, &QSlider::valueChanged, this, [this, c] { BarChange(c); });
    v->addWidget(s.Bar, 1, Qt::AlignHCenter);
    s.Chck = Named(new QCheckBox(s.Ch), StripName("Chck", c));
    v->addWidget(s.Chck, 0, Qt::AlignHCenter);
    s.PanBar = Named(new QSlider(Qt::Horizontal, s.Ch), StripName("PanBar", c));
    s.PanBar->setRange(0, 127);
    s.PanBar->setMaximumWidth(44);
    connect(s.PanBar, &QSlider::valueChanged, this, [this, c] { PanBarChange(c); });
    v->addWidget(s.PanBar);
    // The three velocity figures are created in the same order as the first three legend rows.
    // AlignLegend relies on that order.
    for (auto [label, name] : {std::pair{&s.LmaxCh, "LmaxCh"}, {&s.LsrCh, "LsrCh"}, {&s.LminCh, "LminCh"}}) {
        *label = Named(new QLabel(s.Ch), StripName(name, c));
        (*label)->setAlignment(Qt::AlignCenter);
        v->addWidget(*label);
    }
    s.OctvBtn = Named(new QToolButton(s.Ch), StripName("Octv", c, "Btn"));
    s.OctvBtn->setIcon(QIcon(QStringLiteral(":/pictures/OCTAV")));
    connect(s.OctvBtn, &QToolButton::clicked, this, [this, c] { OctvBtnClick(c); });
    v->addWidget(s.OctvBtn, 0, Qt::AlignHCenter);
    // These labels hold the highest and lowest note. They match legend rows 3 and 4.
    for (auto [label, name] : {std::pair{&s.SmaxCh, "SmaxCh"}, {&s.SminCh, "SminCh"}}) {
        *label = Named(new QLabel(s.Ch), StripName(name, c));
        (*label)->setAlignment(Qt::AlignCenter);
        v->addWidget(*label);
    }
    auto* play = new QHBoxLayout;
    play->setSpacing(0);
    s.OnI = TextButton(s.Ch, StripName("OnI", c));
    s.OfI = TextButton(s.Ch, StripName("OfI", c));
    s.So = TextButton(s.Ch, StripName("So", c));
    s.OnI->setText(QStringLiteral("\u25B6"));
    s.OfI->setText(QStringLiteral("\u25A0"));
    s.So->setText(QStringLiteral("S"));
    // Only the play button shows at first. The player's Started and ChannelsChanged signals switch
    // them over.
    s.OfI->hide();
    s.So->hide();
    connect(s.OnI, &QToolButton::clicked, this, [this, c] {
        // While playing, this only switches channel c back on; otherwise it starts the player with
        // 1 and c.
        if (Doc->Playing())
            Doc->Player().SetChannel(c, true);
        else
            Doc->Player().Start(1, c);
    });
    connect(s.OfI, &QToolButton::clicked, this, [this, c] { Doc->Player().SetChannel(c, false); });
    connect(s.So, &QToolButton::clicked, this, [this, c] {
        // Solo: channel c stays on and each of the other fifteen is switched off.
        for (int i = 0; i < 16; ++i) Doc->Player().SetChannel(i, i == c);
    });
    for (QToolButton* b : {s.OnI, s.OfI, s.So}) play->addWidget(b);
    v->addLayout(play);
    return s.Ch;
}

// Builds the window: four tabs choosing which level the strip sliders edit, the sixteen strips and
// their legend in a scroll area, the master group with the average bar, and the transport row with
// apply and close.
void TKonsolaDlg::CreateControls() {
    auto* page = new QVBoxLayout(this);
    Pages = Named(new QTabBar(this), "Pages");
    // The tab texts come from LoadTexts. PagesChange uses the tab index as ActiveLevel.
    for (int i = 0; i < 4; ++i) Pages->addTab(QString());
    connect(Pages, &QTabBar::currentChanged, this, [this] { PagesChange(); });
    page->addWidget(Pages);

    auto* middle = new QHBoxLayout;
    auto* strips = new QWidget;
    auto* row = new QHBoxLayout(strips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int c = 0; c < 16; ++c) row->addWidget(CreateStrip(c));
    // The figures' legend: placed level with the figures of the strips once
    // they are laid out (AlignLegend).
    legend_ = Named(new QWidget(strips), "LegendPnl");
    const char* legendNames[] = {"MaxVeloLbl", "AveVeloLbl", "MinVeloLbl", "HighNoteLbl", "LowNoteLbl"};
    for (std::size_t i = 0; i < Legend.size(); ++i) Legend[i] = Named(new QLabel(legend_), legendNames[i]);
    legend_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The legend comes after the sixteen strips in the row. Its width is fixed in LoadTexts once
    // its texts are known.
    row->addWidget(legend_);
    row->addStretch(1);
    StripsArea = Named(new QScrollArea(this), "StripsArea");
    StripsArea->setWidget(strips);
    StripsArea->setWidgetResizable(true);
    StripsArea->setFrameShape(QFrame::NoFrame);
    middle->addWidget(StripsArea, 1);

    MasterGrp = Named(new QGroupBox(this), "MasterGrp");
    auto* master = new QVBoxLayout(MasterGrp);
    MS = Named(new QLabel(MasterGrp), "MS");
    QFont bold = MS->font();
    bold.setBold(true);
    MS->setFont(bold);
    MS->setAlignment(Qt::AlignCenter);
    TypLbl = Named(new QLabel(MasterGrp), "TypLbl");
    TypLbl->setAlignment(Qt::AlignCenter);
    SumaBar = Named(new QProgressBar(MasterGrp), "SumaBar");
    SumaBar->setOrientation(Qt::Vertical);
    SumaBar->setRange(0, 127);
    SumaBar->setTextVisible(false);
    SumaBar->setMinimumHeight(130);
    // The filter turns presses on the bar into SumaBarMouseDown, which scales the checked levels.
    SumaBar->installEventFilter(this);
    AllBtn = Named(new QPushButton(MasterGrp), "AllBtn");
    RevBtn = Named(new QPushButton(MasterGrp), "RevBtn");
    connect(AllBtn, &QPushButton::clicked, this, &TKonsolaDlg::AllBtnClick);
    connect(RevBtn, &QPushButton::clicked, this, &TKonsolaDlg::RevBtnClick);
    master->addWidget(MS);
    master->addWidget(TypLbl);
    master->addWidget(SumaBar, 1, Qt::AlignHCenter);
    master->addWidget(AllBtn);
    master->addWidget(RevBtn);
    middle->addWidget(MasterGrp);
    page->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    // The transport builds the player and jump controls itself. The dialog only keeps pointers to
    // its widgets and places them.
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
    bottom->addWidget(PlayerGrp);
    bottom->addWidget(SkokGrp);
    SoloOffBtn = TextButton(this, QStringLiteral("SoloOffBtn"));
    connect(SoloOffBtn, &QToolButton::clicked, this, [this] {
        // Does nothing while stopped; otherwise it switches all sixteen channels back on.
        if (!Doc->Playing()) return;
        for (int i = 0; i < 16; ++i) Doc->Player().SetChannel(i, true);
    });
    bottom->addWidget(SoloOffBtn);
    bottom->addStretch(1);
    ZastosujBtn = Named(new QPushButton(this), "ZastosujBtn");
    ZamknijBtn = Named(new QPushButton(this), "ZamknijBtn");
    // As the default button, Enter applies the console.
    ZastosujBtn->setDefault(true);
    connect(ZastosujBtn, &QPushButton::clicked, this, &TKonsolaDlg::ZastosujBtnClick);
    connect(ZamknijBtn, &QPushButton::clicked, this, &TKonsolaDlg::ZamknijBtnClick);
    bottom->addWidget(ZastosujBtn);
    bottom->addWidget(ZamknijBtn);
    page->addLayout(bottom);

    Timer = new QTimer(this);
    // Every 125 ms (eight times a second) the activity lights are faded.
    Timer->setInterval(125);
    connect(Timer, &QTimer::timeout, this, &TKonsolaDlg::TimerTick);
    Timer->start();
}

// Sets all texts from the language base. Each legend label is resized to its new text first, so
// the legend's width fits the widest label plus 4 pixels.
void TKonsolaDlg::LoadTexts() {
    const int b = Doc->LanguageBase;
    setWindowTitle(Tx(b, 430));
    for (int i = 0; i < 4; ++i) Pages->setTabText(i, Tx(b, 850 + i));
    int legendWidth = 0;
    for (std::size_t i = 0; i < Legend.size(); ++i) {
        Legend[i]->setText(Tx(b, 854 + static_cast<int>(i)));
        Legend[i]->adjustSize();
        legendWidth = std::max(legendWidth, Legend[i]->width());
    }
    legend_->setFixedWidth(legendWidth + 4);
    MasterGrp->setTitle(Tx(b, 414));
    AllBtn->setText(Tx(b, 870));
    RevBtn->setText(Tx(b, 871));
    ZastosujBtn->setText(Tx(b, 412));
    ZamknijBtn->setText(Tx(b, 442));
    Transport->LoadTexts(b);
    SoloOffBtn->setText(Tx(b, 859));
    for (int c = 0; c < 16; ++c) {
        const TStrip& s = Strips[static_cast<std::size_t>(c)];
        s.OnI->setToolTip(Tx(b, 712));
        s.OfI->setToolTip(Tx(b, 713));
        s.So->setToolTip(Tx(b, 714));
        // Each octave button's tooltip ends with its one-based channel number.
        s.OctvBtn->setToolTip(Tx(b, 550) + QString::number(c + 1));
    }
}

// FormShow decides which strips are visible, so it must run before FitToContent measures them.
// AlignLegend is queued with a zero timer so it runs after the layout has placed the shown strips.
void TKonsolaDlg::showEvent(QShowEvent* event) {
    FormShow();
    FitToContent();
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &TKonsolaDlg::AlignLegend);
}

// Resizing moves the strips' rows, so the legend is placed again.
void TKonsolaDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    AlignLegend();
}

// As big as the shown strips need, within the screen; what does not fit scrolls.
void TKonsolaDlg::FitToContent() {
    QWidget* content = StripsArea->widget();
    content->adjustSize();
    const QSize want = content->sizeHint();
    // Without any screen, a 1920 x 1080 area is assumed.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The horizontal scroll bar's height is added to the wanted height, so a scroll bar does not
    // cover the strips.
    const int bar = StripsArea->horizontalScrollBar()->sizeHint().height();
    const int others = MasterGrp->sizeHint().width() + 48;
    const int below = Pages->sizeHint().height() + ZastosujBtn->sizeHint().height() + PlayerGrp->sizeHint().height();
    // The width is kept between 120 and the screen width minus the master group and 48 pixels. For
    // example, with a 1366-pixel screen and a 100-pixel master group, a 1500-pixel row gets 1218
    // pixels and scrolls.
    StripsArea->setMinimumWidth(std::clamp(want.width(), 120, std::max(120, room.width() - others)));
    // Likewise, the height leaves room for the tabs, the buttons, the player group and 80 more
    // pixels.
    StripsArea->setMinimumHeight(std::clamp(want.height() + bar, 120, std::max(120, room.height() - below - 80)));
    adjustSize();
    resize(size().boundedTo(room.size()));
}

// Each legend text beside the row of figures it names, in the first shown strip.
void TKonsolaDlg::AlignLegend() {
    // isVisibleTo(this) tests the strip's own shown state, so this works before the dialog itself
    // is on screen.
    const TStrip* shown = nullptr;
    for (const TStrip& s : Strips)
        if (s.Ch->isVisibleTo(this)) {
            shown = &s;
            break;
        }
    // With no strip shown, the legend texts are hidden too.
    for (QLabel* l : Legend) l->setVisible(shown != nullptr);
    if (!shown) return;
    const std::array<QLabel*, 5> rows{shown->LmaxCh, shown->LsrCh, shown->LminCh, shown->SmaxCh, shown->SminCh};
    for (std::size_t i = 0; i < Legend.size(); ++i) {
        // The row label's origin is mapped into the legend's parent and made relative to the
        // legend. The text is then centred on the row: a row at y 200 with height 20 and a label
        // 14 high puts the label at y 203.
        const QPoint at = rows[i]->mapTo(legend_->parentWidget(), QPoint(0, 0)) - legend_->pos();
        Legend[i]->move(0, at.y() + (rows[i]->height() - Legend[i]->height()) / 2);
    }
}

// A full read: the console model and note ranges are read from the song anew, the revision is
// recorded, and every display is refreshed. VelocityLabels(true) also resets which strips feed the
// master.
void TKonsolaDlg::FormShow() {
    TGMidi2& song = *Doc->Song;
    Model.ReadConsoleModel(song);
    song.CollectNoteStats(-1, 0, 127);
    Model.ReadNoteRanges(song);
    // ZastosujBtnClick compares this revision with the document's to detect a model read before
    // the latest edit.
    modelRevision_ = Doc->Revision();
    VoiceTexts();
    PanSliders();
    NoteRangeLabels();
    VelocityLabels(true);
    PagesChange();
}

// Unlike FormShow, this lets the model follow the changed song instead of reading it afresh, and
// keeps the user's master checks.
void TKonsolaDlg::FollowSong() {
    TGMidi2& song = *Doc->Song;
    Model.FollowSong(song);
    song.CollectNoteStats(-1, 0, 127);
    modelRevision_ = Doc->Revision();
    VoiceTexts();
    PanSliders();
    NoteRangeLabels();
    VelocityLabels(false);
    PagesChange();
}

void TKonsolaDlg::SongChanged() {
    // Hidden, the console holds nothing: showing reads the song again.
    if (isVisible()) FollowSong();
}

// Reads a second model from the song and compares it with the one held. It returns a short
// description of the first difference found: events, values as read, untouched pan or levels, drum
// keys, strip visibility or the active slider. It returns an empty string when they agree, when
// the window is hidden or when no song is loaded.
QString TKonsolaDlg::DiffFromFreshRead() const {
    if (!isVisible() || !Doc->SongLoaded()) return {};
    TConsoleModel fresh;
    fresh.ReadConsoleModel(*Doc->Song);
    fresh.ReadNoteRanges(*Doc->Song);
    if (Model.FirstNoteIndex != fresh.FirstNoteIndex) return QStringLiteral("first notes");
    for (std::size_t c = 0; c < 16; ++c) {
        const TChannelMix& m = Model.ChannelMix[c];
        const TChannelMix& f = fresh.ChannelMix[c];
        const QString ch = QString::number(c + 1);
        if (m.LevelEvents != f.LevelEvents || m.PanEvent != f.PanEvent || m.BankMsbEvent != f.BankMsbEvent ||
            m.BankLsbEvent != f.BankLsbEvent || m.ProgramEvent != f.ProgramEvent ||
            m.SoundControllerEvents != f.SoundControllerEvents)
            return QStringLiteral("channel %1: event positions").arg(ch);
        if (m.VoiceChangesLater != f.VoiceChangesLater || m.NoteRange != f.NoteRange)
            return QStringLiteral("channel %1: voice changes or key range").arg(ch);
        // The values as read, but for a voice the voice editor forced to be written.
        TMixAsRead r = Model.MixAsRead[c];
        const TMixAsRead& fr = fresh.MixAsRead[c];
        for (auto [held, read] :
             {std::pair{&r.BankMsb, fr.BankMsb}, {&r.BankLsb, fr.BankLsb}, {&r.Program, fr.Program}})
            if (*held == 255) *held = read;
        if (!(r == fr)) return QStringLiteral("channel %1: values as read").arg(ch);
        // A value the user did not change is the song's.
        if (m.Pan == r.Pan && m.Pan != f.Pan) return QStringLiteral("channel %1: pan").arg(ch);
        for (std::size_t k = 0; k < 4; ++k)
            if (RoundLevel(m.Levels[k]) == r.Levels[k] && RoundLevel(m.Levels[k]) != RoundLevel(f.Levels[k]))
                return QStringLiteral("channel %1: level %2").arg(ch).arg(k);
    }
    for (std::size_t key = 0; key < 128; ++key) {
        const TDrumKeySetting& d = Model.DrumKeySettings[key];
        const TDrumKeySetting& f = fresh.DrumKeySettings[key];
        if (d.Events != f.Events || d.AsRead != f.AsRead) return QStringLiteral("drum key %1").arg(key);
    }
    const TChannelRecords records = ReadChannelRecords(*Doc->Song);
    for (int c = 0; c < 16; ++c) {
        const TStrip& s = Strips[static_cast<std::size_t>(c)];
        const bool notes = records[static_cast<std::size_t>(c)].NoteOns > 0;
        if (s.Ch->isVisibleTo(this) != notes) return QStringLiteral("strip %1 shown").arg(c + 1);
        const std::size_t level = static_cast<std::size_t>(ActiveLevel);
        // The slider can show at most 127, hence the min: a rounded level of 140 sits at -127.
        if (notes &&
            -s.Bar->value() != std::min(RoundLevel(Model.ChannelMix[static_cast<std::size_t>(c)].Levels[level]), 127))
            return QStringLiteral("strip %1 slider").arg(c + 1);
    }
    return {};
}

void TKonsolaDlg::VoiceTexts() {
    const TGMidi2& song = *Doc->Song;
    for (int c = 0; c < 16; ++c) {
        const TStrip& s = Strips[static_cast<std::size_t>(c)];
        const TChannelMix& mix = Model.ChannelMix[static_cast<std::size_t>(c)];
        // The red mark is set for every channel. Only channels whose stat [1] is positive, the
        // same test that shows a strip, get a voice picture.
        s.Mimg->setVisible(mix.VoiceChangesLater);
        if (song.GetChannelStats(c)[1] <= 0) continue;
        ShowVoice(s.PGBtn, Doc->Voices, c, mix.BankMsb, mix.BankLsb, mix.Program);
    }
}

void TKonsolaDlg::PanSliders() {
    const TGMidi2& song = *Doc->Song;
    for (int c = 0; c < 16; ++c) {
        const TStrip& s = Strips[static_cast<std::size_t>(c)];
        const TChannelMix& mix = Model.ChannelMix[static_cast<std::size_t>(c)];
        // A pan that changes later in the song gets no slider.
        const bool shown = song.GetChannelStats(c)[1] > 0 && mix.PanEvent != kChangedLater;
        // Setting the position sends nothing while the slider is hidden.
        s.PanBar->setVisible(false);
        s.PanBar->setValue(mix.Pan);
        s.PanBar->setToolTip(PanText(mix.Pan));
        s.PanBar->setVisible(shown);
    }
}

void TKonsolaDlg::NoteRangeLabels() {
    const TGMidi2& song = *Doc->Song;
    for (int c = 0; c < 16; ++c) {
        const TStrip& s = Strips[static_cast<std::size_t>(c)];
        if (song.GetChannelStats(c)[1] <= 0) continue;
        const int range = Model.ChannelMix[static_cast<std::size_t>(c)].NoteRange;
        // High note in the upper byte, low note in the lower: 0x4824 gives high 72 and low 36.
        const int high = range >> 8, low = range & 0xFF;
        s.SmaxCh->setText(QString::fromStdString(NoteName(high)));
        s.SmaxCh->setToolTip(QString::number(high));
        s.SminCh->setText(QString::fromStdString(NoteName(low)));
        s.SminCh->setToolTip(QString::number(low));
    }
}

void TKonsolaDlg::VelocityLabels(bool resetChecks) {
    const TGMidi2& song = *Doc->Song;
    for (int c = 0; c < 16; ++c) {
        const TStrip& s = Strips[static_cast<std::size_t>(c)];
        const TChannelStat st = song.GetChannelStats(c);
        const bool notes = st[1] > 0;
        if (notes) {
            // Stats [4], [3] and [2] fill the max, average and min rows of the legend.
            s.LmaxCh->setText(QString::number(st[4]));
            s.LsrCh->setText(QString::number(st[3]));
            s.LminCh->setText(QString::number(st[2]));
        }
        s.Ch->setVisible(notes);
        // Following the song keeps the user's choice of strips for the master.
        if (resetChecks || !notes) s.Chck->setChecked(notes);
    }
}

void TKonsolaDlg::PagesChange() {
    // With RefreshFlag off, the setValue calls below do not write rounded levels back over the
    // model's fractional ones, and do not recompute the master once per strip.
    RefreshFlag = false;
    // All bars are hidden first, so BarChange sends no controller while positions are loaded. Only
    // bars that get a level are shown again.
    for (TStrip& s : Strips) s.Bar->setVisible(false);
    // currentIndex is -1 with no tabs; the clamp turns that into 0.
    ActiveLevel = std::clamp(Pages->currentIndex(), 0, 3);
    static const char* const kShort[] = {"VOL", "REV", "CHOR", "FX 4"};
    TypLbl->setText(QString::fromLatin1(kShort[ActiveLevel]));
    const TGMidi2& song = *Doc->Song;
    for (int c = 0; c < 16; ++c) {
        const TStrip& s = Strips[static_cast<std::size_t>(c)];
        const TChannelMix& mix = Model.ChannelMix[static_cast<std::size_t>(c)];
        // Channels without notes, or whose event for this level is below kNoEvent, keep a hidden
        // slider.
        if (song.GetChannelStats(c)[1] <= 0 || mix.LevelEvents[static_cast<std::size_t>(ActiveLevel)] < kNoEvent)
            continue;
        s.Bar->setValue(-RoundLevel(mix.Levels[static_cast<std::size_t>(ActiveLevel)]));
        // The label reads back the slider, so a level the slider clamped shows as 127.
        s.LV->setText(QString::number(-s.Bar->value()));
        s.Bar->setVisible(true);
    }
    ShowMaster();
    RefreshFlag = true;
}

// A user move stores the new level in the model and updates the master. The label is always
// refreshed. The controller is sent only for a visible bar, which also covers the bars moved by
// SumaBarMouseDown.
void TKonsolaDlg::BarChange(int c) {
    const TStrip& s = Strips[static_cast<std::size_t>(c)];
    const int value = -s.Bar->value();
    if (RefreshFlag) {
        Model.ChannelMix[static_cast<std::size_t>(c)].Levels[static_cast<std::size_t>(ActiveLevel)] =
            static_cast<float>(value);
        ShowMaster();
    }
    s.LV->setText(QString::number(value));
    if (s.Bar->isVisibleTo(this)) SendControl(c, kLevelControllers[static_cast<std::size_t>(ActiveLevel)], value);
}

void TKonsolaDlg::PanBarChange(int c) {
    const TStrip& s = Strips[static_cast<std::size_t>(c)];
    const int pan = s.PanBar->value();
    Model.ChannelMix[static_cast<std::size_t>(c)].Pan = static_cast<uint8_t>(pan);
    s.PanBar->setToolTip(PanText(pan));
    // Controller 10 is MIDI pan.
    if (s.PanBar->isVisibleTo(this)) SendControl(c, 10, pan);
}

// 0..60 show as L60..L0, 61..66 as C, and 67..127 as R0..R60. For example, 30 gives L30, 64 gives
// C and 100 gives R33.
QString TKonsolaDlg::PanText(int pan) {
    if (pan <= 60) return QStringLiteral("L%1").arg(60 - pan);
    if (pan <= 66) return QStringLiteral("C");
    return QStringLiteral("R%1").arg(pan - 67);
}

// Maps 0..127 through blue, cyan, green and yellow to red, and -1 (no checked strip) to black. For
// example, 16 gives (0, 128, 255), 48 gives (0, 255, 127), 80 gives (128, 255, 0) and 120 gives
// (255, 63, 0).
QColor TKonsolaDlg::MasterColour(int v) {
    if (v < 0) return Qt::black;
    if (v == 0) return {0, 0, 255};
    if (v < 32) return {0, 8 * v, 255};
    if (v == 32) return {0, 255, 255};
    if (v < 64) return {0, 255, 511 - 8 * v};
    if (v == 64) return {0, 255, 0};
    if (v < 96) return {8 * v - 512, 255, 0};
    if (v == 96) return {255, 255, 0};
    return {255, std::max(0, 1023 - 8 * v), 0};
}

// Averages the level of every checked strip, rounding to the nearest integer: 100, 80 and 81 give
// 87. With nothing checked, the figure shows "---" and the bar is empty.
void TKonsolaDlg::ShowMaster() {
    int sum = 0, count = 0;
    for (const TStrip& s : Strips) {
        if (!s.Chck->isChecked()) continue;
        sum += -s.Bar->value();
        ++count;
    }
    int average = -1;
    if (count > 0) {
        average = static_cast<int>(std::nearbyint(static_cast<double>(sum) / count));
        MS->setText(QString::number(average));
        SumaBar->setValue(average);
    } else {
        MS->setText(QStringLiteral("---"));
        SumaBar->setValue(0);
    }
    SumaBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }").arg(MasterColour(average).name()));
    SumaBar->setProperty("colour", MasterColour(average));
}

// The click height is scaled to a 130-pixel bar. In a 260-pixel bar, y 70 gives 9100, which is
// below 10400, so the levels rise. A click in the middle band does nothing.
void TKonsolaDlg::SumaBarMouseDown(int y) {
    // The bar's top part raises, its bottom part lowers (at 130 pixels: above
    // 40 and below 90).
    const int h = std::max(1, SumaBar->height());
    double factor = 0;
    if (y * 130 < 40 * h)
        factor = 1.053;
    else if (y * 130 > 90 * h)
        factor = 0.95;
    else
        return;
    // Each factor multiplies the fractional model level, so clicks compound: 100 becomes 105.3 and
    // shows as 105. BarChange then sends the new value, because the bar is visible.
    RefreshFlag = false;
    for (int c = 0; c < 16; ++c) {
        const TStrip& s = Strips[static_cast<std::size_t>(c)];
        // Only checked strips with a visible slider are scaled.
        if (!s.Chck->isChecked() || !s.Bar->isVisibleTo(this)) continue;
        float& level = Model.ChannelMix[static_cast<std::size_t>(c)].Levels[static_cast<std::size_t>(ActiveLevel)];
        level = static_cast<float>(level * factor);
        s.Bar->setValue(-RoundLevel(level));
    }
    ShowMaster();
    RefreshFlag = true;
}

// Checks every shown strip.
void TKonsolaDlg::AllBtnClick() {
    for (const TStrip& s : Strips)
        if (s.Ch->isVisibleTo(this)) s.Chck->setChecked(true);
}

// Inverts the check of every shown strip.
void TKonsolaDlg::RevBtnClick() {
    for (const TStrip& s : Strips)
        if (s.Ch->isVisibleTo(this)) s.Chck->setChecked(!s.Chck->isChecked());
}

void TKonsolaDlg::ZastosujBtnClick() {
    // Values that have events are written in place, also while the song
    // plays; new events need playback stopped first.
    // A model read at an older revision writes nowhere before it is read again.
    if (modelRevision_ != Doc->Revision()) FollowSong();
    // The model knows whether applying needs new events. Only then must playback stop first.
    const TEditGuard guard = Model.NeedsInsertions() ? TEditGuard::StopFirst : TEditGuard::InPlace;
    TConsoleModel& model = Model;
    // The strips follow the applied song (SongChanged).
    Doc->Edit(Tx(Doc->LanguageBase, 430), guard, [&model](TGMidi2& s) { model.ApplyConsole(s); });
}

// Asks only when the mix differs from what was read; Yes applies before closing or switching.
void TKonsolaDlg::AskToApply() {
    if (!Model.IsMixChanged()) return;
    if (Confirm(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 431)) == QMessageBox::Yes) ZastosujBtnClick();
}

void TKonsolaDlg::ZamknijBtnClick() {
    AskToApply();
    accept();
}

// Escape and closing the window ask to apply just as Close does.
void TKonsolaDlg::reject() {
    AskToApply();
    QDialog::reject();
}

// The voice editor is created once and reused. It gets the channel's voice and sound controllers,
// and the console model, so its drum key edits land in Model.DrumKeySettings.
void TKonsolaDlg::PGBtnClick(int c) {
    if (!voiceEditor_) voiceEditor_ = new TEditVoiceDlg(Doc, this);
    TEditVoiceDlg& e = *voiceEditor_;
    TChannelMix& mix = Model.ChannelMix[static_cast<std::size_t>(c)];
    // The editor's bars go in another order than the model's slots.
    const auto slotOf = [](int controller) {
        const auto* at = std::find(kSoundControllerNumbers.begin(), kSoundControllerNumbers.end(), controller);
        return static_cast<std::size_t>(at - kSoundControllerNumbers.begin());
    };
    e.Channel = c;
    e.MSB = mix.BankMsb;
    e.LSB = mix.BankLsb;
    e.Program = mix.Program;
    for (std::size_t i = 0; i < e.Bars.size(); ++i) {
        const std::size_t slot = slotOf(TEditVoiceDlg::kBarControllers[i]);
        e.Bars[i] = mix.SoundControllers[slot];
        e.BarEvents[i] = mix.SoundControllerEvents[slot];
    }
    e.Console = &Model;
    const bool ok = e.exec() == QDialog::Accepted;
    if (ok) {
        // A chosen voice marks the as-read values with 255, which never equals a read value, so
        // the mix counts as changed and applying writes the voice.
        if (e.Program != mix.Program || e.LSB != mix.BankLsb || e.MSB != mix.BankMsb) {
            // Never equal to a real value: the apply writes the voice.
            TMixAsRead& read = Model.MixAsRead[static_cast<std::size_t>(c)];
            read.BankMsb = read.BankLsb = read.Program = 255;
        }
        // Values are clamped to MIDI range before going back to the model.
        mix.Program = static_cast<uint8_t>(std::clamp(e.Program, 0, 127));
        mix.BankLsb = static_cast<uint8_t>(std::clamp(e.LSB, 0, 127));
        // A voice without a bank: the apply writes no bank select for it.
        mix.BankMsb = static_cast<uint8_t>(std::clamp(e.MSB, 0, kNoBankMsb));
        for (std::size_t i = 0; i < e.Bars.size(); ++i)
            mix.SoundControllers[slotOf(TEditVoiceDlg::kBarControllers[i])] = std::clamp(e.Bars[i], 0, 127);
        // Only the voice pictures and marks need refreshing; the sliders shown here do not hold
        // sound controllers.
        VoiceTexts();
    }
    // What the editor changed in the song, the figures already follow (SongChanged).
}

// Changes pending here are offered for applying before the multi-edit opens. Afterwards everything
// is read anew, since that dialog may have edited the song; this also resets the master checks.
void TKonsolaDlg::PGBtnRightPress(int c) {
    if (!multiEdit_) return;
    AskToApply();
    multiEdit_->OpenOnChannel(c);
    FormShow();
}

void TKonsolaDlg::OctvBtnClick(int c) {
    // Created once. The span handed over is the packed high/low NoteRange.
    if (!octava_) octava_ = new TOctavaDlg(Doc, this);
    octava_->Channel = c;
    octava_->Span = Model.ChannelMix[static_cast<std::size_t>(c)].NoteRange;
    // The key ranges follow what it changed (SongChanged).
    octava_->exec();
}

bool TKonsolaDlg::eventFilter(QObject* watched, QEvent* event) {
    // Any press on the master bar is consumed after scaling, whichever button.
    if (watched == SumaBar && event->type() == QEvent::MouseButtonPress) {
        SumaBarMouseDown(static_cast<int>(static_cast<QMouseEvent*>(event)->position().y()));
        return true;
    }
    // A right press on a voice button opens the multi-edit and is consumed, so it does not also
    // click.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        for (int c = 0; c < 16; ++c)
            if (watched == Strips[static_cast<std::size_t>(c)].PGBtn) {
                PGBtnRightPress(c);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void TKonsolaDlg::SendControl(int channel, int number, int value) {
    // A control change on the channel: channel 2 with controller 7 sends status 0xB2, with the
    // value clamped to 0..127.
    Doc->Player().SendShort(PackShort(0xB0 + channel, number, std::clamp(value, 0, 127)));
}

void TKonsolaDlg::ShowChannels(quint32 mask) {
    ShowPlaySwitches(Strips, mask);
}

void TKonsolaDlg::ShowActivity(quint32 mask) {
    LightActivity(Strips, Activity, mask);
}

// After playback stops, each strip shows only its play button.
void TKonsolaDlg::ShowStopped() {
    for (TStrip& s : Strips) {
        s.OnI->show();
        s.OfI->hide();
        s.So->hide();
    }
}

void TKonsolaDlg::TimerTick() {
    // Each tick dims the activity lights of the strips.
    FadeActivity(this, Strips, Activity);
}

}  // namespace sonaro::ui
