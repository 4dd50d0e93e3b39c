// The voice editor on a small song: the sound controller sliders (one that
// changes later sends nothing), the drum key parameters of a kit on channel 10
// stored in the console's model and sent as NRPN, the pad and the envelope
// dragged, the value as read back by a double click, what OK and Cancel hand
// back, and the velocity/pitch pane's Execute undone by Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include "Console.h"
#include "EditVelocFrm.h"
#include "EditVoiceFrm.h"
#include "OutsideChange.h"
#include "PlayerForm.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"
#include "VelocityPane.h"
#include "VoiceSelection.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// Channel 1: key 60. Channel 10: drum keys 38 and 36. Channel 11: key 38.
Bytes VoiceSong() {
    // Channel index 10 also plays key 38, which lets a kit name its keys on a channel other than
    // 10.
    return Smf(0, 1, 96,
               {Cat({{0x00, 0x90, 60, 30},
                     {0x10, 0x90, 60, 0},
                     {0x00, 0x99, 38, 100},
                     {0x00, 0x99, 36, 50},
                     {0x10, 0x99, 38, 0},
                     {0x00, 0x99, 36, 0},
                     {0x00, 0x9A, 38, 80},
                     {0x10, 0x9A, 38, 0},
                     kEnd})});
}

using Bytes3 = std::vector<std::vector<uint8_t>>;
using Ints = std::vector<int>;

// Controller messages on channel 10 that set drum parameter `param` of `key`.
Bytes3 Nrpn(int param, int key, int value) {
    // Each value is cut to a byte. The expected order is the parameter number on controller 99,
    // then the key on controller 98, then the value on controller 6.
    const auto p = static_cast<uint8_t>(param), k = static_cast<uint8_t>(key), v = static_cast<uint8_t>(value);
    return {{0xB9, 99, p}, {0xB9, 98, k}, {0xB9, 6, v}};
}

