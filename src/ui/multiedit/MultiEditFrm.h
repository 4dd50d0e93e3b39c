// The multi-editor: one channel of the song as a strip over time (note starts
// on a key grid, note ends, one controller lane, chord names or markers, a
// bar-beat ruler, program changes), edited with the mouse; a piano that plays
// the key under the mouse, the transport, the song's markers and a range of
// bars for the range tools.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "GM2Class.h"
#include "MultiEditView.h"
#include "SongFollower.h"
#include "TimeMap.h"
#include "TimelineView.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace sonaro::ui {

class TSongDocument;
class TEditNoteDlg;
class TEditPBDlg;
class TEditChordDlg;
class TEditTekstDlg;
class TChoseVoiceDlg;
class TEditVelocDlg;

class TMultiEditTools;
class TTransport;

class TMultiEditDlg : public QDialog, public TTimelineClient, public TSongFollower {
    Q_OBJECT
public:
    explicit TMultiEditDlg(TSongDocument* doc, QWidget* parent = nullptr);
    ~TMultiEditDlg() override;
    void LoadTexts();

    TSongDocument* Doc;

    // --- view state ---
    int ViewChannel = 0;
    int LaneController = 1;
    int TicksPerPixel = 6;
    int VerticalOffset = 480;
    int SelectedNote = -1;
    int SelectedController = -1;
    int64_t GrabTick = 0;
    int64_t GrabOffset = 0;
    bool DragVertical = true;  // PionImg shown
    std::vector<int64_t> MarkerTicks{0};
    std::array<bool, 16> ChannelPlaying{};
    int64_t FollowTick = 0;
    // A new song since the last showing: the zoom follows its resolution.
    // Another song read since then counts too, whoever opens the window.
    bool NewSongFlag = true;
    // The ruler's bar-beat labels of the last paint, in designed pixels.
    std::vector<QRect> RulerLabels;

    // --- controls ---
    QComboBox* ChanelCmb;
    QComboBox* ControlerCmb;
    QSpinBox* LupaUpDn;
    QSpinBox* OctvUpDn;
    QScrollBar* SongPos;
    QComboBox* MarkerCmb;
    TTimelineView* Ekran;
    QLabel* KlawImg;
    QLabel* C1Lbl;
    QLabel* C2Lbl;
    QLabel* C3Lbl;
    QGroupBox* NutaGrp;
    QLabel* PitchLbl;
    QLabel* VelocLbl;
    QLabel* GateTimeLbl;
    QLabel* NutaImg;  // its "picture" property names the note value
    QLabel* Label10;
    QLabel* NutyLbl;
    QCheckBox* NoteOffChck;
    QCheckBox* ChordChck;
    QCheckBox* AutoKeybChck;
    QToolButton* PionImg;
    QToolButton* PoziomImg;
    QGroupBox* ZakresGrp;
    QLabel* OdLbl;
    QLabel* Dolbl;
    QLineEdit* OdTaktMsk;
    QLineEdit* DoTaktMsk;
    // Transport.
    QGroupBox* PlayerGrp;
    QToolButton* PlayImg;
    QToolButton* PauseOnImg;
    QToolButton* PauseOfImg;
    QToolButton* StopBtn;
    QToolButton* SlowBtn;
    QToolButton* FastBtn;
    QToolButton* JumpBtn;
    QGroupBox* SkokGrp;
    QLineEdit* TaktEdit;
    QToolButton* PlayBtn;
    QToolButton* SkokBtn;
    TTransport* Transport;
    QToolButton* PlayChImg;
    QToolButton* StopChImg;
    QToolButton* SoloImg;
    QToolButton* AllChImg;
    // Tools.
    QToolButton* KopiujBtn;
    QToolButton* GaTimeBtn;
    QToolButton* TranspBtn;
    QToolButton* UsunBtn;
    QToolButton* QuanTBtn;
    QToolButton* KopZakBtn;
    QToolButton* WytZakBtn;
    QToolButton* VelBtn;
    QToolButton* AutoChordBtn;
    QGroupBox* CCgrp;
    QSlider* MinBar;
    QSlider* MaxBar;
    QLabel* MinLbl;
    QLabel* MaxLbl;
    QCheckBox* PowiazChck;
    QPushButton* WykonajBtn;
    QPushButton* CofnijBtn;
    QPushButton* ZamknijBtn;

