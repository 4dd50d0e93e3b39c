// The Super Revoice setup dialog on a copy of "revoice.ini" in a temporary
// folder: the values shown (defaults and fallbacks), what each bar and box
// writes, the reverb and chorus ranges kept in order, the voice choice, and
// the ".srv" files: export, import back, and refusal of a broken file with
// the settings left byte for byte.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "ChoseVoiceFrm.h"
#include "IniFile.h"
#include "SetRevoiceFrm.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// Reads a whole file; a file that cannot be opened reads as "<absent>", so two reads of a missing
// file compare equal.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// Each test builds one: a rig folder, a document whose data files are opened, and a dialog opened
// on a settings file inside the rig folder.
struct Fixture {
    TUiRig rig;
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    std::unique_ptr<TSetRevoiceDlg> dlg;
    QString ini;  // the dialog's settings file, in the test's own folder

    // `settings`: the text of the settings file; null copies the shipped one;
    // "absent" leaves no file at all.
    explicit Fixture(const QByteArray& settings = QByteArray()) {
        // Opened before the dialog is built; Name below reads voice names from doc.Voices.
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        ini = rig.Dir.filePath("revoice.ini");
        // A default QByteArray is null and copies the shipped file; a literal such as "absent" is
        // not null, so only the exact text "absent" leaves no file, and any other text is written
        // as the file.
        if (settings.isNull())
            QFile::copy(QString::fromStdString(TUiRig::DataFolder() + "revoice.ini"), ini);
        else if (settings != "absent")
            rig.WriteFile("revoice.ini", std::vector<uint8_t>(settings.begin(), settings.end()));
        // The dialog reads the file here; with no file it starts from its defaults, as
        // freshSettingsShowTheDefaults checks.
        dlg = std::make_unique<TSetRevoiceDlg>(&doc);
        dlg->OpenSettings(ini.toStdString());
        // The pickers read the rig's fields when they are called, so a test sets NextFile or
        // NextSaveFile after building the Fixture.
        dlg->ChooseImportFile = [this] { return rig.NextFile; };
        dlg->ChooseExportFile = [this] { return rig.NextSaveFile; };
    }
    // qFatal ends the run on a missing control, since QVERIFY cannot return a pointer.
    template <class T>
    T* Get(const char* name) {
        auto* w = dlg->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    QString Label(const char* name) { return Get<QLabel>(name)->text(); }
    // The settings file as it is on the disk now.
    std::string OnDisk(const char* section, const char* key) {
        return IniFile(ini.toStdString()).ReadString(section, key, "<absent>");
    }
    std::vector<IniFile::Entry> Section(const char* section) {
        return IniFile(ini.toStdString()).SectionValues(section);
    }
    // The voice name for a bank and program, or "-------------" when none is known.
    QString Name(int msb, int lsb, int program) {
        return QString::fromStdString(doc.Voices.voiceName(msb, lsb, program, "-------------"));
    }
    // What the controls show, in one text.
    QString Shown() {
        // One text made of the twelve sliders, the five check boxes as 0 or 1, and the three voice
        // edits; it is compared before and after an import, and the slider values depend on the
        // items chosen in the two lists.
        QString r;
        for (const char* n : {"Vol1Bar", "Vol2Bar", "VolDrumBar", "VolumeBar", "RevMinBar", "RevMaxBar", "ChoMinBar",
                              "ChoMaxBar", "RevDrumBar", "ChoDrumBar", "RevBasBar", "ChoBasBar"})
            r += QStringLiteral("%1=%2 ").arg(n).arg(Get<QSlider>(n)->value());
        for (const char* n : {"VolChck", "RevChck", "ChrChck", "DrumBassChck", "VoiceChck"})
            r += QStringLiteral("%1=%2 ").arg(n).arg(int(Get<QCheckBox>(n)->isChecked()));
        return r + dlg->Voice1Edit->text() + "|" + dlg->Voice2Edit->text() + "|" + dlg->DrumEdit->text();
    }
};

}  // namespace

