/*
 * Handles the arithmetic and drawing behind plot axes. ChangeAxis updates one of two axis
 * settings, DrawSpan turns any range into one of non-zero width, NiceTicks chooses round tick
 * values, and DrawAxes lays out and paints the frame, grid, labels and titles and returns the
 * rectangle left for data. AxesPicture keeps the output of DrawAxes in a pixmap keyed on
 * everything that affects it, and draws again only when that key changes.
 */
#include "platform/ui/axis.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/ui/ui.h"

namespace mirx::ui {

namespace {

constexpr int kMargin = 4;
const QColor kGridColor(0xD8, 0xD8, 0xD8);
const QColor kFrameColor(0x60, 0x60, 0x60);

}  // namespace

// axes is indexed by the axis value itself. For VAL_AUTOSCALE the stored range is kept, so only
// the mode can change, and a later switch to VAL_MANUAL brings its own range.
int ChangeAxis(std::array<AxisSetting, 2>& axes, int axis, int mode, double min, double max,
               bool* changed) {
    *changed = false;
    if (axis != VAL_XAXIS && axis != VAL_LEFT_YAXIS)
        return UIE_INVALID_INDEX;
    if (mode != VAL_MANUAL && mode != VAL_AUTOSCALE)
        return UIE_INVALID_INDEX;
    AxisSetting next = axes[axis];
    next.mode = mode;
    if (mode == VAL_MANUAL) {
        next.min = min;
        next.max = max;
    }
    *changed = !(next == axes[axis]);
    axes[axis] = next;
    return 0;
}

Span DrawSpan(double min, double max) {
    if (std::isnan(min) || std::isnan(max))
        return {0, 1};
    // Far beyond any value drawn, and keeps max - min finite.
    constexpr double kLimit = 1e300;
    min = std::clamp(min, -kLimit, kLimit);
    max = std::clamp(max, -kLimit, kLimit);
    if (max < min)
        std::swap(min, max);
    // A range that is empty or too thin is padded by 1% of min, or by 1 when min is 0. For
    // example, 5 to 5 becomes 4.95 to 5.05, and 0 to 0 becomes -1 to 1.
    if (max - min < 1e-300 * (1 + std::fabs(min))) {
        const double pad = min == 0 ? 1 : std::fabs(min) * 0.01;
        return {min - pad, max + pad};
    }
    return {min, max};
}

std::vector<double> NiceTicks(Span span, int maxTicks) {
    std::vector<double> ticks;
    const double range = span.hi - span.lo;
    if (!(range > 0) || maxTicks < 1 || !std::isfinite(range))
        return ticks;
    // Picks the smallest of 1, 2, 5 or 10 times a power of ten that is at least range / maxTicks.
    // For 0 to 10 with maxTicks 4, rough is 2.5 and power is 1, so the step is 5 and the ticks are
    // 0, 5 and 10.
    const double rough = range / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= rough)
            break;
    }
    const double first = std::ceil(span.lo / step) * step;
    for (int i = 0; i <= maxTicks + 1; ++i) {
        const double t = first + i * step;
        // The small tolerance keeps a tick that sits exactly on span.hi despite rounding error.
        if (t > span.hi + step * 1e-9)
            break;
        // A tick that is only rounding error away from zero becomes exactly 0, so it is never
        // labelled as a tiny or negative zero.
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    }
    return ticks;
}

// Uses just enough decimals to tell ticks apart. A step of 0.2 gives one decimal and 0.05 gives
// two, with at most six, and whole steps get none.
QString TickLabel(double value, double step) {
    // Ticks of a range finer than the values' precision come out equal: a step of 0.
    constexpr double kMostDecimals = 6;
    const double decimals =
        step > 0 && step < 1 ? std::min(std::ceil(-std::log10(step)), kMostDecimals) : 0;
    return QString::number(value, 'f', static_cast<int>(decimals));
}

