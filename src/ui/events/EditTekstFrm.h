// The text editor: the text and the kind of one text event (meta types 1 to
// 7), a lyric of the karaoke roll among them. The text is edited in UTF-8 and
// stored in the song's code page; a carriage return shows as "•".
#pragma once

#include <string>

#include "EventDialog.h"

class QLineEdit;
class QPushButton;

namespace sonaro::ui {

class TRadioGroupBox;
class TSongDocument;

class TEditTekstDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditTekstDlg(TSongDocument* doc, QWidget* parent = nullptr);
    // Index: anything but a text event leaves nothing to edit.

    QLineEdit* Edit;
    QPushButton* NextBtn;       // appends a line break
    TRadioGroupBox* TekstKind;  // "Text" .. "Cue Point": meta type - 1

    void LoadTexts();
    // Writes the text and kind into the event, then closes; a character the
    // code page cannot hold is refused with a message and nothing is written.
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool EventValid() const;

    // What the edit box showed and the bytes behind it: an untouched text
    // keeps its bytes exactly.
    QString shown_;
    std::string bytes_;
};

}  // namespace sonaro::ui
