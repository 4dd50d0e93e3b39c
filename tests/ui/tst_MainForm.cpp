// The main window: start-up and settings, the event list page, the file
// commands and the player's refusals.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "EditCCFrm.h"
#include "EditPBFrm.h"
#include "EventListModel.h"
#include "KonsolaFrm.h"
#include "MgrSciezekFrm.h"
#include "MultiEditFrm.h"
#include "OutsideChange.h"
#include "SeparatorFrm.h"
#include "SetRevoiceFrm.h"
#include "SetWsffFrm.h"
#include "SmfBytes.h"
#include "SongTempoFrm.h"
#include "StringTable.h"
#include "SynthSink.h"
#include "UiTestRig.h"
#include "VocoderFrm.h"
#include "WstawForm.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

using namespace sonaro;
using namespace sonaro::test;
using sonaro::ui::T_MainWindow;

namespace {

// Format 0, PPQN 96: tempo 120, 4/4, a text, program change, bank select,
// a note with its note off, a pitch bend, a lyric ending its line.
Bytes SmallSong() {
    // Smf gets format 0, one track and 96 ticks per quarter. The delta bytes 0x60 and 0x30, and
    // the two-byte 0x83 0x00, are the 96, 48 and 384 that eventListShowsEveryColumn expects in the
    // first column. The lyric's closing 0x0D is shown in the list as a bullet after "La".
    return Smf(0, 1, 96,
               {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                     {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                     {0x00, 0xFF, 0x01, 0x03, 'H', 'e', 'y'},
                     {0x00, 0xB0, 0x00, 0x79},
                     {0x00, 0xC0, 0x19},
                     {0x60, 0x90, 0x3C, 0x64},
                     {0x30, 0x90, 0x3C, 0x00},
                     {0x00, 0xE0, 0x00, 0x40},
                     {0x00, 0xFF, 0x05, 0x03, 'L', 'a', 0x0D},
                     {0x83, 0x00, 0xB0, 0x07, 0x64},
                     kEnd})});
}

// A karaoke song of two tracks in a format 1 file: its header tag and
// syllables are text events.
Bytes FormatOneSong() {
    // The first track holds the tempo and three text events, one starting with '@'. The second
    // holds one note on and its zero-velocity note off 96 ticks later. openAsksToSaveAChangedSong
    // expects the window to turn these texts into a lyric shown as "La•a".
    return Smf(1, 2, 96,
               {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                     {0x00, 0xFF, 0x01, 0x04, '@', 'K', 'K', 'A'},
                     {0x00, 0xFF, 0x01, 0x04, 'L', 'a', '/', 'a'},
                     {0x60, 0xFF, 0x01, 0x02, 'l', 'e'},
                     kEnd}),
                Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3C, 0x00}, kEnd})});
}

// Each call builds a fresh window with its own fake devices. The defaults are no command-line
// arguments and a British English system locale. Tests that open a song pass its path as the only
// argument.
std::unique_ptr<T_MainWindow> Start(QStringList args = {}, QString locale = QStringLiteral("en_GB"),
                                    TFakeDevices** devices = nullptr) {
    T_MainWindow::TOptions o;
    o.ProgramFolder = TUiRig::DataFolder();
    o.Arguments = std::move(args);
    auto d = std::make_unique<TFakeDevices>();
    // The raw pointer is taken before std::move hands the unique_ptr to the options, so the
    // caller's pointer stays good only while the returned window, which now owns the devices, is
    // alive.
    if (devices) *devices = d.get();
    o.Devices = std::move(d);
    o.SystemLocale = std::move(locale);
    return std::make_unique<T_MainWindow>(std::move(o));
}

// Reads a cell through the model as the table view would. Going by the expected table below,
// columns 0 to 4 hold the delta in ticks, the bar:beat:tick position, the channel, the event name
// and its value.
QString Cell(T_MainWindow& w, int row, int column) {
    return w.EventModel->data(w.EventModel->index(row, column), Qt::DisplayRole).toString();
}

// Scans column 3, the event name, from the top and returns the first row whose text matches
// exactly, or -1 if none does. The result is a model row, so a channel filter that hides rows
// changes it.
int RowWith(T_MainWindow& w, const QString& eventText) {
    for (int r = 0; r < w.EventModel->rowCount(); ++r)
        if (Cell(w, r, 3) == eventText) return r;
    return -1;
}

// Shows the window and waits until it has opened its output (the recorder).
void ShowWithOutput(T_MainWindow& w) {
    // Activation matters as well as showing: anOutputThatFailsIsToldInTheNoticeBarOnce shows the
    // output being opened when the window becomes active.
    w.show();
    QApplication::setActiveWindow(&w);
    // QTRY_VERIFY keeps the event loop running and retries until the player reports an output or
    // the timeout fails the test.
    QTRY_VERIFY(w.Doc->Player().HasOutput());
}

// Every caption a user reads on the window: buttons, tool tips, group and tab
// titles, list items, labels and menu items; the lists that hold MIDI names,
// code pages and language names are the same in every language.
QSet<QString> Captions(QWidget& root) {
    // A set, so a caption used by several widgets counts once; the language test compares texts
    // only, not where they appear.
    QSet<QString> out;
    // Blank and whitespace-only texts are dropped, so unlabelled widgets do not add an empty
    // caption that every language would share.
    const auto add = [&out](const QString& t) {
        if (!t.trimmed().isEmpty()) out.insert(t);
    };
    for (QWidget* wd : root.findChildren<QWidget*>()) {
        // window() of a widget inside the main window is the main window, so only widgets whose
        // top level is a dialog are skipped here.
        if (qobject_cast<QDialog*>(wd->window())) continue;  // the dialogs check their own
        add(wd->toolTip());
        if (auto* b = qobject_cast<QAbstractButton*>(wd)) add(b->text());
        if (auto* g = qobject_cast<QGroupBox*>(wd)) add(g->title());
        if (auto* l = qobject_cast<QLabel*>(wd)) add(l->text());
        if (auto* t = qobject_cast<QTabWidget*>(wd))
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
        // TypCmb is left out as well; its items are event names such as "Lyric" and "Tempo", which
        // findSearchesDownwardsWithoutWrapping selects by their English text.
        if (auto* c = qobject_cast<QComboBox*>(wd); c && c->objectName() != QStringLiteral("TypCmb"))
            for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
    }
    // Menu items are QActions, not widgets, so they are gathered apart. An action whose parent
    // widget sits in a dialog is skipped like the widgets above; one with no widget parent is
    // kept.
    for (QAction* a : root.findChildren<QAction*>()) {
        const auto* owner = qobject_cast<QWidget*>(a->parent());
        if (owner && qobject_cast<const QDialog*>(owner->window())) continue;
        // Actions whose object names start with CodePage or Jezyk make up the code page and
        // language lists; their texts are never collected.
        if (!a->objectName().startsWith(QStringLiteral("CodePage")) &&
            !a->objectName().startsWith(QStringLiteral("Jezyk")))
            add(a->text());
    }
    return out;
}

// The language lists name each language in its own words.
bool IsLanguageName(const QString& t) {
    // Static, so the pattern is compiled once for every call. The five names are anchored as a
    // group and must be the whole text, while "/ Language /" may appear anywhere in it; case is
    // ignored throughout.
    static const QRegularExpression names(
        QStringLiteral("^(polski|english|deutsch|nederlands|slovensky)$|/ Language /"),
        QRegularExpression::CaseInsensitiveOption);
    return names.match(t).hasMatch();
}

