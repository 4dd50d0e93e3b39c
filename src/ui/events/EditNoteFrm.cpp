/*
 * Builds and runs the note editor, with bars for key (0..127), velocity (1..127) and gate time in
 * ticks, a row of note-value buttons that set the gate time, and a channel box. Each showing
 * triggered from code runs ReadEvent. It finds the note's pair, loads the bars, sets the gate
 * bar's range and decides whether Apply is enabled. Moving the gate bar updates its tick label
 * and, through GateTimeTrkChange, the note picture. OkBtnClick hands the four values and the pair
 * found at showing to ApplyNoteEdit inside one document edit. It then closes the dialog as
 * accepted or as rejected, depending on whether anything was written.
 */
#include "EditNoteFrm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "ChannelBox.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The designed size of a note picture; the buttons show it smaller.
constexpr QSize kNoteSize(24, 44);
// Half the designed size in each dimension.
constexpr QSize kButtonNoteSize(12, 22);

}  // namespace

TEditNoteDlg::TEditNoteDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditNoteDlg", parent) {
    NutaGrp = new QGroupBox(this);
    NutaGrp->setObjectName(QStringLiteral("NutaGrp"));
    // The key bar covers the full MIDI key range, 0..127.
    NoteTrk = MakeValueBar(NutaGrp, "NoteTrk", 0, 127);
    NoteLbl = MakeValueLabel(NutaGrp, "NoteLbl", QStringLiteral("[000] C#-2"));
    auto* note = new QHBoxLayout(NutaGrp);
    note->addWidget(NoteTrk, 1);
    note->addWidget(NoteLbl);
    connect(NoteTrk, &QSlider::valueChanged, this, [this](int v) { NoteLbl->setText(NoteLabelText(v)); });

    VelocGrp = new QGroupBox(this);
    VelocGrp->setObjectName(QStringLiteral("VelocGrp"));
    // The bar cannot reach 0, which MIDI reads as a note off when a note on carries it.
    VelocBar = MakeValueBar(VelocGrp, "VelocBar", 1, 127);
    VelocLbl = MakeValueLabel(VelocGrp, "VelocLbl", QStringLiteral("000"));
    auto* veloc = new QHBoxLayout(VelocGrp);
    veloc->addWidget(VelocBar, 1);
    veloc->addWidget(VelocLbl);
    connect(VelocBar, &QSlider::valueChanged, this, [this](int v) { VelocLbl->setText(QString::number(v)); });

    GateTimeGrp = new QGroupBox(this);
    GateTimeGrp->setObjectName(QStringLiteral("GateTimeGrp"));
    // A starting range only, with ppqn_ still at its default of 96, so 1..384. ReadEvent replaces
    // it with the song's own range before the user sees the bar.
    GateTimeTrk = MakeValueBar(GateTimeGrp, "GateTimeTrk", 1, 4 * ppqn_);
    GateTimeLbl = MakeValueLabel(GateTimeGrp, "GateTimeLbl", QStringLiteral("0000000"));
    NutaImg = new QLabel(GateTimeGrp);
    NutaImg->setObjectName(QStringLiteral("NutaImg"));
    NutaImg->setFixedSize(kNoteSize);
    // The slot ignores the sent value and re-reads the bar, so the constructor and ReadEvent can
    // call GateTimeTrkChange directly with the same effect.
    connect(GateTimeTrk, &QSlider::valueChanged, this, [this] { GateTimeTrkChange(); });

    auto* lengths = new QHBoxLayout;
    lengths->setSpacing(2);
    struct TLengthButton {
        QToolButton** member;
        const char* name;
        TNoteLength length;
        const char* hint;
    };
    // Each entry ties a member pointer, an object name, a note length and a tooltip together, so
    // one loop creates all six buttons and stores each in its member.
    const TLengthButton buttons[] = {
        {&TrzyDwaBtn, "TrzyDwaBtn", TNoteLength::ThirtySecond, "1/32"},
        {&SzesnBtn, "SzesnBtn", TNoteLength::Sixteenth, "1/16"},
        {&OsiemBtn, "OsiemBtn", TNoteLength::Eighth, "1/8"},
        {&CwiercBtn, "CwiercBtn", TNoteLength::Quarter, "1/4"},
        {&PolBtn, "PolBtn", TNoteLength::Half, "1/2"},
        {&CalaBtn, "CalaBtn", TNoteLength::Whole, "1/1"},
    };
    for (const TLengthButton& b : buttons) {
        auto* button = new QToolButton(GateTimeGrp);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setIcon(QIcon(QStringLiteral(":/pictures/") + QString::fromLatin1(NoteLengthPicture(b.length))));
        button->setIconSize(kButtonNoteSize);
        button->setToolTip(QString::fromLatin1(b.hint));
        // The length is copied by value into the slot, because `buttons` is a local array that no
        // longer exists once the constructor returns.
        const TNoteLength length = b.length;
        connect(button, &QToolButton::clicked, this, [this, length] {
            // 90 % of the note value: the note sounds a little shorter than it counts.
            const int64_t ticks = NoteLengthButtonTicks(length, ppqn_);
            // The result is clamped to 1..the bar's current maximum, which ReadEvent may have
            // lowered. A length longer than the bar allows lands on the maximum, and a zero result
            // still lands on 1.
            GateTimeTrk->setValue(static_cast<int>(std::clamp<int64_t>(ticks, 1, GateTimeTrk->maximum())));
        });
        lengths->addWidget(button);
        *b.member = button;
    }
    lengths->addStretch(1);

    auto* gateRow = new QHBoxLayout;
    gateRow->addWidget(GateTimeTrk, 1);
    gateRow->addWidget(GateTimeLbl);
    gateRow->addWidget(NutaImg);
    auto* gate = new QVBoxLayout(GateTimeGrp);
    gate->addLayout(gateRow);
    gate->addLayout(lengths);

    ChannelGrp = MakeChannelGroup(this, ChanelCmb, "ChanelCmb");
    ChannelGrp->setObjectName(QStringLiteral("ChannelGrp"));

    auto* buttonsRow = MakeApplyRow();
    connect(OkBtn, &QPushButton::clicked, this, &TEditNoteDlg::OkBtnClick);

    auto* main = new QVBoxLayout(this);
    main->addWidget(NutaGrp);
    main->addWidget(VelocGrp);
    main->addWidget(GateTimeGrp);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(ChannelGrp);
    channelRow->addStretch(1);
    main->addLayout(channelRow);
    main->addLayout(buttonsRow);
    // The dialog takes its size from the layout, and the user cannot resize it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Fills the gate label and picture for the bar's starting value, since no valueChanged has
    // fired yet to do it.
    LoadTexts();
    GateTimeTrkChange();
}

void TEditNoteDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    LoadCaption(580);
    NutaGrp->setTitle(Tx(lb, 566));
    VelocGrp->setTitle(Tx(lb, 800));
    GateTimeGrp->setTitle(Tx(lb, 563));
    LoadChannelGroup(ChannelGrp, ChanelCmb, lb);
}

// Only a show requested from code reloads the event. A spontaneous show, such as a restore from
// minimized, keeps whatever the user has changed.
void TEditNoteDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) ReadEvent();
    QDialog::showEvent(event);
}

void TEditNoteDlg::ReadEvent() {
    // Cleared first, so a failed read leaves no stale pair for OkBtnClick to apply.
    pair_ = TNotePair{};
    // The event must be a note-on channel message whose fourth field is not negative. Anything
    // else disables all four groups.
    const bool note = Doc->SongLoaded() && IsChannelMessageAt(*Doc->Song, Index, kNoteOn) &&
                      Doc->Song->Events[static_cast<std::size_t>(Index)][3] >= 0;
    for (QWidget* w : {static_cast<QWidget*>(NutaGrp), static_cast<QWidget*>(VelocGrp),
                       static_cast<QWidget*>(GateTimeGrp), static_cast<QWidget*>(ChannelGrp)})
        w->setEnabled(note);
    // Apply starts disabled and is enabled only at the end, once the pair and the gate range are
    // known.
    OkBtn->setEnabled(false);
    if (!note) return;

    const auto& events = Doc->Song->Events;
    // ppqn_ is taken before GateTimeMaximum and GateTimeTrkChange, which both depend on it.
    ppqn_ = Doc->Song->Ppqn;
    pair_ = FindNotePair(*Doc->Song, Index);
    const TEventTab& e = events[static_cast<std::size_t>(Index)];
    // The low four bits of the status byte are the MIDI channel, 0..15, which is the combo row.
    ChanelCmb->setCurrentIndex(e[1] & 0x0F);
    NoteTrk->setValue(e[2]);
    // The velocity comes from the note-on half, which need not be the event at Index. Without a
    // note on, the bar keeps its previous value.
    if (pair_.NoteOn >= 0) VelocBar->setValue(events[static_cast<std::size_t>(pair_.NoteOn)][3]);

    // A note too long for the bar to carry twice is shown but not applied.
    const int64_t maximum = GateTimeMaximum(pair_.GateTime, ppqn_);
    // QSlider holds an int, so a maximum above INT_MAX is capped for the bar, and `fits` turns
    // false so Apply stays disabled.
    const bool fits = maximum <= std::numeric_limits<int>::max();
    GateTimeTrk->setRange(1, static_cast<int>(std::min<int64_t>(maximum, std::numeric_limits<int>::max())));
    GateTimeTrk->setValue(static_cast<int>(std::clamp<int64_t>(pair_.GateTime, 1, GateTimeTrk->maximum())));

    // The labels are set directly, because setValue with the value the bar already holds sends no
    // valueChanged.
    NoteLbl->setText(NoteLabelText(NoteTrk->value()));
    VelocLbl->setText(QString::number(VelocBar->value()));
    GateTimeTrkChange();
    // Apply needs both halves of the note and a range that fits in an int.
    OkBtn->setEnabled(pair_.Found() && fits);
}

void TEditNoteDlg::GateTimeTrkChange() {
    const int p = GateTimeTrk->value();
    GateTimeLbl->setText(QString::number(p));
    const QString name = QString::fromLatin1(NoteLengthPicture(NoteLengthOf(p, ppqn_)));
    // The pixmap is reloaded only when the note value changes, not on every tick the bar moves.
    if (NutaImg->property("picture").toString() == name) return;
    NutaImg->setProperty("picture", name);
    // Rendered at the screen's pixel ratio so the picture stays sharp on high-DPI displays.
    NutaImg->setPixmap(QIcon(QStringLiteral(":/pictures/") + name).pixmap(kNoteSize, devicePixelRatioF()));
}

void TEditNoteDlg::OkBtnClick() {
    // OkBtnClick is public, so this guards direct calls made while ReadEvent has left Apply
    // disabled.
    if (!OkBtn->isEnabled()) return;
    // The fields go in the order channel, key, velocity, gate time, matching TNoteEdit.
    const TNoteEdit edit{ChanelCmb->currentIndex(), NoteTrk->value(), VelocBar->value(), GateTimeTrk->value()};
    bool written = false;
    Doc->Edit(StepName(windowTitle()), TEditGuard::StopFirst,
              [&](TGMidi2& song) { written = ApplyNoteEdit(song, pair_, edit); });
    // If nothing was written, the user sees a message and the dialog closes as rejected rather
    // than accepted.
    if (!written) {
        Info(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 802));
        reject();
        return;
    }
    accept();
}

}  // namespace sonaro::ui
