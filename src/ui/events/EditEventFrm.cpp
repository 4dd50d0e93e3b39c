/*
 * Edits one of three meta events (tempo, time signature or key signature), each on a tab page of
 * its own. EditedCode classifies the event at Index. A show stores that kind in code_ and fills
 * and shows only the matching page; for any other event it hides the tabs and disables OK. Apply
 * first checks that the event is still of the stored kind. It then builds a write function from
 * the page and runs it in one edit step before closing.
 */
#include "EditEventFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "EventDialogControls.h"
#include "EventListRows.h"
#include "MetaEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The key signature code, in the same form as kMetaTempo and kMetaTimeSig, which EditedCode
// returns and code_ holds.
constexpr int32_t kMetaKeySig = 0xFF59;

// The up-down box's own edit, named for the tests and the caller.
QLineEdit* NamedEdit(QSpinBox* box, const char* name) {
    // The spin box's line edit is one of its children; findChild returns the first QLineEdit below
    // the box, and the name set here lets it be found later.
    auto* edit = box->findChild<QLineEdit*>();
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

TEditEventDlg::TEditEventDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditEventDlg", parent) {
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Time signature: the numerator from the arrows only, " / ", the denominator.
    MetruTab = new QWidget;
    MetruTab->setObjectName(QStringLiteral("MetruTab"));
    meUpDn = new QSpinBox(MetruTab);
    meUpDn->setObjectName(QStringLiteral("meUpDn"));
    meUpDn->setRange(kNumeratorMin, kNumeratorMax);
    meUpDn->setAlignment(Qt::AlignRight);
    meWarEdit = NamedEdit(meUpDn, "meWarEdit");
    // Read only: the numerator changes only through the arrows and keys, within
    // kNumeratorMin..kNumeratorMax.
    meWarEdit->setReadOnly(true);
    auto* slash = new QLabel(QStringLiteral(" / "), MetruTab);
    meMianBox = new QComboBox(MetruTab);
    meMianBox->setObjectName(QStringLiteral("meMianBox"));
    // The item index is the denominator's power of two: index 3 shows "8".
    meMianBox->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                         QStringLiteral("16"), QStringLiteral("32")});
    auto* metre = new QHBoxLayout(MetruTab);
    metre->addStretch(1);
    metre->addWidget(meUpDn);
    metre->addWidget(slash);
    metre->addWidget(meMianBox);
    metre->addStretch(1);

    // Key signature: sharps up, flats down, the mode, and the key's name.
    TonacTab = new QWidget;
    TonacTab->setObjectName(QStringLiteral("TonacTab"));
    toUpDn = new QSpinBox(TonacTab);
    toUpDn->setObjectName(QStringLiteral("toUpDn"));
    toUpDn->setRange(kKeyMin, kKeyMax);
    toUpDn->setAlignment(Qt::AlignRight);
    toWarEdit = NamedEdit(toUpDn, "toWarEdit");
    toWarEdit->setReadOnly(true);
    toTypBox = new QComboBox(TonacTab);
    toTypBox->setObjectName(QStringLiteral("toTypBox"));
    toTypBox->addItems({QStringLiteral("maj"), QStringLiteral("min")});
    toWarLbl = new QLabel(TonacTab);
    toWarLbl->setObjectName(QStringLiteral("toWarLbl"));
    // Wide enough for a long key name such as "C#-dur" plus 8 pixels, so the row does not reflow
    // as the name changes.
    toWarLbl->setMinimumWidth(toWarLbl->fontMetrics().horizontalAdvance(QStringLiteral("C#-dur")) + 8);
    connect(toUpDn, &QSpinBox::valueChanged, this, &TEditEventDlg::ShowKeyName);
    // Both the count and the mode change the key's name, so either one refreshes the label.
    connect(toTypBox, &QComboBox::currentIndexChanged, this, &TEditEventDlg::ShowKeyName);
    auto* key = new QHBoxLayout(TonacTab);
    key->addStretch(1);
    key->addWidget(toUpDn);
    key->addWidget(toTypBox);
    key->addWidget(toWarLbl);
    key->addStretch(1);

    // Tempo: beats per minute, typed or from the arrows.
    TempoTab = new QWidget;
    TempoTab->setObjectName(QStringLiteral("TempoTab"));
    teUpDn = new TTypedSpinBox(TempoTab);
    teUpDn->setObjectName(QStringLiteral("teUpDn"));
    teUpDn->setRange(kTempoMinBpm, kTempoMaxBpm);
    teUpDn->setAlignment(Qt::AlignRight);
    // Unlike the other two pages, the tempo edit accepts typing; Apply parses its text.
    teWarEdit = teUpDn->Edit();
    teWarEdit->setObjectName(QStringLiteral("teWarEdit"));
    auto* tempo = new QHBoxLayout(TempoTab);
    tempo->addStretch(1);
    tempo->addWidget(teUpDn);
    tempo->addStretch(1);

    PageControl->addTab(MetruTab, QString());
    PageControl->addTab(TonacTab, QString());
    PageControl->addTab(TempoTab, QString());

    auto* buttons = MakeApplyRow();
    AnulujBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &TEditEventDlg::OkBtnClick);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(10);
    main->addWidget(PageControl);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetMinimumSize);

    LoadTexts();
    // Fills the label for the starting values, since no change signal has fired yet.
    ShowKeyName();
}

