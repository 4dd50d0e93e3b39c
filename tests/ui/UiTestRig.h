// What the window tests share: a private settings store and documents folder,
// message boxes and file dialogs answered by the test, and a MIDI output that
// records what it is sent.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MidiSink.h"
#include "PlayerMessages.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::test {

struct TShownMessage {
    QMessageBox::Icon Icon;
    QString Caption;
    QString Text;
};

// Records every message box and answers with the queued buttons (Yes when the
// queue is empty and Yes is offered, else Ok).
class TUiRig {
public:
    TUiRig() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath("config"));
        ClearSettings();
        auto& h = ui::Hooks();
        h.MessageBox = [this](QWidget*, QMessageBox::Icon icon, const QString& caption, const QString& text,
                              QMessageBox::StandardButtons buttons) {
            Messages.push_back({icon, caption, text});
            if (!Answers.empty()) {
                auto a = Answers.front();
                Answers.pop_front();
                return a;
            }
            return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        };
        h.OpenFile = [this](QWidget*, const QString&, const QString& filter, int) {
            LastFilter = filter;
            return NextFile;
        };
        h.SaveFile = [this](QWidget*, const QString& proposed, const QString& filter) {
            LastProposed = proposed;
            LastFilter = filter;
            return NextSaveFile;
        };
        h.PickColor = [this](QWidget*, const QColor&) { return NextColour; };
        h.OpenWithSystem = [this](const QString& path) {
            Opened << path;
            return true;
        };
        h.PlaySound = [this](const QString& name) { Sounds << name; };
    }
    ~TUiRig() { ui::Hooks() = ui::TUiHooks{}; }

    static void ClearSettings() {
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Sonaro"));
        s.clear();
        s.sync();
    }
    QString WriteFile(const QString& name, const std::vector<uint8_t>& bytes) {
        const QString path = Dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
    static std::string DataFolder() { return std::string(SONARO_DATA_DIR) + "/"; }

    QTemporaryDir Dir;
    std::vector<TShownMessage> Messages;
    std::deque<QMessageBox::StandardButton> Answers;
    QString NextFile, NextSaveFile, LastProposed, LastFilter;
    QColor NextColour;
    QStringList Opened, Sounds;
};

// One output that records; the "system" has only it.
class TFakeDevices : public TMidiDevices {
public:
    std::vector<TOutputEntry> List() override { return {{"Recorder", ""}}; }
    std::unique_ptr<TMidiSink> Open(int, std::string&) override {
        auto sink = std::make_unique<TRecordingSink>(nullptr, "Recorder");
        Last = sink.get();
        return sink;
    }
    TRecordingSink* Last = nullptr;
};

// Lets queued notifications and commands run.
inline void Pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

// `bars` bars of 4/4 at 96 ticks a quarter, so slow (16.7 s a quarter) that
// playback stays in the bar it started from: at every bar's start channel 1
// sounds key 60 and channel 2 key 64 for two beats.
inline Bytes SlowBarsSong(int bars = 12) {
    Bytes track = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF};
    for (int b = 0; b < bars; ++b)
        track = Cat({track,
                     Vlq(b == 0 ? 0 : 192),
                     {0x90, 60, 100, 0x00, 0x91, 64, 100},
                     Vlq(192),
                     {0x90, 60, 0, 0x00, 0x91, 64, 0}});
    return Smf(0, 1, 96, {Cat({track, Vlq(192), {0xFF, 0x2F, 0x00}})});
}

// Starts playback of the document's song at `bar` through the player and
// waits until the player reports that bar.
inline bool PlayingFromBar(sonaro::ui::TSongDocument& doc, int bar) {
    doc.Player().Start(bar);
    return QTest::qWaitFor([&] { return doc.Player().PlayState() > 0 && doc.Player().CurrentBar() == bar; });
}

// Posts a notification the way the player does, from outside the windows,
// and lets it reach them.
inline void PlayerNotifies(sonaro::ui::TSongDocument& doc, int code, int32_t param = 0) {
    doc.Player().Inbox().Post({PlayerNotify, code, param});
    Pump();
}

}  // namespace sonaro::test

namespace sonaro::test {

// Acts on the modal dialog of type Dialog that the next command opens, once
// it is up; a dialog of another type, or none within two seconds, is closed
// or left, and Seen() stays false.
template <class Dialog>
class TOnDialog {
public:
    explicit TOnDialog(std::function<void(Dialog&)> act) : state_(std::make_shared<State>()) {
        state_->act = std::move(act);
        Poll(state_, 200);
    }
    ~TOnDialog() { state_->over = true; }
    bool Seen() const { return state_->seen; }

private:
    struct State {
        std::function<void(Dialog&)> act;
        bool seen = false;
        bool over = false;  // the test has moved on: stop looking
    };
    static void Poll(std::shared_ptr<State> state, int triesLeft) {
        QTimer::singleShot(10, [state, triesLeft] {
            if (state->over) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<Dialog*>(modal)) {
                state->seen = true;
                state->act(*d);
                if (d->isVisible()) d->reject();
                return;
            }
            if (modal) {
                if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
                return;
            }
            if (triesLeft > 0) Poll(state, triesLeft - 1);
        });
    }
    std::shared_ptr<State> state_;
};

}  // namespace sonaro::test
