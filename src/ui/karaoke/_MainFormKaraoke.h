// The karaoke page of the main window: the five-line lyric box, the roll with
// its chord, note, lyric and range bands, and the lyric and chord tools.
//   _MainFormKaraoke.cpp       the page, the lyric box and the roll
//   _MainFormKaraokeTools.cpp  syllables, inserting, recording, copy/shift/delete, undo
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Karaoke.h"
#include "SongDocument.h"
#include "SongFollower.h"
#include "TimelineView.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace sonaro::ui {

class TEditTekstDlg;
class TEditChordDlg;

class TKaraokePage;
class TMiniDaneDlg;

// A widget that shows an off-screen image painted by the page (the lyric box).
class TImageBox : public QWidget {
    Q_OBJECT
public:
    TImageBox(TKaraokePage* page, QWidget* parent);
    QImage Image;

signals:
    void Resized();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};

// The roll is a timeline view whose client is the page: its bands are the
// chords, the notes of one channel, the lyrics and the bar range.
class TKaraokePage : public QWidget, public TTimelineClient, public TSongFollower {
    Q_OBJECT
public:
    TKaraokePage(TSongDocument* document, QWidget* parent);

    // --- view ---
    void Refresh();  // the karaoke part of the page refresh
    // Another song was opened: the view and the range start over.
    void SongOpened();
    void SongPosChange();     // scroll handler
    void UpDnClick();         // new zoom
    void ChanelCmbChange();   // new roll channel
    void PaintLyrics(int k);  // the lyric box with syllable k current
    void PaintRoll();         // the roll at the current view
    void RebuildIndex();
    QString DiffFromFreshRead() const override;
    // Every change of the song: the index, roll and lyric box follow it.
    void SongChanged();
    int64_t LeftTick() const;
    int64_t RightTick() const;
    int Zoom() const;
    void ApplyColours();
    void LoadCaptions(int languageBase);

    // Mouse on the roll, in pixels of the roll: what a press, a move and a
    // release of the mouse there do (a move and a release keep the press's y).
    void RolkaBoxMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void RolkaBoxMouseMove(int x);
    void RolkaBoxMouseUp(int x);

    // --- the roll's client side ---
    void BeforePress(TTimelineView& view) override;
    std::vector<TBeatMark> GridBeats(int64_t left, int64_t right) override;
    void BeginPaint(TTimelineView& view) override;
    void PaintBand(TTimelineView& view, QPainter& p, int band, const QRect& area) override;
    TTimelineHit ItemAt(TTimelineView& view, int band, int64_t tick) override;

    // --- tools ---
    void OpenBtnClick();
    void PodzielBtnClick();
    void WstawTxtBtnClick();
    void OdBtnClick();
    void DoBtnClick();
    void RealTimeRecBtnClick();
    void CopyBtnClick() { CopyRange(TKaraokeKind::Lyrics); }
    void CChordBtnClick() { CopyRange(TKaraokeKind::Chords); }
    void ShiftBtnClick() { ShiftRange(TKaraokeKind::Lyrics); }
    void SChordBtnClick() { ShiftRange(TKaraokeKind::Chords); }
    void UsunBtnClick() { DeleteRange(TKaraokeKind::Lyrics); }
    void UChordBtnClick() { DeleteRange(TKaraokeKind::Chords); }
    void CofnijBtnClick();
    // Divides every line of the text with the chosen language; false on failure
    // (the user has been told why).
    bool DivideText();
    // The text of InsertMemo as song bytes; false (with a message) when the
    // song's code page cannot hold some character.
    bool MemoBytes(std::string& bytes);
    // The lyric text in InsertMemo, one line per karaoke line.
    void SetMemoFromLyrics(const std::string& bytes);

    // --- playback (driven by the main window) ---
    void PlaybackStarted();
    void PlaybackStopped(bool paused);
    void PlaybackResumed();
    void RestartAt(int bar, int beat);
    void BeatPower(int power);
    void LyricPlayed();
    void LyricCount(int count);
    void FastPressed();
    bool Active() const;  // the page shown

