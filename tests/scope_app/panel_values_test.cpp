// Parameter sets into and out of the panels' controls.
#include "scope/app/panel_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/colors.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlDouble;
using scope_test::CtrlInt;
using scope_test::CtrlString;

// Every test starts without a sensor, with firmware 324, 4096 pixels and a video full scale of
// 1024, which the expected numbers below use.
class PanelValues : public scope_test::ScopeFixture {
  protected:
    void SetUp() override {
        StartWithoutSensor();
        firmwareVersion = 324;
        pixelCount = 4096;
        videoFullScale = 1024;
    }
};

TEST_F(PanelValues, SetThenGetGivesTheSetsBack) {
    // Filled in the declaration order of ParaSet<0>.
    para0 = {900, 1, 0, 2, 11, 3000, 1500, 200, 150, 64, 3, 5, 700, 1, 1};
    para1.videoThdFix = 45;
    para1.videoThdAuto = 80;
    para1.rs232Baudrate = 4;
    para1.filterType = 33;
    para1.analogZoomMode = 2;
    para1.lowerVideoLimit = 123;
    para1.diagnosticsMode = 3;
    para1.linearCorrectMode = 1;
    para1.umSlope = 1536;
    para1.umOffset = 32765;
    // Copies are kept before SetParaDefaults overwrites para0 and para1, so anything
    // GetPanelValues returns must have come from the controls.
    ParaSet<0> p0{};
    ParaSet<1> p1{};
    p0 = para0;
    p1 = para1;
    SetPanelValues();
    SetParaDefaults();
    para0.powerMode = p0.powerMode;  // no control: GET leaves it alone
    GetPanelValues();
    for (const auto& f : kPara0Fields)
        EXPECT_EQ(FieldValue(para0, f), FieldValue(p0, f)) << f.iniKey;
    for (const auto& f : kPara1Fields) {
        // These fields have no control to read back from, and in AUTO the slider holds the other
        // threshold field, so their values after reading are not compared.
        if (f.member16 == &ParaSet<1>::rs232Mode || f.member16 == &ParaSet<1>::para10 ||
            f.member16 == &ParaSet<1>::para11 || f.member16 == &ParaSet<1>::videoThdFix) {
            continue;  // no control of their own; Video-Thd-Fix is not on the slider in AUTO
        }
        EXPECT_EQ(FieldValue(para1, f), FieldValue(p1, f)) << f.iniKey;
    }
}

// An evalEnd of 0 is shown as 256 and is also written back into para0, while an upper tolerance of
// 0 is shown as 1.
TEST_F(PanelValues, RangeRulesShowAndStay) {
    para0.evalEnd = 0;
    para0.upperTolerance = 0;
    SetPanelValues();
    EXPECT_EQ(CtrlInt(panelMain, MAIN_EEND), 256);
    EXPECT_EQ(para0.evalEnd, 256);
    EXPECT_EQ(CtrlInt(panelPara1, PARA1_TOL_UP), 1);
}

// In mode 0 the slider shows videoThdFix, saving is dimmed and the threshold line is flat at 1024
// * 40 / 100 = 409; in mode 1 it shows videoThdAuto and saving is allowed.
TEST_F(PanelValues, ThresholdSliderFollowsTheMode) {
    para1.videoThdFix = 40;
    para1.videoThdAuto = 70;
    para0.videoThdMode = 0;
    SetPanelValues();
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_VTHD), 40);
    EXPECT_EQ(Attr(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED), 1);
    EXPECT_EQ(thresholdLine[0], 409);
    EXPECT_EQ(thresholdLine[255], 409);
    para0.videoThdMode = 1;
    SetPanelValues();
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_VTHD), 70);
    EXPECT_EQ(Attr(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED), 0);

    // Reading back: the slider goes into the field of the mode on the ring.
    SetCtrlVal(panelPara2, PARA2_VTHD, 55);
    GetPanelValues();
    EXPECT_EQ(para1.videoThdAuto, 55);
    EXPECT_EQ(para1.videoThdFix, 40);
    SetCtrlVal(panelPara2, PARA2_VTHDMODE, 0);
    SetCtrlVal(panelPara2, PARA2_VTHD, 60);
    GetPanelValues();
    EXPECT_EQ(para1.videoThdFix, 60);
    EXPECT_EQ(para1.videoThdAuto, 55);
    // The line is rebuilt from the new value: 1024 * 60 / 100 = 614.
    EXPECT_EQ(thresholdLine[7], 1024 * 60 / 100);
}

