/*
 * Edits one channel pressure event: its channel and its single value. Each show started from code
 * rereads the event at Index into the bar and the channel box. If the event is gone or is of
 * another kind, the show disables the controls instead. Apply passes both values to
 * ApplyChannelMessage.
 */
#include "EditCAFFrm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include "ChannelBox.h"
#include "ChannelEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TEditCAFDlg::TEditCAFDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditCAFDlg", parent) {
    ValueGrp = MakeBarGroup(this, "ValueGrp", ValueBar, "ValueBar", ValueLbl, "ValueLbl", QStringLiteral("000"));
    // The label follows every move of the bar, including the setValue call in ReadEvent.
    connect(ValueBar, &QSlider::valueChanged, this, [this](int v) { ValueLbl->setText(QString::number(v)); });

    ChannelGrp = MakeChannelGroup(this, ChanelBox, "ChanelBox");
    ChannelGrp->setObjectName(QStringLiteral("ChannelGrp"));

    auto* buttons = MakeApplyRow();
    connect(OkBtn, &QPushButton::clicked, this, &TEditCAFDlg::OkBtnClick);
    LayOutChannelDialog(this, {ValueGrp}, ChannelGrp, buttons);

    LoadTexts();
    // valueChanged fires only on a change, so the label gets the starting value here.
    ValueLbl->setText(QString::number(ValueBar->value()));
}

void TEditCAFDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    LoadCaption(710);
    ValueGrp->setTitle(Tx(lb, 681));
    LoadChannelGroup(ChannelGrp, ChanelBox, lb);
}

void TEditCAFDlg::showEvent(QShowEvent* event) {
    // Only shows started from code, such as exec(), reread the event; a spontaneous show from the
    // window system keeps what the user set.
    if (!event->spontaneous()) ReadEvent();
    QDialog::showEvent(event);
}

void TEditCAFDlg::ReadEvent() {
    const bool valid = Doc->SongLoaded() && IsChannelMessageAt(*Doc->Song, Index, kChannelPressure);
    for (QWidget* w :
         {static_cast<QWidget*>(ValueGrp), static_cast<QWidget*>(ChannelGrp), static_cast<QWidget*>(OkBtn)})
        w->setEnabled(valid);
    if (!valid) return;
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
    // The low four bits of the status byte: 0xD3 gives index 3, shown as "Channel 04".
    ChanelBox->setCurrentIndex(e[1] & 0x0F);
    ValueBar->setValue(e[2]);
    ValueLbl->setText(QString::number(ValueBar->value()));
}

void TEditCAFDlg::OkBtnClick() {
    // Also guards a direct call: a disabled button sends no clicks, but the method is public.
    if (!OkBtn->isEnabled()) return;
    ApplyChannelMessage(this, Doc, Index, kChannelPressure, ChanelBox->currentIndex(), {ValueBar->value()});
}

}  // namespace sonaro::ui
