/*
 * Edits one channel's voice in a modal dialog: voice boxes driven by a TVoiceSelection, eight
 * sound-controller bars and, for a drum kit edited key by key, per-key drum parameters set on two
 * painted pads, a spin box and three sliders. Each change goes to the player at once as a short
 * MIDI message. Drum parameters go as NRPN triples on the drum channel and are stored in the
 * console model's per-key settings, or in the dialog's own copy when Console is null. FormShow
 * runs on each requested show and loads the voice into the velocity pane. The pane's Refreshed
 * signal then picks which parameter group is visible.
 */
#include "EditVoiceFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "MidiSink.h"
#include "Named.h"
#include "PlayerBridge.h"
#include "PlayerForm.h"
#include "PlayerMessages.h"
#include "SongDocument.h"
#include "Transport.h"
#include "UiCommon.h"
#include "VelocityPane.h"
#include "VoiceSelection.h"

namespace sonaro::ui {

namespace {

// Drum parameter slots of TDrumKeySetting.
enum : int { kCut = 0, kRes = 1, kAtt = 2, kDcy = 3, kPitch = 4, kPan = 5, kLevel = 6, kReverb = 7 };

// 141 is the 0..127 cursor range plus the 13-pixel cursor square: a cursor at 127 covers pixels
// 127 to 139 and stays inside the pad.
constexpr int kPadSide = 141;
constexpr int kCursorSide = 13;
// 192 pixels fit the widest polyline paintEvent draws: a peak at 63 plus a decay run of 127 ends
// at x 190.
constexpr QSize kEnvelopeSize(192, 78);

// Keeps a value in the 7-bit MIDI data range 0..127.
int Clamp7(int v) {
    return std::clamp(v, 0, 127);
}

// Shows a value relative to the centre 64, so 64 reads "0", 0 reads "-64" and 127 reads "63".
QString Offset(int v) {
    return QString::number(v - 64);
}

// Values at or above kDrumNotSet read "Def" and 0 reads "Rnd". Otherwise 1..63 read "L63".."L1",
// 64 reads "C" and 65..127 read "R1".."R63"; for example, 40 gives "L24".
QString PanText(int pan) {
    if (pan >= kDrumNotSet) return QStringLiteral("Def");
    if (pan == 0) return QStringLiteral("Rnd");
    if (pan < 64) return QStringLiteral("L%1").arg(64 - pan);
    if (pan == 64) return QStringLiteral("C");
    return QStringLiteral("R%1").arg(pan - 64);
}

QString LevelText(int v) {
    return v >= kDrumNotSet ? QStringLiteral("Def") : QString::number(v);
}

QComboBox* VoiceBox(QWidget* parent, const char* name) {
    auto* box = Named(new QComboBox(parent), name);
    // As wide as the longest name, and wider when the window grows.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMaxVisibleItems(24);
    return box;
}

QLabel* ValueLabel(QWidget* parent, const char* name) {
    auto* l = Named(new QLabel(parent), name);
    // "R63 " is the widest text PanText produces, so no value label changes width as its value
    // changes.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("R63 ")));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QSlider* Track(QWidget* parent, const char* name) {
    auto* t = Named(new QSlider(Qt::Horizontal, parent), name);
    t->setRange(0, 127);
    t->setMinimumWidth(128);
    return t;
}

// Fills the background, then draws grid lines every step pixels, starting from the left and top
// edges.
void Grid(QPainter& p, const QRect& r, int step) {
    p.fillRect(r, QColor(24, 32, 40));
    p.setPen(QColor(60, 80, 96));
    for (int x = r.left(); x <= r.right(); x += step) p.drawLine(x, r.top(), x, r.bottom());
    for (int y = r.top(); y <= r.bottom(); y += step) p.drawLine(r.left(), y, r.right(), y);
}

}  // namespace

// --- the painted controls ---

TSoundBar::TSoundBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 127);
    setMinimumWidth(128);
}

void TSoundBar::paintEvent(QPaintEvent* event) {
    // With the thumb hidden, only the groove is painted, so the bar shows no value; SongChanged
    // and FormShow hide it for a controller whose events come later in the song.
    if (ThumbShown) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}

// The cursor starts at (64, 63); since y stands for 127 minus resonance, that is cutoff 64 and
// resonance 64.
TCutResPad::TCutResPad(QWidget* parent) : QWidget(parent), Cursor(64, 63) {
    setFixedSize(kPadSide, kPadSide);
}

void TCutResPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Grid(p, rect(), 16);
    // Cursor is the top-left corner of the 13-pixel square, and its range 0..127 maps straight
    // onto cutoff (x) and inverted resonance (y).
    p.fillRect(QRect(Cursor, QSize(kCursorSide, kCursorSide)), isEnabled() ? QColor(250, 200, 40) : Qt::gray);
}