// Appends b to a copy of a, so expectations covering two parameters can be written in the order
// they are sent.
Bytes3 operator+(Bytes3 a, const Bytes3& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sends a synthetic mouse event straight to the widget. Press and release carry the left button. A
// move carries no button of its own but reports the left one as held, and a release reports none
// held, so a press, move, release sequence reads to the widget as a drag.
void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Press at `from`, move to `to`, let go there.
void Drag(QWidget* w, QPoint from, QPoint to) {
    // Only one move is sent, so the widget must act on the whole offset from press to release in a
    // single step.
    Mouse(w, QEvent::MouseButtonPress, from);
    Mouse(w, QEvent::MouseMove, to);
    Mouse(w, QEvent::MouseButtonRelease, to);
}

// A fixture like the velocity editor's, plus a console model whose per-key drum settings the
// dialog writes. Tests set those settings before Open and read them back through Key.
struct Fixture {
    TUiRig rig;
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    TConsoleModel console;
    std::unique_ptr<TEditVoiceDlg> dlg;
    std::vector<TEventTab> original;
    TRecordingSink* out = nullptr;

    Fixture() {
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        const Bytes song = VoiceSong();
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "voice.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        original = doc.Song->Events;
        doc.Player().OpenOutput("Recorder");
        out = static_cast<TFakeDevices&>(doc.Player().Devices()).Last;
        dlg = std::make_unique<TEditVoiceDlg>(&doc);
        // Console is set right after construction. withoutAConsoleAndWithBadInput sets it back to
        // null before Open.
        dlg->Console = &console;
    }
    void Open(int channel, int msb, int lsb, int program) {
        dlg->Channel = channel;
        dlg->MSB = msb;
        dlg->LSB = lsb;
        dlg->Program = program;
        Sent();  // what opening the output sent
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    }
    // The standard kit on channel 10, key 38 selected.
    void OpenDrums() { Open(9, 120, 0, 0); }
    template <class T>
    T* C(const char* name) {
        // Aborts the run when a control is missing or is of another type, so callers use the
        // pointer directly.
        T* c = dlg->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    QString Text(const char* label) { return C<QLabel>(label)->text(); }
    // Indexes the console's settings by key number and returns a reference, so tests can set
    // values before Open and inspect them afterwards.
    TDrumKeySetting& Key(int key) { return console.DrumKeySettings[static_cast<std::size_t>(key)]; }
    Bytes3 Sent() {
        Bytes3 r;
        // Take empties the sink, so each call returns only what was sent since the last call.
        for (const auto& e : out->Take()) r.push_back(e.Bytes);
        return r;
    }
};

}  // namespace

class TestEditVoiceFrm : public QObject {
    Q_OBJECT
private slots:
    // slot indexes BarEvents and SoundLbls. event is what the caller found for that bar: kNoEvent,
    // an event index, or kChangedLater. kChangedLater hides the thumb, disables the bar and stops
    // the bar from sending.
    void soundBarSendsUnlessItChangesLater_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("event");
        QTest::addColumn<Bytes3>("sent");
        QTest::newRow("attack, no event") << "AttBar" << 0 << int(kNoEvent) << Bytes3{{0xB2, 73, 100}};
        QTest::newRow("cutoff, its event") << "CutBar" << 3 << 7 << Bytes3{{0xB2, 74, 100}};
        QTest::newRow("vibrato delay, set") << "VDelBar" << 7 << 3 << Bytes3{{0xB2, 78, 100}};
        QTest::newRow("vibrato delay, changes later") << "VDelBar" << 7 << int(kChangedLater) << Bytes3{};
    }
    void soundBarSendsUnlessItChangesLater() {
        QFETCH(QString, bar);
        QFETCH(int, slot);
        QFETCH(int, event);
        QFETCH(Bytes3, sent);
        Fixture f;
        // BarEvents must be set before Open, because the bar's state is built from it.
        f.dlg->BarEvents[static_cast<std::size_t>(slot)] = event;
        // Channel index 2 makes each controller go out with status 0xB2.
        f.Open(2, 0, 0, 0);
        auto* slider = f.C<TSoundBar>(bar.toLatin1().constData());
        QCOMPARE(slider->ThumbShown, event != kChangedLater);
        QCOMPARE(slider->isEnabled(), event != kChangedLater);
        slider->setValue(100);
        QCOMPARE(f.Sent(), sent);
        // The label shows the value less 64, so 100 - 64 = 36. This holds even for the disabled
        // bar, whose setValue sends nothing.
        QCOMPARE(f.dlg->SoundLbls[static_cast<std::size_t>(slot)]->text(), QStringLiteral("36"));
    }

    // The drum parameter group shows only for msb 120 on channel index 9 with MicroChck checked.
    // Every other row shows ParamAllGrp instead.
    void drumGroupOnlyForAKitOnChannel10KeyByKey_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("msb");
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<bool>("drums");
        QTest::newRow("kit on channel 10") << 9 << 120 << false << true;
        QTest::newRow("kit on channel 11") << 10 << 120 << false << false;
        QTest::newRow("piano on channel 10") << 9 << 0 << false << false;
        QTest::newRow("kit, details off") << 9 << 120 << true << false;
    }
    void drumGroupOnlyForAKitOnChannel10KeyByKey() {
        QFETCH(int, channel);
        QFETCH(int, msb);
        QFETCH(bool, uncheck);
        QFETCH(bool, drums);
        Fixture f;
        f.Open(channel, msb, 0, 0);
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Voice editor, channel: %1").arg(channel + 1));
        QCOMPARE(f.C<QGroupBox>("DrumGrp")->title(), QStringLiteral("Velocity/Pitch"));
        auto* micro = f.C<QCheckBox>("MicroChck");
        QCOMPARE(micro->text(), QStringLiteral("Enable details"));
        if (uncheck) micro->click();
        QCOMPARE(f.C<QGroupBox>("ParamDrmGrp")->isVisible(), drums);
        QCOMPARE(f.C<QGroupBox>("ParamAllGrp")->isVisible(), !drums);
        // A kit names its keys on any channel.
        if (msb == 120 && !uncheck)
            QCOMPARE(f.C<QListWidget>("DrList")->item(0)->text(),
                     QStringLiteral("[38] ") + QString::fromStdString(f.doc.Voices.noteName("Standard Set", "X", 38)));
    }

    // slot is the index into the key's Values, and param is the NRPN parameter number sent. shown
    // is how the label displays the value.
    void drumParameterIsStoredAndSent_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("shown");
        // Pitch is shown less 64, so 70 gives 6. Pan below 64 shows as L plus 64 - value, so 50
        // gives L14. Pan above 64 shows as R plus value - 64, so 127 gives R63. Pan 0 shows as
        // Rnd. Level and reverb are shown as they are.
        QTest::newRow("pitch") << "PitchDrmUpDn"
                               << "PitchDrmLbl" << 70 << 4 << 24 << "6";
        QTest::newRow("pan left") << "PanDrmTrk"
                                  << "PanDrmLbl" << 50 << 5 << 28 << "L14";
        QTest::newRow("pan random") << "PanDrmTrk"
                                    << "PanDrmLbl" << 0 << 5 << 28 << "Rnd";
        QTest::newRow("pan right") << "PanDrmTrk"
                                   << "PanDrmLbl" << 127 << 5 << 28 << "R63";
        QTest::newRow("level") << "LevDrmTrk"
                               << "LevDrmLbl" << 70 << 6 << 26 << "70";
        QTest::newRow("reverb") << "RevrbTrk"
                                << "RevLbl" << 5 << 7 << 29 << "5";
    }
    void drumParameterIsStoredAndSent() {
        QFETCH(QString, control);
        QFETCH(QString, label);
        QFETCH(int, value);
        QFETCH(int, slot);
        QFETCH(int, param);
        QFETCH(QString, shown);
        Fixture f;
        f.OpenDrums();
        // OpenDrums selects key 38 first. Its level label starts at Def because no level has been
        // set.
        QCOMPARE(f.dlg->DrumKey(), std::optional<int>(38));
        QCOMPARE(f.Text("LevDrmLbl"), QStringLiteral("Def"));
        // Pitch is set through a spin box and the others through sliders, so qobject_cast picks
        // the setter that matches.
        if (auto* spin = qobject_cast<QSpinBox*>(f.C<QWidget>(control.toLatin1().constData())))
            spin->setValue(value);
        else
            f.C<QSlider>(control.toLatin1().constData())->setValue(value);
        // The value is stored for key 38 only and sent as one NRPN for that key, while key 36
        // keeps its default settings.
        QCOMPARE(int(f.Key(38).Values[static_cast<std::size_t>(slot)]), value);
        QCOMPARE(f.Key(36), TDrumKeySetting{});
        QCOMPARE(f.Sent(), Nrpn(param, 38, value));
        QCOMPARE(f.Text(label.toLatin1().constData()), shown);
    }

    // The next key's values are shown without anything sent.
    void selectingAKeyShowsItsValues() {
        Fixture f;
        // Key 36 gets eight values in slot order: cutoff, resonance, attack, decay, pitch, pan,
        // level, reverb. The labels below are read in the same order.
        f.Key(36).Values = {10, 20, 30, 40, 50, 60, 70, 80};
        f.OpenDrums();
        f.C<QListWidget>("DrList")->setCurrentRow(1);
        QCOMPARE(f.dlg->DrumKey(), std::optional<int>(36));
        QCOMPARE(f.Sent(), Bytes3{});
        const QStringList shown{f.Text("CutOffLbl"),   f.Text("ResoLbl"),   f.Text("AttDrmLbl"), f.Text("DcyDrmLbl"),
                                f.Text("PitchDrmLbl"), f.Text("PanDrmLbl"), f.Text("LevDrmLbl"), f.Text("RevLbl")};
        // Signed slots show value - 64, so 10 gives -54 and 50 gives -14. Pan 60 shows as L4, and
        // level and reverb are shown as they are.
        QCOMPARE(shown, (QStringList{"-54", "-44", "-34", "-24", "-14", "L4", "70", "80"}));
        // The pad puts cutoff on x and resonance on y counted from the bottom, so a resonance of
        // 20 sits at 127 - 20 = 107.
        QCOMPARE(f.dlg->ResCutDrmPB->Cursor, QPoint(10, 107));
        QCOMPARE(f.C<QSlider>("LevDrmTrk")->value(), 70);
    }

    // Each slot keeps its value as read in AsRead. A double click on the label copies that value
    // back into Values and sends it. Cutoff 80 then shows 16, and decay 10 shows -54.
    void doubleClickRestoresTheValueAsRead_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("asRead");
        QTest::addColumn<Bytes3>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cutoff") << "CutOffLbl" << 0 << 80 << Nrpn(20, 38, 80) << "16";
        QTest::newRow("decay") << "DcyDrmLbl" << 3 << 10 << Nrpn(23, 38, 10) << "-54";
        QTest::newRow("pan") << "PanDrmLbl" << 5 << 30 << Nrpn(28, 38, 30) << "L34";
        QTest::newRow("level set") << "LevDrmLbl" << 6 << 90 << Nrpn(26, 38, 90) << "90";
        // An AsRead above 127 marks a value that was not read. Level 128 is stored, but shown as
        // Def and sent as 100. Reverb 200 sends nothing.
        QTest::newRow("level not set") << "LevDrmLbl" << 6 << 128 << Nrpn(26, 38, 100) << "Def";
        QTest::newRow("reverb not set") << "RevLbl" << 7 << 200 << Bytes3{} << "Def";
    }
    void doubleClickRestoresTheValueAsRead() {
        QFETCH(QString, label);
        QFETCH(int, slot);
        QFETCH(int, asRead);
        QFETCH(Bytes3, sent);
        QFETCH(QString, shown);
        Fixture f;
        const auto s = static_cast<std::size_t>(slot);
        f.Key(38).AsRead[s] = static_cast<uint8_t>(asRead);
        // Values is set to 5 first, so the double click has something different to restore.
        f.Key(38).Values[s] = 5;
        f.OpenDrums();
        QTest::mouseDClick(f.C<QLabel>(label.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(int(f.Key(38).Values[s]), asRead);
        QCOMPARE(f.Sent(), sent);
        QCOMPARE(f.Text(label.toLatin1().constData()), shown);
    }

    // The cursor starts at (64, 63): cutoff 64, resonance 64.
    void padDragClampsAndSends_data() {
        // The cursor starts at cutoff 64 on x and 127 - 64 = 63 on y. A press near the cursor
        // drags it by the mouse offset, clamped to 0..127. The within row moves by (+10, -10),
        // giving cutoff 74 and resonance 127 - 53 = 74. A press at (40, 40), away from the cursor,
        // moves nothing and sends nothing.
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<Ints>("stored");  // cutoff, resonance
        QTest::addColumn<Bytes3>("sent");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("right edge") << QPoint(69, 68) << QPoint(400, 68) << Ints{127, 64}
                                    << Nrpn(20, 38, 127) + Nrpn(21, 38, 64) << QStringList{"63", "0"};
        QTest::newRow("past the top left") << QPoint(64, 63) << QPoint(-30, -90) << Ints{0, 127}
                                           << Nrpn(20, 38, 0) + Nrpn(21, 38, 127) << QStringList{"-64", "63"};
        QTest::newRow("within") << QPoint(70, 70) << QPoint(80, 60) << Ints{74, 74}
                                << Nrpn(20, 38, 74) + Nrpn(21, 38, 74) << QStringList{"10", "10"};
        QTest::newRow("beside the cursor")
            << QPoint(40, 40) << QPoint(100, 100) << Ints{64, 64} << Bytes3{} << QStringList{"0", "0"};
    }
    void padDragClampsAndSends() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, to);
        QFETCH(Ints, stored);
        QFETCH(Bytes3, sent);
        QFETCH(QStringList, shown);
        Fixture f;
        f.OpenDrums();
        Drag(f.C<QWidget>("ResCutDrmPB"), press, to);
        QCOMPARE((Ints{f.Key(38).Values[0], f.Key(38).Values[1]}), stored);
        QCOMPARE(f.Sent(), sent);
        QCOMPARE((QStringList{f.Text("CutOffLbl"), f.Text("ResoLbl")}), shown);
    }

    // Attack and decay start at 64; the value drops by a third of the way moved.
    void envelopeDrag_data() {
        // A horizontal move of dx lowers the grabbed value by dx/3, truncated toward zero, then
        // clamps it to 0..127. So 10 gives 64 - 3 = 61, -7 gives 64 + 2 = 66, and 2 changes
        // nothing. The press point chooses the handle; (100, 38) grabs neither.
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("dx");
        QTest::addColumn<Ints>("stored");  // attack, decay
        QTest::addColumn<Bytes3>("sent");
        QTest::newRow("attack right") << QPoint(30, 20) << 10 << Ints{61, 64} << Nrpn(22, 38, 61);
        QTest::newRow("attack left, clamped") << QPoint(30, 35) << -1000 << Ints{127, 64} << Nrpn(22, 38, 127);
        QTest::newRow("decay left") << QPoint(100, 41) << -7 << Ints{64, 66} << Nrpn(23, 38, 66);
        QTest::newRow("decay right, clamped") << QPoint(100, 76) << 500 << Ints{64, 0} << Nrpn(23, 38, 0);
        QTest::newRow("too small a move") << QPoint(100, 50) << 2 << Ints{64, 64} << Bytes3{};
        QTest::newRow("between the two") << QPoint(100, 38) << 30 << Ints{64, 64} << Bytes3{};
    }
    void envelopeDrag() {
        QFETCH(QPoint, press);
        QFETCH(int, dx);
        QFETCH(Ints, stored);
        QFETCH(Bytes3, sent);
        Fixture f;
        f.OpenDrums();
        // The move also goes 3 down, but only the horizontal part changes a value.
        Drag(f.C<QWidget>("AttDrmPB"), press, press + QPoint(dx, 3));
        QCOMPARE((Ints{f.Key(38).Values[2], f.Key(38).Values[3]}), stored);
        QCOMPARE(f.Sent(), sent);
        // The envelope widget's own Attack and Decay match what was stored, and AttDrmLbl shows
        // attack - 64.
        QCOMPARE((Ints{f.dlg->AttDrmPB->Attack, f.dlg->AttDrmPB->Decay}), stored);
        QCOMPARE(f.Text("AttDrmLbl"), QString::number(stored[0] - 64));
    }

    void okHandsBackTheVoiceAndPositionsCancelKeepsThem_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void okHandsBackTheVoiceAndPositionsCancelKeepsThem() {
        QFETCH(bool, ok);
        Fixture f;
        // Bars are preset so that what OK copies back can be seen. BarEvents[1] marks that bar as
        // changing later.
        f.dlg->Bars = {10, 20, 30, 40, 50, 60, 70, 80};
        f.dlg->BarEvents[1] = kChangedLater;
        f.Open(0, 121, 0, 0);
        // The voice handed over is not played again.
        QCOMPARE(f.C<QComboBox>("MSBLSBcmb")->currentText(), QStringLiteral("[121, 0] Acoustic Grand Piano"));
        QCOMPARE(f.Sent(), Bytes3{});
        auto* variation = f.C<QComboBox>("MSBLSBcmb");
        variation->setCurrentIndex(variation->findText(QStringLiteral("[121, 2] Acoustic Grand Piano (dark)")));
        // Choosing the dark variation at once sends bank select 121 and 2, then program 0, on
        // channel 1.
        QCOMPARE(f.Sent(), (Bytes3{{0xB0, 0, 121}, {0xB0, 32, 2}, {0xC0, 0}}));
        // VRatBar sets Bars[6]. OK hands back 100 there, while Cancel leaves all eight bars and
        // the voice as they came in.
        f.C<QSlider>("VRatBar")->setValue(100);
        QTest::mouseClick(f.C<QPushButton>(ok ? "ZamknijBtn" : "AnulujBtn"), Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE((Ints{f.dlg->MSB, f.dlg->LSB, f.dlg->Program}), ok ? (Ints{121, 2, 0}) : (Ints{121, 0, 0}));
        QCOMPARE(Ints(f.dlg->Bars.begin(), f.dlg->Bars.end()),
                 ok ? (Ints{10, 20, 30, 40, 50, 60, 100, 80}) : (Ints{10, 20, 30, 40, 50, 60, 70, 80}));
        // SongChangedHere stays false because nothing was executed.
        QVERIFY(!f.dlg->SongChangedHere());
    }

    // Another voice of the same kind sets "Enable details" again from the
    // voice: on for a drum kit, off for a melodic voice.
    void detailsFollowEveryOtherVoice_data() {
        // For the kit the box switched is PRGcmb, and for the piano it is MSBLSBcmb. Each must
        // have more than one entry.
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("msb");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("drums");
        QTest::newRow("kit to kit") << 9 << 120 << "PRGcmb" << true;
        QTest::newRow("piano to piano") << 0 << 121 << "MSBLSBcmb" << false;
    }
    void detailsFollowEveryOtherVoice() {
        QFETCH(int, channel);
        QFETCH(int, msb);
        QFETCH(QString, box);
        QFETCH(bool, drums);
        Fixture f;
        f.Open(channel, msb, 0, 0);
        auto* micro = f.C<QCheckBox>("MicroChck");
        QCOMPARE(micro->isChecked(), drums);
        // MicroChck is flipped by hand first, so the checks below show that choosing another voice
        // sets it again from that voice's kind.
        micro->click();
        QCOMPARE(micro->isChecked(), !drums);
        auto* other = f.C<QComboBox>(box.toLatin1().constData());
        QVERIFY(other->count() > 1);
        // Switches to another entry: entry 1 if the first entry is current, otherwise entry 0.
        other->setCurrentIndex(other->currentIndex() == 0 ? 1 : 0);
        QVERIFY(f.dlg->Selection->Chosen().has_value());
        QCOMPARE(isDrumBank(f.dlg->Selection->Chosen()->Msb), drums);
        QCOMPARE(micro->isChecked(), drums);
        QCOMPARE(f.C<QGroupBox>("ParamDrmGrp")->isVisible(), drums);
    }

    // The voice boxes show whole names: each asks for the width of its text.
    void voiceBoxesShowWholeNames() {
        Fixture f;
        f.Open(0, 121, 0, 0);
        auto* variation = f.C<QComboBox>("MSBLSBcmb");
        variation->setCurrentIndex(variation->findText(QStringLiteral("[121, 2] Acoustic Grand Piano (dark)")));
        // At the size the window asks for (the test screen is narrower than it).
        f.dlg->resize(f.dlg->sizeHint());
        QTRY_COMPARE(f.dlg->size(), f.dlg->sizeHint());
        for (const char* name : {"TypCmb", "PRGcmb", "MSBLSBcmb"}) {
            auto* box = f.C<QComboBox>(name);
            // The option is built as the style would draw a non-editable box showing its current
            // text. The edit field's width must be at least the text's advance for each of the
            // three boxes.
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = false;
            option.currentText = box->currentText();
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            QVERIFY2(field.width() >= box->fontMetrics().horizontalAdvance(box->currentText()),
                     qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), box->currentText())));
        }
    }

    // The kit handed over is announced again: the pane keeps its unapplied
    // transposition and the key stays selected.
    void theSameVoiceAgainChangesNothing() {
        Fixture f;
        f.OpenDrums();
        // Row 1 is key 36, and a transposition of +3 makes DrumKey report 39, so DrumKey gives the
        // transposed key.
        f.C<QListWidget>("DrList")->setCurrentRow(1);
        f.C<QSpinBox>("TransUpDo")->setValue(3);
        QCOMPARE(f.dlg->DrumKey(), std::optional<int>(39));
        // Announcing the same kit again through MSBLSBcmbChange keeps row 1, the unapplied +3 and
        // the drum group.
        f.dlg->Selection->MSBLSBcmbChange();
        QCOMPARE(f.C<QListWidget>("DrList")->currentRow(), 1);
        QCOMPARE(int(f.dlg->Pane->Details().KeyDetails[1].Transposition), 3);
        QVERIFY(f.C<QGroupBox>("ParamDrmGrp")->isVisible());
        QTest::mouseClick(f.C<QPushButton>("ZamknijBtn"), Qt::LeftButton);
        // Closing without executing returns the kit as it was handed over and leaves the events as
        // loaded.
        QCOMPARE((Ints{f.dlg->MSB, f.dlg->LSB, f.dlg->Program}), (Ints{120, 0, 0}));
        QCOMPARE(f.doc.Song->Events, f.original);
    }

    // Keys without notes keep only their level as read; played keys keep all.
    void okOnChannel10ResetsKeysWithoutNotes() {
        Fixture f;
        // Key 40 has no notes in VoiceSong, and its level as read is 90.
        f.Key(40).Values = {10, 20, 30, 40, 50, 60, 70, 80};
        f.Key(40).AsRead[6] = 90;
        f.OpenDrums();
        f.C<QSlider>("LevDrmTrk")->setValue(33);
        QTest::mouseClick(f.C<QPushButton>("ZamknijBtn"), Qt::LeftButton);
        // On OK every slot of key 40 goes back to 64 except level, which takes its AsRead value of
        // 90. Played key 38 keeps level 33, and untouched key 36 stays at its defaults.
        QCOMPARE(f.Key(40).Values, (std::array<uint8_t, 8>{64, 64, 64, 64, 64, 64, 90, 64}));
        QCOMPARE(int(f.Key(38).Values[6]), 33);
        QCOMPARE(f.Key(36), TDrumKeySetting{});
    }

    // Execute changes the song at once; its buttons follow the edited key.
    // Two Executes and Cancel: the song and the drum values as they were.
    void cancelAfterExecuteRestoresSongAndDrumValues() {
        Fixture f;
        f.OpenDrums();
        auto* execute = f.C<QPushButton>("WykonajBtn");
        auto* reset = f.C<QPushButton>("ResetBtn");
        // WykonajBtn starts disabled and is enabled once there is a change to apply. After each
        // click it is disabled again until the next change.
        QVERIFY(!execute->isEnabled());
        f.C<QSlider>("LevDrmTrk")->setValue(33);
        f.C<QSpinBox>("TransUpDo")->setValue(2);
        QVERIFY(execute->isEnabled() && reset->isEnabled());
        QTest::mouseClick(execute, Qt::LeftButton);
        QVERIFY(f.doc.Song->Events != f.original);
        QVERIFY(f.dlg->SongChangedHere());
        QVERIFY(!execute->isEnabled());
        // A second execution is made on top of the first, after which CofnijBtn is enabled.
        f.C<QSpinBox>("TransUpDo")->setValue(1);
        QTest::mouseClick(execute, Qt::LeftButton);
        QVERIFY(f.C<QPushButton>("CofnijBtn")->isEnabled());
        // AnulujBtn after two executions rejects the dialog and restores the loaded events. It
        // also resets key 38 to its defaults, including the level 33 set before the first
        // execution.
        QTest::mouseClick(f.C<QPushButton>("AnulujBtn"), Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
        QCOMPARE(f.doc.Song->Events, f.original);
        QCOMPARE(f.Key(38), TDrumKeySetting{});
    }

    // Reset takes back the transposition too, and the key's name with it.
    void resetTakesBackTheTransposition() {
        Fixture f;
        f.Open(0, 0, 0, 0);
        auto* list = f.C<QListWidget>("DrList");
        // Channel index 0 is melodic, so MicroChck is clicked on to list key 60. A transposition
        // of +2 then renames it D3.
        f.C<QCheckBox>("MicroChck")->click();
        f.C<QSpinBox>("TransUpDo")->setValue(2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("[62] D3"));
        // ResetBtn sets the transposition back to 0 and the name back to C3. It also disables
        // WykonajBtn, as nothing is left to apply.
        QTest::mouseClick(f.C<QPushButton>("ResetBtn"), Qt::LeftButton);
        QCOMPARE(list->item(0)->text(), QStringLiteral("[60] C3"));
        QCOMPARE(f.C<QSpinBox>("TransUpDo")->value(), 0);
        QVERIFY(!f.C<QPushButton>("WykonajBtn")->isEnabled());
    }

    // Without a console the drum keys are only sent; out-of-range input is held
    // within its range.
    void withoutAConsoleAndWithBadInput() {
        Fixture f;
        f.dlg->Console = nullptr;
        // Out-of-range bars are held to 0..127, so -5 shows as 0 and 300 as 127, and AttLbl shows
        // 0 - 64. Channel 42 is held to the last channel, which is shown as 16.
        f.dlg->Bars = {-5, 300, 64, 64, 64, 64, 64, 64};
        f.Open(42, 120, 0, 0);
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Voice editor, channel: 16"));
        QCOMPARE((Ints{f.C<QSlider>("AttBar")->value(), f.C<QSlider>("DecBar")->value()}), (Ints{0, 127}));
        QCOMPARE(f.Text("AttLbl"), QStringLiteral("-64"));
        f.dlg->hide();
        f.Open(9, 120, 0, 0);
        // With no console the drum level is still sent as an NRPN, but nothing is stored for key
        // 38, and OK still accepts.
        f.C<QSlider>("LevDrmTrk")->setValue(70);
        QCOMPARE(f.Sent(), Nrpn(26, 38, 70));
        QCOMPARE(f.Key(38), TDrumKeySetting{});
        QTest::mouseClick(f.C<QPushButton>("ZamknijBtn"), Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
    }

    void fitsASmallScreen_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("msb");
        QTest::newRow("piano") << 0 << 0;
        QTest::newRow("kit") << 9 << 120;
    }
    void fitsASmallScreen() {
        QFETCH(int, channel);
        QFETCH(int, msb);
        Fixture f;
        f.Open(channel, msb, 0, 0);
        const QSize need = f.dlg->minimumSizeHint();
        // The minimum size hint must fit within 960 by 510, both for a melodic voice and for a
        // kit. On failure the message gives the size needed.
        QVERIFY2(need.width() <= 960 && need.height() <= 510,
                 qPrintable(QStringLiteral("%1 x %2").arg(need.width()).arg(need.height())));
    }

    // Opening the editor drops another tool's snapshot, and that tool's Undo
    // button, open beside it, hears of it.
    void openingTakesTheUndoFromAnotherTool() {
        Fixture f;
        // A velocity editor on the same document executes a transposition, which enables its
        // CofnijBtn. Opening the voice editor then disables that button and leaves the velocity
        // editor matching a fresh read.
        TEditVelocDlg other(&f.doc);
        other.Channel = 0;
        other.show();
        auto* shift = other.findChild<QSpinBox*>(QStringLiteral("TransUpDo"));
        QVERIFY(shift);
        shift->setValue(2);
        QTest::mouseClick(other.findChild<QPushButton*>(QStringLiteral("WykonajBtn")), Qt::LeftButton);
        auto* undo = other.findChild<QPushButton*>(QStringLiteral("CofnijBtn"));
        QVERIFY(undo->isEnabled());
        f.Open(0, 0, 0, 0);
        QVERIFY(!undo->isEnabled());
        QCOMPARE(other.DiffFromFreshRead(), QString());
    }

    // The mixer reads the console again first, as it does when open; the
    // key list and the bars follow, and Execute transposes the song as it is.
    // Opening the editor takes the one snapshot Undo over, so no other tool's
    // Undo can reach the song while it is open.
    void followsChangesMadeElsewhere_data() {
        QTest::addColumn<QString>("change");
        for (const char* c : {"edit undo", "edit", "another song"}) QTest::newRow(c) << QString::fromLatin1(c);
    }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        Fixture f;
        // The console is read from the song once, and the connection then makes it follow each
        // SongChanged.
        f.console.ReadConsoleModel(*f.doc.Song);
        QObject::connect(&f.doc, &TSongDocument::SongChanged, &f.doc, [&f] { f.console.FollowSong(*f.doc.Song); });
        // The dialog is rebuilt after the connect. The console's slot was connected first, so it
        // is called before any slot the new dialog connects to the same signal, because Qt calls a
        // signal's slots in connection order.
        f.dlg = std::make_unique<TEditVoiceDlg>(&f.doc);
        f.dlg->Console = &f.console;
        // The other song brightens channel 1 after its first note: that bar is then locked.
        const Bytes other =
            Smf(0, 1, 192, {Cat({{0x00, 0x90, 60, 30}, {0x08, 0xB0, 74, 90}, {0x08, 0x90, 60, 0}, kEnd})});
        TOutsideChange outside(f.doc, change, 0, other);
        outside.Prepare();
        f.Open(0, 0, 0, 0);
        f.C<QSpinBox>("TransUpDo")->setValue(2);
        outside.Make();
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        // The unapplied +2 survives the outside change.
        QCOMPARE(f.C<QSpinBox>("TransUpDo")->value(), 2);
        QCOMPARE(f.dlg->SoundBars[3]->isEnabled(), change != QStringLiteral("another song"));
        const auto before = Rows(f.doc.Song->Events);
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        const auto executed = Rows(f.doc.Song->Events);
        QVERIFY(executed != before);
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        // Undo returns the song to its state just before the execution, which already includes the
        // outside change.
        QVERIFY(f.doc.Undo());
        QCOMPARE(Rows(f.doc.Song->Events), before);
        f.dlg->hide();
        // Reopened with the same +2 and executed again, the result matches, so the execution
        // transposes the song as it is now.
        f.Open(0, 0, 0, 0);
        f.C<QSpinBox>("TransUpDo")->setValue(2);
        QTest::mouseClick(f.C<QPushButton>("WykonajBtn"), Qt::LeftButton);
        QCOMPARE(Rows(f.doc.Song->Events), executed);
    }
};

QTEST_MAIN(TestEditVoiceFrm)
#include "tst_EditVoiceFrm.moc"
