// The roll graph and the video graph, checked on what the graph controls hold.
#include "scope/app/graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/colors.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlDouble;

// Each roll-graph test starts from a program running without a sensor, with a pixel count of 4096
// and a history of all zeros.
class RollGraph : public scope_test::ScopeFixture {
  protected:
    void SetUp() override {
        StartWithoutSensor();
        // The zoom-off axis runs from 0 up to this count, which is why
        // ZoomOffShowsTheWholePixelRange expects 4096.
        pixelCount = 4096;
        // The history a new process starts with, whatever an earlier test plotted.
        std::fill(std::begin(rollBuffer), std::end(rollBuffer), 0.0);
    }
    // Plots one set from set point S, upper and lower tolerance and value v. The argument order is
    // S, U, L, v, while ZoomCase stores S, L, U, so the zoom test passes c.U before c.L.
    void Sample(int S, int U, int L, int v) {
        para0.teachValue = static_cast<uint16_t>(S);
        para0.upperTolerance = static_cast<uint16_t>(U);
        para0.lowerTolerance = static_cast<uint16_t>(L);
        evalValue = static_cast<uint16_t>(v);
        PlotRAWGraph();
    }
    // The newest set is the last one in the buffer. With six traces per set, as the 6 * k indexing
    // in these tests assumes, kRollSets * 6 - 7 + trace equals (kRollSets - 1) * 6 + trace - 1, so
    // trace runs from 1 to 6.
    double Newest(int trace) const { return rollBuffer[kRollSets * kRollTraces - 7 + trace]; }
    // Returns -1 for an empty trace, so a missing trace fails against any of the positive values
    // the cases expect.
    double ChartNewest(int trace) const {
        const auto points = ui_inspect::StripTrace(panelMain, MAIN_ROLL_GRAPH, trace);
        return points.empty() ? -1 : points.back();
    }
};

TEST_F(RollGraph, FirstSampleFollowsNinetyNineZeroSets) {
    Sample(500, 100, 100, 510);
    for (int i = 0; i < (kRollSets - 1) * kRollTraces; ++i)
        ASSERT_EQ(rollBuffer[i], 0.0) << i;
    EXPECT_EQ(Newest(1), 600);
    EXPECT_EQ(Newest(2), 400);
    EXPECT_EQ(Newest(3), 500);
    EXPECT_EQ(Newest(4), 510);
    // The chart got the whole history: its newest 100 points per trace are the buffer's.
    for (int trace = 1; trace <= kRollTraces; ++trace) {
        const auto points = ui_inspect::StripTrace(panelMain, MAIN_ROLL_GRAPH, trace);
        ASSERT_GE(points.size(), static_cast<size_t>(kRollSets)) << trace;
        for (int k = 0; k < kRollSets; ++k) {
            // Set k keeps trace t at index 6 * k + t - 1, and the last kRollSets chart points of
            // each trace must match those entries in the same order.
            EXPECT_EQ(points[points.size() - kRollSets + k], rollBuffer[6 * k + trace - 1])
                << "trace " << trace << " set " << k;
        }
    }
    EXPECT_EQ(Attr(panelMain, MAIN_ROLL_GRAPH, ATTR_NUM_TRACES), 6);
    EXPECT_EQ(Attr(panelMain, MAIN_ROLL_GRAPH, ATTR_POINTS_PER_SCREEN), 101);
}

// After kRollSets samples with values 401 and up, no set is zero any more. Set k holds 401 + k in
// trace 4 and the nonzero set point in trace 3.
TEST_F(RollGraph, HistoryRollsAndNoZeroSetIsLeftAfterAHundred) {
    for (int i = 1; i <= kRollSets; ++i)
        Sample(500, 100, 100, 400 + i);
    for (int k = 0; k < kRollSets; ++k) {
        EXPECT_EQ(rollBuffer[6 * k + 3], 401 + k) << k;
        EXPECT_NE(rollBuffer[6 * k + 2], 0.0) << k;
    }
    // One more sample shifts the whole history by one set. Set 0 changes from 401 to 402, and the
    // new value 999 becomes the newest.
    Sample(500, 100, 100, 999);
    EXPECT_EQ(rollBuffer[3], 402);
    EXPECT_EQ(Newest(4), 999);
}

// Expected newest values of traces 5 and 6 for one analog-out mode and one pair of analog minimum
// and maximum.
struct AnalogCase {
    int mode;
    int analogMin;
    int analogMax;
    double trace5;
    double trace6;
};

