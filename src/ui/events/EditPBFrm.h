// The pitch bend editor: the bend of one event as a signed number, from a bar
// or typed into a box with up and down arrows. The channel is not edited.
#pragma once

#include "EventDialog.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace sonaro::ui {

class TSongDocument;

class TEditPBDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditPBDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    QSlider* PBTrk;  // -8192 .. 8191
    QLabel* Label1;
    QSpinBox* UpDn;      // the value applied
    QLineEdit* WarEdit;  // the text part of UpDn

    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadEvent();
    // The typing rules of the box; true when the key was taken.
    bool WarEditKeyPress(QKeyEvent* key);
    // Puts a typed number in the box, or refuses one out of range.
    void TypeValue(qint64 value);
    void RefuseValue();
};

}  // namespace sonaro::ui
