// Graphs and strip charts: what the control holds and what it last drew after each call.
#include <cstdint>

#include "ui_fixture.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;
using ui_inspect::PlotRecord;

// kGraph, kStrip and kNoCursors are the ids given in kControls: 36 is the video graph with three
// cursors, x from 1 to 4096 and y from 0 to 1024; 39 is the strip chart; and 40 is a graph with no
// "cursors" field, used to check that cursor calls on it are refused.
constexpr int kGraph = 36;
constexpr int kStrip = 39;
constexpr int kNoCursors = 40;

// Each string is one control's JSON, and Show builds the panel from them in SetUp. The strip
// chart's six traces and 101 points per screen are the numbers that the strip tests' expected
// sizes and indexes are worked from.
const std::vector<std::string> kControls = {
    R"({"id": 36, "kind": "graph", "label": "Video", "top": 10, "left": 10, "width": 300,
        "height": 200, "xMin": 1, "xMax": 4096, "yMin": 0, "yMax": 1024, "cursors": 3})",
    R"({"id": 39, "kind": "strip_chart", "label": "Roll", "top": 220, "left": 10, "width": 300,
        "height": 150, "yMin": 0, "yMax": 4096, "traces": 6, "pointsPerScreen": 101})",
    R"({"id": 40, "kind": "graph", "top": 10, "left": 320, "width": 150, "height": 100})",
};

class GraphTest : public UiTest {
  protected:
    // The panel is built before any data is filled in. x_[i] is 4*i, so x_[255] is 1020. video_[i]
    // is 3*i, so video_[100] is 300 and the largest value, video_[255], is 765, which the
    // autoscale test expects as the y maximum.
    void SetUp() override {
        UiTest::SetUp();
        panel_ = Show(kControls);
        ASSERT_GT(panel_, 0);
        for (int i = 0; i < 256; ++i) {
            x_[i] = 4.0 * i;
            video_[i] = static_cast<std::uint16_t>(i * 3);
        }
    }
    // Plots all 256 points of x_ (doubles) against video_ (unsigned shorts) on the video graph,
    // with plot style 5, point style 10, line style 0 and the given colour. It returns the new
    // plot's handle, which is above zero on success; calling it several times gives several plots
    // with distinct handles.
    int PlotVideo(int color) {
        return PlotXY(panel_, kGraph, x_, video_, 256, VAL_DOUBLE, VAL_UNSIGNED_SHORT_INTEGER, 5,
                      10, 0, 1, color);
    }
    // Reduces plot records to their handles, in order, so that one vector comparison checks both
    // which plots are there and their order.
    std::vector<int> Handles(const std::vector<PlotRecord>& plots) {
        std::vector<int> h;
        for (const PlotRecord& p : plots)
            h.push_back(p.handle);
        return h;
    }
    int panel_ = 0;
    double x_[256];
    std::uint16_t video_[256];
};

// Plots reports what the control holds and DrawnPlots what it last drew; with refresh on, a plot
// appears in both right after PlotXY.
TEST_F(GraphTest, PlotXYKeepsThePointsAsDoublesWithTheirStyles) {
    const int h = PlotVideo(0xFF0000);
    ASSERT_GT(h, 0);
    const auto plots = ui_inspect::Plots(panel_, kGraph);
    ASSERT_EQ(plots.size(), 1u);
    const PlotRecord& p = plots[0];
    EXPECT_EQ(p.handle, h);
    EXPECT_EQ(p.kind, PlotRecord::XY);
    ASSERT_EQ(p.x.size(), 256u);
    // The expected values come from SetUp: x is 4*255 = 1020, and y is 3*100 = 300, read from an
    // unsigned short and kept as a double.
    EXPECT_EQ(p.x[255], 1020.0);
    EXPECT_EQ(p.y[100], 300.0);
    EXPECT_EQ(p.plotStyle, 5);
    EXPECT_EQ(p.pointStyle, 10);
    EXPECT_EQ(p.lineStyle, 0);
    EXPECT_EQ(p.color, 0xFF0000);
    EXPECT_EQ(Handles(ui_inspect::DrawnPlots(panel_, kGraph)), std::vector<int>{h});
}

