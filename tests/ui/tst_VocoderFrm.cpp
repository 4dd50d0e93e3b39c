// The vocal harmony creator on a small song: what it shows of the vocal
// channel, the pause threshold, legato, modulation removal and its undo, the
// chord sources, chord events with the question about the old ones, chords
// as notes into a free channel, and the multi-editor's chord button.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "MultiEditFrm.h"
#include "OutsideChange.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"
#include "VocoderFrm.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// PPQN 96. Channel 1 (the vocal): bank 5/1, program 25, an upward bend, channel
// pressure 64 and modulation before its first note; key 60 over 0..48, key 62
// over 144..192; a program change at 96 after the first note. Channel 2: C
// major over the first two beats, G major over the next two. Channel 4: a
// drum bank with one note. Channel 10: a bass drum.
Bytes VocalSong() {
    return Smf(0, 1, 96, {Cat({{0x00, 0xB0, 0x00, 0x05}, {0x00, 0xB0, 0x20, 0x01}, {0x00, 0xC0, 0x18},
                               {0x00, 0xE0, 0x00, 0x50}, {0x00, 0xD0, 0x40},       {0x00, 0xB0, 0x01, 0x10},
                               {0x00, 0xB3, 0x00, 0x78}, {0x00, 0xC3, 0x00},       {0x00, 0x90, 0x3C, 0x64},
                               {0x00, 0x91, 0x3C, 0x64}, {0x00, 0x91, 0x40, 0x64}, {0x00, 0x91, 0x43, 0x64},
                               {0x00, 0x93, 0x30, 0x64}, {0x00, 0x99, 0x24, 0x64}, {0x30, 0x90, 0x3C, 0x00},
                               {0x00, 0x93, 0x30, 0x00}, {0x00, 0x99, 0x24, 0x00}, {0x30, 0xC0, 0x30},
                               {0x30, 0x90, 0x3E, 0x64}, {0x30, 0x90, 0x3E, 0x00}, {0x00, 0x91, 0x3C, 0x00},
                               {0x00, 0x91, 0x40, 0x00}, {0x00, 0x91, 0x43, 0x00}, {0x00, 0x91, 0x43, 0x64},
                               {0x00, 0x91, 0x47, 0x64}, {0x00, 0x91, 0x4A, 0x64}, {0x81, 0x40, 0x91, 0x43, 0x00},
                               {0x00, 0x91, 0x47, 0x00}, {0x00, 0x91, 0x4A, 0x00}, kEnd})});
}

