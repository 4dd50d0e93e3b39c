// The lyric and chord tools of the karaoke page: the text and its syllables,
// quick insert, insert marked during playback, real-time recording, copy,
// shift and delete of a bar range, and undo.
#include <QComboBox>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "CodePage.h"
#include "FileIO.h"
#include "MiniDaneFrm.h"
#include "PlayerBridge.h"
#include "Syllables.h"
#include "UiCommon.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

namespace {

// Milliseconds on a clock that never jumps: taps are only ever compared with
// the start time taken on the same clock.
int64_t NowMs() {
    // The static timer is started once, on the first call, so every value is milliseconds since
    // that first call.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace

void TKaraokePage::StopPlayback() {
    if (Window->Player->PlayState() != 0) Window->Player->StopAndWait();
}

bool TKaraokePage::RangeTicks(int64_t& from, int64_t& thru) const {
    // Each bar/beat text is turned into a tick; a negative tick means the text could not be read,
    // and false is returned. The two outputs are written even then.
    from = BarBeatTextTick(*Window->Song, OdTaktMsk->text().toStdString());
    thru = BarBeatTextTick(*Window->Song, DoTaktMsk->text().toStdString());
    return from >= 0 && thru >= 0;
}

bool TKaraokePage::MemoBytes(std::string& bytes) {
    std::string refused;
    // The text box is encoded in the song's code page; on failure the characters that could not be
    // encoded are reported with the code page's name.
    if (EncodeText(InsertMemo->toPlainText().toStdString(), Window->CodePage, bytes, &refused)) return true;
    QString page;
    // The name stays empty if the song's code page is not in the list.
    for (const TCodePageInfo& info : CodePages())
        if (info.page == Window->CodePage) page = QString::fromUtf8(info.name);
    Info(this, Window->LanguageBase, Fmt(Window->Msg(985), {page.toStdString(), refused}));
    return false;
}

void TKaraokePage::SetMemoFromLyrics(const std::string& bytes) {
    // Stored lyrics mark lines with CR: LF is dropped and CR becomes a line break, so "ab\r\ncd\r"
    // becomes "ab\ncd" once the last break is cut.
    QString text = QString::fromStdString(DecodeText(bytes, Window->CodePage));
    text.remove('\n');
    text.replace('\r', '\n');
    if (text.endsWith('\n')) text.chop(1);
    InsertMemo->setPlainText(text);
}

void TKaraokePage::OpenBtnClick() {
    const QString chosen = Hooks().OpenFile(this, QString(), Fmt(Window->Msg(988), QStringLiteral("(*.txt *.TXT)")), 0);
    if (chosen.isEmpty()) return;
    std::vector<uint8_t> data;
    // Reading is capped at 16u << 20 bytes, that is 16 MiB; any result other than Ok shows message
    // 990.
    if (ReadWholeFile(QFileInfo(chosen).absoluteFilePath().toStdString(), data, 16u << 20) != IoResult::Ok) {
        Info(this, Window->LanguageBase, Fmt(Window->Msg(990), chosen));
        return;
    }
    const std::string raw(data.begin(), data.end());
    // A text saved by this program is UTF-8; an older one is in the song's code page.
    QString text = QString::fromUtf8(raw);
    // If UTF-8 decoding produced replacement characters, the bytes are read again in the song's
    // code page.
    if (text.contains(QChar::ReplacementCharacter)) text = QString::fromStdString(DecodeText(raw, Window->CodePage));
    InsertMemo->setPlainText(text);
}

bool TKaraokePage::DivideText() {
    TSyllableLanguage language;
    // An unknown language name leaves the text box unchanged.
    if (!SyllableLanguageFromName(LangCmb->currentText().toStdString(), language)) return false;
    QStringList out;
    for (QString line : InsertMemo->toPlainText().split('\n')) {
        // Lines are trimmed and blank ones dropped, so the result has no empty lines.
        line = line.trimmed();
        if (line.isEmpty()) continue;
        std::string divided, error;
        // A failed line that still gives some output is kept; only a failure with no output stops,
        // shows the error and leaves the text box as it was.
        if (!DivideLine(line.toStdString(), language, divided, error)) {
            if (divided.empty()) {
                Info(this, Window->LanguageBase, Fmt(Window->Msg(987), QString::fromStdString(error)));
                return false;
            }
        }
        out << QString::fromStdString(divided);
    }
    // The text box is rewritten only after every line has been divided.
    InsertMemo->setPlainText(out.join('\n'));
    return true;
}

void TKaraokePage::PodzielBtnClick() { DivideText(); }

void TKaraokePage::WstawTxtBtnClick() {
    TMidi& song = *Window->Song;
    if (!song.Loaded) return;
    std::string bytes;
    // A text that cannot be encoded stops with a message; no syllables or an unreadable range stop
    // silently.
    if (!MemoBytes(bytes)) return;
    Syllables = BuildSyllables(bytes);
    if (Syllables.empty()) return;
    int64_t from = 0, thru = 0;
    if (!RangeTicks(from, thru)) return;
    StopPlayback();
    const TKaraokeResult r = QuickInsert(song, from, thru, Syllables);
    // When there are more syllables than room, message 586 is shown and AfterEdit is skipped.
    if (r == TKaraokeResult::MoreSyllablesThanSpace) {
        Info(this, Window->LanguageBase, Window->Msg(586));
        return;
    }
    AfterEdit();
}

void TKaraokePage::OdBtnClick() {
    // The start mark is the current bar and beat; the bar field is set two bars earlier, so bar 10
    // gives 8.
    OdTaktMsk->setText(BarBeatText(Window->CurrentBar, Window->CurrentBeat));
    OdTaktEdit->setText(QString::number(Window->CurrentBar - 2));
    // The button swaps to DoBtn, so the next press marks the end.
    OdBtn->hide();
    DoBtn->show();
}

void TKaraokePage::DoBtnClick() {
    DoBtn->hide();
    OdBtn->show();
    DoTaktMsk->setText(BarBeatText(Window->CurrentBar, Window->CurrentBeat));
    // Stop is posted before the question; StopPlayback after a Yes then waits for the player.
    Window->Bridge->PostCommand(kCmdStop);
    if (Confirm(this, Window->LanguageBase, Window->Msg(585)) != QMessageBox::Yes) return;
    StopPlayback();
    // With the syllables box ticked, the text is divided first, and a failed division ends the
    // insert.
    if (SylabyChck->isChecked() && !DivideText()) return;
    if (UsunChck->isChecked()) {
        int64_t from = 0, thru = 0;
        // With the delete box ticked, existing lyrics between the two marks are removed before the
        // insert.
        if (RangeTicks(from, thru)) DeleteInRange(*Window->Song, TKaraokeKind::Lyrics, from, thru);
    }
    // The insert reads the range again from the two mark texts just set; AfterEdit runs here even
    // if the insert stopped early.
    WstawTxtBtnClick();
    AfterEdit();
}

void TKaraokePage::RealTimeRecBtnClick() {
    // Each press records a tap time and moves RecordCursor, a byte offset into the UTF-8 text, to
    // the next tap position.
    Taps.push_back(NowMs());
    const std::string text = InsertMemo->toPlainText().toStdString();
    RecordCursor = NextTapCursor(text, RecordCursor);
    QTextCursor caret = InsertMemo->textCursor();
    // The byte prefix is converted back to a QString so the caret lands on the right character
    // even with multi-byte letters.
    caret.setPosition(static_cast<int>(QString::fromStdString(text.substr(0, RecordCursor)).size()));
    InsertMemo->setTextCursor(caret);
    InsertMemo->setFocus();
    // Until the cursor reaches the end of the text, a press only records; the last tap disables
    // the button and places the syllables.
    if (RecordCursor < text.size()) return;
    RealTimeRecBtn->setEnabled(false);
    std::string bytes;
    if (!MemoBytes(bytes)) return;
    Syllables = BuildSyllables(bytes);
    if (Syllables.empty()) return;
    StopPlayback();
    TMidi& song = *Window->Song;
    // Tap times are turned into ticks relative to the start time and bar set by RestartAt.
    const std::vector<int64_t> ticks = TapsToTicks(song, Taps, RecordStartMs, RecordStartBar);
    InsertSyllablesAtTicks(song, Syllables, ticks);
    AfterEdit();
}

void TKaraokePage::CopyRange(TKaraokeKind kind) {
    TMidi& song = *Window->Song;
    if (!song.Loaded) return;
    int64_t from = 0, thru = 0;
    if (!RangeTicks(from, thru)) return;
    // CollectForCopy fills Clip; when nothing is in the range, message 587 is shown.
    if (CollectForCopy(song, kind, from, thru, Clip) == TKaraokeResult::NoDataToCopy) {
        Info(this, Window->LanguageBase, Window->Msg(587));
        return;
    }
    TMiniDaneDlg* dlg = Window->MiniDaneDlg;
    // Page 1 of the small dialog asks for the target bar/beat in CelTaktMsk.
    dlg->MiniPage = 1;
    dlg->Ppqn = song.Ppqn;
    if (dlg->exec() != QDialog::Accepted) return;
    const QString target = dlg->CelTaktMsk->text();
    if (Confirm(this, Window->LanguageBase, Fmt(Window->Msg(574), target)) != QMessageBox::Yes) return;
    StopPlayback();
    // A snapshot is taken before the paste so Cofnij can restore the song.
    song.TakeSnapshot();
    PasteClip(song, Clip, BarBeatTextTick(song, target.toStdString()));
    AfterEdit();
}

void TKaraokePage::ShiftRange(TKaraokeKind kind) {
    TMidi& song = *Window->Song;
    if (!song.Loaded) return;
    int64_t from = 0, thru = 0;
    if (!RangeTicks(from, thru)) return;
    std::vector<int32_t> indices;
    // The indices of the events to move are gathered before the dialog, and message 588 reports an
    // empty range.
    if (CollectForShift(song, kind, from, thru, indices) == TKaraokeResult::NoDataToShift) {
        Info(this, Window->LanguageBase, Window->Msg(588));
        return;
    }
    TMiniDaneDlg* dlg = Window->MiniDaneDlg;
    dlg->MiniPage = 2;
    dlg->Ppqn = song.Ppqn;
    // The shift starts at 0 each time the dialog opens.
    dlg->UpDn->setValue(0);
    if (dlg->exec() != QDialog::Accepted) return;
    const int shift = dlg->UpDn->value();
    // A shift of zero or a No answer returns with no change and no snapshot.
    if (Confirm(this, Window->LanguageBase, Fmt(Window->Msg(589), std::vector<MessageArg>{static_cast<int64_t>(shift)})) != QMessageBox::Yes || shift == 0) return;
    StopPlayback();
    song.TakeSnapshot();
    ShiftEvents(song, indices, shift);
    AfterEdit();
}

void TKaraokePage::DeleteRange(TKaraokeKind kind) {
    TMidi& song = *Window->Song;
    if (!song.Loaded) return;
    int64_t from = 0, thru = 0;
    if (!RangeTicks(from, thru)) return;
    StopPlayback();
    // Deletion asks no question; the snapshot is what allows undo.
    song.TakeSnapshot();
    DeleteInRange(song, kind, from, thru);
    AfterEdit();
}

void TKaraokePage::CofnijBtnClick() {
    StopPlayback();
    Window->Song->RestoreSnapshot();
    AfterEdit();
}

// --- playback ---

bool TKaraokePage::Active() const { return Window->MainPage->currentWidget() == this; }

void TKaraokePage::PlaybackStarted() {
    // While playing, quick play is hidden, jump is shown, the start mark is enabled and insertion
    // is disabled.
    QPlayBtn->hide();
    SkokBtn->show();
    OdBtn->setEnabled(true);
    WstawTxtBtn->setEnabled(false);
}

void TKaraokePage::PlaybackStopped(bool paused) {
    // A pause keeps the playing-state buttons; both pause and stop reset the marks to a disabled
    // OdBtn and turn recording off.
    if (!paused) {
        QPlayBtn->show();
        SkokBtn->hide();
        WstawTxtBtn->setEnabled(true);
    }
    OdBtn->setEnabled(false);
    OdBtn->show();
    DoBtn->hide();
    RealTimeRecBtn->setEnabled(false);
}

void TKaraokePage::PlaybackResumed() { OdBtn->setEnabled(true); }

void TKaraokePage::RestartAt(int bar, int beat) {
    // PreviousBeat of 0 tells BeatPower that the next beat is the first after this position.
    PreviousBeat = 0;
    PlayTick = Window->Song->Loaded ? Window->Song->BarBeatToTick(bar, beat) : 0;
    // The slider value is clamped to its maximum before the cast to int.
    if (Active()) SongPos->setValue(static_cast<int>(std::min<int64_t>(PlayTick, SongPos->maximum())));
    RecordCursor = 0;
    // Taps are cleared and the record start set, so real-time recording restarts from this bar.
    Taps.clear();
    RecordStartMs = NowMs();
    RecordStartBar = bar;
    RealTimeRecBtn->setEnabled(true);
}

void TKaraokePage::BeatPower(int power) {
    const int ppqn = Window->Song->Ppqn;
    // Below 3 the PPQN is shifted left by 2 − power, at most 2; from 3 up it is shifted right.
    // With PPQN 480, power 2 gives 480, 1 gives 960, 0 or less gives 1920, 3 gives 240 and 4 gives
    // 120.
    const int64_t beat = power < 3 ? static_cast<int64_t>(ppqn) << std::min(2 - power, 2)
                                   : static_cast<int64_t>(ppqn) >> std::min(power - 2, 30);
    if (PreviousBeat == 0) PreviousBeat = beat;
    // The tick moves by the length of the beat just ended: beats of 480 then 240 advance it by
    // 480, 480, then 240.
    PlayTick += PreviousBeat;
    PreviousBeat = beat;
    if (Active()) SongPos->setValue(static_cast<int>(std::min<int64_t>(PlayTick, SongPos->maximum())));
}

void TKaraokePage::LyricPlayed() {
    // CurrentLyric counts the lyrics played from the count the player last sent; the lyrics are
    // painted only when this page is showing.
    ++CurrentLyric;
    if (Active()) PaintLyrics(CurrentLyric);
}

void TKaraokePage::LyricCount(int count) { CurrentLyric = count; }

// Recording stays disabled until the next RestartAt enables it.
void TKaraokePage::FastPressed() { RealTimeRecBtn->setEnabled(false); }

}  // namespace sonaro::ui
