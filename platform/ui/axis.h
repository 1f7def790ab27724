// Axis arithmetic shared by graphs and strip charts: the range in effect and its tick marks.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace mirx::ui {

struct AxisSetting {
    int mode = 0;  // VAL_MANUAL or VAL_AUTOSCALE
    double min = 0;
    double max = 10;
};

// A usable span for drawing: an empty or reversed manual range, or no data to autoscale,
// still gives a range of non-zero width, so the graph goes on being drawn.
struct Span {
    double lo;
    double hi;
};
Span DrawSpan(double min, double max);

// Tick positions at 1, 2 or 5 times a power of ten, at most about maxTicks of them.
// Keeps a mapped coordinate where the painter can handle it (far-off values, infinities).
inline double ClampPixel(double v) {
    constexpr double kFar = 1e6;
    return v != v ? 0 : (v < -kFar ? -kFar : (v > kFar ? kFar : v));
}

std::vector<double> NiceTicks(Span span, int maxTicks);
QString TickLabel(double value, double step);

// Frame, grid, tick labels and axis names of a plot area inside rect; returns the area left
// for the data.
QRect DrawAxes(QPainter& painter, const QRect& rect, Span x, Span y, const QString& title,
               const QString& xLabel, const QString& yLabel, bool xTickLabels);

}  // namespace mirx::ui
