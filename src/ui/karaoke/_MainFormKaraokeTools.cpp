// The lyric and chord tools of the karaoke page: the text and its syllables,
// quick insert, insert marked during playback, real-time recording, copy,
// shift and delete of a bar range, and undo.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "CodePage.h"
#include "FileIO.h"
#include "MiniDaneFrm.h"
#include "PlayerBridge.h"
#include "Syllables.h"
#include "UiCommon.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

namespace {

// Milliseconds on a clock that never jumps: taps are only ever compared with
// the start time taken on the same clock.
int64_t NowMs() {
    // The timer starts on the first call, so every value counts from the first use of NowMs and
    // all callers share the same origin.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace

void TKaraokePage::StopPlayback() {
    Doc->StopPlayback();
}

// Both marks are converted even when the first fails. The result is true only when neither
// conversion gave a negative tick; it does not check that from lies at or before thru.
bool TKaraokePage::RangeTicks(int64_t& from, int64_t& thru) const {
    from = BarBeatTextTick(*Doc->Song, OdTaktMsk->text().toStdString());
    thru = BarBeatTextTick(*Doc->Song, DoTaktMsk->text().toStdString());
    return from >= 0 && thru >= 0;
}

// On failure the message 985 names the code page and the characters it refused. The loop keeps the
// name of the last matching entry, and the name stays empty when no entry matches.
bool TKaraokePage::MemoBytes(std::string& bytes) {
    std::string refused;
    if (EncodeText(InsertMemo->toPlainText().toStdString(), Doc->CodePage, bytes, &refused)) return true;
    QString page;
    for (const TCodePageInfo& info : CodePages())
        if (info.page == Doc->CodePage) page = QString::fromUtf8(info.name);
    Info(this, Doc->LanguageBase, Fmt(Doc->Text(985), {page.toStdString(), refused}));
    return false;
}

// Line feeds are dropped and carriage returns become line breaks, so a CR LF pair gives one break;
// a single trailing break is then removed. For example, "la\r\nla\r" becomes "la\rla\r", then
// "la\nla\n", then "la\nla".
void TKaraokePage::SetMemoFromLyrics(const std::string& bytes) {
    QString text = QString::fromStdString(DecodeText(bytes, Doc->CodePage));
    text.remove('\n');
    text.replace('\r', '\n');
    if (text.endsWith('\n')) text.chop(1);
    InsertMemo->setPlainText(text);
}

// The read is capped at 16u << 20, which is 16777216 bytes; a failed or refused read shows message
// 990 and leaves the memo as it was.
void TKaraokePage::OpenBtnClick() {
    const QString chosen = Hooks().OpenFile(this, QString(), Fmt(Doc->Text(988), QStringLiteral("(*.txt *.TXT)")), 0);
    if (chosen.isEmpty()) return;
    std::vector<uint8_t> data;
    if (ReadWholeFile(QFileInfo(chosen).absoluteFilePath().toStdString(), data, 16u << 20) != IoResult::Ok) {
        Info(this, Doc->LanguageBase, Fmt(Doc->Text(990), chosen));
        return;
    }
    const std::string raw(data.begin(), data.end());
    // A text saved by this program is UTF-8; an older one is in the song's code page.
    QString text = QString::fromUtf8(raw);
    // Any replacement character after the UTF-8 decode sends the whole file through the song's
    // code page instead.
    if (text.contains(QChar::ReplacementCharacter)) text = QString::fromStdString(DecodeText(raw, Doc->CodePage));
    InsertMemo->setPlainText(text);
}

// An unknown language returns false without a message. Blank lines are dropped and the others are
// trimmed. A line that fails but still yields some division keeps that partial result; only a
// failure with no output stops with message 987, and then the memo is not touched.
bool TKaraokePage::DivideText() {
    TSyllableLanguage language;
    if (!SyllableLanguageFromName(LangCmb->currentText().toStdString(), language)) return false;
    QStringList out;
    for (QString line : InsertMemo->toPlainText().split('\n')) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        std::string divided, error;
        if (!DivideLine(line.toStdString(), language, divided, error)) {
            if (divided.empty()) {
                Info(this, Doc->LanguageBase, Fmt(Doc->Text(987), QString::fromStdString(error)));
                return false;
            }
        }
        out << QString::fromStdString(divided);
    }
    InsertMemo->setPlainText(out.join('\n'));
    return true;
}

void TKaraokePage::PodzielBtnClick() {
    DivideText();
}

// Doc->Edit stops playback first; the result is true for every outcome except Refused.
bool TKaraokePage::Edit(const QString& label, const std::function<void(TGMidi2&)>& change, bool snapshot) {
    return Doc->Edit(label, TEditGuard::StopFirst, change, snapshot, this) != TEditResult::Refused;
}

// Each early return happens before any edit: no song, text the code page cannot hold, no
// syllables, or a range mark that does not parse. The syllables stay in the member afterwards.
void TKaraokePage::WstawTxtBtnClick() {
    if (!Doc->SongLoaded()) return;
    std::string bytes;
    if (!MemoBytes(bytes)) return;
    Syllables = BuildSyllables(bytes);
    if (Syllables.empty()) return;
    int64_t from = 0, thru = 0;
    if (!RangeTicks(from, thru)) return;
    TKaraokeResult r = TKaraokeResult::Done;
    Edit(Tx(Doc->LanguageBase, 741), [&](TGMidi2& song) {
        const int64_t n = static_cast<int64_t>(Syllables.size());
        // This is the tick of the last syllable when the syllables are spread with a whole-tick
        // step. For from 0, thru 1000 and 4 syllables, the step is 1000 / 3 = 333 and last is 999;
        // a single syllable gives last = from.
        const int64_t last = n > 1 ? from + (n - 1) * ((thru - from) / (n - 1)) : from;
        r = QuickInsert(song, from, thru, FitLineBreaks(song, from, last, Syllables));
    });
    // r changes only inside the lambda; message 586 appears only when QuickInsert reports that the
    // range has too little room for the syllables.
    if (r == TKaraokeResult::MoreSyllablesThanSpace) Info(this, Doc->LanguageBase, Doc->Text(586));
}

// This marks the start at the player's bar and beat, writes that bar minus 2 into OdTaktEdit, and
// swaps in the end-mark button.
void TKaraokePage::OdBtnClick() {
    OdTaktMsk->setText(BarBeatText(Doc->Player().CurrentBar(), Doc->Player().CurrentBeat()));
    OdTaktEdit->setText(QString::number(Doc->Player().CurrentBar() - 2));
    OdBtn->hide();
    DoBtn->show();
}

// This marks the end, stops the player and asks for confirmation. It can then divide the text into
// syllables, stopping if that fails, and delete the lyrics between the marks. Finally it runs
// quick insert, which reads both marks again.
void TKaraokePage::DoBtnClick() {
    DoBtn->hide();
    OdBtn->show();
    DoTaktMsk->setText(BarBeatText(Doc->Player().CurrentBar(), Doc->Player().CurrentBeat()));
    Doc->Player().Stop();
    if (Confirm(this, Doc->LanguageBase, Doc->Text(585)) != QMessageBox::Yes) return;
    StopPlayback();
    if (SylabyChck->isChecked() && !DivideText()) return;
    if (UsunChck->isChecked()) {
        int64_t from = 0, thru = 0;
        if (RangeTicks(from, thru))
            Edit(Tx(Doc->LanguageBase, 639),
                 [&](TGMidi2& song) { DeleteInRange(song, TKaraokeKind::Lyrics, from, thru); });
    }
    WstawTxtBtnClick();
}

// Each click stores a tap time and moves RecordCursor, a byte offset into the UTF-8 text, to the
// next tap position. Recording finishes only once the cursor reaches the end of the text.
void TKaraokePage::RealTimeRecBtnClick() {
    Taps.push_back(NowMs());
    const std::string text = InsertMemo->toPlainText().toStdString();
    RecordCursor = NextTapCursor(text, RecordCursor);
    QTextCursor caret = InsertMemo->textCursor();
    // The byte prefix is decoded so that the caret gets a position in QString units, which differs
    // from the byte count for any non-ASCII text.
    caret.setPosition(static_cast<int>(QString::fromStdString(text.substr(0, RecordCursor)).size()));
    InsertMemo->setTextCursor(caret);
    InsertMemo->setFocus();
    if (RecordCursor < text.size()) return;
    // The button is disabled before the checks below, so a text the code page refuses also ends
    // this recording.
    RealTimeRecBtn->setEnabled(false);
    std::string bytes;
    if (!MemoBytes(bytes)) return;
    Syllables = BuildSyllables(bytes);
    if (Syllables.empty()) return;
    Edit(Tx(Doc->LanguageBase, 599), [&](TGMidi2& song) {
        const std::vector<int64_t> ticks = TapsToTicks(song, Taps, RecordStartMs, RecordStartBar);
        // Only as many syllables as there are taps, or taps as syllables, are used; with neither,
        // nothing is inserted.
        const std::size_t n = std::min(ticks.size(), Syllables.size());
        if (n == 0) return;
        InsertSyllablesAtTicks(song, FitLineBreaks(song, ticks.front(), ticks[n - 1], Syllables), ticks);
    });
}

// The range is collected into Clip before the target is asked for. A cancelled target dialog or a
// No answer leaves the song unchanged, although Clip has already been refilled.
void TKaraokePage::CopyRange(TKaraokeKind kind) {
    TMidi& song = *Doc->Song;
    if (!song.Loaded) return;
    int64_t from = 0, thru = 0;
    if (!RangeTicks(from, thru)) return;
    if (CollectForCopy(song, kind, from, thru, Clip) == TKaraokeResult::NoDataToCopy) {
        Info(this, Doc->LanguageBase, Doc->Text(587));
        return;
    }
    const std::optional<QString> target = MiniDane()->AskTargetBar(song.Ppqn);
    if (!target) return;
    if (Confirm(this, Doc->LanguageBase, Fmt(Doc->Text(574), *target)) != QMessageBox::Yes) return;
    // The text id of the undo label depends on the kind: 626 for lyrics and 628 otherwise.
    const int id = kind == TKaraokeKind::Lyrics ? 626 : 628;
    Edit(
        Tx(Doc->LanguageBase, id), [&](TGMidi2& s) { PasteClip(s, Clip, BarBeatTextTick(s, target->toStdString())); },
        true);
}

// The events are chosen by index before the amount is asked. A zero shift still shows the
// confirmation but then returns without editing.
void TKaraokePage::ShiftRange(TKaraokeKind kind) {
    TMidi& song = *Doc->Song;
    if (!song.Loaded) return;
    int64_t from = 0, thru = 0;
    if (!RangeTicks(from, thru)) return;
    std::vector<int32_t> indices;
    if (CollectForShift(song, kind, from, thru, indices) == TKaraokeResult::NoDataToShift) {
        Info(this, Doc->LanguageBase, Doc->Text(588));
        return;
    }
    const std::optional<int> shift = MiniDane()->AskShift(song.Ppqn);
    if (!shift) return;
    if (Confirm(this, Doc->LanguageBase, Fmt(Doc->Text(589), std::vector<MessageArg>{static_cast<int64_t>(*shift)})) !=
            QMessageBox::Yes ||
        *shift == 0)
        return;
    const int id = kind == TKaraokeKind::Lyrics ? 627 : 629;
    Edit(
        Tx(Doc->LanguageBase, id), [&](TGMidi2& s) { ShiftEvents(s, indices, *shift); }, true);
}

// Unlike copy and shift, deleting asks for no confirmation; the edit is made with a snapshot.
void TKaraokePage::DeleteRange(TKaraokeKind kind) {
    if (!Doc->SongLoaded()) return;
    int64_t from = 0, thru = 0;
    if (!RangeTicks(from, thru)) return;
    const int id = kind == TKaraokeKind::Lyrics ? 639 : 622;
    Edit(
        Tx(Doc->LanguageBase, id), [&](TGMidi2& s) { DeleteInRange(s, kind, from, thru); }, true);
}

// The snapshot is restored only when the document reports that it can be undone.
void TKaraokePage::CofnijBtnClick() {
    if (!Doc->SnapshotUndoable(this)) return;
    Edit(Tx(Doc->LanguageBase, 556), [](TGMidi2& s) { s.RestoreSnapshot(); });
}

// The dialog is created on first use, parented to this page, and reused afterwards.
TMiniDaneDlg* TKaraokePage::MiniDane() {
    if (!miniDane_) miniDane_ = new TMiniDaneDlg(Doc->LanguageBase, this);
    return miniDane_;
}

// --- playback ---

bool TKaraokePage::Active() const {
    // Inside a stacked widget, the page is active only while it is the current page; otherwise its
    // visibility decides.
    const auto* pages = qobject_cast<const QStackedWidget*>(parentWidget());
    return pages ? pages->currentWidget() == this : isVisible();
}

void TKaraokePage::PlaybackStarted() {
    QPlayBtn->hide();
    SkokBtn->show();
    OdBtn->setEnabled(true);
    WstawTxtBtn->setEnabled(false);
}

// A pause keeps the play-time buttons. Both a pause and a stop reset the start and end marks and
// end real-time recording.
void TKaraokePage::PlaybackStopped(bool paused) {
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

void TKaraokePage::PlaybackResumed() {
    OdBtn->setEnabled(true);
}

// This clears the recording state that TapsToTicks needs: the taps, the text cursor, and the start
// time and bar that the taps are measured from.
void TKaraokePage::RestartAt(int bar, int beat) {
    PreviousBeat = 0;
    PlayTick = Doc->Song->Loaded ? Doc->Song->BarBeatToTick(bar, beat) : 0;
    if (Active()) SongPos->setValue(static_cast<int>(std::min<int64_t>(PlayTick, SongPos->maximum())));
    RecordCursor = 0;
    Taps.clear();
    RecordStartMs = NowMs();
    RecordStartBar = bar;
    RealTimeRecBtn->setEnabled(true);
}

// The beat length is ppqn shifted: power 0 gives ppqn << 2, power 2 gives ppqn, and power 3 gives
// ppqn >> 1. With ppqn 480, powers 2 then 3 add 480 and then 480 again, because the tick advances
// by the length of the beat before; the first call uses its own length.
void TKaraokePage::BeatPower(int power) {
    const int ppqn = Doc->Song->Ppqn;
    const int64_t beat = power < 3 ? static_cast<int64_t>(ppqn) << std::min(2 - power, 2)
                                   : static_cast<int64_t>(ppqn) >> std::min(power - 2, 30);
    if (PreviousBeat == 0) PreviousBeat = beat;
    PlayTick += PreviousBeat;
    PreviousBeat = beat;
    if (Active()) SongPos->setValue(static_cast<int>(std::min<int64_t>(PlayTick, SongPos->maximum())));
}

void TKaraokePage::LyricPlayed() {
    ++CurrentLyric;
    if (Active()) PaintLyrics(CurrentLyric);
}

// The count sets the lyric index that LyricPlayed then increments before each repaint.
void TKaraokePage::LyricCount(int count) {
    CurrentLyric = count;
}

void TKaraokePage::FastPressed() {
    RealTimeRecBtn->setEnabled(false);
}

}  // namespace sonaro::ui
