// The channel-message editors and the insert dialog on a real song: what each
// shows of its event, what it writes, undo, events and indices it must not
// edit, the pitch bend box's typing rules and refusals, the insert dialog's
// kinds and its refusal while the song plays, and the texts in five languages.
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "EditCAFFrm.h"
#include "EditCCFrm.h"
#include "EditNoteFrm.h"
#include "EditPAFFrm.h"
#include "EditPBFrm.h"
#include "EditPGFrm.h"
#include "EventListRows.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"
#include "WstawForm.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// Event indices of the song below.
enum : int {
    kTempo,
    kProgram_,
    kVolume,
    kOn60,
    kPolyAt,
    kChanAt,
    kOff60,
    kBend,
    kOn62,  // never ends
    kOn65,
    kOff65,
    kEnd_,
};

// PPQN 96: a tempo, a program change on channel 1 and a controller on
// channel 2 at 0; note 60 from 96 to 144 with an after touch of each kind;
// at 144 a pitch bend on channel 6, a note 62 without a note off and note 65
// on channel 6 lasting 400 ticks.
Bytes ChannelSong() {
    return Smf(0, 1, 96,
               {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                     {0x00, 0xC0, 0x05},
                     {0x00, 0xB1, 0x07, 0x64},
                     {0x60, 0x90, 0x3C, 0x64},
                     {0x00, 0xA0, 0x3C, 0x1E},
                     {0x00, 0xD0, 0x28},
                     {0x30, 0x90, 0x3C, 0x00},
                     {0x00, 0xE5, 0x00, 0x40},
                     {0x00, 0x90, 0x3E, 0x64},
                     {0x00, 0x95, 0x41, 0x50},
                     {0x83, 0x10, 0x95, 0x41, 0x00},
                     kEnd})});
}

struct Fixture {
    TUiRig rig;
    TFakeDevices* devices = new TFakeDevices;
    TSongDocument doc{TUiRig::DataFolder(), std::unique_ptr<TMidiDevices>(devices)};
    Fixture() {
        doc.ApplyLanguage(2000);
        const Bytes song = ChannelSong();
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "channels.mid"); });
        if (!doc.SongLoaded() || doc.Song->Events.size() != kEnd_ + 1) qFatal("the test song did not load");
    }
    std::vector<int32_t> Row(int index) const {
        const TEventTab& e = doc.Song->Events[static_cast<std::size_t>(index)];
        return {e.begin(), e.end()};
    }
    std::vector<std::vector<int32_t>> All() const { return Rows(doc.Song->Events); }
    int64_t Tick(int index) const {
        int64_t t = 0;
        for (int i = 0; i <= index; ++i) t += doc.Song->Events[static_cast<std::size_t>(i)][0];
        return t;
    }
    // Playing, then paused: the player holds the list either way.
    void PlayAndPause() {
        doc.Player().OpenOutput("Recorder");
        doc.Player().Start(1);
        QTRY_VERIFY(doc.Player().PlayState() > 0);
        doc.Player().Pause();
        QTRY_COMPARE(doc.Player().PlayState(), -1);
    }
};

template <class T>
T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// Shows a dialog on `index` as its caller would.
template <class D>
void Open(D& dlg, int index) {
    dlg.Index = index;
    dlg.show();
    QVERIFY(dlg.isVisible());
}

// Clicks a kind of the insert dialog on its round indicator: a radio button
// reacts to its indicator and text, not to the whole width its column gives it.
void Choose(QDialog& dlg, int kind) {
    auto* b = Child<QRadioButton>(&dlg, qPrintable(QStringLiteral("EventGrp%1").arg(kind)));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

using TDialogFactory = std::function<std::unique_ptr<QDialog>(TSongDocument*, int index)>;

template <class D>
TDialogFactory Factory() {
    return [](TSongDocument* doc, int index) {
        auto dlg = std::make_unique<D>(doc);
        dlg->Index = index;
        return std::unique_ptr<QDialog>(std::move(dlg));
    };
}

}  // namespace

Q_DECLARE_METATYPE(TDialogFactory)