void TCutResPad::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Pressed(event->position().toPoint());
}

void TCutResPad::mouseMoveEvent(QMouseEvent* event) {
    // Without mouse tracking, Qt delivers moves only while a button is held; the dialog's handlers
    // ignore moves that did not start with a grab.
    emit Moved(event->position().toPoint());
}

void TCutResPad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Released(event->position().toPoint());
}

TEnvelopePad::TEnvelopePad(QWidget* parent) : QWidget(parent) {
    setFixedSize(kEnvelopeSize);
}

void TEnvelopePad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Grid(p, rect(), 12);
    // Attack 0 puts the peak at x 63 and attack 127 puts it at x 0. Values are clamped here
    // because a not-set drum value (kDrumNotSet or above) can be stored in Attack or Decay.
    const int peak = (127 - Clamp7(Attack)) / 2;
    // The line rises from the baseline at y 65 to the top at y 10, then falls back over 127 minus
    // decay pixels; for example, attack 0 and decay 0 end at x 190.
    const QPoint line[] = {{0, 65}, {peak, 10}, {peak + 127 - Clamp7(Decay), 65}};
    p.setPen(QPen(isEnabled() ? QColor(250, 200, 40) : Qt::gray, 2));
    p.drawPolyline(line, 3);
}

void TEnvelopePad::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Pressed(event->position().toPoint());
}

void TEnvelopePad::mouseMoveEvent(QMouseEvent* event) {
    emit Moved(event->position().toPoint());
}

void TEnvelopePad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Released(event->position().toPoint());
}

// --- the dialog ---

