// Help boxes opened by a right click, closed by a click on them, and the tooltips.
#include "scope/app/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/ui/ui.h"
#include "platform/ui/ui_measure.h"
#include "scope/app/startup.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlString;
using scope_test::LeftClick;
using scope_test::RightClick;

// Reads the tooltip of one control into a string, left empty if the control has none.
std::string Tooltip(int panel, int control) {
    std::string s;
    GetCtrlAttribute(panel, control, ATTR_TOOLTIP_TEXT, &s);
    return s;
}

class Help : public scope_test::ScopeFixture {
  protected:
    void SetUp() override { StartWithoutSensor(); }
    // Bounding rectangle of a control, without its height. The assertion stops only this helper,
    // so a failure here still lets the caller go on.
    void Rect(int panel, int control, int* top, int* left, int* width) {
        int height;
        ASSERT_GE(GetCtrlBoundingRect(panel, control, top, left, &height, width), 0);
    }
};

// A toggle on a box that is already visible hides it, but still moves the box to the new control's
// place and writes the new text.
TEST_F(Help, ASecondToggleHidesTheBoxYetMovesItAndWritesItsText) {
    int top, left, width;
    Rect(panelMain, MAIN_ROLL_GRAPH, &top, &left, &width);
    ToggleHelpBox(panelMain, MAIN_VIDEO_GRAPH, "graph help");
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 1);
    // The same control a second time closes the box the first call opened.
    ToggleHelpBox(panelMain, MAIN_VIDEO_GRAPH, "graph help");
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 0);

    ToggleHelpBox(panelPara2, PARA2_TEACH, "teach help");
    ASSERT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 1);
    Rect(panelMain, MAIN_EEND, &top, &left, &width);
    // HELPTEXT1 is open from TEACH, so this call hides it. The Eval-End row still places it to the
    // left: for a rectangle at x 300 with width 80, left = 300 - 80 - 100 = 120.
    ToggleHelpBox(panelMain, MAIN_EEND, "e-end help");
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_LEFT), left - width - 100);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_TOP), top - 20);
    EXPECT_EQ(CtrlString(panelMain, MAIN_HELPTEXT1), "e-end help");
}

// Where a right click on each control puts its box: left = ox + x + widthFactor * w + dx,
// top = oy + y + dy, from the anchor's rectangle (x, y, w) and the child panel's place in the
// main panel (ox, oy; none for the main panel and the connect popup).
struct Placement {
    const char* name;
    int resource;
    int control;
    // The control whose rectangle the place is measured from. The three graphs all measure from
    // MAIN_ROLL_GRAPH.
    int box;  // MAIN_HELPTEXT1, MAIN_HELPTEXT2 or CONNECT_HELPTEXT3
    int anchor;
    int widthFactor;
    int dx;
    int dy;
};

