// A random-action soak of the whole program: the main window with real songs
// and small karaoke songs, every window it opens driven at random (menus,
// buttons, sliders, spin and combo boxes, keys, mouse on the painted views),
// Undo and Redo in between. After every action each open window that follows
// the song must equal a fresh read. Any crash or sanitizer report fails the
// run by itself; the seed printed at the start replays the same choices.
//
//   tst_Soak [--seconds N] [--seed N] [--watchdog N] [--verbose]
//   (or SONARO_SOAK_SECONDS / SONARO_SOAK_SEED)
//
// The player only has the recording output; every file the program is asked
// to write goes into a temporary folder.
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "EventListRows.h"
#include "SmfBytes.h"
#include "SongFollower.h"
#include "UiTestRig.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
// Defined only when the build has AddressSanitizer and its interface header; main then registers
// OnDeath as the sanitizer's death callback, and without it only the SIGSEGV and SIGABRT handlers
// print the report.
#define SOAK_HAS_SANITIZER_CALLBACK 1
#endif

using namespace sonaro;
using namespace sonaro::test;
using sonaro::ui::T_MainWindow;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// --- what the run remembers for a report ---

std::mutex gRecentLock;
// Bounded to 60 lines by Note. PrintRecent also reads it from the signal handler, the sanitizer
// callback and the watchdog thread, so every access takes gRecentLock.
std::deque<std::string> gRecent;  // the last actions, oldest first
// Copied from the options in main so that PrintRecent, which has no TSoak to ask, can print the
// seed that replays the run.
uint32_t gSeed = 0;
// Written by the main thread at the start of each Step and read by the watchdog thread, hence
// atomic.
std::atomic<int64_t> gStepStartMs{0};
// Stays false until the first Step and is cleared by Finish, so the watchdog does not count
// start-up or shutdown as a hung action.
std::atomic<bool> gStepRunning{false};
// Every action, one line each as it starts, flushed: the record that stays
// when a sanitizer ends the process without calling back. Removed after a run
// that passed.
std::FILE* gActionLog = nullptr;

// Built on the steady clock, which never goes back, so the watchdog's differences against
// gStepStartMs are not upset by changes of the wall clock.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Flushes at once, because whatever calls this usually ends the process right after: the re-raised
// signal, the sanitizer or _Exit.
void PrintRecent() {
    std::lock_guard<std::mutex> lock(gRecentLock);
    std::fprintf(stderr, "soak: seed %u; the last %zu actions, oldest first:\n", gSeed, gRecent.size());
    for (const std::string& a : gRecent) std::fprintf(stderr, "  %s\n", a.c_str());
    std::fflush(stderr);
}

// Shared by the sanitizer's death callback and the signal handler, so both kinds of death print
// the same report.
void OnDeath() {
    std::fprintf(stderr, "soak: FAILED (crash or sanitizer report)\n");
    PrintRecent();
}

