// The channel after touch editor: channel and pressure of one event.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace sonaro::ui {

class TSongDocument;

class TEditCAFDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditCAFDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // The event in Doc->Song->Events to edit, set before exec().
    int Index = -1;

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
