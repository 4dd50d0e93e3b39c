// The poly after touch editor: channel, key and pressure of one event.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace sonaro::ui {

class TSongDocument;

class TEditPAFDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditPAFDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // The event in Doc->Song->Events to edit, set before exec().
    int Index = -1;

    QGroupBox* NutaGrp;
    QSlider* NoteBar;
    QLabel* NoteLbl;
    QGroupBox* ValueGrp;
    QSlider* ValueBar;
    QLabel* ValueLbl;
    QGroupBox* ChannelGrp;
    QComboBox* ChanelBox;
    QPushButton* OkBtn;
    QPushButton* AnulujBtn;

    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadEvent();
};

}  // namespace sonaro::ui
