// The player bridge: the player's notifications decoded into typed signals,
// the position it keeps, and typed commands queued to a real player.
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <memory>

#include "PlayerBridge.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

// One spy on every signal the bridge declares, by name.
std::map<QByteArray, std::unique_ptr<QSignalSpy>> SpyOnAll(const TPlayerBridge& bridge) {
    // Starting at methodOffset skips the signals inherited from QObject, such as destroyed, so
    // only the bridge's own signals are watched. Each spy is stored under its signal's bare name.
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* mo = bridge.metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal) spies[m.name()] = std::make_unique<QSignalSpy>(&bridge, m);
    }
    return spies;
}

// Loads the given song bytes into a document with fake devices. The whole run stops with qFatal if
// they do not load, since every case that uses this fixture needs a song.
struct DocFixture {
    TUiRig rig;
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    explicit DocFixture(const Bytes& song) {
        doc.ApplyLanguage(2000);
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "song.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
        // The output is opened before any command is sent, so Start and the later commands have a
        // device to play to.
        doc.Player().OpenOutput("Recorder");
    }
};

}  // namespace

class TestPlayerBridge : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a notification code and parameter with the one signal it must raise and that
    // signal's arguments. The unknown code 99 must raise none.
    void everyNotificationReachesItsSignal_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("param");
        QTest::addColumn<QByteArray>("signal");  // empty: none
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("started") << int(kNotifyStarted) << 0b101 << QByteArray("Started") << QVariantList{5};
        QTest::newRow("channels") << int(kNotifyChannels) << 0b11 << QByteArray("ChannelsChanged") << QVariantList{3};
        QTest::newRow("activity") << int(kNotifyActivity) << 0x8000 << QByteArray("Activity") << QVariantList{0x8000};
        QTest::newRow("stopped") << int(kNotifyState) << int(kStateStopped) << QByteArray("Stopped") << QVariantList{};
        QTest::newRow("paused") << int(kNotifyState) << int(kStatePaused) << QByteArray("Paused") << QVariantList{};
        QTest::newRow("resumed") << int(kNotifyState) << int(kStateResumed) << QByteArray("Resumed") << QVariantList{};
        QTest::newRow("beat") << int(kNotifyBeat) << 3 << QByteArray("Beat") << QVariantList{3};
        QTest::newRow("beat power") << int(kNotifyBeatPower) << 3 << QByteArray("BeatPower") << QVariantList{3};
        // The position parameter packs the bar in the high 16 bits and the beat in the low ones: 5
        // << 16 | 2 arrives as Restarted(5, 2).
        QTest::newRow("position") << int(kNotifyPosition) << (5 << 16 | 2) << QByteArray("Restarted")
                                  << QVariantList{5, 2};
        QTest::newRow("lyric") << int(kNotifyLyric) << 0 << QByteArray("LyricPlayed") << QVariantList{};
        QTest::newRow("lyric count") << int(kNotifyLyricCount) << 4 << QByteArray("LyricCount") << QVariantList{4};
        QTest::newRow("unknown") << 99 << 1 << QByteArray() << QVariantList{};
    }
    void everyNotificationReachesItsSignal() {
        QFETCH(int, code);
        QFETCH(int, param);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, args);
        TPlayerBridge bridge;
        auto spies = SpyOnAll(bridge);
        QVERIFY(spies.count("Started") && spies.count("Restarted"));
        // Posting only queues the message. The checks that follow show no spy fires until Pump
        // runs.
        QVERIFY(bridge.Inbox().Post({PlayerNotify, code, param}));
        // Queued: nothing reaches the windows inside the poster's call.
        for (const auto& [name, spy] : spies) QCOMPARE(spy->count(), 0);
        Pump();
        for (const auto& [name, spy] : spies) {
            // Position and beat notifications also move the bar counter, so its signal is counted
            // in the next test instead.
            if (name == "PositionChanged") continue;  // the bar counter, below
            QCOMPARE(spy->count(), name == signal ? 1 : 0);
        }
        // The unknown-code row ends here, having shown that no signal fired.
        if (signal.isEmpty()) return;
        const QList<QVariant> got = spies[signal]->front();
        QCOMPARE(got.size(), args.size());
        // Arguments are compared as 64-bit integers so an unsigned argument such as Started's mask
        // matches the plain int in the row.
        for (qsizetype i = 0; i < args.size(); ++i) QCOMPARE(got[i].toLongLong(), args[i].toLongLong());
    }

    // The bar counter: a restart sets it, beats move it by the meter, a stop
    // returns it to 1; AskBar answers with it for the window named.
    void thePositionFollowsTheNotifications() {
        TPlayerBridge bridge;
        QSignalSpy moved(&bridge, &TPlayerBridge::PositionChanged);
        QSignalSpy answered(&bridge, &TPlayerBridge::BarAnswered);
        const auto post = [&](int code, int param) {
            bridge.Inbox().Post({PlayerNotify, code, param});
            Pump();
            return std::pair{bridge.CurrentBar(), bridge.CurrentBeat()};
        };
        // Trace: the position sets bar 5, beat 4. A beat whose parameter is 4 (the beats per bar)
        // then wraps to bar 6, beat 1. A beat with meter 3 only advances to beat 2.
        QCOMPARE(post(kNotifyPosition, 5 << 16 | 4), (std::pair{5, 4}));
        QCOMPARE(post(kNotifyBeat, 4), (std::pair{6, 1}));
        QCOMPARE(post(kNotifyBeat, 3), (std::pair{6, 2}));
        // One PositionChanged for each of the three notifications.
        QCOMPARE(moved.count(), 3);
        // AskBar answers at once, with no Pump, naming the asking object and the current bar 6.
        bridge.AskBar(this);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.front().at(0).value<const QObject*>(), static_cast<const QObject*>(this));
        QCOMPARE(answered.front().at(1).toInt(), 6);
        // A stop resets the counter to bar 1, beat 1, and so does Started after a position had set
        // bar 9.
        QCOMPARE(post(kNotifyState, kStateStopped), (std::pair{1, 1}));
        QCOMPARE(post(kNotifyPosition, 9 << 16 | 1), (std::pair{9, 1}));
        QCOMPARE(post(kNotifyStarted, 1), (std::pair{1, 1}));
    }

    // Typed commands reach the player after the caller returns, and the
    // player's answers come back as signals.
    void commandsAreQueuedToThePlayer() {
        DocFixture f(SlowBarsSong());
        TPlayerBridge& player = f.doc.Player();
        QSignalSpy started(&player, &TPlayerBridge::Started);
        QSignalSpy restarted(&player, &TPlayerBridge::Restarted);
        // The command is queued, so the play state is still 0 right after the call. Start's second
        // argument 1 shows up in Started as mask bit 1, that is 2.
        player.Start(4, 1);
        QCOMPARE(player.PlayState(), 0);
        QTRY_COMPARE(restarted.count(), 1);
        QCOMPARE(started.front().front().toUInt(), 1u << 1);
        QCOMPARE(restarted.front().at(0).toInt(), 4);
        QCOMPARE(player.CurrentBar(), 4);

        QSignalSpy channels(&player, &TPlayerBridge::ChannelsChanged);
        // Turning channel 0 on adds bit 0 to the mask that Start set, giving 0b11.
        player.SetChannel(0, true);
        QTRY_COMPARE(channels.count(), 1);
        QCOMPARE(channels.front().front().toUInt(), 0b11u);
        QCOMPARE(player.ChannelMask(), 0b11u);

        QSignalSpy paused(&player, &TPlayerBridge::Paused), resumed(&player, &TPlayerBridge::Resumed);
        player.Pause();
        QTRY_COMPARE(paused.count(), 1);
        // While paused the play state reads -1, against 0 when stopped.
        QCOMPARE(player.PlayState(), -1);
        player.Resume();
        QTRY_COMPARE(resumed.count(), 1);

        // A jump is reported as a second Restarted, carrying the new bar 2.
        player.Jump(2);
        QTRY_COMPARE(restarted.count(), 2);
        QCOMPARE(restarted.back().at(0).toInt(), 2);

        QSignalSpy stopped(&player, &TPlayerBridge::Stopped);
        player.Stop();
        QTRY_COMPARE(stopped.count(), 1);
        QCOMPARE(player.PlayState(), 0);
        // Stopping returns the bar counter to 1, as the notification test showed.
        QCOMPARE(player.CurrentBar(), 1);
    }

    // At the end of the song the player asks itself to stop; the bridge
    // carries that request back to it on the main thread.
    void theSongsEndStopsPlayback() {
        // Two quarter notes at 120 beats a minute.
        DocFixture f(
            Smf(0, 1, 96, {Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3C, 0x00}, {0x60, 0xFF, 0x2F, 0x00}})}));
        // Both notes end by tick 192 with the end of track. Stopped must arrive with no Stop call,
        // from the player's own request.
        QSignalSpy stopped(&f.doc.Player(), &TPlayerBridge::Stopped);
        f.doc.Player().Start(1);
        QTRY_COMPARE(stopped.count(), 1);
        QCOMPARE(f.doc.Player().PlayState(), 0);
    }
};

// Builds a main that runs each private slot, feeding each _data function's rows to its namesake
// one row at a time.
QTEST_MAIN(TestPlayerBridge)
#include "tst_PlayerBridge.moc"
