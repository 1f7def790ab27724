// Help boxes opened by a right click, closed by a click on them, and the tooltips.
#include "scope/app/help.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ui.h"
#include "platform/ui/ui_measure.h"
#include "scope/app/scope_uir.h"
#include "scope/app/startup.h"
#include "scope/app/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlString;
using scope_test::LeftClick;
using scope_test::RightClick;

std::string Tooltip(int panel, int control) {
    std::string s;
    GetCtrlAttribute(panel, control, ATTR_TOOLTIP_TEXT, &s);
    return s;
}

class Help : public scope_test::ScopeFixture {
  protected:
    void SetUp() override { StartWithoutSensor(); }
    void Rect(int panel, int control, int* top, int* left, int* width) {
        int height;
        ASSERT_GE(GetCtrlBoundingRect(panel, control, top, left, &height, width), 0);
    }
};

TEST_F(Help, GraphsOpenTheSecondBoxByTheRollGraph) {
    int top, left, width;
    Rect(panelMain, MAIN_ROLL_GRAPH, &top, &left, &width);
    for (int graph : {MAIN_ROLL_GRAPH, MAIN_VIDEO_GRAPH, MAIN_DATA_GRAPH}) {
        SetCtrlAttribute(panelMain, graph, ATTR_VISIBLE, 1);
        ToggleHelpBox(panelMain, graph, "graph help");
        EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 1) << graph;
        EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_LEFT), left + 80) << graph;
        EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_TOP), top + 40) << graph;
        ToggleHelpBox(panelMain, graph, "graph help");
        EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 0) << graph;
    }
}

TEST_F(Help, ChildPanelControlsAddThePanelsPlace) {
    int top, left, width;
    Rect(panelPara1, PARA1_AVERAGE, &top, &left, &width);
    ToggleHelpBox(panelPara1, PARA1_AVERAGE, "average help");
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_LEFT), 8 + left + width + 20);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_TOP), 105 + top - 10);
    EXPECT_EQ(CtrlString(panelMain, MAIN_HELPTEXT2), "average help");

    Rect(panelPara2, PARA2_TEACH, &top, &left, &width);
    ToggleHelpBox(panelPara2, PARA2_TEACH, "teach help");
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_LEFT), 8 + left + 100);  // width not added
    Rect(panelMain, MAIN_EEND, &top, &left, &width);
    ToggleHelpBox(panelMain, MAIN_EEND, "e-end help");  // hides the box again
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_LEFT), left - width - 100);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_TOP), top - 20);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 0);
    EXPECT_EQ(CtrlString(panelMain, MAIN_HELPTEXT1), "e-end help");
}

TEST_F(Help, ConnectPopupBoxLiesOnThePopup) {
    int top, left, width;
    Rect(panelConnect, CONNECT_TRY, &top, &left, &width);
    ToggleHelpBox(panelConnect, CONNECT_TRY, "try help");
    EXPECT_EQ(Attr(panelConnect, CONNECT_HELPTEXT3, ATTR_LEFT), left + 15);
    EXPECT_EQ(Attr(panelConnect, CONNECT_HELPTEXT3, ATTR_TOP), top - 65);
    ToggleHelpBox(panelConnect, CONNECT_TRY, "try help");

    // Discard sits at the popup's right edge: 200 to its left the box would reach beyond the
    // popup, so it is shifted in until its right edge meets the popup's.
    Rect(panelConnect, CONNECT_DISCARD, &top, &left, &width);
    int popupWidth = 0;
    GetPanelAttribute(panelConnect, ATTR_WIDTH, &popupWidth);
    const int boxWidth = Attr(panelConnect, CONNECT_HELPTEXT3, ATTR_WIDTH);
    ASSERT_GT(left - 200 + boxWidth, popupWidth);
    ToggleHelpBox(panelConnect, CONNECT_DISCARD, "discard help");
    EXPECT_EQ(Attr(panelConnect, CONNECT_HELPTEXT3, ATTR_LEFT), popupWidth - boxWidth);
    EXPECT_EQ(Attr(panelConnect, CONNECT_HELPTEXT3, ATTR_TOP), top - 65);
    EXPECT_EQ(Attr(panelConnect, CONNECT_HELPTEXT3, ATTR_VISIBLE), 1);
    LeftClick(panelConnect, CONNECT_HELPTEXT3);
    EXPECT_EQ(Attr(panelConnect, CONNECT_HELPTEXT3, ATTR_VISIBLE), 0);
}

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

TEST_F(Help, ControlsWithoutHelpIgnoreTheRightClick) {
    RightClick(panelMain, MAIN_RAM);
    RightClick(panelMain, MAIN_TOGG_PARA2);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 0);
}

// The toggle that shows a child panel, for the user's way to a control on it.
int ToggleOf(int resource) {
    switch (resource) {
        case RES_PARA1:
            return MAIN_TOGG_PARA1;
        case RES_PARA2:
            return MAIN_TOGG_PARA2;
        case RES_DIAG:
            return MAIN_TOGG_DIAG;
        case RES_CALIB:
            return MAIN_TOGG_CALIB;
        case RES_CONNECT:
            return MAIN_CONNECT;
        default:
            return 0;
    }
}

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
            ASSERT_EQ(GetPanelAttribute(panel, ATTR_VISIBLE, &shown), 0);
            ASSERT_EQ(shown, 1);
            // The graphs and RESET take turns with other controls; dimmed ones take no click.
            SetCtrlAttribute(panel, h.control, ATTR_VISIBLE, 1);
            SetCtrlAttribute(panel, h.control, ATTR_DIMMED, 0);
            RightClick(panel, h.control);
            ASSERT_EQ(Attr(boxPanel, h.box, ATTR_VISIBLE), 1);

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
    firmwareVersion = 0;
}

// A child panel shown while a box is open comes to the front below the box, not over it.
TEST_F(Help, AnOpenBoxStaysAboveTheChildPanelShownAfterIt) {
    RightClick(panelPara1, PARA1_AVERAGE);
    ASSERT_EQ(Attr(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE), 1);
    for (int toggle : {MAIN_TOGG_PARA2, MAIN_TOGG_DIAG, MAIN_TOGG_CALIB, MAIN_TOGG_PARA1}) {
        LeftClick(panelMain, toggle);
        std::string why;
        EXPECT_TRUE(ui_inspect::DrawnWhole(panelMain, MAIN_HELPTEXT2, &why))
            << "toggle " << toggle << ": " << why;
    }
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
    for (int c : {DIAG_PAPER_FIX, DIAG_PAPER_AUTO, DIAG_PAPER_ANALOG, DIAG_VLOWLIMIT, DIAG_CHK_VLOW,
                  DIAG_CHK_EDGE}) {
        const std::string t = Tooltip(panelDiag, c);
        EXPECT_NE(t.find(", not supported in firmware V3.21"), std::string::npos) << c;
    }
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
