// The displays after a measurement answer: values, measurement graph, lamps, diagnostics.
#include "scope/app/displays.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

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
using scope_test::CtrlInt;
using scope_test::CtrlString;
using Plot = ui_inspect::PlotRecord;

// Checks what PlotVIDEOBarGraph writes to the main and diagnostics panels from the measurement
// globals: the numeric displays, the cursors and rectangles on the measurement graph, the output
// lamps and the diagnostics result texts. The Displays fixture starts with no sensor and presets
// 4096 pixels, firmware 324, a teach range of 1 to 4096 and two edges at 400 and 600. Each test
// changes only the globals it probes and calls PlotVIDEOBarGraph again. Rects and Cursor read the
// graph's recorded plots and cursors, and the parameterised suites give each case a readable name
// through PrintTo.
class Displays : public scope_test::ScopeFixture {
  protected:
    void SetUp() override {
        StartWithoutSensor();
        pixelCount = 4096;
        teachRangeLow = 1;
        teachRangeHigh = 4096;
        firmwareVersion = 324;
        edgeCount = 2;
        edgePos1 = 400;
        edgePos2 = 600;
    }
    // Keeps the graph's rectangles of one colour in the order they were recorded.
    std::vector<Plot> Rects(int color) const {
        std::vector<Plot> out;
        for (const auto& p : ui_inspect::Plots(panelMain, MAIN_MEAS_GRAPH)) {
            if (p.kind == Plot::RECTANGLE && p.color == color)
                out.push_back(p);
        }
        return out;
    }
    // Every cursor must sit at y 0.75. A missing cursor fails the expectation and returns -1.
    double Cursor(int n) const {
        double x = -1, y = -1;
        EXPECT_TRUE(ui_inspect::Cursor(panelMain, MAIN_MEAS_GRAPH, n, &x, &y));
        EXPECT_EQ(y, 0.75);
        return x;
    }
};

// diagStatus 0x51F3 is split across the displays: the low four bits give 3, bits 4 to 8 show one
// each, and the top four bits give 5. evalValueUm 100000 shows as 100.0 mm.
TEST_F(Displays, ValuesOfTheAnswer) {
    evalValue = 1234;
    evalValueUm = 100000;
    analogMax = 900;
    analogMin = 100;
    paperAnalog = 33;
    videoHeight = 812;
    diagStatus = 0x51F3;
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlInt(panelMain, MAIN_EDGE1), 400);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_EDGE2), 600);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_VALUE_PX), 1234);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_ANALOG_MAX), 900);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_ANALOG_MIN), 100);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelMain, MAIN_VALUE_MM), 100.0);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_PAPER_ANALOG), 33);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_VHEIGHT), 812);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_BITS_LO), 3);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_BIT4), 1);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_BIT5), 1);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_BIT6), 1);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_BIT7), 1);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_BIT8), 1);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_BITS_HI), 5);
}

// With max 100, min 300 and value 55, mode 0 shows the value, mode 1 the max, mode 2 the min and
// mode 3 max minus min, which is -200. Mode 6 shows the value, as mode 0 does.
TEST_F(Displays, AnalogDisplayByMode) {
    analogMax = 100;
    analogMin = 300;
    evalValue = 55;
    struct Case {
        int mode;
        int shown;
    };
    for (const Case c : {Case{0, 55}, Case{1, 100}, Case{2, 300}, Case{3, -200}, Case{6, 55}}) {
        para0.analogOutMode = static_cast<uint16_t>(c.mode);
        PlotVIDEOBarGraph();
        EXPECT_EQ(CtrlInt(panelMain, MAIN_ANALOG), c.shown) << c.mode;
    }
}

// Mode 2 writes paperAutoThd to the auto display and leaves the fixed display as the user set it.
// Mode 1 writes para0.paperTriggThd into the fixed display.
TEST_F(Displays, PaperTriggerThresholdByMode) {
    paperAutoThd = 321;
    para0.paperTriggThd = 77;
    SetCtrlVal(panelDiag, DIAG_PAPERMODE, 2);
    SetCtrlVal(panelDiag, DIAG_PAPER_FIX, 5);
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_PAPER_AUTO), 321);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_PAPER_FIX), 5);
    SetCtrlVal(panelDiag, DIAG_PAPERMODE, 1);
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_PAPER_FIX), 77);
}

