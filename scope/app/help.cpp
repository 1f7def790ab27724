/*
 * Sets the tooltips of the main, parameter and diagnostics controls and toggles the right-click
 * help boxes. The help boxes are two on the main panel and one on the connect panel.
 * AttachTooltips takes its texts from kTooltips. For controls listed in kPlacements, ToggleHelpBox
 * places a box beside an anchor control, shifts it fully inside its panel, shows or hides it and
 * sets its text. HelpSourceCount and HelpSourceAt expose kPlacements as pairs of source control
 * and box. Clicking a box hides it, and ResetHelpBoxes restores all three to hidden with
 * placeholder texts.
 */
#include "scope/app/help.h"

#include <iterator>
#include <string>

#include "platform/toolbox/toolbox.h"
#include "platform/ui/ui.h"
#include "scope/app/callbacks.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

// Appended to the tooltip of each diagnostics entry when the firmware is older than
// kDiagnosticsFirmware.
constexpr const char* kNotSupported = ", not supported in firmware V3.21";
constexpr int kVersionLabel = -1;  // the run-time label; its ID is in versionLabel

// resource is turned into a panel handle by PanelOfResource when the tooltip is set.
struct Tooltip {
    int resource;
    int control;
    const char* text;
    bool diagnostics;  // carries kNotSupported below the first diagnostics firmware
};

// clang-format off
constexpr Tooltip kTooltips[] = {
    {RES_MAIN,  MAIN_RUN,          "Start serial rs-232 measurement-value-transfer...",                 false},
    {RES_MAIN,  MAIN_STOP,         "Stop serial rs-232 transfer...",                                    false},
    {RES_MAIN,  MAIN_VIDEO,        "Start serial rs-232 ccd-video-data-transfer...",                    false},
    {RES_MAIN,  MAIN_SEND,         "Save actual parameter to hardware...",                              false},
    {RES_MAIN,  MAIN_GET,          "Read actual parameter from hardware...",                            false},
    {RES_MAIN,  MAIN_TOGG_PARA1,   "Show general parameter set I",                                      false},
    {RES_MAIN,  MAIN_TOGG_PARA2,   "Show general parameter set II",                                     false},
    {RES_MAIN,  MAIN_TOGG_DIAG,    "Show sensor-diagnostics panel",                                     false},
    {RES_MAIN,  MAIN_TOGG_CALIB,   "Show calibration panel",                                            false},
    {RES_MAIN,  MAIN_RAM,          "Set source/target of data transfer to RAM memory",                  false},
    {RES_MAIN,  MAIN_EEPROM,       "Set source/target of data transfer to nonvolatile EEPROM memory",   false},
    {RES_MAIN,  MAIN_DATAFILE,     "Set source/target of data transfer to DATA-FILE transfer",          false},
    {RES_MAIN,  MAIN_CONNECT,      "Open connect window for serial-data-transfer",                      false},
    {RES_MAIN,  MAIN_EBEG,         "Set pixel-value of evaluation-begin",                               false},
    {RES_MAIN,  MAIN_EEND,         "Set pixel-value of evaluation-end",                                 false},
    {RES_MAIN,  kVersionLabel,     nullptr,                                                             false},
    {RES_PARA1, PARA1_EVALMODE,    "Select evaluation mode at hardware",                                false},
    {RES_PARA1, PARA1_TOL_UP,      "Set upper tolerance-limit [pixel]",                                 false},
    {RES_PARA1, PARA1_TOL_LO,      "Set lower tolerance-limit [pixel]",                                 false},
    {RES_PARA1, PARA1_TRIGMODE,    "Select mode for external input IN0",                                false},
    {RES_PARA1, PARA1_POLARITY,    "Select output polarity of OUT0 and OUT1",                           false},
    {RES_PARA1, PARA1_AVERAGE,     "Select size of average-ring-buffer",                                false},
    {RES_PARA1, PARA1_ANAMODE,     "Set analog-output mode",                                            false},
    {RES_PARA1, PARA1_ZOOMMODE,    "Set zoom mode for analog-output",                                   false},
    {RES_PARA2, PARA2_POWER,       "Set the laser power at transmitter",                                false},
    {RES_PARA2, PARA2_VTHD,        "Set the video-threshold at ccd receiver",                           false},
    {RES_PARA2, PARA2_FILTER,      "Activate digital-filtering of video-signal",                        false},
    {RES_PARA2, PARA2_VTHDMODE,    "Set video-threshold mode",                                          false},
    {RES_PARA2, PARA2_SAVE_VTHD,   "Refresh AUTO video-threshold",                                      false},
    {RES_PARA2, PARA2_TEACH,       "Activate teach-procedure at sensor",                                false},
    {RES_PARA2, PARA2_TEACHVAL,    "Num. edit field for pixel teach-value",                             false},
    {RES_DIAG,  DIAG_PAPERMODE,    "Set working mode of paper-trigger-sensor",                          true},
    {RES_DIAG,  DIAG_PAPER_FIX,    "Set FIX threshold for paper-trigger-sensor",                        true},
    {RES_DIAG,  DIAG_PAPER_AUTO,   "Actual auto-threshold value of paper-trigger-sensor",               true},
    {RES_DIAG,  DIAG_PAPER_ANALOG, "Actual analog-value of paper-trigger-sensor",                       true},
    {RES_DIAG,  DIAG_VLOWLIMIT,    "Slider to preset lo-limit for video-signal-height-check",           true},
    {RES_DIAG,  DIAG_CHK_VLOW,     "Activate/deactivate video-signal-height check if no paper present", true},
    {RES_DIAG,  DIAG_CHK_EDGE,     "Activate/deactivate edge-check if no paper present",                true},
};
// clang-format on