// Members are built in the order listed and destroyed in reverse, so the dialog goes before the
// document it points to, and the document goes before the rig.
struct Fixture {
    TUiRig rig;
    // The raw pointer stays usable for the test only while the document it is handed to below owns
    // the object.
    TFakeDevices* devices = new TFakeDevices;
    TSongDocument doc{TUiRig::DataFolder(), std::unique_ptr<TMidiDevices>(devices)};
    std::unique_ptr<TVocoderDlg> dlg;
    std::vector<std::vector<int32_t>> original;
    // Language base 2000 gives the texts the tests compare against (Tx(2000, …));
    // theTextsFollowTheLanguage passes 4000 to get the other set.
    explicit Fixture(int languageBase = 2000) {
        doc.ApplyLanguage(languageBase);
        doc.OpenDataFiles();
        const Bytes song = VocalSong();
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "vocal.mid"); });
        // Every test reads the song through this fixture, so a song that fails to load stops the
        // whole run rather than failing each test on a null song.
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        // Snapshot of the loaded song, so later checks can prove that Undo brings back exactly
        // these records.
        original = Rows(doc.Song->Events);
        dlg = std::make_unique<TVocoderDlg>(&doc);
        dlg->show();
    }
    // Playback is stopped before the members are torn down, so nothing keeps playing while the
    // dialog and document go away.
    ~Fixture() { doc.StopPlayback(); }
    // Counts the steps in the document's own history, which can differ from what the dialog's Undo
    // button offers.
    std::size_t Steps() { return doc.Editor().History().UndoSteps(); }
    // Absolute tick of every record, in list order.
    std::vector<int64_t> Ticks() const {
        std::vector<int64_t> t;
        int64_t now = 0;
        // e[0] is the record's delta, so the running sum is its absolute tick; the vector lines up
        // index for index with Events.
        for (const TEventTab& e : doc.Song->Events) t.push_back(now += e[0]);
        return t;
    }
    // Tick of the note off that ends the channel's note on `key` starting at `on`.
    int64_t NoteEnd(int channel, int key, int64_t on) const {
        // The ticks are computed once up front so the loop can look up each record's absolute time
        // by index.
        const auto ticks = Ticks();
        bool open = false;
        for (std::size_t i = 0; i < doc.Song->Events.size(); ++i) {
            const TEventTab& e = doc.Song->Events[i];
            // Only note-on and note-off records take part; the low nibble is the channel and e[2]
            // is the key.
            if ((e.Code() & 0xF0) != 0x90 && (e.Code() & 0xF0) != 0x80) continue;
            if ((e.Code() & 0x0F) != channel || e[2] != key) continue;
            // A note-on with velocity 0 counts as a note off, which matches how the test song ends
            // its notes.
            const bool isOn = (e.Code() & 0xF0) == 0x90 && e[3] > 0;
            // Only the on that starts exactly at `on` opens the search, and the first off for the
            // same key after it is the answer; -1 means no such on, or no off after it.
            if (isOn && ticks[i] == on)
                open = true;
            else if (!isOn && open)
                return ticks[i];
        }
        return -1;
    }
    // (tick, root) of every chord event.
    QList<QPair<int64_t, int>> Chords() const {
        const auto ticks = Ticks();
        QList<QPair<int64_t, int>> r;
        for (std::size_t i = 0; i < doc.Song->Events.size(); ++i)
            if (IsChordRecord(doc.Song->Events[i])) r.append({ticks[i], doc.Song->Events[i].Get(8)});
        return r;
    }
    int Count(int channel, int status) const {
        int n = 0;
        for (const TEventTab& e : doc.Song->Events)
            if (e.Code() >= 0x80 && e.Code() <= 0xEF && (e.Code() & 0x0F) == channel && (e.Code() & 0xF0) == status &&
                (status != 0x90 || e[3] > 0))
                ++n;
        return n;
    }
    // Index 0 is channel 1, so ChBtn(9) is the drum channel 10.
    QToolButton* ChBtn(int c) { return dlg->ChBtn[static_cast<std::size_t>(c)]; }
    void ChordalPage() { dlg->PageControl->setCurrentWidget(dlg->ChordalTab); }
    void Source(int index) {
        dlg->ZrodloAkdCmb->setCurrentIndex(index);
        // The change handler runs right after the index is set, so the chord count and the channel
        // buttons are up to date before the test checks them.
        dlg->ZrodloAkdCmbChange();
    }
};

}  // namespace

