// The instrument setup dialog: the instrument definition file, the MIDI
// output the player sends to, and two playback options. The caller fills the
// public fields, runs the dialog and, on Accepted, stores them back; a new
// instrument file or output takes effect at the next start.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sonaro {
class TMidiDevices;
}

namespace sonaro::ui {

class TSetPlayDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetPlayDlg(int languageBase, QWidget* parent = nullptr);

    // The program's data folder, ending with a separator; the instrument
    // files are its instrdef/*.idl.
    std::string ProgramFolder;
    std::string InstrumentDefPath;
    std::string midiNameOut;
    int SkokWstecz = 8;
    bool bCichaPauza = false;
    // The outputs of the system; null lists none.
    TMidiDevices* Devices = nullptr;

    // Fills the lists and controls from the fields; runs before every showing.
    void Prepare();
    int exec() override;

    QGroupBox* InstrumentGrp;
    QComboBox* MapaCmb;
    QLabel* MapaLbl;
    QGroupBox* DeviceGrp;
    QComboBox* MidiDevCmb;
    QLabel* PortLbl;
    QGroupBox* ControlGrp;
    QSpinBox* UpDn;       // the loop bars, 2..28
    QLineEdit* SkokEdit;  // the text part of UpDn
    QLabel* PetlaLbl;
    QCheckBox* MutePauseChck;
    QPushButton* ZastosujBtn;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ZastosujBtnClick();
    std::string InstrumentFolder() const;

    int languageBase_;
    bool prepared_ = false;
};

}  // namespace sonaro::ui
