// The song windows' transport.
#include "Transport.h"

#include <QGridLayout>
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

// The owner is the QObject parent, so the transport is deleted with its window; the bar group
// exists in every kind.
TTransport::TTransport(TSongDocument* doc, QWidget* owner, TKind kind) : QObject(owner), doc_(doc) {
    SkokGrp = Named(new QGroupBox(owner), "SkokGrp");
    auto* jump = new QGridLayout(SkokGrp);
    TaktEdit = Named(new QLineEdit(QStringLiteral("1"), SkokGrp), "TaktEdit");
    // Room for five digits plus a margin.
    TaktEdit->setMaximumWidth(TaktEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // The filter below decides which keys reach the bar box.
    TaktEdit->installEventFilter(this);
    PlayBtn = TextButton(SkokGrp, QStringLiteral("PlayBtn"));
    SkokBtn = TextButton(SkokGrp, QStringLiteral("SkokBtn"));
    // The jump button is shown only while playing, by ShowState.
    SkokBtn->hide();
    jump->addWidget(TaktEdit, 0, 0);
    jump->addWidget(PlayBtn, 0, 1);
    jump->addWidget(SkokBtn, 0, 2);
    TPlayerBridge* player = &doc->Player();
    // The bar is read from the box at click time: Play starts from it, Jump moves the running song
    // to it.
    connect(PlayBtn, &QToolButton::clicked, this, [this, player] { player->Start(Bar()); });
    connect(SkokBtn, &QToolButton::clicked, this, [this, player] { player->Jump(Bar()); });

    // Full windows get a separate player group; smaller ones get Stop in a second bar-group row,
    // and BarAndBack also a back button across columns 1 and 2.
    if (kind != Full) {
        // The smaller windows: stop and back in a second row of the bar group.
        StopBtn = TextButton(SkokGrp, QStringLiteral("StopBtn"));
        jump->addWidget(StopBtn, 1, 0);
        if (kind == BarAndBack) {
            JumpBtn = TextButton(SkokGrp, QStringLiteral("JumpBtn"));
            jump->addWidget(JumpBtn, 1, 1, 1, 2);
        }
    } else {
        PlayerGrp = Named(new QGroupBox(owner), "PlayerGrp");
        auto* row = new QHBoxLayout(PlayerGrp);
        PlayImg = TextButton(PlayerGrp, QStringLiteral("PlayImg"));
        PauseOnImg = TextButton(PlayerGrp, QStringLiteral("PauseOnImg"));
        PauseOfImg = TextButton(PlayerGrp, QStringLiteral("PauseOfImg"));
        StopBtn = TextButton(PlayerGrp, QStringLiteral("StopBtn"));
        SlowBtn = TextButton(PlayerGrp, QStringLiteral("SlowBtn"));
        FastBtn = TextButton(PlayerGrp, QStringLiteral("FastBtn"));
        JumpBtn = TextButton(PlayerGrp, QStringLiteral("JumpBtn"));
        for (QToolButton* b : {PlayImg, PauseOnImg, PauseOfImg, StopBtn, SlowBtn, FastBtn, JumpBtn}) row->addWidget(b);
        PauseOnImg->hide();
        PauseOfImg->hide();
        // Unlike PlayBtn, this always starts from bar 1.
        connect(PlayImg, &QToolButton::clicked, player, [player] { player->Start(1); });
        connect(PauseOnImg, &QToolButton::clicked, player, &TPlayerBridge::Pause);
        connect(PauseOfImg, &QToolButton::clicked, player, &TPlayerBridge::Resume);
        // Slow and Fast last only while held: pressing sets the speed and releasing sets Normal
        // again.
        connect(SlowBtn, &QToolButton::pressed, player, [player] { player->SetSpeed(TPlaySpeed::Half); });
        connect(SlowBtn, &QToolButton::released, player, [player] { player->SetSpeed(TPlaySpeed::Normal); });
        connect(FastBtn, &QToolButton::pressed, player, [player] { player->SetSpeed(TPlaySpeed::Double); });
        connect(FastBtn, &QToolButton::released, player, [player] { player->SetSpeed(TPlaySpeed::Normal); });
    }
    // Stop stays disabled until the player reports Started.
    StopBtn->setEnabled(false);
    connect(StopBtn, &QToolButton::clicked, player, &TPlayerBridge::Stop);
    // Back from the bar playing by the user's jump-back setting.
    if (JumpBtn)
        connect(JumpBtn, &QToolButton::clicked, this, [this, player] { player->JumpBack(doc_->Settings.SkokWstecz); });

    // Connected with this as receiver, so the connections end with the transport.
    connect(player, &TPlayerBridge::Started, this, [this] { ShowState(Playing); });
    connect(player, &TPlayerBridge::Stopped, this, [this] { ShowState(Stopped); });
    connect(player, &TPlayerBridge::Paused, this, [this] { ShowState(Paused); });
    connect(player, &TPlayerBridge::Resumed, this, [this] { ShowState(Playing); });
    // The player answers for one window at a time; only the owner's answer goes into its bar box,
    // so other windows on the same player keep theirs.
    connect(player, &TPlayerBridge::BarAnswered, this, [this, owner](const QObject* window, int bar) {
        if (window == owner) TaktEdit->setText(QString::number(bar));
    });
}

// The channel is asked for at click time, so it follows the owner's current choice.
void TTransport::AddChannelButtons(QWidget* parent, std::function<int()> channel) {
    PlayChImg = TextButton(parent, QStringLiteral("PlayChImg"));
    AllChImg = TextButton(parent, QStringLiteral("AllChImg"));
    AllChImg->hide();
    connect(PlayChImg, &QToolButton::clicked, this, [this, channel] {
        const int ch = channel();
        if (doc_->Playing()) {
            // While playing, the chosen channel is soloed by switching every other one off; when
            // stopped, play starts from the box's bar on that channel.
            for (int c = 0; c < 16; ++c) doc_->Player().SetChannel(c, c == ch);
        } else {
            doc_->Player().Start(Bar(), ch);
        }
    });
    connect(AllChImg, &QToolButton::clicked, this, [this] {
        // Switches all 16 channels back on; it does nothing when stopped.
        if (!doc_->Playing()) return;
        for (int c = 0; c < 16; ++c) doc_->Player().SetChannel(c, true);
    });
}

void TTransport::LoadTexts(int b) {
    // These three exist in every kind; the others can be null by kind, or before
    // AddChannelButtons, so the list below skips nulls.
    StopBtn->setText(Tx(b, 879));
    PlayBtn->setText(Tx(b, 875));
    SkokBtn->setText(Tx(b, 876));
    const std::pair<QToolButton*, int> texts[] = {{PlayImg, 875},   {PauseOnImg, 877}, {PauseOfImg, 878},
                                                  {SlowBtn, 717},   {FastBtn, 880},    {JumpBtn, 881},
                                                  {PlayChImg, 712}, {AllChImg, 716}};
    for (const auto& [button, id] : texts)
        if (button) button->setText(Tx(b, id));
}

int TTransport::Bar() const {
    bool ok = false;
    const int bar = TaktEdit->text().toInt(&ok);
    // Empty text or anything toInt rejects gives bar 1; any number that parses is passed as typed,
    // zero or negative included.
    return ok ? bar : 1;
}

void TTransport::ShowState(TState state) {
    // Buttons missing from this kind are skipped.
    const auto show = [](QToolButton* b, bool on) {
        if (b) b->setVisible(on);
    };
    switch (state) {
        case Playing:
            show(PlayImg, false);
            PlayBtn->hide();
            show(AllChImg, true);
            show(PauseOnImg, true);
            show(PauseOfImg, false);
            SkokBtn->show();
            StopBtn->setEnabled(true);
            break;
        case Stopped:
            show(PlayImg, true);
            PlayBtn->show();
            show(AllChImg, false);
            show(PauseOnImg, false);
            show(PauseOfImg, false);
            SkokBtn->hide();
            StopBtn->setEnabled(false);
            break;
        // Pausing only swaps the pause faces and disables Stop; the play and jump buttons stay as
        // they were while playing.
        case Paused:
            show(PauseOnImg, false);
            show(PauseOfImg, true);
            StopBtn->setEnabled(false);
            break;
    }
}

bool TTransport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TaktEdit && event->type() == QEvent::KeyPress) {
        // Digits, "." and Backspace only.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // Returning true eats the key: only a printable first character that is neither a digit
        // nor "." is eaten, so Backspace, arrows and other keys with empty or non-printable text
        // reach the box.
        return !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && t != QStringLiteral(".");
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace sonaro::ui
