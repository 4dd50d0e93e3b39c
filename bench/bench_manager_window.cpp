// The channels manager on a generated song of 1M events, on the offscreen
// platform: a drop as the user makes it (the change through the edit path,
// its undo step and the refresh of the columns), and the refresh alone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "MgrSciezekFrm.h"
#include "SongDocument.h"
#include "UiTestRig.h"
#include "song_gen.h"

namespace {

using sonaro::ui::TMgrSciezekDlg;
using sonaro::ui::TSongDocument;

struct TManager {
    TSongDocument doc{std::string(SONARO_DATA_DIR) + "/", std::make_unique<sonaro::test::TFakeDevices>()};
    std::unique_ptr<TMgrSciezekDlg> dlg;
    TManager() {
        doc.ApplyLanguage(2000);
        doc.OpenDataFiles();
        const auto bytes = sonaro::bench::GenerateSong(1000000);
        doc.ReplaceSong([&](sonaro::TGMidi2& s) { s.LoadFromBytes(bytes.data(), bytes.size(), "manager.mid"); });
        dlg = std::make_unique<TMgrSciezekDlg>(&doc);
        dlg->show();
    }
};

TManager& Manager() {
    static TManager m;
    return m;
}

void BM_ManagerRefresh(benchmark::State& state) {
    TManager& m = Manager();
    for (auto _ : state) m.dlg->FormShow();
}
BENCHMARK(BM_ManagerRefresh)->Unit(benchmark::kMillisecond);

// Each drop is undone outside the timing, so every round starts from the same song.
template <class Drop>
void DropRound(benchmark::State& state, Drop drop) {
    TManager& m = Manager();
    for (auto _ : state) {
        drop(*m.dlg);
        state.PauseTiming();
        m.doc.Undo();
        state.ResumeTiming();
    }
}
void BM_ManagerDropMove(benchmark::State& state) {
    DropRound(state, [](TMgrSciezekDlg& d) { d.DropOnSlot(2, 12, false); });
}
void BM_ManagerDropCopy(benchmark::State& state) {
    DropRound(state, [](TMgrSciezekDlg& d) { d.DropOnSlot(2, 12, true); });
}
void BM_ManagerDropMerge(benchmark::State& state) {
    DropRound(state, [](TMgrSciezekDlg& d) { d.DropOnIcon(2, 0); });
}
void BM_ManagerDropRemove(benchmark::State& state) {
    DropRound(state, [](TMgrSciezekDlg& d) { d.DropOnBin(2); });
}
BENCHMARK(BM_ManagerDropMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerDropCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerDropMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerDropRemove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SonaroInitResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
