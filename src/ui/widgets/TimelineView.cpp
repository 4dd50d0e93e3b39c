// The shared timeline view: mapping, bands, grid, off-screen painting, pick-up and drag.
#include "TimelineView.h"

#include <QMouseEvent>
#include <QPainter>
#include <climits>
#include <limits>

#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The colour of the plain beat lines; bar lines are drawn red.
const QColor kBeatBlue(0, 84, 223);

// The fractional mouse position is truncated toward zero into whole designed pixels, the form
// Press, Move and Release take.
QPoint PointOf(const QMouseEvent* e) {
    return {static_cast<int>(e->position().x()), static_cast<int>(e->position().y())};
}

}  // namespace

TTimelineView::TTimelineView(QWidget* parent) : QWidget(parent) {
    // paintEvent copies an image as large as the widget, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, mouseMoveEvent arrives only while a button is held, so Move runs during
    // drags only.
    setMouseTracking(false);
}

void TTimelineView::SetBands(std::vector<TTimelineBand> bands) {
    bands_ = std::move(bands);
    // An empty list becomes one default band, so BandCount is never zero and BandHeight never
    // divides by zero.
    if (bands_.empty()) bands_.emplace_back();
}

void TTimelineView::SetGrid(int labelBand, int lineBottom) {
    labelBand_ = labelBand;
    lineBottom_ = lineBottom;
}

void TTimelineView::SetView(int64_t leftTick, int zoom) {
    left_ = leftTick;
    // XOf divides by the zoom, so anything below 1 becomes 1; SetView(0, 0) maps tick 5 to x 5.
    zoom_ = std::max(1, zoom);
}

int TTimelineView::BandHeight() const {
    // Integer division leaves the remainder rows to no band: height 100 with 3 bands gives 33
    // each, and row 99 is handled by BandAt's clamp.
    return height() / BandCount();
}

int TTimelineView::BandAt(int y) const {
    const int b = BandHeight();
    // A view shorter than its band count has band height 0; every y then maps to the first band.
    if (b <= 0) return 0;
    return std::clamp(y / b, 0, BandCount() - 1);
}

QRect TTimelineView::BandRect(int band) const {
    const int b = BandHeight();
    return {0, band * b, std::max(1, width()), b};
}

void TTimelineView::UpdateFont() {
    QFont f = font();
    // Three quarters of FontHeight, itself four fifths of a band: a 40-pixel band gives FontHeight
    // 32 and a 24-pixel font. The metrics are rebuilt only when the font changes.
    f.setPixelSize(std::max(1, FontHeight() * 3 / 4));
    if (f != font_) {
        font_ = f;
        metrics_ = QFontMetrics(font_);
    }
}

std::vector<TGridMark> TTimelineView::Grid() {
    std::vector<TGridMark> out;
    if (!client_) return out;
    UpdateFont();
    const std::vector<TBeatMark> beats = client_->GridBeats(left_, RightTick());
    out.reserve(beats.size());
    const int b = BandHeight();
    const int f = FontHeight();
    // Centres a FontHeight-tall label box in the label band: b 40 and f 32 put it 4 pixels below
    // the band's top.
    const int labelTop = labelBand_ * b + (b - f) / 2;
    // Starting at the lowest int makes the first label always shown.
    int labelEnd = std::numeric_limits<int>::min();
    for (const TBeatMark& beat : beats) {
        TGridMark m;
        m.x = XOf(beat.tick);
        m.barLine = beat.firstOfBar;
        if (labelBand_ >= 0) {
            m.label = BarBeatText(static_cast<int>(beat.bar), beat.beat);
            m.labelRect = QRect(m.x + 2, labelTop, metrics_.horizontalAdvance(m.label), f);
            // QRect's right is left + width - 1: a label at x 10 of width 30 spans 12..41, so the
            // next beat's label shows only if its own left is 46 or more, which needs that beat at
            // x 44 or later.
            m.labelShown = m.labelRect.left() >= labelEnd + 4;
            if (m.labelShown) labelEnd = m.labelRect.right();
        }
        out.push_back(std::move(m));
    }
    return out;
}

