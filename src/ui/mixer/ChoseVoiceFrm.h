// The voice selection dialog: one voice of the instrument, picked by type,
// GM family program and variation, or from the prompter's groups. Every
// variation chosen is played on the channel; Apply hands back the voice.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace sonaro::ui {

class TSongDocument;
class TVoiceSelection;

class TChoseVoiceDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChoseVoiceDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // Set before exec(): appended to the caption, and the channel shown in it
    // and played on.
    QString CaptionSuffix;
    int Channel = 0;
    // The voice on entry; after Apply, the voice chosen.
    int MSB = 0;
    int LSB = 0;
    int Program = 0;

    QGroupBox* SuflerGrp;
    QComboBox* GrupaCmb;
    QComboBox* BrzmienieCmb;
    QGroupBox* GroupBox;
    QLabel* Label1;
    QComboBox* TypCmb;
    QLabel* Label2;
    QComboBox* PRGcmb;
    QLabel* Label3;
    QComboBox* MSBLSBcmb;
    QPushButton* OkBtn;
    QPushButton* AnulujBtn;
    TVoiceSelection* Selection;

    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadCaption();
};

}  // namespace sonaro::ui
