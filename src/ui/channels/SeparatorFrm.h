// The drum and note splitter: moves chosen keys of one channel to a free
// channel. A drum channel lists its drum sounds by the kit's names and offers
// the drum templates of the system exclusive definitions; a melodic channel
// lists its notes. Pressing a key in the list sounds it until release without
// changing the choice; the item's check box chooses it.
#pragma once

#include <QDialog>
#include <QPoint>
#include <vector>

#include "ChannelSplit.h"
#include "SongFollower.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace sonaro::ui {

class TSongDocument;

class TSeparatorDlg : public QDialog, public TSongFollower {
    Q_OBJECT
public:
    explicit TSeparatorDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // Set before exec(): the channel (0..15) and the voice in force on it.
    int Channel = 0;
    int MSB = 0, LSB = 0, Program = 0;
    bool Melodic = true;
    // The window whose bar field shows where playback stopped (the channels manager).
    const QObject* Caller = nullptr;

    QGroupBox* NoteGrp;
    QListWidget* NoteList;
    QGroupBox* IleGrp;
    QLabel* IleLbl;
    QGroupBox* SzablonyGrp;
    QComboBox* SzablonyCmb;
    QGroupBox* WolneGrp;
    QComboBox* ChanelCmb;
    QPushButton* OkBtn;
    QPushButton* NoBtn;

    // What the last showing found: the channel's keys in list order, the
    // templates offered, and whether the channel counts as a drum channel.
    std::vector<TSplitKey> Keys;
    std::vector<TSplitTemplate> Templates;
    bool Drum = false;

    // Rebuilds the lists for Channel and the voice; showing the dialog calls it.
    void Fill();
    void SzablonyCmbChange();
    // Splits the selected keys to the chosen channel as one undo step, then
    // closes with OK; without a free channel or a selected key nothing changes.
    void OkBtnClick();
    QString DiffFromFreshRead() const override;
    // The audition: a press sounds the item's key and shows its count, the
    // release silences it.
    void NoteListMouseDown(int row);
    void NoteListMouseUp();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SongChanged();
    void Sound(int key, int velocity);
    // A press at `at` falls on the item's check box.
    bool OnCheckBox(const QListWidgetItem* item, QPoint at) const;
    int heldKey_ = -1;          // the key sounding while the button is down
    bool auditioning_ = false;  // the press was an audition: its release is ours too
};

}  // namespace sonaro::ui
