// The change of octave on a song with notes across the keyboard on channel 1
// and one note on channel 2: the rule and the exception, a set refused for
// leaving the keyboard, Apply without a shift, the dialog's Undo, the bars
// and the texts.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "KonsolaFrm.h"
#include "OctavaForm.h"
#include "OutsideChange.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

const std::vector<int> kKeys{30, 47, 48, 60, 72, 73, 110};

// PPQN 96: on channel 1 each key of kKeys in turn for 16 ticks, then note
// 60 on channel 2.
Bytes OctaveSong() {
    Bytes track;
    for (int k : kKeys) {
        const auto key = static_cast<uint8_t>(k);
        track = Cat({track, {0x00, 0x90, key, 0x64}, {0x10, 0x90, key, 0x00}});
    }
    return Smf(0, 1, 96, {Cat({track, {0x00, 0x91, 0x3C, 0x50}, {0x10, 0x91, 0x3C, 0x00}, kEnd})});
}

int SpanOf(const std::vector<int>& keys) {
    const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
    return *hi * 256 + *lo;
}

struct Fixture {
    TUiRig rig;
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    std::unique_ptr<TOctavaDlg> dlg;
    Fixture() {
        doc.ApplyLanguage(2000);
        const Bytes song = OctaveSong();
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "octave.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        dlg = std::make_unique<TOctavaDlg>(&doc);
    }
    // Keys of the note ons and of their note offs on `channel`, in list order;
    // every note of channel 1 has both.
    std::vector<int> Keys(int channel, int velocity) const {
        std::vector<int> r;
        for (const TEventTab& e : doc.Song->Events)
            if (e.Code() == 0x90 + channel && (e.Get(3) > 0) == (velocity > 0)) r.push_back(e.Get(2));
        return r;
    }
    void Open(int channel, int span) {
        dlg->Channel = channel;
        dlg->Span = span;
        dlg->show();
    }
    void Set(bool rule, int from, int thru, int octaves) {
        dlg->RegulaChck->setChecked(rule);
        dlg->NiskieBar->setValue(from);
        dlg->WysokieBar->setValue(thru);
        dlg->OctUpDn->setValue(octaves);
    }
};

}  // namespace

class TestOctavaForm : public QObject {
    Q_OBJECT
private slots:
    void showsTheChannelsSpan() {
        Fixture f;
        f.Open(0, 72 * 256 + 48);
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Change of octave, channel: 1"));
        QCOMPARE(f.dlg->TrybBox->title(), QStringLiteral("Change octave only for notes"));
        QVERIFY(f.dlg->RegulaChck->isChecked());
        QCOMPARE(f.dlg->RegulaChck->text(), QStringLiteral("Rule/Exception"));
        QCOMPARE(f.dlg->findChild<QLabel*>("Label1")->text(), QStringLiteral("from:"));
        QCOMPARE(f.dlg->findChild<QLabel*>("Label2")->text(), QStringLiteral("thru:"));
        QCOMPARE(f.dlg->NiskieBar->value(), 48);
        QCOMPARE(f.dlg->WysokieBar->value(), 72);
        QCOMPARE(f.dlg->NiskieLbl->text(), QStringLiteral("[48] C2"));
        QCOMPARE(f.dlg->WysokieLbl->text(), QStringLiteral("[72] C4"));
        for (TSpanBar* bar : {f.dlg->NiskieBar, f.dlg->WysokieBar})
            QCOMPARE((std::pair{bar->SelStart(), bar->SelEnd()}), (std::pair{48, 72}));
        QCOMPARE(f.dlg->OctLbl->text(), QStringLiteral("0"));
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        QCOMPARE(f.dlg->ZastosujBtn->text(), QStringLiteral("Apply"));
        QCOMPARE(f.dlg->AnulujBtn->text(), QStringLiteral("Cancel"));
        QCOMPARE(f.dlg->CofnijBtn->text(), QStringLiteral("Undo"));
        f.dlg->RegulaChck->setChecked(false);
        QCOMPARE(f.dlg->TrybBox->title(), QStringLiteral("Change octave for all notes except the"));
        f.dlg->OctUpDn->setValue(-2);
        QCOMPARE(f.dlg->OctLbl->text(), QStringLiteral("-2"));
        QCOMPARE(f.dlg->Shift, -24);
    }

    // A channel without notes (or a span out of range) offers every key and
    // marks none.
    void emptySpanOffersEveryKey_data() {
        QTest::addColumn<int>("span");
        QTest::newRow("no notes") << 0 * 256 + 127;
        QTest::newRow("out of range") << -1;
    }
    void emptySpanOffersEveryKey() {
        QFETCH(int, span);
        Fixture f;
        f.Open(3, span);
        QCOMPARE(f.dlg->NiskieBar->value(), 0);
        QCOMPARE(f.dlg->WysokieBar->value(), 127);
        QCOMPARE(f.dlg->WysokieLbl->text(), QStringLiteral("[127] G8"));
        QVERIFY(f.dlg->NiskieBar->SelStart() > f.dlg->NiskieBar->SelEnd());
    }

