/*
 * Builds the polyphonic key pressure dialog from shared helpers: a key bar with a note-name label,
 * a pressure bar with a number label, and a channel box. Each showing triggered from code runs
 * ReadEvent. ReadEvent enables the controls only when Index holds a kPolyPressure channel message,
 * and then loads channel, key and pressure from it. OkBtnClick passes them to ApplyChannelMessage.
 */
#include "EditPAFFrm.h"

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

TEditPAFDlg::TEditPAFDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditPAFDlg", parent) {
    NutaGrp = MakeBarGroup(this, "NutaGrp", NoteBar, "NoteBar", NoteLbl, "NoteLbl", QStringLiteral("[000] C#-2"));
    connect(NoteBar, &QSlider::valueChanged, this, [this](int v) { NoteLbl->setText(NoteLabelText(v)); });
    ValueGrp = MakeBarGroup(this, "ValueGrp", ValueBar, "ValueBar", ValueLbl, "ValueLbl", QStringLiteral("000"));
    connect(ValueBar, &QSlider::valueChanged, this, [this](int v) { ValueLbl->setText(QString::number(v)); });

    ChannelGrp = MakeChannelGroup(this, ChanelBox, "ChanelBox");
    ChannelGrp->setObjectName(QStringLiteral("ChannelGrp"));

    auto* buttons = MakeApplyRow();
    connect(OkBtn, &QPushButton::clicked, this, &TEditPAFDlg::OkBtnClick);
    LayOutChannelDialog(this, {NutaGrp, ValueGrp}, ChannelGrp, buttons);

    LoadTexts();
    // No valueChanged has fired yet, so the labels are filled here for the bars' starting values.
    NoteLbl->setText(NoteLabelText(NoteBar->value()));
    ValueLbl->setText(QString::number(ValueBar->value()));
}

void TEditPAFDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    LoadCaption(690);
    NutaGrp->setTitle(Tx(lb, 566));
    ValueGrp->setTitle(Tx(lb, 681));
    LoadChannelGroup(ChannelGrp, ChanelBox, lb);
}

void TEditPAFDlg::showEvent(QShowEvent* event) {
    // A spontaneous show, such as a restore from minimized, keeps what the user has changed.
    if (!event->spontaneous()) ReadEvent();
    QDialog::showEvent(event);
}

void TEditPAFDlg::ReadEvent() {
    const bool valid = Doc->SongLoaded() && IsChannelMessageAt(*Doc->Song, Index, kPolyPressure);
    for (QWidget* w : {static_cast<QWidget*>(NutaGrp), static_cast<QWidget*>(ValueGrp),
                       static_cast<QWidget*>(ChannelGrp), static_cast<QWidget*>(OkBtn)})
        w->setEnabled(valid);
    if (!valid) return;
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
    // The low four bits of the status byte give the channel, 0..15.
    ChanelBox->setCurrentIndex(e[1] & 0x0F);
    NoteBar->setValue(e[2]);
    ValueBar->setValue(e[3]);
    // The labels are set directly, because setValue with an unchanged value sends no signal.
    NoteLbl->setText(NoteLabelText(NoteBar->value()));
    ValueLbl->setText(QString::number(ValueBar->value()));
}

void TEditPAFDlg::OkBtnClick() {
    // Guards direct calls while the event is not a poly pressure message.
    if (!OkBtn->isEnabled()) return;
    // The key goes first and the pressure second, mirroring fields 2 and 3 read in ReadEvent.
    ApplyChannelMessage(this, Doc, Index, kPolyPressure, ChanelBox->currentIndex(),
                        {NoteBar->value(), ValueBar->value()});
}

}  // namespace sonaro::ui
