/*
 * Edits the three name bytes of a chord event through three radio groups, where each item index
 * equals the byte: twelve notes for root and bass, twenty-four types. A show reads the bytes in
 * and leaves a group without a choice for a value it does not offer. When Index is not a chord
 * record, the show clears and disables everything. Clicking a root recomputes the bass from the
 * bytes still stored in the event. Apply writes only the groups that hold a choice, as one edit
 * step.
 */
#include "EditChordFrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "EventDialogControls.h"
#include "MetaEdits.h"
#include "MidiClass.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// Bytes 6, 7 and 8 of a chord event: type, bass, root.
constexpr std::size_t kType = 6, kBass = 7, kRoot = 8;

// Index 0..11 with C first, the same values as the low four bits read from the bass and root
// bytes.
QStringList NoteNames() {
    return {QStringLiteral("C"),  QStringLiteral("C#"), QStringLiteral("D"),  QStringLiteral("D#"),
            QStringLiteral("E"),  QStringLiteral("F"),  QStringLiteral("F#"), QStringLiteral("G"),
            QStringLiteral("G#"), QStringLiteral("A"),  QStringLiteral("A#"), QStringLiteral("B")};
}

}  // namespace

TEditChordDlg::TEditChordDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditChordDlg", parent) {
    // Chord names are the instrument's own and stay as it shows them.
    RootGrp = new TRadioGroupBox(QStringLiteral("RootGrp"), 2, this);
    RootGrp->setTitle(QStringLiteral("Root"));
    RootGrp->SetItems(NoteNames());
    BassGrp = new TRadioGroupBox(QStringLiteral("BassGrp"), 2, this);
    BassGrp->setTitle(QStringLiteral("Bass"));
    BassGrp->SetItems(NoteNames());
    TypeGrp = new TRadioGroupBox(QStringLiteral("TypeGrp"), 5, this);
    TypeGrp->setTitle(QStringLiteral("Type"));
    QStringList types;
    for (const char* t :
         {"Maj", "6",     "M7",    "M7(b5)", "sus4",  "sus2", "M7sus4", "min",   "m6",    "m7",    "m7(b5)", "mM7",
          "7",   "7(b5)", "7sus4", "dim",    "dimM7", "aug",  "aug7",   "augM7", "(1+5)", "(1+8)", "(b5)",   "dim7"})
        types << QString::fromLatin1(t);
    // The order of this list fixes the mapping: "Maj" is type 0 and "dim7" is type 23.
    TypeGrp->SetItems(types);
    connect(RootGrp, &TRadioGroupBox::ItemClicked, this, &TEditChordDlg::RootGrpClick);

    auto* buttons = MakeApplyRow();
    OkBtn->setText(QStringLiteral("OK"));
    // With auto-default off, a focused Cancel does not take the Enter key away from OK.
    AnulujBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &TEditChordDlg::OkBtnClick);

    auto* notes = new QHBoxLayout;
    notes->addWidget(RootGrp);
    notes->addWidget(BassGrp);
    notes->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(10);
    main->addLayout(notes);
    main->addWidget(TypeGrp);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetMinimumSize);

    LoadTexts();
}

void TEditChordDlg::LoadTexts() {
    const int base = Doc->LanguageBase;
    setWindowTitle(Tx(base, 695));
    AnulujBtn->setText(Tx(base, 413));
    RootGrp->setTitle(Tx(base, 887));
    BassGrp->setTitle(Tx(base, 888));
    TypeGrp->setTitle(Tx(base, 829));
}

bool TEditChordDlg::EventValid() const {
    // The index is checked against the size of Events before the event is read, so any caller can
    // index Events once this returns true.
    return Doc->SongLoaded() && Index >= 0 && static_cast<std::size_t>(Index) < Doc->Song->Events.size() &&
           IsChordRecord(Doc->Song->Events[static_cast<std::size_t>(Index)]);
}

void TEditChordDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        const bool valid = EventValid();
        if (valid) {
            const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
            // A value the groups do not offer ("*") leaves its group without a choice.
            TypeGrp->SetItemIndex(e[kType]);
            // Only the low four bits pick the note; values 12 to 15 match no item and leave the
            // group empty.
            BassGrp->SetItemIndex(e[kBass] & 15);
            RootGrp->SetItemIndex(e[kRoot] & 15);
        } else {
            // With nothing to edit, no group keeps a choice left over from an earlier event.
            for (TRadioGroupBox* g : {TypeGrp, BassGrp, RootGrp}) g->SetItemIndex(-1);
        }
        for (QWidget* w : {static_cast<QWidget*>(RootGrp), static_cast<QWidget*>(BassGrp),
                           static_cast<QWidget*>(TypeGrp), static_cast<QWidget*>(OkBtn)})
            w->setEnabled(valid);
    }
    QDialog::showEvent(event);
}

void TEditChordDlg::RootGrpClick(int root) {
    if (!EventValid()) return;
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
    // Works from the stored bass and root, not from the current choices, so clicking several roots
    // in turn does not add up the moves.
    BassGrp->SetItemIndex(BassForRoot(e[kBass] & 15, e[kRoot] & 15, root));
}

void TEditChordDlg::OkBtnClick() {
    // Checked again at Apply, so an event that stopped being a chord after the show is not
    // written.
    if (!EventValid()) return;
    const int type = TypeGrp->ItemIndex(), bass = BassGrp->ItemIndex(), root = RootGrp->ItemIndex();
    const auto index = static_cast<std::size_t>(Index);
    Doc->Edit(StepName(windowTitle()), TEditGuard::StopFirst, [&](TGMidi2& song) {
        TEventTab& e = song.Events[index];
        if (type >= 0) e[kType] = type;
        if (bass >= 0) e[kBass] = bass;
        if (root >= 0) e[kRoot] = root;
    });
    accept();
}

}  // namespace sonaro::ui
