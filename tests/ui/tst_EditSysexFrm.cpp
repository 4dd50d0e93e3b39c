// The system exclusive editor on a real song: the hexadecimal page and its
// refusals, each slider page on its kind of message, the ready-made messages,
// TEST on the output, undo, and events it must not edit.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "EditSysexFrm.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "StringTable.h"
#include "SysexEdits.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// Event indices of the song below.
enum : int { eTempo, eGmOn, eTuning, eReverb, eChorus, eVolume, eFine, eCoarse, eBalance, eNoteOn, eNoteOff, eEnd };

// Hex texts of the eight system exclusive events, in the song's order from eGmOn to eBalance, so
// kMessages[index - eGmOn] is the text the editor should show for event index; each ends in F7 and
// is stored as the event's bytes after F0.
const char* const kMessages[] = {
    "7E 7F 09 01 F7",
    "7E 7F 08 08 01 7F 7F 40 40 40 40 40 40 40 40 40 40 40 40 F7",
    "7F 7F 04 05 01 01 01 01 01 00 04 01 40 F7",
    "7F 7F 04 05 01 01 01 01 02 00 02 01 03 02 13 03 08 04 00 F7",
    "7F 7F 04 01 11 7F F7",
    "7F 7F 04 03 00 40 F7",
    "7F 7F 04 04 00 40 F7",
    "7F 7F 04 02 00 40 F7",
};

// Builds one track event as raw bytes: the delta byte, F0, the VLQ length of data, then data as
// given. For example, SysexEvent(0x10, {0x7E, 0x7F, 0x09, 0x01, 0xF7}) gives 10 F0 05 7E 7F 09 01
// F7. The delta is one byte, so the callers' deltas 0x10 and 0 each fit as a single-byte time.
Bytes SysexEvent(uint8_t delta, const std::vector<int>& data) {
    Bytes e{delta, 0xF0};
    const Bytes n = Vlq(static_cast<uint32_t>(data.size()));
    e.insert(e.end(), n.begin(), n.end());
    for (int b : data) e.push_back(static_cast<uint8_t>(b));
    return e;
}

// PPQN 96: a tempo, the eight messages above (the first 16 ticks in) and a note.
Bytes SysexSong() {
    // A tempo meta event at delta 0; its three data bytes are taken as they are.
    Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    // Only the first message waits 16 ticks; the loop then sets 0, so all eight share tick 16.
    uint8_t delta = 0x10;
    for (const char* m : kMessages) {
        const Bytes e = SysexEvent(delta, SysexHexBytes(m));
        track.insert(track.end(), e.begin(), e.end());
        delta = 0;
    }
    // The note on comes 0x60 = 96 ticks (one quarter at PPQN 96) after the sysex group, and the
    // note off 0x30 ticks later as a note on with velocity 0. With the tempo, eight messages and
    // end of track, that makes 12 events, matching the default records of eEnd + 1.
    return Smf(0, 1, 96, {Cat({track, {0x60, 0x90, 0x3C, 0x64}, {0x30, 0x90, 0x3C, 0x00}, kEnd})});
}

// A loaded song document with a fake device set. The raw devices pointer stays usable after
// ownership passes to doc, because it is declared first and so is initialized before doc.
struct Fixture {
    TUiRig rig;
    TFakeDevices* devices = new TFakeDevices;
    TSongDocument doc{TUiRig::DataFolder(), std::unique_ptr<TMidiDevices>(devices)};
    // Sets the language before loading, so the captions compared below are those of base 2000. It
    // also gives the editor a sysex list with TEST=1 and two ready-made messages; the second has
    // no closing F7. Any load failure or unexpected event count aborts the run.
    explicit Fixture(const Bytes& song = SysexSong(), std::size_t records = eEnd + 1) {
        doc.ApplyLanguage(2000);
        doc.SysexIni.OpenBytes("[MAIN]\nTEST=1\n[UNIVERSAL]\nGM On=7E 7F 09 01 F7\nVolume 100=7F 7F 04 01 00 64\n");
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "sysex.mid"); });
        if (!doc.SongLoaded() || doc.Song->Events.size() != records) qFatal("the test song did not load");
    }
    // The event's hex text as the editor would write it, used to check what Apply stored.
    QString Hex(int index) const {
        return QString::fromStdString(SysexHexText(doc.Song->Events[static_cast<std::size_t>(index)]));
    }
    // The whole event list as rows of numbers, so one comparison checks that nothing else changed.
    std::vector<std::vector<int32_t>> All() const { return Rows(doc.Song->Events); }
    // Opens the fake "Recorder" output and returns the sink the device set made for it, which
    // records each message sent.
    TRecordingSink* OpenOutput() {
        doc.Player().OpenOutput("Recorder");
        return devices->Last;
    }
};