TEditVoiceDlg::TEditVoiceDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("EditVoiceDlg"));
    setModal(true);
    // SongChanged keeps the bars' enabled state in step with the console model while the dialog is
    // open.
    connect(Doc, &TSongDocument::SongChanged, this, &TEditVoiceDlg::SongChanged);

    // The voice, the playback and the buttons.
    BrzmienieGrp = Named(new QGroupBox(this), "BrzmienieGrp");
    auto* voice = new QVBoxLayout(BrzmienieGrp);
    Label1 = Named(new QLabel(BrzmienieGrp), "Label1");
    TypCmb = VoiceBox(BrzmienieGrp, "TypCmb");
    Label2 = Named(new QLabel(BrzmienieGrp), "Label2");
    PRGcmb = VoiceBox(BrzmienieGrp, "PRGcmb");
    Label3 = Named(new QLabel(BrzmienieGrp), "Label3");
    MSBLSBcmb = VoiceBox(BrzmienieGrp, "MSBLSBcmb");
    SuflerLbl = Named(new QLabel(BrzmienieGrp), "SuflerLbl");
    GrupaCmb = VoiceBox(BrzmienieGrp, "GrupaCmb");
    BrzmienieCmb = VoiceBox(BrzmienieGrp, "BrzmienieCmb");
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, TypCmb, Label2, PRGcmb, Label3, MSBLSBcmb, SuflerLbl,
                                                      GrupaCmb, BrzmienieCmb})
        voice->addWidget(w);
    Label1->setBuddy(TypCmb);
    Label2->setBuddy(PRGcmb);
    Label3->setBuddy(MSBLSBcmb);
    SuflerLbl->setBuddy(GrupaCmb);
    Transport = new TTransport(Doc, this, TTransport::BarAndBack);
    // The lambda reads Channel at click time, so the value FormShow clamps is used, not the one at
    // construction.
    Transport->AddChannelButtons(BrzmienieGrp, [this] { return Channel; });
    PlayChImg = Transport->PlayChImg;
    AllChImg = Transport->AllChImg;
    auto* solo = new QHBoxLayout;
    solo->addWidget(PlayChImg);
    solo->addWidget(AllChImg);
    solo->addStretch(1);
    voice->addLayout(solo);
    SkokGrp = Transport->SkokGrp;
    TaktEdit = Transport->TaktEdit;
    PlayBtn = Transport->PlayBtn;
    SkokBtn = Transport->SkokBtn;
    StopBtn = Transport->StopBtn;
    JumpBtn = Transport->JumpBtn;

    auto* buttons = new QHBoxLayout;
    ZamknijBtn = Named(new QPushButton(this), "ZamknijBtn");
    AnulujBtn = Named(new QPushButton(this), "AnulujBtn");
    ZamknijBtn->setDefault(true);
    buttons->addWidget(ZamknijBtn);
    buttons->addWidget(AnulujBtn);

    auto* left = new QVBoxLayout;
    left->addWidget(BrzmienieGrp);
    left->addWidget(SkokGrp);
    left->addStretch(1);
    left->addLayout(buttons);

    // The sound controllers.
    ParamAllGrp = Named(new QGroupBox(this), "ParamAllGrp");
    auto* sound = new QGridLayout(ParamAllGrp);
    const char* bars[] = {"AttBar", "DecBar", "RelBar", "CutBar", "ResBar", "VDepBar", "VRatBar", "VDelBar"};
    const char* labels[] = {"AttLbl", "DecLbl", "RelLbl", "CutLbl", "ResLbl", "VDepLbl", "VRatLbl", "VDelLbl"};
    for (int i = 0; i < 8; ++i) {
        const auto u = static_cast<std::size_t>(i);
        SoundNames[u] = new QLabel(ParamAllGrp);
        SoundBars[u] = Named(new TSoundBar(ParamAllGrp), bars[i]);
        SoundLbls[u] = ValueLabel(ParamAllGrp, labels[i]);
        sound->addWidget(SoundNames[u], i, 0);
        sound->addWidget(SoundBars[u], i, 1);
        sound->addWidget(SoundLbls[u], i, 2);
        // Each bar's index i is its slot in Bars, BarEvents and kBarControllers, so the bar names
        // above must stay in that order.
        connect(SoundBars[u], &QSlider::valueChanged, this, [this, i] { BarChange(i); });
    }
    // The stretch row below the eight controller rows keeps them packed at the top.
    sound->setRowStretch(8, 1);

    // The drum key parameters.
    ParamDrmGrp = Named(new QGroupBox(this), "ParamDrmGrp");
    auto* drum = new QGridLayout(ParamDrmGrp);
    ResCutDrmPB = Named(new TCutResPad(ParamDrmGrp), "ResCutDrmPB");
    CutOffLbl = ValueLabel(ParamDrmGrp, "CutOffLbl");
    ResoLbl = ValueLabel(ParamDrmGrp, "ResoLbl");
    AttDrmPB = Named(new TEnvelopePad(ParamDrmGrp), "AttDrmPB");
    AttDrmLbl = ValueLabel(ParamDrmGrp, "AttDrmLbl");
    DcyDrmLbl = ValueLabel(ParamDrmGrp, "DcyDrmLbl");
    PitchDrmUpDn = Named(new QSpinBox(ParamDrmGrp), "PitchDrmUpDn");
    PitchDrmUpDn->setRange(0, 127);
    PitchDrmLbl = ValueLabel(ParamDrmGrp, "PitchDrmLbl");
    PanDrmTrk = Track(ParamDrmGrp, "PanDrmTrk");
    PanDrmLbl = ValueLabel(ParamDrmGrp, "PanDrmLbl");
    LevDrmTrk = Track(ParamDrmGrp, "LevDrmTrk");
    LevDrmLbl = ValueLabel(ParamDrmGrp, "LevDrmLbl");
    RevrbTrk = Track(ParamDrmGrp, "RevrbTrk");
    RevLbl = ValueLabel(ParamDrmGrp, "RevLbl");
    auto caption = [this](const char* text) { return new QLabel(QString::fromLatin1(text), ParamDrmGrp); };
    auto* padValues = new QGridLayout;
    padValues->addWidget(caption("CutOff:"), 0, 0);
    padValues->addWidget(CutOffLbl, 0, 1);
    padValues->addWidget(caption("Reso:"), 1, 0);
    padValues->addWidget(ResoLbl, 1, 1);
    padValues->setRowStretch(2, 1);
    auto* envValues = new QGridLayout;
    envValues->addWidget(caption("Attack:"), 0, 0);
    envValues->addWidget(AttDrmLbl, 0, 1);
    envValues->addWidget(caption("Decay:"), 1, 0);
    envValues->addWidget(DcyDrmLbl, 1, 1);
    envValues->setRowStretch(2, 1);
    drum->addWidget(ResCutDrmPB, 0, 0, 1, 2);
    drum->addLayout(padValues, 0, 2);
    drum->addWidget(AttDrmPB, 1, 0, 1, 2);
    drum->addLayout(envValues, 1, 2);
    const std::pair<const char*, std::pair<QWidget*, QLabel*>> rows[] = {{"Pitch:", {PitchDrmUpDn, PitchDrmLbl}},
                                                                         {"Pan:", {PanDrmTrk, PanDrmLbl}},
                                                                         {"Level:", {LevDrmTrk, LevDrmLbl}},
                                                                         {"Reverb:", {RevrbTrk, RevLbl}}};
    int row = 2;
    for (const auto& [text, controls] : rows) {
        drum->addWidget(caption(text), row, 0);
        drum->addWidget(controls.first, row, 1);
        drum->addWidget(controls.second, row, 2);
        ++row;
    }
    drum->setRowStretch(row, 1);
    // Hidden until MicroChckClick finds a drum kit edited key by key on the drum channel.
    ParamDrmGrp->hide();
    for (QLabel* l : {CutOffLbl, ResoLbl, AttDrmLbl, DcyDrmLbl, PitchDrmLbl, PanDrmLbl, LevDrmLbl, RevLbl})
        l->installEventFilter(this);

    connect(ResCutDrmPB, &TCutResPad::Pressed, this, &TEditVoiceDlg::PadPressed);
    connect(ResCutDrmPB, &TCutResPad::Moved, this, &TEditVoiceDlg::PadMoved);
    connect(ResCutDrmPB, &TCutResPad::Released, this, &TEditVoiceDlg::PadReleased);
    connect(AttDrmPB, &TEnvelopePad::Pressed, this, &TEditVoiceDlg::EnvelopePressed);
    connect(AttDrmPB, &TEnvelopePad::Moved, this, &TEditVoiceDlg::EnvelopeMoved);
    connect(AttDrmPB, &TEnvelopePad::Released, this, [this] { EnvelopeReleased(); });
    connect(PitchDrmUpDn, &QSpinBox::valueChanged, this, [this](int v) {
        // setting_ is set while ShowDrumKey loads the controls, so filling them is not taken as an
        // edit and sent back.
        if (!setting_) SetDrumValue(kPitch, v);
    });
    for (auto [track, slot] : {std::pair{PanDrmTrk, int(kPan)}, {LevDrmTrk, int(kLevel)}, {RevrbTrk, int(kReverb)}})
        connect(track, &QSlider::valueChanged, this, [this, slot = slot](int v) {
            if (!setting_) SetDrumValue(slot, v);
        });

    auto* middle = new QVBoxLayout;
    middle->addWidget(ParamAllGrp);
    middle->addWidget(ParamDrmGrp);
    middle->addStretch(1);

    Pane = new TVelocityPane(Doc, this);
    Pane->FollowSelection = true;
    Pane->ButtonsOnChanges = true;
    Pane->ResetTransposition = true;
    Pane->SnapshotOnce = true;
    connect(Pane, &TVelocityPane::Refreshed, this, &TEditVoiceDlg::MicroChckClick);
    connect(Pane, &TVelocityPane::KeySelected, this, [this] {
        if (!ParamDrmGrp->isHidden()) ShowDrumKey();
    });
    // These mark that the pane changed the song since FormShow cleared the flag.
    connect(Pane, &TVelocityPane::Applied, this, [this] { songChanged_ = true; });
    connect(Pane, &TVelocityPane::Undone, this, [this] { songChanged_ = true; });
    connect(Pane, &TVelocityPane::Executing, this, &TEditVoiceDlg::Executing);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left);
    page->addLayout(middle);
    page->addWidget(Pane, 1);

    Selection = new TVoiceSelection(Doc, GrupaCmb, BrzmienieCmb, TypCmb, PRGcmb, MSBLSBcmb, this);
    Selection->PlaceholderPrograms = true;
    Selection->SilentShow = true;
    connect(Selection, &TVoiceSelection::VoiceChanged, this, &TEditVoiceDlg::VoiceChanged);

    connect(ZamknijBtn, &QPushButton::clicked, this, &TEditVoiceDlg::ZamknijBtnClick);
    connect(AnulujBtn, &QPushButton::clicked, this, &TEditVoiceDlg::AnulujBtnClick);
    LoadTexts();
}

