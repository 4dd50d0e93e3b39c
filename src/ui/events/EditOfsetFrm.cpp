/*
 * Builds the delta-time dialog. It has a digits-only text box between "-" and "+" buttons, and six
 * exclusive note-value buttons that pick the step size. A showing triggered from code loads the
 * event's delta into the box. If Index does not point at an event with at least two fields, it
 * blanks and disables the controls instead. Step parses the box and moves it by the checked note
 * value through StepDelta. OkBtnClick parses the box again within 0..kMaxDelta, checks the event
 * once more, and writes field 0 of the event in one document edit.
 */
#include "EditOfsetFrm.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "MetaEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TEditOfsetDlg::TEditOfsetDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditOfsetDlg", parent) {
    WarEdit = new QLineEdit(this);
    WarEdit->setObjectName(QStringLiteral("WarEdit"));
    // Digits only; one more than the largest delta has, so that too large a
    // number can be typed and refused rather than cut.
    WarEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), WarEdit));
    WarEdit->setAlignment(Qt::AlignRight);
    // Room for eleven digits plus a margin, wider than the ten digits the validator lets through.
    WarEdit->setMinimumWidth(WarEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 12);
    MinusBtn = new QPushButton(QStringLiteral("-"), this);
    MinusBtn->setObjectName(QStringLiteral("MinusBtn"));
    PlusBtn = new QPushButton(QStringLiteral("+"), this);
    PlusBtn->setObjectName(QStringLiteral("PlusBtn"));
    for (QPushButton* b : {MinusBtn, PlusBtn}) {
        // A focused "-" or "+" does not become the dialog's default button, so Enter keeps
        // reaching Ok.
        b->setAutoDefault(false);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("+")) + 28);
    }
    connect(MinusBtn, &QPushButton::clicked, this, [this] { Step(false); });
    connect(PlusBtn, &QPushButton::clicked, this, [this] { Step(true); });

    notes_ = new QButtonGroup(this);
    // Exactly one note button is checked at all times: 367 checks one, and clicking the checked
    // button of an exclusive group does not uncheck it. So checkedId in Step is always one of the
    // ids 0..5.
    notes_->setExclusive(true);
    auto note = [this](const char* name, const char* caption, int id) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        b->setCheckable(true);
        b->setMinimumWidth(std::max(40, b->sizeHint().width()));
        notes_->addButton(b, id);
        return b;
    };
    TrzyDwaBtn = note("TrzyDwaBtn", "1/32", 0);
    SzesnBtn = note("SzesnBtn", "1/16", 1);
    OsiemBtn = note("OsiemBtn", "1/8", 2);
    CwiercBtn = note("CwiercBtn", "1/4", 3);
    PolBtn = note("PolBtn", "1/2", 4);
    CalaBtn = note("CalaBtn", "1/1", 5);
    // The step starts as one quarter note, that is PPQN ticks.
    CwiercBtn->setChecked(true);

    auto* buttons = MakeApplyRow();
    AnulujBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &TEditOfsetDlg::OkBtnClick);

    auto* value = new QHBoxLayout;
    value->addStretch(1);
    value->addWidget(MinusBtn);
    value->addWidget(WarEdit);
    value->addWidget(PlusBtn);
    value->addStretch(1);
    auto* lengths = new QHBoxLayout;
    lengths->setSpacing(2);
    for (QToolButton* b : {TrzyDwaBtn, SzesnBtn, OsiemBtn, CwiercBtn, PolBtn, CalaBtn}) lengths->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(10);
    main->addLayout(value);
    main->addLayout(lengths);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetMinimumSize);

    LoadTexts();
}

void TEditOfsetDlg::LoadTexts() {
    LoadCaption(715);
}

// The song can change while the dialog is open, so this check runs both at showing and again in
// OkBtnClick.
bool TEditOfsetDlg::EventValid() const {
    return Doc->SongLoaded() && Index >= 0 && static_cast<std::size_t>(Index) < Doc->Song->Events.size() &&
           Doc->Song->Events[static_cast<std::size_t>(Index)].size() >= 2;
}

void TEditOfsetDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        const bool valid = EventValid();
        // An invalid target shows an empty box rather than a leftover number from the last event.
        WarEdit->setText(valid ? QString::number(Doc->Song->Events[static_cast<std::size_t>(Index)].Delta())
                               : QString());
        for (QWidget* w : {static_cast<QWidget*>(WarEdit), static_cast<QWidget*>(MinusBtn),
                           static_cast<QWidget*>(PlusBtn), static_cast<QWidget*>(OkBtn)})
            w->setEnabled(valid);
        if (valid) {
            // With the whole number selected, the first digit typed replaces it.
            WarEdit->setFocus();
            WarEdit->selectAll();
        }
    }
    QDialog::showEvent(event);
}

void TEditOfsetDlg::Step(bool up) {
    // An empty box counts from 0; a number too large to store is left for Apply to refuse.
    int64_t delta = 0;
    const std::string text = WarEdit->text().toStdString();
    // An empty box counts as 0. Text that does not parse within 0..kMaxDelta leaves the box
    // untouched and steps nothing.
    if (!text.empty() && !ParseWholeNumber(text, 0, kMaxDelta, delta)) return;
    const int32_t step = NoteValueTicks(notes_->checkedId(), Doc->Song->Ppqn);
    // The cast cannot overflow, because the parse above bounds delta by kMaxDelta.
    const int32_t to = StepDelta(static_cast<int32_t>(delta), step, up);
    // The box is rewritten only when the value actually moved, so a step that StepDelta refuses
    // leaves the text and cursor as they were.
    if (to != delta) WarEdit->setText(QString::number(to));
}

void TEditOfsetDlg::OkBtnClick() {
    // The song may have changed since the showing, so the target is checked again before anything
    // is parsed or written.
    if (!EventValid()) return;
    int64_t delta = 0;
    // Empty, too large or non-numeric text is refused with a message, and the dialog stays open
    // for a correction.
    if (!ParseWholeNumber(WarEdit->text().toStdString(), 0, kMaxDelta, delta)) {
        Info(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 842));
        return;
    }
    const auto index = static_cast<std::size_t>(Index);
    Doc->Edit(StepName(windowTitle()), TEditGuard::StopFirst,
              [&](TGMidi2& song) { song.Events[index][0] = static_cast<int32_t>(delta); });
    accept();
}

}  // namespace sonaro::ui