// After the report, the default action is restored and the same signal raised again, so the
// process still dies of that signal, with its usual exit status, instead of returning into the
// code that faulted.
void OnSignal(int sig) {
    OnDeath();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// --- songs ---

// One track body from events at absolute ticks (kept in the given order
// within a tick).
Bytes Track(std::vector<std::pair<uint32_t, Bytes>> events) {
    // Stable, so events at the same tick keep the order they were given in; in KaraokeSong a
    // syllable pushed before its chord at that tick stays first.
    std::stable_sort(events.begin(), events.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    Bytes body;
    uint32_t now = 0;
    for (const auto& [tick, bytes] : events) {
        // The delta is the gap from the previous event; ticks 0, 96, 96 become deltas 0, 96, 0,
        // and the sort above keeps every gap non-negative.
        body = Cat({body, Vlq(tick - now), bytes});
        now = tick;
    }
    // End of Track follows the last event with delta 0.
    return Cat({body, kEnd});
}

// A meta event is FF, its type, the text length as a variable-length quantity, then the text; "La"
// as type 05 gives FF 05 02 'L' 'a'.
Bytes Meta(uint8_t type, const std::string& text) {
    return Cat({{0xFF, type}, Vlq(static_cast<uint32_t>(text.size())), Bytes(text.begin(), text.end())});
}

// A karaoke song of random syllables, one every quarter note with a note of
// the melody under it: format 1 with text events, the "@K" tag and line marks,
// or format 0 with lyric events ending their lines and a chord each bar.
Bytes KaraokeSong(std::mt19937& rng, bool textEvents) {
    static const char* const kSyllables[] = {"La", "la", "do", "re", "mi", "Sun", "ny", "day", "Ka", "ra", "o", "ke"};
    // Between 8 and 47 syllables.
    const int count = 8 + static_cast<int>(rng() % 40);
    std::vector<std::pair<uint32_t, Bytes>> words, notes;
    for (int i = 0; i < count; ++i) {
        // 96 ticks apart, and both Smf calls below declare 96 ticks per quarter, so there is one
        // syllable per quarter note.
        const auto tick = static_cast<uint32_t>(96 * i);
        std::string s = kSyllables[rng() % std::size(kSyllables)];
        // About a third of the syllables start with a space, which begins a new word.
        if (rng() % 3 == 0) s = " " + s;
        // Line marks in text-event songs: a backslash before the syllables at i = 0, 12, 24 and a
        // slash at i = 6, 18, 30, so every line holds six syllables.
        if (textEvents && i % 6 == 0) s = (i % 12 == 0 ? "\\" : "/") + s;
        // In lyric-event songs the syllables at i = 5, 11, 17 end with a carriage return, closing
        // a line of six.
        if (!textEvents && i % 6 == 5) s += '\r';
        // Type 01 is a text event and type 05 a lyric event in Standard MIDI Files.
        words.push_back({tick, Meta(textEvents ? 0x01 : 0x05, s)});
        // On every fourth syllable, i.e. every 384 ticks, which is one bar of the 4/4 meter set in
        // the head; its last three data bytes are random within 0–23, 0–11 and 0–11.
        if (!textEvents && i % 4 == 0)
            words.push_back({tick,
                             {0xFF, 0x7F, 0x07, 0x42, 0x60, 0x08, static_cast<uint8_t>(rng() % 24),
                              static_cast<uint8_t>(rng() % 12), static_cast<uint8_t>(rng() % 12), 0x00}});
        // Melody keys are drawn from 55 to 74 and velocities from 40 to 119.
        const auto key = static_cast<uint8_t>(55 + rng() % 20);
        notes.push_back({tick, {0x90, key, static_cast<uint8_t>(40 + rng() % 80)}});
        // The note off is a note on with velocity 0, 90 ticks later, so each note ends 6 ticks
        // before the next syllable starts.
        notes.push_back({tick + 90, {0x90, key, 0x00}});
    }
    // Tempo and time signature metas, then channel 1 controller and program change messages, the
    // program drawn at random from 0 to 127.
    std::vector<std::pair<uint32_t, Bytes>> head = {{0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
                                                    {0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}},
                                                    {0, {0xB0, 0x00, 0x00}},
                                                    {0, {0xC0, static_cast<uint8_t>(rng() % 128)}},
                                                    {0, {0xB0, 0x07, 0x64}}};
    // Format 1 keeps three tracks (head, words, notes), matching the three declared in the header.
    if (textEvents) {
        head.push_back({0, Meta(0x01, "@KSoak")});
        head.push_back({0, Meta(0x01, "@LENG")});
        return Smf(1, 3, 96, {Track(head), Track(words), Track(notes)});
    }
    // Format 0 merges everything into one track; Track's stable sort puts head before words before
    // notes within each tick.
    head.insert(head.end(), words.begin(), words.end());
    head.insert(head.end(), notes.begin(), notes.end());
    return Smf(0, 1, 96, {Track(head)});
}

// --- the soak ---

struct TOptionsParsed {
    // Defaults, overridden first by the environment and then by the command line in main.
    double Seconds = 60;
    uint32_t Seed = 20261214;
    int WatchdogSeconds = 90;
    bool Verbose = false;
};

class TSoak {
public:
    // Every random choice of the run is drawn from rng_ in turn, so the same seed gives the same
    // sequence of actions as long as the program answers each action the same way.
    TSoak(const TOptionsParsed& o) : options_(o), rng_(o.Seed) {}

    // Returns 2 when the temporary folder can not be set up, 1 after a failed check and 0
    // otherwise; the watchdog ends the process with 3 on its own.
    int Run() {
        if (!Prepare()) return 2;
        start_ = Clock::now();
        // For example 60 seconds gives an end 60000 ms after start_.
        end_ = start_ + std::chrono::milliseconds(static_cast<int64_t>(options_.Seconds * 1000));
        // Queued before exec so that the first Step runs as soon as the event loop starts.
        QTimer::singleShot(0, [this] { Step(); });
        QApplication::exec();
        Finish();
        return failed_ ? 1 : 0;
    }

private:
    // Copies of the program's data files and of the songs, so that nothing
    // the program writes (revoice.ini, saved songs, the report) leaves the
    // temporary folder.
    bool Prepare() {
        const fs::path root = fs::path(rig_.Dir.path().toStdString());
        std::error_code ec;
        // The error_code overload reports a failed copy through ec instead of throwing, so the run
        // can stop with a message.
        fs::copy(SONARO_DATA_DIR, root / "program", fs::copy_options::recursive, ec);
        if (ec) {
            std::fprintf(stderr, "soak: can not copy the data folder: %s\n", ec.message().c_str());
            return false;
        }
        fs::create_directories(root / "songs");
        fs::create_directories(root / "documents");
        fs::create_directories(root / "saved");
        int real = 0;
        // With ec, a missing folder just yields false and the run goes on with the generated
        // songs.
        if (fs::is_directory(kRealSongFolder, ec))
            for (const auto& e : fs::directory_iterator(kRealSongFolder, ec))
                if (e.path().extension() == ".mid") {
                    fs::copy_file(e.path(), root / "songs" / e.path().filename(), ec);
                    songs_ << QString::fromStdString((root / "songs" / e.path().filename()).string());
                    ++real;
                }
        if (real == 0) std::printf("soak: no songs in %s; generated songs only\n", kRealSongFolder);
        // Sorting makes the list's order independent of directory iteration order, so a seed
        // replays the same picks on another machine with the same songs.
        std::sort(songs_.begin(), songs_.end());
        // A separate generator with the same seed, so building the songs draws nothing from rng_
        // and the action choices start from the same place whatever the songs hold.
        std::mt19937 songRng(options_.Seed);
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("songs/karaoke%1.kar").arg(i);
            // Even i gives a format 1 song with text events, odd i a format 0 song with lyric
            // events: karaoke0 and karaoke2 against karaoke1 and karaoke3.
            songs_ << rig_.WriteFile(name, KaraokeSong(songRng, i % 2 == 0));
        }
        // Bad input: a cut file and a file of noise.
        if (real > 0) {
            // The cut file is the first third of the first real song after sorting.
            QFile f(songs_.front());
            f.open(QIODevice::ReadOnly);
            const QByteArray head = f.read(f.size() / 3);
            songs_ << rig_.WriteFile(QStringLiteral("songs/cut.mid"), Bytes(head.begin(), head.end()));
        }
        // 700 random bytes whose first 14 are overwritten by a valid header (8 bytes of tag and
        // length plus 6 of data), so reading passes the header and then meets noise where the
        // tracks should be.
        Bytes noise(700);
        for (auto& b : noise) b = static_cast<uint8_t>(songRng());
        const Bytes header = Header(1, 2, 96);
        std::copy(header.begin(), header.end(), noise.begin());
        songs_ << rig_.WriteFile(QStringLiteral("songs/noise.mid"), noise);
        // The real songs stay at the front of songs_ and PickSong depends on that order.
        realSongs_ = real;
        saveFolder_ = QString::fromStdString((root / "saved").string());

        // The program's own dialogs are replaced by these hooks, so no choice ever waits for a
        // person and each one is logged through Note.
        auto& h = ui::Hooks();
        // While the run is ending, the answer is No when offered and Ok otherwise, with no random
        // draw; before that it is a random one among the offered buttons.
        h.MessageBox = [this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text,
                              QMessageBox::StandardButtons buttons) {
            Note(QStringLiteral("    message \"%1\": %2").arg(caption, text.left(80)));
            if (closing_) return (buttons & QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
            std::vector<QMessageBox::StandardButton> offered;
            for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
                if (buttons & b) offered.push_back(b);
            // When none of Yes, No, Ok or Cancel was offered the answer is Ok.
            if (offered.empty()) return QMessageBox::Ok;
            return offered[Pick(offered.size())];
        };
        // An empty name, as a cancelled dialog gives, 10% of the time; otherwise a song from
        // PickSong.
        h.OpenFile = [this](QWidget*, const QString&, const QString&, int) {
            const QString f = Chance(10) ? QString() : PickSong();
            Note(QStringLiteral("    open file dialog -> %1").arg(f.isEmpty() ? QStringLiteral("(cancel)") : f));
            return f;
        };
        // 85% of the time a name in the saved folder; saves_ cycles through five names, so the
        // third save of a proposed "x.kar" writes saved2.kar and the sixth writes saved0 again; a
        // proposal with no suffix gets "mid".
        h.SaveFile = [this](QWidget*, const QString& proposed, const QString&) {
            QString f;
            if (!Chance(15)) {
                const QString ext = QFileInfo(proposed).suffix();
                f = saveFolder_ + QStringLiteral("/saved%1.%2").arg(saves_++ % 5).arg(ext.isEmpty() ? "mid" : ext);
            }
            Note(QStringLiteral("    save file dialog -> %1").arg(f.isEmpty() ? QStringLiteral("(cancel)") : f));
            return f;
        };
        // 20% of the time an invalid colour, as a cancelled picker gives; otherwise a colour made
        // from one 32-bit draw.
        h.PickColor = [this](QWidget*, const QColor&) {
            return Chance(20) ? QColor() : QColor::fromRgb(static_cast<QRgb>(rng_()));
        };

        // Program data, documents and locale are fixed and private to the run, and the devices are
        // the fake ones, so no real MIDI port is touched.
        T_MainWindow::TOptions o;
        o.ProgramFolder = (root / "program").string() + "/";
        o.Devices = std::make_unique<TFakeDevices>();
        o.DocumentsFolder = QString::fromStdString((root / "documents").string());
        o.SystemLocale = QStringLiteral("en_GB");
        main_ = std::make_unique<T_MainWindow>(std::move(o));
        // A fixed size keeps the random mouse positions on painted views the same between replays.
        main_->resize(1200, 800);
        main_->show();
        // Made active so key clicks sent with QTest reach its focused widgets.
        QApplication::setActiveWindow(main_.get());
        Pump(20);
        std::printf("soak: %d real songs, %d generated songs (karaoke and bad files)\n", real,
                    static_cast<int>(songs_.size()) - real);
        return true;
    }

    // One action on whatever is on top, then the next step is queued; an
    // action that opens a modal dialog returns only when it closes, and the
    // steps in between act on that dialog.
    void Step() {
        // Each Step resets the watchdog's timer; a step counts as hung only if the next Step never
        // begins.
        gStepStartMs = NowMs();
        gStepRunning = true;
        // failed_ may have been set by the check after the previous action; exit(1) ends exec and
        // Run returns 1.
        if (failed_) return QApplication::exit(1);
        // Runs before the next action, i.e. after every action of the previous step has finished.
        CheckFollowers();
        if (failed_) return QApplication::exit(1);
        // Queued before acting: an action that opens a modal dialog runs that dialog's event loop
        // and returns only when it closes, and this queued Step fires inside that loop and acts on
        // the dialog.
        QTimer::singleShot(0, [this] { Step(); });
        // Once time is up, each step closes the top pop-up or dialog; exit(0) comes only when none
        // is left, even though another Step is already queued.
        if (Clock::now() >= end_) {
            if (!CloseTop()) QApplication::exit(0);
            return;
        }
        ++actions_;
        // Pop-up menus take the input over modal dialogs, so they are handled first.
        if (QWidget* popup = QApplication::activePopupWidget()) return ActOnPopup(popup);
        if (QWidget* modal = QApplication::activeModalWidget()) return ActOnDialog(modal);
        ActOnMain();
    }

    // --- the main window ---

    void ActOnMain() {
        T_MainWindow& w = *main_;
        // The very first action always opens a song; after that 3% of steps open another.
        if (!opened_ || Chance(3)) {
            opened_ = true;
            return Act(QStringLiteral("main/open"), QStringLiteral("File -> Open"), [&] { w.OtwrzMnu->trigger(); });
        }
        // Of the rest: 30% menus, 25% event list, 20% karaoke page, 10% other controls, 15% Undo
        // or Redo, half each.
        const int r = Pick(100);
        if (r < 30) return MenuAction();
        if (r < 55) return EventListKey();
        if (r < 75) return KaraokeAction();
        if (r < 85) {
            // Only controls outside MainPage, whose pages EventListKey and KaraokeAction already
            // cover.
            QWidget* c = PickControl(&w, [&](QWidget* x) { return !w.MainPage->isAncestorOf(x); });
            if (c) return ActOnControl(QStringLiteral("main/controls"), c);
            return;
        }
        if (Chance(50))
            return Act(QStringLiteral("main/undo-redo"), QStringLiteral("Edit -> Undo"), [&] { w.UndoMnu->trigger(); });
        Act(QStringLiteral("main/undo-redo"), QStringLiteral("Edit -> Redo"), [&] { w.RedoMnu->trigger(); });
    }

    void MenuAction() {
        std::vector<QAction*> list;
        for (QAction* a : main_->findChildren<QAction*>()) {
            // Skipped: disabled items, separators, items opening a submenu, and actions whose
            // menus belong to another window.
            if (!a->isEnabled() || a->isSeparator() || a->menu() || OwnerWindow(a) != main_.get()) continue;
            const QString n = a->objectName();
            // Quitting ends the run; the manual opens another program.
            if (a == main_->ZamknijMnu || a == main_->InstrukcjaMnu) continue;
            // Actions of the event list's pop-up run through its own keys too.
            if (n.isEmpty() && a->text().isEmpty()) continue;
            list.push_back(a);
        }
        if (list.empty()) return;
        // Pick is never given 0 here: the empty list returned above.
        QAction* a = list[Pick(list.size())];
        Act(QStringLiteral("main/menus"), QStringLiteral("menu %1 \"%2\"").arg(a->objectName(), a->text()),
            [a] { a->trigger(); });
    }

    void EventListKey() {
        T_MainWindow& w = *main_;
        // The event list page is shown first, so the keys reach a visible grid.
        if (w.MainPage->currentWidget() != w.EvtTab) w.MainPage->setCurrentWidget(w.EvtTab);
        static const Qt::Key kKeys[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left,   Qt::Key_Right,
                                        Qt::Key_Return, Qt::Key_Insert,   Qt::Key_Delete, Qt::Key_Space,
                                        Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End};
        const int rows = w.Rows.RowCount();
        // 30% of the time, when there are rows, a row is selected directly instead of a key being
        // pressed.
        if (rows > 0 && Chance(30)) {
            // Half the time a row of a random kind of event, so that every
            // event editor comes up, not only the note editor.
            int row = Pick(static_cast<std::size_t>(rows));
            bool edit = false;
            if (Chance(50)) {
                const auto& kinds = EventKinds();
                const TEventKind& k = kinds[Pick(kinds.size())];
                // Searched from -1 or from the random row; a negative result leaves the random row
                // selected.
                const int found = w.Rows.FindNext(Chance(50) ? -1 : row, k.codeLow, k.codeHigh);
                if (found >= 0) row = found;
                // Enter follows only on half of these searches, so a quarter of the row selections
                // open an editor.
                edit = Chance(50);
            }
            Act(QStringLiteral("main/event list"),
                QStringLiteral("event list: select row %1%2").arg(row).arg(edit ? ", Enter" : ""), [&] {
                    w.SelectRow(row);
                    if (edit) QTest::keyClick(w.EkranGrid, Qt::Key_Return);
                });
            return;
        }
        const Qt::Key key = kKeys[Pick(std::size(kKeys))];
        // Ctrl is added 10% of the time.
        const auto mods = Chance(10) ? Qt::ControlModifier : Qt::NoModifier;
        Act(QStringLiteral("main/event list"), QStringLiteral("event list: key %1%2").arg(KeyName(key), ModName(mods)),
            [&] {
                w.EkranGrid->setFocus();
                QTest::keyClick(w.EkranGrid, key, mods);
            });
    }

    void KaraokeAction() {
        T_MainWindow& w = *main_;
        // Showing the page is an action of its own; its controls are used from the next karaoke
        // pick on.
        if (w.MainPage->currentWidget() != w.KarTab) {
            Act(QStringLiteral("karaoke page"), QStringLiteral("show the karaoke page"),
                [&] { w.MainPage->setCurrentWidget(w.KarTab); });
            return;
        }
        // Only widgets inside the karaoke panel.
        QWidget* c = PickControl(&w, [&](QWidget* x) { return w.Karaoke->isAncestorOf(x); });
        if (c) ActOnControl(QStringLiteral("karaoke page"), c);
    }

    // --- dialogs and pop-up menus ---

    void ActOnDialog(QWidget* d) {
        const QString name = ClassName(d);
        // Counted per dialog widget across steps and reset when a close is tried.
        int& count = visits_[d];
        ++count;
        // Long visits and deep stacks of dialogs end sooner.
        int depth = 0;
        // The number of visible modal windows is the depth of the dialog stack.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->isModal()) ++depth;
        // 40% when three or more modal windows are open, 30% after more than 60 visits to this
        // one, 4% otherwise.
        const int closeChance = depth >= 3 ? 40 : (count > 60 ? 30 : 4);
        if (Chance(closeChance)) {
            count = 0;
            // Half the time by the Escape key, as a person would; otherwise by reject, or close
            // for a widget that is not a QDialog.
            if (Chance(50))
                return Act(name, QStringLiteral("%1: Escape").arg(name), [d] { QTest::keyClick(d, Qt::Key_Escape); });
            return Act(name, QStringLiteral("%1: close").arg(name), [d] {
                if (auto* dialog = qobject_cast<QDialog*>(d))
                    dialog->reject();
                else
                    d->close();
            });
        }
        const int r = Pick(100);
        // 8% of the time one of the dialog's own menu actions; with none, the pick falls through
        // to the checks below.
        if (r < 8) {
            // An action of the dialog (its pop-up menus).
            std::vector<QAction*> list;
            for (QAction* a : d->findChildren<QAction*>())
                if (a->isEnabled() && !a->isSeparator() && !a->menu() && !a->text().isEmpty() && OwnerWindow(a) == d)
                    list.push_back(a);
            if (!list.empty()) {
                QAction* a = list[Pick(list.size())];
                return Act(name, QStringLiteral("%1: action %2 \"%3\"").arg(name, a->objectName(), a->text()),
                           [a] { a->trigger(); });
            }
        }
        // With r below 10 and Undo enabled in the main window, Ctrl+Z is pressed inside the
        // dialog, so undoing while a dialog is open gets exercised.
        if (r < 10 && main_->UndoMnu->isEnabled())
            return Act(name, QStringLiteral("%1: Ctrl+Z").arg(name),
                       [d] { QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier); });
        // Any control of the dialog, the filter keeping everything.
        QWidget* c = PickControl(d, [](QWidget*) { return true; });
        if (c) ActOnControl(name, c);
    }

    void ActOnPopup(QWidget* popup) {
        // A pop-up that is not a QMenu has no actions to pick and is simply closed.
        auto* menu = qobject_cast<QMenu*>(popup);
        std::vector<QAction*> list;
        if (menu)
            for (QAction* a : menu->actions())
                if (a->isEnabled() && !a->isSeparator() && !a->menu()) list.push_back(a);
        // 20% of the time, or with nothing to choose, the pop-up is closed.
        if (list.empty() || Chance(20))
            return Act(QStringLiteral("pop-up menus"), QStringLiteral("pop-up: close"), [popup] { popup->close(); });
        QAction* a = list[Pick(list.size())];
        // menu is non-null here, since the list is filled only from a QMenu; it is closed first so
        // the action runs with no pop-up in front, and any dialog it opens becomes the top.
        Act(QStringLiteral("pop-up menus"), QStringLiteral("pop-up: \"%1\"").arg(a->text()), [menu, a] {
            menu->close();
            a->trigger();
        });
    }

    // At the end: the top pop-up or dialog closes; false when none is left.
    bool CloseTop() {
        QWidget* top = QApplication::activePopupWidget();
        if (!top) top = QApplication::activeModalWidget();
        if (!top) return false;
        // Counted per widget, so a window that ignores gentle closing is handled harder on later
        // steps.
        int& tries = closeTries_[top];
        ++tries;
        Note(QStringLiteral("end: closing %1 (try %2)").arg(ClassName(top)).arg(tries));
        // Tries 1 to 3 reject or close, tries 4 to 6 press Escape, and from the seventh the window
        // is hidden.
        if (tries > 6)
            top->hide();
        else if (tries > 3)
            QTest::keyClick(top, Qt::Key_Escape);
        else if (auto* d = qobject_cast<QDialog*>(top))
            d->reject();
        else
            top->close();
        return true;
    }

    // --- controls ---

    enum class TKind { Button, Slider, Spin, Combo, Line, Text, Items, Tabs, Painted };

    // Returns false for widgets that are not acted on, and otherwise sets kind; the order of tests
    // matters because later classes are checked only for widgets that passed the earlier ones.
    static bool KindOf(QWidget* w, TKind& kind) {
        QWidget* parent = w->parentWidget();
        // Header views are item views too, so they are left out before the item view test below.
        if (qobject_cast<QHeaderView*>(w)) return false;
        if (qobject_cast<QAbstractButton*>(w)) return kind = TKind::Button, true;
        if (qobject_cast<QAbstractSlider*>(w)) {
            // The scroll bars of lists and text boxes move with their keys.
            if (parent && qobject_cast<QAbstractScrollArea*>(parent->parentWidget())) return false;
            return kind = TKind::Slider, true;
        }
        if (qobject_cast<QAbstractSpinBox*>(w)) return kind = TKind::Spin, true;
        if (qobject_cast<QComboBox*>(w)) return kind = TKind::Combo, true;
        if (qobject_cast<QLineEdit*>(w)) {
            // The line edit inside a spin box or combo box is reached through its owner.
            if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) return false;
            return kind = TKind::Line, true;
        }
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            const auto* p = qobject_cast<QPlainTextEdit*>(w);
            const auto* t = qobject_cast<QTextEdit*>(w);
            // Read-only text boxes are skipped, since typing into them changes nothing.
            if ((p && p->isReadOnly()) || (t && t->isReadOnly())) return false;
            return kind = TKind::Text, true;
        }
        if (qobject_cast<QAbstractItemView*>(w)) return kind = TKind::Items, true;
        if (qobject_cast<QTabBar*>(w)) return kind = TKind::Tabs, true;
        // The program's own widgets that are not one of the above: painted
        // views and panels take the mouse, the wheel and keys.
        const char* cls = w->metaObject()->className();
        // A class name without the leading Q marks one of the program's own widgets; the dialog
        // and main window themselves are left out.
        if (cls[0] != 'Q' && !qobject_cast<QDialog*>(w) && !qobject_cast<QMainWindow*>(w))
            return kind = TKind::Painted, true;
        return false;
    }

    template <class Filter>
    QWidget* PickControl(QWidget* window, Filter keep) {
        std::vector<QWidget*> list;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Only widgets of this very window, so controls of a dialog opened from it are not
            // picked here.
            if (w->window() != window || !w->isVisible() || !w->isEnabled() || !keep(w)) continue;
            TKind kind;
            if (!KindOf(w, kind)) continue;
            // Views that take many kinds of input get more of it.
            const int weight = kind == TKind::Painted || kind == TKind::Items ? 3 : 1;
            for (int i = 0; i < weight; ++i) list.push_back(w);
        }
        return list.empty() ? nullptr : list[Pick(list.size())];
    }

    void ActOnControl(const QString& area, QWidget* w) {
        TKind kind;
        // The result is not checked because PickControl only offers widgets that have a kind.
        KindOf(w, kind);
        const QString who = QStringLiteral("%1 %2").arg(ClassName(w->window()), Describe(w));
        // A key on any control, now and then.
        if (Chance(12)) {
            static const Qt::Key kKeys[] = {Qt::Key_Left,      Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                            Qt::Key_Return,    Qt::Key_Space, Qt::Key_Delete, Qt::Key_Insert,
                                            Qt::Key_Backspace, Qt::Key_Tab,   Qt::Key_PageUp, Qt::Key_PageDown,
                                            Qt::Key_Home,      Qt::Key_End,   Qt::Key_Plus,   Qt::Key_Minus,
                                            Qt::Key_1,         Qt::Key_A,     Qt::Key_Escape};
            const Qt::Key key = kKeys[Pick(std::size(kKeys))];
            // Ctrl 15% of the time, Shift 10% of the rest (8.5% in all), otherwise none.
            const Qt::KeyboardModifiers mods = Chance(15)   ? Qt::ControlModifier
                                               : Chance(10) ? Qt::ShiftModifier
                                                            : Qt::NoModifier;
            return Act(area, QStringLiteral("%1: key %2%3").arg(who, KeyName(key), ModName(mods)), [w, key, mods] {
                w->setFocus();
                QTest::keyClick(w, key, mods);
            });
        }
        switch (kind) {
            case TKind::Button: {
                auto* b = static_cast<QAbstractButton*>(w);
                return Act(area, QStringLiteral("%1: click").arg(who), [b] { b->click(); });
            }
            case TKind::Slider: {
                auto* s = static_cast<QAbstractSlider*>(w);
                // Drawn before the step choice, so rng_ advances the same whichever branch
                // follows.
                const int v = RandomIn(s->minimum(), s->maximum());
                if (Chance(30)) {
                    // 1 + Pick(6) covers Qt's actions 1 to 6: single step and page step up and
                    // down, and the jumps to minimum and maximum.
                    const auto step = static_cast<QAbstractSlider::SliderAction>(1 + Pick(6));
                    return Act(area, QStringLiteral("%1: step %2").arg(who).arg(step),
                               [s, step] { s->triggerAction(step); });
                }
                return Act(area, QStringLiteral("%1: value %2").arg(who).arg(v), [s, v] { s->setValue(v); });
            }
            case TKind::Spin: {
                // 60% of the time an integer spin box gets a random value within its range.
                if (auto* s = qobject_cast<QSpinBox*>(w); s && Chance(60)) {
                    const int v = RandomIn(s->minimum(), s->maximum());
                    return Act(area, QStringLiteral("%1: value %2").arg(who).arg(v), [s, v] { s->setValue(v); });
                }
                if (auto* s = qobject_cast<QDoubleSpinBox*>(w); s && Chance(60)) {
                    // One of 1001 evenly spaced values including both ends; a range 0 to 10 gives
                    // steps of 0.01.
                    const double v = s->minimum() + (s->maximum() - s->minimum()) * Pick(1001) / 1000.0;
                    return Act(area, QStringLiteral("%1: value %2").arg(who).arg(v), [s, v] { s->setValue(v); });
                }
                auto* s = static_cast<QAbstractSpinBox*>(w);
                // From -10 to 10, so zero steps is possible too.
                const int steps = RandomIn(-10, 10);
                return Act(area, QStringLiteral("%1: step by %2").arg(who).arg(steps), [s, steps] {
                    s->stepBy(steps);
                    // stepBy alone does not emit editingFinished, so it is emitted here for the
                    // handlers that act when an edit ends.
                    emit s->editingFinished();
                });
            }
            case TKind::Combo: {
                auto* c = static_cast<QComboBox*>(w);
                // An empty box yields no action and no count.
                if (c->count() == 0) return;
                const int i = Pick(static_cast<std::size_t>(c->count()));
                return Act(area, QStringLiteral("%1: item %2 \"%3\"").arg(who).arg(i).arg(c->itemText(i)), [c, i] {
                    // As a person's choice: the box changes and says it was chosen.
                    c->setCurrentIndex(i);
                    // setCurrentIndex alone emits only the change signals; activated and
                    // textActivated are what Qt emits for a person's choice, so both are emitted
                    // here to reach handlers connected to either.
                    emit c->activated(i);
                    emit c->textActivated(c->itemText(i));
                });
            }
            case TKind::Line: {
                auto* e = static_cast<QLineEdit*>(w);
                // One line with no line breaks.
                const QString text = RandomText(false);
                return Act(area, QStringLiteral("%1: type \"%2\"").arg(who, text), [e, text] {
                    e->setFocus();
                    // Selecting all makes the typed text replace the old one, and Return then
                    // commits it.
                    e->selectAll();
                    TypeText(e, text);
                    QTest::keyClick(e, Qt::Key_Return);
                });
            }
            case TKind::Text: {
                const QString text = RandomText(true);
                return Act(area, QStringLiteral("%1: type \"%2\"").arg(who, text), [w, text] {
                    w->setFocus();
                    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->insertPlainText(text);
                    if (auto* t = qobject_cast<QTextEdit*>(w)) t->insertPlainText(text);
                });
            }
            case TKind::Items: {
                auto* v = static_cast<QAbstractItemView*>(w);
                QAbstractItemModel* m = v->model();
                // An empty model yields no action.
                if (!m || m->rowCount() == 0 || m->columnCount() == 0) return;
                const int row = Pick(static_cast<std::size_t>(m->rowCount()));
                const int col = Pick(static_cast<std::size_t>(m->columnCount()));
                const QModelIndex index = m->index(row, col);
                if (Chance(30)) {
                    return Act(area, QStringLiteral("%1: double-click row %2 column %3").arg(who).arg(row).arg(col),
                               [v, index] {
                                   // Scrolled first so that visualRect lies inside the viewport
                                   // and the click lands on the chosen cell.
                                   v->scrollTo(index);
                                   const QPoint p = v->visualRect(index).center();
                                   // Item views take the mouse on their viewport, not on the view
                                   // widget.
                                   QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, p);
                               });
                }
                return Act(area, QStringLiteral("%1: row %2 column %3").arg(who).arg(row).arg(col), [v, index] {
                    v->scrollTo(index);
                    const QPoint p = v->visualRect(index).center();
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, p);
                });
            }
            case TKind::Tabs: {
                auto* t = static_cast<QTabBar*>(w);
                if (t->count() == 0) return;
                const int i = Pick(static_cast<std::size_t>(t->count()));
                return Act(area, QStringLiteral("%1: tab %2").arg(who).arg(i), [t, i] { t->setCurrentIndex(i); });
            }
            case TKind::Painted:
                return MouseOn(area, who, w);
        }
    }

    // A click, a drag, a double click, a right click or a wheel turn at
    // random places of a painted view.
    void MouseOn(const QString& area, const QString& who, QWidget* w) {
        // Max(1, …) keeps Pick from getting 0 on a widget of no size; the point is then 0.
        const QPoint a(Pick(static_cast<std::size_t>(std::max(1, w->width()))),
                       Pick(static_cast<std::size_t>(std::max(1, w->height()))));
        // B stays within 20 px of a's height, clamped to the widget; for height 100, a.y 95 and
        // +15 gives 110, clamped to 99.
        const QPoint b(Pick(static_cast<std::size_t>(std::max(1, w->width()))),
                       std::clamp(a.y() + RandomIn(-20, 20), 0, std::max(0, w->height() - 1)));
        const Qt::KeyboardModifiers mods = Chance(15)   ? Qt::ControlModifier
                                           : Chance(10) ? Qt::ShiftModifier
                                                        : Qt::NoModifier;
        // 35% click, 25% drag, 10% each for double click, right click and wheel, and the last 10%
        // a key.
        const int r = Pick(100);
        const auto at = [](QPoint p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); };
        if (r < 35)
            return Act(area, QStringLiteral("%1: click %2%3").arg(who, at(a), ModName(mods)),
                       [w, a, mods] { QTest::mouseClick(w, Qt::LeftButton, mods, a); });
        if (r < 60)
            return Act(area, QStringLiteral("%1: drag %2 -> %3%4").arg(who, at(a), at(b), ModName(mods)),
                       [w, a, b, mods] {
                           QTest::mousePress(w, Qt::LeftButton, mods, a);
                           // A move to the midpoint first, so drag handlers see a move in between
                           // and not only the end point.
                           QTest::mouseMove(w, (a + b) / 2);
                           QTest::mouseMove(w, b);
                           QTest::mouseRelease(w, Qt::LeftButton, mods, b);
                       });
        if (r < 70)
            return Act(area, QStringLiteral("%1: double-click %2").arg(who, at(a)),
                       [w, a] { QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, a); });
        if (r < 80)
            return Act(area, QStringLiteral("%1: right click %2").arg(who, at(a)),
                       [w, a] { QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, a); });
        if (r < 90) {
            // 120 is one notch of the wheel in Qt's angle delta, here either up or down.
            const int delta = Chance(50) ? 120 : -120;
            return Act(area, QStringLiteral("%1: wheel %2 at %3%4").arg(who).arg(delta).arg(at(a), ModName(mods)),
                       [w, a, delta, mods] {
                           // Angle delta (0, delta) with no pixel delta and no buttons held, sent
                           // straight to the widget.
                           QWheelEvent e(QPointF(a), QPointF(w->mapToGlobal(a)), QPoint(), QPoint(0, delta),
                                         Qt::NoButton, mods, Qt::NoScrollPhase, false);
                           QApplication::sendEvent(w, &e);
                       });
        }
        static const Qt::Key kKeys[] = {Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                        Qt::Key_Return, Qt::Key_Space, Qt::Key_Delete, Qt::Key_Insert,
                                        Qt::Key_Home,   Qt::Key_End,   Qt::Key_Plus,   Qt::Key_Minus};
        const Qt::Key key = kKeys[Pick(std::size(kKeys))];
        Act(area, QStringLiteral("%1: key %2%3").arg(who, KeyName(key), ModName(mods)), [w, key, mods] {
            w->setFocus();
            QTest::keyClick(w, key, mods);
        });
    }

    // --- the check after each action ---

    void CheckFollowers() {
        // All widgets, dialogs included; dynamic_cast keeps those that also derive from
        // TSongFollower, and the first difference found ends the check.
        for (QWidget* w : QApplication::allWidgets()) {
            if (!w->isVisible()) continue;
            const auto* f = dynamic_cast<const ui::TSongFollower*>(w);
            if (!f) continue;
            const QString diff = f->DiffFromFreshRead();
            if (diff.isEmpty()) continue;
            std::fprintf(stderr, "soak: FAILED: %s differs from a fresh read of the song: %s\n",
                         qPrintable(ClassName(w)), qPrintable(diff));
            PrintRecent();
            // Acted on at the start of the next Step, which leaves the event loop with 1.
            failed_ = true;
            return;
        }
    }

    // --- bookkeeping ---

    template <class F>
    void Act(const QString& area, const QString& what, F&& action) {
        // Counted per area for the summary Finish prints.
        ++perArea_[area];
        // Numbered by actions_, so the line matches the step in the report and in the action log.
        const QString line = QStringLiteral("#%1 %2").arg(actions_).arg(what);
        // Logged before the action runs, so the line of the action that crashes is already in the
        // flushed log file.
        Note(line);
        if (options_.Verbose) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        }
        // Runs now; if it opens a modal dialog, the queued Steps run inside it before this
        // returns.
        action();
    }

    // Also called from the dialog hooks during an action, so their answers appear under the action
    // that caused them.
    void Note(const QString& line) {
        std::lock_guard<std::mutex> lock(gRecentLock);
        gRecent.push_back(line.toStdString());
        if (gActionLog) {
            std::fprintf(gActionLog, "%s\n", gRecent.back().c_str());
            std::fflush(gActionLog);
        }
        while (gRecent.size() > 60) gRecent.pop_front();
    }

    void Finish() {
        // Cleared first so the watchdog does not count closing the window as a hang.
        gStepRunning = false;
        // The message box hook then stops drawing random answers.
        closing_ = true;
        if (main_) {
            main_->close();
            // Destroyed here, before the counts are printed.
            main_.reset();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        std::printf("soak: %lld actions in %.0f s, seed %u%s\n", static_cast<long long>(actions_), seconds,
                    options_.Seed, failed_ ? " (FAILED)" : "");
        // The map orders the areas by name.
        for (const auto& [area, n] : perArea_) std::printf("  %8d  %s\n", n, qPrintable(area));
        std::fflush(stdout);
    }

    QString PickSong() {
        // The karaoke songs and the bad files come up as often as the real ones.
        const int generated = static_cast<int>(songs_.size()) - realSongs_;
        // 60% of the time a real song when there are any, otherwise one of the generated ones.
        if (realSongs_ > 0 && Chance(60)) return songs_[Pick(realSongs_)];
        // There are always at least five generated files (four karaoke songs and the noise file),
        // so Pick never gets 0 here.
        return songs_[realSongs_ + Pick(generated)];
    }

    QString RandomText(bool lines) {
        // Pieces that look like times, numbers, hex bytes, note and chord names, plus non-ASCII
        // letters and a bare space.
        static const char* const kPieces[] = {"la", "La-la", "do re",  "mi/fa", "001-01", "002-03", "12",
                                              "-5", "0",     "127",    "x",     "A#",     "Cm7",    "é",
                                              " ",  "ź",     "999-99", "7F",    "F0 7E"};
        QString t;
        // One to four pieces.
        const int n = 1 + Pick(4);
        for (int i = 0; i < n; ++i) {
            t += QString::fromUtf8(kPieces[Pick(std::size(kPieces))]);
            // In multi-line text, a line break after a piece 30% of the time.
            if (lines && Chance(30)) t += QLatin1Char('\n');
        }
        return t;
    }

    // The window an action belongs to: its menus climbed up to their owner.
    static QWidget* OwnerWindow(QAction* a) {
        // Climbs through nested menus to the first widget that is not a menu; an action with no
        // widget parent gives null, which matches no window and is never picked.
        auto* p = qobject_cast<QWidget*>(a->parent());
        while (auto* m = qobject_cast<QMenu*>(p)) p = m->parentWidget();
        return p ? p->window() : nullptr;
    }
    static QString ClassName(const QWidget* w) {
        QString n = QString::fromLatin1(w->metaObject()->className());
        // Drops the namespace, so "sonaro::ui::T_Form" becomes "T_Form".
        const int colon = n.lastIndexOf(QLatin1Char(':'));
        return colon >= 0 ? n.mid(colon + 1) : n;
    }
    static QString Describe(QWidget* w) {
        QString n = w->objectName();
        // Falls back to the class name when the widget has no object name.
        if (n.isEmpty()) n = ClassName(w);
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
            n += QStringLiteral(" \"%1\"").arg(b->text());
        return n;
    }
    // Keys for each character; those outside ASCII arrive as text alone, as an
    // input method gives them.
    static void TypeText(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            // ASCII characters go through QTest as key clicks.
            if (c.unicode() < 0x80) {
                QTest::keyClick(w, c.toLatin1());
                continue;
            }
            // Key code 0 with the character as text only.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
    // For example "Left" or "PgUp", as QKeySequence names them.
    static QString KeyName(Qt::Key key) { return QKeySequence(key).toString(); }
    static QString ModName(Qt::KeyboardModifiers m) {
        // Ctrl wins when both are set, though the callers never set both.
        if (m & Qt::ControlModifier) return QStringLiteral(" +Ctrl");
        if (m & Qt::ShiftModifier) return QStringLiteral(" +Shift");
        return {};
    }

    // Returns 0 for n == 0, so a caller using it as an index must ensure n > 0; otherwise a 32-bit
    // draw of mt19937 modulo n.
    std::size_t Pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }
    int Pick(int n) { return static_cast<int>(Pick(static_cast<std::size_t>(n))); }
    // True for draws 0 to percent − 1, e.g. Chance(30) for 30 of the 100 values.
    bool Chance(int percent) { return Pick(100) < percent; }
    int RandomIn(int lo, int hi) {
        // An empty or inverted range gives lo; otherwise both ends are included, e.g. -10 to 10
        // gives 21 values.
        if (hi <= lo) return lo;
        // The width is computed in 64 bits, where the unsigned subtraction still yields hi − lo
        // for a negative lo, so even a full int range fits.
        return lo + static_cast<int>(rng_() % (static_cast<uint64_t>(hi) - lo + 1));
    }

    TOptionsParsed options_;
    std::mt19937 rng_;
    TUiRig rig_;
    std::unique_ptr<T_MainWindow> main_;
    QStringList songs_;
    // PickSong relies on this split.
    int realSongs_ = 0;  // the first songs_; the generated ones follow
    QString saveFolder_;
    // Counts saves; only its value modulo 5 picks the name.
    int saves_ = 0;
    Clock::time_point start_, end_;
    // False until the first action, which is always File -> Open.
    bool opened_ = false;
    bool failed_ = false;
    // Set by Finish for the message box hook.
    bool closing_ = false;
    // The step number in the log lines and the total in the summary.
    int64_t actions_ = 0;
    std::map<QString, int> perArea_;
    // Keyed by pointer, so a new dialog at a reused address carries on its count.
    std::map<QWidget*, int> visits_;
    std::map<QWidget*, int> closeTries_;
};

