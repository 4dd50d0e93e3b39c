// The validation setup dialog: every box shows its own value at each showing,
// Apply copies exactly the boxes back, the close box copies nothing, the
// controllers without a box keep their flags, the captions that stay English,
// and the setup file: export, import back, refusal of a broken file.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "IniFile.h"
#include "SetWsffFrm.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

using Options = TGMidi2::TValidationOptions;

// Pairs a box's object name with a pointer to the flag it edits in the validation options, so
// Values, ValueOf and Key treat all nine action boxes the same way.
struct ActionRow {
    const char* box;
    bool Options::*option;
};
const ActionRow kActions[] = {
    {"UsZbeNutChck", &Options::bUsZbeNut},   {"UsZbeCtrlChck", &Options::bUsZbeCtrl},
    {"NRPNtoCCChck", &Options::bNRPNtoCC},   {"VolToExpChck", &Options::bVolToExp},
    {"UsZduCtrlChck", &Options::bUsZduCtrl}, {"UklMelWstChck", &Options::bUklMelWst},
    {"BankToGM2Chck", &Options::bBankToGM2}, {"UsunDubleChck", &Options::bUsunDuble},
    {"KorektaGTChck", &Options::bKorektaGT},
};
// Same pairing for the removal filters, which live in the song rather than in the settings.
struct FilterRow {
    const char* box;
    bool TRemovalFilters::*filter;
};
const FilterRow kFilters[] = {
    {"mSeqNoChck", &TRemovalFilters::mSeqNo},           {"mTextChck", &TRemovalFilters::mText},
    {"mCopyrChck", &TRemovalFilters::mCopyr},           {"mSeqNaChck", &TRemovalFilters::mSeqNa},
    {"mInstrChck", &TRemovalFilters::mInstr},           {"mLyricChck", &TRemovalFilters::mLyric},
    {"mMarkeChck", &TRemovalFilters::mMarke},           {"mCuePoChck", &TRemovalFilters::mCuePo},
    {"mMIDChChck", &TRemovalFilters::mMIDCh},           {"mMIDPoChck", &TRemovalFilters::mMIDPo},
    {"mSMTPEChck", &TRemovalFilters::mSMTPE},           {"mKeySiChck", &TRemovalFilters::mKeySi},
    {"mSysExKoorgChck", &TRemovalFilters::mSysExKoorg}, {"mSpeciChck", &TRemovalFilters::mSpeci},
    {"mSysExRolndChck", &TRemovalFilters::mSysExRolnd}, {"mOtherManufChck", &TRemovalFilters::mOtherManuf},
    {"mSysExYamahChck", &TRemovalFilters::mSysExYamah}, {"mUniNonRealChck", &TRemovalFilters::mUniNonReal},
    {"mUniRealTimChck", &TRemovalFilters::mUniRealTim},
};
// Controller numbers that have a box named "CC<n>Chck"; every other index of ImportantControllers
// has no box, and the tests use 2 and 126 as such hidden flags.
const int kControllers[] = {0, 1, 5, 7, 10, 11, 32, 64, 65, 66, 67, 71, 72, 73, 74, 75, 76, 77, 78, 91, 93, 94};

// The setting name of a box: its name without "Chck".
std::string Key(const char* box) {
    const std::string_view b(box);
    // Cuts the last four characters, e.g. "mLyricChck" gives "mLyric"; each name in the tables
    // ends in "Chck".
    return std::string(b.substr(0, b.size() - 4));
}

// Fixed order of actions, filters, then controllers, so two Ticks texts can be compared as plain
// strings.
QStringList AllBoxes() {
    QStringList r;
    for (const auto& a : kActions) r << QString::fromLatin1(a.box);
    for (const auto& f : kFilters) r << QString::fromLatin1(f.box);
    for (int c : kControllers) r << QStringLiteral("CC%1Chck").arg(c);
    return r;
}

// Every value the dialog edits, the hidden controllers included, as one text.
QString Values(const TSongDocument& doc) {
    QString r;
    // Each entry is "name=0 " or "name=1 ", so two texts match only when every value matches.
    for (const auto& a : kActions) r += QStringLiteral("%1=%2 ").arg(a.box).arg(int(doc.Settings.Validation.*a.option));
    for (const auto& f : kFilters)
        r += QStringLiteral("%1=%2 ").arg(f.box).arg(int(doc.Song->RemovalFilters.*f.filter));
    // Walks the whole controller vector, not just kControllers, so a change to a hidden flag also
    // shows up as a difference.
    for (std::size_t i = 0; i < doc.Song->ImportantControllers.size(); ++i)
        r += QStringLiteral("CC%1Chck=%2 ").arg(i).arg(int(doc.Song->ImportantControllers[i]));
    return r;
}