// Integers and floats go in and come back as doubles. After that, each faulty call returns its
// code, and the last check shows that none of them added a plot.
TEST_F(GraphTest, PlotXYReadsEveryDataType) {
    const int xi[3] = {1, 2, 3};
    const float yf[3] = {0.5f, 1.5f, 2.5f};
    ASSERT_GT(PlotXY(panel_, kGraph, xi, yf, 3, VAL_INTEGER, VAL_FLOAT, 0, 0, 0, 1, 0), 0);
    const PlotRecord p = ui_inspect::Plots(panel_, kGraph).at(0);
    EXPECT_THAT(p.x, ElementsAre(1.0, 2.0, 3.0));
    EXPECT_THAT(p.y, ElementsAre(0.5, 1.5, 2.5));
    // 99 is used as an arbitrary value that is not one of the VAL_ data type constants, so the
    // call is refused as a type mismatch rather than as an index fault.
    EXPECT_EQ(PlotXY(panel_, kGraph, xi, yf, 3, 99, VAL_FLOAT, 0, 0, 0, 1, 0), UIE_TYPE_MISMATCH);
    EXPECT_EQ(PlotXY(panel_, kGraph, xi, yf, 0, VAL_INTEGER, VAL_FLOAT, 0, 0, 0, 1, 0),
              UIE_INVALID_INDEX);
    EXPECT_EQ(PlotXY(panel_, kGraph, nullptr, yf, 3, VAL_INTEGER, VAL_FLOAT, 0, 0, 0, 1, 0),
              UIE_INVALID_INDEX);
    // Plotting XY data on the strip chart is refused by control kind, with the same code as a bad
    // data type.
    EXPECT_EQ(PlotXY(panel_, kStrip, xi, yf, 3, VAL_INTEGER, VAL_FLOAT, 0, 0, 0, 1, 0),
              UIE_TYPE_MISMATCH);
    // A count no array of the programs has is refused before anything is read.
    EXPECT_EQ(PlotXY(panel_, kGraph, xi, yf, 2000000000, VAL_INTEGER, VAL_FLOAT, 0, 0, 0, 1, 0),
              UIE_INVALID_INDEX);
    // Only the plot from the first, good call remains; the four refused calls left the graph as it
    // was.
    EXPECT_EQ(ui_inspect::Plots(panel_, kGraph).size(), 1u);
}

// Handles rise with each new plot, so the rectangle's handle is above the point's. A rectangle
// keeps its two corners as an x pair and a y pair, and keeps its frame and fill colours
// separately.
TEST_F(GraphTest, PointsAndRectanglesAreKeptWithTheirColours) {
    const int point = PlotPoint(panel_, kGraph, 2048.0, 500.0, 12, 0x000000);
    const int rect = PlotRectangle(panel_, kGraph, 412, 0.0, 612, 0.35, 0x00FF00, 0x00FF00);
    ASSERT_GT(point, 0);
    ASSERT_GT(rect, point);
    const auto plots = ui_inspect::Plots(panel_, kGraph);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].kind, PlotRecord::POINT);
    EXPECT_THAT(plots[0].x, ElementsAre(2048.0));
    EXPECT_THAT(plots[0].y, ElementsAre(500.0));
    EXPECT_EQ(plots[0].pointStyle, 12);
    EXPECT_EQ(plots[1].kind, PlotRecord::RECTANGLE);
    EXPECT_THAT(plots[1].x, ElementsAre(412.0, 612.0));
    EXPECT_THAT(plots[1].y, ElementsAre(0.0, 0.35));
    EXPECT_EQ(plots[1].color, 0x00FF00);
    EXPECT_EQ(plots[1].fillColor, 0x00FF00);
}

