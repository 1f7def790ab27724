// Start-up of the scope program in-process: panels, start values, port, initial states.
#include "scope/app/startup.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/callbacks.h"
#include "scope/app/paraset.h"
#include "scope/app/scope_uir.h"
#include "scope/app/state.h"
#include "scope/link/com232.h"
#include "scope/link/queries.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlString;

class StartUp : public scope_test::ScopeFixture {};

TEST_F(StartUp, WithASensorShowsMainPanelAndParameterPanelI) {
    StartWith({});
    // The connect sequence ran: the status line ends with the sensor's firmware text.
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), std::string(firmwareInfo));
    EXPECT_EQ(std::string(firmwareInfo).rfind("MIRX-", 0), 0u);
    int visible = 0;
    GetPanelAttribute(panelMain, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    GetPanelAttribute(panelPara1, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    for (int hidden : {panelPara2, panelDiag, panelCalib, panelConnect}) {
        GetPanelAttribute(hidden, ATTR_VISIBLE, &visible);
        EXPECT_EQ(visible, 0) << hidden;
    }
    for (int child : {panelPara1, panelPara2, panelDiag, panelCalib}) {
        int top = 0, left = 0;
        GetPanelAttribute(child, ATTR_TOP, &top);
        GetPanelAttribute(child, ATTR_LEFT, &left);
        EXPECT_EQ(top, 105);
        EXPECT_EQ(left, 8);
    }
    int top = 0, left = 0;
    GetPanelAttribute(panelConnect, ATTR_TOP, &top);
    GetPanelAttribute(panelConnect, ATTR_LEFT, &left);
    EXPECT_EQ(top, 290);
    EXPECT_EQ(left, 336);
}

TEST_F(StartUp, StartValues) {
    StartWithoutSensor();
    EXPECT_EQ(comPort, 1);
    EXPECT_EQ(baudIndex, 1);
    EXPECT_EQ(transferState, 1);
    EXPECT_EQ(memTarget, MEM_RAM);
    EXPECT_EQ(pixelCount, 4096);
    EXPECT_EQ(videoFullScale, 255);
    EXPECT_EQ(sensorModel, 80);
    EXPECT_STREQ(titleText, "MIRX-Scope");
    EXPECT_STREQ(versionText, "Version 3.24");
    for (int i = 0; i < kVideoPoints; ++i) {
        ASSERT_EQ(thresholdLine[i], 102) << i;
        ASSERT_EQ(eeThreshold[i], 102) << i;
        ASSERT_EQ(pixelAxis[i], 4.0 * i) << i;
    }
    EXPECT_EQ(pixelAxis[255], 1020.0);
    for (uint16_t w : linTable)
        ASSERT_EQ(w, 0);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Cannot open port");
}

TEST_F(StartUp, MeasurementGraphShowsTheDefaultBandAndCursors) {
    StartWithoutSensor();
    const auto plots = ui_inspect::Plots(panelMain, MAIN_MEAS_GRAPH);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].kind, ui_inspect::PlotRecord::RECTANGLE);
    EXPECT_EQ(plots[0].x[0], 412);
    EXPECT_EQ(plots[0].x[1], 612);
    EXPECT_EQ(plots[0].y[0], 0.0);
    EXPECT_EQ(plots[0].y[1], 0.25);
    EXPECT_EQ(plots[0].color, 0x00FF00);
    struct Cursor {
        int n;
        double x;
    };
    for (const Cursor c : {Cursor{1, 512}, Cursor{2, 1}, Cursor{3, 1024}}) {
        double x = 0, y = 0;
        ASSERT_TRUE(ui_inspect::Cursor(panelMain, MAIN_MEAS_GRAPH, c.n, &x, &y));
        EXPECT_EQ(x, c.x) << c.n;
        EXPECT_EQ(y, 1.0) << c.n;
    }
}

