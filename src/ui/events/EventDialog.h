// What the dialogs that edit one event share: the document, the event they
// edit, modality, the caption and the row of the Apply and Cancel buttons.
#pragma once

#include <QDialog>

class QBoxLayout;
class QPushButton;

namespace sonaro::ui {

class TSongDocument;

class TEventDialog : public QDialog {
    Q_OBJECT
public:
    TSongDocument* Doc;
    // The event in Doc->Song->Events to edit, set before exec().
    int Index = -1;

    QPushButton* OkBtn = nullptr;
    QPushButton* AnulujBtn = nullptr;

protected:
    // A modal dialog named `name` (its object name) on the document.
    TEventDialog(TSongDocument* doc, const char* name, QWidget* parent);
    // OkBtn ("Apply") and AnulujBtn ("Cancel") at the right of a row. Made by
    // the dialog after its own controls, so that they come last in the tab
    // order; Cancel rejects, Apply is the dialog's to connect.
    QBoxLayout* MakeApplyRow();
    // The caption of text id `captionId` and the buttons' texts in the
    // document's language.
    void LoadCaption(int captionId);
};

}  // namespace sonaro::ui
