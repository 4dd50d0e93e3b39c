// The data-enter dialog of the range tools: each page, the key range and gate
// limits that follow one another, the typing rules, the refusals, and the
// tools run through it changing the song as the core tools do, one undo step.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <climits>

#include "GetDaneFrm.h"
#include "MiniDaneFrm.h"
#include "MultiEditTools.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// PPQN 96, 4/4: on channel 1 key 60 at 0 and 64 at 104 (off the quarter grid)
// in bar 1, 67 in bar 2, 72 in bar 3.
Bytes RangeSong() {
    // Delta times use the variable-length form, so 0x82 0x40 is 2*128+64 = 320 ticks: key 64
    // starts at 64+40 = 104 and ends at 168, key 67 starts at 168+320 = 488 (bar 2 begins at 384)
    // and key 72 at 584+320 = 904 (bar 3 begins at 768).
    return Smf(0, 1, 96,
               {Cat({{0x00, 0x90, 60, 100},
                     {0x40, 0x90, 60, 0},
                     {0x28, 0x90, 64, 90},
                     {0x40, 0x90, 64, 0},
                     {0x82, 0x40, 0x90, 67, 80},
                     {0x60, 0x90, 67, 0},
                     {0x82, 0x40, 0x90, 72, 70},
                     {0x60, 0x90, 72, 0},
                     kEnd})});
}

// Each test builds its own rig and document, so messages, answers and undo history never carry
// over from one test to the next.
struct Fixture {
    TUiRig rig;
    // The document gets fake MIDI devices, so no real port is opened while the dialog and tools
    // run.
    TSongDocument doc{TUiRig::DataFolder(), std::unique_ptr<TMidiDevices>(new TFakeDevices)};
    // The song bytes are patched before loading: bytes 12 and 13 of a standard MIDI file header
    // hold the division, big-endian, so 480 becomes 0x01, 0xE0. The track's tick deltas stay as
    // written.
    explicit Fixture(uint16_t ppqn = 96) {
        // The refusal and confirmation texts compared below are the ones this language gives.
        doc.ApplyLanguage(2000);
        Bytes song = RangeSong();
        song[12] = static_cast<uint8_t>(ppqn >> 8);
        song[13] = static_cast<uint8_t>(ppqn & 0xFF);
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "range.mid"); });
        // qFatal stops the whole run rather than failing one test, since every test needs the
        // song.
        if (!doc.SongLoaded()) qFatal("the test song did not load");
    }
    // What the core tool gives on a copy of the song.
    template <class Tool>
    std::vector<TEventTab> Expected(Tool tool) {
        TGMidi2 copy;
        copy.Events = doc.Song->Events;
        copy.Ppqn = doc.Song->Ppqn;
        copy.Loaded = true;
        tool(copy);
        return copy.Events;
    }
};

// The lookup is by object name through all descendants; a renamed or missing control stops the run
// with its name instead of crashing on a null pointer.
template <class T>
T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// Page and told channel are set before show(), where the dialog picks them up. ToldChannel counts
// from zero: 3 means channel 4, as toldChannel checks.
void Show(TGetDaneDlg& dlg, int page, int told = 0) {
    dlg.DataEnterPage = page;
    dlg.ToldChannel = told;
    dlg.show();
}

}  // namespace

