/*
 * Shows the velocities of one channel's notes, for the channel as a whole or key by key from a
 * list, and lets the user set a new lowest and highest velocity with two bars and a transposition
 * with a spin box. details_ holds both the measured figures and the pending new values; the bars,
 * the spin box and the list write into it, and setting_ keeps handlers from writing back while the
 * code itself moves a control. A layer box beside the bars draws the voice's or drum key's
 * velocity layers. Execute applies the pending values as one Doc->Edit step and reloads; Undo
 * restores the pane's snapshot. SetVoice and SetChannel only store their values, and Reload or
 * SongChanged reads them.
 */
#include "VelocityPane.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "MidiSink.h"
#include "Named.h"
#include "PlayerForm.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// Keeps a velocity between 1 and 127, so 0 becomes 1 and 200 becomes 127; a sent velocity of 1
// still sounds.
int Clamp127(int v) {
    return std::clamp(v, 1, 127);
}

// A vertical bar, 127 at the top, with the measured range drawn beside it.
class TRangeBar : public QSlider {
public:
    // Inverted appearance and controls put kBarTop at the top, so up on the bar means a higher
    // velocity.
    explicit TRangeBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {
        setRange(kBarTop, kBarBottom);
        setInvertedAppearance(true);
        setInvertedControls(true);
        // The designed height where there is room, half of it on a small screen.
        setMinimumHeight(kLayerBoxHeight / 2 + 16);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setMinimumWidth(28);
    }
    QSize sizeHint() const override { return {QSlider::sizeHint().width(), kLayerBoxHeight + 16}; }

protected:
    void paintEvent(QPaintEvent* event) override {
        QSlider::paintEvent(event);
        // SelStart and SelEnd are set from the measured highest and lowest; min and max draw the
        // line the same way whatever their order.
        const int from = property("SelStart").toInt(), to = property("SelEnd").toInt();
        const int span = height() - 16;
        // Maps a bar position onto the widget, kBarTop at 8 pixels and kBarBottom at 8 pixels
        // above the bottom edge.
        auto y = [&](int position) { return 8 + (position - kBarTop) * span / (kBarBottom - kBarTop); };
        QPainter p(this);
        p.setPen(QPen(QColor(0, 0, 200), 3));
        p.drawLine(3, y(std::min(from, to)), 3, y(std::max(from, to)));
    }
};

// Shade is clamped to 0..11 and blends linearly: 0 gives (200, 250, 200), a pale green, and 11
// gives (0, 100, 0), a dark green.
QColor Green(int shade) {
    const double t = std::clamp(shade, 0, 11) / 11.0;
    return QColor(static_cast<int>(200 * (1 - t)), static_cast<int>(250 - 150 * t), static_cast<int>(200 * (1 - t)));
}

}  // namespace

