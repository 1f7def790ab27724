// Main panel and parameter panel controls, driven by real clicks where the user makes them.
#include <gtest/gtest.h>

#include <QTest>
#include <ostream>

#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/callbacks.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlDouble;
using scope_test::CtrlInt;
using scope_test::CtrlString;
using scope_test::LeftClick;
using scope_test::RaiseEvent;

// Returns -1 if GetPanelAttribute leaves v unwritten, so a failed lookup never passes as visible
// or hidden.
int PanelVisible(int panel) {
    int v = -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, &v);
    return v;
}

// Each test starts without a sensor, with a teach range of 1 to 4096 and 4096 pixels, which the
// clamping cases below depend on.
class MainControls : public scope_test::ScopeFixture {
  protected:
    void SetUp() override {
        StartWithoutSensor();
        teachRangeLow = 1;
        teachRangeHigh = 4096;
        pixelCount = 4096;
    }
    // A value typed into a numeric and committed.
    static void Enter(int panel, int control, int value, int event = EVENT_COMMIT) {
        // The value is set before the event is raised, so the control's callback reads what the
        // user would have typed.
        SetCtrlVal(panel, control, value);
        RaiseEvent(panel, control, event);
    }
    // Returns the x of cursor n on the measurement graph, or -1 if the lookup leaves x unwritten.
    static double Cursor(int n) {
        double x = -1, y = -1;
        ui_inspect::Cursor(panelMain, MAIN_MEAS_GRAPH, n, &x, &y);
        return x;
    }
};

// The child-panel toggles act as one group: turning one on hides the other panels and switches the
// other toggles off.
TEST_F(MainControls, ChildPanelTogglesShowOnePanelAtATime) {
    LeftClick(panelMain, MAIN_TOGG_PARA2);
    EXPECT_EQ(PanelVisible(panelPara2), 1);
    EXPECT_EQ(PanelVisible(panelPara1), 0);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_TOGG_PARA2), 1);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_TOGG_PARA1), 0);

    LeftClick(panelMain, MAIN_TOGG_DIAG);
    EXPECT_EQ(PanelVisible(panelDiag), 1);
    EXPECT_EQ(PanelVisible(panelPara2), 0);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_TOGG_PARA2), 0);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_TOGG_DIAG), 1);

    LeftClick(panelMain, MAIN_TOGG_DIAG);  // clicking the toggle that is on leaves it on
    EXPECT_EQ(PanelVisible(panelDiag), 1);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_TOGG_DIAG), 1);
    int top = 0, left = 0;
    GetPanelAttribute(panelDiag, ATTR_TOP, &top);
    GetPanelAttribute(panelDiag, ATTR_LEFT, &left);
    EXPECT_EQ(top, 105);
    EXPECT_EQ(left, 8);

    // CALIB also hides the connect panel, not only the panel shown before it.
    LeftClick(panelMain, MAIN_TOGG_CALIB);
    EXPECT_EQ(PanelVisible(panelCalib), 1);
    EXPECT_EQ(PanelVisible(panelDiag), 0);
    EXPECT_EQ(PanelVisible(panelConnect), 0);
}

// typed goes into control; shown is the value expected after the commit, and cursorX is the
// expected x of cursor number cursor.
struct EditCase {
    int control;
    int typed;
    int shown;
    int cursor;
    int cursorX;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << "control " << c.control << ", typed " << c.typed;
}

class EvalEdits : public MainControls, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EvalEdits, KeptWithinTheTeachRange) {
    const EditCase c = GetParam();
    Enter(panelMain, c.control, c.typed);
    EXPECT_EQ(CtrlInt(panelMain, c.control), c.shown);
    EXPECT_EQ(Cursor(c.cursor), c.cursorX);
}

// With the range 1 to 4096, EBEG is kept between 1 and 4095 and EEND between 2 and 4096, so 5000
// becomes 4095 or 4096. EBEG moves cursor 2 and EEND moves cursor 3.
INSTANTIATE_TEST_SUITE_P(Cases, EvalEdits,
                         ::testing::Values(EditCase{MAIN_EBEG, 0, 1, 2, 1},
                                           EditCase{MAIN_EBEG, 5000, 4095, 2, 4095},
                                           EditCase{MAIN_EBEG, 3000, 3000, 2, 3000},
                                           EditCase{MAIN_EEND, 5000, 4096, 3, 4096},
                                           EditCase{MAIN_EEND, 0, 2, 3, 2},
                                           EditCase{MAIN_EEND, 100, 100, 3, 100}));

// An edit within range, such as 100, leaves para0.evalEnd at 1024 until the panel values are read.
TEST_F(MainControls, AnAcceptedEditWaitsForThePanelValues) {
    para0.evalEnd = 1024;
    Enter(panelMain, MAIN_EEND, 100);
    EXPECT_EQ(para0.evalEnd, 1024);
    Enter(panelMain, MAIN_EBEG, 0);
    EXPECT_EQ(para0.evalBegin, 1);  // a corrected value is taken at once
}

