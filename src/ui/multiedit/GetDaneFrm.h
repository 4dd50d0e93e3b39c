// The data-enter dialog of the multi-editor's range tools: one page per tool
// (copy, gate time, transpose, delete, quantize) above the key range that
// every tool uses. It only collects the values and hands them back typed
// (nothing for Cancel); what the show step does not reset carries over.
#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "MultiEditRange.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;

// The quantize preview: two grid lines, the window's marker (draggable) and
// the tolerance either side of each line.
class TQuanPreview : public QWidget {
    Q_OBJECT
public:
    explicit TQuanPreview(QWidget* parent = nullptr);
    int Window = 5;
    int Tolerance = 0;
    int GrabOffset = -1;  // -1: no drag
signals:
    void WindowDragged(int window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TGetDaneDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGetDaneDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    // 0 copy, 1 gate time, 2 transpose, 3 delete, 4 quantize.
    int DataEnterPage = 0;
    int ToldChannel = 0;
    std::array<bool, 16> ChannelFlags{};
    int GridTicks = 0;
    int LongestGate = 0;
    int GateValue = 0;

    // Each shows its page and returns the values, or nothing for Cancel.
    std::optional<TCopyParams> AskCopy(int channel, const QString& targetBar);
    std::optional<TGateTimeParams> AskGateTime();
    std::optional<TTransposeParams> AskTranspose(int channel);
    std::optional<TDeleteParams> AskDelete(int channel);
    std::optional<TQuantizeParams> AskQuantize();

    QTabWidget* PageControl;
    QWidget *KopiowaTab, *GTTab, *TransTab, *UsunTab, *QuanTab;
    // copy
    QGroupBox *ChanCelGrp, *TaktCelGrp, *OpcjeGrp;
    QComboBox* CelChanCmb;
    QLineEdit* CelTaktMsk;
    QCheckBox* CtrlChck;
    // gate time
    QGroupBox *WarGTGrp, *GTFromThruGrp;
    QToolButton *TrzyDwaBtn, *SzesnBtn, *OsiemBtn, *CwiercBtn, *PolBtn, *CalaBtn;
    QLineEdit* WarGTEdit;
    QCheckBox *AbsChck, *LegatoChck;
    QSlider *LongTrk, *ShortTrk;
    QLabel *LongLbl, *ShortLbl;
    // transpose
    QGroupBox *WarTransGrp, *ChanTranGrp;
    QLineEdit* TransEdit;
    QScrollBar* TransUpDn;
    std::array<QCheckBox*, 16> tCh{};
    QPushButton *tAllBtn, *tRevBtn;
    // delete
    QGroupBox *OpcjeUsGrp, *ChanUsunGrp;
    QCheckBox* CtrlUsChck;
    std::array<QCheckBox*, 16> uCh{};
    QPushButton *uAllBtn, *uRevBtn;
    // quantize
    QGroupBox* OpcjeQnGrp;
    QLabel *SelektorLbl, *TolerancjaLbl;
    TQuanPreview* QuanPBox;
    QSlider* QuanWindowTrk;
    QSpinBox* LibUpDn;
    QComboBox* SiatkaCmb;
    // key range
    QWidget* LoHiNotePnl;
    QGroupBox* NoteFrTh1Grp;
    QSlider *HiNoteTrk, *LoNoteTrk;
    QLineEdit *WysEdt, *NisEdt;
    QLabel *WysLbl, *NisLbl;

    QPushButton *OkBtn, *AnulujBtn;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OkBtnClick();
    // The value of a typed entry within lo..hi; refuses with a message otherwise.
    bool CheckValue(QLineEdit* edit, int lo, int hi, int& value);
    void KeysChanged(bool high);
    void GateLimitsChanged(bool longer);
    int Ppqn() const;
    TKeyRange Keys() const;

    TSongDocument* Doc;
};

}  // namespace sonaro::ui