// Cursor 2 is placed before any plot, to show at the end that deleting every plot does not move
// it.
TEST_F(GraphTest, DeleteGraphPlotRemovesOneOrAllAndLeavesTheCursors) {
    ASSERT_EQ(SetGraphCursor(panel_, kGraph, 2, 100, 0.75), 0);
    const int a = PlotVideo(1);
    const int b = PlotVideo(2);
    const int c = PlotVideo(3);
    // Deleting b keeps the order of the rest, a then c, both in what is held and in what is drawn.
    ASSERT_EQ(DeleteGraphPlot(panel_, kGraph, b, VAL_IMMEDIATE_DRAW), 0);
    EXPECT_EQ(Handles(ui_inspect::Plots(panel_, kGraph)), (std::vector<int>{a, c}));
    EXPECT_EQ(Handles(ui_inspect::DrawnPlots(panel_, kGraph)), (std::vector<int>{a, c}));
    // b's handle is gone after the first delete, so deleting it again is an index fault rather
    // than a no-op.
    EXPECT_EQ(DeleteGraphPlot(panel_, kGraph, b, VAL_IMMEDIATE_DRAW), UIE_INVALID_INDEX);

    ASSERT_EQ(DeleteGraphPlot(panel_, kGraph, VAL_DELETE_ALL_PLOTS, VAL_IMMEDIATE_DRAW), 0);
    EXPECT_TRUE(ui_inspect::Plots(panel_, kGraph).empty());
    EXPECT_TRUE(ui_inspect::DrawnPlots(panel_, kGraph).empty());
    double x = 0;
    double y = 0;
    ASSERT_EQ(GetGraphCursor(panel_, kGraph, 2, &x, &y), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0.75);
}

// With VAL_DELAYED_DRAW the plot leaves the held list at once, but the control keeps showing it
// until the next event processing redraws it.
TEST_F(GraphTest, ADelayedDeleteIsDrawnAtTheNextEventProcessing) {
    PlotVideo(1);
    ASSERT_EQ(DeleteGraphPlot(panel_, kGraph, VAL_DELETE_ALL_PLOTS, VAL_DELAYED_DRAW), 0);
    EXPECT_TRUE(ui_inspect::Plots(panel_, kGraph).empty());
    EXPECT_EQ(ui_inspect::DrawnPlots(panel_, kGraph).size(), 1u);
    ProcessSystemEvents();
    EXPECT_TRUE(ui_inspect::DrawnPlots(panel_, kGraph).empty());
}

// The video graph's redraw: delete all, refresh off, three plots, then one RefreshGraph.
TEST_F(GraphTest, RefreshOffHoldsTheRedrawUntilRefreshGraph) {
    // old is drawn at once because refresh is still on. The delayed delete is queued, but refresh
    // is turned off before any events are processed, so that redraw never happens.
    const int old = PlotVideo(1);
    DeleteGraphPlot(panel_, kGraph, VAL_DELETE_ALL_PLOTS, VAL_DELAYED_DRAW);
    ASSERT_EQ(SetCtrlAttribute(panel_, kGraph, ATTR_REFRESH_GRAPH, 0), 0);
    const int video = PlotVideo(0xFF0000);
    const int curve = PlotVideo(0x008000);
    const int mark = PlotPoint(panel_, kGraph, 2048.0, 1.0, 12, 0);
    for (int i = 0; i < 3; ++i)
        ProcessSystemEvents();

    EXPECT_EQ(Handles(ui_inspect::Plots(panel_, kGraph)), (std::vector<int>{video, curve, mark}));
    // Three rounds of event processing do not redraw while refresh is off, so the screen still
    // shows only old.
    EXPECT_EQ(Handles(ui_inspect::DrawnPlots(panel_, kGraph)), std::vector<int>{old});

    // RefreshGraph draws exactly what the graph holds, in plot order.
    ASSERT_EQ(RefreshGraph(panel_, kGraph), 0);
    EXPECT_EQ(Handles(ui_inspect::DrawnPlots(panel_, kGraph)),
              (std::vector<int>{video, curve, mark}));

    // Deleting with refresh off is held too; turning it on draws what the graph holds.
    DeleteGraphPlot(panel_, kGraph, curve, VAL_IMMEDIATE_DRAW);
    // An immediate-draw delete is held too while refresh is off, so all three plots are still on
    // screen.
    EXPECT_EQ(ui_inspect::DrawnPlots(panel_, kGraph).size(), 3u);
    // Turning refresh back on redraws at once from the held list, so the plots are video and mark.
    ASSERT_EQ(SetCtrlAttribute(panel_, kGraph, ATTR_REFRESH_GRAPH, 1), 0);
    EXPECT_EQ(Handles(ui_inspect::DrawnPlots(panel_, kGraph)), (std::vector<int>{video, mark}));
}

