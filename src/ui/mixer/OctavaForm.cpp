/*
 * Asks for an octave shift of one channel's notes and applies it to the song as one undoable edit.
 * TSpanBar is a key slider that also paints the channel's current note span as a strip under its
 * groove; two of them pick the low and high key, and each one's change handler keeps them in
 * order. The caller sets Channel and Span before showing. Each show resets the shift to zero and
 * the rule box to checked, then shows the span. Apply moves either the keys between the bars or
 * those outside them and reads the new span back; Undo restores the dialog's own snapshot.
 */
#include "OctavaForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "ChannelBox.h"
#include "Console.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// Sets the control's objectName to the name of its role.
template <class T>
T* Called(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

// One value per key, 0 to 127, with a tick every 12 keys, one per octave.
TSpanBar::TSpanBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 127);
    setMinimumWidth(256);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(12);
}

// A low above the high hides the strip; ShowSpan passes 1 and 0 for that.
void TSpanBar::SetSelection(int low, int high) {
    selStart_ = low;
    selEnd_ = high;
    update();
}

void TSpanBar::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    // An empty selection leaves only the plain slider.
    if (selStart_ > selEnd_) return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const int handle = style()->pixelMetric(QStyle::PM_SliderLength, &opt, this);
    // Handle centres travel over the groove minus one handle length, so the strip lines up with
    // the handle at each key; the minimum of 1 guards a groove narrower than the handle.
    const int span = std::max(1, groove.width() - handle);
    auto x = [&](int v) {
        return groove.left() + handle / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(v, minimum(), maximum()), span);
    };
    QPainter p(this);
    // A strip two pixels high along the bottom edge, from the low key's x to the high key's x.
    p.fillRect(QRect(QPoint(x(selStart_), height() - 4), QPoint(x(selEnd_), height() - 2)), palette().highlight());
}

TOctavaDlg::TOctavaDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("OctavaDlg"));
    setModal(true);
    connect(Doc, &TSongDocument::SongChanged, this, &TOctavaDlg::SongChanged);

    TrybBox = Called(new QGroupBox(this), "TrybBox");
    Label1 = Called(new QLabel(TrybBox), "Label1");
    NiskieBar = Called(new TSpanBar(TrybBox), "NiskieBar");
    NiskieLbl = MakeValueLabel(TrybBox, "NiskieLbl", NoteLabelText(127) + QStringLiteral("#"));
    Label2 = Called(new QLabel(TrybBox), "Label2");
    WysokieBar = Called(new TSpanBar(TrybBox), "WysokieBar");
    WysokieLbl = MakeValueLabel(TrybBox, "WysokieLbl", NoteLabelText(127) + QStringLiteral("#"));
    auto* keys = new QGridLayout(TrybBox);
    keys->addWidget(Label1, 0, 0);
    keys->addWidget(NiskieBar, 0, 1);
    keys->addWidget(NiskieLbl, 0, 2);
    keys->addWidget(Label2, 1, 0);
    keys->addWidget(WysokieBar, 1, 1);
    keys->addWidget(WysokieLbl, 1, 2);
    keys->setColumnStretch(1, 1);
    // setting_ is non-zero while the dialog moves a bar itself, so only the user's moves run the
    // handlers.
    connect(NiskieBar, &QSlider::valueChanged, this, [this] {
        if (setting_ == 0) NiskieBarChange();
    });
    connect(WysokieBar, &QSlider::valueChanged, this, [this] {
        if (setting_ == 0) WysokieBarChange();
    });

    OctUpDn = Called(new QSpinBox(this), "OctUpDn");
    OctUpDn->setRange(-2, 2);
    OctLbl = Called(new QLabel(this), "OctLbl");
    // Wide enough for "-2", the longest value the spin box allows.
    OctLbl->setMinimumWidth(OctLbl->fontMetrics().horizontalAdvance(QStringLiteral("-2")) + 4);
    connect(OctUpDn, &QSpinBox::valueChanged, this, [this] { OctUpDnClick(); });
    RegulaChck = Called(new QCheckBox(this), "RegulaChck");
    connect(RegulaChck, &QCheckBox::toggled, this, [this] { RegulaChckClick(); });
    auto* octave = new QHBoxLayout;
    octave->addWidget(OctUpDn);
    octave->addWidget(OctLbl);
    octave->addStretch(1);
    octave->addWidget(RegulaChck);

    CofnijBtn = Called(new QPushButton(this), "CofnijBtn");
    connect(CofnijBtn, &QPushButton::clicked, this, &TOctavaDlg::CofnijBtnClick);
    ZastosujBtn = Called(new QPushButton(this), "ZastosujBtn");
    ZastosujBtn->setDefault(true);
    connect(ZastosujBtn, &QPushButton::clicked, this, &TOctavaDlg::ZastosujBtnClick);
    AnulujBtn = Called(new QPushButton(this), "AnulujBtn");
    connect(AnulujBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CofnijBtn);
    buttons->addStretch(1);
    buttons->addWidget(ZastosujBtn);
    buttons->addWidget(AnulujBtn);

    auto* main = new QVBoxLayout(this);
    main->addWidget(TrybBox);
    main->addLayout(octave);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    RegulaChck->setChecked(true);
    LoadTexts();
}

void TOctavaDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    LoadCaption();
    Label1->setText(Tx(lb, 551));
    Label2->setText(Tx(lb, 552));
    RegulaChck->setText(Tx(lb, 553));
    ZastosujBtn->setText(Tx(lb, 412));
    AnulujBtn->setText(Tx(lb, 413));
    CofnijBtn->setText(Tx(lb, 556));
    // Sets the group title for the current check state in the new language.
    RegulaChckClick();
}

void TOctavaDlg::LoadCaption() {
    setWindowTitle(Tx(Doc->LanguageBase, 550) + QString::number(Channel + 1));
}

void TOctavaDlg::showEvent(QShowEvent* event) {
    // Only shows the program asks for reset the dialog; a spontaneous show, such as restoring a
    // minimised window, keeps what the user set.
    if (!event->spontaneous()) {
        LoadCaption();
        RegulaChck->setChecked(true);
        RegulaChckClick();
        OctUpDn->setValue(0);
        OctUpDnClick();
        ShowSpan();
        // Undo is offered only while the document still holds this dialog's snapshot as undoable.
        CofnijBtn->setEnabled(Doc->SnapshotUndoable(this));
    }
    QDialog::showEvent(event);
}

void TOctavaDlg::ShowSpan() {
    // The low key is in the low byte and the high key in the next one: Span 72 * 256 + 48 gives
    // low 48 and high 72.
    int low = Span & 0xFF, high = (Span >> 8) & 0xFF;
    const bool found = low <= high && high <= 127;
    // A channel without notes (or a span out of range) offers every key.
    if (!found) low = 0, high = 127;
    ++setting_;
    NiskieBar->setValue(low);
    WysokieBar->setValue(high);
    --setting_;
    // Both bars mark the same span; with no notes, 1 and 0 hide the strip.
    for (TSpanBar* bar : {NiskieBar, WysokieBar}) bar->SetSelection(found ? low : 1, found ? high : 0);
    NiskieLbl->setText(NoteLabelText(NiskieBar->value()));
    WysokieLbl->setText(NoteLabelText(WysokieBar->value()));
}

void TOctavaDlg::SongChanged() {
    if (!isVisible()) return;
    CofnijBtn->setEnabled(Doc->SnapshotUndoable(this));
    const int span = NoteRangeWord(*Doc->Song, Channel);
    // An unchanged span keeps the bars where the user left them.
    if (span == Span) return;
    Span = span;
    ShowSpan();
}

QString TOctavaDlg::DiffFromFreshRead() const {
    // Hidden, it holds nothing: the caller hands the span over before showing it.
    if (!isVisible() || !Doc->SongLoaded()) return {};
    const int fresh = NoteRangeWord(*Doc->Song, Channel);
    if (Span != fresh) return QStringLiteral("span %1, the song's %2").arg(Span).arg(fresh);
    // The marked strip is compared only when the channel has notes; without them it is hidden on
    // purpose.
    const bool found = (fresh & 0xFF) <= ((fresh >> 8) & 0xFF);
    if (found && (NiskieBar->SelStart() != (fresh & 0xFF) || NiskieBar->SelEnd() != ((fresh >> 8) & 0xFF)))
        return QStringLiteral("marked keys %1..%2").arg(NiskieBar->SelStart()).arg(NiskieBar->SelEnd());
    return {};
}

