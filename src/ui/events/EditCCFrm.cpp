/*
 * Edits one controller event: its channel, the controller number picked from a list of all 128
 * names, and the value on an upright bar. The bar runs from -127 to 0 and is drawn inverted, so
 * the highest value sits at the top; every read and write negates it. Each show started from code
 * rereads the event. Apply sends the row and the negated position through ApplyChannelMessage.
 */
#include "EditCCFrm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include "ChannelBox.h"
#include "ChannelEdits.h"
#include "EventListRows.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TEditCCDlg::TEditCCDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditCCDlg", parent) {
    // The names carry their numbers in brackets at one column: a fixed pitch
    // font keeps the brackets lined up.
    ListaCCBox = new QListWidget(this);
    ListaCCBox->setObjectName(QStringLiteral("ListaCCBox"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    ListaCCBox->setFont(mono);
    for (int c = 0; c < 128; ++c) ListaCCBox->addItem(QString::fromStdString(ControllerName(c)));
    // A row is chosen from the start, so currentRow() is not -1 before the event is read.
    ListaCCBox->setCurrentRow(0);
    const QFontMetrics fm(mono);
    // Room for 21 characters of the fixed pitch font plus 24 pixels; the list also takes the
    // stretch of its row beside the value group.
    ListaCCBox->setMinimumWidth(fm.horizontalAdvance(QString(21, QLatin1Char('M'))) + 24);
    ListaCCBox->setMinimumHeight(fm.height() * 12);

    ValueGrp = new QGroupBox(this);
    ValueGrp->setObjectName(QStringLiteral("ValueGrp"));
    WarBar = new QSlider(Qt::Vertical, ValueGrp);
    WarBar->setObjectName(QStringLiteral("WarBar"));
    WarBar->setRange(-127, 0);
    // The least position at the top, and the keys and wheel moving the way
    // the bar is drawn.
    WarBar->setInvertedAppearance(true);
    WarBar->setInvertedControls(true);
    WarBar->setMinimumHeight(160);
    WarLbl = MakeValueLabel(ValueGrp, "WarLbl", QStringLiteral("000"));
    WarLbl->setAlignment(Qt::AlignCenter);
    auto* value = new QVBoxLayout(ValueGrp);
    value->addWidget(WarBar, 1, Qt::AlignHCenter);
    value->addWidget(WarLbl);
    // Position -100 shows "100": the label undoes the negation.
    connect(WarBar, &QSlider::valueChanged, this, [this](int v) { WarLbl->setText(QString::number(-v)); });

    ChannelGrp = MakeChannelGroup(this, ChanelBox, "ChanelBox");
    ChannelGrp->setObjectName(QStringLiteral("ChannelGrp"));

    auto* buttons = MakeApplyRow();
    connect(OkBtn, &QPushButton::clicked, this, &TEditCCDlg::OkBtnClick);

    auto* top = new QHBoxLayout;
    top->addWidget(ListaCCBox, 1);
    top->addWidget(ValueGrp);
    auto* main = new QVBoxLayout(this);
    // The top row takes the extra height, so the list and the bar lengthen with the dialog.
    main->addLayout(top, 1);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(ChannelGrp);
    channelRow->addStretch(1);
    main->addLayout(channelRow);
    main->addLayout(buttons);

    LoadTexts();
    WarLbl->setText(QString::number(-WarBar->value()));
}

void TEditCCDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    LoadCaption(680);
    ValueGrp->setTitle(Tx(lb, 681));
    LoadChannelGroup(ChannelGrp, ChanelBox, lb);
}

void TEditCCDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) ReadEvent();
    QDialog::showEvent(event);
}

void TEditCCDlg::ReadEvent() {
    const bool valid = Doc->SongLoaded() && IsChannelMessageAt(*Doc->Song, Index, kControl);
    for (QWidget* w : {static_cast<QWidget*>(ListaCCBox), static_cast<QWidget*>(ValueGrp),
                       static_cast<QWidget*>(ChannelGrp), static_cast<QWidget*>(OkBtn)})
        w->setEnabled(valid);
    if (!valid) return;
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
    ChanelBox->setCurrentIndex(e[1] & 0x0F);
    // The controller number is the row index, 0..127.
    ListaCCBox->setCurrentRow(e[2]);
    ListaCCBox->scrollToItem(ListaCCBox->currentItem(), QAbstractItemView::PositionAtCenter);
    // A stored value of 100 puts the bar at -100, near the top.
    WarBar->setValue(-e[3]);
    WarLbl->setText(QString::number(-WarBar->value()));
}

void TEditCCDlg::OkBtnClick() {
    if (!OkBtn->isEnabled()) return;
    // The data bytes in order are the controller number, then the value; a bar at -100 writes 100.
    ApplyChannelMessage(this, Doc, Index, kControl, ChanelBox->currentIndex(),
                        {ListaCCBox->currentRow(), -WarBar->value()});
}

}  // namespace sonaro::ui