// Fails the run when one action takes longer than the limit (a hang).
void StartWatchdog(int seconds) {
    // Checks once a second; a modal dialog's nested loop keeps starting Steps, so only a single
    // action that blocks for the whole limit (90 s by default) trips it.
    std::thread([seconds] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (gStepRunning && NowMs() - gStepStartMs > seconds * 1000LL) {
                std::fprintf(stderr, "soak: FAILED: no action finished within %d s (a hang)\n", seconds);
                PrintRecent();
                // _Exit ends at once without running destructors, since the main thread is stuck
                // and can not be unwound; the status 3 tells a hang from a failed check.
                std::_Exit(3);
            }
        }
    }).detach();
}

}  // namespace

// A report of undefined behaviour comes with its stack.
extern "C" const char* __ubsan_default_options();
// Read by the UndefinedBehaviorSanitizer runtime at start-up, so each report comes with a stack
// trace.
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

int main(int argc, char** argv) {
    TOptionsParsed o;
    // The environment is read first and the command line below overrides it.
    if (const char* s = std::getenv("SONARO_SOAK_SECONDS")) o.Seconds = std::atof(s);
    if (const char* s = std::getenv("SONARO_SOAK_SEED")) o.Seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last falls through to the usage message.
        const bool more = i + 1 < argc;
        if (a == "--seconds" && more)
            o.Seconds = std::atof(argv[++i]);
        else if (a == "--seed" && more)
            o.Seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--watchdog" && more)
            o.WatchdogSeconds = std::atoi(argv[++i]);
        else if (a == "--verbose")
            o.Verbose = true;
        else {
            // Any unknown argument prints the usage and ends with 2, the same code as a failed
            // set-up.
            std::fprintf(stderr, "usage: %s [--seconds N] [--seed N] [--watchdog N] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    gSeed = o.Seed;
    // A sanitizer ends the process without flushing: every line goes out whole.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The name holds the seed and the process id, so runs side by side write to different files,
    // e.g. seed 5 and pid 1234 give sonaro-soak-5-1234.log in the temporary folder.
    const std::string logPath = (fs::temp_directory_path() /
                                 ("sonaro-soak-" + std::to_string(o.Seed) + "-" + std::to_string(::getpid()) + ".log"))
                                    .string();
    // If opening fails gActionLog stays null and Note just skips the file.
    gActionLog = std::fopen(logPath.c_str(), "w");
    std::printf("soak: seed %u, %.0f s (replay: --seed %u); actions logged to %s\n", o.Seed, o.Seconds, o.Seed,
                logPath.c_str());
    std::fflush(stdout);
#ifdef SOAK_HAS_SANITIZER_CALLBACK
    __sanitizer_set_death_callback(OnDeath);
#endif
    // Crashes and aborts, the latter also from failed asserts, print the recent actions before
    // dying.
    std::signal(SIGSEGV, OnSignal);
    std::signal(SIGABRT, OnSignal);

    // Nothing of the user's: a private home and settings folder.
    QTemporaryDir home;
    // Set before QApplication is made, so every settings and data path the program resolves falls
    // inside the temporary home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    // Offscreen unless the caller chose a platform, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    // The offscreen platform says this of every dialog shown.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // Drops only messages containing "propagateSizeHints" and hands everything else on; previous
    // is static so that the lambda, which captures nothing, can reach it.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints"))) previous(type, context, text);
    });
    QApplication app(argc, argv);
    SonaroInitResources();
    // Started before Run, but it stays idle until the first Step sets gStepRunning.
    StartWatchdog(o.WatchdogSeconds);
    TSoak soak(o);
    const int result = soak.Run();
    // On a pass the action log is deleted; on a failure it is kept and its path printed.
    if (gActionLog) {
        std::fclose(gActionLog);
        gActionLog = nullptr;
        if (result == 0)
            std::remove(logPath.c_str());
        else
            std::printf("soak: the actions of this run are in %s\n", logPath.c_str());
    }
    return result;
}
