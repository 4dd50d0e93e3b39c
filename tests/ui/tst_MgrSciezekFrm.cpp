// The channels manager on a small song: the columns as read, drops of a
// channel onto an icon, a slot and the bin (each one undo step), a real drop
// event, the transposition at the edge of the scale and of chord events, the
// black-key count under a pending shift, the play switches and the hand-offs.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "Console.h"
#include "MgrSciezekFrm.h"
#include "OctavaForm.h"
#include "OutsideChange.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// Channel 1: keys 60, 125, 40. Channel 3: program 25, volume, pitch bend,
// keys 64 and 67. Channel 4: key 72, then a program change. Channel 10: key 36
// without a program change. A chord event with bass and root 10 (A#). The
// song lasts 40 bars, so that it still plays while a test looks.
Bytes ManagerSong() {
    return Smf(0, 1, 96,
               {Cat({{0x00, 0xC2, 0x18},       {0x00, 0xB2, 0x07, 0x64},
                     {0x00, 0xE2, 0x00, 0x50}, {0x00, 0xFF, 0x7F, 0x07, 0x42, 0x60, 0x08, 0x00, 0x0A, 0x0A, 0x00},
                     {0x00, 0x90, 0x3C, 0x64}, {0x00, 0x92, 0x40, 0x64},
                     {0x00, 0x93, 0x48, 0x64}, {0x00, 0x99, 0x24, 0x64},
                     {0x60, 0x90, 0x3C, 0x00}, {0x00, 0x90, 0x7D, 0x64},
                     {0x00, 0x92, 0x40, 0x00}, {0x00, 0x92, 0x43, 0x64},
                     {0x00, 0x93, 0x48, 0x00}, {0x00, 0xC3, 0x05},
                     {0x00, 0x99, 0x24, 0x00}, {0x60, 0x90, 0x7D, 0x00},
                     {0x00, 0x90, 0x28, 0x64}, {0x00, 0x92, 0x43, 0x00},
                     {0x60, 0x90, 0x28, 0x00}, kEnd})});
}

// Each test builds its own Fixture, so every case starts from a freshly loaded song, a document
// with fake devices and a newly shown manager; nothing carries over between tests.
struct Fixture {
    TUiRig rig;
    // The raw pointer stays usable because the document takes ownership of the same object; this
    // member must be declared before doc, since members are initialised in declaration order and
    // doc's initialiser reads it.
    TFakeDevices* devices = new TFakeDevices;
    TSongDocument doc{TUiRig::DataFolder(), std::unique_ptr<TMidiDevices>(devices)};
    std::unique_ptr<TMgrSciezekDlg> dlg;
    // Rows of the song as loaded, before any test acts; after a change, a single undo must bring
    // the song back to exactly these rows.
    std::vector<std::vector<int32_t>> original;
    // The order matters: language and data files first, then the song, then the output, then the
    // snapshot, and the dialog last so that its columns read the loaded song; qFatal ends the
    // whole run, because no test means anything without the song.
    explicit Fixture(const Bytes& song = ManagerSong()) {
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "manager.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        doc.Player().OpenOutput("Recorder");
        original = Rows(doc.Song->Events);
        dlg = std::make_unique<TMgrSciezekDlg>(&doc);
        // With the periodic timer stopped, nothing refreshes behind a test's back; activityLights
        // drives TimerTick by hand and counts the ticks itself.
        dlg->Timer->stop();
        dlg->show();
    }
    // Stops any playback a test started; dlg is declared after doc, so it is destroyed first and
    // never outlives the document it points to.
    ~Fixture() { doc.StopPlayback(); }
    TMgrSciezekDlg::TColumn& Column(int c) { return dlg->Columns[static_cast<std::size_t>(c)]; }
    // Counted before and after an action to prove that a change added exactly one undo step, or
    // none when the song stayed the same.
    std::size_t Steps() { return doc.Editor().History().UndoSteps(); }
    // The channel's records in list order: "n64" a note on, "c7" a controller,
    // "p24" a program change, "b" pitch bend; note offs left out.
    QString Summary(int ch) const {
        QStringList parts;
        for (const TEventTab& e : doc.Song->Events) {
            // ch is 0-based, so 2 selects channel 3; codes below 0x90 (note offs) and the system
            // and meta range from 0xF0 up are skipped.
            if (e.Code() < 0x90 || e.Code() > 0xEF || (e.Code() & 0x0F) != ch) continue;
            switch (e.Code() & 0xF0) {
                case 0x90:
                    // A note on with velocity 0 acts as a note off and is left out as well, so
                    // only sounding notes are listed.
                    if (e[3] > 0) parts << QStringLiteral("n%1").arg(e[2]);
                    break;
                case 0xB0:
                    parts << QStringLiteral("c%1").arg(e[2]);
                    break;
                case 0xC0:
                    // Programs are shown 1-based: raw 24 prints "p25", which is why the splitter
                    // hook later receives 24 for the same program.
                    parts << QStringLiteral("p%1").arg(e[2] + 1);
                    break;
                case 0xE0:
                    parts << QStringLiteral("b");
                    break;
                default:
                    // Aftertouch and channel pressure records show as "?", so an expected string
                    // would reveal any that appear.
                    parts << QStringLiteral("?");
            }
        }
        return parts.join(QLatin1Char(' '));
    }
    // Returns the first chord record in list order, or nullptr when the song has none.
    const TEventTab* ChordEvent() const {
        for (const TEventTab& e : doc.Song->Events)
            if (IsChordRecord(e)) return &e;
        return nullptr;
    }
    // One document undo must be enough to return to the song as loaded, so a change must never be
    // split over several undo steps.
    void UndoneToTheStart() {
        QVERIFY(doc.Undo());
        QCOMPARE(Rows(doc.Song->Events), original);
    }
};

