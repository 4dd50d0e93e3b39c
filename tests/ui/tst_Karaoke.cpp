// The karaoke page: the roll's mouse edits at a given zoom, the transport
// notifications, the lyric tools with their undo, and song texts in the
// song's code page.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include "EditTekstFrm.h"
#include "MiniDaneFrm.h"
#include "OutsideChange.h"
#include "SmfBytes.h"
#include "UiTestRig.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

using namespace sonaro;
using namespace sonaro::test;
using sonaro::ui::T_MainWindow;

namespace {

constexpr int kChordBand = 5, kNoteBand = 45, kLyricBand = 75, kRangeBand = 105;

// PPQN 96, 4/4: a chord at tick 480, notes on channel 1 at 96 and 192, two
// lyrics at 384 and 480, and a last event at tick 3840 (bar 11).
Bytes RollSong() {
    return Smf(0, 1, 96,
               {Cat({{0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                     {0x60, 0x90, 0x3C, 0x64},
                     {0x60, 0x90, 0x3C, 0x00},
                     {0x81, 0x40, 0xFF, 0x05, 0x02, 'L', 'a'},
                     {0x60, 0xFF, 0x7F, 0x07, 0x42, 0x60, 0x08, 0x07, 0x00, 0x00, 0x00},
                     {0x00, 0xFF, 0x05, 0x03, 'l', 'a', 0x0D},
                     {0x9A, 0x00, 0xB0, 0x07, 0x64},
                     kEnd})});
}

// A format 1 .kar: header tags and syllables, all as text events.
Bytes KarWithTags() {
    return Smf(1, 2, 96,
               {Cat({{0x00, 0xFF, 0x01, 0x05, '@', 'K', 'K', 'A', 'R'},
                     {0x00, 0xFF, 0x01, 0x06, '@', 'T', 'S', 'o', 'n', 'g'},
                     {0x60, 0xFF, 0x01, 0x03, '/', 'L', 'a'},
                     {0x60, 0xFF, 0x01, 0x02, 'l', 'a'},
                     kEnd}),
                Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3C, 0x00}, kEnd})});
}

struct Fixture {
    TUiRig rig;
    std::unique_ptr<T_MainWindow> w;
    ui::TKaraokePage* k = nullptr;
    explicit Fixture(const Bytes& song) {
        T_MainWindow::TOptions o;
        o.ProgramFolder = TUiRig::DataFolder();
        o.Devices = std::make_unique<TFakeDevices>();
        o.SystemLocale = QStringLiteral("en_GB");
        o.Arguments = {rig.WriteFile("song.mid", song)};
        w = std::make_unique<T_MainWindow>(std::move(o));
        w->resize(1000, 700);
        w->show();
        w->MainPage->setCurrentWidget(w->KarTab);
        k = w->Karaoke;
        QTRY_VERIFY(k->RolkaBox->width() > 300);
    }
    // Ticks of the events whose code is `code`, in list order.
    std::vector<int64_t> TicksOf(int32_t code) const {
        std::vector<int64_t> r;
        int64_t t = 0;
        for (const TEventTab& e : w->Doc->Song->Events) {
            t += e.Delta();
            if (e.Code() == code) r.push_back(t);
        }
        return r;
    }
    void AnswerDialog(std::function<void(ui::TMiniDaneDlg*)> fill) {
        QTimer::singleShot(0, w.get(), [fill] {
            auto* d = qobject_cast<ui::TMiniDaneDlg*>(QApplication::activeModalWidget());
            QVERIFY(d);
            fill(d);
            d->OkBtn->click();
        });
    }
};

}  // namespace

