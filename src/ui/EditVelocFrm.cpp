#include "EditVelocFrm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "MidiSink.h"
#include "PlayerForm.h"
#include "SongDocument.h"
#include "UiCommon.h"
#include "VelocityPane.h"

namespace sonaro::ui {

namespace {

template <class T>
T* Named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QToolButton* Button(QWidget* parent, const char* name) {
    auto* b = Named(new QToolButton(parent), name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

TEditVelocDlg::TEditVelocDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("EditVelocDlg"));
    setModal(true);
    auto* page = new QVBoxLayout(this);
    Pane = new TVelocityPane(Doc, this);
    page->addWidget(Pane, 1);
    connect(Pane, &TVelocityPane::Applied, this, [this] { applied_ = true; });

    auto* bottom = new QHBoxLayout;
    TaktEdit = Named(new QLineEdit(QStringLiteral("1"), this), "TaktEdit");
    TaktEdit->setMaximumWidth(60);
    TaktEdit->installEventFilter(this);
    PlayBtn = Button(this, "PlayBtn");
    SkokBtn = Button(this, "SkokBtn");
    StopBtn = Button(this, "StopBtn");
    PlayChImg = Button(this, "PlayChImg");
    AllChImg = Button(this, "AllChImg");
    SkokBtn->hide();
    AllChImg->hide();
    StopBtn->setEnabled(false);
    for (QWidget* w :
         {static_cast<QWidget*>(TaktEdit), static_cast<QWidget*>(PlayBtn), static_cast<QWidget*>(SkokBtn),
          static_cast<QWidget*>(StopBtn), static_cast<QWidget*>(PlayChImg), static_cast<QWidget*>(AllChImg)})
        bottom->addWidget(w);
    bottom->addStretch(1);
    ZamknijBtn = Named(new QPushButton(this), "ZamknijBtn");
    bottom->addWidget(ZamknijBtn);
    page->addLayout(bottom);

    connect(PlayBtn, &QToolButton::clicked, this, [this] { Command(10, TaktNumber() * 65536 + 20); });
    connect(SkokBtn, &QToolButton::clicked, this, [this] { Command(80, TaktNumber()); });
    connect(StopBtn, &QToolButton::clicked, this, [this] { Command(20); });
    connect(PlayChImg, &QToolButton::clicked, this, [this] {
        if (Doc->Playing()) {
            for (int c = 0; c < 16; ++c) Command(11, c == Channel ? c + 65536 : c);
        } else {
            Command(10, TaktNumber() * 65536 + Channel);
        }
    });
    connect(AllChImg, &QToolButton::clicked, this, [this] {
        if (!Doc->Playing()) return;
        for (int c = 0; c < 16; ++c) Command(11, c + 65536);
    });
    connect(ZamknijBtn, &QPushButton::clicked, this, &TEditVelocDlg::ZamknijBtnClick);
    connect(Doc, &TSongDocument::Notified, this, &TEditVelocDlg::Notified);
    LoadTexts();
}

void TEditVelocDlg::LoadTexts() {
    const int b = Doc->LanguageBase;
    setWindowTitle(Tx(b, 440) + QString::number(std::clamp(Channel, 0, 15) + 1));
    Pane->LoadTexts();
    ZamknijBtn->setText(Tx(b, 442));
    PlayBtn->setText(Tx(b, 875));
    SkokBtn->setText(Tx(b, 876));
    StopBtn->setText(Tx(b, 879));
    PlayChImg->setText(Tx(b, 712));
    AllChImg->setText(Tx(b, 716));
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
    if (voice && Doc->Player)
        if (TMidiSink* out = Doc->Player->Output()) {
            out->ShortMessage(PackShort(0xB0 + Channel, 0, MSB));
            out->ShortMessage(PackShort(0xB0 + Channel, 32, LSB));
            out->ShortMessage(PackShort(0xC0 + Channel, Program));
        }
}

void TEditVelocDlg::ZamknijBtnClick() {
    if (Pane->HasUnappliedChanges() && Confirm(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 431)) == QMessageBox::Yes)
        Pane->Execute();
    done(applied_ ? QDialog::Accepted : QDialog::Rejected);
}

void TEditVelocDlg::reject() {
    done(applied_ ? QDialog::Accepted : QDialog::Rejected);
}

bool TEditVelocDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TaktEdit && event->type() == QEvent::KeyPress) {
        // Digits, "." and Backspace only.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        return !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && t != QStringLiteral(".");
    }
    return QDialog::eventFilter(watched, event);
}

int TEditVelocDlg::TaktNumber() const {
    bool ok = false;
    const int bar = TaktEdit->text().toInt(&ok);
    return ok ? bar : 1;
}

void TEditVelocDlg::Command(int code, int param) {
    if (Doc->Player) Doc->Player->HandleCommand(code, param);
}

void TEditVelocDlg::Notified(int code, int param) {
    switch (code) {
        case 10:
            PlayBtn->hide();
            SkokBtn->show();
            AllChImg->show();
            StopBtn->setEnabled(true);
            break;
        case 20:
            if (param != 0) break;
            PlayBtn->show();
            SkokBtn->hide();
            AllChImg->hide();
            StopBtn->setEnabled(false);
            break;
        case 80:
            TaktEdit->setText(QString::number(param));
            break;
        default:
            break;
    }
}

}  // namespace sonaro::ui