class TestSetRevoiceFrm : public QObject {
    Q_OBJECT
private slots:
    void freshSettingsShowTheDefaults() {
        // With no settings file every control shows its default; these labels are also the
        // fallbacks used in valuesThatDoNotConvertShowTheFallback.
        Fixture f("absent");
        f.dlg->show();
        QCOMPARE(f.dlg->GMFamilyCmb->currentIndex(), 0);
        QCOMPARE(f.dlg->GMFamilyCmb->count(), f.dlg->DrumFamilyCmb->count());
        // Levels 1 and 2 default to bank 0, 0 with the program of item 0, and that voice must have
        // a name.
        QCOMPARE(f.dlg->Voice1Edit->text(), f.Name(0, 0, 0));
        QCOMPARE(f.dlg->Voice2Edit->text(), f.Name(0, 0, 0));
        QVERIFY(f.dlg->Voice1Edit->text() != QStringLiteral("-------------"));
        QCOMPARE(f.dlg->Vol1Bar->value(), 0);
        QCOMPARE(f.dlg->Vol2Bar->value(), 0);
        QCOMPARE(f.Label("Vol1Lbl"), QStringLiteral("0%"));
        const std::pair<const char*, const char*> labels[] = {
            {"VolumeLbl", "64"},  {"RevMinLbl", "40"}, {"RevMaxLbl", "80"}, {"ChoMinLbl", "12"}, {"ChoMaxLbl", "32"},
            {"RevDrumLbl", "36"}, {"ChoDrumLbl", "0"}, {"RevBasLbl", "0"},  {"ChoBasLbl", "10"},
        };
        for (const auto& [label, text] : labels) QCOMPARE(f.Label(label), QString::fromLatin1(text));
        for (const char* n : {"VolChck", "RevChck", "ChrChck", "DrumBassChck", "VoiceChck"})
            QVERIFY2(f.Get<QCheckBox>(n)->isChecked(), n);
        // Showing and browsing the lists write nothing.
        f.dlg->GMFamilyCmb->setCurrentIndex(5);
        // Changing the items reloads the controls but must not create the file.
        f.dlg->DrumFamilyCmb->setCurrentIndex(8);
        QVERIFY(!QFile::exists(f.ini));
    }

