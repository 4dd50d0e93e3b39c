/*
 * Builds the program change dialog: a list of 128 entries whose row number is the program, and a
 * channel box. Each showing triggered from code reloads channel and program from the event at
 * Index when it is a kProgram channel message. Otherwise it disables everything. OkBtnClick sends
 * the current row as the single data byte through ApplyChannelMessage.
 */
#include "EditPGFrm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "ChannelBox.h"
#include "ChannelEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TEditPGDlg::TEditPGDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditPGDlg", parent) {
    ListaPGBox = new QListWidget(this);
    ListaPGBox->setObjectName(QStringLiteral("ListaPGBox"));
    int widest = 0;
    // One row for each program number, 0..127. The widest entry is measured so that no name is
    // cut.
    for (int p = 0; p < 128; ++p) {
        const QString entry = QString::fromStdString(ProgramListEntry(p));
        ListaPGBox->addItem(entry);
        widest = std::max(widest, ListaPGBox->fontMetrics().horizontalAdvance(entry));
    }
    // Row 0 is current from the start, so a row exists even before any event is read.
    ListaPGBox->setCurrentRow(0);
    ListaPGBox->setMinimumWidth(widest + 40);
    // The list is about fourteen text lines tall.
    ListaPGBox->setMinimumHeight(ListaPGBox->fontMetrics().height() * 14);

    ChannelGrp = MakeChannelGroup(this, ChanelBox, "ChanelBox");
    ChannelGrp->setObjectName(QStringLiteral("ChannelGrp"));

    auto* buttons = MakeApplyRow();
    connect(OkBtn, &QPushButton::clicked, this, &TEditPGDlg::OkBtnClick);

    auto* main = new QVBoxLayout(this);
    main->addWidget(ListaPGBox, 1);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(ChannelGrp);
    channelRow->addStretch(1);
    main->addLayout(channelRow);
    main->addLayout(buttons);

    LoadTexts();
}

void TEditPGDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    LoadCaption(700);
    LoadChannelGroup(ChannelGrp, ChanelBox, lb);
}

void TEditPGDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) ReadEvent();
    QDialog::showEvent(event);
}

void TEditPGDlg::ReadEvent() {
    const bool valid = Doc->SongLoaded() && IsChannelMessageAt(*Doc->Song, Index, kProgram);
    for (QWidget* w :
         {static_cast<QWidget*>(ListaPGBox), static_cast<QWidget*>(ChannelGrp), static_cast<QWidget*>(OkBtn)})
        w->setEnabled(valid);
    if (!valid) return;
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
    // The low four bits of the status byte are the channel.
    ChanelBox->setCurrentIndex(e[1] & 0x0F);
    // The program byte is used directly as the row number.
    ListaPGBox->setCurrentRow(e[2]);
    // The chosen program is scrolled to the middle, so its neighbours show too.
    ListaPGBox->scrollToItem(ListaPGBox->currentItem(), QAbstractItemView::PositionAtCenter);
}

void TEditPGDlg::OkBtnClick() {
    if (!OkBtn->isEnabled()) return;
    // The row goes out as the only data byte, on the channel chosen in the combo.
    ApplyChannelMessage(this, Doc, Index, kProgram, ChanelBox->currentIndex(), {ListaPGBox->currentRow()});
}

}  // namespace sonaro::ui