// clang-format off
const Placement kPlacements[] = {
    {"RUN",               RES_MAIN,    MAIN_RUN,         MAIN_HELPTEXT1,    MAIN_RUN,          1,  10,  -10},
    {"STOP",              RES_MAIN,    MAIN_STOP,        MAIN_HELPTEXT1,    MAIN_STOP,         1,  10,  -10},
    {"VIDEO",             RES_MAIN,    MAIN_VIDEO,       MAIN_HELPTEXT1,    MAIN_VIDEO,        1,  10,  -10},
    {"RESET",             RES_MAIN,    MAIN_RESET,       MAIN_HELPTEXT1,    MAIN_RESET,        1,  10,  -10},
    {"ZOOM",              RES_MAIN,    MAIN_ZOOM,        MAIN_HELPTEXT1,    MAIN_ZOOM,         1,  10,  -10},
    {"SEND",              RES_MAIN,    MAIN_SEND,        MAIN_HELPTEXT1,    MAIN_SEND,         1,  20,  -20},
    {"GET",               RES_MAIN,    MAIN_GET,         MAIN_HELPTEXT1,    MAIN_GET,          1,  20,  -40},
    {"Eval-Begin",        RES_MAIN,    MAIN_EBEG,        MAIN_HELPTEXT1,    MAIN_EBEG,         1,  10,  -20},
    {"Eval-End",          RES_MAIN,    MAIN_EEND,        MAIN_HELPTEXT1,    MAIN_EEND,        -1, -100, -20},
    {"CONNECT",           RES_MAIN,    MAIN_CONNECT,     MAIN_HELPTEXT1,    MAIN_CONNECT,      1,  10,  -60},
    {"roll graph",        RES_MAIN,    MAIN_ROLL_GRAPH,  MAIN_HELPTEXT2,    MAIN_ROLL_GRAPH,   0,  80,   40},
    {"video graph",       RES_MAIN,    MAIN_VIDEO_GRAPH, MAIN_HELPTEXT2,    MAIN_ROLL_GRAPH,   0,  80,   40},
    {"data graph",        RES_MAIN,    MAIN_DATA_GRAPH,  MAIN_HELPTEXT2,    MAIN_ROLL_GRAPH,   0,  80,   40},
    {"Eval-Mode",         RES_PARA1,   PARA1_EVALMODE,   MAIN_HELPTEXT1,    PARA1_EVALMODE,    1,  20,  -10},
    {"Polarity",          RES_PARA1,   PARA1_POLARITY,   MAIN_HELPTEXT1,    PARA1_POLARITY,    1,  20,  -10},
    {"Average",           RES_PARA1,   PARA1_AVERAGE,    MAIN_HELPTEXT2,    PARA1_AVERAGE,     1,  20,  -10},
    {"Analog-Out-Mode",   RES_PARA1,   PARA1_ANAMODE,    MAIN_HELPTEXT1,    PARA1_ANAMODE,     1,  20,  -10},
    {"Analog-Zoom-Mode",  RES_PARA1,   PARA1_ZOOMMODE,   MAIN_HELPTEXT1,    PARA1_ZOOMMODE,    1,  20,  -10},
    {"Upper-Tolerance",   RES_PARA1,   PARA1_TOL_UP,     MAIN_HELPTEXT1,    PARA1_TOL_UP,      1,  20,  -10},
    {"Lower-Tolerance",   RES_PARA1,   PARA1_TOL_LO,     MAIN_HELPTEXT1,    PARA1_TOL_LO,      1,  20,  -10},
    {"Trigger-Mode",      RES_PARA1,   PARA1_TRIGMODE,   MAIN_HELPTEXT1,    PARA1_TRIGMODE,    1,  20,  -10},
    {"Power",             RES_PARA2,   PARA2_POWER,      MAIN_HELPTEXT1,    PARA2_POWER,       1, 160,  -10},
    {"video threshold",   RES_PARA2,   PARA2_VTHD,       MAIN_HELPTEXT1,    PARA2_VTHD,        1,  35,  -10},
    {"Video-Thd-Mode",    RES_PARA2,   PARA2_VTHDMODE,   MAIN_HELPTEXT1,    PARA2_VTHDMODE,    1,  20,  -10},
    {"refresh AUTO",      RES_PARA2,   PARA2_SAVE_VTHD,  MAIN_HELPTEXT1,    PARA2_SAVE_VTHD,   1, 165,  -10},
    {"Filter-Type",       RES_PARA2,   PARA2_FILTER,     MAIN_HELPTEXT1,    PARA2_FILTER,      1,  20,  -10},
    {"Linear-Correct",    RES_PARA2,   PARA2_LINCORR,    MAIN_HELPTEXT1,    PARA2_LINCORR,     1,  20,  -10},
    {"Teach-Value",       RES_PARA2,   PARA2_TEACHVAL,   MAIN_HELPTEXT1,    PARA2_TEACHVAL,    1, 130,   -5},
    {"TEACH",             RES_PARA2,   PARA2_TEACH,      MAIN_HELPTEXT1,    PARA2_TEACH,       0, 100,  -10},
    {"Lower-Video-Limit", RES_DIAG,    DIAG_VLOWLIMIT,   MAIN_HELPTEXT2,    DIAG_VLOWLIMIT,    1,  35,  -10},
    {"Paper-Trigg-Mode",  RES_DIAG,    DIAG_PAPERMODE,   MAIN_HELPTEXT2,    DIAG_PAPERMODE,    1, 130,   -5},
    {"video-height check",RES_DIAG,    DIAG_CHK_VLOW,    MAIN_HELPTEXT1,    DIAG_CHK_VLOW,     1, 170,  -10},
    {"edge check",        RES_DIAG,    DIAG_CHK_EDGE,    MAIN_HELPTEXT1,    DIAG_CHK_EDGE,     1, 190,  -10},
    {"Try to connect",    RES_CONNECT, CONNECT_TRY,      CONNECT_HELPTEXT3, CONNECT_TRY,       0,  15,  -65},
    {"Accept",            RES_CONNECT, CONNECT_ACCEPT,   CONNECT_HELPTEXT3, CONNECT_ACCEPT,    0,  10,  -65},
    {"Discard",           RES_CONNECT, CONNECT_DISCARD,  CONNECT_HELPTEXT3, CONNECT_DISCARD,   0, -200, -65},
};
// clang-format on

