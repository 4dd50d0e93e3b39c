// The multi-editor on a small song, with the mouse on its view: notes dragged
// to another key and along time, inserted, deleted and handed to the note
// editor, a controller dragged to another value, the range ends picked on the
// ruler, note ends painted or not; every change undone through the document.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "ChoseVoiceFrm.h"
#include "EditNoteFrm.h"
#include "EditVelocFrm.h"
#include "GetDaneFrm.h"
#include "MiniDaneFrm.h"
#include "MultiEditFrm.h"
#include "OutsideChange.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// PPQN 96 (zoom 2): on channel 1 main volume 100 at tick 0 and note 60 from
// 96 to 192; channel 2 goes on to tick 3968. The lowest key 60 puts the octave at -3,
// so key 60 is the row at y 310..319 and tick 96 is x 48.
Bytes MultiSong() {
    return Smf(0, 1, 96,
               {Cat({{0x00, 0xB0, 0x07, 0x64},
                     {0x60, 0x90, 0x3C, 0x64},
                     {0x60, 0x90, 0x3C, 0x00},
                     {0x9D, 0x40, 0xB1, 0x07, 0x10},
                     kEnd})});
}

constexpr int kRow60 = 315, kRow62 = 295;

struct Fixture {
    TUiRig rig;
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    std::unique_ptr<TMultiEditDlg> dlg;
    std::vector<std::vector<int32_t>> original;
    Fixture() {
        doc.ApplyLanguage(2000);
        const Bytes song = MultiSong();
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "multi.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        original = Notes(-1);
        dlg = std::make_unique<TMultiEditDlg>(&doc);
        dlg->ChanelCmb->setCurrentIndex(0);
        dlg->show();
        QTRY_VERIFY(dlg->Ekran->width() >= 640);
    }
    // (tick, code, key, velocity) of the channel's notes; -1: every record.
    std::vector<std::vector<int32_t>> Notes(int code = 0x90) const {
        std::vector<std::vector<int32_t>> r;
        int32_t t = 0;
        for (const TEventTab& e : doc.Song->Events) {
            t += e.Delta();
            if (code < 0 || e.Code() == code) r.push_back({t, e.Code(), e.Get(2), e.Get(3)});
        }
        return r;
    }
    void UndoneToTheStart() {
        QVERIFY(doc.Undo());
        QCOMPARE(Notes(-1), original);
    }
};

using N = std::vector<std::vector<int32_t>>;

}  // namespace