TEST_F(StartUp, TitleLabelsAndInitialStates) {
    StartWithoutSensor();
    EXPECT_GT(versionLabel, 0);
    EXPECT_EQ(CtrlString(panelMain, versionLabel), "Version 3.24");
    EXPECT_EQ(Attr(panelMain, versionLabel, ATTR_TEXT_POINT_SIZE), 11);
    EXPECT_EQ(Attr(panelMain, versionLabel, ATTR_TEXT_COLOR), 0x808080);
    EXPECT_EQ(Attr(panelMain, MAIN_LOGO, ATTR_VISIBLE), 0);
    // Analog-Out-Mode 0: the analog displays and RESET are hidden.
    for (int c : {MAIN_ANALOG, MAIN_ANALOG_MAX, MAIN_ANALOG_MIN, MAIN_RESET, MAIN_ANALOG_GROUP}) {
        EXPECT_EQ(Attr(panelMain, c, ATTR_VISIBLE), 0) << c;
    }
    EXPECT_EQ(Attr(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED), 1);
    // Paper trigger OFF: its controls and the OUT1 lamp dimmed.
    for (int c : {DIAG_PAPER_AUTO, DIAG_PAPER_FIX, DIAG_PAPER_ANALOG}) {
        EXPECT_EQ(Attr(panelDiag, c, ATTR_DIMMED), 1) << c;
    }
    EXPECT_EQ(Attr(panelMain, MAIN_LED_OUT1, ATTR_DIMMED), 1);
    EXPECT_DOUBLE_EQ(scope_test::CtrlDouble(panelMain, MAIN_TOL_UP_MM), 0.1);
    EXPECT_DOUBLE_EQ(scope_test::CtrlDouble(panelMain, MAIN_TOL_LO_MM), 0.1);
}

TEST_F(StartUp, AnalogOutModeShowsTheAnalogDisplays) {
    StartWithoutSensor();
    SetCtrlVal(panelPara1, PARA1_ANAMODE, 3);
    InitPanelAttributes();
    for (int c : {MAIN_ANALOG, MAIN_ANALOG_MAX, MAIN_ANALOG_MIN, MAIN_RESET, MAIN_ANALOG_GROUP}) {
        EXPECT_EQ(Attr(panelMain, c, ATTR_VISIBLE), 1) << c;
    }
}

TEST_F(StartUp, RightDoubleClickRestoresTheSize) {
    StartWithoutSensor();
    SetPanelSize(panelMain, 300, 400);
    CC_PANEL(panelMain, EVENT_RIGHT_DOUBLE_CLICK, nullptr, 0, 0);
    int h = 0, w = 0;
    GetPanelAttribute(panelMain, ATTR_HEIGHT, &h);
    GetPanelAttribute(panelMain, ATTR_WIDTH, &w);
    EXPECT_EQ(h, 548);
    EXPECT_EQ(w, 780);
}

}  // namespace

namespace {

// The whole program in-process: closing the main panel's window ends it with 0, also while RUN
// runs, and leaves the port closed.
class WholeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        sensor = mirx::sensor::Sensor::Start({});
        ASSERT_NE(sensor, nullptr);
        setenv("MIRX_COM1", sensor->SlavePath().c_str(), 1);
    }
    void TearDown() override { sensor->Stop(); }
    scope_test::ProgramDir dir;
    int Run() {
        char arg0[] = "MIRX-ScopeV324";
        char* argv[] = {arg0, nullptr};
        return WinMain(1, argv);
    }
    static void CloseMainWindow() {
        QWidget* w = ui_inspect::PanelWidget(panelMain);
        ASSERT_NE(w, nullptr);
        w->close();
    }
    std::unique_ptr<mirx::sensor::Sensor> sensor;
};

TEST_F(WholeProgram, ClosingTheMainPanelEndsWithZero) {
    scope_test::After(0.3, [] { CloseMainWindow(); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetInQLen(1), kComErrPortNotOpen);
}

TEST_F(WholeProgram, ClosingDuringRunStopsTheLoopAndEnds) {
    int stateAfterClose = 0;
    scope_test::After(0.3, [&] {
        scope_test::After(0.5, [&] {
            CloseMainWindow();
            stateAfterClose = transferState;
        });
        scope_test::LeftClick(panelMain, MAIN_RUN);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(stateAfterClose, 1);
    EXPECT_GE(sensor->FrameCount(), 3u);
}

}  // namespace
