// Axis arithmetic shared by graphs and strip charts: the range in effect and its tick marks.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace mirx::ui {

struct AxisSetting {
    int mode = 0;  // VAL_MANUAL or VAL_AUTOSCALE
    double min = 0;
    double max = 10;
    bool operator==(const AxisSetting&) const = default;
};

// Puts a scaling mode on axis VAL_XAXIS or VAL_LEFT_YAXIS, and for VAL_MANUAL its range.
// 0 with *changed saying whether the setting is now another, or UIE_INVALID_INDEX for another
// axis or mode.
int ChangeAxis(std::array<AxisSetting, 2>& axes, int axis, int mode, double min, double max,
               bool* changed);

// A usable span for drawing: an empty or reversed manual range, or no data to autoscale,
// still gives a range of non-zero width, so the graph goes on being drawn.
struct Span {
    double lo;
    double hi;
    bool operator==(const Span&) const = default;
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

// The background, frame, grid and texts of a plot widget, laid out and drawn once into a
// picture and reused for as long as the size, ranges, texts, font and colour stay the same:
// a live view redraws its traces far more often than its axes change.
class AxesPicture {
  public:
    // Draws the widget's background and axes with painter; returns the area left for the data.
    QRect Draw(QPainter& painter, const QWidget& widget, Span x, Span y, const QString& title,
               const QString& xLabel, const QString& yLabel, bool xTickLabels);

  private:
    struct Key {
        QSize size;
        qreal pixelRatio;
        Span x;
        Span y;
        QString title;
        QString xLabel;
        QString yLabel;
        bool xTickLabels;
        QFont font;
        QColor background;
        bool operator==(const Key&) const = default;
    };
    std::optional<Key> key_;
    QPixmap picture_;
    QRect area_;
};

}  // namespace mirx::ui
