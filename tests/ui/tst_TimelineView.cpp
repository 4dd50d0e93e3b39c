// The timeline view alone, with a tiny client: tick <-> pixel mapping, bands,
// the beat grid and its labels, pick-up and drag with the mouse. The screen
// has twice the designed pixels, so every check also shows that the mapping
// stays in designed pixels while the image is painted at the screen's ratio.
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <climits>
#include <random>

#include "TimelineView.h"

using namespace sonaro;
using namespace sonaro::ui;

namespace {

const QColor kItem(0, 200, 0);
const QColor kFrame(255, 255, 255);

// Items of band 1 at given ticks, each taken by a press at most `reach`
// ticks after it; beats every `beatTicks` from tick 0, four to a bar.
struct TTinyClient : TTimelineClient {
    std::vector<int64_t> items;
    int64_t reach = 0;
    int64_t beatTicks = 96;
    int64_t leftOnPress = -1;  // >= 0: the client scrolls there when a press comes

    void BeforePress(TTimelineView& view) override {
        if (leftOnPress >= 0) view.SetView(leftOnPress, view.Zoom());
    }
    std::vector<TBeatMark> GridBeats(int64_t left, int64_t right) override {
        std::vector<TBeatMark> out;
        for (int64_t n = (std::max<int64_t>(left, 0) + beatTicks - 1) / beatTicks; n * beatTicks <= right; ++n)
            out.push_back({n * beatTicks, n / 4 + 1, static_cast<int>(n % 4) + 1, n % 4 == 0});
        return out;
    }
    void PaintBand(TTimelineView& view, QPainter& p, int band, const QRect& area) override {
        if (band != 1) return;
        for (int64_t t : items) p.fillRect(view.XOf(t), area.top(), 4, area.height(), kItem);
    }
    TTimelineHit ItemAt(TTimelineView&, int band, int64_t tick) override {
        if (band != 1) return {};
        for (std::size_t i = items.size(); i-- > 0;)
            if (items[i] <= tick && tick - items[i] <= reach) return {static_cast<int64_t>(i), tick - items[i]};
        return {};
    }
};

// Four bands of 30 designed pixels over 400; labels in band 3, lines to y 100.
struct Fixture {
    TTinyClient client;
    TTimelineView view;
    Fixture() {
        view.SetBands({{}, {}, {}, {QColor(), true}});
        view.SetGrid(3, 100);
        view.SetClient(&client);
        view.resize(400, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    void Show(int64_t left, int zoom) {
        view.SetView(left, zoom);
        view.Repaint();
    }
};

// True when a pixel of the image within one device pixel of the designed
// point has the colour (a one-pixel line may fall on either side at 2x).
bool PaintedNear(const QImage& image, QPoint designed, const QColor& colour) {
    const qreal r = image.devicePixelRatio();
    const QPoint c(static_cast<int>(designed.x() * r), static_cast<int>(designed.y() * r));
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint p = c + QPoint(dx, dy);
            if (image.valid(p) && image.pixelColor(p) == colour) return true;
        }
    return false;
}

}  // namespace

class TestTimelineView : public QObject {
    Q_OBJECT
private slots:
    void mapsTicksAndPixelsFromLeftTickAndZoom() {
        Fixture f;
        QCOMPARE(f.view.devicePixelRatioF(), 2.0);
        struct Case {
            int64_t left;
            int zoom;
            int x;
            int64_t tick;
        };
        for (const Case& c : {Case{0, 1, 0, 0}, Case{0, 6, 40, 240}, Case{1000, 6, 40, 1240}, Case{7, 2, 396, 799},
                              Case{480, 16, 10, 640}}) {
            f.client.items = {c.tick};
            f.Show(c.left, c.zoom);
            QCOMPARE(f.view.TickAt(c.x), c.tick);
            QCOMPARE(f.view.XOf(c.tick), c.x);
            QCOMPARE(f.view.XOf(c.tick + c.zoom - 1), c.x);  // the ticks of one pixel
            QCOMPARE(f.view.RightTick(), c.left + int64_t{400} * c.zoom);
            // The client's item is painted at its designed pixel, in device pixels.
            QCOMPARE(f.view.Image().size(), QSize(800, 240));
            QCOMPARE(f.view.Image().pixelColor(2 * c.x, 2 * 45), kItem);
            if (c.x > 0) QVERIFY(f.view.Image().pixelColor(2 * c.x - 1, 2 * 45) != kItem);
        }
    }

