// The controller editor: channel, controller number and value of one event.
// The value bar stands upright with the highest value at the top; its
// position is minus the value.
#pragma once

#include "EventDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace sonaro::ui {

class TSongDocument;

class TEditCCDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditCCDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    QListWidget* ListaCCBox;  // row = controller number
    QGroupBox* ValueGrp;
    QSlider* WarBar;  // -127 (top) .. 0
    QLabel* WarLbl;
    QGroupBox* ChannelGrp;
    QComboBox* ChanelBox;

    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadEvent();
};

}  // namespace sonaro::ui