struct PositionCase {
    int evalMode;
    int edge1, edge2;
    double cursor;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << "eval mode " << c.evalMode << ", edges " << c.edge1 << " " << c.edge2;
}

class DisplayPosition : public Displays, public ::testing::WithParamInterface<PositionCase> {};

// Cursor 1 goes to edge 1 in mode 0 and to edge 2 in mode 1. In modes 2 and 3 it goes to the
// truncated middle, so (300 + 701) / 2 gives 500. Edges outside the teach range end at 1 or 4096.
TEST_P(DisplayPosition, CursorOneAtTheMeasuredPosition) {
    const PositionCase c = GetParam();
    para0.evalMode = static_cast<uint16_t>(c.evalMode);
    edgePos1 = static_cast<uint16_t>(c.edge1);
    edgePos2 = static_cast<uint16_t>(c.edge2);
    PlotVIDEOBarGraph();
    EXPECT_EQ(Cursor(1), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayPosition,
    ::testing::Values(PositionCase{0, 300, 701, 300}, PositionCase{1, 300, 701, 701},
                      PositionCase{2, 300, 701, 500}, PositionCase{3, 300, 701, 500},
                      PositionCase{2, 0, 700, 1}, PositionCase{3, 0, 700, 1},
                      PositionCase{1, 300, 5000, 4096}, PositionCase{0, 0, 5000, 1}));

// The teach range clamps the cursor: an edge at 50 puts it at 100, and an edge at 3000 puts it at
// 2000.
TEST_F(Displays, CursorFollowsTheTeachRangeFirst) {
    teachRangeLow = 100;
    teachRangeHigh = 2000;
    para0.evalMode = 0;
    edgePos1 = 50;
    PlotVIDEOBarGraph();
    EXPECT_EQ(Cursor(1), 100);
    edgePos1 = 3000;
    PlotVIDEOBarGraph();
    EXPECT_EQ(Cursor(1), 2000);
}

// Cursors 2 and 3 mark the evaluation window, and the x-axis runs from 1 to pixelCount.
TEST_F(Displays, EvalWindowCursorsAndAxis) {
    para0.evalBegin = 11;
    para0.evalEnd = 3333;
    pixelCount = 4608;
    PlotVIDEOBarGraph();
    EXPECT_EQ(Cursor(2), 11);
    EXPECT_EQ(Cursor(3), 3333);
    const auto axis = ui_inspect::Axis(panelMain, MAIN_MEAS_GRAPH, VAL_XAXIS);
    EXPECT_EQ(axis.min, 1.0);
    EXPECT_EQ(axis.max, 4608.0);
}

struct MarkCase {
    int count, side1, side2;
    bool drawn;
    double x1, x2;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.count << " edges, sides " << c.side1 << " " << c.side2;
}

class DisplayEdgeMark : public Displays, public ::testing::WithParamInterface<MarkCase> {};

// The red mark spans y 0.25 to 1.0. With no edges nothing is drawn. With one edge, side 1 marks
// from the edge to teachRangeHigh and sides 2 or 3 mark from 1 to the edge. With two or more
// edges, the mark runs from edge 1 to edge 2.
TEST_P(DisplayEdgeMark, ByEdgeCount) {
    const MarkCase c = GetParam();
    teachRangeHigh = 3000;
    edgeCount = static_cast<uint16_t>(c.count);
    edgeSide1 = static_cast<uint16_t>(c.side1);
    edgeSide2 = static_cast<uint16_t>(c.side2);
    PlotVIDEOBarGraph();
    const auto marks = Rects(kColorRed);
    if (!c.drawn) {
        EXPECT_TRUE(marks.empty());
        return;
    }
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].x[0], c.x1);
    EXPECT_EQ(marks[0].x[1], c.x2);
    EXPECT_EQ(marks[0].y[0], 0.25);
    EXPECT_EQ(marks[0].y[1], 1.0);
    EXPECT_EQ(marks[0].fillColor, kColorRed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayEdgeMark,
    ::testing::Values(MarkCase{0, 0, 0, false, 0, 0}, MarkCase{1, 1, 2, true, 400, 3000},
                      MarkCase{1, 2, 2, true, 1, 400}, MarkCase{1, 3, 2, true, 1, 400},
                      MarkCase{2, 0, 0, true, 400, 600}, MarkCase{5, 0, 0, true, 400, 600}));