void PrintTo(const AnalogCase& c, std::ostream* os) {
    *os << "analog out mode " << c.mode << ", " << c.analogMin << " to " << c.analogMax;
}

class RollGraphAnalog : public RollGraph, public ::testing::WithParamInterface<AnalogCase> {};

TEST_P(RollGraphAnalog, TracesFiveAndSixByAnalogOutMode) {
    const AnalogCase c = GetParam();
    para0.analogOutMode = static_cast<uint16_t>(c.mode);
    analogMin = static_cast<uint16_t>(c.analogMin);
    analogMax = static_cast<uint16_t>(c.analogMax);
    // The value is always 510, so a 510 in the expected values shows where a trace follows the
    // measured value.
    Sample(500, 100, 100, 510);
    EXPECT_EQ(Newest(5), c.trace5);
    EXPECT_EQ(Newest(6), c.trace6);
    EXPECT_EQ(ChartNewest(5), c.trace5);
    EXPECT_EQ(ChartNewest(6), c.trace6);
}

// Mode 0 plots the value twice, and mode 1 pairs it with the maximum. Mode 2 plots the minimum,
// but a minimum of 4095 shows as 1, while mode 3 shows it as 4095. Modes 4 and 7 give 4095 and 1
// whatever the minimum and maximum are.
INSTANTIATE_TEST_SUITE_P(
    Modes, RollGraphAnalog,
    ::testing::Values(AnalogCase{0, 300, 700, 510, 510}, AnalogCase{1, 300, 700, 510, 700},
                      AnalogCase{2, 300, 700, 300, 510}, AnalogCase{2, 4095, 700, 1, 510},
                      AnalogCase{3, 4095, 700, 4095, 700}, AnalogCase{4, 300, 700, 4095, 1},
                      AnalogCase{7, 300, 700, 4095, 1}));

// Fields are in the order S, L, U, then the value, then the expected left-axis bounds with zoom
// on.
struct ZoomCase {
    int S, L, U, v;
    double low, high;
};

void PrintTo(const ZoomCase& c, std::ostream* os) {
    *os << "S " << c.S << " L " << c.L << " U " << c.U << ", value " << c.v;
}

class RollGraphZoom : public RollGraph, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(RollGraphZoom, BoundsAroundTheSetPoint) {
    const ZoomCase c = GetParam();
    SetCtrlVal(panelMain, MAIN_ZOOM, 1);
    Sample(c.S, c.U, c.L, c.v);
    const auto axis = ui_inspect::Axis(panelMain, MAIN_ROLL_GRAPH, VAL_LEFT_YAXIS);
    EXPECT_EQ(axis.mode, VAL_MANUAL);
    EXPECT_EQ(axis.min, c.low);
    EXPECT_EQ(axis.max, c.high);
}

// A tolerance of 39 gives 460 to 540 around 500, and a tolerance of 40 gives 420 to 580. A value
// outside that band widens the side it lies on (700 lifts the top to 800). Bounds near the ends
// stop at 1 and 4095.
INSTANTIATE_TEST_SUITE_P(
    Cases, RollGraphZoom,
    ::testing::Values(ZoomCase{500, 39, 39, 510, 460, 540}, ZoomCase{500, 40, 40, 510, 420, 580},
                      ZoomCase{500, 40, 40, 700, 420, 800}, ZoomCase{500, 39, 39, 300, 240, 540},
                      ZoomCase{500, 39, 39, 560, 460, 620}, ZoomCase{10, 100, 100, 10, 1, 210},
                      ZoomCase{4000, 100, 100, 4000, 3800, 4095}));

TEST_F(RollGraph, ZoomOffShowsTheWholePixelRange) {
    SetCtrlVal(panelMain, MAIN_ZOOM, 0);
    Sample(500, 39, 39, 3000);
    const auto axis = ui_inspect::Axis(panelMain, MAIN_ROLL_GRAPH, VAL_LEFT_YAXIS);
    EXPECT_EQ(axis.min, 0.0);
    EXPECT_EQ(axis.max, 4096.0);
}

// Expected upper and lower limit lines and the background colour of both value displays.
struct ColourCase {
    int S, U, L, v;
    double upperLine, lowerLine;
    int colour;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << "S " << c.S << " U " << c.U << " L " << c.L << ", value " << c.v;
}