// Channel 3 as loaded; it is expected wherever a change leaves that channel as it was, for example
// after a copy.
const QString kChannel3 = QStringLiteral("p25 c7 b n64 n67");

// What the user sets without executing: channel 3 and the chords two semitones up.
void UserShift(TMgrSciezekDlg& d) {
    // Checks only index 2 and sets the master shift to 2 without pressing Execute, so a pending
    // shift exists that later changes must not disturb.
    for (int c = 0; c < 16; ++c) d.Columns[static_cast<std::size_t>(c)].Chck->setChecked(c == 2);
    d.UpDnMstr->setValue(2);
}

// Channel 3's notes moved far up, and a record in front of everything.
void EditElsewhere(TSongDocument& doc) {
    // The note-on records of channel 3, including those with velocity 0 that end its notes, rise
    // by 40, so each note keeps its pair; the insert at the front moves every event one place
    // down.
    doc.Edit(QStringLiteral("Keys"), TEditGuard::StopFirst, [](TGMidi2& s) {
        for (TEventTab& e : s.Events)
            if (e.Code() == 0x92) e[2] += 40;
        s.Events.insert(s.Events.begin(), TEventTab(0, 0xB5, 7, 9));
    });
}

}  // namespace

class TestMgrSciezekFrm : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any test slot.
    void initTestCase() { SonaroInitResources(); }

    void theColumnsShowTheSong() {
        Fixture f;
        // Object names count from 1 while Columns counts from 0, so "Ch16" is index 15.
        QCOMPARE(f.dlg->findChild<QGroupBox*>(QStringLiteral("Ch16")), f.Column(15).Ch);
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Channels manager"));
        // Key names follow octave = key / 12 - 2: 125 gives octave 8 with remainder 5, F8; the
        // lowest key 40 gives E1, and the raw number appears in the tooltip.
        QCOMPARE(f.Column(0).LmaxCh->text(), QStringLiteral("F8"));
        QCOMPARE(f.Column(0).LmaxCh->toolTip(), QStringLiteral("125"));
        QCOMPARE(f.Column(0).LminCh->text(), QStringLiteral("E1"));
        // Channel 6 has no notes, so its range labels stay empty.
        QCOMPARE(f.Column(5).LmaxCh->text(), QString());
        // Channel 10 without a program change plays bank 120: a drum channel.
        QCOMPARE(f.Column(9).ChI->toolTip(), QStringLiteral("Standard Set: 120-0-1"));
        // A drum channel is left out of transposition, so it starts unchecked and has no black-key
        // count.
        QVERIFY(!f.Column(9).Chck->isChecked());
        QCOMPARE(f.Column(9).Blbl->text(), QString());
        QVERIFY(f.Column(0).Chck->isChecked() && f.Column(2).Chck->isChecked());
        QVERIFY(f.Column(2).ChI->toolTip().endsWith(QStringLiteral("0-0-25")));
        QVERIFY(!f.Column(2).ChI->icon().pixmap(QSize(16, 16)).isNull());
        // Channel 4's program change comes after its note.
        QVERIFY(f.Column(3).Mimg->isVisible());
        QVERIFY(!f.Column(2).Mimg->isVisible());
        QVERIFY(f.dlg->ChordChck->isChecked());
        // The manager's Undo stays off until the manager itself has changed the song.
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        QCOMPARE(f.dlg->NoteChck->text(), QStringLiteral("Note"));
        QCOMPARE(f.dlg->CC1Chck->text(), QStringLiteral("Madulation"));
        QVERIFY(f.dlg->NoteChck->isChecked() && !f.dlg->PBWChck->isChecked());
        QVERIFY(!f.dlg->CaptionMnu->isEnabled());
        // Within the screen.
        const QRect room = f.dlg->screen()->availableGeometry();
        QVERIFY(f.dlg->width() <= room.width() && f.dlg->height() <= room.height());
    }

    // Each row gives the drop target, the receiving channel index (-1 for the bin), whether Ctrl
    // copies, an action to check first, the expected summaries of channel 3 and the receiver, and
    // whether the manager's Undo becomes available.
    void drops_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("channel3");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("ownIcon") << "icon" << 2 << false << "" << kChannel3 << kChannel3 << false;
        QTest::newRow("slotWithCtrlCopies") << "slot" << 4 << true << "" << kChannel3 << kChannel3 << false;
        QTest::newRow("slotMoves") << "slot" << 4 << false << "" << QString() << kChannel3 << false;
        // In a merge onto channel 1, channel 3's notes join in list order; without the pitch-bend
        // option only notes move, so the program, controller and bend records of channel 3 go
        // nowhere.
        QTest::newRow("mergeNotesOnly") << "icon" << 0 << false << "" << QString()
                                        << QStringLiteral("n60 n64 n125 n67 n40") << true;
        QTest::newRow("mergeWithPitchBend")
            << "icon" << 0 << false << "PBWChck" << QString() << QStringLiteral("b n60 n64 n125 n67 n40") << true;
        QTest::newRow("bin") << "bin" << -1 << false << "" << QString() << QString() << true;
    }
    void drops() {
        QFETCH(QString, target);
        QFETCH(int, slot);
        QFETCH(bool, copy);
        QFETCH(QString, option);
        QFETCH(QString, channel3);
        QFETCH(QString, other);
        QFETCH(bool, snapshot);
        Fixture f;
        // The options are QActions looked up by object name, such as PBWChck, which lets pitch
        // bend join the merge.
        if (!option.isEmpty()) f.dlg->findChild<QAction*>(option)->setChecked(true);
        const std::size_t steps = f.Steps();
        if (target == QStringLiteral("icon")) f.dlg->DropOnIcon(2, slot);
        if (target == QStringLiteral("slot")) f.dlg->DropOnSlot(2, slot, copy);
        if (target == QStringLiteral("bin")) f.dlg->DropOnBin(2);
        QCOMPARE(f.Summary(2), channel3);
        if (slot >= 0) QCOMPARE(f.Summary(slot), other);
        QCOMPARE(f.dlg->CofnijBtn->isEnabled(), snapshot);
        // A drop onto its own icon leaves the song as it was and must not add an empty undo step.
        if (Rows(f.doc.Song->Events) == f.original) {
            QCOMPARE(f.Steps(), steps);
            return;
        }
        QCOMPARE(f.Steps(), steps + 1);
        // The columns follow the song.
        QCOMPARE(f.Column(2).LmaxCh->text().isEmpty(), channel3.isEmpty());
        f.UndoneToTheStart();
    }

    // After a merge and then a move, one click brings back the song from before the merge, undoing
    // the later move too; the top label G3 is key 67 again.
    void theUndoButtonRestoresTheLastMerge() {
        Fixture f;
        f.dlg->DropOnIcon(2, 0);
        f.dlg->DropOnSlot(0, 7, false);
        QVERIFY(f.dlg->CofnijBtn->isEnabled());
        f.dlg->CofnijBtn->click();
        QCOMPARE(Rows(f.doc.Song->Events), f.original);
        QCOMPARE(f.Column(2).LmaxCh->text(), QStringLiteral("G3"));
    }

    // A drop event as Qt delivers it: only the channel's own type is taken.
    void aDropEventOnASlot() {
        Fixture f;
        QLabel* slot = f.Column(4).DokImg;
        // Plain text is not the manager's channel type, so the drag is refused at enter.
        QMimeData foreign;
        foreign.setText(QStringLiteral("3"));
        QDragEnterEvent enterForeign(slot->rect().center(), Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton,
                                     Qt::NoModifier);
        QCoreApplication::sendEvent(slot, &enterForeign);
        QVERIFY(!enterForeign.isAccepted());
        QMimeData channel;
        channel.setData(QString::fromLatin1(TMgrSciezekDlg::kChannelMime), "2;1");
        QDragEnterEvent enter(slot->rect().center(), Qt::CopyAction | Qt::MoveAction, &channel, Qt::LeftButton,
                              Qt::ControlModifier);
        QCoreApplication::sendEvent(slot, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(slot->rect().center()), Qt::CopyAction | Qt::MoveAction, &channel, Qt::LeftButton,
                        Qt::ControlModifier);
        QCoreApplication::sendEvent(slot, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // QTRY polls because the copy may be applied after the drop event returns.
        QTRY_COMPARE(f.Summary(4), kChannel3);
        QCOMPARE(f.Summary(2), kChannel3);
        // A foreign drop on the bin removes nothing.
        QDropEvent junk(QPointF(5, 5), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.dlg->KoszImg, &junk);
        // Pending events are processed first, so a delayed removal would show in the next check.
        Pump();
        QCOMPARE(f.Summary(2), kChannel3);
    }

    void aDropWhilePlayingStopsFirst() {
        Fixture f;
        f.dlg->PlayImg->click();
        QTRY_VERIFY(f.doc.Playing());
        f.dlg->DropOnBin(2);
        // Checked at once, without QTRY: playback has already stopped when the drop returns,
        // before the song is edited.
        QVERIFY(!f.doc.Playing());
        QCOMPARE(f.Summary(2), QString());
    }

    // A drop stops playback; TaktEdit keeps the bar that was playing, and
    // Play starts there again.
    void aDropWhilePlayingKeepsTheBar_data() {
        QTest::addColumn<QString>("target");
        for (const char* t : {"icon", "slot", "bin"}) QTest::newRow(t) << QString::fromLatin1(t);
    }
    void aDropWhilePlayingKeepsTheBar() {
        QFETCH(QString, target);
        Fixture f;
        const Bytes song = SlowBarsSong();
        f.doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "bars.mid"); });
        // Uses a song whose bars last long enough that playback is still at bar 7 when the drop
        // arrives.
        QVERIFY(PlayingFromBar(f.doc, 7));
        if (target == QStringLiteral("icon")) f.dlg->DropOnIcon(1, 0);
        if (target == QStringLiteral("slot")) f.dlg->DropOnSlot(1, 5, false);
        if (target == QStringLiteral("bin")) f.dlg->DropOnBin(1);
        QVERIFY(!f.doc.Playing());
        // TaktEdit keeps the bar that was playing, and the next Play starts there: the Restarted
        // signal carries 7.
        QCOMPARE(f.dlg->TaktEdit->text(), QStringLiteral("7"));
        QSignalSpy restarted(&f.doc.Player(), &TPlayerBridge::Restarted);
        f.dlg->PlayBtn->click();
        QTRY_VERIFY(!restarted.isEmpty());
        QCOMPARE(restarted.front().front().toInt(), 7);
    }

    void executeAtTheEdgeOfTheScale_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("channel1");
        QTest::addColumn<int>("root");
        // A shift of 5: 60 becomes 65 and 40 becomes 45, 125 stays because 130 is above 127, and
        // the chord root 10 plus 5 is 15, which wraps to 3.
        QTest::newRow("yes") << true << QStringLiteral("n65 n125 n45") << 3;
        QTest::newRow("no") << false << QStringLiteral("n60 n125 n40") << 10;
    }
    void executeAtTheEdgeOfTheScale() {
        QFETCH(bool, yes);
        QFETCH(QString, channel1);
        QFETCH(int, root);
        Fixture f;
        f.dlg->UpDnMstr->setValue(5);
        QCOMPARE(f.Column(0).Chck->text(), QStringLiteral("5"));
        // Pending values show on the checkboxes: 5 on checked channel 1, 0 on the unchecked drum
        // channel, 5 for the chord events.
        QCOMPARE(f.Column(9).Chck->text(), QStringLiteral("0"));
        QCOMPARE(f.dlg->ChordChck->text(), QStringLiteral("5"));
        const std::size_t steps = f.Steps();
        // The rig answers the next message box with the listed button and records every box it was
        // shown.
        f.rig.Answers = {yes ? QMessageBox::Yes : QMessageBox::No};
        f.dlg->WykonajBtn->click();
        QCOMPARE(f.rig.Messages.size(), 1u);
        QCOMPARE(f.rig.Messages[0].Caption, QStringLiteral("Confirm"));
        QCOMPARE(f.rig.Messages[0].Text,
                 QStringLiteral("there are notes on the edge of scale, that will be not transposed, to continue?"));
        QCOMPARE(f.Summary(0), channel1);
        QCOMPARE(f.ChordEvent()->Get(8), root);
        // The drum channel stays at 36 whichever answer is given.
        QCOMPARE(f.Summary(9), QStringLiteral("n36"));
        // The refresh puts the pending values back to 0.
        QCOMPARE(f.Column(0).Chck->text(), QStringLiteral("0"));
        // Answering No leaves the song and the undo history as they were.
        if (!yes) {
            QCOMPARE(f.Steps(), steps);
            return;
        }
        // Channel 3 moves too, 64 to 69 and 67 to 72, while its program, controller and bend
        // records keep their values.
        QCOMPARE(f.Summary(2), QStringLiteral("p25 c7 b n69 n72"));
        QCOMPARE(f.Steps(), steps + 1);
        // Execute is not one of the manager's own drops, so its Undo button stays off; the
        // document undo restores the song.
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        f.UndoneToTheStart();
    }

    // General MIDI songs choose bank 0 on every channel, channel 10 too: its
    // drum notes must not move with the melody (F#2 to G2).
    void channelTenOnBankZeroStaysOutOfTheTransposition() {
        Fixture f(Smf(0, 1, 96,
                      {Cat({{0x00, 0xB9, 0x00, 0x00},
                            {0x00, 0xC9, 0x00},
                            {0x00, 0x99, 0x36, 0x64},
                            {0x00, 0x90, 0x3C, 0x64},
                            {0x60, 0x99, 0x36, 0x00},
                            {0x00, 0x90, 0x3C, 0x00},
                            kEnd})}));
        // Bank 0 on channel 10 does not make it melodic: it stays unchecked and has no black-key
        // count.
        QVERIFY(!f.Column(9).Chck->isChecked());
        QCOMPARE(f.Column(9).Blbl->text(), QString());
        QVERIFY(f.Column(0).Chck->isChecked());
        f.dlg->UpDnMstr->setValue(1);
        f.dlg->WykonajBtn->click();
        // After a shift of 1, channel 1 goes from 60 to 61 while the drum note stays at 54; the
        // program prints as p1 because Summary adds 1.
        QCOMPARE(f.Summary(9), QStringLiteral("c0 p1 n54"));
        QCOMPARE(f.Summary(0), QStringLiteral("n61"));
    }

    void chordEventsAlone() {
        Fixture f;
        // With every channel unchecked only the chord events move, so no edge-of-scale question is
        // asked.
        for (int c = 0; c < 16; ++c) f.Column(c).Chck->setChecked(false);
        f.dlg->UpDnMstr->setValue(3);
        f.dlg->WykonajBtn->click();
        QVERIFY(f.rig.Messages.empty());
        // Bass and root both start at 10, and 10 + 3 = 13 wraps to 1.
        QCOMPARE(f.ChordEvent()->Get(7), 1);
        QCOMPARE(f.ChordEvent()->Get(8), 1);
        QCOMPARE(f.Summary(0), QStringLiteral("n60 n125 n40"));
        f.UndoneToTheStart();
    }

    void blackKeysFollowThePendingShift() {
        Fixture f;
        QCOMPARE(f.Column(0).Blbl->text(), QStringLiteral("0"));
        // Channel 1's 60, 125 and 40 would become 61, 126 and 41: two black keys. Channel 3's 64
        // and 67 would become 65 and 68: one.
        f.dlg->UpDnMstr->setValue(1);  // C# F# F
        QCOMPARE(f.Column(0).Blbl->text(), QStringLiteral("2"));
        QCOMPARE(f.Column(2).Blbl->text(), QStringLiteral("1"));  // F G#
        f.Column(2).Chck->setChecked(false);
        // A new master value reaches only checked channels; the unchecked channel 3 keeps the 1 it
        // had.
        f.dlg->UpDnMstr->setValue(2);  // the unchecked channel keeps its value
        QCOMPARE(f.Column(2).Chck->text(), QStringLiteral("1"));
        QCOMPARE(f.Column(0).Chck->text(), QStringLiteral("2"));
        f.dlg->ResetBtn->click();
        QCOMPARE(f.dlg->UpDnMstr->value(), 0);
        QCOMPARE(f.Column(2).Chck->text(), QStringLiteral("0"));
        QCOMPARE(f.Column(0).Blbl->text(), QStringLiteral("0"));
        // All checks every column, the drum channel included, and Rev inverts the checks, so
        // channel 1 ends unchecked.
        f.dlg->AllBtn->click();
        QVERIFY(f.Column(9).Chck->isChecked());
        f.dlg->RevBtn->click();
        QVERIFY(!f.Column(0).Chck->isChecked());
    }

    void playingOneChannel() {
        Fixture f;
        // "OnI04" is the fourth channel by its 1-based name, which is column 3 and bit 3 of the
        // channel mask.
        QToolButton* on = f.dlg->findChild<QToolButton*>(QStringLiteral("OnI04"));
        QVERIFY(!f.doc.Playing());
        on->click();
        QTRY_VERIFY(f.doc.Playing());
        // Starting from a channel's own play button plays that channel alone.
        QCOMPARE(f.doc.Player().ChannelMask(), 1u << 3);
        QTRY_VERIFY(f.Column(3).OfI->isVisible());
        QVERIFY(!on->isVisible() && f.dlg->StopImg->isVisible() && !f.dlg->PlayImg->isVisible());
        // While playing, another channel joins and the first is muted.
        f.Column(0).OnI->click();
        // While playing, each column's on and off buttons add or remove its bit in the running
        // mask.
        QTRY_COMPARE(f.doc.Player().ChannelMask(), (1u << 3) | 1u);
        f.Column(3).OfI->click();
        QTRY_COMPARE(f.doc.Player().ChannelMask(), 1u);
        f.dlg->StopImg->click();
        QTRY_VERIFY(f.dlg->PlayImg->isVisible());
        QVERIFY(on->isVisible() && !f.Column(3).OfI->isVisible());
    }

    void activityLights() {
        Fixture f;
        // Activity reported for bit 3 lights column 3 only.
        PlayerNotifies(f.doc, kNotifyActivity, 1 << 3);
        QVERIFY(f.Column(3).NL->isVisible());
        QVERIFY(!f.Column(2).NL->isVisible());
        // The light survives two timer ticks and goes out on the third.
        for (int tick = 0; tick < 2; ++tick) f.dlg->TimerTick();
        QVERIFY(f.Column(3).NL->isVisible());
        f.dlg->TimerTick();
        QVERIFY(!f.Column(3).NL->isVisible());
    }

    void theSplitterHookGetsTheVoice() {
        Fixture f;
        // Without a hook the click does nothing and the dialog carries on.
        f.dlg->ChIClick(9);  // no hook: nothing
        QList<int> asked;
        bool melodic = false;
        // The hook receives the channel index, the bank bytes, the raw program and a melodic flag;
        // returning true after editing the song makes the dialog read the song again.
        f.dlg->OpenSplitter = [&](int ch, int msb, int lsb, int program, bool m) {
            asked = {ch, msb, lsb, program};
            melodic = m;
            f.doc.Edit(QStringLiteral("split"), TEditGuard::StopFirst,
                       [](TGMidi2& s) { s.SplitChannel(-1, 2, {67}, 5); });
            return true;
        };
        f.Column(2).ChI->click();
        // Program 24 here is the "p25" that Summary shows.
        QCOMPARE(asked, (QList<int>{2, 0, 0, 24}));
        QVERIFY(melodic);
        // Refreshed after the split.
        QCOMPARE(f.Column(5).LmaxCh->text(), QStringLiteral("G3"));
        // No multi-editor, console or splitter answer: nothing happens.
        f.dlg->ChIRightPress(2);
        f.dlg->ConsMiksBtn->click();
        QVERIFY(f.dlg->isVisible());
    }

    // Changes made while the manager is open, outside it: the columns follow
    // the song, the pending shift stays, and Execute does what a manager
    // opened afresh with the same shift does.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        Fixture f;
        TOctavaDlg octave(&f.doc);
        // For the undo rows the change is made before the shift is set and undone after it, so the
        // song ends as loaded while the dialog lived through both steps.
        if (change == QStringLiteral("edit undo")) EditElsewhere(f.doc);
        if (change == QStringLiteral("octave undo")) {
            octave.Channel = 2;
            octave.Span = NoteRangeWord(*f.doc.Song, 2);
            octave.OctUpDn->setValue(2);
            octave.ZastosujBtnClick();
        }
        UserShift(*f.dlg);
        if (change == QStringLiteral("edit undo")) QVERIFY(f.doc.Undo());
        if (change == QStringLiteral("octave undo")) octave.CofnijBtnClick();
        if (change == QStringLiteral("edit")) EditElsewhere(f.doc);
        if (change == QStringLiteral("another song")) {
            Bytes other = ManagerSong();
            other[24] = 0x30;  // channel 3's program 49: another file
            f.doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(other.data(), other.size(), "other.mid"); });
        }
        // An empty difference means the columns match what a newly opened manager would read from
        // the current song.
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        // The pending shift of 2 on channel 3 survives the outside change.
        QCOMPARE(f.Column(2).Chck->text(), QStringLiteral("2"));
        // The top label matches the high byte of the song's current note range for channel 3.
        QCOMPARE(f.Column(2).LmaxCh->text(), QString::fromStdString(NoteName(NoteRangeWord(*f.doc.Song, 2) >> 8)));
        // Two Yes answers cover any confirmation Execute may ask for.
        f.rig.Answers = {QMessageBox::Yes, QMessageBox::Yes};
        f.dlg->WykonajBtn->click();
        const auto executed = Rows(f.doc.Song->Events);
        const std::size_t asked = f.rig.Messages.size();
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        QVERIFY(f.doc.Undo());
        // A fresh manager given the same shift must produce the same rows and ask the same number
        // of questions, so the message count doubles.
        TMgrSciezekDlg fresh(&f.doc);
        fresh.Timer->stop();
        fresh.show();
        UserShift(fresh);
        fresh.WykonajBtn->click();
        QCOMPARE(Rows(f.doc.Song->Events), executed);
        QCOMPARE(f.rig.Messages.size(), 2 * asked);
    }

    // The manager's Undo only while nothing else changed the song since its own change.
    void theUndoButtonOnlyRightAfterItsOwnChange() {
        Fixture f;
        // A drop on the bin is the manager's own change, so its Undo becomes available.
        f.dlg->DropOnBin(2);
        QVERIFY(f.dlg->CofnijBtn->isEnabled());
        EditElsewhere(f.doc);
        // Any later edit from elsewhere switches the manager's Undo off.
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        const auto edited = Rows(f.doc.Song->Events);
        // The click leaves the song as edited; it does not roll back past the outside change.
        f.dlg->CofnijBtnClick();
        QCOMPARE(Rows(f.doc.Song->Events), edited);
        // Undoing the outside edit does not switch the manager's Undo back on, and the columns
        // still match a fresh read.
        QVERIFY(f.doc.Undo());
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
    }
};

// Creates the application and runs every private slot as a test, initTestCase first.
QTEST_MAIN(TestMgrSciezekFrm)
#include "tst_MgrSciezekFrm.moc"