// Cursors 1 to 3 go to x = 100, 200 and 300, and then cursor 1 is moved to 5000, past the x axis
// maximum of 4096, without being clamped.
TEST_F(GraphTest, CursorsKeepWhereTheProgramPutsThem) {
    for (int c = 1; c <= 3; ++c) {
        ASSERT_EQ(SetGraphCursor(panel_, kGraph, c, 100.0 * c, 0.75), 0);
    }
    ASSERT_EQ(SetGraphCursor(panel_, kGraph, 1, 5000, 1.0), 0);  // beyond the x axis: kept
    double x = 0;
    double y = 0;
    // ui_inspect::Cursor reads the widget's own cursor position, while GetGraphCursor reads it
    // through the program's API; both agree with what was set.
    ASSERT_TRUE(ui_inspect::Cursor(panel_, kGraph, 1, &x, &y));
    EXPECT_EQ(x, 5000);
    EXPECT_EQ(y, 1.0);
    ASSERT_EQ(GetGraphCursor(panel_, kGraph, 3, &x, &y), 0);
    EXPECT_EQ(x, 300);
    // This graph has "cursors": 3, so only indexes 1 to 3 are valid. Graph 40 declares none, so
    // even index 1 is refused; the strip chart is refused by kind instead.
    EXPECT_EQ(SetGraphCursor(panel_, kGraph, 0, 1, 1), UIE_INVALID_INDEX);
    EXPECT_EQ(SetGraphCursor(panel_, kGraph, 4, 1, 1), UIE_INVALID_INDEX);
    EXPECT_EQ(SetGraphCursor(panel_, kNoCursors, 1, 1, 1), UIE_INVALID_INDEX);
    EXPECT_EQ(SetGraphCursor(panel_, kStrip, 1, 1, 1), UIE_TYPE_MISMATCH);
}

// A manual range is stored as given. Switching the left y axis to autoscale after PlotVideo makes
// it follow the data, giving 0 to 765, the smallest and largest of video_.
TEST_F(GraphTest, AxisScalingSetsTheRangeOrFollowsTheData) {
    ASSERT_EQ(SetAxisScalingMode(panel_, kGraph, VAL_XAXIS, VAL_MANUAL, 1.0, 1024.0), 0);
    ui_inspect::AxisRange a = ui_inspect::Axis(panel_, kGraph, VAL_XAXIS);
    EXPECT_EQ(a.mode, VAL_MANUAL);
    EXPECT_EQ(a.min, 1.0);
    EXPECT_EQ(a.max, 1024.0);

    PlotVideo(1);
    ASSERT_EQ(SetAxisScalingMode(panel_, kGraph, VAL_LEFT_YAXIS, VAL_AUTOSCALE, 0, 0), 0);
    a = ui_inspect::Axis(panel_, kGraph, VAL_LEFT_YAXIS);
    EXPECT_EQ(a.mode, VAL_AUTOSCALE);
    EXPECT_EQ(a.min, 0.0);
    EXPECT_EQ(a.max, 765.0);

    // An empty range is taken as given; the graph goes on drawing.
    ASSERT_EQ(SetAxisScalingMode(panel_, kGraph, VAL_LEFT_YAXIS, VAL_MANUAL, 500, 500), 0);
    a = ui_inspect::Axis(panel_, kGraph, VAL_LEFT_YAXIS);
    EXPECT_EQ(a.min, 500);
    EXPECT_EQ(a.max, 500);
    // There is no assertion here: the test passes if painting with a zero-width range returns.
    ui_inspect::ControlWidget(panel_, kGraph)->repaint();
    // So is one finer than its values can tell apart: its ticks all come out equal.
    ASSERT_EQ(SetAxisScalingMode(panel_, kGraph, VAL_LEFT_YAXIS, VAL_MANUAL, 1e16, 1e16 + 2), 0);
    ui_inspect::ControlWidget(panel_, kGraph)->repaint();

    // 2 as an axis and 9 as a mode are arbitrary values outside the constants the call accepts.
    EXPECT_EQ(SetAxisScalingMode(panel_, kGraph, 2, VAL_MANUAL, 0, 1), UIE_INVALID_INDEX);
    EXPECT_EQ(SetAxisScalingMode(panel_, kGraph, VAL_XAXIS, 9, 0, 1), UIE_INVALID_INDEX);
}

