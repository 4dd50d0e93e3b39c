// The windows on a small screen: 1280x800 at 200 % gives 640x400 logical
// pixels. At their default size the multi-editor and the velocity/pitch
// editor fit on it, and their fields and buttons are all in sight, none cut
// or scrolled away (only the painted view may scroll).
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "EditVelocFrm.h"
#include "MultiEditFrm.h"
#include "SmfBytes.h"
#include "SongDocument.h"
#include "UiTestRig.h"

using namespace sonaro;
using namespace sonaro::test;
using namespace sonaro::ui;

namespace {

constexpr QSize kScreen(640, 400);

Bytes SmallSong() {
    return Smf(0, 1, 96,
               {Cat({{0x00, 0x90, 0x3C, 0x64},
                     {0x60, 0x90, 0x3C, 0x00},
                     {0x00, 0x90, 0x40, 0x50},
                     {0x60, 0x90, 0x40, 0x00},
                     kEnd})});
}

struct Fixture {
    TUiRig rig;
    TSongDocument doc{TUiRig::DataFolder(), std::make_unique<TFakeDevices>()};
    Fixture() {
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        const Bytes song = SmallSong();
        doc.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(song.data(), song.size(), "small.mid"); });
        if (!doc.SongLoaded()) qFatal("the test song did not load");
    }
};

// Every named control is shown whole inside the window: not hidden, not cut
// by the window's edge, not clipped by a scroll area.
void AllInSight(QWidget* window, const QStringList& names) {
    QVERIFY(window->frameGeometry().width() <= kScreen.width());
    QVERIFY(window->frameGeometry().height() <= kScreen.height());
    for (const QString& name : names) {
        const auto found = window->findChildren<QWidget*>(name);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        for (QWidget* w : found) {
            if (w->isHidden()) continue;  // one of two that take turns (Play / Pause)
            QVERIFY2(w->isVisible(), qPrintable(name));
            const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
            QVERIFY2(window->rect().contains(at), qPrintable(name));
            QVERIFY2(w->visibleRegion().boundingRect() == w->rect(), qPrintable(name));
        }
    }
}

}  // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT
private slots:
    void theScreenIsSmall() { QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kScreen); }

    void theMultiEditorFits() {
        Fixture f;
        TMultiEditDlg dlg(&f.doc);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::qWait(20);
        AllInSight(&dlg, {"KopiujBtn", "GaTimeBtn", "TranspBtn",    "UsunBtn",   "QuanTBtn",  "KopZakBtn",
                          "WytZakBtn", "VelBtn",    "AutoChordBtn", "SongPos",   "OdTaktMsk", "DoTaktMsk",
                          "PlayImg",   "StopBtn",   "SlowBtn",      "FastBtn",   "JumpBtn",   "TaktEdit",
                          "PlayBtn",   "PlayChImg", "CofnijBtn",    "ZamknijBtn"});
    }

    void theVelocityEditorFits() {
        Fixture f;
        TEditVelocDlg dlg(&f.doc);
        dlg.Channel = 0;
        dlg.MSB = dlg.LSB = dlg.Program = 0;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::qWait(20);
        AllInSight(&dlg,
                   {"MicroChck", "DrList", "TransUpDo", "MinBar", "MaxBar", "WarstwyBox", "PowiazChck", "ResetBtn",
                    "WykonajBtn", "CofnijBtn", "TaktEdit", "PlayBtn", "StopBtn", "PlayChImg", "ZamknijBtn"});
    }
};

// The offscreen platform is given one screen of the logical size of
// 1280x800 at 200 %.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "small", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SmallScreen.moc"