    TSongDocument* Doc;
    TKaraokeIndex Index;
    int CurrentLyric = -1;
    std::vector<std::string> Syllables;  // the syllable buffer
    std::vector<TEventTab> Clip;         // the copy buffer
    // Real-time recording.
    std::vector<int64_t> Taps;
    std::size_t RecordCursor = 0;
    int64_t RecordStartMs = 0;
    int RecordStartBar = 1;
    // Roll follow during playback.
    int64_t PlayTick = 0;
    int64_t PreviousBeat = 0;

    // --- controls ---
    QWidget* LyricPnl = nullptr;
    TImageBox* LyricBox = nullptr;
    TTimelineView* RolkaBox = nullptr;
    QScrollBar* SongPos = nullptr;
    QSpinBox* UpDn = nullptr;
    QComboBox* ChanelCmb = nullptr;
    QGroupBox* PlyJmpGrp = nullptr;
    QToolButton *QPlayBtn = nullptr, *SkokBtn = nullptr;
    QLineEdit* OdTaktEdit = nullptr;
    QGroupBox* InsertGrp = nullptr;
    QPlainTextEdit* InsertMemo = nullptr;
    QWidget* ChordToolBar = nullptr;
    QWidget* LyricToolBar = nullptr;
    QLabel *TextTulLbl = nullptr, *AkdTulLbl = nullptr, *OdLbl = nullptr, *DoLbl = nullptr;
    QLineEdit *OdTaktMsk = nullptr, *DoTaktMsk = nullptr;
    QToolButton *WstawTxtBtn = nullptr, *OpenBtn = nullptr, *CopyBtn = nullptr, *ShiftBtn = nullptr, *UsunBtn = nullptr,
                *CChordBtn = nullptr, *SChordBtn = nullptr, *UChordBtn = nullptr, *CofnijBtn = nullptr;
    QGroupBox* SylabyGrp = nullptr;
    QPushButton* PodzielBtn = nullptr;
    QComboBox* LangCmb = nullptr;
    QTabWidget* RecTabs = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    QPushButton *RealTimeRecBtn = nullptr, *OdBtn = nullptr, *DoBtn = nullptr;
    QCheckBox *UsunChck = nullptr, *SylabyChck = nullptr;

    // The editors a right click on a syllable or a chord opens (the main
    // window's own).
    void SetEditors(TEditTekstDlg* text, TEditChordDlg* chord);
    TEditTekstDlg* TextEditor = nullptr;
    TEditChordDlg* ChordEditor = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CopyRange(TKaraokeKind kind);
    void ShiftRange(TKaraokeKind kind);
    void DeleteRange(TKaraokeKind kind);
    bool RangeTicks(int64_t& from, int64_t& thru) const;
    template <class Dialog>
    void OpenEditor(Dialog* dialog, int event);
    void PaintLyricBand(TTimelineView& view, QPainter& p, const QRect& area);
    void PaintRange(TTimelineView& view, QPainter& p, const QRect& area);
    void StopPlayback();
    // A change through the document's edit path, stopping playback first.
    bool Edit(const QString& label, const std::function<void(TGMidi2&)>& change, bool snapshot = false);
    QString RollEditName() const;
    TMiniDaneDlg* MiniDane();
    QString Decode(const std::string& bytes) const;
    // The roll's mouse in ticks and bands.
    void RollPressed(const TTimelineMouse& m);
    void RollReleased(const TTimelineMouse& m);
    void RollDropped(int64_t item, int64_t shift);

    std::vector<TRollItem> rollItems_;  // what the roll shows, gathered once per paint
    // A note sounds from its press to the release.
    int heldNote_ = -1;
    int heldNoteKey_ = 0;
    QPixmap nuta_;
    QString onEntry_;
    // The bar range in ticks as last drawn, and what it was worked out from.
    QString rangeKey_;
    uint64_t rangeRevision_ = ~uint64_t{0};
    int64_t rangeFrom_ = -1, rangeThru_ = -1;
    TMiniDaneDlg* miniDane_ = nullptr;
};

}  // namespace sonaro::ui