// S, U and L are the teach value and the upper and lower tolerances copied into para0.
struct BandCase {
    int evalMode, S, U, L, edgeCount;
    int edge1, edge2;
    std::vector<double> bands;  // x1, x2 of each band in order
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << "eval mode " << c.evalMode << ", S " << c.S << " U " << c.U << " L " << c.L << ", "
        << c.edgeCount << " edges " << c.edge1 << " " << c.edge2;
}

class DisplayBand : public Displays, public ::testing::WithParamInterface<BandCase> {};

// The green bands span y 0 to 0.35. In mode 1 with S 512, U 100 and L 100, the band runs from 412
// to 612. With S 50 it starts at 1, not at -50, while S 100 starts at 0. In mode 0 the band is cut
// at 4096. In mode 2 there is one band around each edge, and none without edges.
TEST_P(DisplayBand, ToleranceBands) {
    const BandCase c = GetParam();
    para0.evalMode = static_cast<uint16_t>(c.evalMode);
    para0.teachValue = static_cast<uint16_t>(c.S);
    para0.upperTolerance = static_cast<uint16_t>(c.U);
    para0.lowerTolerance = static_cast<uint16_t>(c.L);
    edgeCount = static_cast<uint16_t>(c.edgeCount);
    edgePos1 = static_cast<uint16_t>(c.edge1);
    edgePos2 = static_cast<uint16_t>(c.edge2);
    PlotVIDEOBarGraph();
    const auto bands = Rects(kColorGreen);
    ASSERT_EQ(bands.size() * 2, c.bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].x[0], c.bands[2 * i]) << "band " << i;
        EXPECT_EQ(bands[i].x[1], c.bands[2 * i + 1]) << "band " << i;
        EXPECT_EQ(bands[i].y[0], 0.0);
        EXPECT_EQ(bands[i].y[1], 0.35);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayBand,
    ::testing::Values(BandCase{1, 512, 100, 100, 2, 400, 600, {412, 612}},
                      BandCase{1, 50, 100, 100, 2, 400, 600, {1, 150}},
                      BandCase{1, 100, 100, 100, 2, 400, 600, {0, 200}},
                      BandCase{0, 4000, 200, 100, 2, 400, 600, {3900, 4096}},
                      BandCase{2, 200, 21, 11, 2, 900, 1100, {890, 905, 1095, 1110}},
                      BandCase{2, 200, 21, 11, 0, 900, 1100, {}},
                      BandCase{2, 2000, 100, 100, 1, 100, 200, {1, -800, 1100, 1200}}));

// Mode 2 with no edges draws nothing on the graph, but cursor 1 is still placed.
TEST_F(Displays, EvalModeTwoWithoutEdgesLeavesOnlyTheCursors) {
    para0.evalMode = 2;
    edgeCount = 0;
    PlotVIDEOBarGraph();
    EXPECT_TRUE(ui_inspect::Plots(panelMain, MAIN_MEAS_GRAPH).empty());
    double x, y;
    EXPECT_TRUE(ui_inspect::Cursor(panelMain, MAIN_MEAS_GRAPH, 1, &x, &y));
}