TEditVoiceDlg::~TEditVoiceDlg() = default;

void TEditVoiceDlg::LoadTexts() {
    const int b = Doc->LanguageBase;
    // Clamped here as well because LoadTexts can run before FormShow clamps Channel.
    setWindowTitle(Tx(b, 400) + QString::number(std::clamp(Channel, 0, 15) + 1));
    BrzmienieGrp->setTitle(Tx(b, 401));
    Label1->setText(Tx(b, 421));
    Label2->setText(Tx(b, 422));
    Label3->setText(Tx(b, 423));
    SuflerLbl->setText(Tx(b, 424));
    ParamAllGrp->setTitle(Tx(b, 410));
    ParamDrmGrp->setTitle(Tx(b, 410));
    // The order matches the bars built in the constructor: attack, decay, then the bar named
    // RelBar, cutoff, resonance and the three bars named VDep, VRat and VDel.
    const QString names[] = {QStringLiteral("Attack:"),
                             QStringLiteral("Decay:"),
                             Tx(b, 860),
                             QStringLiteral("CutOff:"),
                             QStringLiteral("Reso:"),
                             Tx(b, 861),
                             Tx(b, 862),
                             Tx(b, 863)};
    for (std::size_t i = 0; i < 8; ++i) SoundNames[i]->setText(names[i]);
    Pane->LoadTexts();
    Pane->DrumGrp->setTitle(Tx(b, 446));
    Pane->MicroChck->setText(Tx(b, 447));
    ZamknijBtn->setText(QStringLiteral("OK"));
    AnulujBtn->setText(Tx(b, 413));
    Transport->LoadTexts(b);
}

