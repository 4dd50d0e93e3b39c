// The velocity/pitch pane: the keys of one channel with their velocity ranges
// and transpositions, the two bars of the new range, the velocity layers of the
// voice, and Execute / Undo. The velocity/pitch editor and the voice editor
// both show it.
#pragma once

#include <QWidget>
#include <vector>

#include "SongFollower.h"
#include "VelocityDetails.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

namespace sonaro::ui {

class TSongDocument;

// The painted velocity layers: a box 254 pixels high, one green band per bound.
class TLayerBox : public QWidget {
    Q_OBJECT
public:
    explicit TLayerBox(QWidget* parent = nullptr);
    void SetLayers(const std::vector<uint8_t>& layers);
    const std::vector<LayerBand>& Bands() const { return bands_; }  // in the designed height
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<LayerBand> bands_;
};

class TVelocityPane : public QWidget, public TSongFollower {
    Q_OBJECT
public:
    explicit TVelocityPane(TSongDocument* doc, QWidget* parent = nullptr);

    // The voice (MSB 255: none) and the channel 0..15 the pane works on; both
    // take effect at the next Reload.
    void SetVoice(int msb, int lsb, int program);
    void SetChannel(int channel);
    int Channel() const { return channel_; }
    // Reads the channel's keys and ranges from the song again and shows them.
    void Reload();
    // Something was set that Execute has not applied yet.
    bool HasUnappliedChanges() const;
    // Execute: applies the new ranges and transpositions as one undo step.
    // True when the song was changed.
    bool Execute();
    // Undo: the song as before the last Execute.
    void Undo();
    // The measured figures, as a fresh read of the song gives them.
    QString DiffFromFreshRead() const override;
    void LoadTexts();

    const VelocityPitchDetails& Details() const { return details_; }
    // The key record selected in DrList, or -1.
    int SelectedRecord() const;
    // True when the bars, the up-down and Execute act on a key, false when on
    // the whole channel.
    bool KeyByKey() const;

    // How the voice editor uses the pane; the velocity/pitch editor leaves
    // them all off.
    // A key is edited while one is selected, the whole channel otherwise
    // (off: MicroChck decides).
    bool FollowSelection = false;
    // Execute and Reset are enabled only while the edited key (or the
    // channel) has a transposition or a new range.
    bool ButtonsOnChanges = false;
    // Reset also takes the transposition of the key (or the channel) back to 0.
    bool ResetTransposition = false;
    // Execute takes a snapshot only the first time after SnapshotNext() or an
    // Undo, so Undo goes back to the song as it was then (off: every time).
    bool SnapshotOnce = false;
    void SnapshotNext() { snapshotDue_ = true; }

    TSongDocument* Doc;

    QGroupBox* DrumGrp = nullptr;
    QCheckBox* MicroChck = nullptr;
    QListWidget* DrList = nullptr;
    QSpinBox* TransUpDo = nullptr;
    QLabel* TransUpLbl = nullptr;  // "T+"
    QLabel* TransDnLbl = nullptr;  // "T-"
    QLabel* TransLbl = nullptr;
    QGroupBox* DynamikaGrp = nullptr;
    QSlider* MinBar = nullptr;
    QSlider* MaxBar = nullptr;
    QLabel* minVelLbl = nullptr;
    QLabel* maxVelLbl = nullptr;
    QLabel* srVelLbl = nullptr;
    QCheckBox* PowiazChck = nullptr;
    QPushButton* ResetBtn = nullptr;
    TLayerBox* WarstwyBox = nullptr;
    QLabel* WarstwyLbl = nullptr;
    QPushButton* WykonajBtn = nullptr;
    QPushButton* CofnijBtn = nullptr;

signals:
    // The selection of DrList moved to `key` (0..127) with its transposition.
    void KeySelected(int key, int transposition);
    // Execute changed the song.
    void Applied();
    // Undo restored the song.
    void Undone();
    // Execute is about to change the song.
    void Executing();
    // The keys and the mode (MicroChck) were shown again.
    void Refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MicroChckClick();
    void DrListClick();
    void BarChange(TVelocityBar bar);
    void PowiazChckClick();
    void ResetBtnClick();
    void TransUpDoChange(int position);
    void SetBars(int lowest, int highest, int measuredLowest, int measuredHighest);
    void RestoreLink(bool linked);
    void Labels();
    void RebuildList();
    QString ItemText(const VelocityKeyRecord& r) const;
    void ShowLayersOfKey(int key);
    void Sound(int key, int velocity);
    void Silence();
    bool DrumBank() const;
    void EnableButtons();
    // The song changed elsewhere: the figures follow, what was set stays.
    void SongChanged();

    VelocityPitchDetails details_;
    int channel_ = 0;
    int msb_ = 255, lsb_ = 0, program_ = 0;
    bool setting_ = false;  // the pane itself moves the bars or the up-down
    int soundingKey_ = -1;
    bool snapshotDue_ = true;
};

}  // namespace sonaro::ui
