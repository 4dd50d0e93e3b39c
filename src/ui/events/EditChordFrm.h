// The chord name editor: root, bass and type of one chord event. Choosing a
// root moves the bass with it, counted from the values stored in the event.
#pragma once

#include "EventDialog.h"

class QPushButton;

namespace sonaro::ui {

class TRadioGroupBox;
class TSongDocument;

class TEditChordDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditChordDlg(TSongDocument* doc, QWidget* parent = nullptr);
    // Index: a chord event; anything else leaves nothing to edit.

    TRadioGroupBox* RootGrp;  // "C" .. "B"
    TRadioGroupBox* BassGrp;  // "C" .. "B"
    TRadioGroupBox* TypeGrp;  // the 24 chord types, index = type byte

    void LoadTexts();
    // Writes type, bass and root into the event, then closes. A group with no
    // choice (a stored value the groups do not offer) keeps its byte.
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool EventValid() const;
    void RootGrpClick(int root);
};

}  // namespace sonaro::ui
