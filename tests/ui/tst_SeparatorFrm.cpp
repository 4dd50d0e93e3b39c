// The drum and note splitter on small songs: the key list of a drum channel
// by the kit's names and of a melodic channel by note names, the templates,
// the free channels, the audition of a pressed key, and Execute as one undo
// step (or no change at all when no channel is free).
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "MgrSciezekFrm.h"
#include "OutsideChange.h"
#include "SeparatorFrm.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

using Sent = std::vector<std::vector<uint8_t>>;

// PPQN 96: every (status, key) pair struck once with velocity 100 for 24 ticks.
Bytes NotesSong(const std::vector<std::pair<int, int>>& notes) {
    Bytes t;
    for (const auto& [status, key] : notes) {
        const auto s = static_cast<uint8_t>(status), k = static_cast<uint8_t>(key);
        t = Cat({t, {0x00, s, k, 0x64}, {0x18, s, k, 0x00}});
    }
    return Smf(0, 1, 96, {Cat({t, kEnd})});
}

// Channel 10 with a volume and no program change; key 36 twice, 42 three times.
Bytes DrumSong() {
    return NotesSong({{0x99, 36}, {0x99, 42}, {0x99, 38}, {0x99, 36}, {0x99, 42}, {0x99, 35}, {0x99, 42}});
}

struct Fixture {
    TUiRig rig;
    TFakeDevices* devices = new TFakeDevices;
    TSongDocument doc{TUiRig::DataFolder(), std::unique_ptr<TMidiDevices>(devices)};
    TRecordingSink* out = nullptr;
    std::unique_ptr<TSeparatorDlg> dlg;
    explicit Fixture(const Bytes& song) {
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        // The definitions are read from a private copy, so nothing can write
        // into the program's data folder.
        QFile shipped(QString::fromStdString(TUiRig::DataFolder() + "defsysex.ini"));
        shipped.open(QIODevice::ReadOnly);
        const QByteArray bytes = shipped.readAll();
        doc.SysexIni.OpenBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                               rig.Dir.filePath("defsysex.ini").toStdString());
        doc.Player().OpenOutput("Recorder");
        out = devices->Last;
        if (!out) qFatal("no recording output");
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "split.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        dlg = std::make_unique<TSeparatorDlg>(&doc);
    }
    void Open(int channel, int msb, int lsb, int program, bool melodic) {
        dlg->Channel = channel;
        dlg->MSB = msb;
        dlg->LSB = lsb;
        dlg->Program = program;
        dlg->Melodic = melodic;
        dlg->show();
        out->Take();
    }
    Sent Taken() {
        Sent r;
        for (auto& e : out->Take()) r.push_back(e.Bytes);
        return r;
    }
    QStringList Items() const {
        QStringList r;
        for (int i = 0; i < dlg->NoteList->count(); ++i) r << dlg->NoteList->item(i)->text();
        return r;
    }
    QStringList Selected() const {
        QStringList r;
        for (int i = 0; i < dlg->NoteList->count(); ++i)
            if (dlg->NoteList->item(i)->isSelected()) r << dlg->NoteList->item(i)->text();
        return r;
    }
    void ChooseTemplate(const QString& name) {
        const int i = dlg->SzablonyCmb->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        dlg->SzablonyCmb->setCurrentIndex(i);
    }
};

QStringList Texts(const QComboBox* box) {
    QStringList r;
    for (int i = 0; i < box->count(); ++i) r << box->itemText(i);
    return r;
}

}  // namespace