    void bandOfAYAndTheBandRectangles() {
        TTimelineView view;
        struct Case {
            int bands;
            int height;
            int y;
            int band;
        };
        for (const Case& c : {Case{4, 120, -40, 0}, Case{4, 120, 0, 0}, Case{4, 120, 29, 0}, Case{4, 120, 30, 1},
                              Case{4, 120, 89, 2}, Case{4, 120, 90, 3}, Case{4, 120, 119, 3}, Case{4, 120, 500, 3},
                              Case{3, 90, 59, 1}, Case{3, 90, 60, 2}, Case{1, 50, 49, 0}}) {
            view.SetBands(std::vector<TTimelineBand>(static_cast<std::size_t>(c.bands)));
            view.resize(400, c.height);
            QCOMPARE(view.BandAt(c.y), c.band);
            const QRect r = view.BandRect(c.band);
            QCOMPARE(r.height(), c.height / c.bands);
            QCOMPARE(r.top(), c.band * r.height());
            if (c.y >= 0 && c.y < c.height) QVERIFY(r.contains(10, c.y));
        }
    }

    void pickUpDragAndReleaseReportTheShift() {
        Fixture f;
        f.client.items = {600};
        f.client.reach = 32 * 6;
        f.Show(0, 6);  // the item at x 100
        QObject::connect(&f.view, &TTimelineView::Pressed, &f.view,
                         [&f](const TTimelineMouse& m) { f.view.PickUp(m, kFrame, 32); });
        QSignalSpy pressed(&f.view, &TTimelineView::Pressed);
        QSignalSpy moved(&f.view, &TTimelineView::Moved);
        QSignalSpy released(&f.view, &TTimelineView::Released);
        QSignalSpy dropped(&f.view, &TTimelineView::Dropped);

        QTest::mousePress(&f.view, Qt::LeftButton, Qt::ShiftModifier, QPoint(110, 45));
        QCOMPARE(pressed.count(), 1);
        const auto press = pressed.at(0).at(0).value<TTimelineMouse>();
        QCOMPARE(press.tick, 660);
        QCOMPARE(press.band, 1);
        QCOMPARE(press.hit.item, 0);
        QCOMPARE(press.hit.distance, 60);
        QCOMPARE(press.button, Qt::LeftButton);
        QCOMPARE(press.modifiers, Qt::ShiftModifier);
        QVERIFY(f.view.Holding());
        QVERIFY(PaintedNear(f.view.Image(), {100, 45}, kFrame));  // the frame's left edge on the item

        // The frame keeps the item's distance from the mouse.
        QTest::mouseMove(&f.view, QPoint(150, 45));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).value<TTimelineMouse>().tick, 900);
        QVERIFY(PaintedNear(f.view.Image(), {140, 45}, kFrame));
        QVERIFY(!PaintedNear(f.view.Image(), {150, 45}, kFrame));
        QVERIFY(!PaintedNear(f.view.Image(), {100, 45}, kFrame));