void TTimelineView::Repaint() {
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    const qreal ratio = devicePixelRatioF();
    // The image is in device pixels: 200 x 50 at ratio 1.5 gives 300 x 75, drawn at designed
    // coordinates through the image's ratio.
    const QSize size = (QSizeF(w, h) * ratio).toSize();
    // The image is kept between frames: a frame repaints all of it.
    if (image_.size() != size || image_.devicePixelRatio() != ratio) {
        image_ = QImage(size, QImage::Format_RGB32);
        image_.setDevicePixelRatio(ratio);
    }
    // Filling all of it removes whatever the last frame left, a drag frame included.
    image_.fill(background_);
    QPainter p(&image_);
    for (int band = 0; band < BandCount(); ++band)
        if (bands_[static_cast<std::size_t>(band)].background.isValid())
            p.fillRect(BandRect(band), bands_[static_cast<std::size_t>(band)].background);
    p.setPen(Qt::black);
    for (int band = 0; band < BandCount(); ++band)
        if (bands_[static_cast<std::size_t>(band)].lineAbove)
            p.drawLine(0, band * BandHeight(), w, band * BandHeight());
    if (client_) {
        client_->PaintUnderGrid(*this, p);
        const std::vector<TGridMark> grid = Grid();
        p.setFont(font_);
        // A negative bottom means the full height.
        const int bottom = lineBottom_ < 0 ? h : lineBottom_;
        for (const TGridMark& m : grid) {
            p.setPen(m.barLine ? Qt::red : kBeatBlue);
            p.drawLine(m.x, 0, m.x, bottom);
            if (!m.labelShown) continue;
            // The label box starts 2 pixels right of its beat line and is cleared to the
            // background, so other grid lines crossing it do not show through the text.
            p.fillRect(m.labelRect, background_);
            p.setPen(Qt::black);
            p.drawText(m.labelRect, Qt::AlignLeft | Qt::AlignVCenter, m.label);
        }
        // The client's items go on top of the grid: BeginPaint once, then PaintBand for each band
        // from the top.
        client_->BeginPaint(*this);
        for (int band = 0; band < BandCount(); ++band) client_->PaintBand(*this, p, band, BandRect(band));
    }
    p.end();
    // A fresh image holds no frame; update only schedules paintEvent to copy it.
    frameOnImage_ = false;
    update();
}

void TTimelineView::DrawFrame(int x) {
    QPainter p(&image_);
    p.setPen(frame_);
    p.setBrush(Qt::NoBrush);
    // The frame is drawn into the image itself, so it lasts until the next Repaint; its height of
    // BandHeight - 1 keeps the bottom edge inside the band.
    p.drawRect(x, heldBand_ * BandHeight(), frameWidth_, BandHeight() - 1);
    frameOnImage_ = true;
    update();
}

// --- the mouse ---

TTimelineMouse TTimelineView::MouseAt(const QPoint& pos, Qt::MouseButton button,
                                      Qt::KeyboardModifiers modifiers) const {
    TTimelineMouse m;
    m.tick = TickAt(pos.x());
    m.band = BandAt(pos.y());
    m.pos = pos;
    m.button = button;
    m.modifiers = modifiers;
    return m;
}

void TTimelineView::Press(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (client_) client_->BeforePress(*this);
    // Each press drops any earlier pick-up; an item is held only if a Pressed handler calls
    // PickUp.
    held_ = {};
    pressPos_ = pos;
    TTimelineMouse m = MouseAt(pos, button, modifiers);
    // Kept so Dropped measures its shift from the press tick.
    pressTick_ = m.tick;
    // BeforePress has already run, so any change it made to the model or left tick is in this
    // mapping and hit.
    if (client_) m.hit = client_->ItemAt(*this, m.band, m.tick);
    emit Pressed(m);
}

