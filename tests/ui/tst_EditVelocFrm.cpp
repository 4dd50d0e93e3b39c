// The velocity/pitch editor on a small song: the velocity group of a channel
// without notes, Execute as one undo step and its own Undo, the question on
// Close, the layers of a drum sound, a refused transposition, and the voice
// and the auditioned keys sent to the output.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "EditVelocFrm.h"
#include "OutsideChange.h"
#include "PlayerForm.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"
#include "VelocityPane.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// Channel 1: keys 60, 62, 64 with velocities 30, 60, 90. Channel 2: key 120,
// velocity 70. Channel 10: drum keys 38 (velocity 100) and 36 (velocity 50).
Bytes VelocSong() {
    // Note offs are written as note ons with velocity 0, which NoteOns skips. On channel 10 both
    // drum notes start at the same tick, so they sound together.
    return Smf(0, 1, 96,
               {Cat({{0x00, 0x90, 60, 30},
                     {0x10, 0x90, 60, 0},
                     {0x00, 0x90, 62, 60},
                     {0x10, 0x90, 62, 0},
                     {0x00, 0x90, 64, 90},
                     {0x10, 0x90, 64, 0},
                     {0x00, 0x91, 120, 70},
                     {0x10, 0x91, 120, 0},
                     {0x00, 0x99, 38, 100},
                     {0x00, 0x99, 36, 50},
                     {0x10, 0x99, 38, 0},
                     {0x00, 0x99, 36, 0},
                     kEnd})});
}

// Finds a control of the dialog by object name and type. A missing control, or one of another
// type, aborts the whole run with qFatal, so each later step can use the pointer without a null
// check.
template <class T>
T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

using Bytes3 = std::vector<std::vector<uint8_t>>;

// Builds a fresh document, song, recording output and dialog for each test function or data row,
// so no state carries from one case to the next. Tests give the dialog its channel and voice
// through Open before it is shown.
struct Fixture {
    TUiRig rig;
    // The fake devices keep the output in memory, so what the dialog sends can be read back
    // through a TRecordingSink.
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    std::unique_ptr<TEditVelocDlg> dlg;
    std::vector<TEventTab> original;
    TRecordingSink* out = nullptr;

    Fixture() {
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        const Bytes song = VelocSong();
        // The song is loaded from the bytes of VelocSong through ReplaceSong. A failed load stops
        // the run here, instead of letting every later check fail on an empty song.
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "veloc.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        // A copy of the events as loaded. It is the reference for each check that the song was
        // left unchanged or was restored by an undo.
        original = doc.Song->Events;
        doc.Player().OpenOutput("Recorder");
        // The sink is the device the fake list created last, which is the one OpenOutput has just
        // opened.
        out = static_cast<TFakeDevices&>(doc.Player().Devices()).Last;
        // The dialog is created only after the song and the output exist, and it is not shown yet.
        // Open fills in its channel and voice first.
        dlg = std::make_unique<TEditVelocDlg>(&doc);
    }
    // Channel is 0-based, as the title shows channel + 1. An msb of 255 is the case where nothing
    // is sent when the dialog shows.
    void Open(int channel, int msb, int lsb, int program) {
        dlg->Channel = channel;
        dlg->MSB = msb;
        dlg->LSB = lsb;
        dlg->Program = program;
        // Draining the sink here means the next Sent call holds only what showing the dialog
        // sends.
        Sent();  // what opening the output sent
        dlg->show();
        // Waits until the window is exposed, so clicks and key presses reach a visible widget. On
        // failure QVERIFY returns from Open and marks the test failed.
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    }
    template <class T>
    T* C(const char* name) {
        return Child<T>(dlg.get(), name);
    }
    // Moves a bar as the user does, to a velocity.
    void Drag(const char* bar, int velocity) { C<QSlider>(bar)->setValue(PositionOfVelocity(velocity)); }
    // (key, velocity) of the note ons of a channel.
    std::vector<std::pair<int, int>> NoteOns(int channel) const {
        std::vector<std::pair<int, int>> r;
        // Keeps events whose status byte is 0x90 plus the channel and whose velocity is non-zero,
        // in song order. Because velocity 0 ends a note, each note is counted once.
        for (const TEventTab& e : doc.Song->Events)
            if (e.size() >= 4 && e[1] == 0x90 + channel && e[3] != 0) r.emplace_back(e[2], e[3]);
        return r;
    }
    // Take empties the sink, so each call returns only the messages sent since the previous call,
    // as raw byte vectors.
    Bytes3 Sent() {
        Bytes3 r;
        for (const auto& e : out->Take()) r.push_back(e.Bytes);
        return r;
    }
};