bool IsChildOfMain(int resource) {
    // Only these panels add their own offset within the main panel. The main panel and the connect
    // popup add none.
    return resource == RES_PARA1 || resource == RES_PARA2 || resource == RES_DIAG;
}

// A place moved just far enough that the whole box lies inside its panel (size: ATTR_WIDTH or
// ATTR_HEIGHT), as a box beside a control near the edge would be cut.
int Inside(int boxPanel, int box, int size, int place) {
    // Clamps place into [0, panel size - box size]. For a panel 600 wide and a box 200 wide, 450
    // becomes 400 and -30 becomes 0. A box larger than its panel ends at 0.
    int panelSize = 0;
    GetPanelAttribute(boxPanel, size, &panelSize);
    return std::max(0, std::min(place, panelSize - Attr(boxPanel, box, size)));
}

// The rows whose box would reach past its panel's edge, and is moved in: only these, or a wrong
// offset could hide behind the move.
const std::set<std::string> kMovedIn = {"RESET", "ZOOM", "Accept", "Discard"};

// The toggle that shows a child panel, for the user's way to a control on it.
int ToggleOf(int resource) {
    // Maps a child panel's resource to the main-panel control that shows it. The connect popup is
    // shown by CONNECT.
    struct ToggleRow {
        int resource;
        int toggle;
    };
    // clang-format off
    constexpr ToggleRow kToggles[] = {
        {RES_PARA1,   MAIN_TOGG_PARA1},
        {RES_PARA2,   MAIN_TOGG_PARA2},
        {RES_DIAG,    MAIN_TOGG_DIAG},
        {RES_CALIB,   MAIN_TOGG_CALIB},
        {RES_CONNECT, MAIN_CONNECT},
    };
    // clang-format on
    for (const ToggleRow& row : kToggles) {
        if (row.resource == resource)
            return row.toggle;
    }
    // 0 means no toggle, as for RES_MAIN. Callers test the result for truth before clicking.
    return 0;
}

// For every row, opens the control's panel, right-clicks the control and checks where the box
// lands. Only the rows in kMovedIn may differ from their formula.
TEST_F(Help, EveryControlPlacesItsBoxByItsRow) {
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        const int panel = PanelOfResource(p.resource);
        const int boxPanel = p.box == CONNECT_HELPTEXT3 ? panelConnect : panelMain;
        int shown = 0;
        GetPanelAttribute(panel, ATTR_VISIBLE, &shown);
        // The toggle is clicked only while the panel is hidden, so a panel left open by an earlier
        // row is not clicked again.
        if (const int toggle = ToggleOf(p.resource); toggle && !shown)
            LeftClick(panelMain, toggle);
        // The graphs and RESET take turns with other controls; dimmed ones take no click.
        SetCtrlAttribute(panel, p.control, ATTR_VISIBLE, 1);
        SetCtrlAttribute(panel, p.control, ATTR_DIMMED, 0);
        // Offsets stay 0 for the main panel and the connect popup.
        int ox = 0, oy = 0;
        if (IsChildOfMain(p.resource)) {
            GetPanelAttribute(panel, ATTR_LEFT, &ox);
            GetPanelAttribute(panel, ATTR_TOP, &oy);
        }
        int top, left, width;
        Rect(panel, p.anchor, &top, &left, &width);
        const int rowLeft = ox + left + p.widthFactor * width + p.dx;
        const int rowTop = oy + top + p.dy;

        RightClick(panel, p.control);
        ASSERT_EQ(Attr(boxPanel, p.box, ATTR_VISIBLE), 1);
        const int boxLeft = Attr(boxPanel, p.box, ATTR_LEFT);
        const int boxTop = Attr(boxPanel, p.box, ATTR_TOP);
        EXPECT_EQ(boxLeft, Inside(boxPanel, p.box, ATTR_WIDTH, rowLeft));
        EXPECT_EQ(boxTop, Inside(boxPanel, p.box, ATTR_HEIGHT, rowTop));
        // The formula's place and the clamped place differ only when the box would reach past an
        // edge.
        const bool movedIn = boxLeft != rowLeft || boxTop != rowTop;
        EXPECT_EQ(movedIn, kMovedIn.count(p.name) == 1);
        // Closing the box here matters because a right click on a visible box hides it, so the
        // next row that shares the box would otherwise close it rather than open it.
        LeftClick(boxPanel, p.box);
        EXPECT_EQ(Attr(boxPanel, p.box, ATTR_VISIBLE), 0);
    }
}