void TEditVoiceDlg::showEvent(QShowEvent* event) {
    // As in the voice chooser, spontaneous shows such as a restore from minimized keep the current
    // edits.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

// Which controllers change later, as the console's model (which follows the song) says.
static std::array<bool, 8> ChangedLater(const TConsoleModel& console, int channel) {
    std::array<bool, 8> later{};
    // The channel is clamped so the index stays inside the 16 channel mixes.
    const TChannelMix& mix = console.ChannelMix[static_cast<std::size_t>(std::clamp(channel, 0, 15))];
    for (std::size_t i = 0; i < later.size(); ++i) {
        // Each bar controller number must appear in kSoundControllerNumbers, because its position
        // there indexes SoundControllerEvents.
        const auto* at = std::find(kSoundControllerNumbers.begin(), kSoundControllerNumbers.end(),
                                   TEditVoiceDlg::kBarControllers[i]);
        later[i] =
            mix.SoundControllerEvents[static_cast<std::size_t>(at - kSoundControllerNumbers.begin())] == kChangedLater;
    }
    return later;
}

QString TEditVoiceDlg::DiffFromFreshRead() const {
    // An empty string means no difference. A hidden dialog reports none, and the first bar whose
    // changed-later state disagrees with the console is named by its controller number.
    if (!isVisible()) return {};
    if (Console) {
        const std::array<bool, 8> later = ChangedLater(*Console, Channel);
        for (std::size_t i = 0; i < later.size(); ++i)
            if ((BarEvents[i] == kChangedLater) != later[i])
                return QStringLiteral("controller %1").arg(kBarControllers[i]);
    }
    return Pane->DiffFromFreshRead();
}

void TEditVoiceDlg::SongChanged() {
    // Calls made while FormShow drops the snapshot are ignored, so that notification does not
    // touch the bars before they are set up.
    if (!isVisible() || !Console || dropping_) return;
    const std::array<bool, 8> later = ChangedLater(*Console, Channel);
    for (std::size_t i = 0; i < later.size(); ++i) {
        // Only bars whose state flipped are changed. The bar's value is kept, and a bar whose
        // controller changes later is disabled with its thumb hidden.
        if ((BarEvents[i] == kChangedLater) == later[i]) continue;
        BarEvents[i] = later[i] ? kChangedLater : kNoEvent;
        SoundBars[i]->ThumbShown = !later[i];
        SoundBars[i]->setEnabled(!later[i]);
        SoundBars[i]->update();
    }
}

void TEditVoiceDlg::FormShow() {
    Channel = std::clamp(Channel, 0, 15);
    setWindowTitle(Tx(Doc->LanguageBase, 400) + QString::number(Channel + 1));
    songChanged_ = false;
    // Undo goes back to the song as it is now. Dropping another tool's
    // snapshot is announced, so that tool's Undo button goes off.
    dropping_ = true;
    Doc->DropSnapshot();
    dropping_ = false;
    Pane->SnapshotNext();
    // While setting_ is on, setValue still updates the labels through BarChange, but nothing is
    // sent to the player.
    setting_ = true;
    for (std::size_t i = 0; i < 8; ++i) {
        TSoundBar* bar = SoundBars[i];
        bar->ThumbShown = BarEvents[i] != kChangedLater;
        bar->setEnabled(bar->ThumbShown);
        bar->setValue(Clamp7(Bars[i]));
        SoundLbls[i]->setText(Offset(bar->value()));
        bar->update();
    }
    setting_ = false;
    // Starting each show with cleared local key settings, no pad grab and no envelope drag means
    // no edit from an earlier show carries over.
    ownKeys_ = {};
    padGrab_.reset();
    envSlot_ = -1;

    curMsb_ = MSB;
    curLsb_ = LSB;
    curProgram_ = Program;
    // -1 marks that no voice has been loaded yet in this show.
    loadedMsb_ = -1;
    // showing_ lets VoiceChanged, emitted while Show fills the boxes, only record the voice;
    // LoadVoice then runs once below.
    showing_ = true;
    Selection->Channel = Channel;
    Selection->Show(MSB, LSB, Program);
    showing_ = false;
    LoadVoice();
    // The voice boxes now hold their names: the window widens to show them
    // whole, as far as the screen allows.
    const QScreen* s = screen();
    // The window only grows: its width becomes the size hint's, limited to the screen's available
    // width, and is never reduced.
    const int wide = std::min(sizeHint().width(), s ? s->availableGeometry().width() : sizeHint().width());
    if (wide > width()) resize(wide, height());
}

// --- the voice ---

void TEditVoiceDlg::VoiceChanged(int msb, int lsb, int program) {
    // The comparison uses the voice held before this call; picking the voice already shown returns
    // without a reload.
    const bool same = msb == curMsb_ && lsb == curLsb_ && program == curProgram_;
    curMsb_ = msb;
    curLsb_ = lsb;
    curProgram_ = program;
    // Showing loads the voice once it is done; the same voice again keeps
    // what the pane holds.
    if (showing_ || same) return;
    LoadVoice();
}

void TEditVoiceDlg::LoadVoice() {
    // Every other voice sets MicroChck again from its kind (on for a drum
    // kit), also after one of the same kind; reloading runs its handler.
    loadedMsb_ = std::max(curMsb_, 0);
    Pane->SetVoice(curMsb_, curLsb_, curProgram_);
    Pane->SetChannel(Channel);
    Pane->Reload();
}

// Pane switching: the drum parameters take the place of the sound controllers
// for a drum kit on channel 10 edited key by key.
void TEditVoiceDlg::MicroChckClick() {
    // Runs after every pane refresh. The drum group shows only when MicroChck is on, the MSB is a
    // drum bank and the channel is the drum channel.
    const bool drums = Pane->MicroChck->isChecked() && isDrumBank(curMsb_) && Channel == kDrumChannel;
    ParamAllGrp->setVisible(!drums);
    ParamDrmGrp->setVisible(drums);
    if (drums) ShowDrumKey();
}

// --- the sound controllers ---

void TEditVoiceDlg::BarChange(int slot) {
    const auto u = static_cast<std::size_t>(slot);
    const int v = SoundBars[u]->value();
    SoundLbls[u]->setText(Offset(v));
    // A control change on the dialog's channel with the bar's controller number. Nothing is sent
    // during setting_ or while the thumb is hidden.
    if (!setting_ && SoundBars[u]->ThumbShown) Send(0xB0 + Channel, kBarControllers[u], v);
}

// --- the drum keys ---

std::optional<int> TEditVoiceDlg::DrumKey() const {
    const int i = Pane->SelectedRecord();
    if (i < 0) return std::nullopt;
    const VelocityKeyRecord& r = Pane->Details().KeyDetails[static_cast<std::size_t>(i)];
    // The key that sounds is the recorded key plus its transposition, so key 36 moved by +2 edits
    // key 38. A result outside 0..127, or no selected record, gives no key.
    const int key = r.Key + r.Transposition;
    if (key < 0 || key > 127) return std::nullopt;
    return key;
}

TDrumKeySetting* TEditVoiceDlg::KeySetting() {
    const auto key = DrumKey();
    if (!key) return nullptr;
    // The returned pointer indexes a 128-entry array by key, either the console's or the dialog's
    // own.
    auto& keys = Console ? Console->DrumKeySettings : ownKeys_;
    return &keys[static_cast<std::size_t>(*key)];
}

void TEditVoiceDlg::DrumLabels(const std::array<int, 8>& v) {
    CutOffLbl->setText(Offset(v[kCut]));
    ResoLbl->setText(Offset(v[kRes]));
    AttDrmLbl->setText(Offset(v[kAtt]));
    DcyDrmLbl->setText(Offset(v[kDcy]));
    PitchDrmLbl->setText(Offset(v[kPitch]));
    PanDrmLbl->setText(PanText(v[kPan]));
    LevDrmLbl->setText(LevelText(v[kLevel]));
    RevLbl->setText(LevelText(v[kReverb]));
}

void TEditVoiceDlg::ShowDrumKey() {
    const TDrumKeySetting* s = KeySetting();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ResCutDrmPB, AttDrmPB, PitchDrmUpDn, PanDrmTrk, LevDrmTrk, RevrbTrk})
        w->setEnabled(s != nullptr);
    // Switching keys drops any pad or envelope drag, so a later release cannot write the old drag
    // into the new key.
    padGrab_.reset();
    envSlot_ = -1;
    if (!s) {
        for (QLabel* l : {CutOffLbl, ResoLbl, AttDrmLbl, DcyDrmLbl, PitchDrmLbl, PanDrmLbl, LevDrmLbl, RevLbl})
            l->clear();
        return;
    }
    std::array<int, 8> v{};
    for (std::size_t i = 0; i < 8; ++i) v[i] = s->Values[i];
    setting_ = true;
    ResCutDrmPB->Cursor = QPoint(Clamp7(v[kCut]), 127 - Clamp7(v[kRes]));
    ResCutDrmPB->update();
    AttDrmPB->Attack = v[kAtt];
    AttDrmPB->Decay = v[kDcy];
    AttDrmPB->update();
    PitchDrmUpDn->setValue(Clamp7(v[kPitch]));
    // A not-set value puts its slider at the centre 64 while its label still reads "Def"; setting_
    // stops that 64 from being stored.
    PanDrmTrk->setValue(v[kPan] >= kDrumNotSet ? 64 : v[kPan]);
    LevDrmTrk->setValue(v[kLevel] >= kDrumNotSet ? 64 : v[kLevel]);
    RevrbTrk->setValue(v[kReverb] >= kDrumNotSet ? 64 : v[kReverb]);
    setting_ = false;
    DrumLabels(v);
}