// The one value that box `name` shows.
bool& ValueOf(TSongDocument& doc, const QString& name) {
    for (const auto& a : kActions)
        if (name == QLatin1String(a.box)) return doc.Settings.Validation.*a.option;
    for (const auto& f : kFilters)
        if (name == QLatin1String(f.box)) return doc.Song->RemovalFilters.*f.filter;
    // Any name not found in either table is read as a controller box: drop "CC" and "Chck", e.g.
    // "CC94Chck" has size 8, mid(2, 2) gives "94". There is no range check on the number.
    const int cc = name.mid(2, name.size() - 6).toInt();
    return doc.Song->ImportantControllers[static_cast<std::size_t>(cc)];
}

struct Fixture {
    TUiRig rig;
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    std::unique_ptr<TSetWsffDlg> dlg;
    // The default base 2000 is the language that captionsThatStayEnglish treats as English.
    explicit Fixture(int base = 2000) {
        doc.ApplyLanguage(base);
        dlg = std::make_unique<TSetWsffDlg>(&doc);
        // The file choosers return whatever path the rig holds, so a test picks the import or
        // export file by setting NextFile or NextSaveFile before it clicks.
        dlg->ChooseImportFile = [this] { return rig.NextFile; };
        dlg->ChooseExportFile = [this] { return rig.NextSaveFile; };
    }
    QCheckBox* Box(const QString& name) {
        auto* b = dlg->findChild<QCheckBox*>(name);
        // Stops the whole run at once, so a missing box is never dereferenced.
        if (!b) qFatal("no box %s", qPrintable(name));
        return b;
    }
    // Which boxes are ticked, in one text.
    QString Ticks() {
        QString r;
        for (const QString& n : AllBoxes()) r += n + (Box(n)->isChecked() ? "+ " : "- ");
        return r;
    }
    QString WriteText(const QString& name, const QByteArray& text) {
        return rig.WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

}  // namespace

class TestSetWsffFrm : public QObject {
    Q_OBJECT
private slots:
    void everyBoxShowsItsValue() {
        Fixture f;
        // Values unlike the defaults, so a box on the wrong value shows.
        f.doc.Settings.Validation.bUsZduCtrl = false;
        f.doc.Song->RemovalFilters.mLyric = true;
        f.doc.Song->RemovalFilters.mUniNonReal = false;
        // Controller 64 on and 7 off, with the lines above, go against the defaults, so a box
        // bound to the wrong flag would fail.
        f.doc.Song->ImportantControllers[64] = true;
        f.doc.Song->ImportantControllers[7] = false;
        f.dlg->show();
        for (const QString& n : AllBoxes()) QCOMPARE(f.Box(n)->isChecked(), ValueOf(f.doc, n));
        // The Apply button is the default one, so Enter applies.
        QVERIFY(f.dlg->ZastosujBtn->isDefault());
    }

    void applyCopiesOnlyThatBox_data() {
        QTest::addColumn<QString>("box");
        for (const QString& n : AllBoxes()) QTest::newRow(qPrintable(n)) << n;
    }
    void applyCopiesOnlyThatBox() {
        QFETCH(QString, box);
        Fixture f;
        // Hidden controller 2 has no box, so Apply must keep it on.
        f.doc.Song->ImportantControllers[2] = true;  // no box shows controller 2
        f.dlg->show();
        // Flips the model value, records the expected text and flips it back, so the expectation
        // differs from the present values in exactly this one flag; the box click then has to
        // produce the same change.
        ValueOf(f.doc, box) = !ValueOf(f.doc, box);
        const QString expected = Values(f.doc);
        ValueOf(f.doc, box) = !ValueOf(f.doc, box);
        f.Box(box)->click();
        QTest::mouseClick(f.dlg->ZastosujBtn, Qt::LeftButton);
        // Apply accepts the dialog as well as copying the boxes.
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
        QCOMPARE(Values(f.doc), expected);
        QVERIFY(f.doc.Song->ImportantControllers[2]);
    }

