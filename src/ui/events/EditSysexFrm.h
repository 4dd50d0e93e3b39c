// The system exclusive editor: one system exclusive event of the song, as
// hexadecimal bytes or as a ready-made message of "defsysex.ini", and a page of
// sliders for four kinds of universal message (scale/octave tuning, global
// reverb, global chorus, master volume and tuning). The caller sets Index and
// runs exec(); Apply writes the event through the edit path, Cancel writes
// nothing. Created once, shown many times: every showing reads the event anew.
#pragma once

#include <QDialog>
#include <array>

#include "EventTab.h"
#include "SysexEdits.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;

namespace sonaro::ui {

class TSongDocument;

class TEditSysexDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditSysexDlg(TSongDocument* doc, QWidget* parent = nullptr);

    // Captions in the document's language; again after a change of language.
    void LoadTexts();

    TSongDocument* Doc;
    // The event in Doc->Song->Events, set before exec().
    int Index = -1;
    // The working copy: the event as shown, then as WarEdit's text reads.
    TEventTab Work;

    QTabWidget* Pages;
    // Page 0, "Sysex Hex".
    QWidget* HexTab;
    QLineEdit* WarEdit;
    QListWidget* SysExList;
    // Page 1, "Scale/Octave".
    QWidget* ScaleTab;
    QGroupBox* ChannelGrp;
    QCheckBox *Ch01Chck, *Ch02Chck, *Ch03Chck, *Ch04Chck, *Ch05Chck, *Ch06Chck, *Ch07Chck, *Ch08Chck;
    QCheckBox *Ch09Chck, *Ch10Chck, *Ch11Chck, *Ch12Chck, *Ch13Chck, *Ch14Chck, *Ch15Chck, *Ch16Chck;
    QGroupBox* ValueGrp;
    QSlider *CTrk, *CisTrk, *DTrk, *DisTrk, *ETrk, *FTrk, *FisTrk, *GTrk, *GisTrk, *ATrk, *AisTrk, *BTrk;
    QLabel *CLbl, *CisLbl, *DLbl, *DisLbl, *ELbl, *FLbl, *FisLbl, *GLbl, *GisLbl, *ALbl, *AisLbl, *BLbl;
    // Page 2, "Global Reverb".
    QWidget* ReverbTab;
    QLabel* ReverbTypeCap;
    QComboBox* ReverbTypeBox;
    QLabel* TimeCap;
    QSlider* TimeBar;
    QLabel* TimeLbl;
    // Page 3, "Global Chorus".
    QWidget* ChorusTab;
    QLabel* ChorusTypeCap;
    QComboBox* ChorusTypeBox;
    QLabel *RateCap, *DepthCap, *FeedbackCap, *SendCap;
    QSlider *RateBar, *DepthBar, *FeedbackBar, *SendBar;
    QLabel *RateLbl, *DepthLbl, *FeedbackLbl, *SendLbl;
    // Page 4, "Master": only the group of the message's kind shows.
    QWidget* MasterTab;
    QGroupBox *VolumGrp, *FineGrp, *CoarsGrp;
    QSlider *VolumBar, *FineBar, *CoarsBar;
    QLabel *VolumLbl, *FineLbl, *CoarsLbl;

    // Sends the message as it stands to the open output.
    QPushButton* TestBtn;
    // What TEST did, or why there is nothing to edit.
    QLabel* StatusLbl;
    QPushButton* OkBtn;
    QPushButton* AnulujBtn;

    void OkBtnClick();
    void TestBtnClick();
    // Fills the page that became active from the working copy.
    void PagesChange();
    // Puts the chosen ready-made message into WarEdit.
    void SysExListDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WarEditChange();
    void FillList();
    // Shows the hexadecimal page and the one page of the working copy;
    // `activate` makes that page the current one.
    void ChoosePage(bool activate);
    void FillPage(int page);
    // The working copy with the active slider page's values written.
    TEventTab PageMessage() const;
    QString FaultText(const TSysexCheck& check) const;
    QSlider* MasterBar() const;

    std::array<QCheckBox*, 16> channels_{};
    std::array<QSlider*, 12> tunings_{};
    std::array<QLabel*, 12> tuningLabels_{};
    bool editable_ = false;
    bool filling_ = false;  // the dialog itself is setting the controls
};

}  // namespace sonaro::ui
