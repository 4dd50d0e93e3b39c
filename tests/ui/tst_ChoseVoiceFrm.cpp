// The voice selection dialog on the shipped GM2 definition and prompter: the
// entry voice shown by type, program and variation, the prompter's voices,
// what is played on the channel, what Apply hands back; and the shared voice
// boxes on small definitions of their own (placeholders, a silent showing, a
// definition that is missing).
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ChoseVoiceFrm.h"
#include "SongDocument.h"
#include "UiTestRig.h"
#include "VoiceSelection.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

using Sent = std::vector<std::vector<uint8_t>>;

// Drives the voice selection dialog and the shared voice boxes against the shipped definition and
// prompter. It checks what the combo boxes show, what reaches the recording output, and what Apply
// or Cancel leaves in MSB, LSB and Program. Each test builds its own Fixture: a settings rig, a
// document that owns a fake device list, the recorder output opened through the player, and a
// fresh dialog. Open resets the recorder and sets the entry voice before show(), so Taken()
// afterwards holds only what the showing and later choices sent. Tests that bring their own
// definition text load it into the document before Open, or before building a TVoiceSelection.
struct Fixture {
    TUiRig rig;
    // The document below takes ownership through unique_ptr, so this raw pointer is valid only
    // while doc lives. It is declared before doc so that doc's initializer can use it.
    TFakeDevices* devices = new TFakeDevices;
    TSongDocument doc{TUiRig::DataFolder(), std::unique_ptr<TMidiDevices>(devices)};
    // Filled from devices->Last once the player has opened the recorder; if it stays null, qFatal
    // ends the whole run.
    TRecordingSink* out = nullptr;
    std::unique_ptr<TChoseVoiceDlg> dlg;
    Fixture() {
        // Language base 2000 gives the English texts that the assertions compare, such as "Apply"
        // and "Cancel".
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        doc.Player().OpenOutput("Recorder");
        // OpenOutput goes through TFakeDevices::Open, which stores the sink it made in Last, so
        // reading Last right after is how the fixture reaches the recorder.
        out = devices->Last;
        if (!out) qFatal("no recording output");
        // One dialog per fixture; tests such as showingAgainStartsAfresh show it several times
        // through Open.
        dlg = std::make_unique<TChoseVoiceDlg>(&doc);
    }
    void Open(int channel, int msb, int lsb, int program) {
        // Drops whatever set-up or an earlier showing sent, so the next Taken holds only this
        // showing's messages.
        out->Take();
        dlg->Channel = channel;
        dlg->MSB = msb;
        dlg->LSB = lsb;
        dlg->Program = program;
        // The fields are set before show(), because the showing starts from them: the entry voice
        // and the channel in the caption.
        dlg->show();
    }
    // Strips the recorder's entries to their raw bytes and empties it, so successive calls split
    // the traffic into phases; a call whose result is ignored just discards earlier traffic.
    Sent Taken() {
        Sent r;
        for (auto& e : out->Take()) r.push_back(e.Bytes);
        return r;
    }
};

QStringList Items(const QComboBox* box) {
    QStringList r;
    for (int i = 0; i < box->count(); ++i) r << box->itemText(i);
    return r;
}

// Bank select and program change of a voice on `channel`.
Sent VoiceMessages(int channel, int msb, int lsb, int program) {
    const auto c = static_cast<uint8_t>(channel);
    // Three messages in send order: controller 0 (bank MSB), controller 32 (bank LSB), then
    // program change. For example, channel 5 with voice 121/1/0 gives B5 00 79, B5 20 01, C5 00.
    return {{static_cast<uint8_t>(0xB0 + c), 0, static_cast<uint8_t>(msb)},
            {static_cast<uint8_t>(0xB0 + c), 32, static_cast<uint8_t>(lsb)},
            {static_cast<uint8_t>(0xC0 + c), static_cast<uint8_t>(program)}};
}