class TestSeparatorFrm : public QObject {
    Q_OBJECT
private slots:
    // The list from the highest key down: a drum channel by the names of the
    // kit of its voice (none for a kit the instrument does not name), a
    // melodic one by note names.
    void listsTheChannelsKeys_data() {
        QTest::addColumn<int>("msb");
        QTest::addColumn<int>("program");
        QTest::addColumn<bool>("melodic");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("items");
        const QStringList kit{"[42] Closed Hi-Hat", "[38] Acoustic Snare", "[36] Bass Drum 1",
                              "[35] Acoustic Bass Drum"};
        QTest::newRow("GM drum channel") << 120 << 0 << true << "Drum splitter"
                                         << "Drum Kit, channel no. 10" << kit;
        // Room Set names none of these keys: they come from its base kit.
        QTest::newRow("kit based on another") << 120 << 8 << true << "Drum splitter"
                                              << "Drum Kit, channel no. 10" << kit;
        QTest::newRow("not melodic") << 0 << 0 << false << "Drum splitter"
                                     << "Drum Kit, channel no. 10" << kit;
        QTest::newRow("kit not named") << 120 << 99 << true << "Drum splitter"
                                       << "Drum Kit, channel no. 10" << QStringList{"[42] ", "[38] ", "[36] ", "[35] "};
        QTest::newRow("melodic") << 0 << 0 << true << "Note splitter"
                                 << "Notes, channel no. 10" << QStringList{"[42] F#1", "[38] D1", "[36] C1", "[35] B0"};
    }
    void listsTheChannelsKeys() {
        QFETCH(int, msb);
        QFETCH(int, program);
        QFETCH(bool, melodic);
        QFETCH(QString, title);
        QFETCH(QString, group);
        QFETCH(QStringList, items);
        Fixture f(DrumSong());
        f.Open(9, msb, 0, program, melodic);
        QCOMPARE(f.Items(), items);
        QCOMPARE(f.dlg->windowTitle(), title);
        QCOMPARE(f.dlg->findChild<QGroupBox*>("NoteGrp")->title(), group);
        QCOMPARE(f.dlg->findChild<QGroupBox*>("SzablonyGrp")->title(), QStringLiteral("Templates"));
        QCOMPARE(f.dlg->findChild<QGroupBox*>("WolneGrp")->title(), QStringLiteral("Free midi channels"));
        QCOMPARE(f.dlg->findChild<QGroupBox*>("IleGrp")->title(), QStringLiteral("Number of occurrences"));
        QCOMPARE(f.dlg->findChild<QPushButton*>("OkBtn")->text(), QStringLiteral("Execute"));
        QCOMPARE(f.dlg->findChild<QPushButton*>("NoBtn")->text(), QStringLiteral("Cancel"));
        QVERIFY(f.dlg->findChild<QLabel*>("IleLbl")->text().isEmpty());
        QStringList free;
        for (int ch = 1; ch <= 16; ++ch)
            if (ch != 10) free << QStringLiteral("Channel %1").arg(ch);
        QCOMPARE(Texts(f.dlg->findChild<QComboBox*>("ChanelCmb")), free);
        QCOMPARE(f.dlg->ChanelCmb->currentText(), QStringLiteral("Channel 1"));
        // The first template is applied: it selects nothing.
        QCOMPARE(f.dlg->SzablonyCmb->currentIndex(), 0);
        QCOMPARE(f.Selected(), QStringList{});
    }

