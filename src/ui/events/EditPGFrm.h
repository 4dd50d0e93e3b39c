// The program change editor: channel and program of one event, the program
// chosen from the General MIDI list.
#pragma once

#include "EventDialog.h"

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace sonaro::ui {

class TSongDocument;

class TEditPGDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditPGDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    QListWidget* ListaPGBox;  // row = program number
    QGroupBox* ChannelGrp;
    QComboBox* ChanelBox;

    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadEvent();
};

}  // namespace sonaro::ui