class TestEditChannelFrm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SonaroInitResources(); }

    // Either half of a note shows the note; the bar of a long note reaches
    // twice its length; the picture follows the gate time.
    void noteEditorShowsThePair_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("velocity");
        QTest::addColumn<int>("gate");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("picture");
        QTest::newRow("from the note on") << int(kOn60) << 0 << "[60] C3" << 100 << 48 << 384 << "OOSEMKA";
        QTest::newRow("from the note off") << int(kOff60) << 0 << "[60] C3" << 100 << 48 << 384 << "OOSEMKA";
        QTest::newRow("long note") << int(kOff65) << 5 << "[65] F3" << 80 << 400 << 800 << "CALANUT";
    }
    void noteEditorShowsThePair() {
        QFETCH(int, index);
        QFETCH(int, channel);
        QFETCH(QString, note);
        QFETCH(int, velocity);
        QFETCH(int, gate);
        QFETCH(int, maximum);
        QFETCH(QString, picture);
        Fixture f;
        TEditNoteDlg dlg(&f.doc);
        Open(dlg, index);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Note editor"));
        QCOMPARE(Child<QComboBox>(&dlg, "ChanelCmb")->currentIndex(), channel);
        QCOMPARE(Child<QSlider>(&dlg, "NoteTrk")->value(), note.mid(1, 2).toInt());
        QCOMPARE(Child<QLabel>(&dlg, "NoteLbl")->text(), note);
        QCOMPARE(Child<QSlider>(&dlg, "VelocBar")->value(), velocity);
        QCOMPARE(Child<QLabel>(&dlg, "VelocLbl")->text(), QString::number(velocity));
        auto* gateBar = Child<QSlider>(&dlg, "GateTimeTrk");
        QCOMPARE(gateBar->value(), gate);
        QCOMPARE(gateBar->minimum(), 1);
        QCOMPARE(gateBar->maximum(), maximum);
        QCOMPARE(Child<QLabel>(&dlg, "GateTimeLbl")->text(), QString::number(gate));
        auto* img = Child<QLabel>(&dlg, "NutaImg");
        QCOMPARE(img->property("picture").toString(), picture);
        QVERIFY(!img->pixmap().isNull());
        QVERIFY(Child<QPushButton>(&dlg, "OkBtn")->isEnabled());
    }

    // Each length button sets 90 % of its note value; the picture follows.
    void noteEditorLengthButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("picture");
        QTest::newRow("1/32") << "TrzyDwaBtn" << 10 << "TRZYDWA";
        QTest::newRow("1/16") << "SzesnBtn" << 21 << "SZESNAS";
        QTest::newRow("1/8") << "OsiemBtn" << 43 << "OOSEMKA";
        QTest::newRow("1/4") << "CwiercBtn" << 86 << "CWIARTK";
        QTest::newRow("1/2") << "PolBtn" << 172 << "POLNUTA";
        QTest::newRow("1/1") << "CalaBtn" << 345 << "CALANUT";
    }
    void noteEditorLengthButtons() {
        QFETCH(QString, button);
        QFETCH(int, ticks);
        QFETCH(QString, picture);
        Fixture f;
        TEditNoteDlg dlg(&f.doc);
        Open(dlg, kOn60);
        auto* b = Child<QToolButton>(&dlg, qPrintable(button));
        QVERIFY(!b->icon().isNull());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(Child<QSlider>(&dlg, "GateTimeTrk")->value(), ticks);
        QCOMPARE(Child<QLabel>(&dlg, "GateTimeLbl")->text(), QString::number(ticks));
        QCOMPARE(Child<QLabel>(&dlg, "NutaImg")->property("picture").toString(), picture);
    }

    // Channel and key go to both halves, the velocity to the note on, and the
    // note off moves to the new length; one step, one announcement; undo puts
    // the song back.
    void noteEditorAppliesAndUndoes() {
        Fixture f;
        const auto before = f.All();
        TEditNoteDlg dlg(&f.doc);
        Open(dlg, kOff60);
        Child<QSlider>(&dlg, "NoteTrk")->setValue(64);
        QCOMPARE(Child<QLabel>(&dlg, "NoteLbl")->text(), QStringLiteral("[64] E3"));
        Child<QComboBox>(&dlg, "ChanelCmb")->setCurrentIndex(3);
        Child<QSlider>(&dlg, "VelocBar")->setValue(90);
        Child<QSlider>(&dlg, "GateTimeTrk")->setValue(100);
        QSignalSpy changed(&f.doc, &TSongDocument::SongChanged);
        QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.Row(kOn60), (std::vector<int32_t>{96, 0x93, 64, 90}));
        // The note off passed the records at 144 and ends the note at 196.
        const int off = FindNotePair(*f.doc.Song, kOn60).NoteOff;
        QCOMPARE(off, int(kOn65));
        QCOMPARE(f.Row(off), (std::vector<int32_t>{52, 0x93, 64, 0}));
        QCOMPARE(f.Tick(off) - f.Tick(kOn60), int64_t{100});
        QCOMPARE(f.doc.Song->Events.size(), before.size());
        QCOMPARE(f.doc.Editor().History().UndoLabel(), std::string("Note editor"));
        QVERIFY(f.doc.Undo());
        QVERIFY(f.All() == before);
    }

    // Cancel writes nothing, whatever was changed.
    void cancelWritesNothing() {
        Fixture f;
        const auto before = f.All();
        TEditNoteDlg dlg(&f.doc);
        Open(dlg, kOn60);
        Child<QSlider>(&dlg, "NoteTrk")->setValue(70);
        Child<QSlider>(&dlg, "GateTimeTrk")->setValue(7);
        QTest::mouseClick(Child<QPushButton>(&dlg, "AnulujBtn"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(f.All() == before);
        QVERIFY(!f.doc.Editor().History().CanUndo());
    }

    // The four editors that copy values straight into the event.
    void simpleEditorsWriteTheirEvent() {
        Fixture f;
        {
            TEditPAFDlg dlg(&f.doc);
            Open(dlg, kPolyAt);
            QCOMPARE(Child<QSlider>(&dlg, "NoteBar")->value(), 60);
            QCOMPARE(Child<QLabel>(&dlg, "NoteLbl")->text(), QStringLiteral("[60] C3"));
            QCOMPARE(Child<QSlider>(&dlg, "ValueBar")->value(), 30);
            QCOMPARE(Child<QLabel>(&dlg, "ValueLbl")->text(), QStringLiteral("30"));
            Child<QSlider>(&dlg, "NoteBar")->setValue(0);
            QCOMPARE(Child<QLabel>(&dlg, "NoteLbl")->text(), QStringLiteral("[0] C-2"));
            Child<QSlider>(&dlg, "ValueBar")->setValue(127);
            Child<QComboBox>(&dlg, "ChanelBox")->setCurrentIndex(9);
            QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(f.Row(kPolyAt), (std::vector<int32_t>{0, 0xA9, 0, 127}));
        }
        {
            TEditCCDlg dlg(&f.doc);
            Open(dlg, kVolume);
            auto* list = Child<QListWidget>(&dlg, "ListaCCBox");
            QCOMPARE(list->count(), 128);
            QCOMPARE(list->currentItem()->text(), QString::fromStdString(ControllerName(7)));
            QCOMPARE(Child<QComboBox>(&dlg, "ChanelBox")->currentIndex(), 1);
            auto* bar = Child<QSlider>(&dlg, "WarBar");
            QCOMPARE(bar->value(), -100);
            QCOMPARE(Child<QLabel>(&dlg, "WarLbl")->text(), QStringLiteral("100"));
            // The top of the upright bar is its least position: the highest value.
            QCOMPARE(bar->orientation(), Qt::Vertical);
            QVERIFY(bar->invertedAppearance());
            bar->setValue(bar->minimum());
            QCOMPARE(Child<QLabel>(&dlg, "WarLbl")->text(), QStringLiteral("127"));
            list->setCurrentRow(10);
            QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
            QCOMPARE(f.Row(kVolume), (std::vector<int32_t>{0, 0xB1, 10, 127}));
        }
        {
            TEditPGDlg dlg(&f.doc);
            Open(dlg, kProgram_);
            auto* list = Child<QListWidget>(&dlg, "ListaPGBox");
            QCOMPARE(list->count(), 128);
            QCOMPARE(list->item(0)->text(), QStringLiteral("1=GrandPiano"));
            QCOMPARE(list->item(127)->text(), QStringLiteral("128=Gunshot"));
            QCOMPARE(list->currentItem()->text(), QStringLiteral("6=El.Piano2"));
            list->setCurrentRow(40);
            Child<QComboBox>(&dlg, "ChanelBox")->setCurrentIndex(2);
            QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
            QCOMPARE(f.Row(kProgram_), (std::vector<int32_t>{0, 0xC2, 40}));
        }
        {
            TEditCAFDlg dlg(&f.doc);
            Open(dlg, kChanAt);
            QCOMPARE(Child<QSlider>(&dlg, "ValueBar")->value(), 40);
            Child<QSlider>(&dlg, "ValueBar")->setValue(0);
            QCOMPARE(Child<QLabel>(&dlg, "ValueLbl")->text(), QStringLiteral("0"));
            Child<QComboBox>(&dlg, "ChanelBox")->setCurrentIndex(15);
            QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
            QCOMPARE(f.Row(kChanAt), (std::vector<int32_t>{0, 0xDF, 0}));
        }
        // Four steps, taken back one at a time.
        QCOMPARE(f.doc.Editor().History().UndoSteps(), std::size_t{4});
        QCOMPARE(f.doc.Editor().History().UndoLabel(), std::string("Chanel After Touch editor"));
    }

    // A dialog opened on an event it does not edit, an index out of the list
    // or a note without its other half offers nothing to apply.
    void wrongEventsOfferNothing_data() {
        QTest::addColumn<TDialogFactory>("make");
        QTest::addColumn<int>("index");
        QTest::newRow("note editor on a controller") << Factory<TEditNoteDlg>() << int(kVolume);
        QTest::newRow("note editor, no note off") << Factory<TEditNoteDlg>() << int(kOn62);
        QTest::newRow("note editor, past the end") << Factory<TEditNoteDlg>() << int(kEnd_ + 1);
        QTest::newRow("poly after touch on a channel one") << Factory<TEditPAFDlg>() << int(kChanAt);
        QTest::newRow("controller editor on a note") << Factory<TEditCCDlg>() << int(kOn60);
        QTest::newRow("program editor on the tempo") << Factory<TEditPGDlg>() << int(kTempo);
        QTest::newRow("channel after touch, before the start") << Factory<TEditCAFDlg>() << -1;
        QTest::newRow("pitch bend editor on the End of Track") << Factory<TEditPBDlg>() << int(kEnd_);
        QTest::newRow("insert, past the end") << Factory<TWstawDlg>() << int(kEnd_ + 1);
    }
    void wrongEventsOfferNothing() {
        QFETCH(TDialogFactory, make);
        QFETCH(int, index);
        Fixture f;
        const auto before = f.All();
        auto dlg = make(&f.doc, index);
        dlg->show();
        auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("OkBtn"));
        if (!ok) ok = Child<QPushButton>(dlg.get(), "WstawBtn");
        QVERIFY(!ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QVERIFY(f.All() == before);
        QVERIFY(!f.doc.Editor().History().CanUndo());
    }

    // Shown again on a good event, a dialog used on a bad one is editable again.
    void reusedDialogReadsAfresh() {
        Fixture f;
        TEditPAFDlg dlg(&f.doc);
        Open(dlg, kChanAt);
        QVERIFY(!Child<QPushButton>(&dlg, "OkBtn")->isEnabled());
        dlg.reject();
        Open(dlg, kPolyAt);
        QVERIFY(Child<QPushButton>(&dlg, "OkBtn")->isEnabled());
        QVERIFY(Child<QSlider>(&dlg, "NoteBar")->isEnabled());
        QCOMPARE(Child<QSlider>(&dlg, "ValueBar")->value(), 30);
    }

    // Typed values: Backspace starts from 0, digits append, '-' negates; the
    // bar follows; the bytes written; the channel stays.
    void pitchBendTyping_data() {
        QTest::addColumn<QString>("keys");  // '<' is Backspace, '_' the Down arrow
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("lsb");
        QTest::addColumn<int>("msb");
        QTest::newRow("centre") << "<" << 0 << 0 << 64;
        QTest::newRow("lowest") << "<8191-_" << -8192 << 0 << 0;
        QTest::newRow("highest") << "<8191" << 8191 << 127 << 127;
        QTest::newRow("letters ignored") << "<1a2+ 3" << 123 << 123 << 64;
        QTest::newRow("negated twice") << "<5--" << 5 << 5 << 64;
        QTest::newRow("minus one") << "<1-" << -1 << 127 << 63;
    }
    void pitchBendTyping() {
        QFETCH(QString, keys);
        QFETCH(int, value);
        QFETCH(int, lsb);
        QFETCH(int, msb);
        Fixture f;
        TEditPBDlg dlg(&f.doc);
        Open(dlg, kBend);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("PitchBand editor"));
        auto* upDn = Child<QSpinBox>(&dlg, "UpDn");
        auto* edit = Child<QLineEdit>(&dlg, "WarEdit");
        QCOMPARE(upDn->value(), 0);
        QCOMPARE(edit->text(), QStringLiteral("0"));
        Child<QSlider>(&dlg, "PBTrk")->setValue(300);
        QCOMPARE(upDn->value(), 300);
        for (QChar c : keys) {
            if (c == u'<')
                QTest::keyClick(upDn, Qt::Key_Backspace);
            else if (c == u'_')
                QTest::keyClick(upDn, Qt::Key_Down);
            else
                QTest::keyClicks(upDn, QString(c));
        }
        QCOMPARE(upDn->value(), value);
        QCOMPARE(edit->text(), QString::number(value));
        QCOMPARE(Child<QSlider>(&dlg, "PBTrk")->value(), value);
        QTest::mouseClick(Child<QPushButton>(&dlg, "OkBtn"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(f.Row(kBend), (std::vector<int32_t>{0, 0xE5, lsb, msb}));
        QVERIFY(f.rig.Messages.empty());
    }

    // A number out of range is refused as it is typed, and text the box
    // cannot take is refused on Apply; nothing is written.
    void pitchBendRefusals() {
        Fixture f;
        const auto before = f.All();
        TEditPBDlg dlg(&f.doc);
        Open(dlg, kBend);
        auto* upDn = Child<QSpinBox>(&dlg, "UpDn");
        auto* edit = Child<QLineEdit>(&dlg, "WarEdit");
        const QString refusal = QStringLiteral("The value must lie between -8192 and 8191.");
        QTest::keyClicks(upDn, "8191");
        QTest::keyClicks(upDn, "9");
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QCOMPARE(f.rig.Messages.back().Caption, QStringLiteral("Info"));
        QCOMPARE(f.rig.Messages.back().Text, refusal);
        QCOMPARE(upDn->value(), 8191);
        QCOMPARE(edit->text(), QStringLiteral("8191"));
        QTest::keyClick(upDn, Qt::Key_Backspace);
        QTest::keyClicks(upDn, "8192-");  // 8192 itself is one too many
        QCOMPARE(f.rig.Messages.size(), std::size_t{2});
        QCOMPARE(upDn->value(), -819);
        QTest::keyClicks(upDn, "9");  // -8199: too low
        QCOMPARE(upDn->value(), -819);
        QCOMPARE(f.rig.Messages.size(), std::size_t{3});
        // Half typed, as a drop could leave it, and applied before the box
        // puts its last value back.
        edit->setText(QStringLiteral("-"));
        dlg.OkBtnClick();
        QCOMPARE(f.rig.Messages.size(), std::size_t{4});
        QCOMPARE(f.rig.Messages.back().Text, refusal);
        QVERIFY(dlg.isVisible());
        QVERIFY(f.All() == before);
    }

    // Nothing chosen on show and the channel box off until a channel message
    // is chosen; OK with nothing chosen inserts nothing.
    void insertChoices() {
        Fixture f;
        const auto before = f.All();
        TWstawDlg dlg(&f.doc);
        Open(dlg, kBend);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Insert event"));
        auto* group = Child<QGroupBox>(&dlg, "EventGrp");
        QCOMPARE(group->title(), QStringLiteral("Event type"));
        QCOMPARE(group->findChildren<QRadioButton*>().size(), 12);
        QCOMPARE(Child<QRadioButton>(&dlg, "EventGrp8")->text(), QStringLiteral("Text event"));
        QCOMPARE(Child<QRadioButton>(&dlg, "EventGrp7")->text(), QStringLiteral("Time Signature (metrum)"));
        QCOMPARE(dlg.ItemIndex(), -1);
        auto* channel = Child<QComboBox>(&dlg, "ChanelCmb");
        QVERIFY(!channel->isEnabled());
        Choose(dlg, 3);
        QVERIFY(channel->isEnabled());
        Choose(dlg, 6);
        QVERIFY(!channel->isEnabled());
        dlg.reject();
        Open(dlg, kBend);  // shown again: the choice is gone
        QCOMPARE(dlg.ItemIndex(), -1);
        QVERIFY(!channel->isEnabled());
        QTest::mouseClick(Child<QPushButton>(&dlg, "WstawBtn"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.InsertedIndex, -1);
        QVERIFY(f.All() == before);
        QVERIFY(!f.doc.Editor().History().CanUndo());
    }

    // A note goes in front of the chosen event at its tick, its note off two
    // ticks later; the caller learns where; undo takes it out.
    void insertNote() {
        Fixture f;
        const auto before = f.All();
        TWstawDlg dlg(&f.doc);
        Open(dlg, kBend);
        Choose(dlg, 0);
        Child<QComboBox>(&dlg, "ChanelCmb")->setCurrentIndex(4);
        QTest::mouseClick(Child<QPushButton>(&dlg, "WstawBtn"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.InsertedIndex, int(kBend));
        QCOMPARE(f.doc.Song->Events.size(), before.size() + 2);
        QCOMPARE(f.Row(kBend), (std::vector<int32_t>{0, 0x94, 64, 64}));
        QCOMPARE(f.Tick(kBend), int64_t{144});
        QCOMPARE(f.Row(kBend + 1), before[kBend]);  // the chosen event follows it
        const TNotePair pair = FindNotePair(*f.doc.Song, kBend);
        QVERIFY(pair.Found());
        QCOMPARE(pair.GateTime, int64_t{2});
        QCOMPARE(f.doc.Editor().History().UndoLabel(), std::string("Insert event"));
        QVERIFY(f.doc.Undo());
        QVERIFY(f.All() == before);
    }

    // While the song plays (here: paused) inserting is refused with the
    // player's text and nothing changes; the editors stop the player instead.
    void whilePlaying() {
        Fixture f;
        const auto before = f.All();
        f.PlayAndPause();
        TWstawDlg dlg(&f.doc);
        Open(dlg, kTempo);
        Choose(dlg, 6);
        QTest::mouseClick(Child<QPushButton>(&dlg, "WstawBtn"), Qt::LeftButton);
        QCOMPARE(f.rig.Messages.size(), std::size_t{1});
        QCOMPARE(f.rig.Messages.back().Text, QStringLiteral("If you want to insert midi event, please stop playing."));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.InsertedIndex, -1);
        QVERIFY(f.All() == before);
        QCOMPARE(f.doc.Player().PlayState(), -1);

        TEditCAFDlg caf(&f.doc);
        Open(caf, kChanAt);
        Child<QSlider>(&caf, "ValueBar")->setValue(99);
        QTest::mouseClick(Child<QPushButton>(&caf, "OkBtn"), Qt::LeftButton);
        QCOMPARE(f.doc.Player().PlayState(), 0);
        QCOMPARE(f.Row(kChanAt), (std::vector<int32_t>{0, 0xD0, 99}));
    }

    // Every dialog in every language: its title, the channel box's items, and
    // no text cut short by its control.
    void texts_data() {
        QTest::addColumn<int>("base");
        for (int base : {1000, 2000, 3000, 4000, 5000}) QTest::newRow(qPrintable(QString::number(base))) << base;
    }
    void texts() {
        QFETCH(int, base);
        Fixture f;
        f.doc.LanguageBase = base;
        const std::pair<TDialogFactory, int> dialogs[] = {
            {Factory<TEditNoteDlg>(), 580}, {Factory<TEditPAFDlg>(), 690}, {Factory<TEditCCDlg>(), 680},
            {Factory<TEditPGDlg>(), 700},   {Factory<TEditCAFDlg>(), 710}, {Factory<TEditPBDlg>(), 590},
            {Factory<TWstawDlg>(), 740},
        };
        for (const auto& [make, title] : dialogs) {
            auto dlg = make(&f.doc, kOn60);
            dlg->show();
            QCOMPARE(dlg->windowTitle(), Tx(base, title));
            for (auto* box : dlg->findChildren<QComboBox*>())
                QCOMPARE(box->itemText(15), Tx(base, 960) + QStringLiteral(" 16"));
            for (QWidget* w : dlg->findChildren<QWidget*>()) {
                if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QGroupBox*>(w) &&
                    !qobject_cast<QComboBox*>(w))
                    continue;
                QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
            }
        }
        // A language chosen later reloads the captions of a dialog already made.
        f.doc.LanguageBase = 2000;
        TEditNoteDlg dlg(&f.doc);
        f.doc.LanguageBase = base;
        dlg.LoadTexts();
        QCOMPARE(dlg.windowTitle(), Tx(base, 580));
        QCOMPARE(Child<QGroupBox>(&dlg, "VelocGrp")->title(), Tx(base, 800));
        QCOMPARE(Child<QPushButton>(&dlg, "OkBtn")->text(), Tx(base, 412));
        QCOMPARE(Child<QComboBox>(&dlg, "ChanelCmb")->itemText(0), Tx(base, 960) + QStringLiteral(" 01"));
    }
};

QTEST_MAIN(TestEditChannelFrm)
#include "tst_EditChannelFrm.moc"