void ChooseText(QComboBox* box, const QString& text) {
    // findText needs an exact match. On a miss, QVERIFY2 names the text and returns from this
    // helper only, so the calling test keeps running with nothing chosen.
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    // setCurrentIndex emits the box's change signals; the assertions after each call show that the
    // dialog reacts as it would to a user's choice.
    box->setCurrentIndex(i);
}

QList<QList<QVariant>> Signals(const QSignalSpy& spy) {
    // Copies the spy's argument lists into a plain list, so a whole sequence of VoiceChanged
    // signals can be compared in one QCOMPARE.
    return QList<QList<QVariant>>(spy.begin(), spy.end());
}

void FocusIn(QWidget* w) {
    // A focus-in event sent straight to the widget lets the dialog see a box being entered without
    // real window focus.
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

class TestChoseVoiceFrm : public QObject {
    Q_OBJECT
private slots:
    void textsAndCaption() {
        Fixture f;
        f.dlg->CaptionSuffix = QStringLiteral(" revoice setup");
        // Channel 3 appears as 4 in the caption, followed by CaptionSuffix as given; no prompter
        // group is chosen on show, so the voice box starts empty.
        f.Open(3, 121, 0, 0);
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Voice selection, channel: 4 revoice setup"));
        QCOMPARE(f.dlg->findChild<QGroupBox*>("SuflerGrp")->title(), QStringLiteral("Prompter"));
        QCOMPARE(f.dlg->findChild<QGroupBox*>("GroupBox")->title(), QStringLiteral("Parameters"));
        QCOMPARE(f.dlg->findChild<QLabel*>("Label1")->text(), QStringLiteral("Voice type"));
        QCOMPARE(f.dlg->findChild<QLabel*>("Label2")->text(), QStringLiteral("[PG] GM family"));
        QCOMPARE(f.dlg->findChild<QLabel*>("Label3")->text(), QStringLiteral("[MSB,LSB] Variations"));
        QCOMPARE(f.dlg->findChild<QPushButton*>("OkBtn")->text(), QStringLiteral("Apply"));
        QCOMPARE(f.dlg->findChild<QPushButton*>("AnulujBtn")->text(), QStringLiteral("Cancel"));
        QCOMPARE(Items(f.dlg->findChild<QComboBox*>("TypCmb")), (QStringList{"GM2", "GM2 Drums"}));
        QCOMPARE(f.dlg->findChild<QComboBox*>("GrupaCmb")->itemText(0), QStringLiteral("Pianos"));
        QCOMPARE(f.dlg->findChild<QComboBox*>("GrupaCmb")->currentIndex(), -1);
        QCOMPARE(f.dlg->findChild<QComboBox*>("BrzmienieCmb")->count(), 0);
    }

    // The entry voice picks its type, its program in the family and its bank
    // among the banks of the type that have the program, in the order of the
    // type's section; the voice is played on the channel.
    void showsTheEntryVoice_data() {
        QTest::addColumn<int>("msb");
        QTest::addColumn<int>("lsb");
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("chosenProgram");
        QTest::addColumn<QStringList>("variations");
        QTest::addColumn<QString>("chosenVariation");
        const QStringList pianos{"[0, 0] Acoustic Grand Piano", "[121, 0] Acoustic Grand Piano",
                                 "[121, 1] Acoustic Grand Piano (wide)", "[121, 2] Acoustic Grand Piano (dark)"};
        // MSB 121, LSB 1, program 0: type GM2, program listed as [1] because the shown numbers are
        // one higher, and the wide piano bank selected.
        QTest::newRow("GM2 wide piano") << 121 << 1 << 0 << "GM2"
                                        << "[1] Acoustic Grand Piano" << pianos
                                        << "[121, 1] Acoustic Grand Piano (wide)";
        QTest::newRow("plain GM bank") << 0 << 0 << 0 << "GM2"
                                       << "[1] Acoustic Grand Piano" << pianos << "[0, 0] Acoustic Grand Piano";
        QTest::newRow("kit") << 120 << 0 << 40 << "GM2 Drums"
                             << "[41] Brush Set" << QStringList{"[120, 0] Brush Set"} << "[120, 0] Brush Set";
        // A bank that the GM2 section lacks still finds the type and the program, but no variation
        // is selected, so nothing is played.
        QTest::newRow("bank the type lacks") << 121 << 7 << 0 << "GM2"
                                             << "[1] Acoustic Grand Piano" << pianos << "";
        // MSB 200 matches no bank, yet the row expects GM2 and the piano list with no variation
        // chosen.
        QTest::newRow("no bank set") << 200 << 0 << 0 << "GM2"
                                     << "[1] Acoustic Grand Piano" << pianos << "";
    }
    void showsTheEntryVoice() {
        QFETCH(int, msb);
        QFETCH(int, lsb);
        QFETCH(int, program);
        QFETCH(QString, type);
        QFETCH(QString, chosenProgram);
        QFETCH(QStringList, variations);
        QFETCH(QString, chosenVariation);
        Fixture f;
        f.Open(5, msb, lsb, program);
        QCOMPARE(f.dlg->TypCmb->currentText(), type);
        QCOMPARE(f.dlg->PRGcmb->currentText(), chosenProgram);
        QCOMPARE(Items(f.dlg->MSBLSBcmb), variations);
        QCOMPARE(f.dlg->MSBLSBcmb->currentText(), chosenVariation);
        // Playing happens only when show selects a variation: an empty chosenVariation means no
        // messages at all.
        QCOMPARE(f.Taken(), chosenVariation.isEmpty() ? Sent{} : VoiceMessages(5, msb, lsb, program));
    }

    // A kit the family does not list: nothing chosen, no variations, nothing
    // played, and Apply returns the entry voice.
    void missingProgramKeepsTheEntryVoice() {
        Fixture f;
        // Channel 9 with MSB 120 gives the drum type, but program 1 is not a kit in its family.
        f.Open(9, 120, 0, 1);
        QCOMPARE(f.dlg->TypCmb->currentText(), QStringLiteral("GM2 Drums"));
        QCOMPARE(f.dlg->PRGcmb->currentIndex(), -1);
        QCOMPARE(f.dlg->MSBLSBcmb->count(), 0);
        QCOMPARE(f.dlg->Selection->ChosenProgram(), 255);
        QCOMPARE(f.Taken(), Sent{});
        QTest::mouseClick(f.dlg->OkBtn, Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
        // With nothing chosen, Apply hands back the entry voice 120/0/1 unchanged.
        QCOMPARE((std::vector<int>{f.dlg->MSB, f.dlg->LSB, f.dlg->Program}), (std::vector<int>{120, 0, 1}));
    }

    // A program chosen by the user lists its banks and picks the entry bank
    // again when it is among them; a variation chosen is played and applied.
    void chosenVariationIsPlayedAndApplied() {
        Fixture f;
        // The spy is made before Open, so it also catches the showing's signal; takeLast below
        // looks only at the newest one.
        QSignalSpy changed(f.dlg->Selection, &TVoiceSelection::VoiceChanged);
        f.Open(2, 121, 1, 0);
        // Discards the messages sent when the entry voice was shown.
        f.Taken();
        ChooseText(f.dlg->PRGcmb, QStringLiteral("[5] Electric Piano 1"));
        // The new program's list has a [121, 1] entry like the entry bank, so it is selected and
        // played as 121/1/4; the program byte is the shown number minus one.
        QCOMPARE(f.dlg->MSBLSBcmb->currentText(), QStringLiteral("[121, 1] Detuned Electric Piano 1"));
        QCOMPARE(f.Taken(), VoiceMessages(2, 121, 1, 4));
        ChooseText(f.dlg->MSBLSBcmb, QStringLiteral("[121, 3] 60's Electric Piano"));
        QCOMPARE(f.Taken(), VoiceMessages(2, 121, 3, 4));
        QCOMPARE(changed.takeLast(), (QList<QVariant>{121, 3, 4}));
        QTest::mouseClick(f.dlg->OkBtn, Qt::LeftButton);
        QCOMPARE((std::vector<int>{f.dlg->MSB, f.dlg->LSB, f.dlg->Program}), (std::vector<int>{121, 3, 4}));
    }

    void cancelKeepsTheEntryVoice() {
        Fixture f;
        f.Open(0, 121, 0, 0);
        // The chosen variation is played, yet Cancel must leave the fields at the entry voice
        // 121/0/0.
        ChooseText(f.dlg->MSBLSBcmb, QStringLiteral("[121, 2] Acoustic Grand Piano (dark)"));
        QTest::mouseClick(f.dlg->AnulujBtn, Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
        QCOMPARE((std::vector<int>{f.dlg->MSB, f.dlg->LSB, f.dlg->Program}), (std::vector<int>{121, 0, 0}));
    }

    // A prompter voice switches the type, the programs and the variations as
    // its key says, and only that voice is played, not the voices on the way.
    void prompterVoice_data() {
        QTest::addColumn<std::vector<int>>("entry");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("variations");
        QTest::addColumn<std::vector<int>>("chosen");
        using V = std::vector<int>;
        const QStringList pianos{"[0, 0] Acoustic Grand Piano", "[121, 0] Acoustic Grand Piano",
                                 "[121, 1] Acoustic Grand Piano (wide)", "[121, 2] Acoustic Grand Piano (dark)"};
        // From piano 121/0/0, the Brush Set entry switches the type to drums and sends 120/0/40;
        // the type and program changes on the way must send nothing.
        QTest::newRow("kit after a piano") << V{121, 0, 0} << "Drums/Kits"
                                           << "Brush Set"
                                           << "GM2 Drums"
                                           << "[41] Brush Set" << QStringList{"[120, 0] Brush Set"} << V{120, 0, 40};
        QTest::newRow("piano after a kit") << V{120, 0, 40} << "Pianos"
                                           << "Acoustic Grand Piano (dark)"
                                           << "GM2"
                                           << "[1] Acoustic Grand Piano" << pianos << V{121, 2, 0};
        QTest::newRow("kit after a kit") << V{120, 0, 0} << "Drums/Kits"
                                         << "Brush Set"
                                         << "GM2 Drums"
                                         << "[41] Brush Set" << QStringList{"[120, 0] Brush Set"} << V{120, 0, 40};
        // Entry 121/1/4 already has the GM2 type, so only the program and the bank change, to
        // 121/2/0.
        QTest::newRow("piano after a piano") << V{121, 1, 4} << "Pianos"
                                             << "Acoustic Grand Piano (dark)"
                                             << "GM2"
                                             << "[1] Acoustic Grand Piano" << pianos << V{121, 2, 0};
    }
    void prompterVoice() {
        QFETCH(std::vector<int>, entry);
        QFETCH(QString, group);
        QFETCH(QString, voice);
        QFETCH(QString, type);
        QFETCH(QString, program);
        QFETCH(QStringList, variations);
        QFETCH(std::vector<int>, chosen);
        Fixture f;
        QSignalSpy changed(f.dlg->Selection, &TVoiceSelection::VoiceChanged);
        f.Open(3, entry[0], entry[1], entry[2]);
        f.Taken();
        // Clearing both the recorder and the spy after show leaves only the prompter choice, which
        // must give exactly one message triple and one signal.
        changed.clear();
        ChooseText(f.dlg->GrupaCmb, group);
        ChooseText(f.dlg->BrzmienieCmb, voice);
        QCOMPARE(f.dlg->TypCmb->currentText(), type);
        QCOMPARE(f.dlg->PRGcmb->currentText(), program);
        QCOMPARE(Items(f.dlg->MSBLSBcmb), variations);
        QCOMPARE(f.Taken(), VoiceMessages(3, chosen[0], chosen[1], chosen[2]));
        QCOMPARE(Signals(changed), (QList<QList<QVariant>>{{chosen[0], chosen[1], chosen[2]}}));
        QTest::mouseClick(f.dlg->OkBtn, Qt::LeftButton);
        QCOMPARE((std::vector<int>{f.dlg->MSB, f.dlg->LSB, f.dlg->Program}), chosen);
    }

    // Entering the program or variation box drops the prompter's choice.
    void enteringTheParametersDropsThePrompterVoice_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("program") << "PRGcmb";
        QTest::newRow("variation") << "MSBLSBcmb";
    }
    void enteringTheParametersDropsThePrompterVoice() {
        QFETCH(QString, box);
        Fixture f;
        f.Open(0, 121, 0, 0);
        ChooseText(f.dlg->GrupaCmb, QStringLiteral("Organs"));
        // A prompter voice is chosen first, so there is a prompter choice to lose.
        ChooseText(f.dlg->BrzmienieCmb, QStringLiteral("Drawbar Organ"));
        QCOMPARE(f.dlg->PRGcmb->currentText(), QStringLiteral("[17] Drawbar Organ"));
        // Focus alone, with no value change, clears the voice box but keeps the group and the
        // program chosen through it.
        FocusIn(f.dlg->findChild<QComboBox*>(box));
        QCOMPARE(f.dlg->BrzmienieCmb->currentIndex(), -1);
        QCOMPARE(f.dlg->GrupaCmb->currentText(), QStringLiteral("Organs"));
        QCOMPARE(f.dlg->PRGcmb->currentText(), QStringLiteral("[17] Drawbar Organ"));
    }

    // Showing again starts from the new entry voice, without a prompter group.
    void showingAgainStartsAfresh() {
        Fixture f;
        f.Open(0, 121, 0, 0);
        ChooseText(f.dlg->GrupaCmb, QStringLiteral("Drums/Kits"));
        ChooseText(f.dlg->BrzmienieCmb, QStringLiteral("Jazz Set"));
        // Applied with a prompter group set; the next Open must not carry that group over.
        f.dlg->OkBtnClick();
        f.Open(1, 121, 2, 0);
        // Channel 1 shows as 2, and the caption ends there because CaptionSuffix was never set.
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Voice selection, channel: 2"));
        QCOMPARE(f.dlg->TypCmb->currentText(), QStringLiteral("GM2"));
        QCOMPARE(f.dlg->MSBLSBcmb->currentText(), QStringLiteral("[121, 2] Acoustic Grand Piano (dark)"));
        QCOMPARE(f.dlg->GrupaCmb->currentIndex(), -1);
        QCOMPARE(f.dlg->BrzmienieCmb->count(), 0);
    }

    // Without a definition or prompter file the boxes are empty and Apply
    // returns the entry voice; a prompter voice the definition lacks chooses
    // nothing.
    void missingVoiceMap_data() {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("prompter");
        // Empty texts stand for no definition and no prompter file.
        QTest::newRow("no files") << ""
                                  << "";
        // A melodic type with one bank naming only program 3, and a prompter group with one entry
        // the definition lacks and one whose key is not numeric.
        QTest::newRow("prompter voice not defined")
            << "[VOICETYPE]\n0=Melody;0,\n[Melody]\nPatch[0]=Bank\n[Bank]\n3=Voice\n"
            << "[Group]\n000001=Ghost\nbroken=Broken key\n";
    }
    void missingVoiceMap() {
        QFETCH(QString, definition);
        QFETCH(QString, prompter);
        Fixture f;
        // Loaded after the fixture is built, so these texts are what the dialog reads on Open.
        f.doc.Voices.InstrumentIni.OpenBytes(definition.toStdString());
        f.doc.Voices.PanelIni.OpenBytes(prompter.toStdString());
        f.Open(0, 121, 0, 0);
        QCOMPARE(f.dlg->PRGcmb->currentIndex(), -1);
        QCOMPARE(f.dlg->MSBLSBcmb->count(), 0);
        // Without a prompter file the group box is empty and the loop is skipped; otherwise each
        // voice of the first group is tried, and none may select a variation.
        if (f.dlg->GrupaCmb->count() > 0) {
            f.dlg->GrupaCmb->setCurrentIndex(0);
            for (int i = 0; i < f.dlg->BrzmienieCmb->count(); ++i) {
                f.dlg->BrzmienieCmb->setCurrentIndex(i);
                QCOMPARE(f.dlg->MSBLSBcmb->currentIndex(), -1);
            }
        }
        QCOMPARE(f.Taken(), Sent{});
        f.dlg->OkBtnClick();
        // With nothing resolvable, Apply returns the entry voice 121/0/0.
        QCOMPARE((std::vector<int>{f.dlg->MSB, f.dlg->LSB, f.dlg->Program}), (std::vector<int>{121, 0, 0}));
    }

    // The voice editor's options: user and performance types list programs
    // without names; a silent showing plays nothing but still announces.
    void placeholderPrograms_data() {
        QTest::addColumn<bool>("placeholders");
        QTest::addColumn<int>("msb");
        QTest::addColumn<QString>("item");
        QTest::newRow("names") << false << 63 << "[3] User Pad";
        QTest::newRow("user type") << true << 63 << "[3] ----------";
        QTest::newRow("melodic type") << true << 0 << "[3] Piano";
    }
    void placeholderPrograms() {
        QFETCH(bool, placeholders);
        QFETCH(int, msb);
        QFETCH(QString, item);
        Fixture f;
        f.doc.Voices.InstrumentIni.OpenBytes(
            "[VOICETYPE]\n0=Melody;0,\n2=User;64,63,\n[Melody]\nPatch[0]=Mel\n[User]\nPatch[8064]=Usr\n"
            "Patch[8192]=Usr2\n[Mel]\n2=Piano\n[Usr]\n2=User Pad\n[Usr2]\n2=Other Pad\n");
        QComboBox grupa, brzmienie, typ, prg, variations;
        // Built on five loose combo boxes without the dialog, the way the voice editor uses the
        // shared boxes.
        TVoiceSelection s(&f.doc, &grupa, &brzmienie, &typ, &prg, &variations);
        s.PlaceholderPrograms = placeholders;
        s.Show(msb, 0, 2);
        QCOMPARE(prg.currentText(), item);
        // Show selects the first variation of the program it finds.
        QCOMPARE(variations.currentIndex(), 0);
    }

    void silentShowAnnouncesWithoutPlaying() {
        Fixture f;
        QComboBox grupa, brzmienie, typ, prg, variations;
        TVoiceSelection s(&f.doc, &grupa, &brzmienie, &typ, &prg, &variations);
        QSignalSpy changed(&s, &TVoiceSelection::VoiceChanged);
        // SilentShow suppresses the messages sent by Show itself but still emits VoiceChanged for
        // 121/2/0; a later choice on the variations box plays on channel 6 as usual.
        s.SilentShow = true;
        s.Channel = 6;
        f.out->Take();
        s.Show(121, 2, 0);
        QCOMPARE(f.Taken(), Sent{});
        QCOMPARE(Signals(changed), (QList<QList<QVariant>>{{121, 2, 0}}));
        variations.setCurrentIndex(variations.findText(QStringLiteral("[121, 1] Acoustic Grand Piano (wide)")));
        QCOMPARE(f.Taken(), VoiceMessages(6, 121, 1, 0));
        QCOMPARE(s.Chosen(), (TChosenVoice{121, 1, 0}));
    }

    // Without an open output the voice is chosen all the same.
    void noOutputPlaysNothing() {
        Fixture f;
        // With the output closed nothing can be recorded, so only the fields are checked: the
        // choice must still reach MSB, LSB and Program.
        f.doc.Player().CloseOutput();
        f.dlg->Channel = 0;
        f.dlg->MSB = 121;
        f.dlg->LSB = 0;
        f.dlg->Program = 0;
        f.dlg->show();
        ChooseText(f.dlg->MSBLSBcmb, QStringLiteral("[121, 1] Acoustic Grand Piano (wide)"));
        f.dlg->OkBtnClick();
        QCOMPARE((std::vector<int>{f.dlg->MSB, f.dlg->LSB, f.dlg->Program}), (std::vector<int>{121, 1, 0}));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need, then runs every private slot as a
// test.
QTEST_MAIN(TestChoseVoiceFrm)
#include "tst_ChoseVoiceFrm.moc"