// With the diagnostics toggle on, plot 1 is the orange eeVideoLimit curve (11) in both modes. With
// it off, the curve is dark green: 409 in mode 0 and eeThreshold (22) in mode 1.
TEST_F(PanelValues, VideoGraphCurveByModeAndDiagnosticsToggle) {
    for (int i = 0; i < kVideoPoints; ++i) {
        eeVideoLimit[i] = 11;
        eeThreshold[i] = 22;
    }
    struct Case {
        int mode;
        int toggle;
        double curve;
        int colour;
    };
    for (const Case c : {Case{0, 1, 11, kColorOrange}, Case{0, 0, 1024 * 40 / 100, kColorDarkGreen},
                         Case{1, 1, 11, kColorOrange}, Case{1, 0, 22, kColorDarkGreen}}) {
        para0.videoThdMode = static_cast<uint16_t>(c.mode);
        para1.videoThdFix = 40;
        SetCtrlVal(panelMain, MAIN_TOGG_DIAG, c.toggle);
        SetPanelValues();
        const auto plots = ui_inspect::Plots(panelMain, MAIN_VIDEO_GRAPH);
        ASSERT_EQ(plots.size(), 3u);
        EXPECT_EQ(plots[1].y[100], c.curve) << c.mode << c.toggle;
        EXPECT_EQ(plots[1].color, c.colour) << c.mode << c.toggle;
    }
}

TEST_F(PanelValues, DiagnosticsByMode) {
    para1.diagnosticsMode = 2;
    SetPanelValues();
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_CHK_VLOW), 0);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_CHK_EDGE), 1);
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_VLOW), "not activated");
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), "activated");
    EXPECT_EQ(Attr(panelDiag, DIAG_VLOWLIMIT, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_VHEIGHT, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_LED_DIAG, ATTR_DIMMED), 0);

    // Mode 6 sets neither check box and dims every diagnostics control and the LED. Read back from
    // the two unset boxes, the mode becomes 0.
    para1.diagnosticsMode = 6;
    SetPanelValues();
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_CHK_VLOW), 0);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_CHK_EDGE), 0);
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_VLOW), "not activated");
    EXPECT_EQ(CtrlString(panelDiag, DIAG_RES_EDGE), "not activated");
    for (int c : {DIAG_VLOWLIMIT, DIAG_VHEIGHT, DIAG_BITS_LO, DIAG_BIT4, DIAG_BITS_HI}) {
        EXPECT_EQ(Attr(panelDiag, c, ATTR_DIMMED), 1) << c;
    }
    EXPECT_EQ(Attr(panelMain, MAIN_LED_DIAG, ATTR_DIMMED), 1);
    EXPECT_EQ(para1.diagnosticsMode, 6);
    GetPanelValues();
    EXPECT_EQ(para1.diagnosticsMode, 0);
}

// Firmware 321 dims the result texts, which show the version, and dims the paper controls and LED
// OUT1, but leaves each check box as it was.
TEST_F(PanelValues, OldFirmwareDimsTheDiagnostics) {
    firmwareVersion = 321;
    SetCtrlVal(panelDiag, DIAG_CHK_EDGE, 1);
    para1.diagnosticsMode = 1;
    para0.paperTriggMode = 2;
    SetPanelValues();
    for (int c : {DIAG_RES_VLOW, DIAG_RES_EDGE}) {
        EXPECT_EQ(CtrlString(panelDiag, c), "not activated FW 3.21");
        EXPECT_EQ(Attr(panelDiag, c, ATTR_DIMMED), 1);
    }
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_CHK_EDGE), 1);  // the check boxes stay
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_CHK_VLOW), 0);
    for (int c : {DIAG_PAPER_AUTO, DIAG_PAPER_FIX, DIAG_PAPER_ANALOG}) {
        EXPECT_EQ(Attr(panelDiag, c, ATTR_DIMMED), 1) << c;
    }
    EXPECT_EQ(Attr(panelMain, MAIN_LED_OUT1, ATTR_DIMMED), 1);
}