// The thresholds are percentages of full scale with integer division: 1024 * 40 / 100 = 409 for
// the line and 1024 * 70 / 100 = 716 for the curve.
TEST_F(MainControls, RawToggleRefillsTheThresholds) {
    videoFullScale = 1024;
    para1.videoThdFix = 40;
    para1.videoThdAuto = 70;
    LeftClick(panelMain, MAIN_RAW);  // hidden until VIDEO, but a click still toggles it
    ASSERT_EQ(CtrlInt(panelMain, MAIN_RAW), 1);
    EXPECT_EQ(thresholdLine[0], 409);
    EXPECT_EQ(thresholdCurve[255], 716);
}

// A click opens the connect popup and sets transferState to 1 from 0, and the popup shows the
// saved com port.
TEST_F(MainControls, ConnectToggleOpensThePopupAndStaysOn) {
    transferState = 0;
    LeftClick(panelMain, MAIN_CONNECT);
    EXPECT_EQ(transferState, 1);
    EXPECT_EQ(PanelVisible(panelConnect), 1);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_CONNECT), 1);
    EXPECT_EQ(Attr(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(panelConnect, CONNECT_DISCARD, ATTR_DIMMED), 0);
    EXPECT_EQ(savedComPort, CtrlInt(panelConnect, CONNECT_COMPORT));
    LeftClick(panelMain, MAIN_CONNECT);  // open already: the toggle stays on
    EXPECT_EQ(CtrlInt(panelMain, MAIN_CONNECT), 1);
    EXPECT_EQ(PanelVisible(panelConnect), 1);
}

struct ToleranceCase {
    int control;
    int setPoint;
    int typed;
    int kept;
};

void PrintTo(const ToleranceCase& c, std::ostream* os) {
    *os << "control " << c.control << ", set point " << c.setPoint << ", typed " << c.typed;
}

class Tolerances : public MainControls, public ::testing::WithParamInterface<ToleranceCase> {};

// With umSlope 1024, the mm displays show the kept value divided by 1000; EVENT_VAL_CHANGED is
// raised here instead of a commit.
TEST_P(Tolerances, KeptAroundTheSetPoint) {
    const ToleranceCase c = GetParam();
    para0.teachValue = static_cast<uint16_t>(c.setPoint);
    para1.umSlope = 1024;
    Enter(panelPara1, c.control, c.typed, EVENT_VAL_CHANGED);
    EXPECT_EQ(CtrlInt(panelPara1, c.control), c.kept);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelMain, MAIN_TOL_UP_MM), c.kept / 1000.0);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelMain, MAIN_TOL_LO_MM), c.kept / 1000.0);
}

// Around set-point 512 the upper tolerance may reach 3584 = 4096 - 512 and the lower one 512, but
// one above either bound gives 3583 or 511; set-points of 4096 and 0 leave no room and give 0.
INSTANTIATE_TEST_SUITE_P(Cases, Tolerances,
                         ::testing::Values(ToleranceCase{PARA1_TOL_UP, 512, 3584, 3584},
                                           ToleranceCase{PARA1_TOL_UP, 512, 3585, 3583},
                                           ToleranceCase{PARA1_TOL_UP, 512, 100, 100},
                                           ToleranceCase{PARA1_TOL_UP, 4096, 10, 0},
                                           ToleranceCase{PARA1_TOL_LO, 512, 512, 512},
                                           ToleranceCase{PARA1_TOL_LO, 512, 513, 511},
                                           ToleranceCase{PARA1_TOL_LO, 0, 5, 0}));

// The tolerance control is only checked and shown in mm; para0.upperTolerance keeps its value.
TEST_F(MainControls, ToleranceEditsChangeNoParameterWord) {
    para0.upperTolerance = 100;
    Enter(panelPara1, PARA1_TOL_UP, 200, EVENT_VAL_CHANGED);
    EXPECT_EQ(para0.upperTolerance, 100);
}

TEST_F(MainControls, AnalogOutModeShowsTheAnalogDisplays) {
    // Going 3, 0, 7 shows the displays, hides them, then shows them again, so both changes are
    // covered.
    for (int mode : {3, 0, 7}) {
        Enter(panelPara1, PARA1_ANAMODE, mode);
        for (int c :
             {MAIN_ANALOG, MAIN_ANALOG_MAX, MAIN_ANALOG_MIN, MAIN_RESET, MAIN_ANALOG_GROUP}) {
            EXPECT_EQ(Attr(panelMain, c, ATTR_VISIBLE), mode > 0 ? 1 : 0) << mode << " " << c;
        }
    }
}

TEST_F(MainControls, LowerToleranceHelpByFirmware) {
    // Firmware 0 gives the TOLERANCE-VALUE help and 324 gives TOLERANCE-LOW.
    firmwareVersion = 0;
    RaiseEvent(panelPara1, PARA1_TOL_LO, EVENT_RIGHT_CLICK);
    EXPECT_EQ(CtrlString(panelMain, MAIN_HELPTEXT1).rfind("TOLERANCE-VALUE:", 0), 0u);
    firmwareVersion = 324;
    RaiseEvent(panelPara1, PARA1_TOL_LO, EVENT_RIGHT_CLICK);
    EXPECT_EQ(CtrlString(panelMain, MAIN_HELPTEXT1).rfind("TOLERANCE-LOW:", 0), 0u);
}

}  // namespace