    void closeBoxCopiesNothing() {
        Fixture f;
        f.dlg->show();
        const QString before = Values(f.doc);
        // Every box is toggled, then the window is closed without Apply.
        for (const QString& n : AllBoxes()) f.Box(n)->click();
        f.dlg->close();
        QCOMPARE(Values(f.doc), before);
        QVERIFY(f.doc.Settings.Validation.bUsZduCtrl);
        // Showing the dialog again reloads every box from the values, discarding the unapplied
        // clicks.
        f.dlg->show();
        for (const QString& n : AllBoxes()) QCOMPARE(f.Box(n)->isChecked(), ValueOf(f.doc, n));
    }

    void captionsThatStayEnglish_data() {
        QTest::addColumn<int>("base");
        QTest::newRow("pl") << 1000;
        QTest::newRow("sk") << 3000;
        QTest::newRow("de") << 4000;
        QTest::newRow("nl") << 5000;
    }
    void captionsThatStayEnglish() {
        QFETCH(int, base);
        Fixture english;
        Fixture other(base);
        for (const auto& fl : kFilters) {
            const QString n = QString::fromLatin1(fl.box);
            // mOtherManuf is the one filter caption that follows the language. All other filter
            // captions and every controller caption keep the English text, while every action
            // caption and the title change.
            if (n == "mOtherManufChck")
                QVERIFY(other.Box(n)->text() != english.Box(n)->text());
            else
                QCOMPARE(other.Box(n)->text(), english.Box(n)->text());
        }
        for (int c : kControllers) {
            const QString n = QStringLiteral("CC%1Chck").arg(c);
            QCOMPARE(other.Box(n)->text(), english.Box(n)->text());
        }
        for (const auto& a : kActions)
            QVERIFY(other.Box(QString::fromLatin1(a.box))->text() != english.Box(QString::fromLatin1(a.box))->text());
        QVERIFY(other.dlg->windowTitle() != english.dlg->windowTitle());
    }

