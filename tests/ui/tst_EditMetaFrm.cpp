// The meta, text, chord, offset and song tempo dialogs on a real song: each
// shows its event, writes it through the edit path (one undo step), refuses
// bad values with a message and writes nothing then. The about box last.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "AboutForm.h"
#include "EditChordFrm.h"
#include "EditEventFrm.h"
#include "EditOfsetFrm.h"
#include "EditTekstFrm.h"
#include "EventDialogControls.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "SongTempoFrm.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// Event indices of the song below.
enum : int { kAtTimeSig, kAtKeySig, kAtTempo, kAtText, kAtLyric, kAtChord, kAtNote, kAtNoteOff, kAtEnd };

// PPQN 96: 4/4, three flats minor, 120 beats per minute, a text, a lyric
// ending a line, a chord C/G, and a note 24 ticks after the chord.
Bytes MetaSong() {
    // Event order in this track must match the enum above, because every test reaches an event by
    // those indices; the fixture refuses to run if the count differs.
    return Smf(0, 1, 96,
               {Cat({{0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                     {0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01},
                     {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                     {0x00, 0xFF, 0x01, 0x05, 'H', 'e', 'l', 'l', 'o'},
                     {0x60, 0xFF, 0x05, 0x03, 'l', 'a', 0x0D},
                     {0x00, 0xFF, 0x7F, 0x07, 0x42, 0x60, 0x08, 0x00, 0x07, 0x00, 0x00},
                     {0x18, 0x90, 0x3C, 0x64},
                     {0x60, 0x90, 0x3C, 0x00},
                     kEnd})});
}

// Each test builds its own fixture, so the song, revision counter, undo history and captured
// messages start fresh every time.
struct Fixture {
    // Declared before doc so it is constructed first and destroyed last; the tests read the
    // message boxes the dialogs raise from its Messages list.
    TUiRig rig;
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    Fixture() {
        // Base 2000 gives the English texts these tests compare against; dialogsFollowTheLanguage
        // and buttonsAndLabelsHaveRoomInEveryLanguage switch to other bases themselves.
        doc.ApplyLanguage(2000);
        const Bytes song = MetaSong();
        // The song is replaced through the document's own loading path rather than being poked
        // into Song, so the test starts from the same state a loaded file would give.
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "meta.mid"); });
        // kAtEnd + 1 is nine events, the end of track included; a song that failed to parse or
        // split differently would make every index in the tests point at the wrong event.
        if (!doc.SongLoaded() || doc.Song->Events.size() != kAtEnd + 1) qFatal("the test song did not load");
    }
    // Copies one event's values into a vector so QCOMPARE can print both sides; as the expected
    // records show, the delta time comes first, then the event's type and its data.
    std::vector<int32_t> Record(int index) const {
        const TEventTab& e = doc.Song->Events[static_cast<std::size_t>(index)];
        return {e.begin(), e.end()};
    }
    // A snapshot of every event, taken before an edit and compared after an undo or a refusal to
    // prove the song came back, or never changed.
    std::vector<std::vector<int32_t>> All() const { return Rows(doc.Song->Events); }
};

// Index must be set before show(), because the tests read the filled fields straight after
// showing, so the dialog loads its event when it is shown.
template <class Dialog>
void Open(Dialog& d, int index) {
    d.Index = index;
    d.show();
}

}  // namespace

// QTEST_MAIN runs these private slots in order, and each name_data slot feeds rows to the slot of
// the same name without the suffix.
class TestEditMetaFrm : public QObject {
    Q_OBJECT
private slots:
    // --- text editor ---

    void textShowsTheEventAndKeepsAnUntouchedLineBreak() {
        Fixture f;
        TEditTekstDlg d(&f.doc);
        QCOMPARE(d.windowTitle(), QStringLiteral("Text editor"));
        Open(d, kAtLyric);
        // The lyric's stored 13 (0x0D) is shown as a bullet, U+2022, so the line break can be seen
        // and kept in a one-line edit.
        QCOMPARE(d.Edit->text(), QStringLiteral("la\u2022"));
        QCOMPARE(d.TekstKind->ItemIndex(), 4);
        QCOMPARE(d.TekstKind->Item(4)->text(), QStringLiteral("Lyric"));
        // Nothing in the box was touched, so OK must turn the bullet back into the byte 13 and
        // keep the record exactly as loaded.
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Lyric events are read at kAtLyric; the record keeps its delta of 0x60, length 3 and the
        // bytes 'l', 'a', 13.
        QCOMPARE(f.Record(kAtLyric), (std::vector<int32_t>{0x60, kMetaLyric, 3, 'l', 'a', 13}));
    }