class TestVocoderFrm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SonaroInitResources(); }

    void theVocalChannelIsAnalysed() {
        Fixture f;
        // Index 0 of the channel combo is channel 1, the vocal channel of the test song.
        QCOMPARE(f.dlg->ChanelVCmb->currentText(), QStringLiteral("Channel 01"));
        // The bend of 0x50 in the high byte is +2048; the minimum stays 0.
        QCOMPARE(f.dlg->PBWLbl->text(), QStringLiteral("min: 0, max: 2048"));
        // Channel 1 holds two notes: key 60 and key 62.
        QCOMPARE(f.dlg->IleNutLbl->text(), QStringLiteral("2"));
        // The channel pressure of 64 set before the first note is the highest value on the
        // channel.
        QCOMPARE(f.dlg->CAFlbl->text(), QStringLiteral("max: 64"));
        QCOMPARE(f.dlg->PAFlbl->text(), QStringLiteral("max: 0"));
        QCOMPARE(f.dlg->CCmodLbl->text(), QStringLiteral("present"));
        QVERIFY(f.dlg->WykCCusunBtn->isEnabled());
        // The voice before the first note, not the program change after it.
        QVERIFY2(f.dlg->ChanelBtn->toolTip().endsWith(QStringLiteral("5-1-25")),
                 qPrintable(f.dlg->ChanelBtn->toolTip()));

        // Index 1 is channel 2, which has six notes (two triads) and no bend, pressure or
        // modulation, so the remove button turns off.
        f.dlg->ChanelVCmb->setCurrentIndex(1);
        QCOMPARE(f.dlg->PBWLbl->text(), QStringLiteral("min: 0, max: 0"));
        QCOMPARE(f.dlg->IleNutLbl->text(), QStringLiteral("6"));
        QCOMPARE(f.dlg->CCmodLbl->text(), QStringLiteral("absence"));
        QVERIFY(!f.dlg->WykCCusunBtn->isEnabled());
    }

    // After touch events of value 0 are still there to remove: the button
    // follows the events, not their values.
    void afterTouchOfZeroCanBeRemoved_data() {
        QTest::addColumn<Bytes>("event");
        QTest::newRow("channel after touch 0") << Bytes{0x00, 0xD1, 0x00};
        QTest::newRow("poly after touch 0") << Bytes{0x00, 0xA1, 0x3C, 0x00};
    }
    void afterTouchOfZeroCanBeRemoved() {
        QFETCH(Bytes, event);
        Fixture f;
        // A one-track song where the only controller-like record is the zero after touch, in front
        // of a single note on channel 2.
        const Bytes song = Smf(0, 1, 96, {Cat({event, {0x00, 0x91, 0x3C, 0x64}, {0x60, 0x91, 0x3C, 0x00}, kEnd})});
        f.doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "touch.mid"); });
        f.dlg->ChanelVCmb->setCurrentIndex(1);
        // QTRY_COMPARE retries, so the label has time to follow the replaced song before the
        // remaining checks read it.
        QTRY_COMPARE(f.dlg->CAFlbl->text(), QStringLiteral("max: 0"));
        QCOMPARE(f.dlg->PAFlbl->text(), QStringLiteral("max: 0"));
        QCOMPARE(f.dlg->CCmodLbl->text(), QStringLiteral("absence"));
        QVERIFY(f.dlg->WykCCusunBtn->isEnabled());
        QTest::mouseClick(f.dlg->WykCCusunBtn, Qt::LeftButton);
        // event[1] is the status byte; masking off the channel gives the kind of record, which
        // must be gone from channel 2.
        QCOMPARE(f.Count(1, event[1] & 0xF0), 0);
        QVERIFY(!f.dlg->WykCCusunBtn->isEnabled());
    }

    void thePauseThresholdFollowsTheCounters_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<QString>("hint");
        // With PPQN 96, value 3 is a quarter (96 ticks); times multiplier 2 gives 192. Value 1 is
        // a sixteenth (24), and value 5 is a whole note (384), times 10 gives 3840.
        QTest::newRow("defaults: two quarters") << 3 << 2 << QStringLiteral("Tick: 192");
        QTest::newRow("a sixteenth") << 1 << 1 << QStringLiteral("Tick: 24");
        QTest::newRow("ten whole notes") << 5 << 10 << QStringLiteral("Tick: 3840");
    }
    void thePauseThresholdFollowsTheCounters() {
        QFETCH(int, value);
        QFETCH(int, multiplier);
        QFETCH(QString, hint);
        Fixture f;
        f.dlg->PauzaUpDn->setValue(value);
        f.dlg->MnozUpDn->setValue(multiplier);
        QCOMPARE(f.dlg->PauzaImg->toolTip(), hint);
        QCOMPARE(f.dlg->PauzaTickLbl->text(), QStringLiteral("(%1)").arg(hint));
        // The threshold also draws a picture, which must exist for every row.
        QVERIFY(!f.dlg->PauzaImg->pixmap().isNull());
    }

    void theMultiplierEntryTakesDigitsOnly() {
        Fixture f;
        QLineEdit* edit = f.dlg->findChild<QLineEdit*>(QStringLiteral("MnoznikEdit"));
        QVERIFY(edit);
        edit->selectAll();
        // The stray 'x' is dropped and only the digit reaches the spin box: multiplier 7 times a
        // quarter of 96 gives 672 ticks.
        QTest::keyClicks(edit, QStringLiteral("x7"));
        QCOMPARE(f.dlg->MnozUpDn->value(), 7);
        QCOMPARE(f.dlg->PauzaImg->toolTip(), QStringLiteral("Tick: 672"));
    }

    void legatoJoinsNotesWithinTheThreshold_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("end");
        // The gap after key 60 is 96 ticks.
        QTest::newRow("threshold 192 closes it") << 3 << 144;
        QTest::newRow("threshold 48 keeps it") << 1 << 48;
    }
    void legatoJoinsNotesWithinTheThreshold() {
        QFETCH(int, value);
        QFETCH(int, end);
        Fixture f;
        f.dlg->PauzaUpDn->setValue(value);
        QTest::mouseClick(f.dlg->WykLegatoBtn, Qt::LeftButton);
        QCOMPARE(f.NoteEnd(0, 60, 0), int64_t{end});
        // A legato that changes nothing leaves no step behind.
        QCOMPARE(f.Steps(), std::size_t(end == 48 ? 0 : 1));
    }

    void modulationRemovalIsTakenBackByUndo() {
        Fixture f;
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        QTest::mouseClick(f.dlg->WykCCusunBtn, Qt::LeftButton);
        // The channel pressure and the modulation controller go. The two bank selects are also
        // 0xB0 records and must survive, so the controller count falls to 2, not 0.
        QCOMPARE(f.Count(0, 0xD0), 0);
        QCOMPARE(f.Count(0, 0xB0), 2);  // the bank selects stay
        QCOMPARE(f.dlg->CCmodLbl->text(), QStringLiteral("absence"));
        QVERIFY(!f.dlg->WykCCusunBtn->isEnabled());
        // The log line counts the two removed records.
        QVERIFY(f.doc.Song->Log.back().find("channel: 1, amount: 2") != std::string::npos);
        QTest::mouseClick(f.dlg->CofnijBtn, Qt::LeftButton);
        // The dialog's own Undo brings back the snapshot taken at load.
        QCOMPARE(Rows(f.doc.Song->Events), f.original);
        QCOMPARE(f.dlg->CCmodLbl->text(), QStringLiteral("present"));
        // Edit → Undo goes back through both steps as well.
        QVERIFY(f.doc.Undo());
        QVERIFY(f.doc.Undo());
        QCOMPARE(Rows(f.doc.Song->Events), f.original);
    }

    // In auto mode the drum channel 10 and channel 4, which carries a drum bank, are never offered
    // as chord sources.
    void autoLeavesTheDrumChannelsOut() {
        Fixture f;
        f.ChordalPage();
        QCOMPARE(f.dlg->ZrodloAkdCmb->currentIndex(), int{TVocoderDlg::kSourceAuto});
        QVERIFY(!f.ChBtn(9)->isEnabled());
        QVERIFY(!f.ChBtn(3)->isEnabled());
        QVERIFY(f.dlg->ChordNameBtn->isEnabled());
        f.Source(1);
        QCOMPARE(f.dlg->IleAkdLbl->text(), QStringLiteral("2"));
        // With channel 2 as the source, its two chords are counted and only its button stays
        // enabled.
        for (int c = 0; c < 16; ++c) QCOMPARE(f.ChBtn(c)->isEnabled(), c == 1);
        f.Source(TVocoderDlg::kSourceChordNames);
        // The song has no chord-name events yet, so this source finds none and the button that
        // writes them is off.
        QCOMPARE(f.dlg->IleAkdLbl->text(), QStringLiteral("0"));
        QVERIFY(!f.dlg->ChordNameBtn->isEnabled());
        for (int c = 0; c < 16; ++c) QVERIFY(!f.ChBtn(c)->isEnabled());
    }

    void chordEventsFromTheSourceChannel() {
        Fixture f;
        f.ChordalPage();
        f.Source(1);
        // No chord events yet: no question and no snapshot of its own.
        QTest::mouseClick(f.dlg->ChordNameBtn, Qt::LeftButton);
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QCOMPARE(f.rig.Messages.back().Text, Tx(2000, 515));
        // The C major triad at tick 0 and the G major triad two beats later (tick 192 at PPQN 96).
        const QList<QPair<int64_t, int>> expected{{0, 0}, {192, 7}};
        QCOMPARE(f.Chords(), expected);
        // The document history gains a step, but the dialog keeps no snapshot of its own when
        // there was nothing to replace, so its Undo stays off.
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        QCOMPARE(f.Steps(), std::size_t{1});
    }

    void chordEventsAskAboutTheOldOnes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chords");
        QTest::newRow("Yes replaces them") << int{QMessageBox::Yes} << QStringLiteral("0:0 192:7");
        // No adds the new chords and keeps the F at 96, sorted by tick between them. Cancel leaves
        // only the inserted chord.
        QTest::newRow("No keeps them") << int{QMessageBox::No} << QStringLiteral("0:0 96:5 192:7");
        QTest::newRow("Cancel does nothing") << int{QMessageBox::Cancel} << QStringLiteral("96:5");
    }
    void chordEventsAskAboutTheOldOnes() {
        QFETCH(int, answer);
        QFETCH(QString, chords);
        Fixture f;
        // An F chord event at the second beat, in front of the program change there.
        f.doc.Edit(QStringLiteral("chord"), TEditGuard::StopFirst, [](TGMidi2& s) {
            for (std::size_t i = 0; i < s.Events.size(); ++i)
                if (s.Events[i].Code() == 0xC0 && s.Events[i][2] == 0x30) {
                    // Inserted through a document edit, so it is an undo step of its own that
                    // comes before the dialog's step.
                    s.InsertBefore(static_cast<int>(i), kMetaSequencer, {7, 0x42, 0x60, 0x08, 0, 5, 5, 0});
                    return;
                }
        });
        f.ChordalPage();
        f.Source(1);
        // The rig's queued answer is taken by the question, so it must be in place before the
        // click.
        f.rig.Answers.push_back(static_cast<QMessageBox::StandardButton>(answer));
        QTest::mouseClick(f.dlg->ChordNameBtn, Qt::LeftButton);
        QCOMPARE(f.rig.Messages.front().Text, Tx(2000, 575));
        QStringList shown;
        for (const auto& [tick, root] : f.Chords()) shown << QStringLiteral("%1:%2").arg(tick).arg(root);
        QCOMPARE(shown.join(QLatin1Char(' ')), chords);
        const bool done = answer != QMessageBox::Cancel;
        // The inserted chord is one step; writing chord events adds a second, unless the question
        // was cancelled.
        QCOMPARE(f.Steps(), std::size_t(done ? 2 : 1));
        QCOMPARE(f.dlg->CofnijBtn->isEnabled(), done);
        if (done) {
            QTest::mouseClick(f.dlg->CofnijBtn, Qt::LeftButton);
            // The dialog's Undo only takes back its own step, so the F chord inserted earlier
            // remains.
            QCOMPARE(f.Chords().size(), 1);
        }
    }

    void chordsAsNotesGoToAFreeChannel() {
        Fixture f;
        f.ChordalPage();
        f.Source(1);
        // Nothing can be written until a free target channel is chosen.
        QVERIFY(!f.dlg->WykAkordyBtn->isEnabled());
        const int entry = f.dlg->WolneChanCmb->findText(QStringLiteral("Channel 16"));
        QVERIFY(entry >= 0);
        // Channel 2 holds the source notes, so it is not listed as free.
        QCOMPARE(f.dlg->WolneChanCmb->findText(QStringLiteral("Channel 2")), -1);
        f.dlg->WolneChanCmb->setCurrentIndex(entry);
        // setCurrentIndex does not emit activated, which only user interaction triggers, so the
        // signal is raised by hand.
        emit f.dlg->WolneChanCmb->activated(entry);
        QVERIFY(f.dlg->WykAkordyBtn->isEnabled());
        QTest::mouseClick(f.dlg->WykAkordyBtn, Qt::LeftButton);
        // Two chords of three notes, velocity 120, a sixteenth long.
        QCOMPARE(f.Count(15, 0x90), 6);
        // Each chord note is a sixteenth long: 24 ticks at PPQN 96. The G chord at 192 ends at
        // 216.
        QCOMPARE(f.NoteEnd(15, 60, 0), int64_t{24});
        QCOMPARE(f.NoteEnd(15, 67, 192), int64_t{216});
        QCOMPARE(f.rig.Messages.back().Text, Tx(2000, 513));
        // The target is now the source, and no longer free.
        QCOMPARE(f.dlg->ZrodloAkdCmb->currentIndex(), 15);
        QCOMPARE(f.dlg->WolneChanCmb->findText(QStringLiteral("Channel 16")), -1);
        QVERIFY(f.ChBtn(15)->isEnabled());
        QTest::mouseClick(f.dlg->CofnijBtn, Qt::LeftButton);
        QCOMPARE(Rows(f.doc.Song->Events), f.original);
    }

    void chordNameEventsBecomeNotes() {
        Fixture f;
        f.ChordalPage();
        f.Source(1);
        // Writes chord-name events from channel 2 first, so the chord-name source has two chords
        // to read.
        QTest::mouseClick(f.dlg->ChordNameBtn, Qt::LeftButton);
        f.Source(TVocoderDlg::kSourceChordNames);
        QCOMPARE(f.dlg->IleAkdLbl->text(), QStringLiteral("2"));
        const int entry = f.dlg->WolneChanCmb->findText(QStringLiteral("Channel 12"));
        f.dlg->WolneChanCmb->setCurrentIndex(entry);
        emit f.dlg->WolneChanCmb->activated(entry);
        QTest::mouseClick(f.dlg->WykAkordyBtn, Qt::LeftButton);
        QCOMPARE(f.Count(11, 0x90), 6);
        // Key 71 belongs to the second chord at tick 192, again a sixteenth long.
        QCOMPARE(f.NoteEnd(11, 71, 192), int64_t{216});
    }

    void handOffsOpenTheOtherWindows() {
        Fixture f;
        TMultiEditDlg multi(&f.doc);
        f.dlg->MultiEdit = &multi;
        // Index 2 picks channel 3. Refresh brings the dialog in line with that choice before the
        // hand-off.
        f.dlg->ChanelVCmb->setCurrentIndex(2);
        f.dlg->Refresh();
        int shown = -1;
        // The zero timer fires from the event loop while the editor is up. It records the channel
        // shown and closes the editor so the click can return.
        QTimer::singleShot(0, &multi, [&] {
            shown = multi.ViewChannel;
            multi.reject();
        });
        // A right click on the channel button hands the selected channel to the multi-editor.
        QTest::mouseClick(f.dlg->ChanelBtn, Qt::RightButton);
        QCOMPARE(shown, 2);
    }

    void theMultiEditorWritesChordNamesOfItsChannel() {
        Fixture f;
        // Hidden so that only the multi-editor is on screen while it writes to the song.
        f.dlg->hide();
        TMultiEditDlg multi(&f.doc);
        multi.ChanelCmb->setCurrentIndex(1);
        multi.show();
        // The auto-chord button stays off until the chord option is ticked.
        QVERIFY(!multi.AutoChordBtn->isEnabled());
        multi.ChordChck->click();
        QVERIFY(multi.AutoChordBtn->isEnabled());
        multi.AutoChordBtn->click();
        // Channel 2 yields the same chords the chord dialog writes, as a single undo step.
        const QList<QPair<int64_t, int>> expected{{0, 0}, {192, 7}};
        QCOMPARE(f.Chords(), expected);
        QCOMPARE(f.Steps(), std::size_t{1});
        multi.ChordChck->click();
        QVERIFY(!multi.AutoChordBtn->isEnabled());
    }

    void theTextsFollowTheLanguage() {
        Fixture f(4000);
        QCOMPARE(f.dlg->windowTitle(), Tx(4000, 500));
        // Even the channel names in the combo box come from the chosen language.
        QCOMPARE(f.dlg->ChanelVCmb->currentText(), QStringLiteral("Kanal 01"));
        QCOMPARE(f.dlg->PBWCaptionLbl->text(), Tx(4000, 936));
        // Guards against both language bases returning the same text, which would let the check
        // above pass by accident.
        QVERIFY(Tx(4000, 936) != Tx(2000, 936));
    }

    // A change made elsewhere while the creator is open: both pages follow,
    // its Undo is not offered for someone else's change, and legato does what
    // a creator opened afresh does.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        Fixture f;
        // The change is applied to the same document from outside the dialog, with OtherSong built
        // from the test song.
        TOutsideChange outside(f.doc, change, 0, OtherSong(VocalSong()));
        outside.Prepare();
        f.dlg->hide();
        // Hiding and showing again lets the dialog take its state from the song as it is right
        // before the outside change.
        f.dlg->show();
        outside.Make();
        // An empty difference means the dialog shows what a newly built one would show.
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        // The outside change is not the dialog's to undo, so its Undo button stays off.
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        f.dlg->PageControl->setCurrentWidget(f.dlg->ChordalTab);
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        f.dlg->PageControl->setCurrentWidget(f.dlg->VocoderTab);
        f.dlg->WykLegatoBtnClick();
        QVERIFY(f.dlg->CofnijBtn->isEnabled());
        // The song after legato, to compare with a fresh dialog's legato on the same starting
        // song.
        const auto done = Rows(f.doc.Song->Events);
        QVERIFY(f.doc.Undo());
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        TVocoderDlg fresh(&f.doc);
        fresh.show();
        // A fresh dialog on the song as it was before the legato must produce the very same
        // records.
        fresh.WykLegatoBtnClick();
        QCOMPARE(Rows(f.doc.Song->Events), done);
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the moc include is needed because the
// test class is declared in this .cpp file.
QTEST_MAIN(TestVocoderFrm)
#include "tst_VocoderFrm.moc"
