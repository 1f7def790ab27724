// A graph control: plots with handles, two axes, up to three cursors, drawn with QPainter.
//
// The graph keeps two lists: the plots it holds and the plots last drawn. With the refresh
// attribute on, every change is drawn at once (a delayed delete at the next event processing);
// with it off, the drawn list stays until RefreshGraph, so a redraw of many plots shows once.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

#include "platform/ui/axis.h"
#include "platform/ui/frame_gate.h"
#include "platform/ui/ui_inspect.h"

namespace mirx::ui {

struct GraphSetup {
    QString title;
    QString xLabel;
    QString yLabel;
    double xMin = 0;
    double xMax = 10;
    double yMin = 0;
    double yMax = 10;
    int cursors = 0;
};

class GraphWidget : public QWidget {
  public:
    static constexpr int kMaxCursors = 3;

    GraphWidget(const GraphSetup& setup, QWidget* parent);

    // Takes the record (its handle is set here) and returns the handle, above 0.
    int AddPlot(ui_inspect::PlotRecord record);
    // plotHandle VAL_DELETE_ALL_PLOTS removes every plot. Returns 0 or UIE_INVALID_INDEX.
    int DeletePlot(int plotHandle, int refresh);
    void Refresh();
    void SetAutoRefresh(bool on);
    bool AutoRefresh() const { return autoRefresh_; }

    int SetAxis(int axis, int mode, double min, double max);
    // The range in effect: the manual one as set, or the autoscaled one of the held plots.
    ui_inspect::AxisRange Axis(int axis) const;

    int CursorCount() const { return cursorCount_; }
    int SetCursor(int cursor, double x, double y);
    bool Cursor(int cursor, double* x, double* y) const;

    const std::vector<ui_inspect::PlotRecord>& Plots() const { return plots_; }
    const std::vector<ui_inspect::PlotRecord>& DrawnPlots() const { return drawn_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Changed(bool now);
    Span EffectiveSpan(int axis, const std::vector<ui_inspect::PlotRecord>& plots) const;

    GraphSetup setup_;
    std::vector<ui_inspect::PlotRecord> plots_;
    std::vector<ui_inspect::PlotRecord> drawn_;
    int nextHandle_ = 1;
    bool autoRefresh_ = true;
    QTimer delayedSync_;  // a delayed delete, drawn at the next event processing
    std::array<AxisSetting, 2> axes_;
    int cursorCount_ = 0;
    struct CursorPos {
        double x = 0;
        double y = 0;
    };
    std::array<CursorPos, kMaxCursors> cursors_{};
    AxesPicture axesPicture_;
    FrameGate gate_{this, {}, FrameGate::Timing::kAfterTheCall};
};

}  // namespace mirx::ui