class RollGraphColour : public RollGraph, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(RollGraphColour, LimitLinesAndValueColour) {
    const ColourCase c = GetParam();
    Sample(c.S, c.U, c.L, c.v);
    EXPECT_EQ(Newest(1), c.upperLine);
    EXPECT_EQ(Newest(2), c.lowerLine);
    EXPECT_EQ(Attr(panelMain, MAIN_VALUE_MM, ATTR_TEXT_BGCOLOR), c.colour);
    EXPECT_EQ(Attr(panelMain, MAIN_VALUE_PX, ATTR_TEXT_BGCOLOR), c.colour);
}

// Limits are inclusive: 600 and 400 are green, 601 and 399 are red. Lines past the range stop at 1
// (100 - 150) and 4095 (4000 + 200), and the value must stay within them, so 0 and 4096 are red.
INSTANTIATE_TEST_SUITE_P(
    Cases, RollGraphColour,
    ::testing::Values(ColourCase{100, 100, 150, 1, 200, 1, kColorDarkGreen},
                      ColourCase{100, 100, 150, 0, 200, 1, kColorRed},
                      ColourCase{500, 100, 100, 600, 600, 400, kColorDarkGreen},
                      ColourCase{500, 100, 100, 601, 600, 400, kColorRed},
                      ColourCase{500, 100, 100, 400, 600, 400, kColorDarkGreen},
                      ColourCase{500, 100, 100, 399, 600, 400, kColorRed},
                      ColourCase{4000, 200, 100, 4095, 4095, 3900, kColorDarkGreen},
                      ColourCase{4000, 200, 100, 4096, 4095, 3900, kColorRed}));

// With umSlope 1024, tolerances of 200 and 100 pixels show as 0.2 and 0.1, so doubling the
// tolerance doubles the millimetres.
TEST_F(RollGraph, ToleranceDisplaysInMillimetres) {
    para1.umSlope = 1024;
    Sample(500, 200, 100, 500);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelMain, MAIN_TOL_UP_MM), 0.2);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelMain, MAIN_TOL_LO_MM), 0.1);
}

class VideoGraph : public scope_test::ScopeFixture {
  protected:
    void SetUp() override { StartWithoutSensor(); }
};

TEST_F(VideoGraph, SignalCurveAndHeightMarkRedrawnOnce) {
    uint16_t video[kVideoPoints];
    uint16_t curve[kVideoPoints];
    // Each array gets a simple formula so that single indices can be checked: the signal is 3 * i,
    // the curve is 500 - i and the axis is 4 * i.
    for (int i = 0; i < kVideoPoints; ++i) {
        video[i] = static_cast<uint16_t>(i * 3);
        curve[i] = static_cast<uint16_t>(500 - i);
        pixelAxis[i] = 4.0 * i;
    }
    videoHeight = 777;
    PlotVIDEOCurve(video, curve, pixelAxis, kColorOrange);
    PlotVIDEOCurve(video, curve, pixelAxis, kColorDarkGreen);  // replaces, does not add

    const auto plots = ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH);
    // Two calls leave exactly three plots: the signal, the curve and the height mark. The second
    // call drops the first call's plots.
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0].kind, ui_inspect::PlotRecord::XY);
    // The colour argument goes to the curve only, and the signal stays red in both calls.
    EXPECT_EQ(plots[0].color, kColorRed);
    EXPECT_EQ(plots[0].plotStyle, 5);
    EXPECT_EQ(plots[0].pointStyle, 10);
    ASSERT_EQ(plots[0].y.size(), static_cast<size_t>(kVideoPoints));
    // 3 * 100 from the signal, and the index 255 on the next line means kVideoPoints must exceed
    // 255.
    EXPECT_EQ(plots[0].y[100], 300);
    EXPECT_EQ(plots[0].x[255], 1020);
    EXPECT_EQ(plots[1].color, kColorDarkGreen);
    // 500 - 10 from the curve, so plots[1] is the second call's curve.
    EXPECT_EQ(plots[1].y[10], 490);
    EXPECT_EQ(plots[2].kind, ui_inspect::PlotRecord::POINT);
    // The height mark sits at x 2048, not at a pixelAxis value, and at y videoHeight.
    EXPECT_EQ(plots[2].x[0], 2048.0);
    EXPECT_EQ(plots[2].y[0], 777.0);
    EXPECT_EQ(plots[2].pointStyle, 12);
    EXPECT_EQ(plots[2].color, kColorBlack);
    // Drawn once, after all three were added.
    EXPECT_EQ(ui_inspect::DrawnPlots(panelMain, MAIN_VIDEO_GRAPH).size(), 3u);
}

}  // namespace
