// A strip chart control: several traces of values that scroll in from the right, drawn with
// QPainter. Each trace keeps the last points-per-screen values.
#pragma once

#include <QWidget>
#include <array>
#include <deque>
#include <vector>

#include "platform/ui/axis.h"
#include "platform/ui/frame_gate.h"
#include "platform/ui/ui.h"

namespace mirx::ui {

struct StripSetup {
    QString title;
    double yMin = 0;
    double yMax = 10;
    int traces = 1;
    int pointsPerScreen = 100;
};

class StripChartWidget : public QWidget {
  public:
    StripChartWidget(const StripSetup& setup, QWidget* parent);

    // Values in order, trace 1, 2, ..., n, 1, ... from the first.
    void Append(const std::vector<double>& values);
    void Clear();

    int Traces() const { return static_cast<int>(data_.size()); }
    int SetTraces(int count);  // 1 to kMaxStripTraces; traces that stay keep their points
    int PointsPerScreen() const { return pointsPerScreen_; }
    int SetPointsPerScreen(int points);
    int ScrollMode() const { return scrollMode_; }
    void SetScrollMode(int mode) { scrollMode_ = mode; }

    int SetTraceColor(int trace, int color);
    int TraceColor(int trace, int* color) const;
    int SetAxis(int axis, int mode, double min, double max);
    AxisSetting Axis(int axis) const;

    // Points of trace (from 1), oldest first; empty for a trace that does not exist.
    std::vector<double> Trace(int trace) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Trim();

    QString title_;
    std::vector<std::deque<double>> data_;
    std::array<int, kMaxStripTraces> colors_{};
    int pointsPerScreen_;
    int scrollMode_ = 0;
    std::array<AxisSetting, 2> axes_;
    AxesPicture axesPicture_;
    FrameGate gate_{this, {}, FrameGate::Timing::kAfterTheCall};
};

}  // namespace mirx::ui