// Trigger mode 2 shows the AUTO control and 1 the FIX one; with firmware 324 the FIX control is
// not dimmed.
TEST_F(PanelValues, PaperTriggerModeShowsItsThreshold) {
    para0.paperTriggMode = 2;
    SetPanelValues();
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_FIX, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_FIX, ATTR_DIMMED), 0);
    para0.paperTriggMode = 1;
    SetPanelValues();
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelDiag, DIAG_PAPER_FIX, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_LED_OUT1, ATTR_DIMMED), 0);
}

TEST_F(PanelValues, CalibrationNumerics) {
    struct Case {
        float slope;
        float offset;
        uint32_t umSlope;
        uint32_t umOffset;
    };
    for (const Case c :
         {Case{1.5f, -1.5f, 1536, 32765}, Case{1.0f, 2.7f, 1024, 32769},
          Case{0.0f, -32767.0f, 0, 0}, Case{4194303.0f, 4294934528.0f, 4294966272u, UINT32_MAX},
          Case{NAN, NAN, 0, 0}}) {
        SetCtrlVal(panelCalib, CALIB_UMSLOPE, c.slope);
        SetCtrlVal(panelCalib, CALIB_UMOFFSET, c.offset);
        GetPanelValues();
        EXPECT_EQ(para1.umSlope, c.umSlope) << c.slope;
        EXPECT_EQ(para1.umOffset, c.umOffset) << c.offset;
    }
    para1.umSlope = 1024;
    para1.umOffset = 32767;
    // Going back, 1024 shows as a slope of 1.0 and 32767 as an offset of 0.0.
    SetPanelValues();
    EXPECT_DOUBLE_EQ(CtrlDouble(panelCalib, CALIB_UMSLOPE), 1.0);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelCalib, CALIB_UMOFFSET), 0.0);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelMain, MAIN_TOL_UP_MM), 0.1);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelMain, MAIN_TOL_LO_MM), 0.1);
}

// The last plot is a grey rectangle from 0 to pixelCount, 1 high. Cursor 2 sits at evalBegin with
// y 0.75, and cursor 3 sits at evalEnd.
TEST_F(PanelValues, MeasurementGraphGetsThePixelBarAndEvalCursors) {
    para0.evalBegin = 20;
    para0.evalEnd = 4000;
    SetPanelValues();
    const auto plots = ui_inspect::Plots(panelMain, MAIN_MEAS_GRAPH);
    ASSERT_FALSE(plots.empty());
    const auto& bar = plots.back();
    EXPECT_EQ(bar.kind, ui_inspect::PlotRecord::RECTANGLE);
    EXPECT_EQ(bar.x[0], 0.0);
    EXPECT_EQ(bar.x[1], 4096.0);
    EXPECT_EQ(bar.y[1], 1.0);
    EXPECT_EQ(bar.color, 0xA0A0A0);
    double x = 0, y = 0;
    ASSERT_TRUE(ui_inspect::Cursor(panelMain, MAIN_MEAS_GRAPH, 2, &x, &y));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 0.75);
    ASSERT_TRUE(ui_inspect::Cursor(panelMain, MAIN_MEAS_GRAPH, 3, &x, &y));
    EXPECT_EQ(x, 4000);
}

// Any mode above 0 shows RESET, and mode 0 hides it together with the analog group.
TEST_F(PanelValues, AnalogDisplaysFollowTheMode) {
    para0.analogOutMode = 2;
    SetPanelValues();
    EXPECT_EQ(Attr(panelMain, MAIN_RESET, ATTR_VISIBLE), 1);
    para0.analogOutMode = 0;
    SetPanelValues();
    EXPECT_EQ(Attr(panelMain, MAIN_RESET, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_ANALOG_GROUP, ATTR_VISIBLE), 0);
}

// Any nonzero flag dims all six buttons and 0 undims them; the order 2, 0, 1 makes each step
// change every button's state.
TEST_F(PanelValues, DimmButtons) {
    const int controls[][2] = {{panelMain, MAIN_SEND},  {panelMain, MAIN_GET},
                               {panelMain, MAIN_VIDEO}, {panelMain, MAIN_RUN},
                               {panelMain, MAIN_RESET}, {panelPara2, PARA2_TEACH}};
    for (uint16_t flag : {2, 0, 1}) {
        DimmButtons(flag);
        for (const auto& c : controls) {
            EXPECT_EQ(Attr(c[0], c[1], ATTR_DIMMED), flag > 0 ? 1 : 0) << flag << " " << c[1];
        }
    }
}

}  // namespace