void TEditVoiceDlg::SendDrum(int slot, int value) {
    const auto key = DrumKey();
    if (!key) return;
    // Always on the drum channel: controller 99 carries the key's parameter number, 98 carries the
    // key and 6 carries the clamped value, as a MIDI NRPN.
    const int status = 0xB0 + kDrumChannel;
    Send(status, 99, kDrumParamNumbers[static_cast<std::size_t>(slot)]);
    Send(status, 98, *key);
    Send(status, 6, Clamp7(value));
}

void TEditVoiceDlg::SetDrumValue(int slot, int value) {
    TDrumKeySetting* s = KeySetting();
    if (!s) return;
    s->Values[static_cast<std::size_t>(slot)] = static_cast<uint8_t>(Clamp7(value));
    SendDrum(slot, value);
    std::array<int, 8> v{};
    for (std::size_t i = 0; i < 8; ++i) v[i] = s->Values[i];
    // All labels are refreshed, so a value that read "Def" now shows its number.
    DrumLabels(v);
}

void TEditVoiceDlg::RestoreDrumValue(int slot) {
    TDrumKeySetting* s = KeySetting();
    if (!s) return;
    const auto u = static_cast<std::size_t>(slot);
    s->Values[u] = s->AsRead[u];
    // A value that is not set is not sent, but for the level the instrument
    // is given its usual 100.
    if (s->AsRead[u] < kDrumNotSet)
        SendDrum(slot, s->AsRead[u]);
    else if (slot == kLevel)
        SendDrum(slot, 100);
    ShowDrumKey();
}