using Notes = std::vector<std::pair<int, int>>;

}  // namespace

// Each slot builds its own Fixture, so the cases do not depend on the order in which they run.
class TestEditVelocFrm : public QObject {
    Q_OBJECT
private slots:
    // Channel index 5 has no notes in VelocSong. Index 0 has keys 60, 62 and 64, which the key
    // list shows highest first, each as its number and note name.
    void velocityGroupOnlyForAChannelWithNotes_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("no notes") << 5 << true << QStringList{};
        QTest::newRow("notes") << 0 << false << QStringList{"[64] E3", "[62] D3", "[60] C3"};
    }
    void velocityGroupOnlyForAChannelWithNotes() {
        QFETCH(int, channel);
        QFETCH(bool, hidden);
        QFETCH(QStringList, keys);
        Fixture f;
        f.Open(channel, 0, 0, 0);
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Velocity/Pitch editor, channel: %1").arg(channel + 1));
        QCOMPARE(f.C<QGroupBox>("DynamikaGrp")->isHidden(), hidden);
        auto* list = f.C<QListWidget>("DrList");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        QCOMPARE(shown, keys);
        // Clicking WykonajBtn with nothing changed must leave the events equal to the loaded ones
        // and must not enable CofnijBtn.
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        QCOMPARE(f.doc.Song->Events, f.original);
        QVERIFY(!f.C<QPushButton>("CofnijBtn")->isEnabled());
    }

    // An msb of 121 with lsb 2 and program 5 on channel index 0 goes out as controller 0, then
    // controller 32, then a program change, all on channel 1. An msb of 255 sends nothing.
    void voiceIsSentWhenTheCallerFoundOne_data() {
        QTest::addColumn<int>("msb");
        QTest::addColumn<Bytes3>("sent");
        QTest::newRow("voice") << 121 << Bytes3{{0xB0, 0, 121}, {0xB0, 32, 2}, {0xC0, 5}};
        QTest::newRow("no voice") << 255 << Bytes3{};
    }
    void voiceIsSentWhenTheCallerFoundOne() {
        QFETCH(int, msb);
        QFETCH(Bytes3, sent);
        Fixture f;
        f.Open(0, msb, 2, 5);
        QCOMPARE(f.Sent(), sent);
    }

    void executeIsOneUndoStepAndUndoRestores() {
        Fixture f;
        f.Open(0, 0, 0, 0);
        QVERIFY(!f.C<QCheckBox>("MicroChck")->isChecked());
        QCOMPARE(f.C<QLabel>("srVelLbl")->text(), QStringLiteral("60"));
        // Moving the range from 30..90 to 40..80 maps each velocity linearly. 30 goes to 40 and 90
        // goes to 80. 60, the middle of the old range, goes to 60, the middle of the new one, so
        // the average label stays 60.
        f.Drag("MinBar", 40);
        f.Drag("MaxBar", 80);
        QCOMPARE(f.C<QLabel>("minVelLbl")->text(), QStringLiteral("40"));
        QCOMPARE(f.C<QLabel>("maxVelLbl")->text(), QStringLiteral("80"));
        QCOMPARE(f.C<QLabel>("srVelLbl")->text(), QStringLiteral("60"));
        QVERIFY(f.dlg->Pane->HasUnappliedChanges());
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        QCOMPARE(f.NoteOns(0), (Notes{{60, 40}, {62, 60}, {64, 80}}));
        // The other channel is untouched: only the dialog's channel is rescaled.
        QCOMPARE(f.NoteOns(1), (Notes{{120, 70}}));
        // The details are read again: the new range is the measured one.
        QVERIFY(!f.dlg->Pane->HasUnappliedChanges());
        QCOMPARE(f.C<QLabel>("minVelLbl")->text(), QStringLiteral("40"));
        // One step of the document's history.
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.doc.Song->Events, f.original);
        QVERIFY(f.doc.Redo());
        QCOMPARE(f.NoteOns(0), (Notes{{60, 40}, {62, 60}, {64, 80}}));
        // The history moved the song on: the dialog's own Undo is not offered
        // (Edit -> Undo is the way back) until its next Execute.
        auto* undo = f.C<QPushButton>("CofnijBtn");
        QVERIFY(!undo->isEnabled());
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        // Undoing through the document again makes the dialog read the song afresh, so the minimum
        // label goes back to the measured 30.
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.C<QLabel>("minVelLbl")->text(), QStringLiteral("30"));
        f.Drag("MinBar", 40);
        f.Drag("MaxBar", 80);
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        QCOMPARE(f.NoteOns(0), (Notes{{60, 40}, {62, 60}, {64, 80}}));
        // The dialog's own Undo.
        QVERIFY(undo->isEnabled());
        // The dialog's own CofnijBtn restores the loaded events and reads the range again.
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(f.doc.Song->Events, f.original);
        QCOMPARE(f.C<QLabel>("minVelLbl")->text(), QStringLiteral("30"));
        // Close asks nothing, and the caller is told to refresh.
        QTest::mouseClick(f.C<QPushButton>("ZamknijBtn"), Qt::LeftButton);
        // Messages records each message box shown. It is empty here because Close asked nothing,
        // with no change left unapplied.
        QVERIFY(f.rig.Messages.empty());
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
    }

    // With PowiazChck on, moving one bar shifts the other by the same amount. Moving max from 90
    // to 127 is +37, so min goes from 30 to 67. Then moving min from 67 to 1 is -66, so max goes
    // from 127 to 61.
    void linkedBarsMoveTogether() {
        Fixture f;
        f.Open(0, 0, 0, 0);
        f.C<QCheckBox>("PowiazChck")->click();
        f.Drag("MaxBar", 127);
        QCOMPARE(f.C<QLabel>("minVelLbl")->text(), QStringLiteral("67"));
        f.Drag("MinBar", 1);
        QCOMPARE(f.C<QLabel>("maxVelLbl")->text(), QStringLiteral("61"));
        // ResetBtn returns both bars to the measured 30 and 90 and clears the unapplied state, but
        // leaves the link box checked.
        QTest::mouseClick(f.C<QPushButton>("ResetBtn"), Qt::LeftButton);
        QCOMPARE(f.C<QLabel>("minVelLbl")->text(), QStringLiteral("30"));
        QCOMPARE(f.C<QLabel>("maxVelLbl")->text(), QStringLiteral("90"));
        QVERIFY(f.C<QCheckBox>("PowiazChck")->isChecked());
        QVERIFY(!f.dlg->Pane->HasUnappliedChanges());
    }

    // Close, Escape and the window's close box all ask the same question.
    void closeWithChangesAsks_data() {
        // Each of the three ways is run with both answers. No closes without writing and rejects;
        // Yes writes the new range and accepts. With min 50 and max still 90, 30 maps to 50, 60
        // maps to 70 and 90 stays 90.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("way");
        QTest::addColumn<Notes>("after");
        QTest::addColumn<int>("result");
        const Notes kept{{60, 30}, {62, 60}, {64, 90}}, applied{{60, 50}, {62, 70}, {64, 90}};
        for (const char* way : {"button", "escape", "close box"}) {
            QTest::addRow("no, %s", way) << int(QMessageBox::No) << way << kept << int(QDialog::Rejected);
            QTest::addRow("yes, %s", way) << int(QMessageBox::Yes) << way << applied << int(QDialog::Accepted);
        }
    }
    void closeWithChangesAsks() {
        QFETCH(int, answer);
        QFETCH(QString, way);
        QFETCH(Notes, after);
        QFETCH(int, result);
        Fixture f;
        f.Open(0, 0, 0, 0);
        f.Drag("MinBar", 50);
        // The rig answers the next message box from this queue, so the question is answered
        // without a user. One answer is queued because exactly one question is expected.
        f.rig.Answers.push_back(static_cast<QMessageBox::StandardButton>(answer));
        if (way == QStringLiteral("button"))
            QTest::mouseClick(f.C<QPushButton>("ZamknijBtn"), Qt::LeftButton);
        else if (way == QStringLiteral("escape"))
            QTest::keyClick(f.dlg.get(), Qt::Key_Escape);
        else
            f.dlg->close();
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QCOMPARE(f.rig.Messages[0].Caption, QStringLiteral("Confirm"));
        QCOMPARE(f.rig.Messages[0].Text, QStringLiteral("Was changed, you want to save?"));
        QCOMPARE(f.NoteOns(0), after);
        QVERIFY(!f.dlg->isVisible());
        QCOMPARE(f.dlg->result(), result);
    }

    void drumSoundShowsItsLayers() {
        Fixture f;
        // A private copy of the definition: the program's data files stay as they are.
        IniFile& definition = f.doc.Voices.InstrumentIni;
        // Reopens the instrument definition from its current text under a path in the rig's
        // folder, so WriteString changes only this copy. The entry written next is what the first
        // key's bands show.
        definition.OpenBytes(definition.Text(), f.rig.Dir.filePath(QStringLiteral("GM2.idl")).toStdString());
        definition.WriteString("LayerDrum", "0026", "40,90,127,");
        // An msb of 120 on channel index 9 opens a drum kit, so MicroChck starts checked and the
        // first key, 38, is selected.
        f.Open(9, 120, 0, 0);
        auto* list = f.C<QListWidget>("DrList");
        QVERIFY(f.C<QCheckBox>("MicroChck")->isChecked());
        QCOMPARE(list->item(0)->text(),
                 QStringLiteral("[38] ") + QString::fromStdString(f.doc.Voices.noteName("Standard Set", "X", 38)));
        QCOMPARE(list->currentRow(), 0);
        const auto* box = f.dlg->Pane->WarstwyBox;
        // Each band's height is the box height scaled by its top velocity over 127. For key 38,
        // 254*40/127 = 80 gives 174..254, 254*90/127 = 180 gives 74..174, and 127 reaches the top
        // at 0. For key 36, 254*80/127 = 160 gives 94..254.
        QCOMPARE(box->height(), 254);
        QVERIFY(box->Bands() == (std::vector<LayerBand>{{174, 254, 0, 40}, {74, 174, 1, 90}, {0, 74, 2, 127}}));
        list->setCurrentRow(1);  // key 36: "80,127," in the definition
        QVERIFY(box->Bands() == (std::vector<LayerBand>{{94, 254, 0, 80}, {0, 94, 1, 127}}));
        // The velocity labels follow the selected key: key 36 has only the one velocity, 50.
        QCOMPARE(f.C<QLabel>("maxVelLbl")->text(), QStringLiteral("50"));
    }

    // Values of 255 mean no voice and no kit. The key is shown by number alone, with an empty name
    // after it.
    void noVoiceAndNoKitShowEmptyNames() {
        Fixture f;
        f.Open(9, 255, 255, 255);
        auto* list = f.C<QListWidget>("DrList");
        QCOMPARE(list->item(0)->text(), QStringLiteral("[38] "));
    }

    void transpositionOffTheScaleIsRefused() {
        Fixture f;
        f.Open(1, 0, 0, 0);
        // Channel index 1 holds only key 120. Clicking MicroChck on enables the key list, with
        // that key selected.
        f.C<QCheckBox>("MicroChck")->click();
        auto* list = f.C<QListWidget>("DrList");
        auto* updown = f.C<QSpinBox>("TransUpDo");
        QVERIFY(list->isEnabled());
        QCOMPARE(list->currentRow(), 0);
        // Drains what showing sent, so the next Sent holds only what the transposition sends.
        f.Sent();
        // 120 + 10 = 130 is beyond the top key of 127, so the value is refused. The box goes back
        // to 0, and neither the name nor the stored transposition changes. 120 + 5 = 125 is
        // accepted.
        updown->setValue(10);
        QCOMPARE(updown->value(), 0);
        QCOMPARE(list->item(0)->text(), QStringLiteral("[120] C8"));
        QCOMPARE(f.dlg->Pane->Details().KeyDetails[0].Transposition, 0);
        updown->setValue(5);
        QCOMPARE(list->item(0)->text(), QStringLiteral("[125] F8"));
        // The messages are read after the spin box's button is released. They hold an on and an
        // off of key 120, then an on and an off of key 125, each with the song's velocity of 70.
        QTest::mouseRelease(updown, Qt::LeftButton);
        QCOMPARE(f.Sent(), (Bytes3{{0x91, 120, 70}, {0x91, 120, 0}, {0x91, 125, 70}, {0x91, 125, 0}}));
        // Auditioning the key plays it transposed, until the button is let go.
        const QRect item = list->visualItemRect(list->item(0));
        // Pressing and releasing on the list item plays the transposed key 125 and then stops it.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(f.Sent(), (Bytes3{{0x91, 125, 70}, {0x91, 125, 0}}));
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        // WykonajBtn moves this channel's note to 125 and leaves the notes of channel index 0 as
        // they were.
        QCOMPARE(f.NoteOns(1), (Notes{{125, 70}}));
        QCOMPARE(f.NoteOns(0), (Notes{{60, 30}, {62, 60}, {64, 90}}));
    }

    // PlayerNotifies feeds the player's notifications to the dialog directly. Started hides
    // PlayBtn, shows SkokBtn and AllChImg, and enables StopBtn; the stopped state reverses that.
    void playerNotificationsSwitchTheButtons() {
        Fixture f;
        f.Open(0, 0, 0, 0);
        auto* play = f.C<QToolButton>("PlayBtn");
        auto* stop = f.C<QToolButton>("StopBtn");
        PlayerNotifies(f.doc, kNotifyStarted, 1);
        QVERIFY(play->isHidden());
        QVERIFY(!f.C<QToolButton>("SkokBtn")->isHidden());
        QVERIFY(!f.C<QToolButton>("AllChImg")->isHidden());
        QVERIFY(stop->isEnabled());
        PlayerNotifies(f.doc, kNotifyState, kStateStopped);
        QVERIFY(!play->isHidden());
        QVERIFY(f.C<QToolButton>("SkokBtn")->isHidden());
        QVERIFY(!stop->isEnabled());
    }

    // Execute stops playback; the bar field keeps the bar that was playing,
    // and Play starts there again.
    void executeWhilePlayingKeepsTheBar() {
        Fixture f;
        const Bytes song = SlowBarsSong();
        // The bars song replaces VelocSong before Open, so the dialog reads that song instead.
        // PlayingFromBar then starts playback at bar 7.
        f.doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "bars.mid"); });
        f.Open(0, 0, 0, 0);
        QVERIFY(PlayingFromBar(f.doc, 7));
        f.Drag("MinBar", 40);
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        QCOMPARE(f.doc.Player().PlayState(), 0);
        QCOMPARE(f.C<QLineEdit>("TaktEdit")->text(), QStringLiteral("7"));
        // The spy is attached before PlayBtn is clicked, so no Restarted emission is missed.
        // QTRY_VERIFY runs the event loop until one arrives or the timeout passes.
        QSignalSpy restarted(&f.doc.Player(), &TPlayerBridge::Restarted);
        QTest::mouseClick(f.C<QToolButton>("PlayBtn"), Qt::LeftButton);
        QTRY_VERIFY(!restarted.isEmpty());
        QCOMPARE(restarted.front().front().toInt(), 7);
    }

    // A change made elsewhere while the editor is open: the figures follow,
    // the range set but not executed stays, and Execute writes what an editor
    // opened afresh with the same range writes.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        Fixture f;
        // The outside change is prepared before the dialog opens and made after the range is set,
        // so it lands while the dialog holds unapplied changes.
        TOutsideChange outside(f.doc, change, 0, OtherSong(VelocSong()));
        outside.Prepare();
        f.Open(0, 0, 0, 0);
        f.Drag("MinBar", 40);
        f.Drag("MaxBar", 80);
        outside.Make();
        // An empty DiffFromFreshRead means the dialog's figures equal those of a fresh read of the
        // changed song, while maxVelLbl still shows the range that was set.
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        QVERIFY(f.dlg->Pane->HasUnappliedChanges());
        QCOMPARE(f.C<QLabel>("maxVelLbl")->text(), QStringLiteral("80"));
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        const auto executed = Rows(f.doc.Song->Events);
        QVERIFY(executed != Rows(f.original));
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        // After the undo, the dialog is reopened and the same range is executed again. The result
        // must match, which shows the first Execute worked on the changed song rather than on what
        // the dialog had read earlier.
        QVERIFY(f.doc.Undo());
        f.dlg->hide();
        f.Open(0, 0, 0, 0);
        f.Drag("MinBar", 40);
        f.Drag("MaxBar", 80);
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        QCOMPARE(Rows(f.doc.Song->Events), executed);
    }
};

// QTEST_MAIN creates the application and runs each private slot, once per data row where a _data
// slot exists.
QTEST_MAIN(TestEditVelocFrm)
#include "tst_EditVelocFrm.moc"
