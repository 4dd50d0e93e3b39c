// Modify song tempo: how many beats per minute faster (or slower) every tempo
// of the song becomes. The dialog only asks; the caller changes the song.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sonaro::ui {

class TSongDocument;

class TSongTempoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSongTempoDlg(TSongDocument* doc, QWidget* parent = nullptr);

    // The change chosen, -30..30 beats per minute; 0 at every showing.
    int Delta() const;

    TSongDocument* Doc;
    QLabel* FasterLbl;    // "faster", above
    QLineEdit* WarEdit;   // read-only: the arrows set it
    QSpinBox* TempoUpDn;  // -30..30
    QLabel* SlowerLbl;    // "slower", below
    QPushButton* OkBtn;
    QPushButton* AnulujBtn;

    void LoadTexts();
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace sonaro::ui
