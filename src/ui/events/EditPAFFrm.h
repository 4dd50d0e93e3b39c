// The poly after touch editor: channel, key and pressure of one event.
#pragma once

#include "EventDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace sonaro::ui {

class TSongDocument;

class TEditPAFDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditPAFDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    QGroupBox* NutaGrp;
    QSlider* NoteBar;
    QLabel* NoteLbl;
    QGroupBox* ValueGrp;
    QSlider* ValueBar;
    QLabel* ValueLbl;
    QGroupBox* ChannelGrp;
    QComboBox* ChanelBox;

    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadEvent();
};

}  // namespace sonaro::ui