class TestGetDaneFrm : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a page index, 0 to 4, with the object name of the page that must be the only
    // visible one and the text of its tab.
    void pages_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("title");
        QTest::newRow("copy") << 0 << "KopiowaTab"
                              << "Copy";
        QTest::newRow("gate time") << 1 << "GTTab"
                                   << "Gate Time";
        QTest::newRow("transpose") << 2 << "TransTab"
                                   << "Transpose";
        QTest::newRow("delete") << 3 << "UsunTab"
                                << "Delete";
        QTest::newRow("quantize") << 4 << "QuanTab"
                                  << "Quantize";
    }
    void pages() {
        QFETCH(int, page);
        QFETCH(QString, tab);
        QFETCH(QString, title);
        Fixture f;
        TGetDaneDlg dlg(&f.doc);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Data enter"));
        // Another page is shown first, e.g. page 4 is preceded by (4+1)%5 = 0, so a page left over
        // from an earlier show() would be caught.
        Show(dlg, (page + 1) % 5);  // the page of the previous use must not linger
        dlg.hide();
        Show(dlg, page);
        for (const char* name : {"KopiowaTab", "GTTab", "TransTab", "UsunTab", "QuanTab"})
            QCOMPARE(Child<QWidget>(&dlg, name)->isVisible(), tab == QLatin1String(name));
        auto* tabs = Child<QTabWidget>(&dlg, "PageControl");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), title);
        // The key-range panel is expected on every page, whichever tool is chosen.
        QVERIFY(Child<QWidget>(&dlg, "LoHiNotePnl")->isVisible());
        QCOMPARE(Child<QPushButton>(&dlg, "OkBtn")->text(), QStringLiteral("Execute"));
    }

    // The told channel is checked and cannot be unchecked; Rev turns the others.
    void toldChannel_data() {
        // The prefix starts the names of the channel boxes and the Rev button on each page, e.g.
        // "tCh04" and "tRevBtn" on the transpose page.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("transpose") << 2 << "t";
        QTest::newRow("delete") << 3 << "u";
    }
    void toldChannel() {
        QFETCH(int, page);
        QFETCH(QString, prefix);
        Fixture f;
        TGetDaneDlg dlg(&f.doc);
        Show(dlg, page, 3);
        auto box = [&](int i) {
            // Box names are zero-padded to two digits: i = 4 gives prefix + "Ch04".
            return Child<QCheckBox>(&dlg, qPrintable(prefix + QStringLiteral("Ch%1").arg(i, 2, 10, QLatin1Char('0'))));
        };
        for (int i = 1; i <= 16; ++i) QCOMPARE(box(i)->isChecked(), i == 4);
        QVERIFY(!box(4)->isEnabled());
        // The first Rev turns all 15 other boxes on. The second turns them off again, leaving only
        // the locked box 4, which is all ChannelFlags holds after OK.
        QTest::mouseClick(Child<QPushButton>(&dlg, qPrintable(prefix + QStringLiteral("RevBtn"))), Qt::LeftButton);
        for (int i = 1; i <= 16; ++i) QVERIFY(box(i)->isChecked());
        QTest::mouseClick(Child<QPushButton>(&dlg, qPrintable(prefix + QStringLiteral("RevBtn"))), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        for (int i = 0; i < 16; ++i) QCOMPARE(dlg.ChannelFlags[static_cast<std::size_t>(i)], i == 3);
    }

    // The two key sliders push each other so that low never exceeds high.
    void keyRangeFollows() {
        Fixture f;
        TGetDaneDlg dlg(&f.doc);
        Show(dlg, 2);
        auto* hi = Child<QSlider>(&dlg, "HiNoteTrk");
        auto* lo = Child<QSlider>(&dlg, "LoNoteTrk");
        // At the start the range is the full 127..0, and the labels show those keys as note names.
        QCOMPARE(Child<QLabel>(&dlg, "WysLbl")->text(), QStringLiteral(": G8"));
        QCOMPARE(Child<QLabel>(&dlg, "NisLbl")->text(), QStringLiteral(": C-2"));
        hi->setValue(60);
        // Raising low to 70 above high 60 drags high up to 70, and the high edit follows the
        // slider.
        lo->setValue(70);
        QCOMPARE(hi->value(), 70);
        QCOMPARE(Child<QLineEdit>(&dlg, "WysEdt")->text(), QStringLiteral("70"));
        Child<QLineEdit>(&dlg, "WysEdt")->clear();
        // Typing goes a key at a time. After "5" high is 5, which drags low down from 70 to 5;
        // after "50" high rises to 50, and low does not move back up.
        QTest::keyClicks(Child<QLineEdit>(&dlg, "WysEdt"), QStringLiteral("50"));
        QCOMPARE(hi->value(), 50);
        QCOMPARE(lo->value(), 5);  // followed "5" down and stays
    }

    void gateLimits() {
        // At 480 ticks per quarter, the shortest-gate slider ends at 19200, which is 40 times 480.
        // The longest slider goes 10 steps further; any value past 19200 reads "thru max" and
        // becomes INT32_MAX after OK.
        Fixture f(480);
        TGetDaneDlg dlg(&f.doc);
        Show(dlg, 1);
        auto* shortest = Child<QSlider>(&dlg, "ShortTrk");
        auto* longest = Child<QSlider>(&dlg, "LongTrk");
        QCOMPARE(shortest->maximum(), 19200);
        QCOMPARE(longest->maximum(), 19210);
        longest->setValue(19201);
        QCOMPARE(Child<QLabel>(&dlg, "LongLbl")->text(), QStringLiteral("thru max"));
        QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
        QCOMPARE(dlg.LongestGate, INT32_MAX);
        // The same dialog object is shown again, so the slider pointers taken above stay valid.
        Show(dlg, 1);
        longest->setValue(500);
        // Here shortest rises above longest, 600 over 500, and pushes longest up with it.
        shortest->setValue(600);
        QCOMPARE(longest->value(), 600);
        QTest::mouseClick(Child<QToolButton>(&dlg, "OsiemBtn"), Qt::LeftButton);
        // The test expects 216 in the value edit after this button at this resolution.
        QCOMPARE(Child<QLineEdit>(&dlg, "WarGTEdit")->text(), QStringLiteral("216"));
        Child<QCheckBox>(&dlg, "LegatoChck")->setChecked(true);
        // Legato greys out the gate value edit.
        QVERIFY(!Child<QLineEdit>(&dlg, "WarGTEdit")->isEnabled());
        Child<QCheckBox>(&dlg, "LegatoChck")->setChecked(false);
    }

    void typingRules() {
        Fixture f;
        TGetDaneDlg dlg(&f.doc);
        Show(dlg, 2);
        auto* e = Child<QLineEdit>(&dlg, "TransEdit");
        // The letter is dropped and only the digit is kept.
        QTest::keyClicks(e, QStringLiteral("7x"));
        QCOMPARE(e->text(), QStringLiteral("7"));
        // Minus gives the number its sign rather than being inserted as a character, and the
        // scroll bar follows the edit.
        QTest::keyClick(e, Qt::Key_Minus);
        QCOMPARE(e->text(), QStringLiteral("-7"));
        QCOMPARE(Child<QScrollBar>(&dlg, "TransUpDn")->value(), -7);
        QTest::keyClick(e, Qt::Key_Backspace);
        // Deleting the digit leaves "0" rather than an empty edit or a lone sign.
        QCOMPARE(e->text(), QStringLiteral("0"));
    }

    // Out-of-range values keep the dialog open with a message in the user's language.
    void refusals_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("interval 30") << 2 << "TransEdit"
                                     << "30"
                                     << "The value 30 is outside the range -24..24.";
        QTest::newRow("key 200") << 3 << "WysEdt"
                                 << "200"
                                 << "The value 200 is outside the range 0..127.";
        // Bar 000 is refused as a position that does not exist.
        QTest::newRow("bar 0") << 0 << "CelTaktMsk"
                               << "000-01"
                               << "The position 000-01 does not exist.";
    }
    void refusals() {
        QFETCH(int, page);
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Fixture f;
        TGetDaneDlg dlg(&f.doc);
        Show(dlg, page);
        auto* e = Child<QLineEdit>(&dlg, qPrintable(edit));
        // The transpose edit is filled through its key handling; the others are filled with
        // setText, which skips it.
        if (edit == QLatin1String("TransEdit"))
            QTest::keyClicks(e, typed);
        else
            e->setText(typed);
        QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
        // A refused OK leaves the dialog shown, with no accept.
        QVERIFY(dlg.isVisible());
        QCOMPARE(f.rig.Messages.size(), 1u);
        QCOMPARE(f.rig.Messages[0].Caption, QStringLiteral("Info"));
        QCOMPARE(f.rig.Messages[0].Text, message);
    }

    // Absolute gate time turned on, with the value edit as the dialog starts, is refused with a
    // message just as out-of-range values are.
    void absoluteLengthZeroRefused() {
        Fixture f;
        TGetDaneDlg dlg(&f.doc);
        Show(dlg, 1);
        Child<QCheckBox>(&dlg, "AbsChck")->setChecked(true);
        QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QCOMPARE(f.rig.Messages.size(), 1u);
    }

    // Each tool through the dialog: the song as the core tool leaves it, one undo step.
    void runTools() {
        Fixture f;
        TMultiEditTools tools(&f.doc, nullptr);
        const auto before = f.doc.Song->Events;
        // One 4/4 bar at 96 ticks per quarter is 4*96 = 384 ticks: bar1 is bar 1, and bars12 is
        // bars 1 and 2.
        const TTickRange bar1{0, 384}, bars12{0, 768};
        std::array<bool, 16> ch1{};
        ch1[0] = true;

        // Each step pairs a tool, the dialog input that chooses its settings, and the direct core
        // call that those settings must equal.
        struct Step {
            TRangeTool tool;
            std::function<void(TGetDaneDlg&)> fill;
            std::function<void(TGMidi2&)> core;
        };
        const std::vector<Step> steps = {
            {TRangeTool::Transpose, [](TGetDaneDlg& d) { d.TransUpDn->setValue(5); },
             [&](TGMidi2& s) {
                 // The leading pair is the key range, high then low, as the Delete step's low of
                 // 62 shows.
                 TransposeTool(s, bar1, {{127, 0}, 5, ch1});
             }},
            {TRangeTool::Delete, [](TGetDaneDlg& d) { d.LoNoteTrk->setValue(62); },
             [&](TGMidi2& s) {
                 // With low at 62 over ticks 0..768, keys 64 (tick 104) and 67 (tick 488) go. Key
                 // 60 is below the range and key 72 (tick 904) lies after it.
                 DeleteTool(s, bars12, {{127, 62}, true, ch1});
             }},
            {TRangeTool::GateTime,
             [](TGetDaneDlg& d) {
                 d.AbsChck->setChecked(true);
                 d.WarGTEdit->setText(QStringLiteral("30"));
             },
             [&](TGMidi2& s) {
                 GateTimeTool(s, 0, bar1, {{127, 0}, false, true, 30, 1, INT32_MAX});
             }},
            {TRangeTool::Quantize, [](TGetDaneDlg& d) { d.SiatkaCmb->setCurrentIndex(0); },
             [&](TGMidi2& s) {
                 QuantizeTool(s, 0, bar1, {{127, 0}, 0, 5, 96});
             }},
            {TRangeTool::Copy,
             [](TGetDaneDlg& d) {
                 d.CelChanCmb->setCurrentIndex(2);
                 // Bar 004-01 starts at 3*384 = 1152, the target tick the core call is given.
                 d.CelTaktMsk->setText(QStringLiteral("004-01"));
             },
             [&](TGMidi2& s) {
                 CopyRangeTool(s, 0, bar1, {{127, 0}, true, 2, 1152});
             }},
        };
        for (const Step& step : steps) {
            // The range tools reuse one dialog, so sliders left by an earlier step, such as the
            // Delete low of 62, are reset first.
            tools.Dialog()->HiNoteTrk->setValue(127);
            tools.Dialog()->LoNoteTrk->setValue(0);
            const auto start = f.doc.Song->Events;
            // Only Delete runs from 001-01 to 003-01, i.e. ticks 0..768. The others run to 002-01,
            // i.e. bar 1.
            const bool bothBars = step.tool == TRangeTool::Delete;
            const auto want = f.Expected(step.core);
            // This makes sure each step really changes the song, so matching want is not trivial.
            QVERIFY(want != start);
            TOnDialog<TGetDaneDlg> answer([&](TGetDaneDlg& d) {
                step.fill(d);
                QTest::mouseClick(d.OkBtn, Qt::LeftButton);
            });
            QVERIFY(tools.RunRangeTool(step.tool, 0, QStringLiteral("001-01"),
                                       bothBars ? QStringLiteral("003-01") : QStringLiteral("002-01")));
            QVERIFY(answer.Seen());
            QCOMPARE(f.doc.Song->Events, want);
            // The change must leave an undo snapshot, and one Undo must bring back the song as it
            // was before this step.
            QVERIFY(f.doc.Song->HasSnapshot());
            QVERIFY(f.doc.Undo());
            QCOMPARE(f.doc.Song->Events, start);
        }
        QCOMPARE(f.doc.Song->Events, before);
    }

    void songRangeTools() {
        Fixture f;
        TMultiEditTools tools(&f.doc, nullptr);
        const auto start = f.doc.Song->Events;
        // Cut bar 2 (ticks 384..768), answered Yes.
        auto want = f.Expected([](TGMidi2& s) { CutSongRange(s, {384, 768}); });
        // With no answer queued, the cut confirmation is taken as Yes, as the comment above says.
        QVERIFY(tools.RunRangeTool(TRangeTool::CutSong, 0, QStringLiteral("002-01"), QStringLiteral("003-01")));
        QCOMPARE(f.rig.Messages.back().Text,
                 QStringLiteral("Part of song from 002-01 to 003-01 bar will be cut, to continue?"));
        QCOMPARE(f.doc.Song->Events, want);
        QVERIFY(f.doc.Undo());
        QCOMPARE(f.doc.Song->Events, start);
        // Answered No: nothing changes.
        f.rig.Answers.push_back(QMessageBox::No);
        QVERIFY(!tools.RunRangeTool(TRangeTool::CutSong, 0, QStringLiteral("002-01"), QStringLiteral("003-01")));
        QCOMPARE(f.doc.Song->Events, start);
        // Copy bar 1 in front of bar 3, the range picked backwards.
        want = f.Expected([](TGMidi2& s) { InsertSongRange(s, {0, 384}, 768); });
        TOnDialog<TMiniDaneDlg> target([](TMiniDaneDlg& d) {
            d.CelTaktMsk->setText(QStringLiteral("003-01"));
            d.accept();
        });
        QVERIFY(tools.RunRangeTool(TRangeTool::CopySong, 0, QStringLiteral("002-01"), QStringLiteral("001-01")));
        QCOMPARE(f.doc.Song->Events, want);
    }

    void emptyRangeAndCancel() {
        Fixture f;
        TMultiEditTools tools(&f.doc, nullptr);
        const auto start = f.doc.Song->Events;
        // The revision is read up front, so the end can show that neither the cancel nor the
        // refusals counted as an edit.
        const uint64_t revision = f.doc.Revision();
        {
            TOnDialog<TGetDaneDlg> cancel([](TGetDaneDlg& d) { d.reject(); });
            QVERIFY(!tools.RunRangeTool(TRangeTool::Transpose, 0, QStringLiteral("001-01"), QStringLiteral("002-01")));
        }
        {
            TOnDialog<TGetDaneDlg> ok([](TGetDaneDlg& d) {
                d.TransUpDn->setValue(3);
                QTest::mouseClick(d.OkBtn, Qt::LeftButton);
            });
            // Equal from and thru give an empty range: the dialog is answered, but the run is
            // refused.
            QVERIFY(!tools.RunRangeTool(TRangeTool::Transpose, 0, QStringLiteral("002-01"), QStringLiteral("002-01")));
        }
        QCOMPARE(f.rig.Messages.back().Text,
                 QStringLiteral("The range is empty: from and thru give the same position."));
        // Every note would pass 127: named, nothing written.
        {
            TOnDialog<TGetDaneDlg> ok([](TGetDaneDlg& d) {
                d.TransUpDn->setValue(24);
                QTest::mouseClick(d.OkBtn, Qt::LeftButton);
            });
            // Transposing by 24 would take this note past 127, so the whole of channel 1 is
            // refused and the events stay as they were.
            f.doc.Song->Events[0][2] = 120;  // a note near the top
            const auto high = f.doc.Song->Events;
            QVERIFY(!tools.RunRangeTool(TRangeTool::Transpose, 0, QStringLiteral("001-01"), QStringLiteral("002-01")));
            QCOMPARE(f.doc.Song->Events, high);
            // The song is put back by direct assignment, since the edit above went around the
            // document's editing.
            f.doc.Song->Events = start;
        }
        QCOMPARE(f.rig.Messages.back().Text,
                 QStringLiteral("Transposition was not done on channel 1: the notes would leave the keys 0..127."));
        QCOMPARE(f.doc.Revision(), revision);
    }

    // Message ids 81 to 85 must exist under every language base. A failure names the full id, e.g.
    // 2083.
    void texts() {
        // Every language has the refusal texts.
        for (int base : {1000, 2000, 3000, 4000, 5000})
            for (int id = 81; id <= 85; ++id) QVERIFY2(!Tx(base, id).isEmpty(), qPrintable(QString::number(base + id)));
    }
};

QTEST_MAIN(TestGetDaneFrm)
#include "tst_GetDaneFrm.moc"