// The box keeps the length of the bars' track beside it (the pane sets its
// maximum height); the bands are drawn to its height.
TLayerBox::TLayerBox(QWidget* parent) : QWidget(parent) {
    // The width is fixed; the height may shrink to a quarter of the designed height.
    setFixedWidth(40);
    setMinimumHeight(kLayerBoxHeight / 4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize TLayerBox::sizeHint() const {
    return {40, kLayerBoxHeight};
}

void TLayerBox::SetLayers(const std::vector<uint8_t>& layers) {
    bands_ = LayerBands(layers);
    update();
}

void TLayerBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    // Scales a designed coordinate to the box's present height: at half the designed height a
    // designed 100 is drawn at 50.
    const auto y = [this](int designed) { return designed * height() / kLayerBoxHeight; };
    for (const LayerBand& b : bands_) {
        // Top and Bottom may come in either order; the band spans from the smaller to the larger.
        const QRect band(0, y(std::min(b.Top, b.Bottom)), width(),
                         y(std::max(b.Top, b.Bottom)) - y(std::min(b.Top, b.Bottom)));
        p.fillRect(band, Green(b.Shade));
        // Black text on the lighter shades and white on the darker ones, with the switch at shade
        // 6.
        p.setPen(b.Shade < 6 ? Qt::black : Qt::white);
        // The band's bound is written just above the band's lower edge.
        p.drawText(2, y(std::max(b.Top, b.Bottom)) - 2, QString::number(b.Bound));
    }
}

TVelocityPane::TVelocityPane(TSongDocument* doc, QWidget* parent) : QWidget(parent), Doc(doc) {
    setObjectName(QStringLiteral("VelocityPane"));
    connect(Doc, &TSongDocument::SongChanged, this, &TVelocityPane::SongChanged);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;

    DrumGrp = Named(new QGroupBox(this), "DrumGrp");
    auto* drums = new QVBoxLayout(DrumGrp);
    MicroChck = Named(new QCheckBox(DrumGrp), "MicroChck");
    DrList = Named(new QListWidget(DrumGrp), "DrList");
    DrList->setMinimumWidth(180);
    // The filter is set on the viewport, where the mouse releases arrive, so letting go of a list
    // row silences its key.
    DrList->viewport()->installEventFilter(this);
    drums->addWidget(MicroChck);
    drums->addWidget(DrList, 1);
    row->addWidget(DrumGrp, 1);

    auto* trans = new QVBoxLayout;
    TransUpLbl = Named(new QLabel(QStringLiteral("T+"), this), "TransUpLbl");
    TransUpDo = Named(new QSpinBox(this), "TransUpDo");
    // The transposition runs from -64 to 64 semitones; TranspositionAllowed still decides per key.
    TransUpDo->setRange(-64, 64);
    TransUpDo->installEventFilter(this);
    TransDnLbl = Named(new QLabel(QStringLiteral("T-"), this), "TransDnLbl");
    TransLbl = Named(new QLabel(QStringLiteral("0"), this), "TransLbl");
    for (QWidget* w : {static_cast<QWidget*>(TransUpLbl), static_cast<QWidget*>(TransUpDo),
                       static_cast<QWidget*>(TransDnLbl), static_cast<QWidget*>(TransLbl)})
        trans->addWidget(w, 0, Qt::AlignHCenter);
    trans->addStretch(1);
    row->addLayout(trans);

    DynamikaGrp = Named(new QGroupBox(this), "DynamikaGrp");
    auto* dyn = new QGridLayout(DynamikaGrp);
    maxVelLbl = Named(new QLabel(DynamikaGrp), "maxVelLbl");
    minVelLbl = Named(new QLabel(DynamikaGrp), "minVelLbl");
    srVelLbl = Named(new QLabel(DynamikaGrp), "srVelLbl");
    MaxBar = Named(new TRangeBar(DynamikaGrp), "MaxBar");
    MinBar = Named(new TRangeBar(DynamikaGrp), "MinBar");
    WarstwyLbl = Named(new QLabel(DynamikaGrp), "WarstwyLbl");
    WarstwyBox = Named(new TLayerBox(DynamikaGrp), "WarstwyBox");
    PowiazChck = Named(new QCheckBox(DynamikaGrp), "PowiazChck");
    ResetBtn = Named(new QPushButton(DynamikaGrp), "ResetBtn");
    // A picture, not a text: the button has no caption of its own.
    ResetBtn->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    dyn->addWidget(maxVelLbl, 0, 0, Qt::AlignHCenter);
    dyn->addWidget(minVelLbl, 0, 1, Qt::AlignHCenter);
    dyn->addWidget(WarstwyLbl, 0, 2, Qt::AlignHCenter);
    dyn->addWidget(MaxBar, 1, 0, Qt::AlignHCenter);
    dyn->addWidget(MinBar, 1, 1, Qt::AlignHCenter);
    dyn->addWidget(WarstwyBox, 1, 2, Qt::AlignHCenter | Qt::AlignVCenter);
    // MaxBar is watched for resizes so the layer box can follow the length of its track.
    MaxBar->installEventFilter(this);
    dyn->addWidget(srVelLbl, 2, 0, 1, 2, Qt::AlignHCenter);
    dyn->addWidget(PowiazChck, 3, 0, 1, 3);
    dyn->addWidget(ResetBtn, 4, 0, 1, 3);
    row->addWidget(DynamikaGrp);
    page->addLayout(row, 1);

    auto* buttons = new QHBoxLayout;
    WykonajBtn = Named(new QPushButton(this), "WykonajBtn");
    CofnijBtn = Named(new QPushButton(this), "CofnijBtn");
    CofnijBtn->setEnabled(false);
    buttons->addWidget(WykonajBtn);
    buttons->addWidget(CofnijBtn);
    buttons->addStretch(1);
    page->addLayout(buttons);

    connect(MicroChck, &QCheckBox::clicked, this, [this] { MicroChckClick(); });
    connect(DrList, &QListWidget::currentRowChanged, this, [this] { DrListClick(); });
    // Pressing a row sounds the key as transposed, at its new highest velocity; the release caught
    // in eventFilter silences it.
    connect(DrList, &QListWidget::pressed, this, [this] {
        const int i = SelectedRecord();
        if (i < 0) return;
        const VelocityKeyRecord& r = details_.KeyDetails[static_cast<std::size_t>(i)];
        Sound(r.Key + r.Transposition, r.NewHighest);
    });
    connect(MinBar, &QSlider::valueChanged, this, [this] { BarChange(TVelocityBar::Lowest); });
    connect(MaxBar, &QSlider::valueChanged, this, [this] { BarChange(TVelocityBar::Highest); });
    connect(PowiazChck, &QCheckBox::clicked, this, [this] { PowiazChckClick(); });
    connect(ResetBtn, &QPushButton::clicked, this, [this] { ResetBtnClick(); });
    connect(TransUpDo, &QSpinBox::valueChanged, this, [this](int v) { TransUpDoChange(v); });
    connect(WykonajBtn, &QPushButton::clicked, this, [this] { Execute(); });
    connect(CofnijBtn, &QPushButton::clicked, this, [this] { Undo(); });
    LoadTexts();
}

void TVelocityPane::LoadTexts() {
    const int b = Doc->LanguageBase;
    DrumGrp->setTitle(Tx(b, 443));
    MicroChck->setText(Tx(b, 445));
    DynamikaGrp->setTitle(Tx(b, 800));
    WarstwyLbl->setText(Tx(b, 444));
    PowiazChck->setText(Tx(b, 711));
    WykonajBtn->setText(Tx(b, 441));
    CofnijBtn->setText(Tx(b, 556));
}

// Only the voice and its kit are stored here; the layers and list texts change on the next
// refresh.
void TVelocityPane::SetVoice(int msb, int lsb, int program) {
    msb_ = msb;
    lsb_ = lsb;
    program_ = program;
    details_.Kit = Doc->Voices.drumKitOf(msb, lsb, program);
    details_.BaseKit = Doc->Voices.kitBase(details_.Kit);
}

void TVelocityPane::SetChannel(int channel) {
    // Values outside 0..15 are pulled to the nearest end: 20 becomes 15.
    channel_ = std::clamp(channel, 0, 15);
}

bool TVelocityPane::DrumBank() const {
    return isDrumBank(msb_);
}

int TVelocityPane::SelectedRecord() const {
    const int row = DrList->currentRow();
    // A row beyond details_.KeyCount() counts as no selection, so the list and details_ can never
    // be indexed apart.
    return row >= 0 && row < details_.KeyCount() ? row : -1;
}

bool TVelocityPane::KeyByKey() const {
    // With FollowSelection the mode follows whether a row is selected; otherwise it follows the
    // check box.
    return FollowSelection ? SelectedRecord() >= 0 : MicroChck->isChecked();
}

void TVelocityPane::EnableButtons() {
    // Buttons are only driven by pending changes when ButtonsOnChanges is set; otherwise they are
    // left as they are.
    if (!ButtonsOnChanges) return;
    bool changed = false;
    // In key mode with no row selected changed stays false, so both buttons are disabled.
    if (const int i = SelectedRecord(); KeyByKey() && i >= 0) {
        const VelocityKeyRecord& r = details_.KeyDetails[static_cast<std::size_t>(i)];
        changed = r.Transposition != 0 || r.NewLowest != r.Lowest || r.NewHighest != r.Highest;
    } else if (!KeyByKey()) {
        const VelocityChannelRecord& c = details_.Channel;
        changed = c.Transposition != 0 || c.NewLowest != c.Lowest || c.NewHighest != c.Highest;
    }
    WykonajBtn->setEnabled(changed);
    ResetBtn->setEnabled(changed);
}

void TVelocityPane::SongChanged() {
    // A hidden pane does nothing; Reload reads the song when it is needed again.
    if (!isVisible()) return;
    CofnijBtn->setEnabled(Doc->SongLoaded() && Doc->SnapshotUndoable(this));
    VelocityPitchDetails fresh = Doc->SongLoaded() ? LoadKeyDetails(*Doc->Song, channel_) : VelocityPitchDetails{};
    const VelocityPitchDetails& old = details_;
    const VelocityChannelRecord& oc = old.Channel;
    // Pending channel values are carried into the fresh read, so an edit in progress survives a
    // song change.
    if (oc.Transposition != 0 || oc.NewLowest != oc.Lowest || oc.NewHighest != oc.Highest) {
        fresh.Channel.Transposition = oc.Transposition;
        fresh.Channel.NewLowest = oc.NewLowest;
        fresh.Channel.NewHighest = oc.NewHighest;
    }
    for (int i = 0; i < old.KeyCount(); ++i) {
        const VelocityKeyRecord& o = old.KeyDetails[static_cast<std::size_t>(i)];
        if (o.Transposition == 0 && o.NewLowest == o.Lowest && o.NewHighest == o.Highest) continue;
        for (int j = 0; j < fresh.KeyCount(); ++j) {
            VelocityKeyRecord& r = fresh.KeyDetails[static_cast<std::size_t>(j)];
            // Pending key values are matched by key number, not by row, so they follow their key
            // when the rows shift; a key no longer in the song loses its pending values.
            if (r.Key != o.Key) continue;
            r.Transposition = o.Transposition;
            r.NewLowest = o.NewLowest;
            r.NewHighest = o.NewHighest;
        }
    }
    // Kit, base kit, layers and link gap are kept from before the read, so the values set by
    // SetVoice and the link survive it.
    fresh.Kit = old.Kit;
    fresh.BaseKit = old.BaseKit;
    fresh.Layers = old.Layers;
    fresh.LinkGap = old.LinkGap;
    details_ = std::move(fresh);
    // With no note-ons on the channel there is nothing to show in the dynamics group.
    DynamikaGrp->setVisible(details_.Channel.NoteOns > 0);
    RebuildList();
    // MicroChckClick redraws bars, labels and layers from the merged details_.
    MicroChckClick();
}

QString TVelocityPane::DiffFromFreshRead() const {
    // Hidden, it holds nothing: showing reads the song again.
    if (!isVisible()) return {};
    // A non-empty result names the first thing the pane shows that a fresh read of the song would
    // show differently; only measured figures are compared, not pending ones.
    if (CofnijBtn->isEnabled() != (Doc->SongLoaded() && Doc->SnapshotUndoable(this)))
        return QStringLiteral("Undo button");
    const VelocityPitchDetails fresh =
        Doc->SongLoaded() ? LoadKeyDetails(*Doc->Song, channel_) : VelocityPitchDetails{};
    const VelocityChannelRecord &c = details_.Channel, &fc = fresh.Channel;
    if (c.NoteOns != fc.NoteOns || c.Lowest != fc.Lowest || c.Highest != fc.Highest || c.Mean != fc.Mean)
        return QStringLiteral("channel figures");
    if (details_.KeyCount() != fresh.KeyCount()) return QStringLiteral("keys");
    for (int i = 0; i < fresh.KeyCount(); ++i) {
        const VelocityKeyRecord& k = details_.KeyDetails[static_cast<std::size_t>(i)];
        const VelocityKeyRecord& f = fresh.KeyDetails[static_cast<std::size_t>(i)];
        if (k.Key != f.Key || k.Lowest != f.Lowest || k.Highest != f.Highest || k.Mean != f.Mean)
            return QStringLiteral("key %1").arg(f.Key);
    }
    return {};
}

// Unlike SongChanged, pending values are dropped and the link gap comes from the fresh read; drum
// banks switch to key-by-key mode.
void TVelocityPane::Reload() {
    CofnijBtn->setEnabled(Doc->SongLoaded() && Doc->SnapshotUndoable(this));
    VelocityPitchDetails fresh = Doc->SongLoaded() ? LoadKeyDetails(*Doc->Song, channel_) : VelocityPitchDetails{};
    fresh.Kit = details_.Kit;
    fresh.BaseKit = details_.BaseKit;
    fresh.Layers = details_.Layers;
    details_ = std::move(fresh);
    DynamikaGrp->setVisible(details_.Channel.NoteOns > 0);
    RebuildList();
    MicroChck->setChecked(DrumBank());
    MicroChckClick();
}

QString TVelocityPane::ItemText(const VelocityKeyRecord& r) const {
    // The shown key includes the transposition: key 36 raised by 2 is listed as [38].
    const int key = r.Key + r.Transposition;
    const std::string name = DrumBank() ? Doc->Voices.noteName(details_.Kit, details_.BaseKit, key) : NoteName(key);
    return QStringLiteral("[%1] ").arg(key) + QString::fromStdString(name);
}

void TVelocityPane::RebuildList() {
    // The row is kept when it still exists; signals are blocked so DrListClick does not run on a
    // half-built list.
    const int row = DrList->currentRow();
    const QSignalBlocker block(DrList);
    DrList->clear();
    const int n = details_.KeyCount();
    for (int i = 0; i < n; ++i) DrList->addItem(ItemText(details_.KeyDetails[static_cast<std::size_t>(i)]));
    DrList->setCurrentRow(row < n ? row : -1);
}

void TVelocityPane::MicroChckClick() {
    if (MicroChck->isChecked()) {
        TransLbl->hide();
        DrList->setEnabled(true);
        // Entering key mode selects the first row when none is, so the bars always have a key to
        // show.
        if (DrList->currentRow() < 0 && DrList->count() > 0) {
            const QSignalBlocker block(DrList);
            DrList->setCurrentRow(0);
        }
        DrListClick();
        emit Refreshed();
        return;
    }
    TransLbl->show();
    DrList->setEnabled(false);
    {
        // Signals stay blocked while the selection is cleared so DrListClick does not load a key
        // into the channel view.
        const QSignalBlocker block(DrList);
        DrList->setCurrentRow(-1);
        DrList->clearSelection();
    }
    const VelocityChannelRecord& c = details_.Channel;
    // The mean ratio is taken from the measured figures, so the mean label moves with the bars in
    // proportion.
    details_.MeanRatio = MeanRatioOf(c.Mean, c.Lowest, c.Highest, false);
    SetBars(c.NewLowest, c.NewHighest, c.Lowest, c.Highest);
    RestoreLink(PowiazChck->isChecked());
    // setting_ keeps TransUpDoChange from treating the value written by code as a user edit.
    setting_ = true;
    TransUpDo->setValue(c.Transposition);
    setting_ = false;
    TransLbl->setText(QString::number(c.Transposition));
    // In channel mode the layers are those of the whole voice, not of one drum key.
    details_.Layers = Doc->Voices.voiceLayers(msb_, lsb_, program_);
    WarstwyBox->SetLayers(details_.Layers);
    Labels();
    emit Refreshed();
}

void TVelocityPane::DrListClick() {
    const int i = SelectedRecord();
    if (i < 0) return;
    const VelocityKeyRecord& r = details_.KeyDetails[static_cast<std::size_t>(i)];
    // As in channel mode, but with the key's own figures and the layers of the key as transposed.
    details_.MeanRatio = MeanRatioOf(r.Mean, r.Lowest, r.Highest, true);
    SetBars(r.NewLowest, r.NewHighest, r.Lowest, r.Highest);
    setting_ = true;
    TransUpDo->setValue(r.Transposition);
    setting_ = false;
    RestoreLink(PowiazChck->isChecked());
    if (DrumBank()) ShowLayersOfKey(r.Key + r.Transposition);
    Labels();
    // KeySelected carries the untransposed key together with its transposition.
    emit KeySelected(r.Key, r.Transposition);
}

void TVelocityPane::ShowLayersOfKey(int key) {
    details_.Layers = Doc->Voices.drumNoteLayers(program_, key);
    WarstwyBox->SetLayers(details_.Layers);
}

void TVelocityPane::SetBars(int lowest, int highest, int measuredLowest, int measuredHighest) {
    // Under setting_, BarChange updates only the labels and leaves details_ as it is.
    setting_ = true;
    MinBar->setValue(PositionOfVelocity(Clamp127(lowest)));
    MaxBar->setValue(PositionOfVelocity(Clamp127(highest)));
    for (QSlider* bar : {MinBar, MaxBar}) {
        bar->setProperty("SelStart", PositionOfVelocity(Clamp127(measuredHighest)));
        bar->setProperty("SelEnd", PositionOfVelocity(Clamp127(measuredLowest)));
        bar->update();
    }
    setting_ = false;
}

// Linking again stores the gap the bars now have.
void TVelocityPane::RestoreLink(bool linked) {
    PowiazChck->setChecked(linked);
    details_.LinkGap = MinBar->value() - MaxBar->value();
}

void TVelocityPane::PowiazChckClick() {
    // The gap is measured as MinBar minus MaxBar positions whenever the box is clicked, on or off.
    details_.LinkGap = MinBar->value() - MaxBar->value();
}

void TVelocityPane::BarChange(TVelocityBar bar) {
    // While code moves the bars only the labels follow; a user move goes through MoveBar, which
    // may drag the other bar along by the link gap.
    if (!setting_) {
        const int moved = bar == TVelocityBar::Lowest ? MinBar->value() : MaxBar->value();
        // The other bar still shows where it was.
        const BarPositions before{MinBar->value(), MaxBar->value()};
        const BarPositions p = MoveBar(bar, moved, before, PowiazChck->isChecked(), details_.LinkGap);
        setting_ = true;
        MinBar->setValue(p.Min);
        MaxBar->setValue(p.Max);
        setting_ = false;
        const int lowest = VelocityOfPosition(p.Min), highest = VelocityOfPosition(p.Max);
        // The new velocities go to the selected key in key mode, or to the channel; key mode with
        // no selection stores nothing.
        if (KeyByKey()) {
            const int i = SelectedRecord();
            if (i >= 0) {
                details_.KeyDetails[static_cast<std::size_t>(i)].NewLowest = lowest;
                details_.KeyDetails[static_cast<std::size_t>(i)].NewHighest = highest;
            }
        } else {
            details_.Channel.NewLowest = lowest;
            details_.Channel.NewHighest = highest;
        }
    }
    Labels();
}

void TVelocityPane::Labels() {
    const int lowest = VelocityOfPosition(MinBar->value()), highest = VelocityOfPosition(MaxBar->value());
    minVelLbl->setText(QString::number(lowest));
    maxVelLbl->setText(QString::number(highest));
    // The mean label is placed between the new ends by the ratio the measured mean had.
    srVelLbl->setText(QString::number(MeanLabel(lowest, highest, details_.MeanRatio)));
    EnableButtons();
}

void TVelocityPane::ResetBtnClick() {
    const bool linked = PowiazChck->isChecked();
    // The link is turned off so that setting one bar does not drag the other, and restored
    // afterwards with the gap the bars then have.
    PowiazChck->setChecked(false);
    int lowest = details_.Channel.Lowest, highest = details_.Channel.Highest;
    const int i = SelectedRecord();
    if (KeyByKey()) {
        // Key mode with no selected key has nothing to reset.
        if (i < 0) {
            PowiazChck->setChecked(linked);
            return;
        }
        lowest = details_.KeyDetails[static_cast<std::size_t>(i)].Lowest;
        highest = details_.KeyDetails[static_cast<std::size_t>(i)].Highest;
    }
    // The transposition is zeroed too only when ResetTransposition is set.
    if (ResetTransposition) {
        if (KeyByKey()) {
            VelocityKeyRecord& r = details_.KeyDetails[static_cast<std::size_t>(i)];
            r.Transposition = 0;
            DrList->item(i)->setText(ItemText(r));
            if (DrumBank()) ShowLayersOfKey(r.Key);
        } else {
            details_.Channel.Transposition = 0;
            TransLbl->setText(QStringLiteral("0"));
        }
        setting_ = true;
        TransUpDo->setValue(0);
        setting_ = false;
    }
    // These moves are not under setting_, so BarChange writes the measured velocities back into
    // the pending values.
    MinBar->setValue(PositionOfVelocity(Clamp127(lowest)));
    MaxBar->setValue(PositionOfVelocity(Clamp127(highest)));
    RestoreLink(linked);
    EnableButtons();
    if (ResetTransposition && i >= 0 && KeyByKey())
        emit KeySelected(details_.KeyDetails[static_cast<std::size_t>(i)].Key, 0);
}

void TVelocityPane::TransUpDoChange(int position) {
    // Values written by the code itself are ignored.
    if (setting_) return;
    const int i = SelectedRecord();
    if (i < 0) {
        // With no selected key, the spin box changes the channel's transposition, but only in
        // channel mode.
        if (!KeyByKey()) {
            details_.Channel.Transposition = static_cast<int8_t>(position);
            TransLbl->setText(QString::number(position));
            EnableButtons();
        }
        return;
    }
    VelocityKeyRecord& r = details_.KeyDetails[static_cast<std::size_t>(i)];
    if (TranspositionAllowed(r.Key, position)) {
        r.Transposition = static_cast<int8_t>(position);
    } else {
        // A transposition TranspositionAllowed refuses is undone by putting the spin box back to
        // the key's present value.
        setting_ = true;
        TransUpDo->setValue(r.Transposition);
        setting_ = false;
    }
    DrList->item(i)->setText(ItemText(r));
    if (DrumBank()) ShowLayersOfKey(r.Key + r.Transposition);
    // The key is sounded at its transposed pitch so the choice can be heard.
    Sound(r.Key + r.Transposition, r.NewHighest);
    EnableButtons();
    emit KeySelected(r.Key, r.Transposition);
}

void TVelocityPane::Sound(int key, int velocity) {
    // Only one key sounds at a time: the previous one is stopped first, even when the new key is
    // out of range.
    Silence();
    if (key < 0 || key > 127) return;
    // 0x90 plus the channel is the MIDI note-on status for that channel, so channel 9 gives 0x99;
    // soundingKey_ is set only when the send succeeded.
    if (Doc->Player().SendShort(PackShort(0x90 + channel_, key, Clamp127(velocity)))) soundingKey_ = key;
}

void TVelocityPane::Silence() {
    if (soundingKey_ < 0) return;
    // A note-on with velocity 0 ends the sounding key.
    Doc->Player().SendShort(PackShort(0x90 + channel_, soundingKey_, 0));
    soundingKey_ = -1;
}

bool TVelocityPane::eventFilter(QObject* watched, QEvent* event) {
    // The layers stand beside the bars' track, as long as it is.
    if (watched == MaxBar && event->type() == QEvent::Resize)
        WarstwyBox->setMaximumHeight(std::max(WarstwyBox->minimumHeight(), MaxBar->height() - 16));
    // Auto-repeated key releases are skipped, so holding an arrow key on the spin box does not cut
    // the sound at each repeat.
    const bool release = event->type() == QEvent::MouseButtonRelease ||
                         (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat());
    if (release && (watched == DrList->viewport() || watched == TransUpDo)) Silence();
    // The event is always passed on, so the watched widgets still get it.
    return QWidget::eventFilter(watched, event);
}

bool TVelocityPane::HasUnappliedChanges() const {
    return sonaro::HasUnappliedChanges(details_);
}

bool TVelocityPane::Execute() {
    const bool keyByKey = KeyByKey();
    // Nothing is done without a song or without a pending change for the current mode.
    if (!Doc->SongLoaded() || !HasWork(details_, keyByKey)) return false;
    Silence();
    emit Executing();
    bool applied = false;
    // The lambda works on copies of the details and the channel taken before the edit step.
    const VelocityPitchDetails d = details_;
    const int channel = channel_;
    // With SnapshotOnce set, a snapshot is taken only while snapshotDue_ is set; each Execute
    // clears it and Undo sets it again.
    const bool snapshot = !SnapshotOnce || snapshotDue_;
    Doc->Edit(
        Tx(Doc->LanguageBase, 446), TEditGuard::StopFirst,
        [&](TGMidi2& s) { applied = ApplyVelocityDetails(s, d, channel, keyByKey); }, snapshot, this);
    snapshotDue_ = false;
    if (!applied) return false;
    // After an applied change the pending values are dropped and the new figures are read from the
    // song.
    Reload();
    emit Applied();
    return true;
}

void TVelocityPane::Undo() {
    // Only a snapshot this pane can undo, as the document reports, is restored.
    if (!Doc->SongLoaded() || !Doc->SnapshotUndoable(this)) return;
    Silence();
    Doc->Edit(Tx(Doc->LanguageBase, 556), TEditGuard::StopFirst, [](TGMidi2& s) { s.RestoreSnapshot(); });
    // The next Execute takes a new snapshot, so the restored state can itself be undone again.
    snapshotDue_ = true;
    Reload();
    emit Undone();
}

}  // namespace sonaro::ui