class TestKaraoke : public QObject {
    Q_OBJECT
private slots:
    // The typed lyric text shows several lines, on a 1280x800 screen and at
    // the smallest size the window takes.
    void theLyricTextShowsSeveralLines_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1264, 752);
        QTest::newRow("smallest") << QSize();
    }
    void theLyricTextShowsSeveralLines() {
        QFETCH(QSize, size);
        Fixture f(RollSong());
        f.w->resize(size.isValid() ? size : f.w->minimumSizeHint());
        QPlainTextEdit* memo = f.k->InsertMemo;
        QTRY_VERIFY(memo->isVisible());
        QTest::qWait(50);
        // What is seen of the text: the part of the box its window shows.
        const int seen = memo->viewport()->visibleRegion().boundingRect().height();
        const int lines =
            (seen - 2 * int(memo->document()->documentMargin())) / QFontMetrics(memo->font()).lineSpacing();
        QVERIFY2(lines >= 4, qPrintable(QString::number(lines)));
    }

    // The zoom holds ticks per pixel: its up arrow zooms in.
    void theZoomsUpArrowZoomsIn() {
        Fixture f(RollSong());
        const int before = f.k->UpDn->value();
        QTest::keyClick(f.k->UpDn, Qt::Key_Up);
        QCOMPARE(f.k->UpDn->value(), before - 1);
        QCOMPARE(f.k->Zoom(), before - 1);
    }

    void dragAChordFortyPixelsMovesIt240TicksAtZoom6() {
        Fixture f(RollSong());
        QCOMPARE(f.k->UpDn->value(), 6);
        f.k->RolkaBoxMouseDown(80, kChordBand, Qt::LeftButton, Qt::NoModifier);
        f.k->RolkaBoxMouseMove(100);
        f.k->RolkaBoxMouseUp(120);
        QCOMPARE(f.TicksOf(kMetaSequencer), (std::vector<int64_t>{720}));
        // Zoom 2 and a press 10 pixels after it still picks it up (32 pixels reach).
        f.k->UpDn->setValue(2);
        f.k->RolkaBoxMouseDown(370, kChordBand, Qt::LeftButton, Qt::NoModifier);
        f.k->RolkaBoxMouseUp(380);
        QCOMPARE(f.TicksOf(kMetaSequencer), (std::vector<int64_t>{740}));
    }

    void pressesAfterTheReachPickNothing() {
        Fixture f(RollSong());
        f.k->RolkaBoxMouseDown(80 + 33, kChordBand, Qt::LeftButton, Qt::NoModifier);
        f.k->RolkaBoxMouseUp(200);
        QCOMPARE(f.TicksOf(kMetaSequencer), (std::vector<int64_t>{480}));
    }

    void rightClicksOnEmptyBandsCreateChordAndLineBreak() {
        Fixture f(RollSong());
        f.k->RolkaBoxMouseDown(300, kChordBand, Qt::RightButton, Qt::NoModifier);
        f.k->RolkaBoxMouseUp(300);
        QCOMPARE(f.TicksOf(kMetaSequencer), (std::vector<int64_t>{480, 1800}));
        f.k->RolkaBoxMouseDown(400, kLyricBand, Qt::RightButton, Qt::NoModifier);
        f.k->RolkaBoxMouseUp(400);
        QCOMPARE(f.TicksOf(kMetaLyric), (std::vector<int64_t>{384, 480, 2400}));
        QCOMPARE(f.k->Index.Lyrics().back().text, std::string("\r"));
        QVERIFY(!f.w->Doc->Song->HasSnapshot());  // mouse edits take no snapshot
    }

    void shiftClickDeletesTheLyricUnderTheMouse() {
        Fixture f(RollSong());
        f.k->RolkaBoxMouseDown(66, kLyricBand, Qt::LeftButton, Qt::ShiftModifier);  // tick 396
        f.k->RolkaBoxMouseUp(66);
        QCOMPARE(f.TicksOf(kMetaLyric), (std::vector<int64_t>{480}));
        QCOMPARE(f.k->Index.Lyrics().size(), std::size_t{1});
    }

    void rightClickOnASyllableOpensTheTextEditor() {
        Fixture f(RollSong());
        int shown = -1;
        TOnDialog<ui::TEditTekstDlg> text([&](ui::TEditTekstDlg& d) { shown = d.Index; });
        f.k->RolkaBoxMouseDown(66, kLyricBand, Qt::RightButton, Qt::NoModifier);  // tick 396: the lyric at 384
        f.k->RolkaBoxMouseUp(66);
        QTRY_VERIFY(text.Seen());
        QCOMPARE(f.w->Doc->Song->Events[static_cast<std::size_t>(shown)].Code(), kMetaLyric);
        QCOMPARE(f.TicksOf(kMetaLyric).size(), std::size_t{2});  // nothing written
    }

    // The header tags of a .kar stay text: only the syllables reach the lyric box.
    void karHeaderTagsAreNotSung() {
        Fixture f(KarWithTags());
        std::vector<std::string> sung;
        for (const auto& l : f.k->Index.Lyrics()) sung.push_back(l.text);
        QCOMPARE(sung, (std::vector<std::string>{"\rLa", "la"}));
        int tags = 0;
        for (const TEventTab& e : f.w->Doc->Song->Events)
            if (e.Code() == 0xFF01 && e.size() > 3 && e[3] == '@') ++tags;
        QCOMPARE(tags, 2);
    }

    void changesMadeElsewhereRefreshTheRoll() {
        Fixture f(RollSong());
        ui::TSongDocument& doc = *f.w->Doc;
        QCOMPARE(f.k->Index.Lyrics().front().tick, 384);
        // Another window moves the first lyric: the list keeps its length.
        doc.Edit(QStringLiteral("Move"), TEditGuard::StopFirst, [](TGMidi2& s) { s.MoveEvent(3, 48); });
        QCOMPARE(f.k->Index.Lyrics().front().tick, 432);
        // The roll picks it up where it is now (432 / zoom 6 = 72 pixels), not where it was.
        f.k->RolkaBoxMouseDown(72, kLyricBand, Qt::LeftButton, Qt::NoModifier);
        f.k->RolkaBoxMouseUp(72 + 8);
        QCOMPARE(f.TicksOf(kMetaLyric), (std::vector<int64_t>{480, 480}));
        // Another window rewrites a syllable in place: same length, same ticks.
        doc.Edit(QStringLiteral("Text"), TEditGuard::InPlace, [](TGMidi2& s) {
            for (TEventTab& e : s.Events)
                if (e.Code() == kMetaLyric && e[3] == 'L') e[3] = 'X';
        });
        QCOMPARE(QByteArray::fromStdString(f.k->Index.Lyrics().front().text), QByteArray("Xa"));
        const std::vector<TRollItem> items = f.k->Index.RollItems(*doc.Song, 0, 3840, f.k->ChanelCmb->currentIndex());
        QVERIFY(std::any_of(items.begin(), items.end(), [](const TRollItem& i) { return i.text == "Xa"; }));
    }

    // The page follows changes made elsewhere: a drag on the roll and a
    // deletion in the range chosen before write what they write on a page
    // that has just read the song.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        Fixture f(RollSong());
        ui::TSongDocument& doc = *f.w->Doc;
        TOutsideChange outside(doc, change, 0, OtherSong(RollSong()));
        outside.Prepare();
        const auto act = [&f] {
            f.k->RolkaBoxMouseDown(64, kLyricBand, Qt::LeftButton, Qt::NoModifier);  // the lyric at 384 to 432
            f.k->RolkaBoxMouseUp(64 + 8);
            f.k->UsunBtn->click();
        };
        f.k->OdTaktMsk->setText(QStringLiteral("002-02"));  // from tick 480
        outside.Make();
        QCOMPARE(f.w->DiffFromFreshRead(), QString());
        const QString from = f.k->OdTaktMsk->text(), thru = f.k->DoTaktMsk->text();
        QCOMPARE(from, QStringLiteral("002-02"));
        const auto before = Rows(doc.Song->Events);
        act();
        // At the other song's twice finer resolution the range holds neither lyric.
        QCOMPARE(f.TicksOf(kMetaLyric), change == QStringLiteral("another song") ? (std::vector<int64_t>{432, 480})
                                                                                 : (std::vector<int64_t>{432}));
        QCOMPARE(f.w->DiffFromFreshRead(), QString());
        const auto acted = Rows(doc.Song->Events);
        while (Rows(doc.Song->Events) != before) QVERIFY(doc.Undo());
        f.w->MainPage->setCurrentWidget(f.w->EvtTab);
        f.w->MainPage->setCurrentWidget(f.w->KarTab);
        f.k->OdTaktMsk->setText(from);
        f.k->DoTaktMsk->setText(thru);
        act();
        QCOMPARE(Rows(doc.Song->Events), acted);
    }

    void rangeBandSetsFromAndThruWithClicks() {
        Fixture f(RollSong());
        f.k->RolkaBoxMouseDown(128, kRangeBand, Qt::LeftButton, Qt::NoModifier);   // tick 768: bar 3
        f.k->RolkaBoxMouseDown(200, kRangeBand, Qt::RightButton, Qt::NoModifier);  // tick 1200: 004-01 + 48
        QCOMPARE(f.k->OdTaktMsk->text(), QStringLiteral("003-01"));
        QCOMPARE(f.k->DoTaktMsk->text(), QStringLiteral("004-01"));
        QCOMPARE(f.rig.Sounds, (QStringList{"PIKUP", "PIKDN"}));
    }

    // A range picked backwards is put in order, keeping both picks, and the
    // roll shades it.
    void aRangePickedBackwardsIsOrderedAndDrawn() {
        Fixture f(RollSong());
        f.k->RolkaBoxMouseDown(200, kRangeBand, Qt::RightButton, Qt::NoModifier);  // thru 004-01
        f.k->RolkaBoxMouseDown(260, kRangeBand, Qt::LeftButton, Qt::NoModifier);   // from 005-01, after thru
        QCOMPARE(f.k->OdTaktMsk->text(), QStringLiteral("004-01"));
        QCOMPARE(f.k->DoTaktMsk->text(), QStringLiteral("005-01"));
        const QImage& roll = f.k->RolkaBox->Image();
        const qreal ratio = roll.devicePixelRatio();
        const int y = static_cast<int>((f.k->RolkaBox->height() - 3) * ratio);
        const auto shaded = [&](int64_t tick) {
            const QColor c = roll.pixelColor(static_cast<int>(f.k->RolkaBox->XOf(tick) * ratio), y);
            return c.red() > c.blue() + 40;  // yellow over the grey
        };
        QVERIFY(shaded(1500));   // inside 004-01 .. 005-01 (ticks 1152 .. 1536)
        QVERIFY(!shaded(900));   // before
        QVERIFY(!shaded(1800));  // after
    }

    void anotherSongStartsTheRollAndTheRangeOver() {
        Fixture f(RollSong());
        f.k->RolkaBoxMouseDown(200, kRangeBand, Qt::RightButton, Qt::NoModifier);  // thru 004-01
        QCOMPARE(f.k->DoTaktMsk->text(), QStringLiteral("004-01"));
        f.k->SongPos->setValue(600);
        f.w->OpenRoutine(f.rig.WriteFile("other.mid", RollSong()));
        QCOMPARE(f.k->SongPos->value(), 0);
        QCOMPARE(f.k->OdTaktMsk->text(), QStringLiteral("002-01"));
        QCOMPARE(f.k->DoTaktMsk->text(), QStringLiteral("003-01"));
    }

    void metronomeFollowsTheReportedBeats() {
        Fixture f(RollSong());
        PlayerNotifies(*f.w->Doc, kNotifyPosition, 1 << 16 | 1);
        const auto beat = [&](int numerator) {
            PlayerNotifies(*f.w->Doc, kNotifyBeat, numerator);
            return f.w->MetronomLbl->text();
        };
        QCOMPARE(beat(4), QStringLiteral("001-02"));
        QCOMPARE(beat(3), QStringLiteral("001-03"));  // beat 2 shown, numerator 3
        QCOMPARE(beat(3), QStringLiteral("002-01"));
        PlayerNotifies(*f.w->Doc, kNotifyPosition, 5 << 16 | 4);  // 4 beats again, beat 4 shown
        QCOMPARE(beat(3), QStringLiteral("006-01"));
    }

    void rollFollowsPlaybackOnlyOnTheKaraokePage() {
        Fixture f(RollSong());
        PlayerNotifies(*f.w->Doc, kNotifyPosition, 2 << 16 | 1);
        QCOMPARE(f.k->SongPos->value(), 384);
        PlayerNotifies(*f.w->Doc, kNotifyBeatPower, 2);
        QCOMPARE(f.k->SongPos->value(), 480);
        PlayerNotifies(*f.w->Doc, kNotifyBeatPower, 3);  // an eighth: the quarter before it counts first
        QCOMPARE(f.k->SongPos->value(), 576);
        PlayerNotifies(*f.w->Doc, kNotifyBeatPower, 3);
        QCOMPARE(f.k->SongPos->value(), 624);
        f.w->MainPage->setCurrentWidget(f.w->EvtTab);
        PlayerNotifies(*f.w->Doc, kNotifyBeatPower, 3);
        QCOMPARE(f.k->SongPos->value(), 624);
        QVERIFY(f.k->RealTimeRecBtn->isEnabled());
        f.w->FastBtn->pressed();
        QVERIFY(!f.k->RealTimeRecBtn->isEnabled());
    }

    void lyricNotificationsMoveTheHighlight() {
        Fixture f(RollSong());
        PlayerNotifies(*f.w->Doc, kNotifyLyricCount, 0);
        PlayerNotifies(*f.w->Doc, kNotifyLyric, 0);
        QCOMPARE(f.k->CurrentLyric, 1);
        PlayerNotifies(*f.w->Doc, kNotifyLyricCount, 0);
        QCOMPARE(f.k->CurrentLyric, 0);
    }

    void scrollingHighlightsTheSyllableJustAhead() {
        Fixture f(RollSong());
        f.k->SongPos->setValue(283);
        QCOMPARE(f.k->CurrentLyric, -1);
        f.k->SongPos->setValue(284);  // 284 + 100 reaches the syllable at 384
        QCOMPARE(f.k->CurrentLyric, 0);
    }

    void quickInsertKeepsPolishLettersInTheSongCodePage() {
        Fixture f(RollSong());
        f.k->InsertMemo->setPlainText(QString::fromUtf8("Zażółć gęś-lą\njaźń"));
        f.k->OdTaktMsk->setText(QStringLiteral("005-01"));
        f.k->DoTaktMsk->setText(QStringLiteral("006-01"));
        f.k->WstawTxtBtn->click();
        const auto& lyrics = f.k->Index.Lyrics();
        QCOMPARE(lyrics.size(), std::size_t{6});
        QCOMPARE(lyrics[2].text, std::string("Za\xBF\xF3\xB3\xE6 "));  // Windows-1250 bytes
        QCOMPARE(lyrics[2].tick, int64_t{1536});
        QCOMPARE(lyrics[5].tick, int64_t{1920});
        // Back into text exactly as typed.
        f.k->SetMemoFromLyrics(f.w->Doc->Song->LyricText());
        QCOMPARE(f.k->InsertMemo->toPlainText(), QString::fromUtf8("Lala\nZażółć gęślą\njaźń"));
    }

    // In a song whose lines begin with their break, a line typed in starts a
    // line of its own too, instead of running on after the song's last one.
    void quickInsertStartsALineInASongOfLeadingBreaks() {
        Fixture f(Smf(0, 1, 96,
                      {Cat({{0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                            {0x83, 0x00, 0xFF, 0x05, 0x03, 0x0D, 'L', 'a'},
                            {0x60, 0xFF, 0x05, 0x02, 'l', 'a'},
                            {0x9A, 0x00, 0xB0, 0x07, 0x64},
                            kEnd})}));
        f.k->InsertMemo->setPlainText(QStringLiteral("Ma-ry"));
        f.k->OdTaktMsk->setText(QStringLiteral("005-01"));
        f.k->DoTaktMsk->setText(QStringLiteral("006-01"));
        f.k->WstawTxtBtn->click();
        std::vector<std::string> sung;
        for (const auto& l : f.k->Index.Lyrics()) sung.push_back(l.text);
        QCOMPARE(sung, (std::vector<std::string>{"\rLa", "la", "\rMa", "ry"}));
    }

    void charactersTheCodePageLacksAreRefused() {
        Fixture f(RollSong());
        const auto before = f.w->Doc->Song->Events;
        f.k->InsertMemo->setPlainText(QString::fromUtf8("Żółw €"));
        f.w->CodePageMnuClick(28592);  // ISO-8859-2 has the Polish letters but no euro sign
        f.k->WstawTxtBtn->click();
        QVERIFY(f.rig.Messages.back().Text.endsWith(QString::fromUtf8(": €")));
        QVERIFY(f.w->Doc->Song->Events == before);
        f.w->CodePageMnuClick(1250);
        f.k->WstawTxtBtn->click();
        QCOMPARE(f.k->Index.Lyrics().size(), std::size_t{4});
    }

    void tooManySyllablesForTheRangeChangeNothing() {
        Fixture f(RollSong());
        const auto before = f.w->Doc->Song->Events;
        f.k->InsertMemo->setPlainText(QStringLiteral("a b c"));
        f.k->OdTaktMsk->setText(QStringLiteral("002-01"));
        f.k->DoTaktMsk->setText(QStringLiteral("002-01"));
        f.k->WstawTxtBtn->click();
        QCOMPARE(f.rig.Messages.back().Text, QStringLiteral("More syllables than the space."));
        QVERIFY(f.w->Doc->Song->Events == before);
    }

    void copyShiftDeleteWithUndo() {
        Fixture f(RollSong());
        const auto original = f.w->Doc->Song->Events;
        f.k->OdTaktMsk->setText(QStringLiteral("002-01"));
        f.k->DoTaktMsk->setText(QStringLiteral("003-01"));
        f.AnswerDialog([](ui::TMiniDaneDlg* d) { d->CelTaktMsk->setText(QStringLiteral("004-01")); });
        f.k->CopyBtn->click();
        QCOMPARE(f.rig.Messages.back().Text, QStringLiteral("Target bar is 004-01, to continue?"));
        QCOMPARE(f.TicksOf(kMetaLyric), (std::vector<int64_t>{384, 480, 1152, 1248}));
        QVERIFY(f.k->CofnijBtn->isEnabled());
        f.k->CofnijBtn->click();
        QVERIFY(f.w->Doc->Song->Events == original);
        QVERIFY(!f.k->CofnijBtn->isEnabled());

        f.AnswerDialog([](ui::TMiniDaneDlg* d) { d->UpDn->setValue(-500); });
        f.k->SChordBtn->click();
        QCOMPARE(f.rig.Messages.back().Text, QStringLiteral("Shift by -500 units, to continue?"));
        QCOMPARE(f.TicksOf(kMetaSequencer), (std::vector<int64_t>{0}));  // stops at the start
        f.k->CofnijBtn->click();
        QVERIFY(f.w->Doc->Song->Events == original);

        f.k->UsunBtn->click();
        QCOMPARE(f.TicksOf(kMetaLyric), (std::vector<int64_t>{}));
        f.rig.Answers = {QMessageBox::No};
        f.AnswerDialog([](ui::TMiniDaneDlg*) {});
        f.k->CopyBtn->click();
        QCOMPARE(f.rig.Messages.back().Text, QStringLiteral("No data to copy."));
        f.k->CofnijBtn->click();
        QVERIFY(f.w->Doc->Song->Events == original);
    }

    // After Edit -> Undo back to the start the page's own Undo would bring an
    // undone deletion back as a new step: it is offered only right after the
    // page's own change.
    void theToolsUndoOnlyRightAfterItsOwnChange() {
        Fixture f(RollSong());
        const auto original = f.w->Doc->Song->Events;
        f.k->OdTaktMsk->setText(QStringLiteral("001-01"));
        f.k->DoTaktMsk->setText(QStringLiteral("020-01"));
        f.k->UsunBtn->click();
        QCOMPARE(f.TicksOf(kMetaLyric), (std::vector<int64_t>{}));
        QVERIFY(f.k->CofnijBtn->isEnabled());
        QVERIFY(f.w->Doc->Undo());
        QVERIFY(f.w->Doc->Song->Events == original);
        QVERIFY(!f.k->CofnijBtn->isEnabled());
        f.k->CofnijBtnClick();
        QVERIFY(f.w->Doc->Song->Events == original);
        QVERIFY(!f.w->Doc->Editor().History().CanUndo());
        QCOMPARE(f.k->DiffFromFreshRead(), QString());
        // Redone, the song is at another revision: still Edit -> Undo's to take back.
        QVERIFY(f.w->Doc->Redo());
        QVERIFY(!f.k->CofnijBtn->isEnabled());
        QCOMPARE(f.k->DiffFromFreshRead(), QString());
        // The event list follows as well.
        f.w->MainPage->setCurrentWidget(f.w->EvtTab);
        QVERIFY(f.w->Doc->Undo());
        QCOMPARE(f.w->DiffFromFreshRead(), QString());
    }

    // A singer's whole round: words typed and divided, tapped in while the
    // song plays, two syllables dragged, a shift undone, saved and read back.
    void tappedLyricsSurviveSavingAndReopening() {
        // Four bars of quarter notes on channel 1 at 120 beats a minute, no lyrics.
        Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
        for (int i = 0; i < 16; ++i) track = Cat({track, {0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3C, 0x00}});
        Fixture f(Smf(0, 1, 96, {Cat({track, kEnd})}));
        f.w->Doc->Player().OpenOutput("Recorder");
        f.k->LangCmb->setCurrentText(QStringLiteral("polski"));
        f.k->InsertMemo->setPlainText(QString::fromUtf8("Pałac księżyca"));
        f.k->PodzielBtn->click();
        const QString divided = f.k->InsertMemo->toPlainText();
        QCOMPARE(divided, QString::fromUtf8("Pa-łac księ-ży-ca"));
        f.w->PlayImg->click();
        QTRY_VERIFY(f.k->RealTimeRecBtn->isEnabled());
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(120);
            f.k->RealTimeRecBtn->click();
        }
        QTRY_COMPARE(f.w->Doc->Player().PlayState(), 0);
        QCOMPARE(f.k->Index.Lyrics().size(), std::size_t{5});
        const auto ticks = f.TicksOf(kMetaLyric);
        for (std::size_t i = 1; i < ticks.size(); ++i) QVERIFY(ticks[i] >= ticks[i - 1]);
        // Drag the last two syllables one beat (16 pixels at zoom 6) later each.
        f.k->SongPos->setValue(0);
        for (int n : {4, 3}) {
            const int x = static_cast<int>(f.k->Index.Lyrics()[static_cast<std::size_t>(n)].tick / 6);
            f.k->RolkaBoxMouseDown(x, kLyricBand, Qt::LeftButton, Qt::NoModifier);
            f.k->RolkaBoxMouseUp(x + 16);
        }
        const auto placed = f.w->Doc->Song->Events;
        // A shift of the whole text, taken back.
        f.k->OdTaktMsk->setText(QStringLiteral("001-01"));
        f.k->DoTaktMsk->setText(QStringLiteral("020-01"));
        f.AnswerDialog([](ui::TMiniDaneDlg* d) { d->UpDn->setValue(96); });
        f.k->ShiftBtn->click();
        QVERIFY(!(f.w->Doc->Song->Events == placed));
        f.k->CofnijBtn->click();
        QVERIFY(f.w->Doc->Song->Events == placed);
        f.rig.NextSaveFile = f.rig.Dir.filePath("sung.mid");
        f.w->ZapiszJakoMnu->trigger();
        const std::string lyrics = f.w->Doc->Song->LyricText();
        f.w->OpenRoutine(f.rig.NextSaveFile);
        QCOMPARE(f.w->Doc->Song->LyricText(), lyrics);
        QCOMPARE(QString::fromStdString(DecodeText(lyrics, TCodePage::Windows1250)),
                 QString::fromUtf8("Pałac księżyca\r"));
    }

    void divideSplitsEveryLineWithTheChosenLanguage() {
        Fixture f(RollSong());
        f.k->LangCmb->setCurrentText(QStringLiteral("polski"));
        f.k->InsertMemo->setPlainText(QString::fromUtf8("  Kocham cię bardzo  \n\n"));
        f.k->PodzielBtn->click();
        QCOMPARE(f.k->InsertMemo->toPlainText(), QString::fromUtf8("Ko-cham cię bar-dzo"));
    }
};

QTEST_MAIN(TestKaraoke)
#include "tst_Karaoke.moc"
