// The validation setup dialog: which actions "Validation SMF" runs, which meta
// and system exclusive events it removes, and which initial controllers it
// always writes. It only edits values held elsewhere (the settings' run
// options and the song's filters and controller table): every showing starts
// from the values in force, Apply copies the boxes back, the close box copies
// nothing. Import and Export move the boxes' state through a small text file.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace sonaro::ui {

class TSongDocument;

class TSetWsffDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetWsffDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;

    // Actions, in the order the run performs them.
    QGroupBox* AkcjeGrp;
    QCheckBox* UsZbeNutChck;
    QCheckBox* UsZbeCtrlChck;
    QCheckBox* NRPNtoCCChck;
    QCheckBox* VolToExpChck;
    QCheckBox* UsZduCtrlChck;
    QCheckBox* UklMelWstChck;
    QCheckBox* BankToGM2Chck;
    QCheckBox* UsunDubleChck;
    QCheckBox* KorektaGTChck;

    QTabWidget* PageControl;
    QWidget* CtrlTabSheet;
    QGroupBox* FiltryGrp;
    QTabWidget* FileTypPage;
    QWidget* SMFTabSheet;
    QWidget* MeldTabSheet;

    // Removal filters.
    QCheckBox* mSeqNoChck;
    QCheckBox* mTextChck;
    QCheckBox* mCopyrChck;
    QCheckBox* mSeqNaChck;
    QCheckBox* mInstrChck;
    QCheckBox* mLyricChck;
    QCheckBox* mMarkeChck;
    QCheckBox* mCuePoChck;
    QCheckBox* mMIDChChck;
    QCheckBox* mMIDPoChck;
    QCheckBox* mSMTPEChck;
    QCheckBox* mKeySiChck;
    QCheckBox* mSysExKoorgChck;
    QCheckBox* mSpeciChck;
    QCheckBox* mSysExRolndChck;
    QCheckBox* mOtherManufChck;
    QCheckBox* mSysExYamahChck;
    QCheckBox* mUniNonRealChck;
    QCheckBox* mUniRealTimChck;

    // Important initial controllers, named after the controller.
    QCheckBox* CC0Chck;
    QCheckBox* CC32Chck;
    QCheckBox* CC1Chck;
    QCheckBox* CC5Chck;
    QCheckBox* CC7Chck;
    QCheckBox* CC10Chck;
    QCheckBox* CC11Chck;
    QCheckBox* CC64Chck;
    QCheckBox* CC65Chck;
    QCheckBox* CC66Chck;
    QCheckBox* CC67Chck;
    QCheckBox* CC71Chck;
    QCheckBox* CC72Chck;
    QCheckBox* CC73Chck;
    QCheckBox* CC74Chck;
    QCheckBox* CC75Chck;
    QCheckBox* CC76Chck;
    QCheckBox* CC77Chck;
    QCheckBox* CC78Chck;
    QCheckBox* CC91Chck;
    QCheckBox* CC93Chck;
    QCheckBox* CC94Chck;

    QPushButton* ImportBtn;
    QPushButton* ExportBtn;
    QPushButton* ZastosujBtn;

    // The file steps of Import and Export: the chosen path, empty for Cancel.
    // Tests replace them; the defaults show the file dialogs.
    std::function<QString()> ChooseImportFile;
    std::function<QString()> ChooseExportFile;

    // Every box from the values in force (run at every showing).
    void FormShow();
    // All boxes back into the values, then OK.
    void ZastosujBtnClick();
    void ImportBtnClick();
    void ExportBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The flags of the controllers without a box, as the next Apply stores
    // them: the table in force at showing, or an imported one.
    std::array<bool, 127> hiddenCC_{};
};

}  // namespace sonaro::ui
