// The change of octave: moves the notes of one channel by whole octaves, only
// those inside a key range (rule) or all those outside it (exception), as one
// undo step with the dialog's own one-level undo.
#pragma once

#include <QDialog>
#include <QSlider>

#include "SongFollower.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace sonaro::ui {

class TSongDocument;

// A horizontal key bar that marks a range of keys (the keys the channel
// uses) under its groove.
class TSpanBar : public QSlider {
    Q_OBJECT
public:
    explicit TSpanBar(QWidget* parent = nullptr);
    // No range is marked when low > high.
    void SetSelection(int low, int high);
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int selStart_ = 1;
    int selEnd_ = 0;
};

class TOctavaDlg : public QDialog, public TSongFollower {
    Q_OBJECT
public:
    explicit TOctavaDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // Set before exec(): the channel and its key span (highest * 256 +
    // lowest). After Apply or Undo, Span holds the channel's new span.
    int Channel = 0;
    int Span = 0 * 256 + 127;
    // Semitones: -24, -12, 0, 12 or 24.
    int Shift = 0;

    QGroupBox* TrybBox;
    QLabel* Label1;
    QLabel* NiskieLbl;
    TSpanBar* NiskieBar;
    QLabel* Label2;
    QLabel* WysokieLbl;
    TSpanBar* WysokieBar;
    QSpinBox* OctUpDn;
    QLabel* OctLbl;
    QCheckBox* RegulaChck;
    QPushButton* ZastosujBtn;
    QPushButton* AnulujBtn;
    QPushButton* CofnijBtn;

    void NiskieBarChange();
    void WysokieBarChange();
    void OctUpDnClick();
    void RegulaChckClick();
    void ZastosujBtnClick();
    void CofnijBtnClick();
    QString DiffFromFreshRead() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadCaption();
    void ShowSpan();
    void SongChanged();
    int setting_ = 0;  // the bars are being set here, not moved by the user
};

}  // namespace sonaro::ui
