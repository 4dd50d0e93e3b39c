// The Super Revoice setup dialog: the replacement voices of the GM programs
// (two levels) and of the drum kits with their volume changes, the target
// volume, reverb and chorus ranges, the sends of the drum and bass channels,
// which stages run and what runs first. Every change is written to
// "revoice.ini" at once; there is no cancel. Export and Import move the four
// sections through ".srv" files.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "IniFile.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace sonaro::ui {

class TSongDocument;
class TChoseVoiceDlg;

class TSetRevoiceDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetRevoiceDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // The reader and writer of "revoice.ini", open from creation on.
    IniFile RevoiceIni;
    // Puts the dialog on another settings file (tests use a copy).
    void OpenSettings(const std::string& path);

    QGroupBox* BrzmieniaGrp;
    QCheckBox* VoiceChck;
    QLabel* RodzinaLbl;
    QComboBox* GMFamilyCmb;
    QLabel* Stopien1Lbl;
    QLabel* Stopien2Lbl;
    QLineEdit* Voice1Edit;
    QLineEdit* Voice2Edit;
    QLabel* Vol1;
    QLabel* Vol2;
    QSlider* Vol1Bar;
    QSlider* Vol2Bar;
    QLabel* Vol1Lbl;
    QLabel* Vol2Lbl;
    QComboBox* DrumFamilyCmb;
    QLineEdit* DrumEdit;
    QLabel* Vol3;
    QSlider* VolDrumBar;
    QLabel* VolDrumLbl;

    QGroupBox* VolGrp;
    QCheckBox* VolChck;
    QSlider* VolumeBar;
    QLabel* VolumeLbl;
    QGroupBox* MinMaxRevGrp;
    QCheckBox* RevChck;
    QSlider* RevMinBar;
    QSlider* RevMaxBar;
    QLabel* RevMinLbl;
    QLabel* RevMaxLbl;
    QGroupBox* MinMaxChoGrp;
    QCheckBox* ChrChck;
    QSlider* ChoMinBar;
    QSlider* ChoMaxBar;
    QLabel* ChoMinLbl;
    QLabel* ChoMaxLbl;

    QGroupBox* DrumGrp;
    QSlider* RevDrumBar;
    QSlider* ChoDrumBar;
    QLabel* RevDrumLbl;
    QLabel* ChoDrumLbl;
    QLabel* Abs1;
    QLabel* Abs2;
    QGroupBox* BasGrp;
    QSlider* RevBasBar;
    QSlider* ChoBasBar;
    QLabel* RevBasLbl;
    QLabel* ChoBasLbl;
    QLabel* Abs3;
    QLabel* Abs4;
    QCheckBox* DrumBassChck;

    // Radio group: item 0 "Validation SMF", 1 banks to GM2, 2 only Super
    // Revoice; its buttons are OpcjeGrp0..OpcjeGrp2.
    QGroupBox* OpcjeGrp;
    QButtonGroup* OpcjeItems;
    QGroupBox* ImpExpGrp;
    QPushButton* ImportBtn;
    QPushButton* ExportBtn;
    QPushButton* ZamknijBtn;

    // The voice selection, created when first needed.
    TChoseVoiceDlg* ChoseVoice = nullptr;

    // The file steps of Import and Export: the chosen path, empty for Cancel.
    // Tests replace them; the defaults show the file dialogs.
    std::function<QString()> ChooseImportFile;
    std::function<QString()> ChooseExportFile;

    // The values of the chosen items, VVMMLLPP.
    uint32_t L1 = 0;
    uint32_t L2 = 0;
    uint32_t D = 0;

    void FormShow();
    void GMFamilyCmbChange();
    void DrumFamilyCmbChange();
    void Voice1EditClick();
    void Voice2EditClick();
    void DrumEditClick();
    void OpcjeGrpClick();
    void ExportBtnClick();
    void ImportBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BarChange(QSlider* bar);
    void CheckClick(QCheckBox* box);
    void RangeChange(QSlider* changed, QSlider* min, QSlider* max, const char* key);
    void Write(const char* section, const std::string& key, const std::string& value);
    void ChooseVoice(uint32_t& value, const char* section, int key, int channel, bool drum);
    QString VoiceName(uint32_t value) const;
    void ShowLabels();
    void WriteFailed(const QString& path);

    bool loaded_ = false;
    bool writeFailed_ = false;
};

}  // namespace sonaro::ui