// The two main boxes can be open together, and a right or a left click on either one hides both.
TEST_F(Help, BothMainBoxesOpenAndAClickOnEitherClosesBoth) {
    RightClick(panelMain, MAIN_RUN);
    ToggleHelpBox(panelPara1, PARA1_AVERAGE, "average help");
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 1);
    RightClick(panelMain, MAIN_HELPTEXT2);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 0);

    RightClick(panelMain, MAIN_STOP);
    ToggleHelpBox(panelPara1, PARA1_AVERAGE, "average help");
    LeftClick(panelMain, MAIN_HELPTEXT1);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 0);
}

// InitPanelAttributes puts both main boxes back hidden at left 10, top 110, restores their default
// texts, and hides the connect box with its default text.
TEST_F(Help, ResetPutsTheBoxesBack) {
    RightClick(panelMain, MAIN_VIDEO);
    ToggleHelpBox(panelConnect, CONNECT_TRY, "try help");
    InitPanelAttributes();
    for (int box : {MAIN_HELPTEXT1, MAIN_HELPTEXT2}) {
        EXPECT_EQ(Attr(panelMain, box, ATTR_VISIBLE), 0);
        EXPECT_EQ(Attr(panelMain, box, ATTR_LEFT), 10);
        EXPECT_EQ(Attr(panelMain, box, ATTR_TOP), 110);
    }
    EXPECT_EQ(CtrlString(panelMain, MAIN_HELPTEXT1), "HELPTEXT1");
    EXPECT_EQ(CtrlString(panelMain, MAIN_HELPTEXT2), "HELPTEXT2");
    EXPECT_EQ(CtrlString(panelConnect, CONNECT_HELPTEXT3), "HELPTEXT3");
    EXPECT_EQ(Attr(panelConnect, CONNECT_HELPTEXT3, ATTR_VISIBLE), 0);
}

// Neither of these controls has a help text, so a right click on them leaves both boxes hidden.
TEST_F(Help, ControlsWithoutHelpIgnoreTheRightClick) {
    RightClick(panelMain, MAIN_RAM);
    RightClick(panelMain, MAIN_TOGG_PARA2);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 0);
}

// Returns an empty rectangle when the control is not on the panel.
ui_inspect::Rect TextRoom(int panel, int control) {
    for (const auto& c : ui_inspect::PanelLayout(panel)) {
        if (c.control == control)
            return c.textRoom;
    }
    return {};
}

