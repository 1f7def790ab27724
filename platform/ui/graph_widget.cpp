/*
 * Keeps a graph control's plots, its two axis settings and its cursors, and paints them with
 * QPainter. Every change lands in plots_, but paintEvent draws only drawn_, a copy taken when a
 * change is to be shown: at once, on the zero-interval timer, or on Refresh. With the refresh
 * attribute off, the screen therefore keeps the older list. Repaints go through a FrameGate on the
 * shared after-the-call tick, so many changes made in one call reach the window as one repaint. A
 * manual axis uses its stored range; any other mode scans the finite values of the list it is
 * given.
 */
#include "platform/ui/graph_widget.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/ui/color.h"
#include "platform/ui/ui.h"

namespace mirx::ui {

namespace {

using ui_inspect::PlotRecord;

// plotStyle values that draw an XY plot as a polyline, thin or thick; any other style draws each
// point as a small antialiased dot.
constexpr int kThinLine = 0;
constexpr int kThickLine = 5;
constexpr int kThickWidth = 2;
constexpr double kMarkSize = 5;
const QColor kCursorColor(0x40, 0x40, 0xC0);

// Only a value from 0 to 0xFFFFFF fills a rectangle. A negative or larger value, such as -1, gives
// an empty QBrush, which leaves the rectangle hollow.
bool IsFill(int rgb) {
    return rgb >= 0 && rgb <= 0xFFFFFF;
}

}  // namespace

GraphWidget::GraphWidget(const GraphSetup& setup, QWidget* parent)
    : QWidget(parent), setup_(setup), cursorCount_(std::clamp(setup.cursors, 0, kMaxCursors)) {
    axes_[VAL_XAXIS] = {VAL_MANUAL, setup.xMin, setup.xMax};
    axes_[VAL_LEFT_YAXIS] = {VAL_MANUAL, setup.yMin, setup.yMax};
    for (auto& c : cursors_)
        c = {setup.xMin, setup.yMin};
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A delayed draw catches up at the next event processing, unless the program turned the
    // refresh attribute off in between (then RefreshGraph draws).
    delayedSync_.setSingleShot(true);
    // An interval of 0 fires on the next pass of the event loop, so several delayed deletes in one
    // call start the timer once and copy the plots once.
    delayedSync_.setInterval(0);
    QObject::connect(&delayedSync_, &QTimer::timeout, this, [this] {
        if (autoRefresh_) {
            drawn_ = plots_;
            gate_.Update();
        }
    });
}

// With refresh off, nothing is copied, and drawn_ stays behind plots_ until Refresh or
// SetAutoRefresh(true).
void GraphWidget::Changed(bool now) {
    if (!autoRefresh_)
        return;
    if (now) {
        // Drawn now, the delayed change included: no second repaint of the same plots.
        delayedSync_.stop();
        drawn_ = plots_;
        gate_.Update();
        return;
    }
    if (!delayedSync_.isActive())
        delayedSync_.start();
}

int GraphWidget::AddPlot(PlotRecord record) {
    record.handle = nextHandle_++;
    if (nextHandle_ <= 0)
        nextHandle_ = 1;
    plots_.push_back(std::move(record));
    // An added plot is always drawn at once, whatever the caller wants.
    Changed(true);
    return plots_.back().handle;
}

int GraphWidget::DeletePlot(int plotHandle, int refresh) {
    if (plotHandle == VAL_DELETE_ALL_PLOTS) {
        plots_.clear();
    } else {
        // Handles only count up, so at most one plot matches.
        auto it = std::find_if(plots_.begin(), plots_.end(),
                               [&](const PlotRecord& p) { return p.handle == plotHandle; });
        if (it == plots_.end())
            return UIE_INVALID_INDEX;
        plots_.erase(it);
    }
    // Any refresh value other than VAL_IMMEDIATE_DRAW defers the drawing to the zero-interval
    // timer. The result is 0 even when refresh is off and nothing is drawn.
    Changed(refresh == VAL_IMMEDIATE_DRAW);
    return 0;
}

void GraphWidget::Refresh() {
    // Copies whether or not refresh is on. This is how RefreshGraph shows a batch made with
    // refresh off.
    drawn_ = plots_;
    gate_.Update();
}

void GraphWidget::SetAutoRefresh(bool on) {
    const bool wasOff = !autoRefresh_;
    autoRefresh_ = on;
    // Turning refresh on from off draws what changed meanwhile. Turning it on while already on
    // does nothing.
    if (on && wasOff)
        Refresh();
}

int GraphWidget::SetAxis(int axis, int mode, double min, double max) {
    bool changed = false;
    const int result = ChangeAxis(axes_, axis, mode, min, max, &changed);
    // Plots are not copied here, so with refresh off the new range applies to the older drawn
    // list.
    if (changed)
        gate_.Update();
    return result;
}

// Axis passes plots_ and paintEvent passes drawn_, so with refresh off the reported autoscale
// range can differ from the one drawn. Example: x values {1, NaN, 4} and {-2} give lo -2 and hi 4.
Span GraphWidget::EffectiveSpan(int axis, const std::vector<PlotRecord>& plots) const {
    const AxisSetting& a = axes_[axis];
    if (a.mode == VAL_MANUAL)
        return DrawSpan(a.min, a.max);
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const PlotRecord& p : plots) {
        for (double v : axis == VAL_XAXIS ? p.x : p.y) {
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    // No finite value at all (no plots, or only NaN) leaves lo at +inf above hi at -inf, so the
    // stored range is used instead.
    if (lo > hi)
        return DrawSpan(a.min, a.max);
    return DrawSpan(lo, hi);
}

ui_inspect::AxisRange GraphWidget::Axis(int axis) const {
    if (axis != VAL_XAXIS && axis != VAL_LEFT_YAXIS)
        return {-1, 0, 0};
    const AxisSetting& a = axes_[axis];
    if (a.mode == VAL_MANUAL)
        return {a.mode, a.min, a.max};
    const Span s = EffectiveSpan(axis, plots_);
    return {a.mode, s.lo, s.hi};
}

int GraphWidget::SetCursor(int cursor, double x, double y) {
    // Cursors are numbered from 1, so 0 or any number above cursorCount_ is an error.
    if (cursor < 1 || cursor > cursorCount_)
        return UIE_INVALID_INDEX;
    CursorPos& c = cursors_[cursor - 1];
    if (c.x == x && c.y == y)
        return 0;
    c = {x, y};
    gate_.Update();
    return 0;
}

bool GraphWidget::Cursor(int cursor, double* x, double* y) const {
    if (cursor < 1 || cursor > cursorCount_)
        return false;
    if (x)
        *x = cursors_[cursor - 1].x;
    if (y)
        *y = cursors_[cursor - 1].y;
    return true;
}

void GraphWidget::paintEvent(QPaintEvent*) {
    gate_.Painted();
    QPainter painter(this);
    // Spans come from drawn_, not plots_, so autoscaling follows what is actually drawn.
    const Span xs = EffectiveSpan(VAL_XAXIS, drawn_);
    const Span ys = EffectiveSpan(VAL_LEFT_YAXIS, drawn_);
    const QRect area = axesPicture_.Draw(painter, *this, xs, ys, setup_.title, setup_.xLabel,
                                         setup_.yLabel, height() > 60);
    // Linear map into the plot area, with y inverted because pixel y grows downward. Example: with
    // xs from 0 to 10 and an area whose left edge is at 50 and whose width is 200, x = 5 maps to
    // 150.
    auto map = [&](double x, double y) {
        return QPointF(ClampPixel(area.left() + (x - xs.lo) / (xs.hi - xs.lo) * area.width()),
                       ClampPixel(area.bottom() - (y - ys.lo) / (ys.hi - ys.lo) * area.height()));
    };
    painter.save();
    // Clips to the plot area, one pixel in from its left and top edges.
    painter.setClipRect(area.adjusted(1, 1, 0, 0));
    // Traces, marks and bands in cosmetic pens without antialiasing: what the raster engine
    // draws fastest, and crisp at the sizes of these graphs.
    std::vector<QPointF> line;
    for (const PlotRecord& p : drawn_) {
        const QColor color = ToColor(p.color);
        switch (p.kind) {
            case PlotRecord::XY: {
                if (p.plotStyle == kThinLine || p.plotStyle == kThickLine) {
                    // When x and y differ in length, only the shorter count of points is drawn.
                    const std::size_t n = std::min(p.x.size(), p.y.size());
                    line.clear();
                    line.reserve(n);
                    for (std::size_t i = 0; i < n; ++i)
                        line.push_back(map(p.x[i], p.y[i]));
                    QPen pen(color, p.plotStyle == kThickLine ? kThickWidth : 0);
                    pen.setCosmetic(true);
                    painter.setPen(pen);
                    painter.setBrush(Qt::NoBrush);
                    painter.drawPolyline(line.data(), static_cast<int>(line.size()));
                } else {
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(color);
                    for (std::size_t i = 0; i < p.x.size() && i < p.y.size(); ++i) {
                        painter.drawEllipse(map(p.x[i], p.y[i]), 1.5, 1.5);
                    }
                    // Antialiasing is turned off again so later plots keep the cosmetic,
                    // unsmoothed drawing.
                    painter.setRenderHint(QPainter::Antialiasing, false);
                }
                break;
            }
            case PlotRecord::POINT: {
                // A point plot uses only its first x and y; if either list is empty, nothing is
                // drawn.
                if (p.x.empty() || p.y.empty())
                    break;
                const QPointF q = map(p.x[0], p.y[0]);
                painter.setPen(QPen(color, 0));
                painter.setBrush(color);
                painter.drawRect(
                    QRectF(q.x() - kMarkSize / 2, q.y() - kMarkSize / 2, kMarkSize, kMarkSize));
                break;
            }
            case PlotRecord::RECTANGLE: {
                if (p.x.size() < 2 || p.y.size() < 2)
                    break;
                // The first two pairs are opposite corners. normalized() accepts them in either
                // order.
                const QRectF r = QRectF(map(p.x[0], p.y[0]), map(p.x[1], p.y[1])).normalized();
                painter.setPen(QPen(color, 0));
                painter.setBrush(IsFill(p.fillColor) ? QBrush(ToColor(p.fillColor)) : QBrush());
                painter.drawRect(r);
                break;
            }
        }
    }
    // Cursors are drawn after the plots, so their dashed cross lines span the whole area on top of
    // every trace.
    painter.setPen(QPen(kCursorColor, 0, Qt::DashLine));
    for (int i = 0; i < cursorCount_; ++i) {
        const QPointF q = map(cursors_[i].x, cursors_[i].y);
        painter.drawLine(QPointF(q.x(), area.top()), QPointF(q.x(), area.bottom()));
        painter.drawLine(QPointF(area.left(), q.y()), QPointF(area.right(), q.y()));
    }
    // Undoes the clip and the pens set for the plots.
    painter.restore();
}

}  // namespace mirx::ui