enum class Box { TEXT1, TEXT2, TEXT3 };

// Box left = ox + x + widthFactor * w + dx, box top = oy + y + dy, where x, y, w are the anchor
// control's bounding rectangle and ox, oy the child panel's place in the main panel.
struct HelpPlacement {
    // A placement is matched by resource and control; anchor supplies the rectangle.
    int resource;
    int control;
    int anchor;  // control whose rectangle places the box (the roll graph for all three graphs)
    Box box;
    // 1 places the box right of the anchor, 0 from its left edge, and -1 one anchor width to its
    // left. MAIN_EEND gives left = x - w - 100.
    int widthFactor;
    int dx;
    int dy;
};

// clang-format off
constexpr HelpPlacement kPlacements[] = {
    {RES_MAIN,    MAIN_RUN,         MAIN_RUN,        Box::TEXT1, 1,  10,   -10},
    {RES_MAIN,    MAIN_STOP,        MAIN_STOP,       Box::TEXT1, 1,  10,   -10},
    {RES_MAIN,    MAIN_VIDEO,       MAIN_VIDEO,      Box::TEXT1, 1,  10,   -10},
    {RES_MAIN,    MAIN_RESET,       MAIN_RESET,      Box::TEXT1, 1,  10,   -10},
    {RES_MAIN,    MAIN_ZOOM,        MAIN_ZOOM,       Box::TEXT1, 1,  10,   -10},
    {RES_MAIN,    MAIN_SEND,        MAIN_SEND,       Box::TEXT1, 1,  20,   -20},
    {RES_MAIN,    MAIN_GET,         MAIN_GET,        Box::TEXT1, 1,  20,   -40},
    {RES_MAIN,    MAIN_EBEG,        MAIN_EBEG,       Box::TEXT1, 1,  10,   -20},
    {RES_MAIN,    MAIN_EEND,        MAIN_EEND,       Box::TEXT1, -1, -100, -20},
    {RES_MAIN,    MAIN_CONNECT,     MAIN_CONNECT,    Box::TEXT1, 1,  10,   -60},
    {RES_MAIN,    MAIN_ROLL_GRAPH,  MAIN_ROLL_GRAPH, Box::TEXT2, 0,  80,   40},
    {RES_MAIN,    MAIN_VIDEO_GRAPH, MAIN_ROLL_GRAPH, Box::TEXT2, 0,  80,   40},
    {RES_MAIN,    MAIN_DATA_GRAPH,  MAIN_ROLL_GRAPH, Box::TEXT2, 0,  80,   40},
    {RES_PARA1,   PARA1_EVALMODE,   PARA1_EVALMODE,  Box::TEXT1, 1,  20,   -10},
    {RES_PARA1,   PARA1_POLARITY,   PARA1_POLARITY,  Box::TEXT1, 1,  20,   -10},
    {RES_PARA1,   PARA1_AVERAGE,    PARA1_AVERAGE,   Box::TEXT2, 1,  20,   -10},
    {RES_PARA1,   PARA1_ANAMODE,    PARA1_ANAMODE,   Box::TEXT1, 1,  20,   -10},
    {RES_PARA1,   PARA1_ZOOMMODE,   PARA1_ZOOMMODE,  Box::TEXT1, 1,  20,   -10},
    {RES_PARA1,   PARA1_TOL_UP,     PARA1_TOL_UP,    Box::TEXT1, 1,  20,   -10},
    {RES_PARA1,   PARA1_TOL_LO,     PARA1_TOL_LO,    Box::TEXT1, 1,  20,   -10},
    {RES_PARA1,   PARA1_TRIGMODE,   PARA1_TRIGMODE,  Box::TEXT1, 1,  20,   -10},
    {RES_PARA2,   PARA2_POWER,      PARA2_POWER,     Box::TEXT1, 1,  160,  -10},
    {RES_PARA2,   PARA2_VTHD,       PARA2_VTHD,      Box::TEXT1, 1,  35,   -10},
    {RES_PARA2,   PARA2_VTHDMODE,   PARA2_VTHDMODE,  Box::TEXT1, 1,  20,   -10},
    {RES_PARA2,   PARA2_SAVE_VTHD,  PARA2_SAVE_VTHD, Box::TEXT1, 1,  165,  -10},
    {RES_PARA2,   PARA2_FILTER,     PARA2_FILTER,    Box::TEXT1, 1,  20,   -10},
    {RES_PARA2,   PARA2_LINCORR,    PARA2_LINCORR,   Box::TEXT1, 1,  20,   -10},
    {RES_PARA2,   PARA2_TEACHVAL,   PARA2_TEACHVAL,  Box::TEXT1, 1,  130,  -5},
    {RES_PARA2,   PARA2_TEACH,      PARA2_TEACH,     Box::TEXT1, 0,  100,  -10},
    {RES_DIAG,    DIAG_VLOWLIMIT,   DIAG_VLOWLIMIT,  Box::TEXT2, 1,  35,   -10},
    {RES_DIAG,    DIAG_PAPERMODE,   DIAG_PAPERMODE,  Box::TEXT2, 1,  130,  -5},
    {RES_DIAG,    DIAG_CHK_VLOW,    DIAG_CHK_VLOW,   Box::TEXT1, 1,  170,  -10},
    {RES_DIAG,    DIAG_CHK_EDGE,    DIAG_CHK_EDGE,   Box::TEXT1, 1,  190,  -10},
    {RES_CONNECT, CONNECT_TRY,      CONNECT_TRY,     Box::TEXT3, 0,  15,   -65},
    {RES_CONNECT, CONNECT_ACCEPT,   CONNECT_ACCEPT,  Box::TEXT3, 0,  10,   -65},
    {RES_CONNECT, CONNECT_DISCARD,  CONNECT_DISCARD, Box::TEXT3, 0,  -200, -65},
};
// clang-format on