    // The range tools, by their order on the tool bar: copy, gate time,
    // transpose, delete, quantize, copy range, cut range.
    enum TRangeTool { CopyTool, GateTimeTool, TransposeTool, DeleteTool, QuantizeTool, CopyRangeTool, CutRangeTool };

    // --- handlers, callable by the tests with designed pixels ---
    void EkranMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void EkranMouseMove(int x, int y);
    void EkranMouseUp(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    void EkranPaint();
    void ChanelCmbChange();
    void ControlerCmbChange();
    void SongPosChange();
    void OctvUpDnClick();
    void AutoKeybChckClick();
    void RangeRefresh();
    // The range ends as ticks (BarBeatToTick of the two texts).
    int64_t FromTick() const;
    int64_t ThruTick() const;
    // The tick under x.
    int64_t PointerTick(int x) const { return SongPos_() + static_cast<int64_t>(x) * TicksPerPixel; }

    // The editors the view hands events to; created with the window.
    TEditNoteDlg* NoteEditor;
    TEditPBDlg* PitchBendEditor;
    TEditChordDlg* ChordEditor;
    TEditTekstDlg* TextEditor;

public slots:
    void RangeToolClick(int tool);
    void WykonajBtnClick();
    // Opens the editor (modal) on `channel`; outside 0..15 on the channel shown last.
    void OpenOnChannel(int channel);

    QString DiffFromFreshRead() const override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // TTimelineClient
    void BeforePress(TTimelineView& view) override;
    std::vector<TBeatMark> GridBeats(int64_t left, int64_t right) override;
    void PaintUnderGrid(TTimelineView& view, QPainter& p) override;
    void BeginPaint(TTimelineView& view) override;
    void PaintBand(TTimelineView& view, QPainter& p, int band, const QRect& area) override;
    TTimelineHit ItemAt(TTimelineView& view, int band, int64_t tick) override;

private:
    std::unique_ptr<TMultiEditTools> tools_;  // the range tools and their data-enter dialogs
    // The controller range as last measured, the linked span, and a guard
    // while the bars are set from code.
    int rangeLow_ = 0, rangeHigh_ = 0, linkWidth_ = 0;
    bool rangeGuard_ = false;
    void RangeBarMoved(bool lowEnd);
    void CreateControls();
    void ArrangeRows(QVBoxLayout* rows, const std::vector<QWidget*>& items, int width, bool lastRight);
    QVBoxLayout* toolRows_ = nullptr;  // the tool bar, in one row or more
    QVBoxLayout* bottomRows_ = nullptr;
    std::vector<QWidget*> toolItems_, bottomItems_;
    int64_t SongPos_() const;
    const TMultiEditIndex& Index();
    const TTimeMap& Map();
    void SongChanged();
    void RebuildMarkers();
    void ShowNoteDetails(int noteOn);
    void ChannelImages();
    void Pressed(const TTimelineMouse& m);
    void Moved(const TTimelineMouse& m);
    void Released(const TTimelineMouse& m);
    void Edit(const std::function<void(TGMidi2&)>& change);
    template <class Dialog>
    void OpenEditor(Dialog* dialog, int event);
    // The channel buttons and the view follow the player.
    void ShowChannels(quint32 mask);
    void FollowBeat(int power);
    void FollowRestart(int bar, int beat);
    QPixmap KeyboardPicture(bool chords) const;
    void ChordChckClick();
    void AutoChordBtnClick();
    void VelBtnClick();

    TMultiEditIndex index_;
    TTimeMap map_;
    std::vector<TMultiItem> items_;  // of the paint in progress
    std::vector<TBeatMark> beats_;   // of the paint in progress
    QPixmap nuta_;
    QPixmap program_;
    TChoseVoiceDlg* voices_ = nullptr;
    TEditVelocDlg* veloc_ = nullptr;
    QPoint dragAt_{-1, -1};  // pointer while a note or controller is held
    int heldKey_ = -1;       // sounding from the keyboard picture
    int heldNoteKey_ = -1;   // sounding from a grabbed note
    int64_t beatLength_ = 0;
    QString onEntry_;
    uint64_t zoomSong_ = 0;  // SongsRead when the zoom was last set for a song
};

}  // namespace sonaro::ui