    // "thru" below "from" pulls "from" along; "from" above "thru" pushes it.
    void barsKeepTheirOrder_data() {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("thru");
        QTest::addColumn<QString>("fromLabel");
        QTest::addColumn<QString>("thruLabel");
        QTest::newRow("thru pulls") << "WysokieBar" << 40 << 40 << 40 << "[40] E1"
                                    << "[40] E1";
        QTest::newRow("from pushes") << "NiskieBar" << 100 << 100 << 100 << "[100] E6"
                                     << "[100] E6";
        QTest::newRow("inside") << "NiskieBar" << 50 << 50 << 72 << "[50] D2"
                                << "[72] C4";
    }
    void barsKeepTheirOrder() {
        QFETCH(QString, moved);
        QFETCH(int, to);
        QFETCH(int, from);
        QFETCH(int, thru);
        QFETCH(QString, fromLabel);
        QFETCH(QString, thruLabel);
        Fixture f;
        f.Open(0, 72 * 256 + 48);
        f.dlg->findChild<TSpanBar*>(moved)->setValue(to);
        QCOMPARE(f.dlg->NiskieBar->value(), from);
        QCOMPARE(f.dlg->WysokieBar->value(), thru);
        QCOMPARE(f.dlg->NiskieLbl->text(), fromLabel);
        QCOMPARE(f.dlg->WysokieLbl->text(), thruLabel);
    }