// States 1, 2 and 3 light lamp 0, lamp 1 or both. State 5 lights neither.
TEST_F(Displays, OutputLamps) {
    struct Case {
        int state, out0, out1;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 0, 1}, Case{3, 1, 1}, Case{5, 0, 0}}) {
        outputState = static_cast<uint16_t>(c.state);
        PlotVIDEOBarGraph();
        EXPECT_EQ(CtrlInt(panelMain, MAIN_LED_OUT0), c.out0) << c.state;
        EXPECT_EQ(CtrlInt(panelMain, MAIN_LED_OUT1), c.out1) << c.state;
    }
}

// The diagnostics mode picks the results that are written: 2 the edge result, 1 the video-low
// result, 3 both, and 0 or 4 neither. When no edge pattern matches, the edge text stays as it was.
// When several match, the last one wins.
TEST_F(Displays, DiagnosticsTextsByMode) {
    para1.diagnosticsMode = 2;
    diagStatus = 0x0030;
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), "2-edges: particle in beam?");
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_EDGE, ATTR_TEXT_COLOR), kColorRed);
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_EDGE, ATTR_DIMMED), 0);
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_VLOW), "not activated");
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_VLOW, ATTR_DIMMED), 1);

    diagStatus = 0x0001;  // no edge test matches: the text stays
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), "2-edges: particle in beam?");

    para1.diagnosticsMode = 3;
    diagStatus = 0x0080;
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), "0-edges: ok!");
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_EDGE, ATTR_TEXT_COLOR), kColorDarkGreen);
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_VLOW), "video-low-limit-error");
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_VLOW, ATTR_TEXT_COLOR), kColorRed);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_LED_DIAG), 1);

    diagStatus = 0x0050;  // the last match stands
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), ">=3    : 3 edges or more!");
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_VLOW), "video profile ok!");
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_VLOW, ATTR_TEXT_COLOR), kColorDarkGreen);

    para1.diagnosticsMode = 1;
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), "not activated");
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_EDGE, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_EDGE, ATTR_TEXT_COLOR), kColorBlack);
    EXPECT_EQ(Attr(panelDiag, DIAG_RES_VLOW, ATTR_DIMMED), 0);

    for (int mode : {0, 4}) {
        para1.diagnosticsMode = static_cast<uint16_t>(mode);
        PlotVIDEOBarGraph();
        for (int c : {DIAG_RES_EDGE, DIAG_RES_VLOW}) {
            EXPECT_EQ(CtrlString(panelDiag, c), "not activated") << mode;
            EXPECT_EQ(Attr(panelDiag, c, ATTR_DIMMED), 1) << mode;
            EXPECT_EQ(Attr(panelDiag, c, ATTR_TEXT_COLOR), kColorBlack) << mode;
        }
    }
}

// A colour no result ever gets: a result that keeps its colour still shows it.
constexpr int kEarlierColor = 0x123456;

// Gives a result a known text, colour and dimming, so a test can see whether PlotVIDEOBarGraph
// rewrote each of them.
void PresetResult(int control, bool dimmed) {
    SetCtrlVal(panelDiag, control, "earlier text");
    SetCtrlAttribute(panelDiag, control, ATTR_TEXT_COLOR, kEarlierColor);
    SetCtrlAttribute(panelDiag, control, ATTR_DIMMED, dimmed ? 1 : 0);
}

struct EdgeResultCase {
    uint16_t status;
    const char* text;
    int color;
};

// In mode 2 the edge result is always freed, even when no row matches and the earlier text and
// colour stay.
TEST_F(Displays, EdgeResultByStatusBits) {
    para1.diagnosticsMode = 2;
    const EdgeResultCase cases[] = {
        {0x0000, "0-edges: ok!", kColorDarkGreen},
        {0x0F80, "0-edges: ok!", kColorDarkGreen},
        {0x0010, "1-edge : misalignment?", kColorRed},
        {0x0013, "1-edge : misalignment?", kColorRed},
        {0x0020, "2-edges: particle in beam?", kColorRed},
        {0x0040, ">=3    : 3 edges or more!", kColorRed},
        {0x0030, "2-edges: particle in beam?", kColorRed},  // the last match stands
        {0x0070, ">=3    : 3 edges or more!", kColorRed},
        {0x0001, "earlier text", kEarlierColor},  // no row matches
        {0x0088, "earlier text", kEarlierColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        PresetResult(DIAG_RES_EDGE, true);
        diagStatus = c.status;
        PlotVIDEOBarGraph();
        EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), c.text);
        EXPECT_EQ(Attr(panelDiag, DIAG_RES_EDGE, ATTR_TEXT_COLOR), c.color);
        EXPECT_EQ(Attr(panelDiag, DIAG_RES_EDGE, ATTR_DIMMED), 0);
    }
}