// The values go round robin over the six traces. roll[6*k + t] = 1000*(t+1) + k, so trace t gets
// 1000*t, 1000*t + 1, and so on up to 1000*t + 99. That is 100 values each, below the 101 per
// screen, so none are dropped.
TEST_F(GraphTest, AStripChartShareValuesRoundRobinOverItsTraces) {
    double roll[600];
    for (int k = 0; k < 100; ++k) {
        for (int t = 0; t < 6; ++t)
            roll[6 * k + t] = 1000.0 * (t + 1) + k;
    }
    ASSERT_EQ(PlotStripChart(panel_, kStrip, roll, 600, 0, 0, VAL_DOUBLE), 0);
    for (int t = 1; t <= 6; ++t) {
        const std::vector<double> trace = ui_inspect::StripTrace(panel_, kStrip, t);
        ASSERT_EQ(trace.size(), 100u) << t;
        EXPECT_EQ(trace.front(), 1000.0 * t);
        EXPECT_EQ(trace.back(), 1000.0 * t + 99);
    }
}

// Each call puts 100 values on each trace, 200 in all, and only the newest 101 are kept. Trace 4
// takes the indexes that leave 3 when divided by 6, so it keeps index 597 from the first call (3 +
// 6*99) and then all 100 of its values from the second.
TEST_F(GraphTest, AStripChartKeepsPointsPerScreenDroppingTheOldest) {
    double first[600];
    double second[600];
    for (int i = 0; i < 600; ++i) {
        first[i] = i;
        second[i] = 10000 + i;
    }
    PlotStripChart(panel_, kStrip, first, 600, 0, 0, VAL_DOUBLE);
    PlotStripChart(panel_, kStrip, second, 600, 0, 0, VAL_DOUBLE);
    const std::vector<double> trace4 = ui_inspect::StripTrace(panel_, kStrip, 4);
    ASSERT_EQ(trace4.size(), 101u);
    EXPECT_EQ(trace4.front(), 3 + 6 * 99);  // the newest of the first call
    EXPECT_EQ(trace4[1], 10000 + 3);        // then the whole second call
    EXPECT_EQ(trace4.back(), 10000 + 3 + 6 * 99);

    // Shrinking points per screen to 10 trims each trace to its newest 10 values, so the last
    // value is unchanged.
    ASSERT_EQ(SetCtrlAttribute(panel_, kStrip, ATTR_POINTS_PER_SCREEN, 10), 0);
    EXPECT_EQ(ui_inspect::StripTrace(panel_, kStrip, 4).size(), 10u);
    EXPECT_EQ(ui_inspect::StripTrace(panel_, kStrip, 4).back(), 10000 + 3 + 6 * 99);
    // Clearing empties every trace.
    ASSERT_EQ(ClearStripChart(panel_, kStrip), 0);
    EXPECT_TRUE(ui_inspect::StripTrace(panel_, kStrip, 4).empty());
}

// One call with more than a screen of values, and a count the traces do not divide: each trace
// ends with its own newest 101 values, whatever it held before.
TEST_F(GraphTest, AStripChartCallLongerThanAScreenKeepsEachTracesNewestValues) {
    // One value per trace is plotted first, so the next call's first value goes to trace 1 again.
    // These six values are also older than any that can survive the long call.
    double old[6] = {-1, -2, -3, -4, -5, -6};
    PlotStripChart(panel_, kStrip, old, 6, 0, 0, VAL_DOUBLE);
    // 904 = 6*150 + 4 values, with value i going to trace (i mod 6) + 1. Trace 1's newest is index
    // 900. Trace 5's newest is 6*149 + 4 = 898, and it keeps 101 values going back to 298, each 6
    // apart.
    std::vector<double> values(6 * 150 + 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i);
    ASSERT_EQ(PlotStripChart(panel_, kStrip, values.data(), static_cast<int>(values.size()), 0, 0,
                             VAL_DOUBLE),
              0);
    for (int t = 1; t <= 6; ++t) {
        const std::vector<double> trace = ui_inspect::StripTrace(panel_, kStrip, t);
        // Traces 1 to 4 got 151 values of the call, 5 and 6 got 150.
        const double last = t <= 4 ? 6 * 150 + (t - 1) : 6 * 149 + (t - 1);
        ASSERT_EQ(trace.size(), 101u) << t;
        EXPECT_EQ(trace.back(), last) << t;
        EXPECT_EQ(trace.front(), last - 6 * 100) << t;
        for (std::size_t k = 1; k < trace.size(); ++k)
            ASSERT_EQ(trace[k] - trace[k - 1], 6) << t << " at " << k;
    }
}