        QTest::mouseRelease(&f.view, Qt::LeftButton, Qt::NoModifier, QPoint(170, 45));
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.at(0).at(0).value<TTimelineMouse>().tick, 1020);
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.at(0).at(0).toLongLong(), 0);
        QCOMPARE(dropped.at(0).at(1).toLongLong(), 1020 - 660);
        QVERIFY(!f.view.Holding());
        QVERIFY(!PaintedNear(f.view.Image(), {140, 45}, kFrame));  // the frame is gone

        // One pixel beyond the reach finds nothing, and a release drops nothing.
        QTest::mousePress(&f.view, Qt::LeftButton, Qt::NoModifier, QPoint(100 + 33, 45));
        QCOMPARE(pressed.last().at(0).value<TTimelineMouse>().hit.item, -1);
        QVERIFY(!f.view.Holding());
        QTest::mouseRelease(&f.view, Qt::LeftButton, Qt::NoModifier, QPoint(180, 45));
        QCOMPARE(released.count(), 2);
        QCOMPARE(dropped.count(), 1);
    }

    void aPressIsMappedOnceTheClientHasSettled() {
        Fixture f;
        f.client.items = {1200};
        f.client.reach = 10;
        f.Show(0, 6);
        f.client.leftOnPress = 1200;
        QSignalSpy pressed(&f.view, &TTimelineView::Pressed);
        QTest::mousePress(&f.view, Qt::LeftButton, Qt::NoModifier, QPoint(1, 45));
        const auto press = pressed.at(0).at(0).value<TTimelineMouse>();
        QCOMPARE(press.tick, 1206);
        QCOMPARE(press.hit.item, 0);
        QCOMPARE(press.hit.distance, 6);
    }

    // Syllables never cover one another: on each row a label ends before the
    // next one on that row starts, and a shortened label keeps at least its
    // first letter and an ellipsis.
    void labelsNeverCoverEachOther() {
        struct Case {
            std::vector<TLabelSpan> spans;
            std::vector<TLabelPlace> want;
        };
        const std::vector<Case> cases = {
            {{{0, 30, 12}, {50, 30, 12}}, {{0, 30}, {0, 30}}},                        // room for both
            {{{0, 30, 12}, {20, 30, 12}}, {{0, 30}, {1, 30}}},                        // the second row
            {{{0, 30, 12}, {5, 30, 12}, {20, 30, 12}}, {{0, 18}, {1, 30}, {0, 30}}},  // shortened
            {{{0, 30, 12}, {5, 30, 12}, {10, 30, 12}}, {{0, 30}, {1, 30}, {0, 0}}},   // no room at all
        };
        for (const Case& c : cases) {
            const std::vector<TLabelPlace> got = PlaceLabels(c.spans);
            QCOMPARE(got.size(), c.want.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                QCOMPARE(got[i].row, c.want[i].row);
                QCOMPARE(got[i].width, c.want[i].width);
            }
        }
        std::mt19937 random(7);
        for (int round = 0; round < 200; ++round) {
            std::vector<TLabelSpan> spans;
            int x = 0;
            for (int i = 0; i < 40; ++i) {
                x += static_cast<int>(random() % 30);
                const int full = 8 + static_cast<int>(random() % 40);
                spans.push_back({x, full, std::min(full, 14)});
            }
            const std::vector<TLabelPlace> got = PlaceLabels(spans);
            for (int row = 0; row < 2; ++row) {
                int end = INT_MIN;
                for (std::size_t i = 0; i < spans.size(); ++i) {
                    if (got[i].row != row || got[i].width == 0) continue;
                    QVERIFY(spans[i].x >= end);
                    QVERIFY(got[i].width <= spans[i].full);
                    QVERIFY(got[i].width >= std::min(spans[i].least, spans[i].full));
                    end = spans[i].x + got[i].width;
                }
            }
        }
    }

    void gridLinesAndLabelsThatNeverCoverEachOther() {
        Fixture f;
        for (int64_t beatTicks : {3, 12, 30, 57, 200}) {
            f.client.beatTicks = beatTicks;
            f.Show(1, 1);
            const std::vector<TGridMark> grid = f.view.Grid();
            const std::vector<TBeatMark> beats = f.client.GridBeats(1, f.view.RightTick());
            QCOMPARE(grid.size(), beats.size());
            QVERIFY(!grid.empty());
            const QRect* previous = nullptr;
            int shown = 0;
            for (std::size_t i = 0; i < grid.size(); ++i) {
                const TGridMark& m = grid[i];
                QCOMPARE(m.x, f.view.XOf(beats[i].tick));
                QCOMPARE(m.barLine, beats[i].firstOfBar);
                QCOMPARE(
                    m.label,
                    QStringLiteral("%1-%2").arg(beats[i].bar, 3, 10, QChar('0')).arg(beats[i].beat, 2, 10, QChar('0')));
                QVERIFY(m.labelRect.top() >= 90 && m.labelRect.bottom() < 120);
                // A label is left out only when it would come within 4
                // pixels of the last one drawn; drawn ones keep that gap.
                const bool covers = previous && m.labelRect.left() < previous->right() + 4;
                QCOMPARE(m.labelShown, !covers);
                if (m.labelShown) {
                    previous = &m.labelRect;
                    ++shown;
                }
                // The line is painted in its colour and ends at y 100.
                const QColor line = m.barLine ? QColor(Qt::red) : QColor(0, 84, 223);
                QVERIFY(PaintedNear(f.view.Image(), {m.x, 50}, line));
                if (beatTicks == 200) QVERIFY(!PaintedNear(f.view.Image(), {m.x, 104}, line));
            }
            QVERIFY(grid.front().labelShown);
            if (beatTicks == 200) QCOMPARE(shown, static_cast<int>(grid.size()));
            if (beatTicks <= 30) QVERIFY(shown < static_cast<int>(grid.size()));
        }
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTimelineView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TimelineView.moc"
