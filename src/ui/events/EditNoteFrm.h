// The note editor: channel, key and velocity of a note, and its gate time,
// changed by moving the note off. It opens on either half of the note and
// finds the other; a note whose other half is missing cannot be applied.
#pragma once

#include "ChannelEdits.h"
#include "EventDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;

class TEditNoteDlg : public TEventDialog {
    Q_OBJECT
public:
    explicit TEditNoteDlg(TSongDocument* doc, QWidget* parent = nullptr);
    // The captions in the document's language.
    void LoadTexts();

    QGroupBox* NutaGrp;
    QSlider* NoteTrk;
    QLabel* NoteLbl;
    QGroupBox* VelocGrp;
    QSlider* VelocBar;
    QLabel* VelocLbl;
    QGroupBox* GateTimeGrp;
    QSlider* GateTimeTrk;
    QLabel* GateTimeLbl;
    QLabel* NutaImg;  // the note value of the gate time; its "picture" property names it
    QToolButton* TrzyDwaBtn;
    QToolButton* SzesnBtn;
    QToolButton* OsiemBtn;
    QToolButton* CwiercBtn;
    QToolButton* PolBtn;
    QToolButton* CalaBtn;
    QGroupBox* ChannelGrp;
    QComboBox* ChanelCmb;

    // The note as found at the last showing.
    const TNotePair& Pair() const { return pair_; }

    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadEvent();
    void GateTimeTrkChange();

    TNotePair pair_;
    int ppqn_ = 96;
};

}  // namespace sonaro::ui