bool IsChildOfMain(int resource) {
    // Controls on these panels have coordinates relative to their own panel, while the boxes lie
    // on the main panel.
    return resource == RES_PARA1 || resource == RES_PARA2 || resource == RES_DIAG ||
           resource == RES_CALIB;
}

int BoxResource(Box box) {
    // TEXT3 lives on the connect panel; TEXT1 and TEXT2 live on the main panel.
    return box == Box::TEXT3 ? RES_CONNECT : RES_MAIN;
}

int BoxControl(Box box) {
    return box == Box::TEXT1   ? MAIN_HELPTEXT1
           : box == Box::TEXT2 ? MAIN_HELPTEXT2
                               : CONNECT_HELPTEXT3;
}

// The box's left (size ATTR_WIDTH) or top (ATTR_HEIGHT) moved just far enough that the whole box
// lies inside its panel: a box placed beside a control near the panel's edge would be cut.
int InsidePanel(int panel, int box, int size, int place) {
    int panelSize = 0;
    int boxSize = 0;
    GetPanelAttribute(panel, size, &panelSize);
    GetCtrlAttribute(panel, box, size, &boxSize);
    if (place > panelSize - boxSize)
        place = panelSize - boxSize;
    return place < 0 ? 0 : place;
}

// Returns the first entry matching the panel and control, or nullptr, in which case ToggleHelpBox
// does nothing.
const HelpPlacement* FindPlacement(int panel, int control) {
    for (const auto& p : kPlacements) {
        if (PanelOfResource(p.resource) == panel && p.control == control)
            return &p;
    }
    return nullptr;
}

}  // namespace

int HelpSourceCount() {
    return static_cast<int>(std::size(kPlacements));
}

HelpSource HelpSourceAt(int index) {
    // An index out of range yields a value-initialised HelpSource.
    if (index < 0 || index >= HelpSourceCount())
        return {};
    const HelpPlacement& p = kPlacements[index];
    return {p.resource, p.control, BoxResource(p.box), BoxControl(p.box)};
}