    void textChangesKindAndTextInTheCodePageAndUndoes() {
        Fixture f;
        const auto before = f.All();
        TEditTekstDlg d(&f.doc);
        Open(d, kAtText);
        QCOMPARE(d.Edit->text(), QStringLiteral("Hello"));
        QCOMPARE(d.TekstKind->ItemIndex(), 0);
        // ł is outside ASCII; in Windows-1250, the document's code page here, it is the single
        // byte 0xB3, so the stored length stays one byte per letter.
        d.Edit->setText(QStringLiteral("Ha\u0142"));  // "Hał"
        // NextBtn appends the bullet that stands for a line break; on writing it becomes byte 13,
        // which is why the length grows from 3 letters to 4.
        d.NextBtn->click();
        QCOMPARE(d.Edit->text(), QStringLiteral("Ha\u0142\u2022"));
        // Item 4 is the Lyric kind, so the event's type changes along with its text in the same
        // write.
        d.TekstKind->Item(4)->click();
        // Read just before OK, so the check below proves the whole edit, kind and text together,
        // counts as exactly one revision.
        const uint64_t revision = f.doc.Revision();
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.Record(kAtText), (std::vector<int32_t>{0, kMetaLyric, 4, 'H', 'a', 0xB3, 13}));
        QCOMPARE(f.doc.Revision(), revision + 1);
        // The undo entry carries the dialog's title as its label.
        QCOMPARE(QString::fromStdString(f.doc.Editor().History().UndoLabel()), QStringLiteral("Text editor"));
        // A single undo must restore both the kind and the text, which shows they were written as
        // one step.
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.All(), before);
    }

    void textOutsideTheCodePageIsRefused() {
        Fixture f;
        const auto before = f.All();
        TEditTekstDlg d(&f.doc);
        Open(d, kAtText);
        // Ж has no byte in Windows-1250, so encoding must fail and OK must refuse; the kind change
        // to item 5 must not be written on its own either.
        d.Edit->setText(QStringLiteral("\u0416ar"));  // a Cyrillic letter: not in Windows-1250
        d.TekstKind->Item(5)->click();
        const uint64_t revision = f.doc.Revision();
        d.OkBtn->click();
        // A refused OK leaves the dialog open so the user can correct the text.
        QVERIFY(d.isVisible());
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QCOMPARE(f.rig.Messages[0].Caption, QStringLiteral("Info"));
        // The message names the letter that failed, so the user can find it in a long text.
        QVERIFY2(f.rig.Messages[0].Text.contains(QStringLiteral("\u0416")), qPrintable(f.rig.Messages[0].Text));
        QVERIFY(f.rig.Messages[0].Text.contains(QStringLiteral("Windows-1250")));
        QCOMPARE(f.All(), before);
        QCOMPARE(f.doc.Revision(), revision);
        // The same letter is at home in the Cyrillic code page.
        f.doc.CodePage = TCodePage::Windows1251;
        d.OkBtn->click();
        // In Windows-1251 Ж is 0xC6; item 5 is stored as the type 0xFF06, which with item 4 being
        // 0xFF05 for Lyric shows the type follows the item index.
        QCOMPARE(f.Record(kAtText), (std::vector<int32_t>{0, 0xFF06, 3, 0xC6, 'a', 'r'}));
    }

    // --- every dialog: an index out of range or at the wrong kind of event
    // shows nothing to edit and writes nothing ---

    void wrongEventsLeaveNothingToEdit_data() {
        // The dialog is chosen by number because QTest data columns need a registered type, and
        // one int spares a variant per dialog class.
        QTest::addColumn<int>("dialog");  // 0 text, 1 meta, 2 chord, 3 offset
        QTest::addColumn<int>("index");
        for (int dialog = 0; dialog < 4; ++dialog) {
            const char* name[] = {"text", "meta", "chord", "offset"};
            QTest::addRow("%s at -1", name[dialog]) << dialog << -1;
            QTest::addRow("%s past the end", name[dialog]) << dialog << kAtEnd + 1;
            // The offset editor is skipped at the note, because a note is an event it does edit.
            if (dialog < 3) QTest::addRow("%s at a note", name[dialog]) << dialog << int(kAtNote);
        }
        // Each of the first three dialogs also gets an event of a kind it does not handle.
        QTest::addRow("text at a tempo") << 0 << int(kAtTempo);
        QTest::addRow("meta at a text") << 1 << int(kAtText);
        QTest::addRow("chord at a lyric") << 2 << int(kAtLyric);
    }
    void wrongEventsLeaveNothingToEdit() {
        QFETCH(int, dialog);
        QFETCH(int, index);
        Fixture f;
        const auto before = f.All();
        const uint64_t revision = f.doc.Revision();
        // The dialog owns nothing else here; the lambda and the ok pointer borrow from it, so they
        // stay valid only while d is alive, which is until this slot ends.
        std::unique_ptr<QDialog> d;
        QPushButton* ok = nullptr;
        std::function<void()> apply;
        if (dialog == 0) {
            auto* t = new TEditTekstDlg(&f.doc);
            t->Index = index;
            ok = t->OkBtn;
            // OkBtnClick is called directly because the button is disabled, and click() on a
            // disabled button does nothing; this proves the handler itself also writes nothing.
            apply = [t] { t->OkBtnClick(); };
            d.reset(t);
        } else if (dialog == 1) {
            auto* m = new TEditEventDlg(&f.doc);
            m->Index = index;
            ok = m->OkBtn;
            apply = [m] { m->OkBtnClick(); };
            d.reset(m);
        } else if (dialog == 2) {
            auto* c = new TEditChordDlg(&f.doc);
            c->Index = index;
            ok = c->OkBtn;
            apply = [c] { c->OkBtnClick(); };
            d.reset(c);
        } else {
            auto* o = new TEditOfsetDlg(&f.doc);
            o->Index = index;
            ok = o->OkBtn;
            apply = [o] { o->OkBtnClick(); };
            d.reset(o);
        }
        d->show();
        // With no event to edit the dialog offers nothing to apply.
        QVERIFY(!ok->isEnabled());
        apply();
        // The dialog neither closes nor raises a message: no write is attempted at all, so nothing
        // needs refusing.
        QVERIFY(d->isVisible());
        QCOMPARE(f.All(), before);
        QCOMPARE(f.doc.Revision(), revision);
        QVERIFY(f.rig.Messages.empty());
    }

    // --- meta event editor ---

    void metaShowsOnlyThePageOfTheEvent_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tab");
        QTest::newRow("time signature") << int(kAtTimeSig) << "MetruTab"
                                        << "Time Signature";
        QTest::newRow("key signature") << int(kAtKeySig) << "TonacTab"
                                       << "Key Signature";
        QTest::newRow("tempo") << int(kAtTempo) << "TempoTab"
                               << "Tempo";
    }
    void metaShowsOnlyThePageOfTheEvent() {
        QFETCH(int, index);
        QFETCH(QString, page);
        QFETCH(QString, tab);
        Fixture f;
        TEditEventDlg d(&f.doc);
        QCOMPARE(d.windowTitle(), QStringLiteral("Meta Events editor"));
        // The page of the previous showing must not linger.
        Open(d, index == kAtTempo ? kAtTimeSig : kAtTempo);
        // Closed with reject so the earlier event stays unwritten before the dialog is reused.
        d.reject();
        Open(d, index);
        // Only the page whose object name matches the row is visible; the other two must be
        // hidden.
        for (QWidget* w : {d.MetruTab, d.TonacTab, d.TempoTab}) QCOMPARE(w->isVisible(), w->objectName() == page);
        QCOMPARE(d.PageControl->tabText(d.PageControl->currentIndex()), tab);
        QVERIFY(d.OkBtn->isEnabled());
    }

    void metaWritesTempoTimeAndKeySignatureAndUndoes() {
        Fixture f;
        const auto before = f.All();
        TEditEventDlg d(&f.doc);

        // One dialog is reused for three events in a row, so each Open must load its own event
        // over whatever the last one left in the fields.
        Open(d, kAtTempo);
        QCOMPARE(d.teWarEdit->text(), QStringLiteral("120"));
        d.teWarEdit->setText(QStringLiteral("300"));
        d.OkBtn->click();
        // 300 beats per minute is 60,000,000 / 300 = 200,000 microseconds per quarter, stored as
        // the three bytes 0x03 0x0D 0x40.
        QCOMPARE(f.Record(kAtTempo), (std::vector<int32_t>{0, kMetaTempo, 3, 0x03, 0x0D, 0x40}));

        Open(d, kAtTimeSig);
        QCOMPARE(d.meWarEdit->text(), QStringLiteral("4"));
        QCOMPARE(d.meMianBox->currentText(), QStringLiteral("4"));
        // The numerator is changed through the spin arrows and not by typing, so the edit is
        // read-only here.
        QVERIFY(d.meWarEdit->isReadOnly());
        // Two steps up move the numerator from 4 to 6.
        d.meUpDn->stepBy(2);
        // Index 3 of the denominator box is written as 3, the power of two that the standard MIDI
        // file format uses, 2^3 = 8.
        d.meMianBox->setCurrentIndex(3);
        d.OkBtn->click();
        // Clocks and thirty-seconds stay.
        QCOMPARE(f.Record(kAtTimeSig), (std::vector<int32_t>{0, kMetaTimeSig, 4, 6, 3, 0x18, 0x08}));

        Open(d, kAtKeySig);
        // The stored key byte 0xFD is read back as a signed count, -3, three flats.
        QCOMPARE(d.toUpDn->value(), -3);
        QCOMPARE(d.toTypBox->currentText(), QStringLiteral("min"));
        QCOMPARE(d.toWarLbl->text(), QStringLiteral("C-mol"));
        // Switching to major changes only the mode, so the label follows at once: three flats
        // minor is C-mol, three flats major is Eb-dur.
        d.toTypBox->setCurrentIndex(0);
        QCOMPARE(d.toWarLbl->text(), QStringLiteral("Eb-dur"));
        // -3 + 2 = -1, one flat, F-dur.
        d.toUpDn->stepBy(2);
        QCOMPARE(d.toWarLbl->text(), QStringLiteral("F-dur"));
        d.OkBtn->click();
        // -1 is written as the byte 255 and major as 0.
        QCOMPARE(f.Record(kAtKeySig), (std::vector<int32_t>{0, 0xFF59, 2, 255, 0}));

        // Three separate writes must give three undo steps, and undoing them all must return the
        // song exactly as loaded.
        for (int undo = 0; undo < 3; ++undo) QVERIFY(f.doc.Undo());
        QCOMPARE(f.All(), before);
    }

    void metaRefusesTempoAndNumeratorOutOfRange_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The messages are compared whole, so these rows also pin the range text: tempo from 20 to
        // 300, numerator from 1 to 255, numerator being one byte.
        const QString tempo = QStringLiteral("The tempo must be a whole number of beats per minute from 20 to 300.");
        const QString numerator =
            QStringLiteral("The numerator of the time signature must be a whole number from 1 to 255.");
        QTest::newRow("tempo 19") << int(kAtTempo) << "19" << tempo;
        QTest::newRow("tempo 301") << int(kAtTempo) << "301" << tempo;
        // An empty box is refused with the same message as a number out of range.
        QTest::newRow("tempo empty") << int(kAtTempo) << "" << tempo;
        QTest::newRow("numerator 0") << int(kAtTimeSig) << "0" << numerator;
        QTest::newRow("numerator 256") << int(kAtTimeSig) << "256" << numerator;
    }
    void metaRefusesTempoAndNumeratorOutOfRange() {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Fixture f;
        const auto before = f.All();
        TEditEventDlg d(&f.doc);
        Open(d, index);
        (index == kAtTempo ? d.teWarEdit : d.meWarEdit)->setText(typed);
        d.OkBtn->click();
        QVERIFY(d.isVisible());
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QCOMPARE(f.rig.Messages[0].Text, message);
        QCOMPARE(f.All(), before);
    }

    // What is typed into the tempo stays as typed when the focus leaves, so
    // the refusal sees it; the arrows keep to 20..300.
    void tempoBoxKeepsWhatWasTyped() {
        Fixture f;
        TEditEventDlg d(&f.doc);
        Open(d, kAtTempo);
        // Keys are sent to the focused widget, so the window must be active first; the tempo spin
        // box must hold focus as soon as the dialog opens.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(d.teUpDn->hasFocus());
        d.teUpDn->selectAll();
        // The letter is dropped as typed, leaving 15, below the least tempo of 20.
        QTest::keyClicks(d.teUpDn, "1x5");
        QCOMPARE(d.teWarEdit->text(), QStringLiteral("15"));
        // Moving focus would normally let a spin box correct its value to the range; here 15 must
        // survive so OK can see it and refuse it.
        d.AnulujBtn->setFocus();
        QVERIFY(!d.teUpDn->hasFocus());
        QCOMPARE(d.teWarEdit->text(), QStringLiteral("15"));
        d.OkBtn->click();
        // One message: 15 was refused and nothing written.
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        // Enter in the box reaches the apply button with the number as typed.
        d.teUpDn->setFocus();
        // Return in the spin box goes to the dialog's apply button, so the same refusal runs and a
        // second message is raised.
        QTest::keyClick(d.teUpDn, Qt::Key_Return);
        QCOMPARE(f.rig.Messages.size(), std::size_t{2});
        QCOMPARE(d.teWarEdit->text(), QStringLiteral("15"));
        QVERIFY(d.isVisible());
        // The tempo still holds the loaded 120 beats per minute, 500,000 microseconds.
        QCOMPARE(f.Record(kAtTempo), (std::vector<int32_t>{0, kMetaTempo, 3, 0x07, 0xA1, 0x20}));
        // The caret sits after 15, so one more digit makes 150, which is in range.
        QTest::keyClicks(d.teUpDn, "0");
        QTest::keyClick(d.teUpDn, Qt::Key_Return);
        QVERIFY(!d.isVisible());
        // 60,000,000 / 150 = 400,000 microseconds, the bytes 0x06 0x1A 0x80; the dialog closes on
        // success.
        QCOMPARE(f.Record(kAtTempo), (std::vector<int32_t>{0, kMetaTempo, 3, 0x06, 0x1A, 0x80}));  // 150
        Open(d, kAtTempo);
        // ShowNumber sets the shown value without a step; five steps up from 299 stop at 300
        // rather than giving 304.
        d.teUpDn->ShowNumber(299);
        d.teUpDn->stepBy(5);
        QCOMPARE(d.teWarEdit->text(), QStringLiteral("300"));
        // Likewise five steps down from 21 stop at 20, so the arrows never leave the range the OK
        // check enforces.
        d.teUpDn->ShowNumber(21);
        d.teUpDn->stepBy(-5);
        QCOMPARE(d.teWarEdit->text(), QStringLiteral("20"));
    }

    // --- chord editor ---

    void chordBassFollowsTheStoredRootAndUndoes() {
        Fixture f;
        const auto before = f.All();
        TEditChordDlg d(&f.doc);
        QCOMPARE(d.windowTitle(), QStringLiteral("Chord Name editor"));
        QCOMPARE(d.OkBtn->text(), QStringLiteral("OK"));
        Open(d, kAtChord);
        // The stored chord is C/G: root 0 and bass 7, counted in semitones from C.
        QCOMPARE(d.RootGrp->ItemIndex(), 0);
        QCOMPARE(d.BassGrp->ItemIndex(), 7);
        QCOMPARE(d.TypeGrp->ItemIndex(), 0);
        // The last of the 24 chord types is dim7.
        QCOMPARE(d.TypeGrp->Count(), 24);
        QCOMPARE(d.TypeGrp->Item(23)->text(), QStringLiteral("dim7"));
        // The bass keeps its distance from the root: C to D is 2, so G at 7 moves to 9.
        d.RootGrp->Item(2)->click();  // D: the bass G goes to A
        QCOMPARE(d.BassGrp->ItemIndex(), 9);
        // The shift is counted from the stored root and bass, not from the last click: E is 4
        // above the stored C, so the bass is 7 + 4 = 11, not 9 + 2.
        d.RootGrp->Item(4)->click();  // E: counted from the stored C/G again
        QCOMPARE(d.BassGrp->ItemIndex(), 11);
        d.TypeGrp->Item(9)->click();
        d.OkBtn->click();
        // The written record keeps the first three bytes as loaded and ends with the type 9, the
        // bass 11 and the root 4 in that order, then 0.
        QCOMPARE(f.Record(kAtChord), (std::vector<int32_t>{0, kMetaSequencer, 7, 0x42, 0x60, 0x08, 9, 11, 4, 0}));
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.All(), before);
        // Cancel writes nothing.
        Open(d, kAtChord);
        // Clicking a root moves the bass on screen only; cancelling must write none of it.
        d.RootGrp->Item(5)->click();
        d.AnulujBtn->click();
        QCOMPARE(f.All(), before);
    }

    // --- offset editor ---

    void offsetStepsAndWritesTheDelta() {
        Fixture f;
        const auto before = f.All();
        TEditOfsetDlg d(&f.doc);
        QCOMPARE(d.windowTitle(), QStringLiteral("Offset editor (+, -)"));
        Open(d, kAtNote);
        // The note's delta, 24 ticks after the chord, is shown in the box.
        QCOMPARE(d.WarEdit->text(), QStringLiteral("24"));
        QVERIFY(d.CwiercBtn->isChecked());
        // CwiercBtn is checked, so the step is 96 ticks; 24 - 96 would go below zero, so the value
        // stays as it is rather than stopping at 0.
        d.MinusBtn->click();  // 24 - 96 would pass 0
        QCOMPARE(d.WarEdit->text(), QStringLiteral("24"));
        d.PlusBtn->click();
        // 24 + 96 = 120.
        QCOMPARE(d.WarEdit->text(), QStringLiteral("120"));
        d.SzesnBtn->click();
        // With SzesnBtn the step is 24 ticks: 120 - 24 = 96.
        d.MinusBtn->click();
        QCOMPARE(d.WarEdit->text(), QStringLiteral("96"));
        d.WarEdit->clear();
        d.PlusBtn->click();  // an empty box counts from 0
        QCOMPARE(d.WarEdit->text(), QStringLiteral("24"));
        // 268,435,455 is 2^28 - 1, the largest delta a standard MIDI file can store in its
        // four-byte variable-length form, so plus must not pass it.
        d.WarEdit->setText(QStringLiteral("268435455"));
        d.PlusBtn->click();  // no further than a file can store
        QCOMPARE(d.WarEdit->text(), QStringLiteral("268435455"));
        d.WarEdit->setText(QStringLiteral("200"));
        d.OkBtn->click();
        // The delta is written from the box as typed, 200, with the note's own bytes left
        // untouched.
        QCOMPARE(f.Record(kAtNote), (std::vector<int32_t>{200, 0x90, 0x3C, 0x64}));
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.All(), before);
        // Typing: digits only.
        Open(d, kAtNote);
        d.WarEdit->selectAll();
        // The minus sign, the letter and the space are dropped, so only 4 and 5 remain; a negative
        // delta cannot even be typed.
        QTest::keyClicks(d.WarEdit, "-4a5 ");
        QCOMPARE(d.WarEdit->text(), QStringLiteral("45"));
    }

    void offsetRefusesWhatAFileCannotStore_data() {
        QTest::addColumn<QString>("typed");
        // 2^28, one past the largest storable delta.
        QTest::newRow("too large") << "268435456";
        // Ten digits overflow a 32-bit int, so this must be refused rather than wrap into range.
        QTest::newRow("ten digits") << "9999999999";
        // An empty box is refused; only the plus and minus buttons treat it as 0.
        QTest::newRow("empty") << "";
    }
    void offsetRefusesWhatAFileCannotStore() {
        QFETCH(QString, typed);
        Fixture f;
        const auto before = f.All();
        TEditOfsetDlg d(&f.doc);
        Open(d, kAtNote);
        d.WarEdit->setText(typed);
        d.OkBtn->click();
        QVERIFY(d.isVisible());
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QCOMPARE(f.rig.Messages[0].Text,
                 QStringLiteral("The offset must be a whole number of ticks from 0 to 268435455."));
        QCOMPARE(f.All(), before);
    }

    // --- song tempo ---

    void songTempoCollectsTheChange() {
        Fixture f;
        const auto before = f.All();
        TSongTempoDlg d(&f.doc);
        QCOMPARE(d.windowTitle(), QStringLiteral("Modify song tempo"));
        QCOMPARE(d.FasterLbl->text(), QStringLiteral("faster"));
        QCOMPARE(d.SlowerLbl->text(), QStringLiteral("slower"));
        d.show();
        // The labels sit above and below the spin box, so the direction of the arrows reads as
        // faster and slower.
        QVERIFY(d.FasterLbl->y() < d.TempoUpDn->y() && d.TempoUpDn->y() < d.SlowerLbl->y());
        QVERIFY(d.WarEdit->isReadOnly());
        // Delta is the value of the change, read back from the spin box.
        d.TempoUpDn->stepBy(3);
        QCOMPARE(d.Delta(), 3);
        // 3 - 50 = -47, yet Delta reports -30, so the change is held to -30..30.
        d.TempoUpDn->stepBy(-50);
        QCOMPARE(d.Delta(), -30);
        // Setting 45 directly is held the same way, to 30.
        d.TempoUpDn->setValue(45);
        QCOMPARE(d.Delta(), 30);
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The dialog only reports the change; applying it to the song is left to whoever opened
        // the dialog.
        QCOMPARE(f.All(), before);  // the caller changes the song
        d.show();
        // Showing the dialog again starts from no change, so an earlier value never carries over.
        QCOMPARE(d.Delta(), 0);
    }

    // --- texts in every language, and room for them ---

    void dialogsFollowTheLanguage() {
        Fixture f;
        TEditTekstDlg text(&f.doc);
        TEditEventDlg meta(&f.doc);
        TEditChordDlg chord(&f.doc);
        TEditOfsetDlg offset(&f.doc);
        TSongTempoDlg tempo(&f.doc);
        TAboutBox about(&f.doc);
        struct Entry {
            QDialog* dialog;
            QString german;
        } entries[] = {
            {&text, QStringLiteral("Text-Editor")},         {&meta, QStringLiteral("Meta-Event-Editor")},
            {&chord, QStringLiteral("Akkordnamen-Editor")}, {&offset, QStringLiteral("Offset-Editor (+, -)")},
            {&tempo, QStringLiteral("Songtempo ändern")},   {&about, QStringLiteral("Über Sonaro")}};
        // LanguageBase is set directly and each dialog's LoadTexts is called by hand, so this test
        // checks that LoadTexts reads the base afresh rather than keeping texts from construction.
        f.doc.LanguageBase = 4000;
        text.LoadTexts();
        meta.LoadTexts();
        chord.LoadTexts();
        offset.LoadTexts();
        tempo.LoadTexts();
        about.LoadTexts();
        for (const Entry& e : entries) QCOMPARE(e.dialog->windowTitle(), e.german);
        QCOMPARE(text.OkBtn->text(), QStringLiteral("Übernehmen"));
        QCOMPARE(meta.PageControl->tabText(1), QStringLiteral("Tonart"));
        QCOMPARE(chord.RootGrp->title(), QStringLiteral("Grundton"));
        QCOMPARE(tempo.FasterLbl->text(), QStringLiteral("schneller"));
        QVERIFY(about.LibrariesLbl->text().startsWith(QStringLiteral("Verwendete Bibliotheken:")));
    }

    void buttonsAndLabelsHaveRoomInEveryLanguage() {
        // Five language bases; each gets a fresh fixture and fresh dialogs, so their sizes are
        // computed for that language's texts from the start.
        for (int base : {1000, 2000, 3000, 4000, 5000}) {
            Fixture f;
            f.doc.ApplyLanguage(base);
            TEditTekstDlg text(&f.doc);
            TEditEventDlg meta(&f.doc);
            TEditChordDlg chord(&f.doc);
            TEditOfsetDlg offset(&f.doc);
            TSongTempoDlg tempo(&f.doc);
            TAboutBox about(&f.doc);
            // Each dialog is pointed at an event it handles, so the pages and buttons it shows for
            // a real edit are the ones measured.
            text.Index = kAtText;
            meta.Index = kAtTempo;
            chord.Index = kAtChord;
            offset.Index = kAtNote;
            // The dialogs are shown one at a time, because sizes are only laid out for shown
            // widgets.
            for (QDialog* d : std::initializer_list<QDialog*>{&text, &meta, &chord, &offset, &tempo, &about}) {
                d->show();
                QVERIFY(QTest::qWaitForWindowExposed(d));
                // A push button's hint holds the style's least width, which a
                // small "+" need not have: its text must fit, with a margin.
                for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
                    // Hidden buttons, such as those on tab pages not shown, are skipped because
                    // their geometry has not been laid out.
                    if (!b->isVisible()) continue;
                    // A push button's size hint includes the style's least width, which a short
                    // "+" may not need; so push buttons are checked against their text width plus
                    // 4 pixels, and other buttons against their minimum size hint.
                    const int need = qobject_cast<QPushButton*>(b) ? b->fontMetrics().horizontalAdvance(b->text()) + 4
                                                                   : b->minimumSizeHint().width();
                    QVERIFY2(b->width() >= need, qPrintable(QStringLiteral("%1 of %2 in %3: %4 < %5")
                                                                .arg(b->objectName(), d->objectName())
                                                                .arg(base)
                                                                .arg(b->width())
                                                                .arg(need)));
                }
                // Word-wrapped labels can grow downward, so only single-line labels must be as
                // wide as their text's size hint.
                for (QLabel* l : d->findChildren<QLabel*>())
                    if (l->isVisible() && !l->wordWrap())
                        QVERIFY2(l->width() >= l->sizeHint().width(),
                                 qPrintable(QStringLiteral("%1 in %2").arg(l->objectName()).arg(base)));
                // Hidden before the next dialog is shown, so only one window is on screen and
                // waited on at a time.
                d->hide();
            }
        }
    }

    // --- about box ---

    void aboutBoxShowsNameVersionAndLibraries() {
        Fixture f;
        TAboutBox d(&f.doc);
        QCOMPARE(d.windowTitle(), QStringLiteral("About"));
        // Without a frame there is no title bar to drag, which is why aboutBoxMovesWhenDragged
        // checks that the box itself can be dragged.
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(d.ProductName->text(), QStringLiteral("Sonaro"));
        QCOMPARE(d.Version->text(), QStringLiteral("version: " SONARO_VERSION));
        QCOMPARE(d.Comments->text(), QStringLiteral("The program designed for midi and karaoke files for electronic "
                                                    "instruments of Korg PA series"));
        // The libraries line must name each library in plain use here.
        for (const char* library : {"Qt 6", "RtMidi", "FluidSynth", "libhyphen"})
            QVERIFY2(d.LibrariesLbl->text().contains(QLatin1String(library)), library);
        // A JSON library is expected to be absent from the list.
        QVERIFY(!d.LibrariesLbl->text().contains(QLatin1String("json")));
        QCOMPARE(d.OKButton->text(), QStringLiteral("OK"));
        d.show();
        d.OKButton->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void aboutBoxMovesWhenDragged() {
        Fixture f;
        TAboutBox d(&f.doc);
        // The box is placed at a known spot and the drag result is measured from the position
        // after showing, so window placement by the platform cannot skew the check.
        d.move(100, 100);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QPoint start = d.pos();
        // Taken on the description, not on the box's own background.
        QWidget* on = d.Comments;
        const QPointF local(5, 5);
        const QPointF global = on->mapToGlobal(local);
        // The events are sent synchronously to the label, with local and global positions that
        // agree, so the drag does not depend on a real mouse or on cursor position.
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &press);
        // During a move the button argument is NoButton and the held buttons are LeftButton, as Qt
        // reports a drag.
        QMouseEvent move(QEvent::MouseMove, local + QPointF(40, 25), global + QPointF(40, 25), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(40, 25), global + QPointF(40, 25),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &release);
        // The box must have moved by exactly the mouse's travel, 40 right and 25 down, and no more
        // after release.
        QCOMPARE(d.pos(), start + QPoint(40, 25));
    }
};

// Builds the application object the widgets need and runs every test slot of the class.
QTEST_MAIN(TestEditMetaFrm)
#include "tst_EditMetaFrm.moc"
