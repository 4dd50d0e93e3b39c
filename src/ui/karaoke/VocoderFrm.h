// The vocal harmony creator: prepares a song for the instrument's vocal
// harmony. The first page shows what the melody channel holds and makes it
// sing smoothly (legato, gluing, no modulation); the second detects the
// chords the other channels play and writes them as a channel of chord notes
// or as chord events. Every action takes the song's snapshot, so the Undo
// button takes the last one back; each is also one step of Edit → Undo.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

#include "SongFollower.h"
#include "VocalHarmony.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;
class TMultiEditDlg;

class TVocoderDlg : public QDialog, public TSongFollower {
    Q_OBJECT
public:
    // Entries of ZrodloAkdCmb after the sixteen channels.
    static constexpr int kSourceAuto = 16;
    static constexpr int kSourceChordNames = 17;

    explicit TVocoderDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // Set by the main window; a null one leaves its buttons disabled.
    TMultiEditDlg* MultiEdit = nullptr;
    QDialog* ChannelsManager = nullptr;

    // The vocal channel (0..15), kept between shows.
    int VocalChannel = 0;
    // The channels the chord source reads (bit n = channel n).
    uint16_t SourceMask = 0;
    TVocalAnalysis Analysis;

    QTabWidget* PageControl;
    QWidget* VocoderTab;
    QWidget* ChordalTab;
    QPushButton* CofnijBtn;
    QPushButton* ZamknijBtn;

    // VocoderTab
    QComboBox* ChanelVCmb;
    QToolButton* ChanelBtn;
    QLabel* PBWCaptionLbl;
    QLabel* PBWLbl;
    QLabel* IloscNutLbl;
    QLabel* IleNutLbl;
    QGroupBox* LegatoGrp;
    QLabel* LegatoLbl;
    QLabel* PauzaImg;
    // The threshold in ticks, also shown beside the counters.
    QLabel* PauzaTickLbl;
    QSpinBox* PauzaUpDn;
    QSpinBox* MnozUpDn;
    QLineEdit* MnoznikEdit;
    QCheckBox* DopelniajChck;
    QPushButton* WykLegatoBtn;
    QGroupBox* SklejanieGrp;
    QLabel* SklejLbl;
    QPushButton* WykLaczenBtn;
    QGroupBox* CtrlGrp;
    QLabel* InfoCtrlLbl;
    QLabel* PAFlbl;
    QLabel* CAFlbl;
    QLabel* CCmodLbl;
    QPushButton* WykCCusunBtn;

    // ChordalTab
    QComboBox* ZrodloAkdCmb;
    QLabel* IloscAkdLbl;
    QLabel* IleAkdLbl;
    std::array<QToolButton*, 16> ChBtn{};
    QGroupBox* KompilacjaGrp;
    QComboBox* WolneChanCmb;
    QPushButton* MgrTrkBtn;
    QPushButton* WykAkordyBtn;
    QGroupBox* ChordNameGrp;
    QPushButton* ChordNameBtn;

    // The legato pause threshold in ticks, from the two counters and the PPQN.
    int Threshold() const;
    // Shows the page's figures again from the song.
    void Refresh();
    QString DiffFromFreshRead() const override;

    void ChanelVCmbChange();
    void ChanelBtnClick();
    void WykLegatoBtnClick();
    void WykLaczenBtnClick();
    void WykCCusunBtnClick();
    void ZrodloAkdCmbChange();
    void ChBtnClick(int channel);
    void MgrTrkBtnClick();
    void WykAkordyBtnClick();
    void ChordNameBtnClick();
    void CofnijBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateVocoderTab();
    QWidget* CreateChordalTab();
    void RefreshVocoder();
    void RefreshChordal();
    void ShowThreshold();
    // Opens the multi-editor on the channel, then reads the song again.
    void OpenMultiEdit(int channel);
    // Runs one action as an undoable step with the song's snapshot first.
    void Act(const QString& label, bool snapshot, const std::function<void(TGMidi2&)>& change);
};

}  // namespace sonaro::ui
