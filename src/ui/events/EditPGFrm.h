// The program change editor: channel and program of one event, the program
// chosen from the General MIDI list.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace sonaro::ui {

class TSongDocument;

class TEditPGDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditPGDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // The event in Doc->Song->Events to edit, set before exec().
    int Index = -1;

    QListWidget* ListaPGBox;  // row = program number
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
