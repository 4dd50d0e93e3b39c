// The insert dialog: a new event of one of twelve kinds, put in front of the
// chosen event at its tick. Channel messages take the channel of the box.
#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace sonaro::ui {

class TSongDocument;

class TWstawDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWstawDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // The event in Doc->Song->Events the new one goes in front of, set
    // before exec() (the End of Track's index appends).
    int Index = -1;
    // After OK: the index of the new event (a note's note on); -1 when
    // nothing was inserted.
    int InsertedIndex = -1;

    QGroupBox* EventGrp;
    QButtonGroup* EventBtns;  // ids 0..11 in the order of TInsertKind; none checked on show
    QGroupBox* ChannelGrp;
    QComboBox* ChanelCmb;
    QPushButton* WstawBtn;
    QPushButton* AnulujBtn;

    // The kind chosen, -1 for none.
    int ItemIndex() const;

    void WstawBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EventGrpClick();
};

}  // namespace sonaro::ui
