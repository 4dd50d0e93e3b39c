// The meta event editor: a time signature, a key signature or a tempo, each on
// a page of its own; only the page of the event's kind shows.
#pragma once

#include <cstdint>

#include "EventDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace sonaro::ui {

class TSongDocument;
class TTypedSpinBox;

class TEditEventDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditEventDlg(TSongDocument* doc, QWidget* parent = nullptr);
    // Index: anything but a tempo, time or key signature leaves nothing to
    // edit.

    QTabWidget* PageControl;
    QWidget* MetruTab;
    QLineEdit* meWarEdit;  // the numerator, read-only: the arrows of meUpDn set it
    QSpinBox* meUpDn;      // 1..255
    QComboBox* meMianBox;  // the denominator: "1" .. "32", the power of two
    QWidget* TonacTab;
    QLineEdit* toWarEdit;  // sharps (positive) or flats, read-only
    QSpinBox* toUpDn;      // -7..7
    QComboBox* toTypBox;   // "maj", "min": the mode
    QLabel* toWarLbl;      // the key's name ("C-dur")
    QWidget* TempoTab;
    QLineEdit* teWarEdit;   // beats per minute, digits only
    TTypedSpinBox* teUpDn;  // 20..300

    void LoadTexts();
    // Writes the page's values into the event, then closes. A tempo outside
    // 20..300 or a numerator outside 1..255 is refused with a message and
    // nothing is written.
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The event's code when it is one this dialog edits, else 0.
    int32_t EditedCode() const;
    void ShowKeyName();

    int32_t code_ = 0;  // what the showing found
};

}  // namespace sonaro::ui
