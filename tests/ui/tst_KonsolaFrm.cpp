// The mixing console on a small song: strips only for channels with notes,
// the level pages, pan texts, the master average and its scaling, live
// controller messages, Apply as one undo step and the save question.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "EditVoiceFrm.h"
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

// Channels 1..3 with volume 100, 50 and 0 before their first notes; channel 1
// has a later volume change of 80; channel 5 has only a controller; channel 10
// one drum note.
Bytes ConsoleSong() {
    return Smf(0, 1, 96,
               {Cat({{0x00, 0xB0, 0x07, 0x64},
                     {0x00, 0xB1, 0x07, 0x32},
                     {0x00, 0xB2, 0x07, 0x00},
                     {0x00, 0xB4, 0x07, 0x10},
                     {0x00, 0x90, 0x3C, 0x64},
                     {0x00, 0x91, 0x40, 0x50},
                     {0x00, 0x92, 0x43, 0x28},
                     {0x00, 0x99, 0x24, 0x64},
                     {0x60, 0x90, 0x3C, 0x00},
                     {0x00, 0x91, 0x40, 0x00},
                     {0x00, 0x92, 0x43, 0x00},
                     {0x00, 0x99, 0x24, 0x00},
                     {0x00, 0xB0, 0x07, 0x50},
                     kEnd})});
}

struct Fixture {
    TUiRig rig;
    TFakeDevices* devices = new TFakeDevices;
    TSongDocument doc{TUiRig::DataFolder(), std::unique_ptr<TMidiDevices>(devices)};
    std::unique_ptr<TKonsolaDlg> dlg;
    Fixture() {
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        const Bytes song = ConsoleSong();
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "console.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        doc.Player().OpenOutput("Recorder");
        dlg = std::make_unique<TKonsolaDlg>(&doc, nullptr);
        dlg->show();
        devices->Last->Take();
    }
    // Value of the first control change `number` of channel `ch` at or after record `from`.
    int Control(int ch, int number, std::size_t from = 0) const {
        for (std::size_t i = from; i < doc.Song->Events.size(); ++i) {
            const TEventTab& e = doc.Song->Events[i];
            if (e.Code() == 0xB0 + ch && e.Get(2) == number) return e.Get(3);
        }
        return -1;
    }
    TKonsolaDlg::TStrip& Strip(int c) { return dlg->Strips[static_cast<std::size_t>(c)]; }
};

// What the user sets without applying: channel 2's reverb to 80, channel 1's pan to 20.
void UserChanges(TKonsolaDlg& d) {
    d.Pages->setCurrentIndex(1);
    d.Strips[1].Bar->setValue(-80);
    d.Strips[0].PanBar->setValue(20);
}

// Two records in front of everything and channel 1's volume at 90: every
// position the console read moves.
void EditElsewhere(TSongDocument& doc) {
    doc.Edit(QStringLiteral("Insert"), TEditGuard::StopFirst, [](TGMidi2& s) {
        s.Events.insert(s.Events.begin(), {TEventTab(0, 0xB5, 7, 9), TEventTab(0, 0xB5, 10, 9)});
        for (TEventTab& e : s.Events)
            if (e.Code() == 0xB0 && e.Get(2) == 7) {
                e[3] = 90;
                break;
            }
    });
}

}  // namespace