class TestMultiEditFrm : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheChannelAndItsKeys() {
        Fixture f;
        QCOMPARE(f.dlg->LupaUpDn->value(), 2);
        QCOMPARE(f.dlg->OctvUpDn->value(), -3);
        QCOMPARE(f.dlg->VerticalOffset, 360);
        QCOMPARE(f.dlg->NutyLbl->text(), QStringLiteral("1"));
        QCOMPARE(f.dlg->C2Lbl->text(), QStringLiteral("C [72]"));
        QCOMPARE(f.dlg->ChanelCmb->currentText(), QStringLiteral("Channel 01"));
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Multieditor"));
    }

    void aNoteDraggedUpTakesTheKeyOfItsRow() {
        Fixture f;
        f.dlg->EkranMouseDown(50, kRow60, Qt::LeftButton);
        QCOMPARE(f.dlg->PitchLbl->text(), QStringLiteral("C3 [60]"));
        QCOMPARE(f.dlg->GateTimeLbl->text(), QStringLiteral("96"));
        QCOMPARE(f.dlg->NutaImg->property("picture").toString(), QStringLiteral("CWIARTK"));
        f.dlg->EkranMouseMove(60, 300);
        f.dlg->EkranMouseUp(60, kRow62);
        QCOMPARE(f.Notes(), (N{{96, 0x90, 62, 100}, {192, 0x90, 62, 0}}));
        f.UndoneToTheStart();
    }

    void aNoteDraggedAlongTimeKeepsItsLength() {
        Fixture f;
        QTest::mouseClick(f.dlg->PionImg, Qt::LeftButton);
        QVERIFY(!f.dlg->DragVertical);
        QVERIFY(f.dlg->PoziomImg->isVisible());
        // Grabbed 4 ticks after its start; let go 50 pixels (100 ticks) later.
        f.dlg->EkranMouseDown(50, kRow60, Qt::LeftButton);
        f.dlg->EkranMouseMove(80, kRow60);
        f.dlg->EkranMouseUp(100, kRow60);
        QCOMPARE(f.Notes(), (N{{196, 0x90, 60, 100}, {292, 0x90, 60, 0}}));
        QCOMPARE(f.dlg->SelectedNote, -1);
        f.UndoneToTheStart();
        // Out of reach (more than 8 pixels after the start) nothing is held.
        f.dlg->EkranMouseDown(58, kRow60, Qt::LeftButton);
        f.dlg->EkranMouseUp(120, kRow60);
        QCOMPARE(f.Notes(-1), f.original);
    }

    void rightPressInsertsANoteAndShiftLeftDeletesIt() {
        Fixture f;
        f.dlg->EkranMouseDown(200, kRow62, Qt::RightButton);
        QCOMPARE(f.Notes(), (N{{96, 0x90, 60, 100}, {192, 0x90, 60, 0}, {399, 0x90, 62, 100}, {401, 0x90, 62, 0}}));
        QCOMPARE(f.dlg->NutyLbl->text(), QStringLiteral("2"));
        f.UndoneToTheStart();
        f.dlg->EkranMouseDown(50, kRow60, Qt::LeftButton, Qt::ShiftModifier);
        f.dlg->EkranMouseUp(50, kRow60);
        QCOMPARE(f.Notes(), N{});
        f.UndoneToTheStart();
    }

    void voicesAreInsertedAndEditedThroughTheVoiceSelection() {
        Fixture f;
        // Right on the program lane at x 100 (tick 200, after the note): a new voice there.
        TOnDialog<TChoseVoiceDlg> insert([](TChoseVoiceDlg& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Voice selection, channel: 1 - insert"));
            d.MSB = 121;
            d.LSB = 1;
            d.Program = 24;
            d.accept();
        });
        f.dlg->EkranMouseDown(100, 468, Qt::RightButton);
        QTRY_VERIFY(insert.Seen());
        auto all = f.Notes(-1);
        QCOMPARE(all[3], (std::vector<int32_t>{200, 0xB0, 0, 121}));
        QCOMPARE(all[4], (std::vector<int32_t>{200, 0xB0, 32, 1}));
        QCOMPARE(std::vector<int32_t>(all[5].begin(), all[5].begin() + 3), (std::vector<int32_t>{200, 0xC0, 24}));
        // Left on it: edited in place, the dialog given the voice in force.
        TOnDialog<TChoseVoiceDlg> edit([](TChoseVoiceDlg& d) {
            QCOMPARE(std::make_tuple(d.MSB, d.LSB, d.Program), std::make_tuple(121, 1, 24));
            d.Program = 30;
            d.accept();
        });
        f.dlg->EkranMouseDown(120, 468, Qt::LeftButton);
        QTRY_VERIFY(edit.Seen());
        QCOMPARE(f.Notes(-1)[5][2], 30);
        QVERIFY(f.doc.Undo());
        f.UndoneToTheStart();
    }

    void theVelocityButtonOpensTheEditorOnTheChannel() {
        Fixture f;
        f.dlg->ChanelCmb->setCurrentIndex(1);
        int channel = -1, msb = -1;
        TOnDialog<TEditVelocDlg> veloc([&](TEditVelocDlg& d) {
            channel = d.Channel;
            msb = d.MSB;
        });
        f.dlg->VelBtn->click();
        QTRY_VERIFY(veloc.Seen());
        QCOMPARE(channel, 1);
        QCOMPARE(msb, 0);  // no voice in force
    }

    void rightPressOnANoteHandsItToTheNoteEditor() {
        Fixture f;
        int gate = 0;
        TOnDialog<TEditNoteDlg> editor([&](TEditNoteDlg& d) {
            QCOMPARE(d.Index, 1);
            d.GateTimeTrk->setValue(std::min(150, d.GateTimeTrk->maximum()));
            gate = d.GateTimeTrk->value();
            d.OkBtnClick();
        });
        f.dlg->EkranMouseDown(50, kRow60, Qt::RightButton);
        f.dlg->EkranMouseUp(50, kRow60, Qt::RightButton);
        QTRY_VERIFY(editor.Seen());
        QVERIFY(gate > 96);
        QCOMPARE(f.Notes(), (N{{96, 0x90, 60, 100}, {96 + gate, 0x90, 60, 0}}));
        f.UndoneToTheStart();
    }

    void aControllerDraggedDownTakesTheValueOfItsHeight() {
        Fixture f;
        f.dlg->ControlerCmb->setCurrentIndex(4);
        f.dlg->ControlerCmbChange();
        QCOMPARE(f.dlg->LaneController, 7);
        QCOMPARE(f.dlg->MinLbl->text(), QStringLiteral("100"));
        // Value 100 lies at y 390; the press reaches 18 pixels back.
        f.dlg->EkranMouseDown(10, 390, Qt::LeftButton);
        QCOMPARE(f.dlg->SelectedController, 0);
        f.dlg->EkranMouseUp(10, 420);
        QCOMPARE(f.Notes(0xB0), (N{{0, 0xB0, 7, 40}}));
        QCOMPARE(f.dlg->MaxLbl->text(), QStringLiteral("40"));
        f.UndoneToTheStart();
    }

    void rulerPressesPickTheRangeEnds() {
        Fixture f;
        f.dlg->EkranMouseDown(240, 450, Qt::LeftButton);
        f.dlg->EkranMouseUp(240, 450);
        f.dlg->EkranMouseDown(400, 450, Qt::RightButton);
        f.dlg->EkranMouseUp(400, 450, Qt::RightButton);
        QCOMPARE(f.dlg->OdTaktMsk->text(), QStringLiteral("002-02"));
        QCOMPARE(f.dlg->DoTaktMsk->text(), QStringLiteral("003-01"));
        QCOMPARE(f.rig.Sounds, (QStringList{QStringLiteral("PIKUP"), QStringLiteral("PIKDN")}));
        QCOMPARE(f.dlg->FromTick(), 480);
        QCOMPARE(f.dlg->ThruTick(), 768);
        // A pick after the other end does not reorder them.
        f.dlg->EkranMouseDown(600, 450, Qt::LeftButton);
        QCOMPARE(f.dlg->OdTaktMsk->text(), QStringLiteral("004-01"));
        QCOMPARE(f.dlg->DoTaktMsk->text(), QStringLiteral("003-01"));
        QCOMPARE(f.Notes(-1), f.original);
    }

    // A tool bar button asks through the data-enter dialog and changes the
    // range of the shown channel as one undo step.
    void theTransposeButtonRunsOverTheRange() {
        Fixture f;
        f.dlg->OdTaktMsk->setText(QStringLiteral("001-01"));
        f.dlg->DoTaktMsk->setText(QStringLiteral("002-01"));
        TOnDialog<TGetDaneDlg> ask([](TGetDaneDlg& d) {
            d.TransUpDn->setValue(2);
            d.OkBtn->click();
        });
        f.dlg->TranspBtn->click();
        QVERIFY(ask.Seen());
        QCOMPARE(f.Notes(), (N{{96, 0x90, 62, 100}, {192, 0x90, 62, 0}}));
        QVERIFY(f.dlg->CofnijBtn->isEnabled());
        f.UndoneToTheStart();
    }

    // The controller range: a bar moved and Execute move every value of the
    // lane's controller on the channel.
    void theControllerRangeMovesTheLanesValues() {
        Fixture f;
        f.dlg->ControlerCmb->setCurrentIndex(4);  // Main Volume [7], as the user picks it
        emit f.dlg->ControlerCmb->activated(4);
        QCOMPARE(f.dlg->MaxLbl->text(), QStringLiteral("100"));
        QVERIFY(!f.dlg->WykonajBtn->isEnabled());
        f.dlg->MaxBar->setValue(-110);
        QCOMPARE(f.dlg->MinBar->value(), -110);  // linked: the span of 0 follows
        QVERIFY(f.dlg->WykonajBtn->isEnabled());
        f.dlg->WykonajBtn->click();
        QCOMPARE(f.doc.Song->Events[0][3], 110);
        QCOMPARE(f.doc.Song->Events[3][3], 0x10);  // channel 2 stays
        QCOMPARE(f.dlg->MaxLbl->text(), QStringLiteral("110"));
        f.UndoneToTheStart();
    }

    // The player's notifications: the transport shows playing, the view
    // follows the restart position and the beats, and everything returns on stop.
    void theViewFollowsPlayback() {
        Fixture f;
        PlayerNotifies(f.doc, kNotifyStarted, 0b11);  // channels 1 and 2
        QVERIFY(f.dlg->PlayImg->isHidden());
        QVERIFY(f.dlg->StopBtn->isEnabled());
        QVERIFY(f.dlg->ChannelPlaying[0] && f.dlg->ChannelPlaying[1] && !f.dlg->ChannelPlaying[2]);
        PlayerNotifies(f.doc, kNotifyPosition, 2 << 16 | 1);  // restart at 002-01
        QCOMPARE(f.dlg->SongPos->value(), 384);
        PlayerNotifies(f.doc, kNotifyBeatPower, 2);  // a quarter beat passed
        QCOMPARE(f.dlg->SongPos->value(), 384 + 96);
        PlayerNotifies(f.doc, kNotifyBeatPower, 3);  // an eighth: the quarter before it is what passed
        QCOMPARE(f.dlg->SongPos->value(), 384 + 96 + 96);
        PlayerNotifies(f.doc, kNotifyBeatPower, 3);
        QCOMPARE(f.dlg->SongPos->value(), 384 + 96 + 96 + 48);
        PlayerNotifies(f.doc, kNotifyState, kStateStopped);
        QVERIFY(!f.dlg->PlayImg->isHidden());
        QVERIFY(!f.dlg->StopBtn->isEnabled());
        QVERIFY(!f.dlg->ChannelPlaying[0]);
    }

    // Jump back goes the user's number of bars back from the bar playing.
    void jumpBackFromTheBarPlaying() {
        Fixture f;
        const Bytes song = SlowBarsSong();
        f.doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "bars.mid"); });
        f.doc.Settings.SkokWstecz = 3;
        QVERIFY(PlayingFromBar(f.doc, 9));
        QSignalSpy restarted(&f.doc.Player(), &TPlayerBridge::Restarted);
        f.dlg->JumpBtn->click();
        QTRY_VERIFY(!restarted.isEmpty());
        QCOMPARE(restarted.front().front().toInt(), 6);
    }

    // The keyboard picture and the three C labels sit on the rows of their
    // keys in the view: at the octave of the song (-3) they are C3, C4 and C5.
    void theKeyboardAndItsLabelsLineUpWithTheRows() {
        Fixture f;
        QCOMPARE(f.dlg->KlawImg->mapTo(f.dlg.get(), QPoint(0, 0)).y(),
                 f.dlg->Ekran->mapTo(f.dlg.get(), QPoint(0, 0)).y());
        const std::pair<QLabel*, int> labels[] = {{f.dlg->C1Lbl, 60}, {f.dlg->C2Lbl, 72}, {f.dlg->C3Lbl, 84}};
        for (const auto& [label, key] : labels) {
            QCOMPARE(label->text(), QStringLiteral("C [%1]").arg(key));
            QVERIFY(label->isVisible());
            QVERIFY(f.dlg->KlawImg->rect().contains(label->geometry()));
            // The label's middle lies on the key's row of the view.
            const int row = 10 * (127 - key) - f.dlg->VerticalOffset;
            const int middle = label->mapTo(f.dlg.get(), QPoint(0, label->height() / 2)).y();
            const int top = f.dlg->Ekran->mapTo(f.dlg.get(), QPoint(0, row)).y();
            QVERIFY2(middle >= top && middle < top + 10, qPrintable(label->text()));
        }
    }

    // The zoom holds ticks per pixel: its up arrow zooms in.
    void theZoomsUpArrowZoomsIn() {
        Fixture f;
        f.dlg->LupaUpDn->setValue(6);
        QTest::keyClick(f.dlg->LupaUpDn, Qt::Key_Up);
        QCOMPARE(f.dlg->LupaUpDn->value(), 5);
        QCOMPARE(f.dlg->TicksPerPixel, 5);
        QTest::keyClick(f.dlg->LupaUpDn, Qt::Key_Down);
        QCOMPARE(f.dlg->TicksPerPixel, 6);
    }

    // Another song read starts at its own default zoom, whoever opens the window.
    void anotherSongStartsAtItsDefaultZoom() {
        Fixture f;
        f.dlg->LupaUpDn->setValue(10);
        f.dlg->hide();
        f.dlg->show();
        QCOMPARE(f.dlg->LupaUpDn->value(), 10);  // the same song keeps it
        f.dlg->hide();
        const Bytes song = Smf(0, 1, 480, {Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3C, 0x00}, kEnd})});
        f.doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "other.mid"); });
        f.dlg->show();
        QCOMPARE(f.dlg->LupaUpDn->value(), 12);
    }

    // Copy range offers the thru bar as its target, so Enter puts the part after itself.
    void copyRangeOffersTheThruBar() {
        Fixture f;
        f.dlg->OdTaktMsk->setText(QStringLiteral("002-01"));
        f.dlg->DoTaktMsk->setText(QStringLiteral("004-01"));
        QString offered;
        TOnDialog<TMiniDaneDlg> ask([&](TMiniDaneDlg& d) {
            offered = d.CelTaktMsk->text();
            d.reject();
        });
        f.dlg->KopZakBtn->click();
        QTRY_VERIFY(ask.Seen());
        QCOMPARE(offered, QStringLiteral("004-01"));
        QCOMPARE(f.Notes(-1), f.original);
    }

    // The ruler names as many beats as it has room for, never one label over another.
    void rulerLabelsNeverOverlap_data() {
        QTest::addColumn<int>("zoom");
        for (int zoom : {2, 5, 12, 32}) QTest::addRow("zoom %d", zoom) << zoom;
    }
    void rulerLabelsNeverOverlap() {
        QFETCH(int, zoom);
        Fixture f;
        f.dlg->LupaUpDn->setValue(zoom);
        const std::vector<QRect> labels = f.dlg->RulerLabels;
        QVERIFY(labels.size() >= 2);
        QCOMPARE(labels.front().left(), 2);  // the first beat is always named
        for (std::size_t i = 1; i < labels.size(); ++i)
            QVERIFY2(labels[i].left() > labels[i - 1].right(), qPrintable(QString::number(i)));
    }

    void noteEndsArePaintedOnlyWhenAsked() {
        Fixture f;
        // The note's end at tick 192: a black bar at x 96 on the row of key 60.
        const QPoint at(96, 312);
        QCOMPARE(f.dlg->Ekran->Image().pixelColor(at), QColor(Qt::black));
        QTest::mouseClick(f.dlg->NoteOffChck, Qt::LeftButton, {}, QPoint(6, f.dlg->NoteOffChck->height() / 2));
        QVERIFY(!f.dlg->NoteOffChck->isChecked());
        QVERIFY(f.dlg->Ekran->Image().pixelColor(at) != QColor(Qt::black));
    }

    void theChordBoxSwitchesTheKeyboardPicture() {
        Fixture f;
        const QImage normal = f.dlg->KlawImg->pixmap().toImage();
        QTest::mouseClick(f.dlg->ChordChck, Qt::LeftButton, {}, QPoint(6, f.dlg->ChordChck->height() / 2));
        QVERIFY(f.dlg->ChordChck->isChecked());
        QVERIFY(f.dlg->KlawImg->pixmap().toImage() != normal);
        QTest::mouseClick(f.dlg->ChordChck, Qt::LeftButton, {}, QPoint(6, f.dlg->ChordChck->height() / 2));
        QCOMPARE(f.dlg->KlawImg->pixmap().toImage(), normal);
    }

    // A change made elsewhere while the multi-editor is open: the view and
    // its Undo button follow.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        Fixture f;
        TOutsideChange outside(f.doc, change, 0, OtherSong(MultiSong()));
        outside.Prepare();
        f.dlg->hide();
        f.dlg->show();
        outside.Make();
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        QVERIFY(!f.dlg->CofnijBtn->isEnabled());
    }
};

QTEST_MAIN(TestMultiEditFrm)
#include "tst_MultiEditFrm.moc"
