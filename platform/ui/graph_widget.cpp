#include "platform/ui/graph_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/ui/ui.h"

namespace mirx::ui {

namespace {

using ui_inspect::PlotRecord;

constexpr int kThinLine = 0;
constexpr int kThickLine = 5;
constexpr double kThickWidth = 2.5;
constexpr double kMarkSize = 5;
const QColor kCursorColor(0x40, 0x40, 0xC0);

QColor ToColor(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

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
}

void GraphWidget::Changed(bool now) {
    if (!autoRefresh_)
        return;
    if (now) {
        drawn_ = plots_;
        update();
        return;
    }
    // A delayed draw catches up at the next event processing, unless the program turned the
    // refresh attribute off in between (then RefreshGraph draws).
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        syncScheduled_ = false;
        if (autoRefresh_) {
            drawn_ = plots_;
            update();
        }
    });
}

int GraphWidget::AddPlot(PlotRecord record) {
    record.handle = nextHandle_++;
    if (nextHandle_ <= 0)
        nextHandle_ = 1;
    plots_.push_back(std::move(record));
    Changed(true);
    return plots_.back().handle;
}

int GraphWidget::DeletePlot(int plotHandle, int refresh) {
    if (plotHandle == VAL_DELETE_ALL_PLOTS) {
        plots_.clear();
    } else {
        auto it = std::find_if(plots_.begin(), plots_.end(),
                               [&](const PlotRecord& p) { return p.handle == plotHandle; });
        if (it == plots_.end())
            return UIE_INVALID_INDEX;
        plots_.erase(it);
    }
    Changed(refresh == VAL_IMMEDIATE_DRAW);
    return 0;
}

void GraphWidget::Refresh() {
    drawn_ = plots_;
    update();
}

void GraphWidget::SetAutoRefresh(bool on) {
    const bool wasOff = !autoRefresh_;
    autoRefresh_ = on;
    if (on && wasOff)
        Refresh();
}

int GraphWidget::SetAxis(int axis, int mode, double min, double max) {
    if (axis != VAL_XAXIS && axis != VAL_LEFT_YAXIS)
        return UIE_INVALID_INDEX;
    if (mode != VAL_MANUAL && mode != VAL_AUTOSCALE)
        return UIE_INVALID_INDEX;
    AxisSetting& a = axes_[axis];
    a.mode = mode;
    if (mode == VAL_MANUAL) {
        a.min = min;
        a.max = max;
    }
    update();
    return 0;
}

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
    if (cursor < 1 || cursor > cursorCount_)
        return UIE_INVALID_INDEX;
    cursors_[cursor - 1] = {x, y};
    update();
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
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const Span xs = EffectiveSpan(VAL_XAXIS, drawn_);
    const Span ys = EffectiveSpan(VAL_LEFT_YAXIS, drawn_);
    const QRect area = DrawAxes(painter, rect(), xs, ys, setup_.title, setup_.xLabel, setup_.yLabel,
                                height() > 60);
    auto map = [&](double x, double y) {
        return QPointF(ClampPixel(area.left() + (x - xs.lo) / (xs.hi - xs.lo) * area.width()),
                       ClampPixel(area.bottom() - (y - ys.lo) / (ys.hi - ys.lo) * area.height()));
    };
    painter.save();
    painter.setClipRect(area.adjusted(1, 1, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PlotRecord& p : drawn_) {
        const QColor color = ToColor(p.color);
        switch (p.kind) {
            case PlotRecord::XY: {
                if (p.plotStyle == kThinLine || p.plotStyle == kThickLine) {
                    QPainterPath path;
                    for (std::size_t i = 0; i < p.x.size() && i < p.y.size(); ++i) {
                        const QPointF q = map(p.x[i], p.y[i]);
                        if (i == 0) {
                            path.moveTo(q);
                        } else {
                            path.lineTo(q);
                        }
                    }
                    painter.setPen(QPen(color, p.plotStyle == kThickLine ? kThickWidth : 1.0));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawPath(path);
                } else {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(color);
                    for (std::size_t i = 0; i < p.x.size() && i < p.y.size(); ++i) {
                        painter.drawEllipse(map(p.x[i], p.y[i]), 1.5, 1.5);
                    }
                }
                break;
            }
            case PlotRecord::POINT: {
                if (p.x.empty() || p.y.empty())
                    break;
                const QPointF q = map(p.x[0], p.y[0]);
                painter.setPen(QPen(color, 1.5));
                painter.setBrush(color);
                painter.drawRect(
                    QRectF(q.x() - kMarkSize / 2, q.y() - kMarkSize / 2, kMarkSize, kMarkSize));
                break;
            }
            case PlotRecord::RECTANGLE: {
                if (p.x.size() < 2 || p.y.size() < 2)
                    break;
                const QRectF r = QRectF(map(p.x[0], p.y[0]), map(p.x[1], p.y[1])).normalized();
                painter.setPen(QPen(color, 1));
                painter.setBrush(IsFill(p.fillColor) ? QBrush(ToColor(p.fillColor)) : QBrush());
                painter.drawRect(r);
                break;
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kCursorColor, 1, Qt::DashLine));
    for (int i = 0; i < cursorCount_; ++i) {
        const QPointF q = map(cursors_[i].x, cursors_[i].y);
        painter.drawLine(QPointF(q.x(), area.top()), QPointF(q.x(), area.bottom()));
        painter.drawLine(QPointF(area.left(), q.y()), QPointF(area.right(), q.y()));
    }
    painter.restore();
}

}  // namespace mirx::ui