QRect DrawAxes(QPainter& painter, const QRect& rect, Span x, Span y, const QString& title,
               const QString& xLabel, const QString& yLabel, bool xTickLabels) {
    const QFontMetrics fm(painter.font());
    const int line = fm.height();
    // Aims for about one y tick every two text lines. For example, 200 pixels with 16-pixel lines
    // gives 6, and there are always at least 2.
    const std::vector<double> yTicks = NiceTicks(y, std::max(2, rect.height() / (2 * line)));
    const double yStep = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : 1;
    int labelWidth = 0;
    for (double t : yTicks) {
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(TickLabel(t, yStep)));
    }
    // The left margin holds the widest y tick label, a 4-pixel gap and, when there is a y label,
    // one rotated line. The top makes room for the title, and the bottom for the x tick labels and
    // the x label.
    QRect area = rect.adjusted(kMargin + labelWidth + 4 + (yLabel.isEmpty() ? 0 : line),
                               kMargin + (title.isEmpty() ? 0 : line), -kMargin - 6,
                               -kMargin - (xTickLabels ? line : 0) - (xLabel.isEmpty() ? 0 : line));
    // When the texts leave almost no room, the frame falls back to the whole rect less one pixel.
    if (area.width() < 4 || area.height() < 4)
        area = rect.adjusted(1, 1, -1, -1);

    painter.fillRect(area, Qt::white);
    const std::vector<double> xTicks = NiceTicks(x, std::max(2, area.width() / 60));
    const double xStep = xTicks.size() > 1 ? xTicks[1] - xTicks[0] : 1;
    // These map data values to pixels inside area. y is flipped, so y.lo lands on the bottom edge.
    auto px = [&](double v) { return area.left() + (v - x.lo) / (x.hi - x.lo) * area.width(); };
    auto py = [&](double v) { return area.bottom() - (v - y.lo) / (y.hi - y.lo) * area.height(); };
    painter.setPen(kGridColor);
    for (double t : xTicks)
        painter.drawLine(QPointF(px(t), area.top()), QPointF(px(t), area.bottom()));
    for (double t : yTicks)
        painter.drawLine(QPointF(area.left(), py(t)), QPointF(area.right(), py(t)));

    painter.setPen(kFrameColor);
    painter.drawRect(area);
    for (double t : yTicks) {
        // Each y label is right-aligned in the strip left of the frame and centred on its grid
        // line.
        const QRectF r(rect.left(), py(t) - line / 2.0, area.left() - rect.left() - 3, line);
        painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, TickLabel(t, yStep));
    }
    if (xTickLabels) {
        for (double t : xTicks) {
            const QRectF r(px(t) - 40, area.bottom() + 2, 80, line);
            painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop, TickLabel(t, xStep));
        }
    }
    if (!title.isEmpty()) {
        painter.drawText(QRect(rect.left(), rect.top() + 1, rect.width(), line), Qt::AlignHCenter,
                         title);
    }
    if (!xLabel.isEmpty()) {
        painter.drawText(QRect(area.left(), rect.bottom() - line, area.width(), line),
                         Qt::AlignHCenter, xLabel);
    }
    if (!yLabel.isEmpty()) {
        painter.save();
        // The y label is drawn rotated a quarter turn, centred on the area's vertical middle, near
        // the left edge of rect.
        painter.translate(rect.left() + kMargin, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-area.height() / 2, 0, area.height(), line), Qt::AlignHCenter,
                         yLabel);
        painter.restore();
    }
    return area;
}

QRect AxesPicture::Draw(QPainter& painter, const QWidget& widget, Span x, Span y,
                        const QString& title, const QString& xLabel, const QString& yLabel,
                        bool xTickLabels) {
    Key key{
        widget.size(), widget.devicePixelRatioF(),       x, y, title, xLabel, yLabel, xTickLabels,
        widget.font(), widget.palette().window().color()};
    // key_ starts empty, so the first call always draws. Any change of size, pixel ratio, range,
    // text, font or background colour draws again.
    if (key_ != key) {
        // The pixmap is sized in device pixels, so 300 by 200 at ratio 2 becomes 600 by 400.
        // Setting the ratio lets DrawAxes keep working in widget coordinates.
        picture_ = QPixmap(key.size * key.pixelRatio);
        picture_.setDevicePixelRatio(key.pixelRatio);
        picture_.fill(key.background);
        QPainter p(&picture_);
        p.setFont(key.font);
        area_ =
            DrawAxes(p, QRect(QPoint(0, 0), key.size), x, y, title, xLabel, yLabel, xTickLabels);
        key_ = std::move(key);
    }
    painter.drawPixmap(0, 0, picture_);
    return area_;
}

}  // namespace mirx::ui