void TEditVoiceDlg::PadPressed(QPoint at) {
    if (!KeySetting()) return;
    // padGrab_ holds where inside the cursor square the press landed, so the cursor does not jump
    // to the mouse; a press outside the square starts no drag.
    if (QRect(ResCutDrmPB->Cursor, QSize(kCursorSide, kCursorSide)).contains(at)) padGrab_ = at - ResCutDrmPB->Cursor;
}

void TEditVoiceDlg::PadMoved(QPoint at) {
    if (!padGrab_ || !KeySetting()) return;
    // The new corner is the mouse minus the grab offset, clamped. With offset (5, 5) and mouse
    // (70, 20), the cursor goes to (65, 15), which is cutoff 65 ("1") and resonance 112 ("48").
    const QPoint p(Clamp7(at.x() - padGrab_->x()), Clamp7(at.y() - padGrab_->y()));
    if (p == ResCutDrmPB->Cursor) return;
    ResCutDrmPB->Cursor = p;
    ResCutDrmPB->update();
    CutOffLbl->setText(Offset(p.x()));
    ResoLbl->setText(Offset(127 - p.y()));
    // Both values are sent on every move, but they are stored in the key setting only on release.
    SendDrum(kCut, p.x());
    SendDrum(kRes, 127 - p.y());
}

void TEditVoiceDlg::PadReleased(QPoint) {
    TDrumKeySetting* s = KeySetting();
    if (!padGrab_ || !s) return;
    padGrab_.reset();
    s->Values[kCut] = static_cast<uint8_t>(ResCutDrmPB->Cursor.x());
    s->Values[kRes] = static_cast<uint8_t>(127 - ResCutDrmPB->Cursor.y());
}

void TEditVoiceDlg::EnvelopePressed(QPoint at) {
    const TDrumKeySetting* s = KeySetting();
    if (!s) return;
    // The upper band (y below 36) drags attack and the lower band (41..76) drags decay; a press on
    // 36..40 or below 76 starts nothing.
    if (at.y() < 36)
        envSlot_ = kAtt;
    else if (at.y() >= 41 && at.y() <= 76)
        envSlot_ = kDcy;
    else
        return;
    envStartX_ = at.x();
    // The drag starts from the stored value, which may be not set; EnvelopeMoved clamps it.
    envStart_ = s->Values[static_cast<std::size_t>(envSlot_)];
}

