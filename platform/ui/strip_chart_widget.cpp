/*
 * Keeps one deque of values for each trace, holding at most the last points-per-screen values, and
 * paints each trace as a polyline whose newest point sits at the right edge. Append spreads
 * interleaved values over the traces and trims them. Each setter that changes what is drawn calls
 * gate_.Update(), and paintEvent starts with gate_.Painted(). An autoscaled Y range is worked out
 * from the data at every paint.
 */
#include "platform/ui/strip_chart_widget.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/ui/color.h"

namespace mirx::ui {

namespace {

// Upper bound for points per screen, both in the constructor's clamp and in SetPointsPerScreen.
constexpr int kMaxPointsPerScreen = 100000;

// Distinct colours for traces the program gives none.
constexpr int kDefaultTraceColors[] = {0xFF0000, 0x008000, 0x0000FF, 0x000000,
                                       0xFF8000, 0x800080, 0x008080, 0x808000};

}  // namespace

StripChartWidget::StripChartWidget(const StripSetup& setup, QWidget* parent)
    : QWidget(parent),
      title_(setup.title),
      pointsPerScreen_(std::clamp(setup.pointsPerScreen, 1, kMaxPointsPerScreen)) {
    // Out-of-range trace counts are clamped rather than refused, so a chart always has 1 to
    // kMaxStripTraces traces.
    data_.resize(std::clamp(setup.traces, 1, kMaxStripTraces));
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        // All kMaxStripTraces colour slots are filled, including those of traces not yet in use,
        // so the eight defaults repeat from the ninth trace on.
        colors_[i] = kDefaultTraceColors[i % std::size(kDefaultTraceColors)];
    }
    // The X axis spans slot indices 0 to pointsPerScreen-1, one slot for each kept point.
    axes_[VAL_XAXIS] = {VAL_MANUAL, 0, static_cast<double>(pointsPerScreen_ - 1)};
    axes_[VAL_LEFT_YAXIS] = {VAL_MANUAL, setup.yMin, setup.yMax};
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StripChartWidget::Append(const std::vector<double>& values) {
    const std::size_t n = data_.size();
    // A trace keeps only its last points-per-screen values: a whole history plotted again each
    // time (a roll graph's) does not pass through the traces first.
    const std::size_t kept = static_cast<std::size_t>(pointsPerScreen_);
    for (std::size_t t = 0; t < n && t < values.size(); ++t) {
        // Number of values that fall to trace t. With 3 traces and 7 values, trace 0 gets indices
        // 0, 3, 6 (count (7-1-0)/3+1 = 3) and trace 2 gets 2, 5 (count 2).
        const std::size_t count = (values.size() - 1 - t) / n + 1;
        // Only the last kept values of this call are copied. With kept 2, trace 0 above skips one
        // value and takes indices 3 and 6.
        const std::size_t skipped = count > kept ? count - kept : 0;
        // Equality also clears, because the call alone then fills the whole screen.
        if (count >= kept)
            data_[t].clear();  // all it keeps comes from this call
        for (std::size_t i = t + skipped * n; i < values.size(); i += n)
            data_[t].push_back(values[i]);
    }
    // Drops older points that the new values push past the limit when the trace was not cleared.
    Trim();
    gate_.Update();
}

void StripChartWidget::Clear() {
    for (auto& t : data_)
        t.clear();
    gate_.Update();
}

void StripChartWidget::Trim() {
    const auto kept = static_cast<std::size_t>(pointsPerScreen_);
    for (auto& t : data_) {
        if (t.size() > kept)
            t.erase(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.size() - kept));
    }
}

int StripChartWidget::SetTraces(int count) {
    if (count < 1 || count > kMaxStripTraces)
        return UIE_INVALID_INDEX;
    if (count == Traces())
        return 0;
    // Existing traces keep their points; added traces start empty.
    data_.resize(count);
    gate_.Update();
    return 0;
}

int StripChartWidget::SetPointsPerScreen(int points) {
    if (points < 1 || points > kMaxPointsPerScreen)
        return UIE_INVALID_INDEX;
    if (points == pointsPerScreen_)
        return 0;
    pointsPerScreen_ = points;
    Trim();
    gate_.Update();
    return 0;
}

int StripChartWidget::SetTraceColor(int trace, int color) {
    if (trace < 1 || trace > kMaxStripTraces)
        return UIE_INVALID_INDEX;
    // An unchanged colour returns early so no repaint is requested.
    if (colors_[trace - 1] == color)
        return 0;
    colors_[trace - 1] = color;
    gate_.Update();
    return 0;
}

int StripChartWidget::TraceColor(int trace, int* color) const {
    // Accepts any slot up to kMaxStripTraces, not just the traces in use, so a colour can be set
    // before its trace exists.
    if (trace < 1 || trace > kMaxStripTraces)
        return UIE_INVALID_INDEX;
    *color = colors_[trace - 1];
    return 0;
}

int StripChartWidget::SetAxis(int axis, int mode, double min, double max) {
    bool changed = false;
    const int result = ChangeAxis(axes_, axis, mode, min, max, &changed);
    if (changed)
        gate_.Update();
    return result;
}

AxisSetting StripChartWidget::Axis(int axis) const {
    // Any other axis reads back as mode -1 with a zero range.
    if (axis != VAL_XAXIS && axis != VAL_LEFT_YAXIS)
        return {-1, 0, 0};
    return axes_[axis];
}

std::vector<double> StripChartWidget::Trace(int trace) const {
    if (trace < 1 || trace > Traces())
        return {};
    const auto& t = data_[trace - 1];
    return std::vector<double>(t.begin(), t.end());
}

void StripChartWidget::paintEvent(QPaintEvent*) {
    gate_.Painted();
    QPainter painter(this);
    Span ys = DrawSpan(axes_[VAL_LEFT_YAXIS].min, axes_[VAL_LEFT_YAXIS].max);
    if (axes_[VAL_LEFT_YAXIS].mode == VAL_AUTOSCALE) {
        double lo = INFINITY;
        double hi = -INFINITY;
        for (const auto& t : data_) {
            for (double v : t) {
                if (std::isfinite(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        }
        // Only true if at least one finite value was found; otherwise the manual range stays.
        if (lo <= hi)
            ys = DrawSpan(lo, hi);
    }
    // The newest point stands at the right end; older ones scroll to the left.
    const Span xs = DrawSpan(0, pointsPerScreen_ - 1);
    const QRect area =
        axesPicture_.Draw(painter, *this, xs, ys, title_, QString(), QString(), false);
    // Clips the traces to the plot area, moved in by one pixel at the left and top.
    painter.setClipRect(area.adjusted(1, 1, 0, 0));
    // Thin cosmetic lines without antialiasing: the cheapest trace the raster engine draws.
    std::vector<QPointF> line;
    for (std::size_t t = 0; t < data_.size(); ++t) {
        const auto& points = data_[t];
        if (points.empty())
            continue;
        // X slot of the oldest point: with 100 points per screen and 40 points held, it is slot
        // 60, so the newest lands on slot 99.
        const double first = pointsPerScreen_ - static_cast<double>(points.size());
        line.clear();
        line.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            line.emplace_back(
                ClampPixel(area.left() + (first + i - xs.lo) / (xs.hi - xs.lo) * area.width()),
                ClampPixel(area.bottom() - (points[i] - ys.lo) / (ys.hi - ys.lo) * area.height()));
        }
        QPen pen(ToColor(colors_[t]), 0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
}

}  // namespace mirx::ui
