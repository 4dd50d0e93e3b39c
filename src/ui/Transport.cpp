// The song windows' transport.
#include "Transport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "Named.h"
#include "PlayerBridge.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TTransport::TTransport(TSongDocument* doc, QWidget* owner, bool playerGroup) : QObject(owner), doc_(doc) {
    PlayerGrp = Named(new QGroupBox(owner), "PlayerGrp");
    auto* player = new QHBoxLayout(PlayerGrp);
    StopBtn = TextButton(PlayerGrp, QStringLiteral("StopBtn"));
    StopBtn->setEnabled(false);
    connect(StopBtn, &QToolButton::clicked, this, [this] { Command(20); });
    if (playerGroup) {
        PlayImg = TextButton(PlayerGrp, QStringLiteral("PlayImg"));
        PauseOnImg = TextButton(PlayerGrp, QStringLiteral("PauseOnImg"));
        PauseOfImg = TextButton(PlayerGrp, QStringLiteral("PauseOfImg"));
        SlowBtn = TextButton(PlayerGrp, QStringLiteral("SlowBtn"));
        FastBtn = TextButton(PlayerGrp, QStringLiteral("FastBtn"));
        JumpBtn = TextButton(PlayerGrp, QStringLiteral("JumpBtn"));
        for (QToolButton* b : {PlayImg, PauseOnImg, PauseOfImg, StopBtn, SlowBtn, FastBtn, JumpBtn})
            player->addWidget(b);
        PauseOnImg->hide();
        PauseOfImg->hide();
        // Back to the start: the main window hears it and jumps from the current bar.
        connect(JumpBtn, &QToolButton::clicked, this, [this] { doc_->Bridge->Post({PlayerNotify, 40, 0}); });
        connect(PlayImg, &QToolButton::clicked, this, [this] { Command(10, 0x10014); });
        connect(PauseOnImg, &QToolButton::clicked, this, [this] { Command(30); });
        connect(PauseOfImg, &QToolButton::clicked, this, [this] { Command(40); });
        connect(SlowBtn, &QToolButton::pressed, this, [this] { Command(50); });
        connect(SlowBtn, &QToolButton::released, this, [this] { Command(60); });
        connect(FastBtn, &QToolButton::pressed, this, [this] { Command(70); });
        connect(FastBtn, &QToolButton::released, this, [this] { Command(60); });
    } else {
        player->addWidget(StopBtn);
    }
    SkokGrp = Named(new QGroupBox(owner), "SkokGrp");
    auto* jump = new QHBoxLayout(SkokGrp);
    TaktEdit = Named(new QLineEdit(QStringLiteral("1"), SkokGrp), "TaktEdit");
    TaktEdit->setMaximumWidth(60);
    TaktEdit->installEventFilter(this);
    PlayBtn = TextButton(SkokGrp, QStringLiteral("PlayBtn"));
    SkokBtn = TextButton(SkokGrp, QStringLiteral("SkokBtn"));
    SkokBtn->hide();
    jump->addWidget(TaktEdit);
    jump->addWidget(PlayBtn);
    jump->addWidget(SkokBtn);
    connect(PlayBtn, &QToolButton::clicked, this, [this] { Command(10, Bar() * 65536 + 20); });
    connect(SkokBtn, &QToolButton::clicked, this, [this] { Command(80, Bar()); });
}

void TTransport::LoadTexts(int b) {
    StopBtn->setText(Tx(b, 879));
    PlayBtn->setText(Tx(b, 875));
    SkokBtn->setText(Tx(b, 876));
    if (!PlayImg) return;
    PlayImg->setText(Tx(b, 875));
    PauseOnImg->setText(Tx(b, 877));
    PauseOfImg->setText(Tx(b, 878));
    SlowBtn->setText(Tx(b, 717));
    FastBtn->setText(Tx(b, 880));
    JumpBtn->setText(Tx(b, 881));
}

int TTransport::Bar() const {
    bool ok = false;
    const int bar = TaktEdit->text().toInt(&ok);
    return ok ? bar : 1;
}

void TTransport::Command(int code, int param) {
    doc_->Player->HandleCommand(code, param);
}

void TTransport::Notified(int code, int param) {
    const auto show = [](QToolButton* b, bool on) {
        if (b) b->setVisible(on);
    };
    switch (code) {
        case 10:
            show(PlayImg, false);
            PlayBtn->hide();
            show(PauseOnImg, true);
            SkokBtn->show();
            StopBtn->setEnabled(true);
            break;
        case 20:
            if (param == 0) {
                show(PlayImg, true);
                PlayBtn->show();
                show(PauseOnImg, false);
                show(PauseOfImg, false);
                SkokBtn->hide();
                StopBtn->setEnabled(false);
            } else if (param == 1) {
                show(PauseOnImg, false);
                show(PauseOfImg, true);
                StopBtn->setEnabled(false);
            } else if (param == 2) {
                show(PauseOnImg, true);
                show(PauseOfImg, false);
                StopBtn->setEnabled(true);
            }
            break;
        case 80:
            TaktEdit->setText(QString::number(param));
            break;
        default:
            break;
    }
}

bool TTransport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TaktEdit && event->type() == QEvent::KeyPress) {
        // Digits, "." and Backspace only.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        return !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && t != QStringLiteral(".");
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace sonaro::ui