    // Each row writes one value and names the label to check. A level entry that is not eight hex
    // digits ("zz…" or ten digits) shows 0% and its voice falls back to bank 0, 0 with the item's
    // program; the other bad values show the defaults. Two rows read well: a level 2 entry
    // starting "9C" shows -100%, and CHORUS "0510" gives a minimum of 5, from its first two
    // digits.
    void valuesThatDoNotConvertShowTheFallback_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::newRow("level 1") << QByteArray("[STOPIEN1]\r\n000005=zz79081A\r\n") << 5 << "Vol1Lbl"
                                 << "0%";
        QTest::newRow("level 1 too long") << QByteArray("[STOPIEN1]\r\n000005=0A79081AFF\r\n") << 5 << "Vol1Lbl"
                                          << "0%";
        QTest::newRow("level 2 read") << QByteArray("[STOPIEN2]\r\n000000=9C790800\r\n") << 0 << "Vol2Lbl"
                                      << "-100%";
        QTest::newRow("drum reverb") << QByteArray("[GLOBAL]\r\nDRUMREV=x\r\n") << 0 << "RevDrumLbl"
                                     << "36";
        QTest::newRow("bass chorus") << QByteArray("[GLOBAL]\r\nBASCHO=\r\n") << 0 << "ChoBasLbl"
                                     << "10";
        QTest::newRow("volume") << QByteArray("[GLOBAL]\r\nVOLUME=4G\r\n") << 0 << "VolumeLbl"
                                << "64";
        QTest::newRow("reverb") << QByteArray("[GLOBAL]\r\nREVERB=-1\r\n") << 0 << "RevMinLbl"
                                << "40";
        QTest::newRow("chorus") << QByteArray("[GLOBAL]\r\nCHORUS=0C2G\r\n") << 0 << "ChoMaxLbl"
                                << "32";
        QTest::newRow("chorus read") << QByteArray("[GLOBAL]\r\nCHORUS=0510\r\n") << 0 << "ChoMinLbl"
                                     << "5";
    }
    void valuesThatDoNotConvertShowTheFallback() {
        QFETCH(QByteArray, settings);
        QFETCH(int, program);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        Fixture f(settings);
        // The bytes before showing: reading the fallbacks must not rewrite the file.
        const QByteArray before = ReadBytes(f.ini);
        // Chosen before show, so the first display already uses that item.
        f.dlg->GMFamilyCmb->setCurrentIndex(program);
        f.dlg->show();
        QCOMPARE(f.Label(control.toLatin1().constData()), shown);
        if (control == "Vol1Lbl") QCOMPARE(f.dlg->Voice1Edit->text(), f.Name(0, 0, program));
        QCOMPARE(ReadBytes(f.ini), before);
    }

    // Each row picks an item, whose number is also the key (item 7 gives "000007"), moves one bar,
    // and names the text expected on disk. An entry's first byte is the level as a signed byte and
    // the rest is kept, so -5 on "0079081A" gives "FB79081A"; an item with no entry writes zeros
    // before the program, "03000007". VolumeBar and the range bars store the negated position, so
    // -100 gives "64".
    void barsWriteAtOnce_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("item");  // of GMFamilyCmb, or DrumFamilyCmb for the drum bar
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");
        const QByteArray voices =
            "[STOPIEN1]\r\n000000=0079081A\r\n000003=0A000003\r\n[STOPIEN2]\r\n00000C=05790102\r\n"
            "[DRUM]\r\n000008=00780010\r\n";
        QTest::newRow("level 1 down") << voices << "Vol1Bar" << 0 << -5 << "STOPIEN1"
                                      << "000000"
                                      << "FB79081A";
        QTest::newRow("level 1 absent") << voices << "Vol1Bar" << 7 << 3 << "STOPIEN1"
                                        << "000007"
                                        << "03000007";
        QTest::newRow("level 2 top") << voices << "Vol2Bar" << 12 << 100 << "STOPIEN2"
                                     << "00000C"
                                     << "64790102";
        QTest::newRow("drum bottom") << voices << "VolDrumBar" << 8 << -100 << "DRUM"
                                     << "000008"
                                     << "9C780010";
        QTest::newRow("drum absent") << voices << "VolDrumBar" << 0 << 1 << "DRUM"
                                     << "000000"
                                     << "01000080";
        QTest::newRow("volume") << voices << "VolumeBar" << 0 << -100 << "GLOBAL"
                                << "VOLUME"
                                << "64";
        QTest::newRow("drum reverb") << voices << "RevDrumBar" << 0 << 5 << "GLOBAL"
                                     << "DRUMREV"
                                     << "05";
        QTest::newRow("drum chorus") << voices << "ChoDrumBar" << 0 << 127 << "GLOBAL"
                                     << "DRUMCHO"
                                     << "7F";
        QTest::newRow("bass reverb") << voices << "RevBasBar" << 0 << 16 << "GLOBAL"
                                     << "BASREV"
                                     << "10";
        QTest::newRow("bass chorus") << voices << "ChoBasBar" << 0 << 0 << "GLOBAL"
                                     << "BASCHO"
                                     << "00";
        // REVERB and CHORUS hold the minimum, then the maximum, one byte each, and moving one end
        // past the other drags it along: -90 makes the reverb minimum 90, above the maximum of 80,
        // so both become 90 ("5A5A"); -30 on the maximum pulls the minimum of 40 down to 30
        // ("1E1E").
        QTest::newRow("reverb min above max") << voices << "RevMinBar" << 0 << -90 << "GLOBAL"
                                              << "REVERB"
                                              << "5A5A";
        QTest::newRow("reverb min below") << voices << "RevMinBar" << 0 << -16 << "GLOBAL"
                                          << "REVERB"
                                          << "1050";
        QTest::newRow("reverb max below min") << voices << "RevMaxBar" << 0 << -30 << "GLOBAL"
                                              << "REVERB"
                                              << "1E1E";
        QTest::newRow("chorus min above max") << voices << "ChoMinBar" << 0 << -40 << "GLOBAL"
                                              << "CHORUS"
                                              << "2828";
        QTest::newRow("chorus max below min") << voices << "ChoMaxBar" << 0 << -1 << "GLOBAL"
                                              << "CHORUS"
                                              << "0101";
        QTest::newRow("chorus max up") << voices << "ChoMaxBar" << 0 << -127 << "GLOBAL"
                                       << "CHORUS"
                                       << "0C7F";
    }
    void barsWriteAtOnce() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, bar);
        QFETCH(int, item);
        QFETCH(int, position);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, written);
        Fixture f(settings);
        f.dlg->show();
        (bar == "VolDrumBar" ? f.dlg->DrumFamilyCmb : f.dlg->GMFamilyCmb)->setCurrentIndex(item);
        f.Get<QSlider>(bar.toLatin1().constData())->setValue(position);
        // The value must be on disk at once, and the same in the dialog's in-memory RevoiceIni.
        QCOMPARE(QString::fromStdString(f.OnDisk(section.toLatin1().constData(), key.toLatin1().constData())), written);
        QCOMPARE(f.dlg->RevoiceIni.ReadString(section.toStdString(), key.toStdString(), ""), written.toStdString());
        // Both ends of a range show what was written.
        if (key == "REVERB" || key == "CHORUS") {
            // The four hex digits read as one number: the high byte is the minimum label and the
            // low byte the maximum, so "0C7F" shows 12 and 127.
            const int v = written.toInt(nullptr, 16);
            const char* minLbl = key == "REVERB" ? "RevMinLbl" : "ChoMinLbl";
            const char* maxLbl = key == "REVERB" ? "RevMaxLbl" : "ChoMaxLbl";
            QCOMPARE(f.Label(minLbl), QString::number(v / 256));
            QCOMPARE(f.Label(maxLbl), QString::number(v % 256));
        }
        // No bar write gives a message.
        QVERIFY(f.rig.Messages.empty());
    }

    void boxesWriteAtOnce_data() {
        QTest::addColumn<QString>("box");
        for (const char* n : {"VolChck", "RevChck", "ChrChck", "DrumBassChck", "VoiceChck"}) QTest::newRow(n) << n;
    }
    void boxesWriteAtOnce() {
        QFETCH(QString, box);
        // The keys are named as the boxes and hold "1" or "0"; each click writes the new state at
        // once, and a second click writes back the first.
        Fixture f("[GLOBAL]\r\nVolChck=1\r\nRevChck=0\r\n");
        f.dlg->show();
        auto* b = f.Get<QCheckBox>(box.toLatin1().constData());
        const bool was = b->isChecked();
        b->click();
        QCOMPARE(f.OnDisk("GLOBAL", box.toLatin1().constData()), std::string(was ? "0" : "1"));
        b->click();
        QCOMPARE(f.OnDisk("GLOBAL", box.toLatin1().constData()), std::string(was ? "1" : "0"));
    }

    void executeChoiceSetsTheSetting() {
        Fixture f;
        // Set before show, so the dialog shows the stored choice; each radio click writes its
        // number into the document at once, and the order 1, 0, 2 makes every click a change.
        f.doc.Settings.oSRV = 2;
        f.dlg->show();
        QVERIFY(f.Get<QRadioButton>("OpcjeGrp2")->isChecked());
        for (int i : {1, 0, 2}) {
            f.Get<QRadioButton>(qPrintable(QStringLiteral("OpcjeGrp%1").arg(i)))->click();
            QCOMPARE(f.doc.Settings.oSRV, i);
        }
    }

    void voiceChoiceKeepsTheVolume_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("channel");
        QTest::newRow("level 1") << "Voice1Edit"
                                 << "STOPIEN1" << 0;
        QTest::newRow("level 2") << "Voice2Edit"
                                 << "STOPIEN2" << 0;
        QTest::newRow("drum") << "DrumEdit"
                              << "DRUM" << 9;
    }
    void voiceChoiceKeepsTheVolume() {
        QFETCH(QString, edit);
        QFETCH(QString, section);
        QFETCH(int, channel);
        // Item 4 has an entry in all three sections, each with a first byte (the level) that must
        // survive the voice choice.
        Fixture f("[STOPIEN1]\r\n000004=FB000004\r\n[STOPIEN2]\r\n000004=0A790004\r\n[DRUM]\r\n000004=E2780000\r\n");
        f.dlg->show();
        f.dlg->GMFamilyCmb->setCurrentIndex(4);
        f.dlg->DrumFamilyCmb->setCurrentIndex(4);
        const std::string before = f.OnDisk(section.toLatin1().constData(), "000004");
        int entry[3] = {-1, -1, -1}, chosen[3] = {-1, -1, -1};
        QString caption;
        int shownChannel = -1;
        // Runs on the voice dialog that the click opens: it records the bank and program it was
        // given, picks the last program and the last bank, and confirms.
        TOnDialog<TChoseVoiceDlg> act([&](TChoseVoiceDlg& d) {
            entry[0] = d.MSB, entry[1] = d.LSB, entry[2] = d.Program;
            caption = d.CaptionSuffix;
            shownChannel = d.Channel;
            d.PRGcmb->setCurrentIndex(d.PRGcmb->count() - 1);
            d.MSBLSBcmb->setCurrentIndex(d.MSBLSBcmb->count() - 1);
            d.OkBtnClick();
            chosen[0] = d.MSB, chosen[1] = d.LSB, chosen[2] = d.Program;
        });
        // Clicking the edit opens the voice dialog; Seen proves that it did.
        QTest::mouseClick(f.Get<QLineEdit>(edit.toLatin1().constData()), Qt::LeftButton);
        QVERIFY(act.Seen());
        QCOMPARE(caption, QStringLiteral(" revoice setup"));
        QCOMPARE(shownChannel, channel);
        // The entry before the change, read as eight hex digits: level, MSB, LSB and program from
        // the high byte down.
        const uint32_t old = static_cast<uint32_t>(std::stoul(before, nullptr, 16));
        // On the drum channel, 9, the MSB given is always 120, whatever the entry holds.
        QCOMPARE(entry[0], channel == 9 ? 120 : int(old >> 16 & 0xFF));
        QCOMPARE(entry[1], int(old >> 8 & 0xFF));
        QCOMPARE(entry[2], int(old & 0xFF));
        QVERIFY(chosen[0] >= 0);
        char expected[9];
        // The new entry keeps the old level byte and takes the chosen bank and program, so level
        // 1's "FB000004" becomes "FB" followed by the three chosen bytes.
        std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X", old >> 24, chosen[0], chosen[1], chosen[2]);
        QCOMPARE(f.OnDisk(section.toLatin1().constData(), "000004"), std::string(expected));
        // The edit then shows the new voice's name.
        QCOMPARE(f.Get<QLineEdit>(edit.toLatin1().constData())->text(), f.Name(chosen[0], chosen[1], chosen[2]));
    }

    void importCutsValuesAndEmptiesMissingSections() {
        Fixture f;
        const std::vector<IniFile::Entry> level2 = f.Section("STOPIEN2");
        QVERIFY(!level2.empty());
        f.rig.NextFile = f.rig.WriteFile("cut.srv", [] {
            // A ten-digit entry and only two of the four sections.
            const std::string t = "[STOPIEN1]\r\n000000=0A79081AFF\r\n[GLOBAL]\r\nVOLUME=50\r\n";
            return std::vector<uint8_t>(t.begin(), t.end());
        }());
        f.dlg->show();
        f.dlg->ImportBtnClick();
        QVERIFY(f.rig.Messages.empty());
        // Import cuts entries to eight digits ("0A79081AFF" to "0A79081A") and empties STOPIEN2
        // and DRUM, which the file lacks, although the shipped settings had entries there.
        QCOMPARE(f.Section("STOPIEN1"), (std::vector<IniFile::Entry>{{"000000", "0A79081A"}}));
        QVERIFY(f.Section("STOPIEN2").empty());
        QVERIFY(f.Section("DRUM").empty());
        QCOMPARE(f.Section("GLOBAL"), (std::vector<IniFile::Entry>{{"VOLUME", "50"}}));
        // The controls show the new profile at once.
        f.dlg->GMFamilyCmb->setCurrentIndex(0);
        // "0A" shows as 10 on the level bar, and VOLUME "50" shows 80, its value read as hex.
        QCOMPARE(f.dlg->Vol1Bar->value(), 10);
        QCOMPARE(f.dlg->Voice1Edit->text(), f.Name(0x79, 8, 0x1A));
        QCOMPARE(f.Label("VolumeLbl"), QStringLiteral("80"));
    }

    void exportThenImportRestoresTheSettings() {
        Fixture f;
        f.dlg->show();
        f.rig.NextSaveFile = f.rig.Dir.filePath("mine.srv");
        // Export writes the four sections in a fixed order, each line key=value ending in CRLF, as
        // built here from the settings file.
        QTest::mouseClick(f.dlg->ExportBtn, Qt::LeftButton);
        QVERIFY(f.rig.Messages.empty());
        std::string expected;
        for (const char* s : {"STOPIEN1", "STOPIEN2", "DRUM", "GLOBAL"}) {
            expected += std::string("[") + s + "]\r\n";
            for (const auto& [k, v] : f.Section(s)) expected += k + "=" + v + "\r\n";
        }
        QCOMPARE(ReadBytes(f.rig.NextSaveFile).toStdString(), expected);

        std::map<std::string, std::vector<IniFile::Entry>> before;
        for (const char* s : {"STOPIEN1", "STOPIEN2", "DRUM", "GLOBAL"}) before[s] = f.Section(s);
        const QString shown = f.Shown();
        // Changes a bar of each kind, a box and a drum entry other than item 0; item 0 is chosen
        // again so that Shown reads the same items as before.
        f.dlg->Vol1Bar->setValue(-5);
        f.dlg->RevMinBar->setValue(-100);
        f.dlg->VolChck->click();
        f.dlg->DrumFamilyCmb->setCurrentIndex(3);
        f.dlg->VolDrumBar->setValue(20);
        f.dlg->DrumFamilyCmb->setCurrentIndex(0);
        QVERIFY(f.Shown() != shown);

        // Importing the file just exported must bring back every section and every control.
        f.rig.NextFile = f.rig.NextSaveFile;
        QTest::mouseClick(f.dlg->ImportBtn, Qt::LeftButton);
        QVERIFY(f.rig.Messages.empty());
        for (const char* s : {"STOPIEN1", "STOPIEN2", "DRUM", "GLOBAL"}) QCOMPARE(f.Section(s), before[s]);
        QCOMPARE(f.Shown(), shown);
    }

    // Every row is refused: a file that does not exist, one padded past a megabyte, one with a NUL
    // byte, one with no known section, and a good file when the settings file cannot be written.
    void brokenImportChangesNothing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("unwritable");
        const QByteArray good = "[STOPIEN1]\r\n000000=FB000000\r\n";
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("too large") << good + QByteArray(1024 * 1024, ';') << false;
        // The length of 21 keeps the NUL byte, where a plain char* would end the text.
        QTest::newRow("NUL byte") << good + QByteArray("[GLOBAL]\r\nVOLUME=1\0\r\n", 21) << false;
        QTest::newRow("no section") << QByteArray("[STOPIEN3]\r\n000000=FB000000\r\n") << false;
        QTest::newRow("settings not writable") << good << true;
    }
    void brokenImportChangesNothing() {
        QFETCH(QByteArray, text);
        QFETCH(bool, unwritable);
        Fixture f;
        if (unwritable) {
            // A settings file whose folder does not exist cannot be replaced.
            QFile::copy(f.ini, f.rig.Dir.filePath("copy.ini"));
            f.ini = f.rig.Dir.filePath("gone/revoice.ini");
            f.dlg->OpenSettings(f.ini.toStdString());
            f.dlg->RevoiceIni.OpenBytes(ReadBytes(f.rig.Dir.filePath("copy.ini")).toStdString(), f.ini.toStdString());
        }
        f.dlg->show();
        const QByteArray bytes = ReadBytes(f.ini);
        const std::string profile = f.dlg->RevoiceIni.Text();
        const QString shown = f.Shown();
        f.rig.NextFile = text.isEmpty() ? f.rig.Dir.filePath("absent.srv")
                                        : f.rig.WriteFile("broken.srv", std::vector<uint8_t>(text.begin(), text.end()));
        f.dlg->ImportBtnClick();
        // Exactly one message, naming the file at fault in native separators: the settings file
        // when it cannot be written, otherwise the import file, with no '%' left in the text.
        QCOMPARE(int(f.rig.Messages.size()), 1);
        const QString named = unwritable ? f.ini : f.rig.NextFile;
        QVERIFY2(f.rig.Messages[0].Text.contains(QDir::toNativeSeparators(named)), qPrintable(f.rig.Messages[0].Text));
        QVERIFY(!f.rig.Messages[0].Text.contains(QLatin1Char('%')));
        // The file on disk, the in-memory settings and the controls are all as before.
        QCOMPARE(ReadBytes(f.ini), bytes);
        QCOMPARE(f.dlg->RevoiceIni.Text(), profile);
        QCOMPARE(f.Shown(), shown);
    }

    void failedExportIsTold() {
        Fixture f;
        f.dlg->show();
        // The folder does not exist, so the export fails; one message names the path and no file
        // is made.
        f.rig.NextSaveFile = f.rig.Dir.filePath("no/such/folder/x.srv");
        f.dlg->ExportBtnClick();
        QCOMPARE(int(f.rig.Messages.size()), 1);
        QVERIFY(f.rig.Messages[0].Text.contains(QDir::toNativeSeparators(f.rig.NextSaveFile)));
        QVERIFY(!QFile::exists(f.rig.NextSaveFile));
    }
};

QTEST_MAIN(TestSetRevoiceFrm)
#include "tst_SetRevoiceFrm.moc"