void TTimelineView::PickUp(const TTimelineMouse& press, const QColor& frame, int frameWidth) {
    if (!press.hit.Found()) return;
    held_ = press.hit;
    heldBand_ = press.band;
    frame_ = frame;
    frameWidth_ = frameWidth;
    // The frame's left edge stands at the item's own tick: a press at tick 960 with distance 120
    // puts it at XOf(840).
    DrawFrame(XOf(press.tick - held_.distance));
}

void TTimelineView::Move(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    if (held_.Found()) {
        // Repainting first erases the last frame; at zoom 10 a distance of 120 ticks keeps the
        // frame 12 pixels left of the mouse.
        Repaint();
        DrawFrame(pos.x() - static_cast<int>(held_.distance / zoom_));
    }
    // Moved goes out whether or not anything is held.
    emit Moved(MouseAt(pos, Qt::NoButton, modifiers));
}

void TTimelineView::Release(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    TTimelineMouse m = MouseAt(pos, button, modifiers);
    m.hit = held_;
    // Cleared before the signals, so their handlers already see Holding() false.
    held_ = {};
    emit Released(m);
    // The shift is release tick minus press tick: at zoom 10, a drop 30 pixels right of the press
    // gives 300.
    if (m.hit.Found()) emit Dropped(m.hit.item, m.tick - pressTick_);
    // The frame goes when the drop did not repaint already.
    if (frameOnImage_) Repaint();
}

std::vector<TLabelPlace> PlaceLabels(const std::vector<TLabelSpan>& spans, int gap) {
    std::vector<TLabelPlace> out(spans.size());
    // Index into spans of the last label placed on each of the two rows, -1 while the row is
    // empty.
    std::ptrdiff_t last[2] = {-1, -1};  // the label that ends each row so far
    const auto end = [&](int row) {
        const std::ptrdiff_t j = last[row];
        // Where a row becomes free: its last label's left plus the width it was given, which may
        // have been shortened, plus the gap.
        return j < 0 ? INT_MIN : spans[static_cast<std::size_t>(j)].x + out[static_cast<std::size_t>(j)].width + gap;
    };
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const int x = spans[i].x;
        // Row 0 is tried first, then row 1, -1 when both are taken at x.
        int row = x >= end(0) ? 0 : x >= end(1) ? 1 : -1;
        // Both rows taken: the label before on a row gives up its tail, down
        // to its first letter, to make room.
        for (int r = 0; row < 0 && r < 2; ++r) {
            const std::ptrdiff_t j = last[r];
            if (j < 0) continue;
            const TLabelSpan& before = spans[static_cast<std::size_t>(j)];
            // Shortening needs room for the shorter of least and full plus the gap: with before.x
            // 0, least 8, gap 2 and x 20, the earlier label gets width 18. Row 0 is tried before
            // row 1, and the loop stops at the first that gives way.
            if (before.x + std::min(before.least, before.full) + gap <= x) {
                out[static_cast<std::size_t>(j)].width = x - gap - before.x;
                row = r;
            }
        }
        // Such a label keeps its default place, row 0 with width 0.
        if (row < 0) continue;  // no room on either row at this zoom
        out[i] = {row, spans[i].full};
        last[row] = static_cast<std::ptrdiff_t>(i);
    }
    return out;
}

void TTimelineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Nothing is drawn until a first Repaint has made the image.
    if (!image_.isNull()) p.drawImage(0, 0, image_);
}

void TTimelineView::resizeEvent(QResizeEvent*) {
    // Every resize rebuilds the image at the new size.
    Repaint();
}

void TTimelineView::mousePressEvent(QMouseEvent* e) {
    Press(PointOf(e), e->button(), e->modifiers());
}

void TTimelineView::mouseMoveEvent(QMouseEvent* e) {
    Move(PointOf(e), e->modifiers());
}

void TTimelineView::mouseReleaseEvent(QMouseEvent* e) {
    Release(PointOf(e), e->button(), e->modifiers());
}

}  // namespace sonaro::ui