// With two traces, start 1 and skip 1 read words[1], words[3], words[5] and words[7], which are 1,
// 2, 3 and 4, and deal them out alternately to traces 1 and 2. The count of 4 is the number of
// values taken, not the number of array elements passed over.
TEST_F(GraphTest, AStripChartTakesStartAndSkipAndOtherDataTypes) {
    ASSERT_EQ(SetCtrlAttribute(panel_, kStrip, ATTR_NUM_TRACES, 2), 0);
    const std::uint16_t words[8] = {9, 1, 9, 2, 9, 3, 9, 4};
    ASSERT_EQ(PlotStripChart(panel_, kStrip, words, 4, 1, 1, VAL_UNSIGNED_SHORT_INTEGER), 0);
    EXPECT_THAT(ui_inspect::StripTrace(panel_, kStrip, 1), ElementsAre(1.0, 3.0));
    EXPECT_THAT(ui_inspect::StripTrace(panel_, kStrip, 2), ElementsAre(2.0, 4.0));
    // Only two traces are in use now, so trace 3 gets nothing.
    EXPECT_TRUE(ui_inspect::StripTrace(panel_, kStrip, 3).empty());
    EXPECT_EQ(PlotStripChart(panel_, kStrip, words, 4, -1, 0, VAL_UNSIGNED_SHORT_INTEGER),
              UIE_INVALID_INDEX);
    // 77 is an arbitrary value outside the data type constants. The call after it is refused
    // because kGraph is not a strip chart.
    EXPECT_EQ(PlotStripChart(panel_, kStrip, words, 4, 0, 0, 77), UIE_TYPE_MISMATCH);
    EXPECT_EQ(PlotStripChart(panel_, kGraph, words, 4, 0, 0, VAL_UNSIGNED_SHORT_INTEGER),
              UIE_TYPE_MISMATCH);
}

// Colours are stored per trace and read back unchanged. Trace 0 and trace kMaxStripTraces + 1 are
// refused as index faults, and ATTR_VISIBLE is refused because it is not a trace attribute.
TEST_F(GraphTest, AStripChartHasTraceColoursAndAYRange) {
    const int colors[6] = {0x008000, 0x008000, 0x000000, 0xFF0000, 0xFF0000, 0xFF0000};
    for (int t = 1; t <= 6; ++t) {
        ASSERT_EQ(SetTraceAttribute(panel_, kStrip, t, ATTR_TRACE_COLOR, colors[t - 1]), 0);
    }
    for (int t = 1; t <= 6; ++t) {
        int c = -1;
        ASSERT_EQ(GetTraceAttribute(panel_, kStrip, t, ATTR_TRACE_COLOR, &c), 0);
        EXPECT_EQ(c, colors[t - 1]);
    }
    EXPECT_EQ(SetTraceAttribute(panel_, kStrip, 0, ATTR_TRACE_COLOR, 0), UIE_INVALID_INDEX);
    EXPECT_EQ(SetTraceAttribute(panel_, kStrip, kMaxStripTraces + 1, ATTR_TRACE_COLOR, 0),
              UIE_INVALID_INDEX);
    EXPECT_EQ(SetTraceAttribute(panel_, kStrip, 1, ATTR_VISIBLE, 0), UIE_INVALID_ATTRIBUTE);

    // The strip chart's y axis takes a manual range like a graph's. The repaint afterwards has no
    // assertion: the test passes if it returns.
    ASSERT_EQ(SetAxisScalingMode(panel_, kStrip, VAL_LEFT_YAXIS, VAL_MANUAL, 460, 540), 0);
    const ui_inspect::AxisRange y = ui_inspect::Axis(panel_, kStrip, VAL_LEFT_YAXIS);
    EXPECT_EQ(y.min, 460);
    EXPECT_EQ(y.max, 540);
    ui_inspect::ControlWidget(panel_, kStrip)->repaint();
}

}  // namespace
}  // namespace ui_test