void TEditVoiceDlg::EnvelopeMoved(QPoint at) {
    if (envSlot_ < 0 || !KeySetting()) return;
    // Dragging right lowers the value by one step per 3 pixels: from 64, moving 30 pixels right
    // gives 54. Integer division truncates toward zero, so a 4-pixel move changes it by 1.
    const int v = Clamp7(envStart_ - (at.x() - envStartX_) / 3);
    int& shown = envSlot_ == kAtt ? AttDrmPB->Attack : AttDrmPB->Decay;
    if (v == shown) return;
    shown = v;
    AttDrmPB->update();
    (envSlot_ == kAtt ? AttDrmLbl : DcyDrmLbl)->setText(Offset(v));
    SendDrum(envSlot_, v);
}

void TEditVoiceDlg::EnvelopeReleased() {
    TDrumKeySetting* s = KeySetting();
    if (envSlot_ < 0 || !s) return;
    // Only on release is the dragged value written to the key setting, after SendDrum has already
    // played it during the drag.
    s->Values[static_cast<std::size_t>(envSlot_)] =
        static_cast<uint8_t>(Clamp7(envSlot_ == kAtt ? AttDrmPB->Attack : AttDrmPB->Decay));
    envSlot_ = -1;
}

// --- closing ---

void TEditVoiceDlg::ZamknijBtnClick() {
    if (Channel == kDrumChannel && !ParamDrmGrp->isHidden()) {
        // Keys without notes in the song (at their place or transposed there)
        // keep only their level.
        std::array<bool, 128> played{};
        const VelocityPitchDetails& d = Pane->Details();
        for (int i = 0; i < d.KeyCount(); ++i) {
            const VelocityKeyRecord& r = d.KeyDetails[static_cast<std::size_t>(i)];
            // A key counts as played both at its recorded place and at its transposed place.
            for (int key : {int(r.Key), r.Key + r.Transposition})
                if (key >= 0 && key < 128) played[static_cast<std::size_t>(key)] = true;
        }
        auto& keys = Console ? Console->DrumKeySettings : ownKeys_;
        for (std::size_t k = 0; k < 128; ++k) {
            if (played[k]) continue;
            for (int slot : {kCut, kRes, kAtt, kDcy, kPitch, kPan, kReverb})
                keys[k].Values[static_cast<std::size_t>(slot)] = 64;
            keys[k].Values[kLevel] = keys[k].AsRead[kLevel];
        }
    }
    // The voice is copied back only when the selection holds a chosen voice; the bar values are
    // copied back in either case.
    if (Selection->Chosen()) {
        MSB = curMsb_;
        LSB = curLsb_;
        Program = curProgram_;
    }
    for (std::size_t i = 0; i < 8; ++i) Bars[i] = SoundBars[i]->value();
    done(QDialog::Accepted);
}

void TEditVoiceDlg::AnulujBtnClick() {
    if (Channel == kDrumChannel && !ParamDrmGrp->isHidden()) {
        auto& keys = Console ? Console->DrumKeySettings : ownKeys_;
        // All 128 keys go back to their values as read.
        for (TDrumKeySetting& k : keys) k.Values = k.AsRead;
    }
    if (Pane->CofnijBtn->isEnabled()) Pane->Undo();
    // QDialog::reject is called directly because this class's reject override calls this method,
    // which would otherwise recurse.
    QDialog::reject();
}

void TEditVoiceDlg::reject() {
    // Escape and closing the window take the same restore and undo path as the Cancel button.
    AnulujBtnClick();
}

// --- playback ---

void TEditVoiceDlg::Executing() {
    // A transposition moves events: playback stops first, and the bar it
    // reached is kept for the next start.
    const VelocityPitchDetails& d = Pane->Details();
    // Only a nonzero transposition on the channel or on some key, while the song is playing, stops
    // playback.
    bool transposes = d.Channel.Transposition != 0;
    for (int i = 0; i < d.KeyCount(); ++i) transposes |= d.KeyDetails[static_cast<std::size_t>(i)].Transposition != 0;
    if (!transposes || !Doc->Playing()) return;
    if (Doc->Player().PlayState() > 0) Doc->Player().AskBar(this);
    Doc->Player().StopAndWait();
}

void TEditVoiceDlg::Send(int status, int d1, int d2) {
    // The status byte and both data bytes go to the document's player as one short message.
    Doc->Player().SendShort(PackShort(status, d1, d2));
}

bool TEditVoiceDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QLabel* labels[] = {CutOffLbl, ResoLbl, AttDrmLbl, DcyDrmLbl, PitchDrmLbl, PanDrmLbl, LevDrmLbl, RevLbl};
        // The labels and slots are aligned by index, so each label restores its own parameter. The
        // double-click is consumed, and every other event passes on.
        const int slotOf[] = {kCut, kRes, kAtt, kDcy, kPitch, kPan, kLevel, kReverb};
        for (int i = 0; i < 8; ++i)
            if (watched == labels[i]) {
                RestoreDrumValue(slotOf[i]);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace sonaro::ui
