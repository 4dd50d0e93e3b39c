// Two controls the small event dialogs share: a group of radio buttons in
// columns that answers with the index of the one chosen, and an up-down box
// that keeps what was typed until the dialog judges it.
#pragma once

#include <QGroupBox>
#include <QSpinBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace sonaro::ui {

// The items fill the columns top to bottom, then left to right. Item i is
// named after the group with i appended ("RootGrp0").
class TRadioGroupBox : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroupBox(const QString& name, int columns, QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    int Count() const { return static_cast<int>(items_.size()); }
    QRadioButton* Item(int index) const;
    // -1 when no item is chosen.
    int ItemIndex() const;
    // An index out of range leaves no item chosen.
    void SetItemIndex(int index);

signals:
    // The user chose item `index` (not sent by SetItemIndex).
    void ItemClicked(int index);

private:
    int columns_;
    QButtonGroup* group_;
    QGridLayout* grid_;
    std::vector<QRadioButton*> items_;
};

// Qt's spin box quietly puts back its last value when it loses the focus with
// a number out of its range in it. This one takes digits only and leaves such
// a number standing, so that the dialog can refuse it with a message; its
// arrows still keep to the range.
class TTypedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    QLineEdit* Edit() const { return lineEdit(); }
    // Shows `value` as it is, in range or not.
    void ShowNumber(int value);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace sonaro::ui
