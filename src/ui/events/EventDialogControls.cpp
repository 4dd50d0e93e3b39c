/*
 * TRadioGroupBox is a group box of exclusive radio buttons laid out down the columns of a grid;
 * each button's id is its item index. TTypedSpinBox accepts digits only and leaves out-of-range
 * text as typed instead of correcting it.
 */
#include "EventDialogControls.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

namespace sonaro::ui {

TRadioGroupBox::TRadioGroupBox(const QString& name, int columns, QWidget* parent)
    : QGroupBox(parent), columns_(std::max(columns, 1)) {
    setObjectName(name);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    grid_ = new QGridLayout(this);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(2);
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroupBox::ItemClicked);
}

void TRadioGroupBox::SetItems(const QStringList& items) {
    // Deleting a button also takes it out of the group and the grid.
    for (QRadioButton* b : items_) delete b;
    items_.clear();
    const int n = static_cast<int>(items.size());
    // Rows round up: 7 items in 2 columns give 4 rows, items 0–3 in column 0 and 4–6 in column 1.
    // With no items, rows is 0 and the loop does not run.
    const int rows = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QString::number(i));
        group_->addButton(b, i);
        grid_->addWidget(b, i % rows, i / rows);
        items_.push_back(b);
    }
}

QRadioButton* TRadioGroupBox::Item(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

int TRadioGroupBox::ItemIndex() const {
    // -1 when no button is checked.
    return group_->checkedId();
}

void TRadioGroupBox::SetItemIndex(int index) {
    // An index out of range, such as -1, clears the choice.
    if (QRadioButton* b = Item(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button down: let go of it to clear.
    group_->setExclusive(false);
    for (QRadioButton* b : items_) b->setChecked(false);
    group_->setExclusive(true);
}

void TTypedSpinBox::ShowNumber(int value) {
    setValue(value);
    // The text is set as well, replacing whatever typed text the edit held.
    lineEdit()->setText(QString::number(value));
}

QValidator::State TTypedSpinBox::validate(QString& text, int& pos) const {
    if (text.isEmpty()) return QValidator::Intermediate;
    // More than nine digits is refused; nine digits, at most 999,999,999, always fit in an int.
    if (text.size() > 9) return QValidator::Invalid;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return QValidator::Invalid;
    // Digits out of range stay as Intermediate rather than Invalid, so they remain in the box:
    // with a range of 0–127, "300" is kept.
    return QSpinBox::validate(text, pos) == QValidator::Acceptable ? QValidator::Acceptable : QValidator::Intermediate;
}

// Left empty so that Intermediate text is never corrected.
void TTypedSpinBox::fixup(QString&) const {}

void TTypedSpinBox::focusOutEvent(QFocusEvent* event) {
    if (hasAcceptableInput()) {
        QSpinBox::focusOutEvent(event);
        return;
    }
    // Only the edit's cursor stops; the number stays as typed.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
}

void TTypedSpinBox::keyPressEvent(QKeyEvent* event) {
    // Enter with a number out of range goes straight to the dialog's button,
    // which refuses it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !hasAcceptableInput()) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

}  // namespace sonaro::ui
