/*
 * Builds a modal dialog for picking one voice for a channel from two groups of combo boxes, all
 * driven by one TVoiceSelection. The caller sets Channel, CaptionSuffix and the entry voice (MSB,
 * LSB, Program) before showing it. Each show the program requests rebuilds the caption and hands
 * that voice to the selection. OK copies the selection's chosen voice back into those three fields
 * and accepts.
 */
#include "ChoseVoiceFrm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ChannelBox.h"
#include "SongDocument.h"
#include "UiCommon.h"
#include "VoiceSelection.h"

namespace sonaro::ui {

namespace {

// Sets the control's objectName to the name of its role.
template <class T>
T* Called(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QComboBox* VoiceBox(QWidget* parent, const char* name) {
    auto* box = Called(new QComboBox(parent), name);
    // The minimum width is 24 times the width of 'M' in the box's font, so it scales with the font
    // rather than with the items loaded.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    box->setMaxVisibleItems(24);
    return box;
}

}  // namespace

TChoseVoiceDlg::TChoseVoiceDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("ChoseVoiceDlg"));
    setModal(true);

    SuflerGrp = Called(new QGroupBox(this), "SuflerGrp");
    GrupaCmb = VoiceBox(SuflerGrp, "GrupaCmb");
    BrzmienieCmb = VoiceBox(SuflerGrp, "BrzmienieCmb");
    auto* prompter = new QVBoxLayout(SuflerGrp);
    prompter->addWidget(GrupaCmb);
    prompter->addWidget(BrzmienieCmb);

    GroupBox = Called(new QGroupBox(this), "GroupBox");
    Label1 = Called(new QLabel(GroupBox), "Label1");
    TypCmb = VoiceBox(GroupBox, "TypCmb");
    Label2 = Called(new QLabel(GroupBox), "Label2");
    PRGcmb = VoiceBox(GroupBox, "PRGcmb");
    Label3 = Called(new QLabel(GroupBox), "Label3");
    MSBLSBcmb = VoiceBox(GroupBox, "MSBLSBcmb");
    auto* parameters = new QVBoxLayout(GroupBox);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, TypCmb, Label2, PRGcmb, Label3, MSBLSBcmb})
        parameters->addWidget(w);
    Label1->setBuddy(TypCmb);
    Label2->setBuddy(PRGcmb);
    Label3->setBuddy(MSBLSBcmb);

    auto* buttons = MakeApplyRow(this, OkBtn, AnulujBtn);
    connect(OkBtn, &QPushButton::clicked, this, &TChoseVoiceDlg::OkBtnClick);

    auto* main = new QVBoxLayout(this);
    main->addWidget(SuflerGrp);
    main->addWidget(GroupBox);
    main->addStretch(1);
    main->addLayout(buttons);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The selection is built only after all five combo boxes exist, because it takes them all.
    Selection = new TVoiceSelection(Doc, GrupaCmb, BrzmienieCmb, TypCmb, PRGcmb, MSBLSBcmb, this);
    LoadTexts();
}

void TChoseVoiceDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    LoadCaption();
    SuflerGrp->setTitle(Tx(lb, 424));
    GroupBox->setTitle(Tx(lb, 410));
    Label1->setText(Tx(lb, 421));
    Label2->setText(Tx(lb, 422));
    Label3->setText(Tx(lb, 423));
    LoadApplyRow(OkBtn, AnulujBtn, lb);
}

void TChoseVoiceDlg::LoadCaption() {
    // Channel is zero-based and the caption shows it one-based, so channel 9 reads as 10, followed
    // by CaptionSuffix.
    setWindowTitle(Tx(Doc->LanguageBase, 420) + QString::number(Channel + 1) + CaptionSuffix);
}

void TChoseVoiceDlg::showEvent(QShowEvent* event) {
    // Only shows the program requests reload the voice. Spontaneous ones, such as the window
    // system restoring the dialog, keep what the user has picked so far.
    if (!event->spontaneous()) {
        LoadCaption();
        Selection->Channel = Channel;
        Selection->Show(MSB, LSB, Program);
    }
    QDialog::showEvent(event);
}

void TChoseVoiceDlg::OkBtnClick() {
    // When nothing is chosen, the entry voice stays in MSB, LSB and Program, and the dialog still
    // accepts.
    if (const auto voice = Selection->Chosen()) {
        MSB = voice->Msb;
        LSB = voice->Lsb;
        Program = voice->Program;
    }
    accept();
}

}  // namespace sonaro::ui
