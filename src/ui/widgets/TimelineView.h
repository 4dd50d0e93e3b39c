// TTimelineView: a painted view of a song along time, shared by the karaoke
// roll and the multi-editor. It maps ticks to designed pixels from a left tick
// and a zoom (ticks per pixel), stacks bands of equal height, paints the beat
// grid and lets the client paint its items band by band into an off-screen
// image (at the screen's pixel ratio), and carries items the client picks up
// along with the mouse. What an item is, the client decides.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "TimeMap.h"

class QPainter;

namespace sonaro::ui {

// What lies under a tick in a band: an item of the client (-1: none) and how
// many ticks before that tick it stands.
struct TTimelineHit {
    int64_t item = -1;
    int64_t distance = 0;
    bool Found() const { return item >= 0; }
};

// The mouse on the view, in ticks and bands.
struct TTimelineMouse {
    int64_t tick = 0;
    int band = 0;
    QPoint pos;        // designed pixels, for clients that place things by height
    TTimelineHit hit;  // a press: what the client has there
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
};

// One beat line of the grid, its label and whether the label is drawn.
struct TGridMark {
    int x = 0;
    bool barLine = false;
    QString label;  // "bar-beat"
    QRect labelRect;
    bool labelShown = false;
};

struct TTimelineBand {
    QColor background;       // invalid: the view's background
    bool lineAbove = false;  // a black line on the band's top edge
};

// Labels along the view (syllables) that must not cover one another. Each
// takes the first of two rows that is free where it starts; when neither is,
// the label before it on a row is shortened (shown to `width`, with an
// ellipsis, never below `least`) to make room; when that cannot be done
// either, the label is left out (width 0) until the view is zoomed in.
struct TLabelSpan {
    int x = 0;      // left edge, in designed pixels; spans come sorted by x
    int full = 0;   // width of the whole text
    int least = 0;  // width of the first letter and an ellipsis
};
struct TLabelPlace {
    int row = 0;    // 0 the band's row, 1 the second row
    int width = 0;  // room given; below `full`, the text is shortened; 0: left out
};
std::vector<TLabelPlace> PlaceLabels(const std::vector<TLabelSpan>& spans, int gap = 2);

class TTimelineView;

// What a view shows. The view asks; the client answers from its own model.
class TTimelineClient {
public:
    virtual ~TTimelineClient() = default;
    // A press is about to be mapped: whatever could change under it (the
    // model, the view's left tick) settles now.
    virtual void BeforePress(TTimelineView&) {}
    // The beats of the grid from the first one at or after `left` through `right`.
    virtual std::vector<TBeatMark> GridBeats(int64_t left, int64_t right) = 0;
    // Under the grid lines: what the view shows behind everything else.
    virtual void PaintUnderGrid(TTimelineView&, QPainter&) {}
    // Once per paint, before the bands: the client may gather what it shows.
    virtual void BeginPaint(TTimelineView&) {}
    // The items of one band, over the grid; `area` is the band's rectangle.
    virtual void PaintBand(TTimelineView& view, QPainter& p, int band, const QRect& area) = 0;
    // The item a press at `tick` in `band` would take.
    virtual TTimelineHit ItemAt(TTimelineView& view, int band, int64_t tick) = 0;
};

class TTimelineView : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineView(QWidget* parent = nullptr);

    void SetClient(TTimelineClient* client) { client_ = client; }
    void SetBands(std::vector<TTimelineBand> bands);
    // Grid lines run from the top to `lineBottom` (-1: the bottom); the
    // bar-beat labels sit in `labelBand` (-1: none).
    void SetGrid(int labelBand, int lineBottom);
    void SetBackground(const QColor& colour) { background_ = colour; }

    // --- mapping, in designed pixels ---
    void SetView(int64_t leftTick, int zoom);
    int64_t LeftTick() const { return left_; }
    int Zoom() const { return zoom_; }
    int64_t RightTick() const { return left_ + static_cast<int64_t>(zoom_) * std::max(1, width()); }
    int64_t TickAt(int x) const { return left_ + static_cast<int64_t>(x) * zoom_; }
    int XOf(int64_t tick) const { return static_cast<int>((tick - left_) / zoom_); }

    // --- bands ---
    int BandCount() const { return static_cast<int>(bands_.size()); }
    int BandHeight() const;
    // The band of a y; above the first is the first, below the last the last.
    int BandAt(int y) const;
    QRect BandRect(int band) const;

    // --- painting ---
    // Text height of the labels and the items (four fifths of a band) and
    // the font drawn in it.
    int FontHeight() const { return BandHeight() * 4 / 5; }
    const QFont& TextFont() const { return font_; }
    const QFontMetrics& Metrics() const { return metrics_; }
    // The grid of the current view: every beat and which labels are drawn.
    // A label that would come within 4 pixels of the one drawn before it is
    // left out, so labels never cover each other when beats stand close.
    std::vector<TGridMark> Grid();
    // Paints the image again: background, bands, grid, the client's items.
    void Repaint();
    const QImage& Image() const { return image_; }

    // --- the mouse: what the mouse events do, callable with designed pixels ---
    void Press(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void Move(const QPoint& pos, Qt::KeyboardModifiers modifiers = {});
    void Release(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Called from a Pressed handler: the press's item goes along with the
    // mouse in a frame of `frameWidth` pixels until the release.
    void PickUp(const TTimelineMouse& press, const QColor& frame, int frameWidth = 32);
    bool Holding() const { return held_.Found(); }
    QPoint PressPos() const { return pressPos_; }

signals:
    void Pressed(const TTimelineMouse& mouse);
    void Moved(const TTimelineMouse& mouse);
    void Released(const TTimelineMouse& mouse);
    // A picked-up item let go `shift` ticks from where it was picked up.
    void Dropped(int64_t item, int64_t shift);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TTimelineMouse MouseAt(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) const;
    void UpdateFont();
    void DrawFrame(int x);

    TTimelineClient* client_ = nullptr;
    std::vector<TTimelineBand> bands_{TTimelineBand{}};
    int labelBand_ = -1;
    int lineBottom_ = -1;
    QColor background_{128, 128, 128};
    int64_t left_ = 0;
    int zoom_ = 1;
    QImage image_;
    QFont font_;
    QFontMetrics metrics_{font_};
    // Pick-up and drag.
    QPoint pressPos_;
    int64_t pressTick_ = 0;
    int heldBand_ = 0;
    TTimelineHit held_;
    QColor frame_;
    int frameWidth_ = 32;
    bool frameOnImage_ = false;  // the image shows a frame until the next repaint
};

}  // namespace sonaro::ui