// Index must be set before show(), because the tests read the controls right after showing.
void Open(TEditSysexDlg& d, int index) {
    d.Index = index;
    d.show();
}

// Indices of the tabs now shown; tab 0 is the hex page, and slider pages are 1 to 4.
QList<int> VisibleTabs(const TEditSysexDlg& d) {
    QList<int> tabs;
    for (int i = 0; i < d.Pages->count(); ++i)
        if (d.Pages->isTabVisible(i)) tabs << i;
    return tabs;
}

}  // namespace

class TestEditSysexFrm : public QObject {
    Q_OBJECT
private slots:
    // Apply on the hex page replaces the event's bytes in one edit: the revision rises by one, the
    // undo label is the dialog title, and one Undo restores every row.
    void hexTextIsWrittenAsOneUndoStep() {
        Fixture f;
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        QCOMPARE(d.windowTitle(), QStringLiteral("System Exclusive editor"));
        QCOMPARE(d.OkBtn->text(), QStringLiteral("Apply"));
        QCOMPARE(d.AnulujBtn->text(), QStringLiteral("Cancel"));
        Open(d, eGmOn);
        QCOMPARE(d.WarEdit->text(), QStringLiteral("7E 7F 09 01 F7"));
        QCOMPARE(VisibleTabs(d), QList<int>{0});
        QCOMPARE(d.Pages->tabText(0), QStringLiteral("Sysex Hex"));
        d.WarEdit->setText(QStringLiteral("41 10 42 12 40 00 7F 00 41 F7"));
        const uint64_t revision = f.doc.Revision();
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Count 10 is the nine typed data bytes plus the typed F7; the delta 0x10 is kept from the
        // old event.
        QCOMPARE(f.doc.Song->Events[eGmOn],
                 (TEventTab{0x10, kSysEx, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
        QCOMPARE(f.doc.Revision(), revision + 1);
        QCOMPARE(QString::fromStdString(f.doc.Editor().History().UndoLabel()),
                 QStringLiteral("System Exclusive editor"));
        auto after = f.All();
        // Putting the old row back lets one comparison prove that no other event changed.
        after[eGmOn] = before[eGmOn];
        QCOMPARE(after, before);  // nothing else moved
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.All(), before);
        QVERIFY(f.rig.Messages.empty());
    }

    // Typing takes hexadecimal digits and blanks only; the working copy follows
    // the forgiving parse, while Apply takes only a text that is the message.
    void typingFollowsTheTextApplyChecksIt() {
        // The working copy Work updates on each keystroke, before any Apply.
        Fixture f;
        TEditSysexDlg d(&f.doc);
        Open(d, eGmOn);
        d.WarEdit->selectAll();
        QTest::keyClick(d.WarEdit, Qt::Key_Backspace);
        QCOMPARE(d.Work, (TEventTab{0x10, kSysEx, 1, 0xF7}));  // an empty text is F0 F7
        // The letters and signs that are not hex digits or blanks are dropped as typed. Lower case
        // and the trailing blank stay, as the next check shows.
        QTest::keyClicks(d.WarEdit, "7e 7fG,x 9 1 Z");
        QCOMPARE(d.WarEdit->text(), QStringLiteral("7e 7f 9 1 "));
        QCOMPARE(d.Work, (TEventTab{0x10, kSysEx, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
        // Apply writes what the typing reads: lone digits padded, F7 added.
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.Hex(eGmOn), QStringLiteral("7E 7F 09 01 F7"));
        QVERIFY(f.rig.Messages.empty());
    }

    // Each row pairs a typed text with the hex text Apply should store. "123" is split two digits
    // at a time, leaving 3 to become 03.
    void applyPadsALoneDigitAndClosesTheMessage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("a lone digit") << "7E 123 F7"
                                      << "7E 12 03 F7";
        QTest::newRow("no F7") << "7E 7F 09 01"
                               << "7E 7F 09 01 F7";
        QTest::newRow("empty") << ""
                               << "F7";
    }
    void applyPadsALoneDigitAndClosesTheMessage() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        Fixture f;
        TEditSysexDlg d(&f.doc);
        Open(d, eGmOn);
        d.WarEdit->setText(text);
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.Hex(eGmOn), written);
        QVERIFY(f.rig.Messages.empty());
    }

    // Each refusal names the byte by its place after F0, counting from 1. An F7 before the end
    // counts as a byte above 7F.
    void refusalsLeaveTheEvent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("byte above 7F") << "7E 7F 80 01 F7"
                                       << "Byte 3 of the message is 80, above 7F: inside a system exclusive message "
                                          "every byte must be 00 to 7F.";
        QTest::newRow("F7 inside") << "7E F7 09 F7"
                                   << "Byte 2 of the message is F7, above 7F: inside a system exclusive message "
                                      "every byte must be 00 to 7F.";
    }
    // A refused Apply keeps the dialog open, leaves the song and undo history untouched and shows
    // one information message.
    void refusalsLeaveTheEvent() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        Open(d, eGmOn);
        d.WarEdit->setText(text);
        d.OkBtn->click();
        QVERIFY(d.isVisible());
        QCOMPARE(f.All(), before);
        QVERIFY(!f.doc.Editor().History().CanUndo());
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QCOMPARE(f.rig.Messages[0].Icon, QMessageBox::Information);
        QCOMPARE(f.rig.Messages[0].Text, message);
    }

    // Each kind of universal message opens its page; the controls show the
    // message and Apply writes the bytes they edit, nothing else.
    void sliderPages_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("bar");  // the one master bar shown
        QTest::addColumn<QString>("written");
        QTest::newRow("scale/octave") << int(eTuning) << 1 << ""
                                      << "7E 7F 08 08 03 7F 7D 46 40 40 40 40 40 40 40 40 40 40 00 F7";
        // TimeBar is set to 100, which is written as 64 hex, and the reverb type box index 8 as
        // 08.
        QTest::newRow("reverb") << int(eReverb) << 2 << ""
                                << "7F 7F 04 05 01 01 01 01 01 00 08 01 64 F7";
        // The four bars, set to 10, 20, 30 and 40, are written as 0A, 14, 1E and 28 after their
        // parameter numbers 01 to 04.
        QTest::newRow("chorus") << int(eChorus) << 3 << ""
                                << "7F 7F 04 05 01 01 01 01 02 00 05 01 0A 02 14 03 1E 04 28 F7";
        QTest::newRow("master volume") << int(eVolume) << 4 << "VolumBar"
                                       << "7F 7F 04 01 11 64 F7";
        QTest::newRow("master fine") << int(eFine) << 4 << "FineBar"
                                     << "7F 7F 04 03 00 64 F7";
        QTest::newRow("master coarse") << int(eCoarse) << 4 << "CoarsBar"
                                       << "7F 7F 04 04 00 64 F7";
        // Balance shows none of the three bars, so the loop's setting of 100 on hidden bars must
        // leave the message as it was.
        QTest::newRow("master balance") << int(eBalance) << 4 << ""
                                        << "7F 7F 04 02 00 40 F7";
    }
    // Each row opens its page straight away and shows the stored text. It then changes some
    // controls and checks that Apply writes exactly the written bytes at that event.
    void sliderPages() {
        QFETCH(int, index);
        QFETCH(int, page);
        QFETCH(QString, bar);
        QFETCH(QString, written);
        Fixture f;
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        Open(d, eGmOn);  // a page of the last showing must not linger
        d.reject();
        Open(d, index);
        QCOMPARE(VisibleTabs(d), (QList<int>{0, page}));
        QCOMPARE(d.Pages->currentIndex(), page);
        // kMessages starts at eGmOn, hence the offset.
        QCOMPARE(d.WarEdit->text(), QString::fromLatin1(kMessages[index - eGmOn]));
        switch (page) {
            case 1:
                QVERIFY(d.Ch01Chck->isChecked() && d.Ch02Chck->isChecked() && d.Ch15Chck->isChecked());
                QVERIFY(!d.Ch16Chck->isChecked());
                QCOMPARE(d.CLbl->text(), QStringLiteral("0"));
                d.Ch02Chck->setChecked(false);
                d.Ch16Chck->setChecked(true);
                d.CTrk->setValue(70);
                d.BTrk->setValue(0);
                // The expected labels fit a display of the slider value minus 64: 70 shows 6 and 0
                // shows -64.
                QCOMPARE(d.CLbl->text(), QStringLiteral("6"));
                QCOMPARE(d.BLbl->text(), QStringLiteral("-64"));
                break;
            case 2:
                QCOMPARE(d.ReverbTypeBox->currentText(), QStringLiteral("Hall L"));
                // The message's time byte 40 hex is shown in decimal as 64.
                QCOMPARE(d.TimeLbl->text(), QStringLiteral("64"));
                d.ReverbTypeBox->setCurrentIndex(8);
                d.TimeBar->setValue(100);
                break;
            case 3:
                QCOMPARE(d.ChorusTypeBox->currentText(), QStringLiteral("GM Chorus3"));
                // The depth byte 13 hex shows as 19.
                QCOMPARE(d.DepthLbl->text(), QStringLiteral("19"));
                d.ChorusTypeBox->setCurrentIndex(5);
                d.RateBar->setValue(10);
                d.DepthBar->setValue(20);
                d.FeedbackBar->setValue(30);
                d.SendBar->setValue(40);
                QCOMPARE(d.SendLbl->text(), QStringLiteral("40"));
                break;
            case 4:
                // Every bar gets 100, yet only the visible one may reach the message; for volume
                // this means 7F becomes 64.
                for (QSlider* b : {d.VolumBar, d.FineBar, d.CoarsBar}) {
                    QCOMPARE(b->isVisibleTo(&d), b->objectName() == bar);
                    b->setValue(100);
                }
                if (bar == QLatin1String("VolumBar")) QCOMPARE(d.VolumLbl->text(), QStringLiteral("100"));
                // Fine shows 100 minus 64 = 36, while volume shows its raw 100.
                if (bar == QLatin1String("FineBar")) QCOMPARE(d.FineLbl->text(), QStringLiteral("36"));
                break;
        }
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.Hex(index), written);
        auto after = f.All();
        after[static_cast<std::size_t>(index)] = before[static_cast<std::size_t>(index)];
        QCOMPARE(after, before);
        QVERIFY(f.rig.Messages.empty());
    }

    // A slider page writes only while it is the page shown; the hexadecimal
    // page always shows the working copy.
    void valuesOfALeftPageAreLost() {
        // The TimeBar change is dropped once the hex page is current, so Apply writes the stored
        // bytes unchanged.
        Fixture f;
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        Open(d, eReverb);
        d.TimeBar->setValue(100);
        d.Pages->setCurrentIndex(0);
        QCOMPARE(d.WarEdit->text(), QString::fromLatin1(kMessages[eReverb - eGmOn]));
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.All(), before);
        // Back on the page, it shows the working copy again.
        d.Pages->setCurrentIndex(2);
        // Returning to the page reloads it from the working copy, so the bar is back at 40 hex.
        QCOMPARE(d.TimeBar->value(), 0x40);
    }

    // A reverb type the list does not name shows no choice and is kept; the
    // page works on what was typed.
    void unnamedReverbTypeIsKept() {
        // Type byte 0A is not in the box, so the box shows no choice (-1). The write still keeps
        // 0A and only replaces the time byte with 01.
        Fixture f;
        TEditSysexDlg d(&f.doc);
        Open(d, eReverb);
        d.Pages->setCurrentIndex(0);
        d.WarEdit->setText(QStringLiteral("7F 7F 04 05 01 01 01 01 01 00 0A 01 40 F7"));
        d.Pages->setCurrentIndex(2);
        QCOMPARE(d.ReverbTypeBox->currentIndex(), -1);
        d.TimeBar->setValue(1);
        d.OkBtn->click();
        QCOMPARE(f.Hex(eReverb), QStringLiteral("7F 7F 04 05 01 01 01 01 01 00 0A 01 01 F7"));
    }

    // A slider page refuses a message that is not whole, like the text does.
    void sliderPageRefusesABrokenMessage() {
        Fixture f;
        TEditSysexDlg d(&f.doc);
        Open(d, eVolume);
        d.Pages->setCurrentIndex(0);
        // Ending in 80, the parse is not a master message, so page 4 hides.
        d.WarEdit->setText(QStringLiteral("7F 7F 04 01 11 7F 80"));  // F7 added by the typing only
        QCOMPARE(VisibleTabs(d), (QList<int>{0}));
        // The sixth byte 7F plus the added F7 gives the master length again, so page 4 shows even
        // though 91 is above 7F.
        d.WarEdit->setText(QStringLiteral("7F 7F 04 01 91 7F"));  // 6 bytes and F7: master again
        QCOMPARE(VisibleTabs(d), (QList<int>{0, 4}));
        QCOMPARE(d.Pages->currentIndex(), 0);  // typing shows the page but stays
        d.Pages->setCurrentIndex(4);
        d.VolumBar->setValue(90);
        // Apply from the slider page runs the same check as the text. It refuses at byte 5, which
        // is 91, and the stored event stays as loaded.
        d.OkBtn->click();
        QVERIFY(d.isVisible());
        QCOMPARE(f.Hex(eVolume), QString::fromLatin1(kMessages[eVolume - eGmOn]));
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QVERIFY(f.rig.Messages[0].Text.startsWith(QStringLiteral("Byte 5 of the message is 91")));
    }

    void typingChoosesThePage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        // F7 is added by the typing parse, so a message without it still selects its page.
        QTest::newRow("tuning without F7") << "7E 7F 08 08 01 7F 7F 40 40 40 40 40 40 40 40 40 40 40 40" << 1;
        // A 20-byte message starting with 7E selects page 1 here, even though its other bytes are
        // not those of the tuning message.
        QTest::newRow("20 bytes of 7E, no tuning") << "7E 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11" << 1;
        QTest::newRow("reverb") << "7F 7F 04 05 01 01 01 01 01 00 04 01 40 F7" << 2;
        QTest::newRow("chorus") << "7F 7F 04 05 01 01 01 01 02 00 02 01 03 02 13 03 08 04 00 F7" << 3;
        // Lone digits are padded, giving six bytes plus F7.
        QTest::newRow("master") << "7F 7F 4 1 0 64" << 4;
        QTest::newRow("three bytes") << "7F 7F" << 0;
        QTest::newRow("Yamaha") << "43 10 4C 00 00 7E 00 F7" << 0;
    }
    // Typing only changes which tabs are visible; the current tab stays on hex.
    void typingChoosesThePage() {
        QFETCH(QString, text);
        QFETCH(int, page);
        Fixture f;
        TEditSysexDlg d(&f.doc);
        Open(d, eGmOn);
        d.WarEdit->setText(text);
        QCOMPARE(VisibleTabs(d), page ? (QList<int>{0, page}) : QList<int>{0});
        QCOMPARE(d.Pages->currentIndex(), 0);
        QCOMPARE(d.WarEdit->text(), text);  // the text is not rewritten under the cursor
    }

    // The list holds one entry per line of the [UNIVERSAL] section, named by the text before "=".
    void readyMadeMessages() {
        Fixture f;
        TEditSysexDlg d(&f.doc);
        Open(d, eGmOn);
        QCOMPARE(d.SysExList->count(), 2);
        QCOMPARE(d.SysExList->item(1)->text(), QStringLiteral("Volume 100"));
        QVERIFY(d.SysExList->selectedItems().isEmpty());
        const QRect r = d.SysExList->visualItemRect(d.SysExList->item(1));
        // A single click selects the entry, and the double click puts its bytes in the edit.
        QTest::mouseClick(d.SysExList->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(d.SysExList->viewport(), Qt::LeftButton, {}, r.center());
        // The file may leave out the closing F7; the edit shows it.
        QCOMPARE(d.WarEdit->text(), QStringLiteral("7F 7F 04 01 00 64 F7"));
        QCOMPARE(VisibleTabs(d), (QList<int>{0, 4}));
        d.OkBtn->click();
        // Apply writes the ready-made message over the GM On event.
        QCOMPARE(f.Hex(eGmOn), QStringLiteral("7F 7F 04 01 00 64 F7"));
        // The next showing starts without a choice in the list.
        Open(d, eGmOn);
        QVERIFY(d.SysExList->selectedItems().isEmpty());
    }

    // Cancel writes nothing; the reused dialog reads its event again.
    void cancelWritesNothing() {
        // The first Cancel follows a slider change and the second a text change. Neither may reach
        // the song or the undo history.
        Fixture f;
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        Open(d, eReverb);
        d.TimeBar->setValue(3);
        d.AnulujBtn->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        Open(d, eGmOn);
        d.WarEdit->setText(QStringLiteral("7E 7F 09 03 F7"));
        d.AnulujBtn->click();
        QCOMPARE(f.All(), before);
        QVERIFY(!f.doc.Editor().History().CanUndo());
        Open(d, eGmOn);
        // Reopening shows the stored bytes, not the cancelled text.
        QCOMPARE(d.WarEdit->text(), QStringLiteral("7E 7F 09 01 F7"));
    }

    // An index out of the list or at another kind of event: nothing to edit.
    void wrongEventShowsNothing_data() {
        // Indices -1 and eEnd + 1 fall outside the list; tempo, note and end are events of another
        // kind.
        QTest::addColumn<int>("index");
        QTest::newRow("none") << -1;
        QTest::newRow("past the end") << int(eEnd + 1);
        QTest::newRow("tempo") << int(eTempo);
        QTest::newRow("note") << int(eNoteOn);
        QTest::newRow("end of track") << int(eEnd);
    }
    void wrongEventShowsNothing() {
        QFETCH(int, index);
        Fixture f;
        // An open output lets the test prove that TEST sends nothing here.
        TRecordingSink* out = f.OpenOutput();
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        Open(d, eReverb);  // a page of the last showing must not stay editable
        d.reject();
        Open(d, index);
        QVERIFY(d.WarEdit->text().isEmpty());
        QCOMPARE(VisibleTabs(d), QList<int>{0});
        QVERIFY(!d.OkBtn->isEnabled());
        QVERIFY(!d.TestBtn->isEnabled());
        QVERIFY(!d.Pages->isEnabled());
        QCOMPARE(d.StatusLbl->text(),
                 QStringLiteral("This event is not a system exclusive message: there is nothing to edit."));
        // The handlers are called directly, because click() on a disabled button does nothing; the
        // handlers themselves must refuse.
        d.OkBtnClick();
        d.TestBtnClick();
        QCOMPARE(f.All(), before);
        QCOMPARE(out->Count(), std::size_t{0});
        QVERIFY(f.rig.Messages.empty());
    }

    // A record whose count disagrees with its bytes is not edited either.
    void brokenRecordShowsNothing() {
        Fixture f;
        // The record claims 9 bytes but holds two; StopFirst is the guard this edit runs under.
        f.doc.Edit(QStringLiteral("break"), TEditGuard::StopFirst, [](TGMidi2& s) {
            s.Events[eGmOn] = TEventTab{0x10, kSysEx, 9, 0x7E, 0xF7};
        });
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        Open(d, eGmOn);
        QVERIFY(!d.OkBtn->isEnabled());
        // Again called directly past the disabled button, so the handler's own check is exercised.
        d.OkBtnClick();
        QCOMPARE(f.All(), before);
    }

    void testSendsTheMessageAsItStands() {
        Fixture f;
        TRecordingSink* out = f.OpenOutput();
        QVERIFY(out);
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        QCOMPARE(d.TestBtn->text(), QStringLiteral("Test"));
        Open(d, eGmOn);
        // Lone digits are padded and F7 added before sending; nothing is written to the song.
        d.WarEdit->setText(QStringLiteral("7E 7F 9 3"));  // sent as the typing reads it
        d.TestBtn->click();
        // Take returns the recorded sends and empties the record; the later Count() of zero relies
        // on that.
        auto sent = out->Take();
        QCOMPARE(sent.size(), std::size_t{1});
        QCOMPARE(sent[0].Bytes, (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7}));
        QCOMPARE(d.StatusLbl->text(), QStringLiteral("The message was sent to Recorder."));
        // A slider page sends its values.
        d.reject();
        Open(d, eVolume);
        d.VolumBar->setValue(5);
        d.TestBtn->click();
        sent = out->Take();
        QCOMPARE(sent.size(), std::size_t{1});
        // The volume bar's 5 replaces the last data byte 7F with 05.
        QCOMPARE(sent[0].Bytes, (std::vector<uint8_t>{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x11, 0x05, 0xF7}));
        // A message that is not whole is not sent.
        d.Pages->setCurrentIndex(0);
        d.WarEdit->setText(QStringLiteral("7E 90 01 F7"));
        d.TestBtn->click();
        QCOMPARE(out->Count(), std::size_t{0});
        QVERIFY(d.StatusLbl->text().startsWith(QStringLiteral("Not sent: Byte 2 of the message is 90")));
        // An output that fails says so.
        d.WarEdit->setText(QStringLiteral("7E 7F 09 01 F7"));
        // The sink is told to refuse the next send with this reason, which the status line
        // repeats.
        out->Fail("the port is gone");
        d.TestBtn->click();
        QCOMPARE(d.StatusLbl->text(), QStringLiteral("Output Recorder did not take the message: the port is gone"));
        // No output: nothing to send to.
        f.doc.Player().CloseOutput();
        d.TestBtn->click();
        QCOMPARE(d.StatusLbl->text(), QStringLiteral("No MIDI output is open: the message was not sent."));
        d.reject();
        QCOMPARE(f.All(), before);  // TEST never writes
        QVERIFY(f.rig.Messages.empty());
    }

    // A dump longer than a line edit holds by default comes back whole.
    void longDumpIsKeptWhole() {
        // A 12000-byte dump starting 43 and ending F7, so its hex text is 12000 × 3 − 1 = 35999
        // characters, two digits per byte with blanks between. That is more than the 32767 a
        // QLineEdit accepts by default.
        std::vector<int> dump(12000, 0x01);
        dump.front() = 0x43;
        dump.back() = 0xF7;
        const Bytes track = Cat({SysexEvent(0, dump), kEnd});
        // Two records: the dump and the end of track.
        Fixture f(Smf(0, 1, 96, {track}), 2);
        const auto before = f.All();
        TEditSysexDlg d(&f.doc);
        Open(d, 0);
        QCOMPARE(d.WarEdit->text().size(), qsizetype{12000 * 3 - 1});
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Applying the unchanged text must store the same bytes, which proves the text was not
        // cut.
        QCOMPARE(f.All(), before);
    }

    // Every language: its captions and refusals, and no button cut short.
    void languages() {
        Fixture f;
        TEditSysexDlg d(&f.doc);
        // Each base selects one language's texts; LoadTexts reapplies them to the open dialog.
        for (int base : {1000, 2000, 3000, 4000, 5000}) {
            f.doc.ApplyLanguage(base);
            d.LoadTexts();
            QCOMPARE(d.windowTitle(), QString::fromStdString(LoadText(base + 720)));
            QCOMPARE(d.TestBtn->text(), QString::fromStdString(LoadText(base + 820)));
            QCOMPARE(d.RateCap->text(), QString::fromStdString(LoadText(base + 831)));
            QCOMPARE(d.Pages->tabText(3), QString::fromStdString(LoadText(base + 892)));
            Open(d, eChorus);
            // A width below the size hint would mean a caption cut short in that language.
            for (QWidget* w : std::initializer_list<QWidget*>{d.OkBtn, d.AnulujBtn, d.TestBtn, d.FeedbackCap})
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
            d.Pages->setCurrentIndex(0);
            d.WarEdit->setText(QStringLiteral("80"));
            // Cleared per language, so exactly one message is expected each time.
            f.rig.Messages.clear();
            d.OkBtn->click();
            QCOMPARE(f.rig.Messages.size(), std::size_t{1});
            QCOMPARE(f.rig.Messages[0].Caption, QString::fromStdString(LoadText(base + 957)));
            // The refusal text is built from the text table with byte number 1 and the byte "80".
            QCOMPARE(f.rig.Messages[0].Text,
                     Fmt(QString::fromStdString(LoadText(base + 826)), {int64_t{1}, std::string("80")}));
            d.reject();
        }
    }
};

// Creates the application object and runs every private slot above as a test.
QTEST_MAIN(TestEditSysexFrm)
#include "tst_EditSysexFrm.moc"