struct ResultLookCase {
    bool dimmed;
    const char* text;
    int color;
};
struct DiagnosticsModeCase {
    uint16_t mode;
    ResultLookCase edge;
    ResultLookCase videoLow;
};

// Status 0x0090 sets both the one-edge and the video-low bits. In mode 2 the video-low result is
// dimmed and says "not activated" but keeps its earlier colour. Any mode outside 1 to 3, up to
// 0xFFFF, turns both results off in black.
TEST_F(Displays, DiagnosticsResultsByMode) {
    constexpr const char* kOff = "not activated";
    constexpr const char* kEdge = "1-edge : misalignment?";
    constexpr const char* kVideoLow = "video-low-limit-error";
    const DiagnosticsModeCase cases[] = {
        {1, {true, kOff, kColorBlack}, {false, kVideoLow, kColorRed}},
        {2, {false, kEdge, kColorRed}, {true, kOff, kEarlierColor}},
        {3, {false, kEdge, kColorRed}, {false, kVideoLow, kColorRed}},
        {0, {true, kOff, kColorBlack}, {true, kOff, kColorBlack}},
        {4, {true, kOff, kColorBlack}, {true, kOff, kColorBlack}},
        {0xFFFF, {true, kOff, kColorBlack}, {true, kOff, kColorBlack}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The preset dimming is the opposite of the expected one, so each dimming expectation
        // passes only if the call set it.
        PresetResult(DIAG_RES_EDGE, !c.edge.dimmed);
        PresetResult(DIAG_RES_VLOW, !c.videoLow.dimmed);
        para1.diagnosticsMode = c.mode;
        diagStatus = 0x0090;  // one edge, video below its limit
        PlotVIDEOBarGraph();
        for (const auto& [control, look] :
             {std::pair{DIAG_RES_EDGE, c.edge}, std::pair{DIAG_RES_VLOW, c.videoLow}}) {
            SCOPED_TRACE(control);
            EXPECT_EQ(CtrlString(panelDiag, control), look.text);
            EXPECT_EQ(Attr(panelDiag, control, ATTR_TEXT_COLOR), look.color);
            EXPECT_EQ(Attr(panelDiag, control, ATTR_DIMMED), look.dimmed ? 1 : 0);
        }
    }
}

// 0xF000 fills the high-bits display with 15 but leaves the lamp off. 0x0800, inside the low
// twelve bits, turns it on.
TEST_F(Displays, DiagnosticsLampLooksAtTheLowTwelveBits) {
    diagStatus = 0xF000;
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlInt(panelMain, MAIN_LED_DIAG), 0);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_BITS_HI), 15);
    diagStatus = 0x0800;
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlInt(panelMain, MAIN_LED_DIAG), 1);
}

// Firmware 321 leaves the result text and the lamp as they were, but still updates the measured
// value.
TEST_F(Displays, OldFirmwareLeavesTheDiagnosticsAlone) {
    firmwareVersion = 321;
    para1.diagnosticsMode = 3;
    diagStatus = 0x0FFF;
    SetCtrlVal(panelDiag, DIAG_RES_EDGE, "before");
    SetCtrlVal(panelMain, MAIN_LED_DIAG, 0);
    evalValue = 42;
    PlotVIDEOBarGraph();
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), "before");
    EXPECT_EQ(CtrlInt(panelMain, MAIN_LED_DIAG), 0);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_VALUE_PX), 42);
}

}  // namespace
