/*
 * Lets the user pick keys of one channel (drum notes or melodic notes) and move them into a free
 * channel as one undo step. Each time the dialog is opened by the application, Fill reads the song
 * again: the key table, the free channels and the templates for the channel's kind. Choosing a
 * template selects the keys it names. A left press beside an item's box plays that note and shows
 * its count, while a click on the box toggles the key. Channel, MSB, LSB, Program, Melodic and
 * Caller are read by Fill, OkBtnClick and Sound, so they must be set before the dialog is shown.
 */
#include "SeparatorFrm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <algorithm>

#include "MidiSink.h"
#include "SongDocument.h"
#include "UiCommon.h"
#include "VoiceMap.h"

namespace sonaro::ui {

namespace {

// Gives the widget its object name and returns the same pointer, so each control is created, named
// and stored in one expression.
template <class T>
T* Called(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

TSeparatorDlg::TSeparatorDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("SeparatorDlg"));
    setModal(true);
    // The handler returns at once while the dialog is hidden, since showing reads the song anyway.
    connect(Doc, &TSongDocument::SongChanged, this, &TSeparatorDlg::SongChanged);

    NoteGrp = Called(new QGroupBox(this), "NoteGrp");
    NoteList = Called(new QListWidget(NoteGrp), "NoteList");
    // The chosen keys are the selected items, each showing a check box: a
    // click on the box (or Space) toggles one key and leaves the others; a
    // press elsewhere on an item only auditions it.
    NoteList->setSelectionMode(QAbstractItemView::MultiSelection);
    NoteList->setMinimumSize(260, 320);
    // Mouse events reach the viewport rather than the list itself, so the filter goes there.
    NoteList->viewport()->installEventFilter(this);
    // Copies the selection into every row's check box; items are not user-checkable, so the box
    // never holds a state of its own.
    connect(NoteList, &QListWidget::itemSelectionChanged, this, [this] {
        for (int row = 0; row < NoteList->count(); ++row) {
            QListWidgetItem* item = NoteList->item(row);
            item->setCheckState(item->isSelected() ? Qt::Checked : Qt::Unchecked);
        }
    });
    auto* notes = new QVBoxLayout(NoteGrp);
    notes->addWidget(NoteList);

    SzablonyGrp = Called(new QGroupBox(this), "SzablonyGrp");
    SzablonyCmb = Called(new QComboBox(SzablonyGrp), "SzablonyCmb");
    connect(SzablonyCmb, &QComboBox::currentIndexChanged, this, [this] { SzablonyCmbChange(); });
    (new QVBoxLayout(SzablonyGrp))->addWidget(SzablonyCmb);

    WolneGrp = Called(new QGroupBox(this), "WolneGrp");
    ChanelCmb = Called(new QComboBox(WolneGrp), "ChanelCmb");
    (new QVBoxLayout(WolneGrp))->addWidget(ChanelCmb);

    IleGrp = Called(new QGroupBox(this), "IleGrp");
    IleLbl = Called(new QLabel(IleGrp), "IleLbl");
    IleLbl->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(IleGrp))->addWidget(IleLbl);

    OkBtn = Called(new QPushButton(this), "OkBtn");
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TSeparatorDlg::OkBtnClick);
    NoBtn = Called(new QPushButton(this), "NoBtn");
    connect(NoBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(SzablonyGrp);
    side->addWidget(WolneGrp);
    side->addWidget(IleGrp);
    side->addStretch(1);
    side->addWidget(OkBtn);
    side->addWidget(NoBtn);
    auto* main = new QHBoxLayout(this);
    main->addWidget(NoteGrp, 1);
    main->addLayout(side);

    // Fill calls this again once Drum is worked out; until then the titles follow the values set
    // before construction.
    LoadTexts();
}

void TSeparatorDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    setWindowTitle(Tx(lb, Drum ? 650 : 651));
    // The title shows the channel counted from 1: channel 9 appears as 10.
    NoteGrp->setTitle(Fmt(Tx(lb, Drum ? 652 : 653), std::vector<MessageArg>{int64_t{Channel + 1}}));
    SzablonyGrp->setTitle(Tx(lb, 654));
    WolneGrp->setTitle(Tx(lb, 655));
    IleGrp->setTitle(Tx(lb, 656));
    NoBtn->setText(Tx(lb, 413));
    OkBtn->setText(Tx(lb, 441));
}