    // Apply moves channel 1 as one undo step with a snapshot, hands back the
    // new span and leaves channel 2 alone; a set that would leave the keyboard
    // is refused and logged while the other set still moves.
    void applyMovesTheNotes_data() {
        QTest::addColumn<bool>("rule");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("thru");
        QTest::addColumn<int>("octaves");
        QTest::addColumn<std::vector<int>>("keys");
        QTest::addColumn<bool>("refused");
        using K = std::vector<int>;
        QTest::newRow("rule +12") << true << 48 << 72 << 1 << K{30, 47, 60, 72, 84, 73, 110} << false;
        QTest::newRow("rule -24") << true << 48 << 72 << -2 << K{30, 47, 24, 36, 48, 73, 110} << false;
        QTest::newRow("exception -12") << false << 48 << 72 << -1 << K{18, 35, 48, 60, 72, 61, 98} << false;
        QTest::newRow("exception +24, 110 refused") << false << 48 << 72 << 2 << K{54, 71, 48, 60, 72, 73, 110} << true;
        QTest::newRow("exception +12") << false << 48 << 72 << 1 << K{42, 59, 48, 60, 72, 85, 122} << false;
        // 60 goes to 36, below the range: the low keys must have gone first.
        QTest::newRow("exception -24, narrow range")
            << false << 48 << 50 << -2 << K{6, 23, 48, 36, 48, 49, 86} << false;
        // 47 goes to 59, above the range: the high keys must have gone first.
        QTest::newRow("exception +12, narrow range")
            << false << 48 << 50 << 1 << K{42, 59, 48, 72, 84, 85, 122} << false;
    }
    void applyMovesTheNotes() {
        QFETCH(bool, rule);
        QFETCH(int, from);
        QFETCH(int, thru);
        QFETCH(int, octaves);
        QFETCH(std::vector<int>, keys);
        QFETCH(bool, refused);
        Fixture f;
        const auto before = Rows(f.doc.Song->Events);
        const std::size_t steps = f.doc.Editor().History().UndoSteps();
        const std::size_t logged = f.doc.Song->Log.size();
        f.Open(0, SpanOf(kKeys));
        f.Set(rule, from, thru, octaves);
        QTest::mouseClick(f.dlg->ZastosujBtn, Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
        QCOMPARE(f.Keys(0, 100), keys);
        QCOMPARE(f.Keys(0, 0), keys);
        QCOMPARE(f.Keys(1, 80), std::vector<int>{60});
        QCOMPARE(f.dlg->Span, SpanOf(keys));
        QVERIFY(f.doc.Song->HasSnapshot());
        const std::string refusal =
            f.doc.Song->Message(kMsgTransposeRefusedSection, {f.doc.Song->SectionName(-1), int64_t{1}});
        const auto& log = f.doc.Song->Log;
        QCOMPARE(std::find(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end(), refusal) != log.end(),
                 refused);
        QCOMPARE(f.doc.Editor().History().UndoSteps(), steps + 1);
        QVERIFY(f.doc.Undo());
        QCOMPARE(Rows(f.doc.Song->Events), before);
    }

    // No shift: Cancel, no change, no snapshot, no step.
    // Apply stops playback; the caller's bar field keeps the bar that was
    // playing, and the caller's Play starts there again.
    void applyWhilePlayingKeepsTheCallersBar() {
        Fixture f;
        f.doc.OpenDataFiles();
        const Bytes song = SlowBarsSong();
        f.doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "bars.mid"); });
        TKonsolaDlg console(&f.doc, nullptr);
        auto* dlg = new TOctavaDlg(&f.doc, &console);
        dlg->Channel = 0;
        dlg->Span = 60 * 256 + 60;
        dlg->show();
        dlg->RegulaChck->setChecked(true);
        dlg->NiskieBar->setValue(0);
        dlg->WysokieBar->setValue(127);
        dlg->OctUpDn->setValue(1);
        QVERIFY(PlayingFromBar(f.doc, 7));
        QTest::mouseClick(dlg->ZastosujBtn, Qt::LeftButton);
        QCOMPARE(f.doc.Player().PlayState(), 0);
        QCOMPARE(f.Keys(0, 100).front(), 72);
        QCOMPARE(console.TaktEdit->text(), QStringLiteral("7"));
        QSignalSpy restarted(&f.doc.Player(), &TPlayerBridge::Restarted);
        console.PlayBtn->click();
        QTRY_VERIFY(!restarted.isEmpty());
        QCOMPARE(restarted.front().front().toInt(), 7);
    }

    void applyWithoutShiftChangesNothing_data() {
        QTest::addColumn<bool>("rule");
        QTest::newRow("rule") << true;
        QTest::newRow("exception") << false;
    }
    void applyWithoutShiftChangesNothing() {
        QFETCH(bool, rule);
        Fixture f;
        const auto before = Rows(f.doc.Song->Events);
        const std::size_t steps = f.doc.Editor().History().UndoSteps();
        f.Open(0, SpanOf(kKeys));
        f.Set(rule, 48, 72, 0);
        QTest::mouseClick(f.dlg->ZastosujBtn, Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
        QVERIFY(!f.dlg->isVisible());
        QCOMPARE(Rows(f.doc.Song->Events), before);
        QVERIFY(!f.doc.Song->HasSnapshot());
        QCOMPARE(f.doc.Editor().History().UndoSteps(), steps);
    }

    // The dialog's Undo puts the song back as it was before the last Apply.
    void undoRestoresTheSong() {
        Fixture f;
        const auto before = Rows(f.doc.Song->Events);
        f.Open(0, SpanOf(kKeys));
        f.Set(false, 48, 72, -1);
        QTest::mouseClick(f.dlg->ZastosujBtn, Qt::LeftButton);
        QVERIFY(Rows(f.doc.Song->Events) != before);
        f.Open(0, f.dlg->Span);
        QVERIFY(f.dlg->CofnijBtn->isEnabled());
        QTest::mouseClick(f.dlg->CofnijBtn, Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
        QCOMPARE(Rows(f.doc.Song->Events), before);
        QCOMPARE(f.dlg->Span, SpanOf(kKeys));
        QVERIFY(!f.doc.Song->HasSnapshot());
        // The restore is a step of its own: Edit -> Undo returns to the change.
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.Keys(0, 100), (std::vector<int>{18, 35, 48, 60, 72, 61, 98}));
    }

    // A channel out of range moves nothing and shows a number.
    void channelOutOfRange() {
        Fixture f;
        const auto before = Rows(f.doc.Song->Events);
        f.Open(40, SpanOf(kKeys));
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Change of octave, channel: 41"));
        f.Set(true, 0, 127, 1);
        QTest::mouseClick(f.dlg->ZastosujBtn, Qt::LeftButton);
        QCOMPARE(Rows(f.doc.Song->Events), before);
    }

    // A change made elsewhere while the dialog is open: the span follows, and
    // Apply moves what a dialog opened afresh with the same shift moves.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        Fixture f;
        TOutsideChange outside(f.doc, change, 0, OtherSong(OctaveSong()));
        outside.Prepare();
        f.Open(0, NoteRangeWord(*f.doc.Song, 0));
        f.dlg->OctUpDn->setValue(1);
        outside.Make();
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        f.dlg->ZastosujBtnClick();
        const auto applied = Rows(f.doc.Song->Events);
        QVERIFY(f.doc.Undo());
        TOctavaDlg fresh(&f.doc);
        fresh.Channel = 0;
        fresh.Span = NoteRangeWord(*f.doc.Song, 0);
        fresh.show();
        fresh.OctUpDn->setValue(1);
        fresh.ZastosujBtnClick();
        QCOMPARE(Rows(f.doc.Song->Events), applied);
    }
};

QTEST_MAIN(TestOctavaForm)
#include "tst_OctavaForm.moc"