    // A drum channel offers the drum templates of the definitions; each
    // selects the keys it names that the channel plays.
    void drumTemplatesSelectTheirKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("Kick") << "Kick" << QStringList{"[36] Bass Drum 1", "[35] Acoustic Bass Drum"};
        QTest::newRow("Hi-Hat") << "Hi-Hat" << QStringList{"[42] Closed Hi-Hat"};
        QTest::newRow("Toms") << "Toms" << QStringList{};
        QTest::newRow("none") << "------------" << QStringList{};
    }
    void drumTemplatesSelectTheirKeys() {
        QFETCH(QString, name);
        QFETCH(QStringList, selected);
        Fixture f(DrumSong());
        f.Open(9, 120, 0, 0, true);
        QStringList names;
        for (const auto& [n, keys] : f.doc.SysexIni.SectionValues("DRUM")) names << QString::fromStdString(n);
        QCOMPARE(Texts(f.dlg->SzablonyCmb), names);
        f.ChooseTemplate("Drum Kit");
        f.ChooseTemplate(name);
        QCOMPARE(f.Selected(), selected);
    }

    void megaVoiceTemplateSelectsTheKeysFrom96Up() {
        Fixture f(NotesSong({{0x90, 60}, {0x90, 127}, {0x90, 95}, {0x90, 96}, {0x90, 100}}));
        f.Open(0, 0, 0, 0, true);
        QCOMPARE(Texts(f.dlg->SzablonyCmb), (QStringList{"------------", "MegaVoice FX"}));
        QCOMPARE(f.Items(), (QStringList{"[127] G8", "[100] E6", "[96] C6", "[95] B5", "[60] C3"}));
        f.ChooseTemplate("MegaVoice FX");
        QCOMPARE(f.Selected(), (QStringList{"[127] G8", "[100] E6", "[96] C6"}));
        f.ChooseTemplate("------------");
        QCOMPARE(f.Selected(), QStringList{});
    }

    // Pressing an item sounds its key on the channel and shows its count;
    // releasing the button silences it.
    void pressingAnItemSoundsItsKeyUntilRelease() {
        Fixture f(DrumSong());
        f.Open(9, 120, 0, 0, true);
        QListWidget* list = f.dlg->NoteList;
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.Taken(), (Sent{{0x99, 42, 100}}));
        QCOMPARE(f.dlg->IleLbl->text(), QStringLiteral("3"));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.Taken(), (Sent{{0x99, 42, 0}}));
        const QPoint second = list->visualItemRect(list->item(2)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(f.Taken(), (Sent{{0x99, 36, 100}}));
        QCOMPARE(f.dlg->IleLbl->text(), QStringLiteral("2"));
        // Closing with the button still down does not leave the key hanging.
        f.dlg->reject();
        QCOMPARE(f.Taken(), (Sent{{0x99, 36, 0}}));
    }

    // Auditioning a key leaves the choice of keys as it is; the item's check
    // box toggles it.
    void auditionKeepsTheChoiceTheCheckBoxChanges() {
        Fixture f(DrumSong());
        f.Open(9, 120, 0, 0, true);
        f.ChooseTemplate("Kick");
        const QStringList chosen = f.Selected();
        QVERIFY(!chosen.isEmpty());
        QListWidget* list = f.dlg->NoteList;
        for (int row = 0; row < list->count(); ++row) {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(f.Selected(), chosen);
        }
        QVERIFY(!f.Taken().empty());
        // The box of the first item chooses it, shown by its check mark.
        QListWidgetItem* first = list->item(0);
        const bool was = first->isSelected();
        QCOMPARE(first->checkState(), was ? Qt::Checked : Qt::Unchecked);
        const QRect r = list->visualItemRect(first);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
        QCOMPARE(first->isSelected(), !was);
        QCOMPARE(first->checkState(), was ? Qt::Unchecked : Qt::Checked);
    }

    // Execute splits the selected keys to the chosen channel as one undo step.
    void executeSplitsAsOneUndoStep() {
        Fixture f(DrumSong());
        const auto before = Rows(f.doc.Song->Events);
        auto want = Load(DrumSong());
        want->SplitChannel(-1, 9, {36, 35}, 12);
        QVERIFY(Rows(want->Events) != before);
        f.Open(9, 120, 0, 0, true);
        f.ChooseTemplate("Kick");
        f.dlg->ChanelCmb->setCurrentIndex(f.dlg->ChanelCmb->findText("Channel 13"));
        const std::size_t steps = f.doc.Editor().History().UndoSteps();
        QTest::mouseClick(f.dlg->OkBtn, Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
        QVERIFY(!f.dlg->isVisible());
        QCOMPARE(Rows(f.doc.Song->Events), Rows(want->Events));
        QCOMPARE(f.doc.Editor().History().UndoSteps(), steps + 1);
        QVERIFY(f.doc.Undo());
        QCOMPARE(Rows(f.doc.Song->Events), before);
    }

    // Execute stops playback; the channels manager's bar field keeps the bar
    // that was playing, and its Play starts there again.
    void executeWhilePlayingKeepsTheCallersBar() {
        Fixture f(SlowBarsSong());
        TMgrSciezekDlg manager(&f.doc);
        f.dlg->Caller = &manager;
        f.Open(0, 0, 0, 0, true);
        f.dlg->NoteList->selectAll();
        f.dlg->ChanelCmb->setCurrentIndex(0);
        QVERIFY(PlayingFromBar(f.doc, 7));
        QTest::mouseClick(f.dlg->OkBtn, Qt::LeftButton);
        QCOMPARE(f.doc.Player().PlayState(), 0);
        QVERIFY(f.doc.Song->Events != Load(SlowBarsSong())->Events);
        QCOMPARE(manager.TaktEdit->text(), QStringLiteral("7"));
        QSignalSpy restarted(&f.doc.Player(), &TPlayerBridge::Restarted);
        manager.PlayBtn->click();
        QTRY_VERIFY(!restarted.isEmpty());
        QCOMPARE(restarted.front().front().toInt(), 7);
    }

    // Without a free channel, or without a selected key, Execute closes the
    // dialog and changes nothing.
    void executeWithoutChannelOrKeyChangesNothing_data() {
        QTest::addColumn<bool>("allChannels");
        QTest::addColumn<QString>("templateName");
        QTest::newRow("every channel used") << true << "Kick";
        QTest::newRow("no key selected") << false << "------------";
    }
    void executeWithoutChannelOrKeyChangesNothing() {
        QFETCH(bool, allChannels);
        QFETCH(QString, templateName);
        std::vector<std::pair<int, int>> notes{{0x99, 35}, {0x99, 36}};
        if (allChannels)
            for (int ch = 0; ch < 16; ++ch) notes.push_back({0x90 + ch, 60});
        Fixture f(NotesSong(notes));
        f.Open(9, 120, 0, 0, true);
        QCOMPARE(f.dlg->ChanelCmb->count(), allChannels ? 0 : 15);
        f.ChooseTemplate(templateName);
        QCOMPARE(f.Selected().isEmpty(), templateName == "------------");
        const auto before = Rows(f.doc.Song->Events);
        const std::size_t steps = f.doc.Editor().History().UndoSteps();
        const uint64_t revision = f.doc.Revision();
        QTest::mouseClick(f.dlg->OkBtn, Qt::LeftButton);
        QVERIFY(!f.dlg->isVisible());
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
        QCOMPARE(Rows(f.doc.Song->Events), before);
        QCOMPARE(f.doc.Editor().History().UndoSteps(), steps);
        QCOMPARE(f.doc.Revision(), revision);
    }

    void cancelChangesNothing() {
        Fixture f(DrumSong());
        f.Open(9, 120, 0, 0, true);
        f.ChooseTemplate("Kick");
        const auto before = Rows(f.doc.Song->Events);
        QTest::mouseClick(f.dlg->NoBtn, Qt::LeftButton);
        QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
        QCOMPARE(Rows(f.doc.Song->Events), before);
    }

    // Key 36 is played before and after every outside change (keys a
    // semitone or an octave away from it are played too), so the same choice
    // is open to a freshly opened window.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        const Bytes song = NotesSong({{0x99, 24}, {0x99, 35}, {0x99, 36}, {0x99, 42}, {0x99, 36}, {0x90, 60}});
        Fixture f(song);
        const auto original = Rows(f.doc.Song->Events);
        TOutsideChange outside(f.doc, change, 9, OtherSong(song));
        outside.Prepare();
        const auto choose = [&f] {
            f.Open(9, 120, 0, 0, true);
            for (int row = 0; row < f.dlg->NoteList->count(); ++row)
                if (f.dlg->NoteList->item(row)->data(Qt::UserRole).toInt() == 36)
                    f.dlg->NoteList->item(row)->setSelected(true);
            f.dlg->ChanelCmb->setCurrentIndex(f.dlg->ChanelCmb->findText("Channel 13"));
        };
        choose();
        QCOMPARE(f.Selected().size(), 1);
        outside.Make();
        QCOMPARE(f.dlg->DiffFromFreshRead(), QString());
        QCOMPARE(f.Selected().size(), 1);
        QCOMPARE(f.dlg->ChanelCmb->currentText(), QStringLiteral("Channel 13"));
        QTest::mouseClick(f.dlg->OkBtn, Qt::LeftButton);
        const auto executed = Rows(f.doc.Song->Events);
        QVERIFY(executed != original);
        QVERIFY(f.doc.Undo());
        QVERIFY(Rows(f.doc.Song->Events) != executed);
        choose();
        QTest::mouseClick(f.dlg->OkBtn, Qt::LeftButton);
        QCOMPARE(Rows(f.doc.Song->Events), executed);
    }
};

QTEST_MAIN(TestSeparatorFrm)
#include "tst_SeparatorFrm.moc"
