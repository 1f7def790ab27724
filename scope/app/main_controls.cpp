// The main panel's own controls: the child-panel toggles, the evaluation-window edits, the raw
// and zoom toggles, the graphs' help and the CONNECT toggle.
#include "platform/ui/ui.h"
#include "scope/app/callbacks.h"
#include "scope/app/help.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr const char* kHelpZoom =
    "ZOOM-TOGGLE-BUTTON:\nActivate / Deactivate automatic\nzoom function for y-axis of "
    "\nmeasurement-values. RUN-mode";
constexpr const char* kHelpEdgeLeft =
    "E-BEG:\nSet evaluation begin at the MIRX-sensor\nEvaluation starts with this pixel ...";
constexpr const char* kHelpEdgeRight =
    "E-END:\nSet evaluation end at the MIRX-sensor\nEvaluation ends with this pixel ...";
constexpr const char* kHelpRollGraph =
    "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph is "
    "displayed in a\n'roll-mode', the latest value is rolling from\nthe left (index=100) to the "
    "right.\nThe baudrate of the serial rs232-interface\nlimits the update-rate of this graph.";
constexpr const char* kHelpVideoGraph =
    "VIDEO-GRAPH-WINDOW:\nVisualizes the actual video signal\nof the CCD-sensor. The video "
    "signal\nrepresents the analog-value of each pixel.\nBecause of the limited baudrate of "
    "the\nserial RS232 interface, the graph is\nrefreshed slowly.\n";
constexpr const char* kHelpConnect =
    "CONNECT-BUTTON:\nOpens a popup-window to preset some\nsettings for the serial rs232 "
    "data-transfer";
constexpr double kCursorY = 1.0;

struct ChildToggle {
    int toggle;
    int* panel;
};
const ChildToggle kChildToggles[] = {
    {MAIN_TOGG_PARA1, &panelPara1},
    {MAIN_TOGG_PARA2, &panelPara2},
    {MAIN_TOGG_DIAG, &panelDiag},
    {MAIN_TOGG_CALIB, &panelCalib},
};

// The four toggles act as one group: the one clicked last is on and its panel is shown.
void SwitchChildPanel(int toggle, int event) {
    const ChildToggle* own = nullptr;
    for (const auto& t : kChildToggles) {
        if (t.toggle == toggle)
            own = &t;
    }
    if (!own)
        return;
    if (event == EVENT_LEFT_CLICK) {
        for (const auto& t : kChildToggles) {
            if (t.toggle != toggle)
                SetCtrlVal(panelMain, t.toggle, 0);
        }
        return;
    }
    if (event != EVENT_COMMIT)
        return;
    int left = 0, top = 0;
    GetPanelAttribute(*own->panel, ATTR_LEFT, &left);
    GetPanelAttribute(*own->panel, ATTR_TOP, &top);
    SetPanelPos(*own->panel, top, left);
    SetCtrlVal(panelMain, toggle, 1);
    for (const auto& t : kChildToggles) {
        if (t.toggle != toggle)
            HidePanel(*t.panel);
    }
    DisplayPanel(*own->panel);
}

uint16_t ReadU16(int control) {
    uint16_t v = 0;
    GetCtrlVal(panelMain, control, &v);
    return v;
}

}  // namespace

SCOPE_CTRL_CALLBACK(CC_TOGGBTN_Para1) {
    SwitchChildPanel(control, event);
    return 0;
}
SCOPE_CTRL_CALLBACK(CC_TOGGBTN_Para2) {
    SwitchChildPanel(control, event);
    return 0;
}
SCOPE_CTRL_CALLBACK(CC_TOGGBTN_Diagnostics) {
    SwitchChildPanel(control, event);
    return 0;
}
SCOPE_CTRL_CALLBACK(CC_TOGGBTN_Calib) {
    SwitchChildPanel(control, event);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_TOGGButtonZoom) {
    return HelpOnly(panel, control, event, kHelpZoom);
}

SCOPE_CTRL_CALLBACK(CC_TOGGButtonRaw) {
    if (event != EVENT_VAL_CHANGED)
        return 0;
    int raw = 0;
    GetCtrlVal(panelMain, MAIN_RAW, &raw);
    if (raw != 1)
        return 0;
    const auto line = static_cast<uint16_t>(videoFullScale * para1.videoThdFix / 100);
    const auto flat = static_cast<uint16_t>(videoFullScale * para1.videoThdAuto / 100);
    for (int i = 0; i < kVideoPoints; ++i) {
        thresholdLine[i] = line;
        thresholdCurve[i] = flat;
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_NEDITEdgeLeft) {
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpEdgeLeft);
    if (event != EVENT_COMMIT)
        return 0;
    uint16_t v = ReadU16(MAIN_EBEG);
    if (v < teachRangeLow) {
        v = teachRangeLow;
        para0.evalBegin = v;
    }
    if (v > teachRangeHigh) {
        v = static_cast<uint16_t>(teachRangeHigh - 1);
        para0.evalBegin = v;
    }
    SetCtrlVal(panelMain, MAIN_EBEG, v);
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 2, v, kCursorY);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_NEDITEdgeRight) {
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpEdgeRight);
    if (event != EVENT_COMMIT)
        return 0;
    uint16_t v = ReadU16(MAIN_EEND);
    if (v > teachRangeHigh) {
        v = teachRangeHigh;
        para0.evalEnd = v;
    }
    if (v < teachRangeLow) {
        v = static_cast<uint16_t>(teachRangeLow + 1);
        para0.evalEnd = v;
    }
    SetCtrlVal(panelMain, MAIN_EEND, v);
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 3, v, kCursorY);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_GRAPHRaw) {
    return HelpOnly(panel, control, event, kHelpRollGraph);
}
SCOPE_CTRL_CALLBACK(CC_GRAPHVideo) {
    return HelpOnly(panel, control, event, kHelpVideoGraph);
}
SCOPE_CTRL_CALLBACK(CC_GRAPHData) {
    return HelpOnly(panel, control, event, kHelpVideoGraph);
}

SCOPE_CTRL_CALLBACK(CC_TOGGBTNConnect) {
    switch (event) {
        case EVENT_LEFT_CLICK:
            transferState = 1;
            return 0;
        case EVENT_RIGHT_CLICK:
            ToggleHelpBox(panel, control, kHelpConnect);
            return 0;
        case EVENT_COMMIT:
            break;
        default:
            return 0;
    }
    int value = 0;
    GetCtrlVal(panelMain, MAIN_CONNECT, &value);
    SetCtrlVal(panelMain, MAIN_CONNECT, 1);
    if (value == 0)
        return 1;  // the popup is open already
    GetCtrlVal(panelConnect, CONNECT_COMPORT, &savedComPort);
    GetCtrlVal(panelConnect, CONNECT_BAUD, &savedBaudIndex);
    SetCtrlAttribute(panelConnect, CONNECT_COMPORT, ATTR_VISIBLE, 1);
    SetCtrlAttribute(panelConnect, CONNECT_BAUD, ATTR_VISIBLE, 1);
    SetCtrlAttribute(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED, 1);
    SetCtrlAttribute(panelConnect, CONNECT_DISCARD, ATTR_DIMMED, 0);
    DisplayPanel(panelConnect);
    return 0;
}
