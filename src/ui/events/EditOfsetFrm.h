// The offset editor: the delta time of one event, which moves that event and
// everything after it. Typed, or stepped by a note value with "+" and "-".
#pragma once

#include "EventDialog.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;

class TEditOfsetDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditOfsetDlg(TSongDocument* doc, QWidget* parent = nullptr);

    QLineEdit* WarEdit;  // the delta in ticks, digits only
    QPushButton* MinusBtn;
    QPushButton* PlusBtn;
    // The step of "+" and "-": PPQN div 8, div 4, div 2, PPQN, 2 and 4 PPQN.
    QToolButton* TrzyDwaBtn;
    QToolButton* SzesnBtn;
    QToolButton* OsiemBtn;
    QToolButton* CwiercBtn;
    QToolButton* PolBtn;
    QToolButton* CalaBtn;

    void LoadTexts();
    // Writes the delta, then closes. Anything but a number from 0 to
    // 0x0FFFFFFF (what a MIDI file can store) is refused with a message and
    // nothing is written.
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool EventValid() const;
    void Step(bool up);

    QButtonGroup* notes_;
};

}  // namespace sonaro::ui
