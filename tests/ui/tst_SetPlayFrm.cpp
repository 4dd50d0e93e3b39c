// The instrument setup dialog against a program folder written here and a
// fake list of outputs; message boxes are answered and recorded.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "MidiSink.h"
#include "SetPlayFrm.h"
#include "UiCommon.h"

using namespace sonaro;
using namespace sonaro::ui;

namespace {

// Stands in for the output list: List hands back a copy of Entries, which each test sets, and Open
// always fails, setting the error text and returning null.
class FakeDevices : public TMidiDevices {
public:
    // Each entry is a name and an error text; unreadableDevice marks an output whose name could
    // not be read with an empty name and a text.
    std::vector<TOutputEntry> Entries;
    std::vector<TOutputEntry> List() override { return Entries; }
    std::unique_ptr<TMidiSink> Open(int, std::string& error) override {
        error = "no output in this test";
        return nullptr;
    }
};

// The exact texts the dialog must pass to the message hook; apply_data builds its expected lists
// from them, so any change of wording in the dialog fails those rows.
const QString kInvalidFile = QStringLiteral("The chosen file is not of the instrument definition file for Sonaro.");
const QString kRestart = QStringLiteral("To load the new settings, please restart Sonaro.");

}  // namespace

class TestSetPlayFrm : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string folder_;  // the program folder, ending with "/"
    FakeDevices devices_;
    QStringList shown_;  // "caption: text" of every message box

    // Writes a file into instrdef/ under the temporary folder; if the open fails, QVERIFY records
    // the failure and returns from this helper only, so the calling test goes on.
    void Write(const QString& name, const QByteArray& text) {
        QFile f(dir_.filePath(QStringLiteral("instrdef/") + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Builds a dialog with every field it reads when shown, set before show, since
    // showListsAndSelects finds that a later show reads them afresh. SkokWstecz 8 and a cleared
    // bCichaPauza are the baseline that showListsAndSelects and playbackOptionsOnly move away
    // from.
    std::unique_ptr<TSetPlayDlg> Make(const std::string& path, const std::string& device) {
        auto dlg = std::make_unique<TSetPlayDlg>(2000);
        dlg->ProgramFolder = folder_;
        dlg->InstrumentDefPath = path;
        dlg->midiNameOut = device;
        dlg->SkokWstecz = 8;
        dlg->bCichaPauza = false;
        dlg->Devices = &devices_;
        return dlg;
    }
    // qFatal ends the whole run when a control is missing, because QVERIFY can only return from a
    // void function and this one returns a pointer.
    template <class T>
    static T* Child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    // Looks the text up exactly: MatchFixedString alone ignores case, and MatchCaseSensitive keeps
    // "XG" and "xg" apart, as the device row of apply_data needs; a text not in the list fails the
    // test instead of leaving the old choice.
    static void Choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        // mkpath makes "folder.idl" a directory, so the list must leave it out although its name
        // ends in ".idl".
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("instrdef/folder.idl")));
        // The files cover the listing and checking rules: GM2.idl and Zeta.IDL are valid with the
        // extension in two cases, Pa1X.idl has its section and key in lower case and is still
        // accepted on Apply, broken.idl has TEST=false and is listed but refused, and notes.txt
        // has valid text but another extension.
        Write(QStringLiteral("GM2.idl"), "[MAIN]\nTEST=true\nSUFLER=default.pnl\n");
        Write(QStringLiteral("Pa1X.idl"), "[main]\ntest=true\n");
        Write(QStringLiteral("broken.idl"), "[MAIN]\nTEST=false\n");
        Write(QStringLiteral("Zeta.IDL"), "[MAIN]\nTEST=true\n");
        Write(QStringLiteral("notes.txt"), "[MAIN]\nTEST=true\n");
        // Installed once for every test: each box is recorded instead of shown and answered with
        // Ok, so no modal box blocks a test.
        Hooks().MessageBox = [this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons) {
            shown_ << caption + QStringLiteral(": ") + text;
            return QMessageBox::Ok;
        };
    }
    void init() {
        // Runs before each test: clears the record and restores the outputs, which
        // unreadableDevice replaces.
        shown_.clear();
        devices_.Entries = {{"XG", ""}, {"Sonaro Synth", ""}, {"Port B", ""}};
    }

    // Files only, by name without regard to case, the extension in any case;
    // the active file is found by its name in any letter case, the active
    // output by its exact name.
    void showListsAndSelects() {
        // The path differs from the file GM2.idl in letter case only, and 12 and a set check box
        // differ from Make's baseline, so each control is seen to take the dialog's values.
        auto dlg = Make(folder_ + "instrdef/gm2.IDL", "Sonaro Synth");
        dlg->SkokWstecz = 12;
        dlg->bCichaPauza = true;
        dlg->show();
        auto* mapa = Child<QComboBox>(dlg.get(), "MapaCmb");
        auto* dev = Child<QComboBox>(dlg.get(), "MidiDevCmb");
        QStringList files;
        for (int i = 0; i < mapa->count(); ++i) files << mapa->itemText(i);
        // Sorted without regard to case, broken < GM2 < Pa1X < Zeta; the directory and the .txt
        // file are left out.
        QCOMPARE(files, QStringList({"broken.idl", "GM2.idl", "Pa1X.idl", "Zeta.IDL"}));
        QCOMPARE(mapa->currentText(), QStringLiteral("GM2.idl"));
        QCOMPARE(dev->currentText(), QStringLiteral("Sonaro Synth"));
        QCOMPARE(Child<QSpinBox>(dlg.get(), "UpDn")->value(), 12);
        QCOMPARE(Child<QLineEdit>(dlg.get(), "SkokEdit")->text(), QStringLiteral("12"));
        QVERIFY(Child<QCheckBox>(dlg.get(), "MutePauseChck")->isChecked());
        QVERIFY(shown_.isEmpty());

        // Shown again: the lists are read afresh and nothing matches any more.
        dlg->hide();
        // "added.idl" sorts first, so item 0 proves the folder is read again; the path names a
        // file that does not exist and the device differs from the listed name in case only, so
        // both lists are left with no selection (-1).
        Write(QStringLiteral("added.idl"), "[MAIN]\nTEST=true\n");
        dlg->InstrumentDefPath = folder_ + "instrdef/other.idl";
        dlg->midiNameOut = "sonaro synth";
        dlg->show();
        QCOMPARE(mapa->itemText(0), QStringLiteral("added.idl"));
        QCOMPARE(mapa->currentIndex(), -1);
        QCOMPARE(dev->currentIndex(), -1);
        // Removed so that later tests see the original four files.
        QFile::remove(dir_.filePath(QStringLiteral("instrdef/added.idl")));
    }

    // Each row gives the active file and device, what is chosen before Apply, and the path, device
    // and messages expected after. A refused file keeps the old path, yet a device change still
    // gives the restart message after the refusal; a chosen file differing from the active one
    // only in case is no change and keeps the active spelling; a device named in another case is
    // not found, so choosing the listed one counts as a change.
    void apply_data() {
        QTest::addColumn<QString>("activeFile");  // under instrdef/, empty for none
        QTest::addColumn<QString>("activeDevice");
        QTest::addColumn<QString>("chooseFile");  // empty: leave as shown
        QTest::addColumn<QString>("chooseDevice");
        QTest::addColumn<QString>("wantFile");
        QTest::addColumn<QString>("wantDevice");
        QTest::addColumn<QStringList>("wantShown");
        const QString info = QStringLiteral("Info: ");
        QTest::newRow("active file in another letter case") << "gm2.IDL"
                                                            << "XG"
                                                            << "GM2.idl"
                                                            << "XG"
                                                            << "gm2.IDL"
                                                            << "XG" << QStringList();
        QTest::newRow("invalid file and new device") << "GM2.idl"
                                                     << "XG"
                                                     << "broken.idl"
                                                     << "Port B"
                                                     << "GM2.idl"
                                                     << "Port B" << QStringList({info + kInvalidFile, info + kRestart});
        QTest::newRow("valid new file") << "GM2.idl"
                                        << "XG"
                                        << "Pa1X.idl"
                                        << ""
                                        << "Pa1X.idl"
                                        << "XG" << QStringList({info + kRestart});
        QTest::newRow("device named in another letter case") << "GM2.idl"
                                                             << "xg"
                                                             << ""
                                                             << "XG"
                                                             << "GM2.idl"
                                                             << "XG" << QStringList({info + kRestart});
        // With no file path and an unlisted device, neither list has a selection; Apply then keeps
        // both values and shows nothing.
        QTest::newRow("nothing selected keeps both") << ""
                                                     << "Gone"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "Gone" << QStringList();
    }
    void apply() {
        QFETCH(QString, activeFile);
        QFETCH(QString, activeDevice);
        QFETCH(QString, chooseFile);
        QFETCH(QString, chooseDevice);
        QFETCH(QString, wantFile);
        QFETCH(QString, wantDevice);
        QFETCH(QStringList, wantShown);
        // Maps a name under instrdef/ to a full path; an empty name stays an empty path, meaning
        // no active file.
        auto path = [this](const QString& f) {
            return f.isEmpty() ? std::string() : folder_ + "instrdef/" + f.toStdString();
        };
        auto dlg = Make(path(activeFile), activeDevice.toStdString());
        dlg->show();
        if (!chooseFile.isEmpty()) Choose(Child<QComboBox>(dlg.get(), "MapaCmb"), chooseFile);
        if (!chooseDevice.isEmpty()) Choose(Child<QComboBox>(dlg.get(), "MidiDevCmb"), chooseDevice);
        // Apply must accept and close the dialog before the fields are compared.
        QTest::mouseClick(Child<QPushButton>(dlg.get(), "ZastosujBtn"), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(QString::fromStdString(dlg->InstrumentDefPath), QString::fromStdString(path(wantFile)));
        QCOMPARE(QString::fromStdString(dlg->midiNameOut), wantDevice);
        QCOMPARE(shown_, wantShown);
    }

    // The playback options change without a restart message.
    void playbackOptionsOnly() {
        // 28 is the top of the spin box range checked in captions.
        auto dlg = Make(folder_ + "instrdef/GM2.idl", "XG");
        dlg->show();
        Child<QSpinBox>(dlg.get(), "UpDn")->setValue(28);
        Child<QCheckBox>(dlg.get(), "MutePauseChck")->setChecked(true);
        QTest::mouseClick(Child<QPushButton>(dlg.get(), "ZastosujBtn"), Qt::LeftButton);
        QCOMPARE(dlg->SkokWstecz, 28);
        QVERIFY(dlg->bCichaPauza);
        // The path is kept and no message shown: only a file or device change asks for a restart.
        QCOMPARE(dlg->InstrumentDefPath, folder_ + "instrdef/GM2.idl");
        QVERIFY(shown_.isEmpty());
    }

    // An output whose name cannot be read is left out and its error shown,
    // once per showing, also when the dialog runs through exec().
    void unreadableDevice() {
        devices_.Entries = {{"XG", ""}, {"", "the device name could not be read"}, {"Port B", ""}};
        auto dlg = Make(folder_ + "instrdef/GM2.idl", "Port B");
        QStringList listed;
        // exec() runs its own event loop and returns only when the dialog closes; this zero-delay
        // shot runs inside that loop after the dialog is shown, reads the list and clicks Apply to
        // end it, so the locals captured by reference are still alive.
        QTimer::singleShot(0, dlg.get(), [&] {
            auto* dev = Child<QComboBox>(dlg.get(), "MidiDevCmb");
            for (int i = 0; i < dev->count(); ++i) listed << dev->itemText(i);
            QTest::mouseClick(Child<QPushButton>(dlg.get(), "ZastosujBtn"), Qt::LeftButton);
        });
        QCOMPARE(dlg->exec(), int(QDialog::Accepted));
        QCOMPARE(listed, QStringList({"XG", "Port B"}));
        // Exactly one message, with the output's error text as its body, and that output is not
        // listed.
        QCOMPARE(shown_, QStringList({"Sonaro: the device name could not be read"}));
        QCOMPARE(dlg->midiNameOut, std::string("Port B"));
    }

    // No instrument files and no outputs: empty lists, the settings stay.
    void emptyFolderAndNoDevices() {
        // Declared before the dialog so it is destroyed after it; this folder has no instrdef/ at
        // all.
        QTemporaryDir empty;
        auto dlg = Make(folder_ + "instrdef/GM2.idl", "XG");
        dlg->ProgramFolder = empty.path().toStdString() + "/";
        // A null Devices gives an empty output list.
        dlg->Devices = nullptr;
        dlg->show();
        QCOMPARE(Child<QComboBox>(dlg.get(), "MapaCmb")->count(), 0);
        QCOMPARE(Child<QComboBox>(dlg.get(), "MidiDevCmb")->count(), 0);
        QTest::mouseClick(Child<QPushButton>(dlg.get(), "ZastosujBtn"), Qt::LeftButton);
        // With both lists empty nothing is selected, so Apply keeps the path and device given.
        QCOMPARE(dlg->InstrumentDefPath, folder_ + "instrdef/GM2.idl");
        QCOMPARE(dlg->midiNameOut, std::string("XG"));
        QVERIFY(shown_.isEmpty());
    }

    void captions() {
        // Never shown: the captions and the range are set when the dialog is constructed.
        TSetPlayDlg dlg(2000);
        QCOMPARE(dlg.objectName(), QStringLiteral("SetPlayDlg"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Instrument - setup"));
        QCOMPARE(Child<QGroupBox>(&dlg, "InstrumentGrp")->title(), QStringLiteral("Your instrument"));
        QCOMPARE(Child<QLabel>(&dlg, "MapaLbl")->text(), QStringLiteral("Voice map:"));
        QCOMPARE(Child<QGroupBox>(&dlg, "DeviceGrp")->title(), QStringLiteral("MIDI device"));
        QCOMPARE(Child<QLabel>(&dlg, "PortLbl")->text(), QStringLiteral("Output port:"));
        QCOMPARE(Child<QGroupBox>(&dlg, "ControlGrp")->title(), QStringLiteral("Playback control"));
        QCOMPARE(Child<QLabel>(&dlg, "PetlaLbl")->text(), QStringLiteral("Number of loop bars:"));
        QCOMPARE(Child<QCheckBox>(&dlg, "MutePauseChck")->text(), QStringLiteral("Mute pause"));
        QCOMPARE(Child<QPushButton>(&dlg, "ZastosujBtn")->text(), QStringLiteral("Apply"));
        auto* upDn = Child<QSpinBox>(&dlg, "UpDn");
        // The loop bar count runs from 2 to 28.
        QCOMPARE(upDn->minimum(), 2);
        QCOMPARE(upDn->maximum(), 28);
    }
};

QTEST_MAIN(TestSetPlayFrm)
#include "tst_SetPlayFrm.moc"