void AttachTooltips() {
    // Firmware support is checked once for all entries.
    const bool supported = firmwareVersion >= kDiagnosticsFirmware;
    for (const auto& t : kTooltips) {
        // This test must come before the string is built, because this entry's text is nullptr and
        // constructing a std::string from nullptr is undefined.
        if (t.control == kVersionLabel) {
            SetCtrlToolTipAttribute(panelMain, versionLabel, ATTR_TOOLTIP_TEXT, buildDateText);
            continue;
        }
        // A copy is made so the suffix can be appended without touching the table.
        std::string text = t.text;
        if (t.diagnostics && !supported)
            text += kNotSupported;
        SetCtrlToolTipAttribute(PanelOfResource(t.resource), t.control, ATTR_TOOLTIP_TEXT,
                                text.c_str());
    }
}

void ToggleHelpBox(int panel, int control, const char* text) {
    const HelpPlacement* p = FindPlacement(panel, control);
    if (!p)
        return;
    int ox = 0;
    int oy = 0;
    // For child panels, the panel's own left and top are added so the box lands beside the control
    // in main-panel coordinates.
    if (IsChildOfMain(p->resource)) {
        GetPanelAttribute(panel, ATTR_LEFT, &ox);
        GetPanelAttribute(panel, ATTR_TOP, &oy);
    }
    int top = 0, left = 0, height = 0, width = 0;
    // The anchor may differ from the control: all three graphs place their box from the roll
    // graph.
    GetCtrlBoundingRect(panel, p->anchor, &top, &left, &height, &width);

    const int boxPanel = PanelOfResource(BoxResource(p->box));
    const int box = BoxControl(p->box);
    SetCtrlAttribute(
        boxPanel, box, ATTR_LEFT,
        InsidePanel(boxPanel, box, ATTR_WIDTH, ox + left + p->widthFactor * width + p->dx));
    SetCtrlAttribute(boxPanel, box, ATTR_TOP,
                     InsidePanel(boxPanel, box, ATTR_HEIGHT, oy + top + p->dy));
    if (p->box == Box::TEXT3)
        SetCtrlAttribute(boxPanel, box, ATTR_ZPLANE_POSITION, 0);
    // A second right click on the same control hides the box again; its place and text are still
    // set on every call.
    int visible = 0;
    GetCtrlAttribute(boxPanel, box, ATTR_VISIBLE, &visible);
    SetCtrlAttribute(boxPanel, box, ATTR_VISIBLE, visible ? 0 : 1);
    SetCtrlVal(boxPanel, box, text);
}

// For controls whose callback only shows help: right click toggles the box, and every event
// returns 0.
int HelpOnly(int panel, int control, int event, const char* text) {
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, text);
    return 0;
}

void ResetHelpBoxes() {
    for (int c : {MAIN_HELPTEXT1, MAIN_HELPTEXT2}) {
        // Both main boxes return to left 10, top 110, hidden.
        SetCtrlAttribute(panelMain, c, ATTR_LEFT, 10);
        SetCtrlAttribute(panelMain, c, ATTR_TOP, 110);
        SetCtrlAttribute(panelMain, c, ATTR_VISIBLE, 0);
    }
    SetCtrlAttribute(panelConnect, CONNECT_HELPTEXT3, ATTR_VISIBLE, 0);
    SetCtrlVal(panelMain, MAIN_HELPTEXT1, "HELPTEXT1");
    SetCtrlVal(panelMain, MAIN_HELPTEXT2, "HELPTEXT2");
    SetCtrlVal(panelConnect, CONNECT_HELPTEXT3, "HELPTEXT3");
}

// Both main boxes are hidden, whichever one was clicked.
static void HideMainHelpBoxes() {
    SetCtrlAttribute(panelMain, MAIN_HELPTEXT1, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panelMain, MAIN_HELPTEXT2, ATTR_VISIBLE, 0);
}

static bool IsClick(int event) {
    return event == EVENT_LEFT_CLICK || event == EVENT_RIGHT_CLICK;
}

SCOPE_CTRL_CALLBACK(CC_HelpText1) {
    if (IsClick(event))
        HideMainHelpBoxes();
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_HelpText2) {
    if (IsClick(event))
        HideMainHelpBoxes();
    return 0;
}

// A left or right click on the connect box hides it.
SCOPE_CTRL_CALLBACK(CC_HelpText3) {
    if (IsClick(event))
        SetCtrlAttribute(panelConnect, CONNECT_HELPTEXT3, ATTR_VISIBLE, 0);
    return 0;
}
