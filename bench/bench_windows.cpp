// The windows on big songs, on the offscreen platform: opening a song until the
// first screen of the event list is painted, jumping to the end of the list
// and painting a full screen, and painting the karaoke roll and lyric box at
// the end of the song (what every beat of playback costs); the multi-editor
// opened and painted anywhere.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include "MultiEditFrm.h"
#include "UiTestRig.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"
#include "song_gen.h"

namespace {

QTemporaryDir* gDir = nullptr;

QString SongFile(std::size_t events) {
    const QString path = gDir->filePath(QStringLiteral("song%1.mid").arg(events));
    if (!QFile::exists(path)) {
        const auto bytes = sonaro::bench::GenerateSong(events);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    return path;
}

std::unique_ptr<sonaro::ui::T_MainWindow> Open(std::size_t events) {
    sonaro::ui::T_MainWindow::TOptions o;
    o.ProgramFolder = std::string(SONARO_DATA_DIR) + "/";
    o.Devices = std::make_unique<sonaro::test::TFakeDevices>();
    o.Arguments = {SongFile(events)};
    auto w = std::make_unique<sonaro::ui::T_MainWindow>(std::move(o));
    w->resize(1000, 720);
    w->show();
    return w;
}

void BM_OpenUntilFirstScreen(benchmark::State& state) {
    const auto events = static_cast<std::size_t>(state.range(0));
    SongFile(events);
    for (auto _ : state) {
        auto w = Open(events);
        benchmark::DoNotOptimize(w->EkranGrid->viewport()->grab());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUntilFirstScreen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JumpToEndAndPaint(benchmark::State& state) {
    auto w = Open(static_cast<std::size_t>(state.range(0)));
    QScrollBar* bar = w->EkranGrid->verticalScrollBar();
    bool end = false;
    for (auto _ : state) {
        end = !end;
        bar->setValue(end ? bar->maximum() : bar->maximum() / 2);
        benchmark::DoNotOptimize(w->EkranGrid->viewport()->grab());
    }
}
BENCHMARK(BM_JumpToEndAndPaint)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_KaraokeAtTheEnd(benchmark::State& state) {
    auto w = Open(static_cast<std::size_t>(state.range(0)));
    w->MainPage->setCurrentWidget(w->KarTab);
    QApplication::processEvents();
    QScrollBar* pos = w->Karaoke->SongPos;
    int step = 0;
    for (auto _ : state) {
        // One beat of playback: the view moves on and both pictures are painted again.
        pos->setValue(pos->maximum() - 4000 + (step++ % 8) * 480);
    }
}
BENCHMARK(BM_KaraokeAtTheEnd)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The multi-editor on a 1M-event song: opening it on a channel until its
// first screen is painted, and one full screen painted at another position.
void BM_MultiEditorOpen(benchmark::State& state) {
    auto w = Open(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        sonaro::ui::TMultiEditDlg dlg(w->Doc);
        dlg.ChanelCmb->setCurrentIndex(1);
        dlg.show();
        benchmark::DoNotOptimize(dlg.Ekran->grab());
    }
}
BENCHMARK(BM_MultiEditorOpen)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MultiEditorPaintAnywhere(benchmark::State& state) {
    auto w = Open(static_cast<std::size_t>(state.range(0)));
    sonaro::ui::TMultiEditDlg dlg(w->Doc);
    dlg.resize(1600, 900);
    dlg.show();
    QApplication::processEvents();
    QScrollBar* pos = dlg.SongPos;
    int step = 0;
    for (auto _ : state) {
        pos->setValue(static_cast<int>((static_cast<int64_t>(pos->maximum()) * (step++ * 37 % 100)) / 100));
        benchmark::DoNotOptimize(dlg.Ekran->grab());
    }
}
BENCHMARK(BM_MultiEditorPaintAnywhere)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    gDir = &dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