class TestKonsolaFrm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SonaroInitResources(); }

    // The master group and the stop button speak the user's language.
    void masterAndStopAreTranslated_data() {
        QTest::addColumn<int>("languageBase");
        QTest::newRow("Polish") << 1000;
        QTest::newRow("German") << 4000;
    }
    void masterAndStopAreTranslated() {
        QFETCH(int, languageBase);
        TUiRig rig;
        TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
        doc.ApplyLanguage(languageBase);
        TKonsolaDlg dlg(&doc, nullptr);
        QVERIFY(!dlg.MasterGrp->title().isEmpty());
        QVERIFY(!dlg.StopBtn->text().isEmpty());
        QVERIFY2(dlg.MasterGrp->title() != QStringLiteral("Master"), qPrintable(dlg.MasterGrp->title()));
        QVERIFY2(dlg.StopBtn->text() != QStringLiteral("Stop"), qPrintable(dlg.StopBtn->text()));
    }

    void stripsShowTheChannelsWithNotes() {
        Fixture f;
        for (int c = 0; c < 16; ++c) QCOMPARE(f.Strip(c).Ch->isVisible(), c < 3 || c == 9);
        // Each legend text stands level with the figures it names.
        const auto middle = [](QWidget* w) { return w->mapToGlobal(QPoint(0, w->height() / 2)).y(); };
        QTRY_VERIFY(std::abs(middle(f.dlg->Legend[0]) - middle(f.Strip(0).LmaxCh)) <= 1);
        QVERIFY(std::abs(middle(f.dlg->Legend[4]) - middle(f.Strip(0).SminCh)) <= 1);
        // The drum channel names its kit.
        QCOMPARE(f.Strip(9).PGBtn->toolTip(), QStringLiteral("Standard Set: 120-0-1"));
        QCOMPARE(f.Strip(0).Bar->value(), -100);
        QCOMPARE(f.Strip(1).LV->text(), QStringLiteral("50"));
        QCOMPARE(f.Strip(0).SmaxCh->text(), QStringLiteral("C3"));
        QCOMPARE(f.Strip(0).SmaxCh->toolTip(), QStringLiteral("60"));
        QCOMPARE(f.Strip(1).LmaxCh->text(), QStringLiteral("80"));
        QCOMPARE(f.dlg->findChild<QGroupBox*>(QStringLiteral("Ch16")), f.Strip(15).Ch);
        // No reverb event: the page shows the default 40.
        f.dlg->Pages->setCurrentIndex(1);
        QCOMPARE(f.dlg->TypLbl->text(), QStringLiteral("REV"));
        QCOMPARE(f.Strip(2).Bar->value(), -40);
        // Showing a page sends nothing.
        QCOMPARE(f.devices->Last->Count(), 0u);
    }

    void panTexts_data() {
        QTest::addColumn<int>("pan");
        QTest::addColumn<QString>("text");
        for (auto [pan, text] : {std::pair{0, "L60"}, {60, "L0"}, {61, "C"}, {66, "C"}, {67, "R0"}, {127, "R60"}})
            QTest::addRow("%d", pan) << pan << QString::fromLatin1(text);
    }
    void panTexts() {
        QFETCH(int, pan);
        QFETCH(QString, text);
        QCOMPARE(TKonsolaDlg::PanText(pan), text);
    }

    void theMasterAveragesTheCheckedStrips() {
        Fixture f;
        f.Strip(9).Chck->setChecked(false);
        f.dlg->ShowMaster();
        QCOMPARE(f.dlg->MS->text(), QStringLiteral("50"));
        QCOMPARE(f.dlg->SumaBar->property("colour").value<QColor>(), QColor(0, 255, 111));
        f.Strip(0).Chck->setChecked(false);
        f.Strip(1).Chck->setChecked(false);
        f.Strip(2).Chck->setChecked(false);
        f.dlg->ShowMaster();
        QCOMPARE(f.dlg->MS->text(), QStringLiteral("---"));
        f.dlg->AllBtn->click();
        f.dlg->RevBtn->click();
        QVERIFY(!f.Strip(0).Chck->isChecked());
        // RevBtn leaves hidden strips alone.
        QVERIFY(!f.Strip(5).Chck->isChecked());
    }

    void aSliderIsHeardAtOnceAndAppliedAsOneStep() {
        Fixture f;
        f.Strip(9).Chck->setChecked(false);
        f.Strip(0).Bar->setValue(-50);
        const auto sent = f.devices->Last->Take();
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(sent[0].Bytes, (std::vector<uint8_t>{0xB0, 7, 50}));
        QCOMPARE(f.dlg->MS->text(), QStringLiteral("33"));
        QVERIFY(f.dlg->Model.IsMixChanged());
        const std::size_t steps = f.doc.Editor().History().UndoSteps();
        f.dlg->ZastosujBtn->click();
        QCOMPARE(f.doc.Editor().History().UndoSteps(), steps + 1);
        // The initial event takes 50, the later 80 is scaled to 40.
        QCOMPARE(f.Control(0, 7), 50);
        QCOMPARE(f.Control(0, 7, 5), 40);
        QVERIFY(!f.dlg->Model.IsMixChanged());
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.Control(0, 7), 100);
    }

    void theMasterScalesBeyondTheSlider() {
        Fixture f;
        f.Strip(1).Chck->setChecked(false);
        f.Strip(2).Chck->setChecked(false);
        f.Strip(0).Bar->setValue(-127);
        f.dlg->SumaBarMouseDown(1);
        QCOMPARE(f.Strip(0).Bar->value(), -127);
        QVERIFY(std::abs(f.dlg->Model.ChannelMix[0].Levels[0] - 133.731f) < 0.01f);
        // A press in the middle does nothing; the bottom lowers.
        f.dlg->SumaBarMouseDown(f.dlg->SumaBar->height() / 2);
        QVERIFY(std::abs(f.dlg->Model.ChannelMix[0].Levels[0] - 133.731f) < 0.01f);
        f.dlg->ZastosujBtn->click();
        QCOMPARE(f.Control(0, 7), 127);
    }

    void theSwitchesFollowThePlayer() {
        Fixture f;
        PlayerNotifies(f.doc, kNotifyStarted, 0b101);
        QVERIFY(!f.dlg->PlayImg->isVisible() && f.dlg->SkokBtn->isVisible() && f.dlg->StopBtn->isEnabled());
        QVERIFY(f.Strip(0).OfI->isVisible() && !f.Strip(0).OnI->isVisible());
        QVERIFY(f.Strip(1).OnI->isVisible() && f.Strip(1).So->isVisible());
        PlayerNotifies(f.doc, kNotifyActivity, 0b10);
        QVERIFY(f.Strip(1).NL->isVisible());
        for (int tick = 0; tick < 3; ++tick) f.dlg->TimerTick();
        QVERIFY(!f.Strip(1).NL->isVisible());
        f.doc.Player().AskBar(f.dlg.get());
        QCOMPARE(f.dlg->TaktEdit->text(), QStringLiteral("1"));
        PlayerNotifies(f.doc, kNotifyPosition, 12 << 16 | 1);
        f.doc.Player().AskBar(f.dlg.get());
        QCOMPARE(f.dlg->TaktEdit->text(), QStringLiteral("12"));
        PlayerNotifies(f.doc, kNotifyState, kStateStopped);
        QVERIFY(f.dlg->PlayImg->isVisible() && !f.dlg->SkokBtn->isVisible() && !f.Strip(0).So->isVisible());
        // The bar entry takes digits only.
        f.dlg->TaktEdit->clear();
        QTest::keyClicks(f.dlg->TaktEdit, QStringLiteral("3x4"));
        QCOMPARE(f.dlg->TaktEdit->text(), QStringLiteral("34"));
    }

    void theVoiceEditorHandsBackTheVoiceAndItsControllers() {
        Fixture f;
        std::array<int, 8> given{};
        TOnDialog<TEditVoiceDlg> editor([&](TEditVoiceDlg& d) {
            QCOMPARE(d.Channel, 1);
            given = d.Bars;
            d.Program = 5;
            d.Bars[0] = 80;  // attack, controller 73
            d.accept();
        });
        QTest::mouseClick(f.Strip(1).PGBtn, Qt::LeftButton);
        QTRY_VERIFY(editor.Seen());
        QCOMPARE(given, (std::array<int, 8>{64, 64, 64, 64, 64, 64, 64, 64}));
        QCOMPARE(f.dlg->Model.ChannelMix[1].SoundControllers[2], 80);  // slot of controller 73
        f.dlg->ZastosujBtn->click();
        // In front of channel 2's first note: the program change, then the attack.
        const auto& ev = f.doc.Song->Events;
        std::size_t note = 0;
        while (ev[note].Code() != 0x91) ++note;
        QCOMPARE(ev[note - 1].Code(), 0xB1);
        QCOMPARE(ev[note - 1].Get(2), 73);
        QCOMPARE(ev[note - 1].Get(3), 80);
        QVERIFY(std::any_of(ev.begin(), ev.begin() + static_cast<std::ptrdiff_t>(note),
                            [](const TEventTab& e) { return e.Code() == 0xC1 && e.Get(2) == 5; }));
    }

    void leavingWithChangesAsks() {
        Fixture f;
        f.Strip(2).PanBar->setValue(20);
        QCOMPARE(f.Strip(2).PanBar->toolTip(), QStringLiteral("L40"));
        f.rig.Answers = {QMessageBox::No};
        f.dlg->ZamknijBtn->click();
        QCOMPARE(f.rig.Messages.size(), 1u);
        QCOMPARE(f.rig.Messages[0].Text, QStringLiteral("Was changed, you want to save?"));
        QCOMPARE(f.Control(2, 10), -1);
        // Yes writes the pan in front of the channel's first note.
        f.dlg->show();
        f.Strip(2).PanBar->setValue(20);
        f.rig.Answers = {QMessageBox::Yes};
        f.dlg->ZamknijBtn->click();
        QCOMPARE(f.Control(2, 10), 20);
        QVERIFY(!f.dlg->isVisible());
    }

    // Changes made while the console is open, outside it: the console reads
    // the song again, keeps what the user set but did not apply, and its
    // Apply writes what a console opened afresh with the same settings writes.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        Fixture f;
        TOctavaDlg octave(&f.doc);
        // What the outside change will take back.
        if (change == QStringLiteral("edit undo")) EditElsewhere(f.doc);
        if (change == QStringLiteral("octave undo")) {
            octave.Channel = 1;
            octave.Span = NoteRangeWord(*f.doc.Song, 1);
            octave.OctUpDn->setValue(1);
            octave.ZastosujBtnClick();
        }
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        UserChanges(*f.dlg);
        if (change == QStringLiteral("edit undo")) QVERIFY(f.doc.Undo());
        if (change == QStringLiteral("octave undo")) {
            QVERIFY(f.doc.SnapshotUndoable(&octave));
            octave.CofnijBtnClick();
        }
        if (change == QStringLiteral("edit")) EditElsewhere(f.doc);
        if (change == QStringLiteral("another song")) {
            Bytes other = ConsoleSong();
            other[other.size() - 5] = 0x30;  // channel 1 ends at volume 48: another file
            f.doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(other.data(), other.size(), "other.mid"); });
        }
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        QCOMPARE(f.Strip(1).Bar->value(), -80);
        QVERIFY(f.dlg->Model.IsMixChanged());

        f.dlg->ZastosujBtn->click();
        const auto applied = Rows(f.doc.Song->Events);
        QCOMPARE(f.Control(1, 91), 80);
        QCOMPARE(f.Control(0, 10), 20);
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        QVERIFY(f.doc.Undo());
        TKonsolaDlg fresh(&f.doc, nullptr);
        fresh.show();
        UserChanges(fresh);
        fresh.ZastosujBtn->click();
        QCOMPARE(Rows(f.doc.Song->Events), applied);
    }

    // The octave dialog's Undo after the console applied a reverb: it would
    // take the reverb away without a word, so it is not offered; Edit -> Undo
    // is the way back, and the console then shows what the song holds.
    void anOctaveUndoNeverTakesBackALaterApply() {
        Fixture f;
        {
            TOnDialog<TOctavaDlg> octave([](TOctavaDlg& d) {
                d.OctUpDn->setValue(1);
                d.ZastosujBtn->click();
            });
            f.Strip(2).OctvBtn->click();
            QVERIFY(octave.Seen());
        }
        QCOMPARE(f.Strip(2).SmaxCh->text(), QStringLiteral("G4"));
        f.dlg->Pages->setCurrentIndex(1);
        f.Strip(2).Bar->setValue(-80);
        f.dlg->ZastosujBtn->click();
        QCOMPARE(f.Control(2, 91), 80);
        bool offered = true;
        {
            TOnDialog<TOctavaDlg> octave([&](TOctavaDlg& d) {
                offered = d.CofnijBtn->isEnabled();
                d.CofnijBtnClick();
            });
            f.Strip(2).OctvBtn->click();
            QVERIFY(octave.Seen());
        }
        QVERIFY(!offered);
        QCOMPARE(f.Control(2, 91), 80);
        QCOMPARE(f.Strip(2).SmaxCh->text(), QStringLiteral("G4"));
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.Control(2, 91), -1);
        QCOMPARE(f.Strip(2).Bar->value(), -40);
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        QVERIFY(!f.dlg->Model.IsMixChanged());
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.Strip(2).SmaxCh->text(), QStringLiteral("G3"));
    }
};

QTEST_MAIN(TestKonsolaFrm)
#include "tst_KonsolaFrm.moc"