void TSeparatorDlg::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example a restore after minimizing;
    // skipping them keeps the user's choice.
    if (!event->spontaneous()) Fill();
    QDialog::showEvent(event);
}

void TSeparatorDlg::hideEvent(QHideEvent* event) {
    // A key held while the dialog closes must not hang.
    NoteListMouseUp();
    QDialog::hideEvent(event);
}

void TSeparatorDlg::Fill() {
    IleLbl->clear();
    const TGMidi2& song = *Doc->Song;

    ChanelCmb->clear();
    // The item data holds the 0-based channel. An empty combo leaves no target, and OK then
    // changes nothing.
    for (int ch : FreeChannels(song)) ChanelCmb->addItem(QStringLiteral("Channel %1").arg(ch + 1), ch);
    if (ChanelCmb->count() > 0) ChanelCmb->setCurrentIndex(0);

    Keys = SplitKeyTable(song, Channel);
    // Computed before the labels, LoadTexts and the templates, which all depend on it.
    Drum = IsDrumChannel(isDrumBank(MSB), Melodic);
    Templates = SplitTemplates(Drum, Doc->SysexIni);

    NoteList->clear();
    const std::string kit = Drum ? Doc->Voices.drumKitOf(MSB, LSB, Program) : std::string();
    const std::string base = Drum ? Doc->Voices.kitBase(kit) : std::string();
    for (const TSplitKey& k : Keys) {
        const std::string label =
            Drum ? SplitKeyLabel(k.key, Doc->Voices.noteName(kit, base, k.key)) : NoteSplitKeyLabel(k.key);
        auto* item = new QListWidgetItem(QString::fromStdString(label), NoteList);
        item->setData(Qt::UserRole, k.key);
        // The box shows the selection; it is not a second state of its own.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    LoadTexts();

    {
        const QSignalBlocker quiet(SzablonyCmb);
        SzablonyCmb->clear();
        for (const TSplitTemplate& t : Templates) SzablonyCmb->addItem(QString::fromStdString(t.first));
        // Signals are blocked during the refill and the template is applied once below, so it
        // takes effect even when the index stays at 0.
        if (SzablonyCmb->count() > 0) SzablonyCmb->setCurrentIndex(0);
    }
    SzablonyCmbChange();
}

void TSeparatorDlg::SongChanged() {
    if (!isVisible()) return;
    // The keys and free channels follow the song; the user's choice stays where it still can.
    std::vector<int> chosen;
    for (int row = 0; row < NoteList->count(); ++row)
        if (NoteList->item(row)->isSelected()) chosen.push_back(NoteList->item(row)->data(Qt::UserRole).toInt());
    const int target = ChanelCmb->currentIndex() >= 0 ? ChanelCmb->currentData().toInt() : -1;
    const int pattern = SzablonyCmb->currentIndex();
    Fill();
    {
        const QSignalBlocker quiet(SzablonyCmb);
        SzablonyCmb->setCurrentIndex(pattern);
    }
    // A target that is no longer free leaves the combo on its first entry.
    if (const int at = ChanelCmb->findData(target); at >= 0) ChanelCmb->setCurrentIndex(at);
    NoteList->clearSelection();
    for (int row = 0; row < NoteList->count(); ++row) {
        QListWidgetItem* item = NoteList->item(row);
        if (std::find(chosen.begin(), chosen.end(), item->data(Qt::UserRole).toInt()) != chosen.end())
            item->setSelected(true);
    }
}

// Returns an empty string when the dialog matches the song, otherwise a name for what differs. The
// free channels must match in the same order.
QString TSeparatorDlg::DiffFromFreshRead() const {
    // Hidden, it holds nothing: showing reads the song again.
    if (!isVisible() || !Doc->SongLoaded()) return {};
    if (Keys != SplitKeyTable(*Doc->Song, Channel)) return QStringLiteral("keys");
    const std::vector<int> free = FreeChannels(*Doc->Song);
    bool same = static_cast<int>(free.size()) == ChanelCmb->count();
    for (int i = 0; same && i < ChanelCmb->count(); ++i)
        same = ChanelCmb->itemData(i).toInt() == free[static_cast<std::size_t>(i)];
    return same ? QString() : QStringLiteral("free channels");
}

void TSeparatorDlg::SzablonyCmbChange() {
    // Cleared first, so an index outside the templates leaves no key chosen.
    NoteList->clearSelection();
    const int t = SzablonyCmb->currentIndex();
    if (t < 0 || static_cast<std::size_t>(t) >= Templates.size()) return;
    // TemplateSelection maps the template onto the keys present in this channel's table.
    const std::vector<int> chosen = TemplateSelection(Keys, Templates[static_cast<std::size_t>(t)].second);
    for (int row = 0; row < NoteList->count(); ++row) {
        QListWidgetItem* item = NoteList->item(row);
        const int key = item->data(Qt::UserRole).toInt();
        if (std::find(chosen.begin(), chosen.end(), key) != chosen.end()) item->setSelected(true);
    }
}

void TSeparatorDlg::OkBtnClick() {
    std::vector<int> keys;
    for (int row = 0; row < NoteList->count(); ++row)
        if (NoteList->item(row)->isSelected()) keys.push_back(NoteList->item(row)->data(Qt::UserRole).toInt());
    const int target = ChanelCmb->currentIndex() >= 0 ? ChanelCmb->currentData().toInt() : -1;
    // Without a target or without a key the dialog still closes as accepted, and the song is left
    // unchanged.
    if (target >= 0 && !keys.empty()) {
        const int channel = Channel;
        // The bar is requested before the edit, while the player is still running.
        if (Doc->Playing()) Doc->Player().AskBar(Caller);
        Doc->Edit(StepName(windowTitle()), TEditGuard::StopFirst,
                  [&](TGMidi2& song) { song.SplitChannel(-1, channel, keys, target); });
    }
    accept();
}

void TSeparatorDlg::NoteListMouseDown(int row) {
    QListWidgetItem* item = NoteList->item(row);
    if (!item) return;
    // Silences any held key first, so only one auditioned note sounds at a time.
    NoteListMouseUp();
    const int key = item->data(Qt::UserRole).toInt();
    const auto k = std::find_if(Keys.begin(), Keys.end(), [key](const TSplitKey& s) { return s.key == key; });
    // Shows the count stored for this key in Keys, or nothing when the key is not in the table.
    IleLbl->setText(k != Keys.end() ? QString::number(k->count) : QString());
    heldKey_ = key;
    Sound(key, 100);
}

void TSeparatorDlg::NoteListMouseUp() {
    // A heldKey_ of -1 means no note is sounding, so a repeated call sends nothing.
    if (heldKey_ < 0) return;
    // A note-on with velocity 0 acts as a note-off in MIDI.
    Sound(heldKey_, 0);
    heldKey_ = -1;
}

void TSeparatorDlg::Sound(int key, int velocity) {
    // The status byte is note-on plus the channel: channel 9 with key 36 sends 0x99, 36, velocity.
    if (Channel < 0 || Channel > 15 || key < 0 || key > 127) return;
    Doc->Player().SendShort(PackShort(0x90 + Channel, key, velocity));
}

bool TSeparatorDlg::OnCheckBox(const QListWidgetItem* item, QPoint at) const {
    // Builds an option shaped like an item with a check box, so the style reports where it draws
    // the indicator for this row.
    QStyleOptionViewItem option;
    option.initFrom(NoteList);
    option.rect = NoteList->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    const QRect box = NoteList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, NoteList);
    // Any point up to 2 pixels right of the box counts, including points left of it.
    return at.x() <= box.right() + 2;
}

bool TSeparatorDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NoteList->viewport()) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QListWidgetItem* item = NoteList->itemAt(me->position().toPoint());
            // Left presses and double clicks off the box are consumed, so auditioning never
            // toggles the selection; presses on the box go on to the list.
            if (me->button() == Qt::LeftButton && item && !OnCheckBox(item, me->position().toPoint())) {
                // Auditioning leaves the selection as it is.
                NoteListMouseDown(NoteList->row(item));
                auditioning_ = true;
                return true;
            }
        } else if (type == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // Every left release ends a held note. Only a release whose press was consumed is
                // swallowed, so the list still gets the releases of the presses it handled.
                NoteListMouseUp();
                if (auditioning_) {
                    auditioning_ = false;
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace sonaro::ui