void TOctavaDlg::NiskieBarChange() {
    // Pushing the low bar past the high one drags the high bar along; setting_ keeps that move
    // from running WysokieBarChange.
    if (NiskieBar->value() > WysokieBar->value()) {
        ++setting_;
        WysokieBar->setValue(NiskieBar->value());
        --setting_;
        WysokieLbl->setText(NoteLabelText(WysokieBar->value()));
    }
    NiskieLbl->setText(NoteLabelText(NiskieBar->value()));
}

void TOctavaDlg::WysokieBarChange() {
    if (WysokieBar->value() < NiskieBar->value()) {
        ++setting_;
        NiskieBar->setValue(WysokieBar->value());
        --setting_;
        NiskieLbl->setText(NoteLabelText(NiskieBar->value()));
    }
    WysokieLbl->setText(NoteLabelText(WysokieBar->value()));
}

void TOctavaDlg::OctUpDnClick() {
    // The spin box counts octaves, and Shift holds them in semitones: 2 gives 24.
    Shift = OctUpDn->value() * 12;
    OctLbl->setText(QString::number(OctUpDn->value()));
}

void TOctavaDlg::RegulaChckClick() {
    TrybBox->setTitle(Tx(Doc->LanguageBase, RegulaChck->isChecked() ? 554 : 555));
}

void TOctavaDlg::ZastosujBtnClick() {
    // A zero shift would change nothing, so Apply then leaves as Cancel does.
    if (Shift == 0) {
        reject();
        return;
    }
    const int channel = Channel, from = NiskieBar->value(), thru = WysokieBar->value();
    const bool rule = RegulaChck->isChecked();
    // With the spin range of -2 to 2, the clamp never changes Shift; the cast fits the edit's
    // signed byte.
    const auto shift = static_cast<int8_t>(std::clamp(Shift, -24, 24));
    int span = Span;
    // The caller's bar field keeps the bar that was playing.
    if (Doc->Player().PlayState() > 0) Doc->Player().AskBar(parentWidget());
    Doc->Edit(
        StepName(windowTitle()), TEditGuard::StopFirst,
        [&](TGMidi2& song) {
            // Checked, the keys from the low bar through the high bar move; unchecked, only the
            // keys below the low bar and above the high bar move. Each call takes the top key
            // first, then the bottom key.
            if (rule) {
                song.TransposeSection(-1, channel, thru, from, shift);
            } else {
                // The set moved first must not be reached by the other one: going
                // down, the low keys go first; going up, the high keys.
                auto low = [&] {
                    if (from > 0) song.TransposeSection(-1, channel, from - 1, 0, shift);
                };
                auto high = [&] {
                    if (thru < 127) song.TransposeSection(-1, channel, 127, thru + 1, shift);
                };
                if (shift < 0) {
                    low();
                    high();
                } else {
                    high();
                    low();
                }
            }
            // A zero shift over every key, 127 down to 0, reads back the channel's span after the
            // move.
            span = song.TransposeSection(-1, channel, 127, 0, 0);
        },
        /*snapshot*/ true, this);
    // span was filled in inside the edit, so Span matches the edited song once the dialog closes.
    Span = span;
    accept();
}

void TOctavaDlg::CofnijBtnClick() {
    // Only the dialog's own last change, with nothing done since.
    if (!Doc->SnapshotUndoable(this)) return;
    Doc->Edit(Tx(Doc->LanguageBase, 556), TEditGuard::StopFirst, [](TGMidi2& s) { s.RestoreSnapshot(); });
    // The span is read again from the restored song, as Apply does after its edit.
    Span = Doc->Song->TransposeSection(-1, Channel, 127, 0, 0);
    accept();
}

}  // namespace sonaro::ui
