/*
 * Builds the insert dialog: a fixed-size group of event-kind radio buttons, a channel group, and
 * insert and cancel buttons. A show started by the program clears the chosen kind, disables the
 * channel box, and disables the kinds and the insert button unless a song is loaded and Index is
 * valid. Choosing a kind enables the channel box only for kinds that take a channel. The insert
 * button runs one document edit that is refused while the song plays. It puts the new event before
 * Index and sets InsertedIndex only when the insert succeeds, so the caller must set Index before
 * exec().
 */
#include "WstawForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ChannelBox.h"
#include "ChannelEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The names of the kinds are the event list's names of MIDI events and stay
// as they are in every language; only the text event's caption is translated
// (LoadTexts).
const char* const kKindNames[kInsertKindCount] = {
    "Note",  "Program Change",          "Channel After", "Poli After",       "Control Change", "Pitch Bend",
    "Tempo", "Time Signature (metrum)", nullptr,         "System Exclusive", "Chord Name",     "Key Signature",
};

}  // namespace

TWstawDlg::TWstawDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("WstawDlg"));
    setModal(true);

    EventGrp = new QGroupBox(this);
    EventGrp->setObjectName(QStringLiteral("EventGrp"));
    EventBtns = new QButtonGroup(this);
    auto* kinds = new QGridLayout(EventGrp);
    // The kinds are split into two columns. With twelve kinds kRows is 6, so kind 7 lands at row 7
    // % 6 = 1 and column 7 / 6 = 1.
    constexpr int kRows = kInsertKindCount / 2;
    for (int k = 0; k < kInsertKindCount; ++k) {
        auto* b = new QRadioButton(EventGrp);
        // Object names end with the same number as the button id, so EventGrp3 is kind 3.
        b->setObjectName(QStringLiteral("EventGrp%1").arg(k));
        // The one null name, the text event, gets its caption from the translation in LoadTexts.
        if (kKindNames[k]) b->setText(QString::fromLatin1(kKindNames[k]));
        // The button id is the TInsertKind value, so checkedId() in ItemIndex gives the kind with
        // no lookup.
        EventBtns->addButton(b, k);
        kinds->addWidget(b, k % kRows, k / kRows);
    }
    // idClicked is sent for user clicks only, so the unchecking in showEvent never reaches
    // EventGrpClick.
    connect(EventBtns, &QButtonGroup::idClicked, this, [this] { EventGrpClick(); });

    ChannelGrp = MakeChannelGroup(this, ChanelCmb, "ChanelCmb");
    ChannelGrp->setObjectName(QStringLiteral("ChannelGrp"));

    WstawBtn = new QPushButton(this);
    WstawBtn->setObjectName(QStringLiteral("WstawBtn"));
    // As the default button, Enter in the dialog runs WstawBtnClick.
    WstawBtn->setDefault(true);
    connect(WstawBtn, &QPushButton::clicked, this, &TWstawDlg::WstawBtnClick);
    AnulujBtn = new QPushButton(this);
    AnulujBtn->setObjectName(QStringLiteral("AnulujBtn"));
    connect(AnulujBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(WstawBtn);
    buttons->addWidget(AnulujBtn);

    auto* main = new QVBoxLayout(this);
    main->addWidget(EventGrp);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(ChannelGrp);
    channelRow->addStretch(1);
    main->addLayout(channelRow);
    main->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized, so longer translated captions
    // widen it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // This runs last because it writes into the widgets created above.
    LoadTexts();
}

void TWstawDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    setWindowTitle(Tx(lb, 740));
    EventGrp->setTitle(Tx(lb, 621));
    // The text kind's button is looked up by its id, which is the TInsertKind value set in the
    // constructor loop.
    EventBtns->button(static_cast<int>(TInsertKind::Text))->setText(Tx(lb, 742));
    LoadChannelGroup(ChannelGrp, ChanelCmb, lb);
    WstawBtn->setText(Tx(lb, 741));
    AnulujBtn->setText(Tx(lb, 413));
}

int TWstawDlg::ItemIndex() const {
    // checkedId() gives -1 when no button is checked, which is the state showEvent leaves.
    return EventBtns->checkedId();
}

void TWstawDlg::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, such as restoring a minimized window; they
    // keep the user's choice, and only a show from the program resets it.
    if (!event->spontaneous()) {
        InsertedIndex = -1;
        // Nothing chosen: an exclusive group only lets go of its choice when
        // it is not exclusive.
        EventBtns->setExclusive(false);
        for (QAbstractButton* b : EventBtns->buttons()) b->setChecked(false);
        EventBtns->setExclusive(true);
        // Stays disabled until EventGrpClick sees a kind that takes a channel.
        ChanelCmb->setEnabled(false);
        // Without a loaded song or with an Index the song rejects, nothing can be chosen or
        // inserted.
        const bool valid = Doc->SongLoaded() && Doc->Song->ValidIndex(Index);
        EventGrp->setEnabled(valid);
        WstawBtn->setEnabled(valid);
    }
    QDialog::showEvent(event);
}

void TWstawDlg::EventGrpClick() {
    const int kind = ItemIndex();
    ChanelCmb->setEnabled(kind >= 0 && InsertKindTakesChannel(static_cast<TInsertKind>(kind)));
}

void TWstawDlg::WstawBtnClick() {
    // The method is public and can be called directly, so a disabled button still inserts nothing.
    if (!WstawBtn->isEnabled()) return;
    // Cleared first, so a refused or failed insert leaves -1 for the caller.
    InsertedIndex = -1;
    const int kind = ItemIndex();
    if (kind < 0) {
        accept();  // nothing chosen: nothing to insert
        return;
    }
    // The channel is read even for kinds that take none; the kind decides whether
    // InsertEventBefore uses it.
    const int channel = ChanelCmb->currentIndex();
    bool inserted = false;
    // inserted stays false unless the lambda runs and InsertEventBefore reports success.
    const TEditResult result = Doc->Edit(StepName(windowTitle()), TEditGuard::RefuseWhilePlaying, [&](TGMidi2& song) {
        inserted = InsertEventBefore(song, Index, static_cast<TInsertKind>(kind), channel);
    });
    if (result == TEditResult::Refused) {
        // The player still holds the list; the caller's page stays as it was.
        Info(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 969));
        reject();
        return;
    }
    if (!inserted) {
        Info(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 802));
        reject();
        return;
    }
    // The new event takes the position Index had, and the event it was put in front of moves one
    // place on.
    InsertedIndex = Index;
    accept();
}

}  // namespace sonaro::ui