void TEditEventDlg::LoadTexts() {
    const int base = Doc->LanguageBase;
    LoadCaption(730);
    PageControl->setTabText(PageControl->indexOf(MetruTab), Tx(base, 733));
    PageControl->setTabText(PageControl->indexOf(TonacTab), Tx(base, 731));
    PageControl->setTabText(PageControl->indexOf(TempoTab), Tx(base, 732));
}

int32_t TEditEventDlg::EditedCode() const {
    // 0 means nothing to edit: no song, an index outside Events, or an event that none of the
    // three tests below match.
    if (!Doc->SongLoaded() || Index < 0 || static_cast<std::size_t>(Index) >= Doc->Song->Events.size()) return 0;
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
    if (IsMetaOf(e, kMetaTempo, 3)) return kMetaTempo;
    if (IsMetaOf(e, kMetaTimeSig, 2)) return kMetaTimeSig;
    if (IsMetaOf(e, kMetaKeySig, 2)) return kMetaKeySig;
    return 0;
}

void TEditEventDlg::ShowKeyName() {
    toWarLbl->setText(QString::fromStdString(KeySignatureName(toUpDn->value(), toTypBox->currentIndex())));
}

void TEditEventDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        code_ = EditedCode();
        QWidget* page = nullptr;
        if (code_) {
            const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
            if (code_ == kMetaTimeSig) {
                page = MetruTab;
                // A numerator out of range is shown at the nearer bound, and Apply then writes
                // that bound.
                meUpDn->setValue(std::clamp(e[3], kNumeratorMin, kNumeratorMax));
                // A power past 32 stays as stored unless a denominator is chosen.
                meMianBox->setCurrentIndex(e[4] >= 0 && e[4] < meMianBox->count() ? e[4] : -1);
            } else if (code_ == kMetaKeySig) {
                page = TonacTab;
                toUpDn->setValue(std::clamp(SignedKey(e[3]), kKeyMin, kKeyMax));
                // A mode byte of 0 shows as major; any other value shows as minor.
                toTypBox->setCurrentIndex(e[4] == 0 ? 0 : 1);
                ShowKeyName();
            } else {
                page = TempoTab;
                teUpDn->ShowNumber(TempoBpm(TempoMicroseconds(e)));
            }
        }
        // Only the tab holding the event's page stays visible; with page null every tab is hidden,
        // the tab widget too, and OK is disabled.
        for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabVisible(i, PageControl->widget(i) == page);
        if (page) PageControl->setCurrentWidget(page);
        PageControl->setVisible(page != nullptr);
        OkBtn->setEnabled(page != nullptr);
        if (page == MetruTab) meUpDn->setFocus();
        if (page == TonacTab) toUpDn->setFocus();
        if (page == TempoTab) {
            teUpDn->setFocus();
            // With the whole text selected, a typed tempo replaces the one shown.
            teUpDn->selectAll();
        }
    }
    QDialog::showEvent(event);
}

void TEditEventDlg::OkBtnClick() {
    // code_ is 0 when the show found nothing to edit. Comparing it with a fresh EditedCode skips
    // the write if the event at Index changed kind while the dialog was open.
    if (!code_ || EditedCode() != code_) return;
    const auto index = static_cast<std::size_t>(Index);
    const int base = Doc->LanguageBase;
    int64_t value = 0;
    // Each page builds its write here, so the single Edit call below serves all three kinds.
    std::function<void(TEventTab&)> write;
    if (code_ == kMetaTempo) {
        // The whole text must be a number in kTempoMinBpm..kTempoMaxBpm; otherwise a message is
        // shown and the dialog stays open.
        if (!ParseWholeNumber(teWarEdit->text().toStdString(), kTempoMinBpm, kTempoMaxBpm, value)) {
            Info(this, base, Tx(base, 840));
            return;
        }
        const int32_t us = BpmMicroseconds(static_cast<int>(value));
        write = [us](TEventTab& e) { SetTempoMicroseconds(e, us); };
    } else if (code_ == kMetaTimeSig) {
        // The numerator is parsed from the edit's text rather than read from meUpDn->value(), with
        // a range check like the tempo's.
        if (!ParseWholeNumber(meWarEdit->text().toStdString(), kNumeratorMin, kNumeratorMax, value)) {
            Info(this, base, Tx(base, 841));
            return;
        }
        const int denominator = meMianBox->currentIndex();
        write = [value, denominator](TEventTab& e) {
            e[3] = static_cast<int32_t>(value);
            // A denominator of -1, left by a stored power outside the list, keeps e[4] as it is.
            if (denominator >= 0) e[4] = denominator;
        };
    } else {
        // Both bytes are written: the mode box always holds a choice after a show.
        const int key = KeyByte(toUpDn->value()), mode = toTypBox->currentIndex();
        write = [key, mode](TEventTab& e) {
            e[3] = key;
            e[4] = mode;
        };
    }
    // The write function holds copies of the page's values, so the edit uses what the page showed
    // at the click.
    Doc->Edit(StepName(windowTitle()), TEditGuard::StopFirst, [&](TGMidi2& song) { write(song.Events[index]); });
    accept();
}

}  // namespace sonaro::ui