// What a user cannot read or reach on a page: controls squeezed below their
// smallest size, cut by the page's edge, texts cut in buttons and tabs, tool
// buttons pushed behind a toolbar's overflow arrow.
QStringList HiddenOnPage(QWidget* page) {
    // Each entry is an object name plus what is wrong, for example "FindBtn text cut", so a failed
    // check says which control to look at.
    QStringList out;
    // The page's own rect starts at 0,0, the same coordinates mapTo gives below.
    const QRect area = page->rect();
    for (QWidget* c : page->findChildren<QWidget*>()) {
        // Unnamed widgets and Qt's own inner parts are measured through their owner.
        if (!c->isVisibleTo(page) || c->objectName().isEmpty() || c->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        // Only controls a user works with are measured. Labels and plain containers are passed
        // over, apart from group boxes and tab widgets.
        const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                             qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractSpinBox*>(c) ||
                             qobject_cast<QGroupBox*>(c) || qobject_cast<QTabWidget*>(c);
        if (!control) continue;
        // Mapping the origin into page coordinates measures a control nested in group boxes
        // against the page's edge, not its parent's.
        const QRect r(c->mapTo(page, QPoint(0, 0)), c->size());
        const QSize least = c->minimumSizeHint();
        // QRect::contains needs the whole rectangle inside, so a control that goes one pixel past
        // an edge is reported as outside.
        if (!area.contains(r)) out << c->objectName() + QStringLiteral(" outside");
        // An invalid hint means the widget states no minimum, so it is not compared. Falling short
        // in either width or height counts as squeezed.
        if (least.isValid() && (c->width() < least.width() || c->height() < least.height()))
            out << c->objectName() + QStringLiteral(" squeezed");
        if (auto* b = qobject_cast<QPushButton*>(c); b && !b->text().isEmpty()) {
            // Only the text's advance is compared with the whole button width. Margins and frame
            // are not added, so only a text wider than the button itself is caught.
            const int need = b->fontMetrics().horizontalAdvance(b->text());
            if (b->width() < need) out << c->objectName() + QStringLiteral(" text cut");
        }
        if (auto* t = qobject_cast<QTabWidget*>(c))
            for (int i = 0; i < t->count(); ++i)
                if (t->tabBar()->tabRect(i).width() < t->tabBar()->fontMetrics().horizontalAdvance(t->tabText(i)))
                    out << c->objectName() + QStringLiteral(" tab cut");
    }
    for (QToolBar* bar : page->findChildren<QToolBar*>())
        if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            more && more->isVisible())
            out << bar->objectName() + QStringLiteral(" overflows");
    // An empty list means that every measured control on the page can be read and reached.
    return out;
}

}  // namespace

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void firstStartUsesDefaultsAndSystemLanguage() {
        TUiRig rig;
        auto w = Start({}, QStringLiteral("de_DE"));
        // No language is stored, so the de_DE locale picks base 4000. Going by the other tests,
        // 1000 goes with PolskiMnu, 2000 with the en_GB runs and 5000 with NederlaMnu.
        QCOMPARE(w->Doc->LanguageBase, 4000);
        // Qt's own buttons speak the same language.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        // With no stored choice no language item is checked. A checked item marks only a stored
        // choice, not the language the locale picked.
        for (const char* name : {"PolskiMnu", "EnglishMnu", "SlovenskyMnu", "DeutschMnu", "NederlaMnu"})
            QVERIFY(!w->findChild<QAction*>(name)->isChecked());
        // Most of the screen, never more than it, never less than the layouts need.
        const QRect free = w->screen()->availableGeometry();
        // availableGeometry leaves out the desktop's panels, so the window must fit the usable
        // area as well as its own layouts' minimum.
        QVERIFY(w->width() <= free.width() && w->height() <= free.height());
        QVERIFY(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height());
        QCOMPARE(w->MainPage->currentWidget(), w->EvtTab);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro"));
        // Texts come from the table by base plus number: the File menu title is number 900 under
        // the German base 4000.
        QCOMPARE(w->PlikMnu->title(), ui::Tx(4000, 900));
        QCOMPARE(w->StatusPanels[0]->text(), ui::Tx(4000, 953));
        QVERIFY(w->Doc->Settings.Validation.bUsZbeNut && w->Doc->Settings.Validation.bKorektaGT);
        QVERIFY(!w->WalidatorMnu->isEnabled());  // no song to validate yet
        QVERIFY(!w->ZapiszMnu->isEnabled());
        // Even with no song loaded, the list shows one row.
        QCOMPARE(w->EventModel->rowCount(), 1);
        // The default output name is XG while nothing is stored.
        QCOMPARE(w->Doc->Settings.midiNameOut, QStringLiteral("XG"));
    }

    void storedSettingsAreRead() {
        TUiRig rig;
        {
            // The block ends before Start, so this QSettings is destroyed and its values are
            // written before the window reads them, as in a later run.
            QSettings s(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
            s.setValue("JezykID", 1000);
            s.setValue("KolorTla", 255);
            s.setValue("bUsZbeNut", 0);
            s.setValue("mLyric", 1);
            s.setValue("Left", 10);
            s.setValue("Top", 20);
            s.setValue("Width", 900);
            s.setValue("Height", 700);
            s.setValue("EventList", 1);
            s.setValue("SkokWstecz", 4);
        }
        auto w = Start({}, QStringLiteral("de_DE"));
        // The stored JezykID of 1000 wins over the de_DE system locale.
        QCOMPARE(w->Doc->LanguageBase, 1000);
        QVERIFY(w->PolskiMnu->isChecked());
        QVERIFY(!w->DeutschMnu->isChecked());
        QCOMPARE(w->PlikMnu->title(), ui::Tx(1000, 900));
        QCOMPARE(w->Doc->Settings.KolorTla, 255);
        QVERIFY(!w->Doc->Settings.Validation.bUsZbeNut);
        // bUsZbeCtrl was not stored and keeps its default; only bUsZbeNut was turned off.
        QVERIFY(w->Doc->Settings.Validation.bUsZbeCtrl);
        QVERIFY(w->Doc->Song->RemovalFilters.mLyric);
        // Width and Height give the size back; Left and Top are stored too but not compared here.
        QCOMPARE(w->size(), QSize(900, 700));
        // EventList 1 opens on the karaoke page; settingsAreWrittenAtExit shows 1 being written
        // when KarTab is current.
        QCOMPARE(w->MainPage->currentWidget(), w->KarTab);
        QCOMPARE(w->Doc->Settings.SkokWstecz, 4);
    }

    void unknownLanguageFallsBackToTheSystem() {
        TUiRig rig;
        // 7000 matches none of the language items.
        QSettings(QStringLiteral("Corvane"), QStringLiteral("Sonaro")).setValue("JezykID", 7000);
        {
            auto w = Start({}, QStringLiteral("pl_PL"));
            // The unknown value falls back to the pl_PL locale, giving 1000, yet PolskiMnu stays
            // unchecked because no valid choice was stored.
            QCOMPARE(w->Doc->LanguageBase, 1000);
            QVERIFY(!w->PolskiMnu->isChecked());
        }
        // This read comes after the window's scope has closed: the stored value has been replaced
        // by the fallback 1000, so settings are written when the window is destroyed.
        QCOMPARE(QSettings(QStringLiteral("Corvane"), QStringLiteral("Sonaro")).value("JezykID").toInt(), 1000);
    }

    void languageChoiceTakesEffectAtNextStart() {
        TUiRig rig;
        {
            auto w = Start();
            // With no stored language, the en_GB run uses base 2000; choosing Dutch stores the
            // choice and says a restart is needed.
            w->NederlaMnu->trigger();
            QVERIFY(w->NederlaMnu->isChecked());
            QCOMPARE(rig.Messages.back().Text,
                     QStringLiteral("To load the new settings, please close and restart Sonaro"));
            QCOMPARE(w->Doc->LanguageBase, 2000);  // this run keeps its texts
        }
        auto w = Start();
        // The second window reads the stored choice and uses the Dutch base, 5000.
        QCOMPARE(w->Doc->LanguageBase, 5000);
        QVERIFY(w->NederlaMnu->isChecked());
    }

    void settingsAreWrittenAtExit() {
        TUiRig rig;
        {
            auto w = Start();
            // The rig's colour dialog answers with this colour the next time one is asked for.
            rig.NextColour = QColor(10, 20, 30);
            w->KolorTlaMnu->trigger();
            w->MainPage->setCurrentWidget(w->KarTab);
            // Page and geometry are changed just before the window is destroyed at the block's
            // end, which is when they are written.
            w->setGeometry(30, 40, 1000, 720);
        }
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
        // The colour is stored as one integer with red in the low byte: 10 + 20·256 + 30·65536 =
        // 1971210.
        QCOMPARE(s.value("KolorTla").toInt(), 10 + 20 * 256 + 30 * 65536);
        QCOMPARE(s.value("EventList").toInt(), 1);
        QCOMPARE(s.value("Width").toInt(), 1000);
        // bCC is stored as a 127-byte array. With no change made, entry 7 is 1 and entry 1 is 0.
        QCOMPARE(s.value("bCC").toByteArray().size(), 127);
        QCOMPARE(s.value("bCC").toByteArray().at(7), char(1));
        QCOMPARE(s.value("bCC").toByteArray().at(1), char(0));
        // A new window reads back the colour and the page written by the previous one.
        auto w = Start();
        QCOMPARE(w->Doc->Settings.KolorTla, 10 + 20 * 256 + 30 * 65536);
        QCOMPARE(w->MainPage->currentWidget(), w->KarTab);
    }

    void maximisedExitKeepsTheNormalBounds() {
        TUiRig rig;
        {
            QSettings s(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
            s.setValue("Width", 900);
            s.setValue("Height", 650);
        }
        {
            auto w = Start();
            // The window is shown first so that showMaximized acts on a visible window;
            // QTRY_VERIFY waits for the window system to report the maximised state.
            w->show();
            w->showMaximized();
            QTRY_VERIFY(w->isMaximized());
        }
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
        // A maximised exit stores Stan as 2, while Width and Height keep the stored 900x650 and
        // not the screen-sized bounds.
        QCOMPARE(s.value("Stan").toInt(), 2);
        QCOMPARE(s.value("Width").toInt(), 900);
        QCOMPARE(s.value("Height").toInt(), 650);
    }

    void songOnTheCommandLineIsShown() {
        TUiRig rig;
        const QString path = rig.WriteFile("small.mid", SmallSong());
        auto w = Start({path});
        // The title is "Sonaro : " plus the file's name without its folder.
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : small.mid"));
        QCOMPARE(w->StatusPanels[0]->text(), QStringLiteral("File type: SMF0"));
        QCOMPARE(w->StatusPanels[1]->text(), QStringLiteral("Tracks count: 1"));
        QCOMPARE(w->StatusPanels[2]->text(), QStringLiteral("PPQN: 96"));
        // The fourth panel shows the newest line of the song's log.
        QCOMPARE(w->StatusPanels[3]->text(), QString::fromStdString(w->Doc->Song->Log.back()));
        // SmallSong's ten events plus End of Track give 11 rows, with no channel filter set.
        QCOMPARE(w->EventModel->rowCount(), 11);
        QVERIFY(w->NewSongFlag);
    }

    void styleFileHidesTheKaraokePage() {
        TUiRig rig;
        // A MIDI file followed by a CASM chunk of 16 zero bytes, saved as .sty, is read as a
        // style, and the status bar says SFF.
        const Bytes style = Cat({SmallSong(), Chunk("CASM", Bytes(16, 0))});
        auto w = Start({rig.WriteFile("bossa.sty", style)});
        QCOMPARE(w->StatusPanels[0]->text(), QStringLiteral("File type: SFF"));
        QVERIFY(!w->MainPage->isTabVisible(w->MainPage->indexOf(w->KarTab)));
        // Asking for the karaoke page while it is hidden leaves the event page current.
        w->EventKaraMnu->trigger();
        QCOMPARE(w->MainPage->currentWidget(), w->EvtTab);
        // Opening another song asks whether to save the style, and this queued answer declines.
        rig.Answers = {QMessageBox::No};  // the padded style counts as changed: not saved
        w->OpenRoutine(rig.WriteFile("song.mid", SmallSong()));
        // Once a plain MIDI file is open, the karaoke page is shown again.
        QVERIFY(w->MainPage->isTabVisible(w->MainPage->indexOf(w->KarTab)));
    }

    void eventListShowsEveryColumn() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        // One row per event, listing the expected text of each of the five columns. The spacing
        // inside names such as "Note  On  [C3]" and "Main Volume     [7]" is compared exactly.
        const struct {
            int row;
            const char* texts[5];
        } expected[] = {
            {0, {"0", "001:01:000", "", "Tempo", "120"}},
            {1, {"0", "001:01:000", "", "Time Signature", "4/4"}},
            {2, {"0", "001:01:000", "", "Text", "Hey"}},
            {3, {"0", "001:01:000", "1", "Bank Select MSB [0]", "GM2 [121]"}},
            {4, {"0", "001:01:000", "1", "Program Change", "Acoustic Guitar (steel) [26]"}},
            {5, {"96", "001:02:000", "1", "Note  On  [C3]", "veloc [100]"}},
            {6, {"48", "001:02:048", "1", "Note  Off [C3]", "veloc [0]"}},
            {7, {"0", "001:02:048", "1", "Pitch Bend", "value [0]"}},
            {8, {"0", "001:02:048", "", "Lyric", "La\u2022"}},
            {9, {"384", "002:02:048", "1", "Main Volume     [7]", "value [100]"}},
            {10, {"0", "002:02:048", "", "End of Track", ""}},
        };
        // Each cell of every listed row is compared, so an extra or missing event moves the rows
        // and fails here.
        for (const auto& e : expected)
            for (int c = 0; c < 5; ++c) QCOMPARE(Cell(*w, e.row, c), QString::fromUtf8(e.texts[c]));
        // The channel column's header is text 960 under the English base.
        QCOMPARE(w->EventModel->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), ui::Tx(2000, 960));
    }

    void channelFilterHidesOnlyChannelMessages() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        // The first channel button hides channel 1. Its six events (bank select, program change,
        // note on, note off, pitch bend and volume) drop out: 11 − 6 = 5 rows.
        w->Ch[0]->click();
        QCOMPARE(w->EventModel->rowCount(), 5);  // tempo, meter, text, lyric, end
        // RevBtn turns every channel's state around: channel 1 shows again and the others are
        // hidden. All of SmallSong's channel events are on channel 1, so all 11 rows are back.
        w->RevBtn->click();
        QCOMPARE(w->EventModel->rowCount(), 11);
        QVERIFY(!w->Ch[1]->isChecked());
        // A second reversal returns to the first state, and AllBtn then shows every channel.
        w->RevBtn->click();
        QCOMPARE(w->EventModel->rowCount(), 5);
        w->AllBtn->click();
        QCOMPARE(w->EventModel->rowCount(), 11);
    }

    void findSearchesDownwardsWithoutWrapping() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->TypCmb->setCurrentText(QStringLiteral("Lyric"));
        // The search starts below the selected row, so row 0 is the starting point here.
        w->SelectRow(0);
        w->FindBtn->click();
        // The lyric is row 8 of SmallSong's list, and a hit shows no message.
        QCOMPARE(w->SelectedRow(), 8);
        QVERIFY(rig.Messages.empty());
        w->TypCmb->setCurrentText(QStringLiteral("Tempo"));
        // The only tempo is row 0, above the selection. The search does not wrap, so the selection
        // stays on row 8 and an Info box says nothing was found.
        w->FindBtn->click();
        QCOMPARE(w->SelectedRow(), 8);
        QCOMPARE(rig.Messages.back().Text, QStringLiteral("Event not found."));
        QCOMPARE(rig.Messages.back().Caption, QStringLiteral("Info"));
    }

    void moveButtonsMoveTheSelectedEvent() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        // At 96 PPQN in 4/4, row 5's note on at tick 96 is shown as 001:02:000.
        w->SelectRow(5);  // note on at tick 96
        // Moving down 100 ticks: 96 + 100 = 196 = 2·96 + 4, which is bar 1, beat 3, tick 4. The
        // note on then passes its note off at 144, so its row changes and is looked up again by
        // name.
        w->Dn100Btn->click();
        // It passes its own note off (tick 144) and lands after it.
        const int row = RowWith(*w, QStringLiteral("Note  On  [C3]"));
        QCOMPARE(w->SelectedRow(), row);
        QCOMPARE(Cell(*w, row, 1), QStringLiteral("001:03:004"));
        // One tick back: 195 is shown as 001:03:003, and the selection follows the moved event.
        w->Up1Btn->click();
        QCOMPARE(Cell(*w, w->SelectedRow(), 1), QStringLiteral("001:03:003"));
        // Never before tick 0: the first event stays where it is.
        w->SelectRow(0);
        // Moving up from tick 0 is clamped, so the tempo event keeps row 0 and the selection stays
        // on it.
        w->Up100Btn->click();
        QCOMPARE(w->SelectedRow(), 0);
        QCOMPARE(Cell(*w, 0, 3), QStringLiteral("Tempo"));
    }

    void deleteRefusesNoteOffsAndDeletesNotesWhole() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->SelectRow(6);
        // Row 6 is the note off. The Delete key in the grid is refused with a message, and the row
        // count stays at 11.
        QTest::keyClick(w->EkranGrid, Qt::Key_Delete);
        QCOMPARE(rig.Messages.back().Text, QStringLiteral("You can not delete Note Off event."));
        QCOMPARE(w->EventModel->rowCount(), 11);
        w->SelectRow(5);
        // Deleting the note on removes its note off too: 11 → 9 rows. The selection stays at row
        // 5, which the row below now fills.
        w->UsunPop->trigger();
        QCOMPARE(w->EventModel->rowCount(), 9);
        QCOMPARE(RowWith(*w, QStringLiteral("Note  Off [C3]")), -1);
        QCOMPARE(w->SelectedRow(), 5);
        QVERIFY(w->Doc->Song->IsChanged());
    }

    // A row selected on the list stays selected while the karaoke page shows
    // another song: the list's commands then touch nothing of the new song.
    void listCommandsUnderTheKaraokePageTouchNoOtherSong() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        // The row is selected on the first song. Opening the second song asks nothing, since the
        // first has not been edited.
        w->SelectRow(2);
        w->MainPage->setCurrentWidget(w->KarTab);
        w->OpenRoutine(rig.WriteFile("other.mid", FormatOneSong()));
        const auto before = w->Doc->Song->Events;
        // Each list command is tried with a watcher for any dialog; Pump lets a queued dialog open
        // before Seen is checked. VERIFY2 names the action that failed.
        for (QAction* a : {w->UsunPop, w->EdytujPop, w->WstawPop, w->OfsetPop}) {
            TOnDialog<QDialog> editor([](QDialog&) {});
            a->trigger();
            Pump();
            QVERIFY2(!editor.Seen(), qPrintable(a->objectName()));
        }
        // The move buttons are tried too. The events must be unchanged, and nothing may have been
        // recorded for Undo.
        w->Dn10Btn->click();
        QVERIFY(w->Doc->Song->Events == before);
        QVERIFY(!w->Doc->Editor().History().CanUndo());
    }

    // The list follows changes made elsewhere; the selected event stays
    // selected, so Delete takes what a freshly read list would take.
    void followsChangesMadeElsewhere_data() { AddOutsideChangeRows(); }
    // Each data row from AddOutsideChangeRows names one kind of change. Prepare runs before the
    // selection is made and Make after it, so the change lands while the pitch bend is selected.
    void followsChangesMadeElsewhere() {
        QFETCH(QString, change);
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        TOutsideChange outside(*w->Doc, change, 0, OtherSong(SmallSong()));
        outside.Prepare();
        w->SelectRow(RowWith(*w, QStringLiteral("Pitch Bend")));
        outside.Make();
        // An empty diff means the list matches the one a fresh rebuild would give after the
        // change.
        QCOMPARE(w->DiffFromFreshRead(), QString());
        QCOMPARE(Cell(*w, w->SelectedRow(), 3), QStringLiteral("Pitch Bend"));
        // Rows snapshots the events before the delete, so the delete and its Undo can both be
        // checked against it.
        const auto before = Rows(w->Doc->Song->Events);
        w->UsunPop->trigger();
        const auto deleted = Rows(w->Doc->Song->Events);
        QVERIFY(deleted != before);
        QCOMPARE(w->DiffFromFreshRead(), QString());
        QVERIFY(w->Doc->Undo());
        QCOMPARE(Rows(w->Doc->Song->Events), before);
        // Leaving the list page and coming back must not alter which event a new selection of the
        // same row deletes: the result must equal the first delete.
        w->MainPage->setCurrentWidget(w->KarTab);
        w->MainPage->setCurrentWidget(w->EvtTab);
        w->SelectRow(RowWith(*w, QStringLiteral("Pitch Bend")));
        w->UsunPop->trigger();
        QCOMPARE(Rows(w->Doc->Song->Events), deleted);
    }

    void playbackRefusesListChangesAndValidation() {
        TUiRig rig;
        TFakeDevices* devices = nullptr;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())}, QStringLiteral("en_GB"), &devices);
        ShowWithOutput(*w);
        // The fake devices name their output "Recorder".
        QCOMPARE(QString::fromStdString(w->Doc->Player().OutputName()), QStringLiteral("Recorder"));
        w->PlayImg->click();
        // A nonzero PlayState means the player is running; the Stop button is enabled shortly
        // after, so it is polled as well.
        QTRY_VERIFY(w->Doc->Player().PlayState() != 0);
        QTRY_VERIFY(w->StopBtn->isEnabled());
        // While playing, validation, delete, KorektaGT and opening a file are each refused with
        // their own message, numbered 971, 968, 966 and 958 under the English base, and the song
        // keeps its 11 rows.
        w->WalidatorMnu->trigger();
        QCOMPARE(rig.Messages.back().Text, ui::Tx(2000, 971));
        w->SelectRow(2);
        w->UsunPop->trigger();
        QCOMPARE(rig.Messages.back().Text, ui::Tx(2000, 968));
        w->KorektaGTMnu->trigger();
        QCOMPARE(rig.Messages.back().Text, ui::Tx(2000, 966));
        w->OpenRoutine(rig.WriteFile("other.mid", SmallSong()));
        QCOMPARE(rig.Messages.back().Text, ui::Tx(2000, 958));
        QCOMPARE(w->EventModel->rowCount(), 11);
        w->StopBtn->click();
        QTRY_COMPARE(w->Doc->Player().PlayState(), 0);
        // After the stop, the play button shows again, and validation now runs and adds to the
        // song's log.
        QTRY_VERIFY(w->PlayImg->isVisibleTo(w.get()));
        const std::size_t before = w->Doc->Song->Log.size();
        w->WalidatorMnu->trigger();
        QVERIFY(w->Doc->Song->Log.size() > before);
        QVERIFY(!w->XgStdProgress->isVisible());
        // Moving an event is never refused, but the player lets go of the list first.
        w->PlayImg->click();
        QTRY_VERIFY(w->Doc->Player().PlayState() != 0);
        // rowCount() − 2 is the row just above End of Track.
        const int last = w->EventModel->rowCount() - 2;  // the last event before the end
        w->SelectRow(last);
        const QString at = Cell(*w, last, 1);
        // Moving an event while playing stops the player, so PlayState is 0 at once and the
        // event's position has changed.
        w->Up10Btn->click();
        QCOMPARE(w->Doc->Player().PlayState(), 0);
        QVERIFY(Cell(*w, w->SelectedRow(), 1) != at);
    }

    // The status bar and the title follow the song through tools and Undo.
    void theStatusBarFollowsEveryChange() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        // The lambda reads Ppqn each time it is called, so it always gives the current resolution.
        const auto ppqn = [&] { return QStringLiteral("PPQN: %1").arg(w->Doc->Song->Ppqn); };
        w->WalidatorMnu->trigger();
        QVERIFY(w->Doc->Song->Ppqn != 96);  // validation changes the resolution
        QCOMPARE(w->StatusPanels[2]->text(), ppqn());
        QVERIFY(w->windowTitle().contains(QStringLiteral("small.mid")));
        // The undo label is read before Undo runs; text 994 under the English base frames the name
        // of the step.
        const QString undo = ui::Fmt(ui::Tx(2000, 994), QString::fromStdString(w->Doc->Editor().History().UndoLabel()));
        w->UndoMnu->trigger();
        QCOMPARE(w->StatusPanels[2]->text(), QStringLiteral("PPQN: 96"));
        // The validation's own line would say it is still done.
        QCOMPARE(w->StatusPanels[3]->text(), undo);
        QCOMPARE(QString::fromStdString(w->Doc->Song->Log.back()), undo);
    }

    void undoAndRedoWalkBackAndForthAcrossTools() {
        TUiRig rig;
        const QString path = rig.WriteFile("small.mid", SmallSong());
        auto w = Start({path});
        const TGMidi2& song = *w->Doc->Song;
        QVERIFY(!w->UndoMnu->isEnabled());
        QVERIFY(!w->RedoMnu->isEnabled());
        // states[0] is the song as loaded. Each step then pushes the song's events and its undo
        // name, so names[i−1] is the step that made states[i].
        std::vector<std::vector<TEventTab>> states{song.Events};
        std::vector<QString> names;
        w->TextToLyricMnu->trigger();
        states.push_back(song.Events);
        // StepName of text 928 gives the name under which the text-to-lyric step is recorded.
        names.push_back(ui::StepName(ui::Tx(2000, 928)));
        w->WalidatorMnu->trigger();
        states.push_back(song.Events);
        names.push_back(ui::Tx(2000, 906));
        w->SelectRow(RowWith(*w, QStringLiteral("Note  On  [C3]")));
        w->Up1Btn->click();
        states.push_back(song.Events);
        names.push_back(ui::Tx(2000, 996));
        w->SelectRow(RowWith(*w, QStringLiteral("Pitch Bend")));
        w->UsunPop->trigger();
        states.push_back(song.Events);
        names.push_back(QStringLiteral("Delete"));
        // Each step must have changed the events; otherwise its Undo could not be told apart from
        // the step before.
        for (std::size_t i = 1; i < states.size(); ++i) QVERIFY2(states[i] != states[i - 1], qPrintable(names[i - 1]));

        // Each Undo names the step it takes back and gives the song back as it was.
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            QCOMPARE(w->UndoMnu->text(), ui::Fmt(ui::Tx(2000, 994), names[i - 1]));
            w->UndoMnu->trigger();
            QVERIFY(song.Events == states[i - 1]);
            // No filter is set, so the list has one row per event after each Undo.
            QCOMPARE(w->EventModel->rowCount(), static_cast<int>(song.Events.size()));
        }
        QVERIFY(!w->UndoMnu->isEnabled());
        // Undone back to the loaded state, the song counts as unchanged and only Redo remains,
        // naming the first step.
        QVERIFY(!w->Doc->Song->IsChanged());
        QCOMPARE(w->RedoMnu->text(), ui::Fmt(ui::Tx(2000, 995), names[0]));

        // The desktop keys: Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+Z undoes.
        w->show();
        QApplication::setActiveWindow(w.get());
        // The shortcuts reach the window only once it is active.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // From states[0], Ctrl+Shift+Z redoes to states[1] and Ctrl+Y to states[2], and Ctrl+Z
        // goes back to states[1]. Three Redo triggers then reach the last state: 1 → 4.
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(song.Events == states[1]);
        QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(song.Events == states[2]);
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(song.Events == states[1]);
        w->RedoMnu->trigger();
        w->RedoMnu->trigger();
        w->RedoMnu->trigger();
        QVERIFY(song.Events == states.back());
        QVERIFY(!w->RedoMnu->isEnabled());

        // A tool that changes nothing keeps what could be redone; a change drops it.
        w->UndoMnu->trigger();
        // KorektaGT changes nothing in this song, so Redo stays available; the delete that follows
        // changes the song and drops it.
        w->KorektaGTMnu->trigger();
        QVERIFY(w->RedoMnu->isEnabled());
        w->SelectRow(0);
        w->UsunPop->trigger();
        QVERIFY(!w->RedoMnu->isEnabled());
        // Another song starts a history of its own.
        rig.Answers.push_back(QMessageBox::No);
        // Reopening the same file gives states[0] again and an empty history.
        w->OpenRoutine(path);
        QVERIFY(song.Events == states[0]);
        QVERIFY(!w->UndoMnu->isEnabled());
        QVERIFY(!w->RedoMnu->isEnabled());
    }

    void undoStopsPlaybackFirst() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        ShowWithOutput(*w);
        const std::vector<TEventTab> original = w->Doc->Song->Events;
        w->TextToLyricMnu->trigger();  // runs while playing too; here before it
        w->PlayImg->click();
        QTRY_VERIFY(w->Doc->Player().PlayState() != 0);
        w->UndoMnu->trigger();
        // Undo stops the player before it restores the song, so PlayState is already 0 when Undo
        // returns.
        QCOMPARE(w->Doc->Player().PlayState(), 0);
        QVERIFY(w->Doc->Song->Events == original);
    }

    // The failure is told in the notice bar, not a message box that would take
    // the first click; it is not retried at every activation; the built-in
    // synth is offered and tried on request.
    void anOutputThatFailsIsToldInTheNoticeBarOnce() {
        TUiRig rig;
        // Every call to Open fails with "no sound" and returns no sink; Opens counts the attempts.
        struct Failing : TFakeDevices {
            std::unique_ptr<TMidiSink> Open(int, std::string& error) override {
                ++Opens;
                error = "no sound";
                return nullptr;
            }
            int Opens = 0;
        };
        {
            QSettings stored(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
            // A stored output name makes the window try to open an output when it becomes active.
            stored.setValue(QStringLiteral("midiNameOut"), QStringLiteral("Recorder"));
        }
        auto devices = std::make_unique<Failing>();
        Failing* failing = devices.get();
        T_MainWindow::TOptions o;
        o.ProgramFolder = TUiRig::DataFolder();
        o.Devices = std::move(devices);
        o.SystemLocale = QStringLiteral("de_DE");
        // Built directly rather than through Start, to pass the failing devices; the German locale
        // makes the notice text German.
        T_MainWindow w(std::move(o));
        w.show();
        // Three deactivate and activate cycles, each followed by Pump; Opens stays at 1, so a
        // failed output is not retried on activation.
        for (int i = 0; i < 3; ++i) {
            QApplication::setActiveWindow(nullptr);
            Pump();
            QApplication::setActiveWindow(&w);
            Pump();
        }
        QCOMPARE(failing->Opens, 1);
        QVERIFY(rig.Messages.empty());
        QVERIFY(w.OutputNotice->isVisible());
        QCOMPARE(w.OutputNoticeLbl->text(), QStringLiteral("Der MIDI-Ausgang konnte nicht geöffnet werden: no sound"));
        QVERIFY(w.OutputNoticeSynthBtn->isVisible());
        // The synth button switches the output name to the built-in synth and tries again. Failing
        // refuses that as well, so Opens is 2 and the button hides.
        w.OutputNoticeSynthBtn->click();
        QCOMPARE(w.Doc->Settings.midiNameOut, QString::fromLatin1(kSynthName));
        QCOMPARE(failing->Opens, 2);
        // The synth failed as well: nothing else to offer.
        QVERIFY(w.OutputNotice->isVisible());
        QVERIFY(!w.OutputNoticeSynthBtn->isVisible());
        // The close button hides the notice bar.
        w.OutputNoticeCloseBtn->click();
        QVERIFY(!w.OutputNotice->isVisible());
    }

    // No caption stays in English when another language is chosen, apart from
    // words that are the same in that language.
    void captionsFollowTheLanguage() {
        TUiRig rig;
        // The English captions are collected first, and that window is destroyed before the other
        // languages start.
        auto english = Start({}, QStringLiteral("en_GB"));
        const QSet<QString> en = Captions(*english);
        english.reset();
        // Captions that are spelled the same in the other languages, and so may legitimately
        // appear in them unchanged.
        const QSet<QString> same = {QStringLiteral("OK"), QStringLiteral("Zoom"), QStringLiteral("Stop"),
                                    QStringLiteral("Pause"), QStringLiteral("Karaoke"), QStringLiteral("Super Revoice"),
                                    QStringLiteral("Offset"), QStringLiteral("Instrument"), QStringLiteral("PPQN: "),
                                    QStringLiteral("Multieditor"), QStringLiteral("Help"),
                                    // MIDI message names, as the event list shows them in every language.
                                    QStringLiteral("Note"), QStringLiteral("Pitch Bend"),
                                    QStringLiteral("Control Change"), QStringLiteral("Channel Aftertouch"),
                                    QStringLiteral("Polyphonic Aftertouch")};
        for (const char* locale : {"pl_PL", "de_DE", "nl_NL", "sk_SK"}) {
            // Settings are cleared so that a language stored by the previous run does not override
            // this locale.
            TUiRig::ClearSettings();
            auto w = Start({}, QString::fromLatin1(locale));
            QStringList left;
            for (const QString& t : Captions(*w))
                if (en.contains(t) && !IsLanguageName(t) && !same.contains(t) &&
                    !t.contains(QRegularExpression(QStringLiteral("^[-+0-9 :./]*$"))))
                    left << t;
            // A failure names the locale followed by every caption left in English.
            QVERIFY2(left.isEmpty(),
                     qPrintable(QString::fromLatin1(locale) + QStringLiteral(": ") + left.join(QStringLiteral(" | "))));
        }
    }

    // 1920x1080 at 200 % is 960x540, less a desktop's top bar and the title
    // bar: about 960x470 for the window. At its smallest
    // both pages still show every control whole, in the longest languages.
    void everythingFitsTheSmallestWindow() {
        TUiRig rig;
        for (const char* locale : {"en_GB", "pl_PL", "de_DE"}) {
            TUiRig::ClearSettings();
            auto w = Start({rig.WriteFile("small.mid", SmallSong())}, QString::fromLatin1(locale));
            const QSize least = w->minimumSizeHint();
            // The window's minimum must fit 960x470; a failure prints the minimum size found.
            QVERIFY2(least.width() <= 960 && least.height() <= 470,
                     qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
            w->show();
            // The window is resized to its minimum, and Pump lets the layouts settle before each
            // page is measured.
            w->resize(least);
            for (QWidget* page : {w->EvtTab, w->KarTab}) {
                w->MainPage->setCurrentWidget(page);
                Pump();
                const QStringList hidden = HiddenOnPage(page);
                QVERIFY2(hidden.isEmpty(), qPrintable(QString::fromLatin1(locale) + QStringLiteral(": ") +
                                                      hidden.join(QStringLiteral(", "))));
            }
            // The event column holds a controller's whole name; nothing scrolls sideways.
            const int events = w->EkranGrid->columnWidth(3);
            QVERIFY(events >= w->EkranGrid->fontMetrics().horizontalAdvance(QStringLiteral("Bank Select MSB")));
            int sum = 0;
            for (int c = 0; c < 5; ++c) sum += w->EkranGrid->columnWidth(c);
            QVERIFY(sum <= w->EkranGrid->viewport()->width());
        }
    }

    void ctrlEndGoesToTheLastRowWithoutScrollingSideways() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->show();
        w->EkranGrid->setFocus();
        QTest::keyClick(w->EkranGrid, Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End selects the last row, but the horizontal scroll and the current column stay at
        // 0, so the view does not jump to the last column.
        QCOMPARE(w->SelectedRow(), w->Rows.RowCount() - 1);
        QCOMPARE(w->EkranGrid->horizontalScrollBar()->value(), 0);
        QCOMPARE(w->EkranGrid->currentIndex().column(), 0);
        // Ctrl+Home returns to row 0.
        QTest::keyClick(w->EkranGrid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w->SelectedRow(), 0);
    }

    // Enter, a double click and Insert open the editor of the row's event;
    // what it applies is one step of Edit -> Undo.
    void theListOpensTheEventEditors() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->show();
        const auto& events = w->Doc->Song->Events;
        // Returns the index in Song->Events, not a list row, of the first event with the given
        // code whose byte [2] matches. size() > 2 keeps shorter events out; Rows.RowOfEvent maps
        // the index to a row.
        const auto find = [&](int32_t code, int data1) {
            for (std::size_t i = 0; i < events.size(); ++i)
                if (events[i].Code() == code && events[i].size() > 2 && events[i][2] == data1)
                    return static_cast<int>(i);
            return -1;
        };
        const int volume = find(0xB0, 7);
        w->SelectRow(w->Rows.RowOfEvent(volume));
        {
            TOnDialog<ui::TEditCCDlg> cc([](ui::TEditCCDlg& d) {
                // The handler runs once the dialog is shown. WarBar at −90 must leave 90 in the
                // event's byte [3], as checked after the dialog.
                d.WarBar->setValue(-90);
                d.OkBtn->click();
            });
            // Return in the grid opens the controller editor for the selected row.
            QTest::keyClick(w->EkranGrid, Qt::Key_Return);
            QVERIFY(cc.Seen());
        }
        QCOMPARE(events[static_cast<std::size_t>(volume)][3], 90);
        // The edited event stays selected, and a single Undo brings back its loaded value, 0x64.
        QCOMPARE(w->SelectedRow(), w->Rows.RowOfEvent(volume));
        w->UndoMnu->trigger();
        QCOMPARE(events[static_cast<std::size_t>(volume)][3], 0x64);

        const int bend = find(0xE0, 0);
        {
            // The pitch bend editor is closed without changes; only the double click opening it is
            // checked.
            TOnDialog<ui::TEditPBDlg> pb([](ui::TEditPBDlg&) {});
            w->SelectRow(w->Rows.RowOfEvent(bend));
            // The view's doubleClicked signal is emitted directly on the event-name cell, as a
            // real double click there would do.
            emit w->EkranGrid->doubleClicked(w->EventModel->index(w->Rows.RowOfEvent(bend), 3));
            QVERIFY(pb.Seen());
        }

        const std::size_t before = events.size();
        w->SelectRow(w->Rows.RowOfEvent(bend));
        {
            TOnDialog<ui::TWstawDlg> insert([](ui::TWstawDlg& d) {
                // Button 1 of the insert dialog is Program Change.
                d.EventBtns->button(1)->click();  // Program Change
                d.WstawBtn->click();
            });
            QTest::keyClick(w->EkranGrid, Qt::Key_Insert);
            QVERIFY(insert.Seen());
        }
        QCOMPARE(events.size(), before + 1);
        // RowIndex maps the selected row to an event index. The new program change sits at that
        // index, directly before the pitch bend that was selected.
        const int inserted = w->Rows.RowIndex[static_cast<std::size_t>(w->SelectedRow())];
        QCOMPARE(events[static_cast<std::size_t>(inserted)].Code(), 0xC0);
        QCOMPARE(events[static_cast<std::size_t>(inserted + 1)].Code(), 0xE0);  // before the selected event
    }

    void theMultiEditorOpensOnTheSelectedChannel() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->show();
        QVERIFY(w->MultiEditMnu->isEnabled() && w->MultiEditBtn->isEnabled());
        w->SelectRow(RowWith(*w, QStringLiteral("Pitch Bend")));
        int channel = -1;
        // The channel combo is read while the dialog is open. The pitch bend on channel 1 gives
        // index 0.
        TOnDialog<ui::TMultiEditDlg> multi([&](ui::TMultiEditDlg& d) { channel = d.ChanelCmb->currentIndex(); });
        w->MultiEditMnu->trigger();
        QVERIFY(multi.Seen());
        QCOMPARE(channel, 0);
    }

    void theConsoleAppliesAsOneUndoStep() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->show();
        QVERIFY(w->MikserMnu->isEnabled() && w->MikserBtn->isEnabled());
        const std::vector<TEventTab> before = w->Doc->Song->Events;
        TOnDialog<ui::TKonsolaDlg> console([](ui::TKonsolaDlg& d) {
            // Moving the first strip's bar and applying changes the song; the step is recorded as
            // "Mixing console", and one Undo restores every event.
            d.Strips[0].Bar->setValue(-20);
            d.ZastosujBtn->click();
        });
        w->MikserMnu->trigger();
        QVERIFY(console.Seen());
        QVERIFY(w->Doc->Song->Events != before);
        QCOMPARE(w->UndoMnu->text(), ui::Fmt(ui::Tx(2000, 994), QStringLiteral("Mixing console")));
        w->UndoMnu->trigger();
        QVERIFY(w->Doc->Song->Events == before);
    }

    void theChannelsManagerOpensTheSplitterOnAChannel() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->show();
        QVERIFY(w->MgrSciezekMnu->isEnabled() && w->MgrSciezekBtn->isEnabled());
        int channel = -1;
        TOnDialog<ui::TMgrSciezekDlg> manager([&](ui::TMgrSciezekDlg& d) {
            // The splitter's watcher sits inside the manager's handler because the splitter opens
            // from within the manager's dialog; clicking channel index 0 must open it on channel
            // 0.
            TOnDialog<ui::TSeparatorDlg> splitter([&](ui::TSeparatorDlg& s) { channel = s.Channel; });
            d.ChIClick(0);
            QVERIFY(splitter.Seen());
        });
        w->MgrSciezekMnu->trigger();
        QVERIFY(manager.Seen());
        QCOMPARE(channel, 0);
    }

    void theVocalHarmonyCreatorStartsOnTheRollChannel() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->show();
        QVERIFY(w->VocalMgrMnu->isEnabled());
        // The channel chosen on the karaoke page's roll is where the vocal harmony dialog starts:
        // index 2 there gives index 2 in ChanelVCmb.
        w->Karaoke->ChanelCmb->setCurrentIndex(2);
        int channel = -1;
        TOnDialog<ui::TVocoderDlg> vocoder([&](ui::TVocoderDlg& d) { channel = d.ChanelVCmb->currentIndex(); });
        w->VocalMgrMnu->trigger();
        QVERIFY(vocoder.Seen());
        QCOMPARE(channel, 2);
    }

    void theSetupDialogsOpenFromTheSettingsMenu() {
        TUiRig rig;
        auto w = Start({});
        w->show();
        // Both dialogs are rejected at once; only that each menu item opens its own dialog is
        // checked.
        TOnDialog<ui::TSetWsffDlg> validation([](ui::TSetWsffDlg& d) { d.reject(); });
        w->SetWalidatorMnu->trigger();
        QVERIFY(validation.Seen());
        TOnDialog<ui::TSetRevoiceDlg> revoice([](ui::TSetRevoiceDlg& d) { d.reject(); });
        w->SetSuperRevMnu->trigger();
        QVERIFY(revoice.Seen());
    }

    void songTempoChangesEveryTempo() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->show();
        QVERIFY(w->GlobalTempoMnu->isEnabled());
        TOnDialog<ui::TSongTempoDlg> tempo([](ui::TSongTempoDlg& d) {
            // With the dialog's value set to 30 and OK pressed, the first event, the tempo meta
            // event 0xFF51, is rewritten.
            d.TempoUpDn->setValue(30);
            d.OkBtn->click();
        });
        w->GlobalTempoMnu->trigger();
        QVERIFY(tempo.Seen());
        const TEventTab& t = w->Doc->Song->Events.front();
        QCOMPARE(t.Code(), 0xFF51);
        // Bytes [3..5] are the 24-bit microseconds per quarter: 0x061A80 = 400000, and 60000000 /
        // 400000 = 150.
        QCOMPARE((std::vector<int32_t>{t[3], t[4], t[5]}), (std::vector<int32_t>{0x06, 0x1A, 0x80}));  // 150 bpm
        QVERIFY(w->UndoMnu->isEnabled());
    }

    void listeningSendsTheSelectedEvent() {
        TUiRig rig;
        TFakeDevices* devices = nullptr;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())}, QStringLiteral("en_GB"), &devices);
        w->show();
        QApplication::setActiveWindow(w.get());
        // Last is set once the output has been opened on activation, so it is polled before any
        // event is sent.
        QTRY_VERIFY(devices->Last != nullptr);
        w->SelectRow(5);
        // Space pressed and released plays the selected row's event; Take returns the messages the
        // sink received.
        QTest::keyPress(w->EkranGrid, Qt::Key_Space);
        QTest::keyRelease(w->EkranGrid, Qt::Key_Space);
        const auto sent = devices->Last->Take();
        QVERIFY(sent.size() >= 17);
        // The selected note on is sent first as it stands. Last comes controller 123 with value 0
        // on status 0xBF, channel 16.
        QCOMPARE(sent.front().Bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
        QCOMPARE(sent.back().Bytes, (std::vector<uint8_t>{0xBF, 123, 0}));
    }

    void closeAsksToSaveAChangedSong() {
        TUiRig rig;
        // The song's folder goes away after reading: saving it in place fails.
        QDir(rig.Dir.path()).mkpath(QStringLiteral("songs"));
        const QString path = rig.WriteFile("songs/small.mid", SmallSong());
        auto w = Start({path});
        w->show();
        w->SelectRow(2);
        w->UsunPop->trigger();
        const std::vector<TEventTab> edited = w->Doc->Song->Events;
        QVERIFY(QDir(rig.Dir.filePath(QStringLiteral("songs"))).removeRecursively());
        // Cancel, or Yes with a save that fails: the window and the edits stay.
        rig.Answers = {QMessageBox::Cancel};
        // With Cancel, close() returns false, and the question was asked in a Confirm box.
        QVERIFY(!w->close());
        QCOMPARE(rig.Messages.back().Caption, QStringLiteral("Confirm"));
        QCOMPARE(rig.Messages.back().Text, QStringLiteral("The file was modified, you want to save?"));
        rig.Answers = {QMessageBox::Yes};
        // With Yes and a save that fails, the close is refused and the edits are kept.
        QVERIFY(!w->close());
        QVERIFY(w->Doc->Song->Events == edited);
        QVERIFY(w->Doc->Song->IsChanged());
        // The failed save is said in a box, with the reason, not only in the status bar.
        QCOMPARE(rig.Messages.back().Caption, QStringLiteral("Info"));
        // The Info box names the absolute path with native separators and gives the reason on a
        // second line.
        QCOMPARE(rig.Messages.back().Text, QStringLiteral("The song was not saved to %1.\nThe folder does not exist.")
                                               .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        QCOMPARE(w->StatusPanels[3]->text(), QStringLiteral("no access to the file, file was not saved"));
        // Yes with the folder back: the song is saved where it was read from, and the window closes.
        QDir(rig.Dir.path()).mkpath(QStringLiteral("songs"));
        rig.Answers = {QMessageBox::Yes};
        QVERIFY(w->close());
        QVERIFY(QFile::exists(path));
        QVERIFY(!w->Doc->Song->IsChanged());
    }

    // The lyrics made of a .kar file's text events on opening are no edit:
    // closing the song untouched asks nothing.
    void openingAKaraokeFileLeavesItUnchanged() {
        TUiRig rig;
        // Builds a text meta event (type 0x01) with a one-byte length, which holds only for
        // strings shorter than 128 bytes.
        auto text = [](uint8_t delta, const std::string& s) {
            Bytes e{delta, 0xFF, 0x01, static_cast<uint8_t>(s.size())};
            e.insert(e.end(), s.begin(), s.end());
            return e;
        };
        // The first syllable starts with a backslash; the lyric text read back begins with a
        // carriage return in its place, and the deltas of 75 and 25 ticks separate the syllables.
        const Bytes kar = Smf(1, 2, 96,
                              {Cat({text(0, "\\Ma"), text(75, "ry "), text(25, "had "), kEnd}),
                               Cat({{0x00, 0x90, 60, 100}, {0x83, 0x60, 0x90, 60, 0}, kEnd})});
        auto w = Start({rig.WriteFile("mary.kar", kar)});
        QCOMPARE(QString::fromStdString(w->Doc->Song->LyricText()), QStringLiteral("\rMary had "));
        // Lyrics made on opening do not count as an edit, so closing shows no message: the message
        // count stays the same.
        QVERIFY(!w->SongNeedsSaving());
        const std::size_t shown = rig.Messages.size();
        QVERIFY(w->close());
        QCOMPARE(rig.Messages.size(), shown);
    }

    void openKeepsTheEditsWhenTheirSaveIsCancelled() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->SelectRow(2);
        w->UsunPop->trigger();
        const std::vector<TEventTab> edited = w->Doc->Song->Events;
        // Save as, cancelled: nothing is written and nothing else is opened.
        rig.NextSaveFile.clear();
        QVERIFY(!w->ZapiszJakoMnuClick());
        rig.Answers = {QMessageBox::Yes};
        // The song path is cleared so that Yes to the save question leads to Save As, which is
        // cancelled again; the open is then abandoned and the first song stays.
        w->Doc->SongPath.clear();  // a song never saved: Save asks where
        w->OpenRoutine(rig.WriteFile("two.mid", FormatOneSong()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : small.mid"));
        QVERIFY(w->Doc->Song->Events == edited);
        // The song's history survives the abandoned open.
        QVERIFY(w->UndoMnu->isEnabled());
    }

    void closeWithNoLosesNothingElse() {
        TUiRig rig;
        const QString path = rig.WriteFile("small.mid", SmallSong());
        auto w = Start({path});
        w->show();
        w->SelectRow(2);
        w->UsunPop->trigger();
        rig.Answers = {QMessageBox::No};
        // With No the window closes and the file on disk keeps its loaded size.
        QVERIFY(w->close());
        QCOMPARE(QFileInfo(path).size(), static_cast<qint64>(SmallSong().size()));
    }

    void openAsksToSaveAChangedSong() {
        TUiRig rig;
        const QString first = rig.WriteFile("small.mid", SmallSong());
        const QString second = rig.WriteFile("two.mid", FormatOneSong());
        auto w = Start({first});
        w->SelectRow(2);
        w->UsunPop->trigger();
        rig.Answers = {QMessageBox::Cancel};
        w->OpenRoutine(second);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : small.mid"));
        // With Cancel, the song minus its deleted text stays loaded: 11 − 1 = 10 rows.
        QCOMPARE(w->EventModel->rowCount(), 10);
        rig.Answers = {QMessageBox::Yes};
        w->OpenRoutine(second);
        // Saved in place, without a dialog.
        QVERIFY(QFileInfo(first).size() != static_cast<qint64>(SmallSong().size()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : two.mid"));
        // A format 1 karaoke file has its syllables turned into lyrics at once.
        const int lyric = RowWith(*w, QStringLiteral("Lyric"));
        QVERIFY(lyric >= 0);
        QCOMPARE(Cell(*w, lyric, 4), QStringLiteral("La\u2022a"));
        QCOMPARE(w->StatusPanels[0]->text(), QStringLiteral("File type: SMF1"));
        w->SelectRow(lyric);
        w->UsunPop->trigger();
        // The lyric is deleted and the save declined, so the first file opens as saved earlier.
        rig.Answers = {QMessageBox::No};
        w->OpenRoutine(first);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : small.mid"));
    }

    void unreadableFileKeepsTheSong() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        // A file of only "MThd" and two zero bytes cannot be read. The current song stays loaded,
        // and an Info box names the file.
        const QString bad = rig.WriteFile("bad.mid", {'M', 'T', 'h', 'd', 0, 0});
        w->OpenRoutine(bad);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : small.mid"));
        QCOMPARE(w->EventModel->rowCount(), 11);
        QVERIFY(w->Doc->Song->Loaded);
        QCOMPARE(rig.Messages.back().Caption, QStringLiteral("Info"));
        QVERIFY(rig.Messages.back().Text.contains(QStringLiteral("bad.mid")));
    }

    void damagedFilesNeverReplaceTheSongWithNothing() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        const std::vector<TEventTab> before = w->Doc->Song->Events;
        // The only track is cut inside its last message: the reader keeps no event.
        w->OpenRoutine(rig.WriteFile("cut.mid", Smf(0, 1, 96, {Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3C}})})));
        QVERIFY(w->Doc->Song->Events == before);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : small.mid"));
        QVERIFY(rig.Messages.back().Text.startsWith(ui::Fmt(ui::Tx(2000, 990), QStringLiteral("cut.mid"))));
        QVERIFY(rig.Messages.back().Text.contains(ui::Tx(2000, 115)));
        QVERIFY(!w->Doc->Song->IsChanged());
        // One of two tracks damaged: what was read opens, and the box says what was lost.
        w->OpenRoutine(rig.WriteFile("half.mid", Smf(1, 2, 96,
                                                     {Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3C, 0x00}, kEnd}),
                                                      Cat({{0x00, 0x91, 0x3E, 0x64}, {0x60, 0x91, 0x3E}})})));
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : half.mid"));
        QCOMPARE(w->Doc->Song->Events.size(), std::size_t{3});
        QVERIFY(rig.Messages.back().Text.startsWith(ui::Fmt(ui::Tx(2000, 998), QStringLiteral("half.mid"))));
        QVERIFY(rig.Messages.back().Text.contains(ui::Tx(2000, 115)));
        // A song of nothing but its end asks nothing when another one is opened.
        w->Doc->Edit(QStringLiteral("Delete"), TEditGuard::StopFirst, [](TGMidi2& s) {
            while (s.Events.size() > 1) s.DeleteEvent(0);
        });
        const std::size_t asked = rig.Messages.size();
        w->OpenRoutine(rig.WriteFile("again.mid", SmallSong()));
        QCOMPARE(rig.Messages.size(), asked);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : again.mid"));
    }

    void recentFilesKeepTheNewestEight() {
        TUiRig rig;
        QStringList paths;
        {
            auto w = Start();
            QVERIFY(!w->OstatnieMnu->isEnabled());
            // Nine files are opened; the list keeps eight, newest first: paths[8] at the front and
            // paths[1] last, while paths[0] drops out.
            for (int i = 0; i < 9; ++i) {
                paths << QFileInfo(rig.WriteFile(QStringLiteral("s%1.mid").arg(i), SmallSong())).absoluteFilePath();
                w->OpenRoutine(paths.back());
            }
            QVERIFY(w->WalidatorMnu->isEnabled());  // a song and the shipped dictionary
            QVERIFY(w->ZapiszMnu->isEnabled());
            const QList<QAction*> items = w->OstatnieMnu->actions();
            QCOMPARE(items.size(), 8);
            QCOMPARE(items.front()->data().toString(), paths[8]);
            QCOMPARE(items.back()->data().toString(), paths[1]);
            // Opening an older one moves it to the front, once.
            items.back()->trigger();
            QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : s1.mid"));
            QCOMPARE(w->OstatnieMnu->actions().size(), 8);
            QCOMPARE(w->OstatnieMnu->actions().front()->data().toString(), paths[1]);
        }
        // Kept at exit, offered at the next start.
        auto again = Start();
        QCOMPARE(again->OstatnieMnu->actions().size(), 8);
        QCOMPARE(again->OstatnieMnu->actions().front()->data().toString(), paths[1]);
    }

    void savedSongReadsBackTheSame() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        const auto before = w->Doc->Song->Events;
        // The path has no suffix; saving adds .mid, shows message 120 and retitles the window, and
        // reading the copy back gives the same events.
        rig.NextSaveFile = rig.Dir.filePath("copy");  // the suffix is added
        w->ZapiszJakoMnu->trigger();
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : copy.mid"));
        QCOMPARE(w->StatusPanels[3]->text(), ui::Tx(2000, 120));
        w->OpenRoutine(rig.Dir.filePath("copy.mid"));
        QVERIFY(w->Doc->Song->Events == before);
    }

    void reportGoesToTheDocumentsFolder() {
        TUiRig rig;
        T_MainWindow::TOptions o;
        o.ProgramFolder = TUiRig::DataFolder();
        o.Devices = std::make_unique<TFakeDevices>();
        o.DocumentsFolder = rig.Dir.filePath("docs");
        o.Arguments = {rig.WriteFile("small.mid", SmallSong())};
        T_MainWindow w(std::move(o));
        // A click on the fourth panel writes the song's log to raportSN.txt in the documents
        // folder and asks the rig to open it, one file line per log line.
        QTest::mouseClick(w.StatusPanels[3], Qt::LeftButton);
        const QString report = rig.Dir.filePath("docs/raportSN.txt");
        QCOMPARE(rig.Opened.value(0), report);
        QFile f(report);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), static_cast<int>(w.Doc->Song->Log.size()));
        QCOMPARE(lines.last(), QString::fromStdString(w.Doc->Song->Log.back()));
        f.close();
        w.Doc->Song->AddLog("one more line");
        // A click on the status bar writes the report again, now ending with the new line.
        QTest::mouseClick(w.StatusBar, Qt::LeftButton);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).endsWith(QStringLiteral("one more line\n")));
    }

    void droppedFiles() {
        TUiRig rig;
        auto w = Start({rig.WriteFile("small.mid", SmallSong())});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const auto drop = [&](const QList<QUrl>& urls) {
            QMimeData data;
            data.setUrls(urls);
            // The drop is sent only after an accepted drag enter, as a real drag would require.
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &event);
        };
        const QUrl two = QUrl::fromLocalFile(rig.WriteFile("two.mid", FormatOneSong()));
        // Two files in one drop are refused with a message, and the current song stays.
        drop({two, QUrl::fromLocalFile(rig.Dir.filePath("small.mid"))});
        QCOMPARE(rig.Messages.back().Text, QStringLiteral("You can open only one file!"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : small.mid"));
        drop({two});
        QCOMPARE(w->windowTitle(), QStringLiteral("Sonaro : two.mid"));
    }

    void textExportJoinsSyllablesAsStored() {
        TUiRig rig;
        // Hel, lo, world + CR, then "Bye".
        const Bytes song = Smf(0, 1, 96,
                               {Cat({{0x00, 0xFF, 0x05, 0x03, 'H', 'e', 'l'},
                                     {0x10, 0xFF, 0x05, 0x02, 'l', 'o'},
                                     {0x10, 0xFF, 0x05, 0x06, 'w', 'o', 'r', 'l', 'd', 0x0D},
                                     {0x10, 0xFF, 0x05, 0x03, 'B', 'y', 0xEA},
                                     kEnd})});
        auto w = Start({rig.WriteFile("words.kar", song)});
        rig.NextSaveFile = rig.Dir.filePath("words");
        // The save dialog is offered the song's path without its suffix, and .txt is added.
        // Syllables are joined with nothing between them, and the carriage return ends a line.
        w->SaveTxtMnu->trigger();
        QCOMPARE(rig.LastProposed, rig.Dir.filePath("words"));
        QFile f(rig.Dir.filePath("words.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // 0xEA is "ę" in the default code page.
        QCOMPARE(QString::fromUtf8(f.readAll()), QString::fromUtf8("Helloworld\nByę\n"));
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn, calling
// followsChangesMadeElsewhere once for each row of its data slot.
QTEST_MAIN(TestMainForm)
#include "tst_MainForm.moc"