// Every help text the program has opens in its box whole: the text fits the box in the box's
// font, and the box lies inside its panel with nothing above it, child panels included. Before
// a sensor is known and with firmware 3.24, as the Lower-Tolerance text depends on it.
TEST_F(Help, EveryHelpTextOpensWholeInItsBox) {
    // Each firmware value runs the whole list of help sources. Every text is opened, measured and
    // closed before the next one, so each right click opens its box rather than hiding it.
    for (uint16_t firmware : {0, 324}) {
        firmwareVersion = firmware;
        for (int i = 0; i < HelpSourceCount(); ++i) {
            const HelpSource h = HelpSourceAt(i);
            SCOPED_TRACE("firmware " + std::to_string(firmware) + ", panel resource " +
                         std::to_string(h.resource) + " control " + std::to_string(h.control));
            const int panel = PanelOfResource(h.resource);
            const int boxPanel = PanelOfResource(h.boxResource);
            int shown = 0;
            GetPanelAttribute(panel, ATTR_VISIBLE, &shown);
            if (const int toggle = ToggleOf(h.resource); toggle && !shown)
                LeftClick(panelMain, toggle);
            // The check reads the panel again after the toggle, so a toggle that failed to show
            // the panel stops this source.
            ASSERT_EQ(GetPanelAttribute(panel, ATTR_VISIBLE, &shown), 0);
            ASSERT_EQ(shown, 1);
            // The graphs and RESET take turns with other controls; dimmed ones take no click.
            SetCtrlAttribute(panel, h.control, ATTR_VISIBLE, 1);
            SetCtrlAttribute(panel, h.control, ATTR_DIMMED, 0);
            RightClick(panel, h.control);
            ASSERT_EQ(Attr(boxPanel, h.box, ATTR_VISIBLE), 1);

            // Measures the text the box really holds after the click, not the source's text, so
            // firmware-dependent wording is measured as shown.
            const std::string text = CtrlString(boxPanel, h.box);
            const ui_inspect::Rect room = TextRoom(boxPanel, h.box);
            const ui_inspect::TextSize size = ui_inspect::MeasureText(boxPanel, h.box, text);
            EXPECT_LE(size.width, room.width) << text;
            EXPECT_LE(size.height, room.height) << text;
            std::string why;
            EXPECT_TRUE(ui_inspect::DrawnWhole(boxPanel, h.box, &why)) << why;

            LeftClick(boxPanel, h.box);
            EXPECT_EQ(Attr(boxPanel, h.box, ATTR_VISIBLE), 0);
        }
    }
    // Sets the no-sensor value the first pass used back, so tests after this one do not see 324.
    firmwareVersion = 0;
}

// A child panel shown while a box is open comes to the front below the box, not over it.
TEST_F(Help, AnOpenBoxStaysAboveTheChildPanelShownAfterIt) {
    // Opens the Average box (HELPTEXT2) first, so every panel shown afterwards comes after the
    // box.
    RightClick(panelPara1, PARA1_AVERAGE);
    ASSERT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 1);
    for (int toggle : {MAIN_TOGG_PARA2, MAIN_TOGG_DIAG, MAIN_TOGG_CALIB, MAIN_TOGG_PARA1}) {
        LeftClick(panelMain, toggle);
        std::string why;
        EXPECT_TRUE(ui_inspect::DrawnWhole(panelMain, MAIN_HELPTEXT2, &why))
            << "toggle " << toggle << ": " << why;
    }
    // The connect popup is checked last, as it is shown by CONNECT, not by one of the panel
    // toggles.
    LeftClick(panelMain, MAIN_CONNECT);
    std::string why;
    EXPECT_TRUE(ui_inspect::DrawnWhole(panelMain, MAIN_HELPTEXT2, &why)) << why;
}

TEST_F(Help, TooltipsAndTheirFirmwareWording) {
    EXPECT_EQ(Tooltip(panelMain, MAIN_RUN), "Start serial rs-232 measurement-value-transfer...");
    EXPECT_EQ(Tooltip(panelMain, versionLabel), "Build-Date: 19/Feb/13");
    EXPECT_EQ(Tooltip(panelPara2, PARA2_TEACHVAL), "Num. edit field for pixel teach-value");
    // No sensor yet: the diagnostics functions are not known to be there.
    EXPECT_EQ(Tooltip(panelDiag, DIAG_PAPERMODE),
              "Set working mode of paper-trigger-sensor, not supported in firmware V3.21");
    // Before a sensor is known, each diagnostics control carries the not-supported suffix.
    for (int c : {DIAG_PAPER_FIX, DIAG_PAPER_AUTO, DIAG_PAPER_ANALOG, DIAG_VLOWLIMIT, DIAG_CHK_VLOW,
                  DIAG_CHK_EDGE}) {
        const std::string t = Tooltip(panelDiag, c);
        EXPECT_NE(t.find(", not supported in firmware V3.21"), std::string::npos) << c;
    }
    // The tooltips are read again only through AttachTooltips. From 322 on the suffix is dropped,
    // and 321 brings it back.
    firmwareVersion = 322;
    AttachTooltips();
    EXPECT_EQ(Tooltip(panelDiag, DIAG_PAPERMODE), "Set working mode of paper-trigger-sensor");
    EXPECT_EQ(Tooltip(panelDiag, DIAG_CHK_EDGE),
              "Activate/deactivate edge-check if no paper present");
    firmwareVersion = 321;
    AttachTooltips();
    EXPECT_EQ(Tooltip(panelDiag, DIAG_CHK_EDGE),
              "Activate/deactivate edge-check if no paper present, not supported in firmware "
              "V3.21");
}

}  // namespace