    void exportThenImportRestoresTheBoxes() {
        Fixture f;
        f.doc.Song->ImportantControllers[2] = true;
        f.doc.Song->ImportantControllers[126] = true;
        f.dlg->show();
        f.Box("mLyricChck")->click();
        f.Box("KorektaGTChck")->click();
        f.Box("CC94Chck")->click();
        // Snapshot after three clicks and before export, so the file must hold the unapplied box
        // states.
        const QString exported = f.Ticks();
        f.rig.NextSaveFile = f.rig.Dir.filePath("setup.svs");
        QTest::mouseClick(f.dlg->ExportBtn, Qt::LeftButton);

        // The file holds the boxes as they were, and the hidden flags.
        QFile file(f.rig.NextSaveFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The file opens with the section header and a CRLF line end.
        QVERIFY(text.startsWith("[VALIDATION]\r\n"));
        IniFile ini;
        ini.OpenBytes(text.toStdString());
        auto entry = [&](const std::string& key, const char* box) {
            return ini.ReadString("VALIDATION", key, "?") == (f.Box(QString::fromLatin1(box))->isChecked() ? "1" : "0");
        };
        // Action keys are "b" plus the setting name, e.g. "bKorektaGT", and filter keys are the
        // bare name. The "?" default never equals "0" or "1", so a missing key fails.
        for (const auto& a : kActions) QVERIFY2(entry("b" + Key(a.box), a.box), a.box);
        for (const auto& fl : kFilters) QVERIFY2(entry(Key(fl.box), fl.box), fl.box);
        // bCC holds one character per controller flag; the next line requires its length to match
        // the vector.
        const std::string cc = ini.ReadString("VALIDATION", "bCC", "");
        QCOMPARE(cc.size(), f.doc.Song->ImportantControllers.size());
        for (std::size_t i = 0; i < cc.size(); ++i) {
            auto* box = f.dlg->findChild<QCheckBox*>(QStringLiteral("CC%1Chck").arg(i));
            // Where a box exists the character follows the box, unapplied clicks included (CC94).
            // Elsewhere it follows the stored flag, as for 2 and 126.
            const bool on = box ? box->isChecked() : f.doc.Song->ImportantControllers[i];
            QCOMPARE(cc[i], on ? '1' : '0');
        }

        // Everything changed, then imported back; the values change on Apply.
        for (const QString& n : AllBoxes()) f.Box(n)->click();
        // The clicks above change only the boxes. Import must restore the exported ticks without
        // touching the values, and only Apply copies them.
        const QString valuesBefore = Values(f.doc);
        f.rig.NextFile = f.rig.NextSaveFile;
        QTest::mouseClick(f.dlg->ImportBtn, Qt::LeftButton);
        QVERIFY(f.rig.Messages.empty());
        QCOMPARE(f.Ticks(), exported);
        QCOMPARE(Values(f.doc), valuesBefore);
        f.dlg->ZastosujBtnClick();
        for (const QString& n : AllBoxes()) QCOMPARE(ValueOf(f.doc, n), f.Box(n)->isChecked());
        QVERIFY(f.doc.Song->ImportantControllers[2]);
        QVERIFY(f.doc.Song->ImportantControllers[126]);
    }

    void importOfSomeKeysKeepsTheOtherBoxes() {
        Fixture f;
        f.dlg->show();
        const bool lyric = f.Box("mLyricChck")->isChecked();
        const bool cc7 = f.Box("CC7Chck")->isChecked();
        f.rig.NextFile = f.WriteText(
            "part.svs", QByteArray("[validation]\r\nmLyric=") + (lyric ? "0" : "1") + "\r\n[OTHER]\r\nbCC=bad\r\n");
        const QString before = f.Ticks();
        f.dlg->ImportBtnClick();
        QVERIFY(f.rig.Messages.empty());
        QCOMPARE(f.Box("mLyricChck")->isChecked(), !lyric);
        QCOMPARE(f.Box("CC7Chck")->isChecked(), cc7);
        f.Box("mLyricChck")->click();
        // Undoing the one imported change brings back every other tick, so the import touched only
        // mLyric.
        QCOMPARE(f.Ticks(), before);
    }

    void brokenFileIsRefused_data() {
        QTest::addColumn<QByteArray>("text");
        // Every file starts with a valid change, which must not be taken.
        const QByteArray good = "[VALIDATION]\r\nmLyric=1\r\nbUsZbeNut=0\r\n";
        QTest::newRow("too large") << good + QByteArray(64 * 1024, ';');
        // The explicit length 10 keeps the NUL byte, which a C string would end at.
        QTest::newRow("NUL byte") << good + QByteArray("mText=0\0\r\n", 10);
        QTest::newRow("no section") << QByteArray("[OTHER]\r\nmLyric=1\r\n");
        QTest::newRow("flag 2") << good + "mText=2\r\n";
        QTest::newRow("flag empty") << good + "mKeySi=\r\n";
        QTest::newRow("action yes") << good + "bKorektaGT=yes\r\n";
        // The "letter" row has 127 characters, between the short (126) and long (128) rows.
        QTest::newRow("bCC short") << good + "bCC=" + QByteArray(126, '1') + "\r\n";
        QTest::newRow("bCC long") << good + "bCC=" + QByteArray(128, '0') + "\r\n";
        QTest::newRow("bCC letter") << good + "bCC=" + QByteArray(126, '0') + "x\r\n";
        // An empty text marks this row; the test then imports a path it never wrote.
        QTest::newRow("missing file") << QByteArray();
    }
    void brokenFileIsRefused() {
        QFETCH(QByteArray, text);
        Fixture f;
        f.doc.Song->ImportantControllers[2] = true;
        f.dlg->show();
        const QString ticks = f.Ticks();
        const QString values = Values(f.doc);
        f.rig.NextFile = text.isEmpty() ? f.rig.Dir.filePath("absent.svs") : f.WriteText("broken.svs", text);
        f.dlg->ImportBtnClick();
        // Exactly one message, naming the file with native separators and with no '%' left in it,
        // i.e. no unfilled placeholder.
        QCOMPARE(int(f.rig.Messages.size()), 1);
        QVERIFY(f.rig.Messages[0].Text.contains(QDir::toNativeSeparators(f.rig.NextFile)));
        QVERIFY(!f.rig.Messages[0].Text.contains(QLatin1Char('%')));
        QCOMPARE(f.Ticks(), ticks);
        // Apply after the refused import must leave every value unchanged, including those from
        // the valid first lines.
        f.dlg->ZastosujBtnClick();
        QCOMPARE(Values(f.doc), values);
    }

    void cancelledFileDialogsDoNothing() {
        Fixture f;
        f.dlg->show();
        const QString ticks = f.Ticks();
        // The rig's file fields are left as they are. Both buttons must then show no message,
        // change no tick and write no .svs file.
        f.dlg->ImportBtnClick();
        f.dlg->ExportBtnClick();
        QVERIFY(f.rig.Messages.empty());
        QCOMPARE(f.Ticks(), ticks);
        QVERIFY(QDir(f.rig.Dir.path()).entryList({QStringLiteral("*.svs")}).isEmpty());
    }
};

QTEST_MAIN(TestSetWsffFrm)
#include "tst_SetWsffFrm.moc"
