#include "EditVelocFrm.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "MidiSink.h"
#include "Named.h"
#include "PlayerForm.h"
#include "SongDocument.h"
#include "Transport.h"
#include "UiCommon.h"
#include "VelocityPane.h"

namespace sonaro::ui {

TEditVelocDlg::TEditVelocDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("EditVelocDlg"));
    setModal(true);
    // The transport and Close stand in a column beside the pane, so the
    // window stays low enough for a small screen.
    auto* page = new QHBoxLayout(this);
    Pane = new TVelocityPane(Doc, this);
    page->addWidget(Pane, 1);
    connect(Pane, &TVelocityPane::Applied, this, [this] { applied_ = true; });

    auto* bottom = new QVBoxLayout;
    Transport = new TTransport(Doc, this, TTransport::BarOnly);
    Transport->AddChannelButtons(this, [this] { return Channel; });
    SkokGrp = Transport->SkokGrp;
    TaktEdit = Transport->TaktEdit;
    PlayBtn = Transport->PlayBtn;
    SkokBtn = Transport->SkokBtn;
    StopBtn = Transport->StopBtn;
    PlayChImg = Transport->PlayChImg;
    AllChImg = Transport->AllChImg;
    bottom->addWidget(SkokGrp);
    bottom->addWidget(PlayChImg);
    bottom->addWidget(AllChImg);
    bottom->addStretch(1);
    ZamknijBtn = Named(new QPushButton(this), "ZamknijBtn");
    bottom->addWidget(ZamknijBtn);
    page->addLayout(bottom);

    connect(ZamknijBtn, &QPushButton::clicked, this, &TEditVelocDlg::ZamknijBtnClick);
    // Executing stops playback: the multi-editor's bar field and this one keep the bar playing.
    connect(Pane, &TVelocityPane::Executing, this, [this] {
        if (Doc->Player().PlayState() <= 0) return;
        Doc->Player().AskBar(parentWidget());
        Doc->Player().AskBar(this);
    });
    LoadTexts();
    // The designed size where the screen has room for it, else the screen's room.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() - QSize(16, 48) : sizeHint();
    resize(sizeHint().boundedTo(room).expandedTo(minimumSizeHint()));
}

void TEditVelocDlg::LoadTexts() {
    const int b = Doc->LanguageBase;
    setWindowTitle(Tx(b, 440) + QString::number(std::clamp(Channel, 0, 15) + 1));
    Pane->LoadTexts();
    ZamknijBtn->setText(Tx(b, 442));
    Transport->LoadTexts(b);
}

void TEditVelocDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TEditVelocDlg::FormShow() {
    applied_ = false;
    Channel = std::clamp(Channel, 0, 15);
    setWindowTitle(Tx(Doc->LanguageBase, 440) + QString::number(Channel + 1));
    Pane->SetVoice(MSB, LSB, Program);
    Pane->SetChannel(Channel);
    Pane->Reload();
    // The instrument plays the voice the caller found.
    const bool voice = MSB >= 0 && MSB < 128 && LSB >= 0 && LSB < 128 && Program >= 0 && Program < 128;
    if (voice) {
        Doc->Player().SendShort(PackShort(0xB0 + Channel, 0, MSB));
        Doc->Player().SendShort(PackShort(0xB0 + Channel, 32, LSB));
        Doc->Player().SendShort(PackShort(0xC0 + Channel, Program));
    }
}

QString TEditVelocDlg::DiffFromFreshRead() const {
    return Pane->DiffFromFreshRead();
}

void TEditVelocDlg::ZamknijBtnClick() {
    if (Pane->HasUnappliedChanges() && Confirm(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 431)) == QMessageBox::Yes)
        Pane->Execute();
    done(applied_ ? QDialog::Accepted : QDialog::Rejected);
}

// Escape and the close box leave as Close does, asking about what is not applied.
void TEditVelocDlg::reject() {
    ZamknijBtnClick();
}

}  // namespace sonaro::ui
