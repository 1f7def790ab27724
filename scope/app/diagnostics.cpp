/*
 * Drives the diagnostics panel from the user's choices. Two check boxes turn the video-low-limit
 * and edge checks on or off, and the paper-trigger mode frees or dims the trigger controls and
 * picks which threshold display is visible. ShowDiagnostics frees or dims the whole panel together
 * with the main panel's lamps. The status displays and the diagnostics lamp stay enabled while at
 * least one check is on, so each check callback reads both boxes before deciding. A right click on
 * any of these controls toggles its help text.
 */
#include "scope/app/diagnostics.h"

#include "platform/ui/ui.h"
#include "scope/app/callbacks.h"
#include "scope/app/colors.h"
#include "scope/app/help.h"
#include "scope/control_attributes.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr const char* kHelpVideoCheck =
    "CHECK-BOX-VIDEO-LOW-LIMIT:\nActivate/deactivate control of\nthe video profile "
    "average-value.\nIf the video-average is < LO-LIMIT\nOUT2/pin7/blue is set.";
constexpr const char* kHelpEdgeCheck =
    "CHECK-BOX-EDGE:\nActivate/deactivate control the number\nof edges if CCD-receiver is "
    "uncovered.\nIf edges occur, status/error-output\nOUT2/pin7/blue is set.";
constexpr const char* kHelpLowLimit =
    "VIDEO-LOW-LIMIT:\nWith this slider, the lower limit for\nthe video profile can be set.\nThis "
    "limit is used for diagnostics \nof the laser-beam-profile.";
constexpr const char* kHelpPaperMode =
    "PAPER-TRIGGER-SENSOR-MODE:\nSet the working-mode of the paper-trigger-sensor\nOFF:  disable "
    "paper-trigger-sensor.\nFIX:  use fix parameter-value for threshold.\nAUTO: calc "
    "internal-automatic threshold.";

// Diagnostics controls in the order they are freed or dimmed, after main ctrls 47 and 46.
constexpr int kPanelControls[] = {DIAG_PAPERMODE, DIAG_PAPER_AUTO, DIAG_PAPER_ANALOG, DIAG_BITS_LO,
                                  DIAG_BIT4,      DIAG_BIT5,       DIAG_BIT6,         DIAG_BIT7,
                                  DIAG_BIT8,      DIAG_BITS_HI,    DIAG_VLOWLIMIT,    DIAG_VHEIGHT,
                                  DIAG_CHK_VLOW,  DIAG_CHK_EDGE};
// The diagnostics status displays and lamp, which either check keeps enabled.
constexpr int kStatusControls[] = {DIAG_BITS_LO, DIAG_BIT4, DIAG_BIT5,   DIAG_BIT6,
                                   DIAG_BIT7,    DIAG_BIT8, DIAG_BITS_HI};

void DimStatus(bool dimmed) {
    Dim(panelMain, MAIN_LED_DIAG, dimmed);
    for (int c : kStatusControls)
        Dim(panelDiag, c, dimmed);
}

void SetResult(int control, bool on) {
    // The text colour goes back to black, so no colour from an earlier shown result lingers.
    SetCtrlAttribute(panelDiag, control, ATTR_TEXT_COLOR, kColorBlack);
    Dim(panelDiag, control, !on);
    SetCtrlVal(panelDiag, control, on ? "activated" : "not activated");
}

// Reads a panelDiag check box as an int: 1 when ticked.
int Checked(int control) {
    int v = 0;
    GetCtrlVal(panelDiag, control, &v);
    return v;
}

}  // namespace

void ShowDiagnostics(int enable) {
    // Any value other than 1 dims.
    const bool dimmed = enable != 1;
    Dim(panelMain, MAIN_LED_OUT1, dimmed);
    Dim(panelMain, MAIN_LED_DIAG, dimmed);
    for (int c : kPanelControls)
        Dim(panelDiag, c, dimmed);
    // The two result texts are only dimmed here; their check boxes free them.
    if (dimmed) {
        Dim(panelDiag, DIAG_RES_VLOW, true);
        Dim(panelDiag, DIAG_RES_EDGE, true);
    }
}

SCOPE_CTRL_CALLBACK(CC_CHECKVideoLowLimit) {
    // Help is toggled before the commit test, so a right click shows it without changing any
    // setting.
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpVideoCheck);
    if (event != EVENT_COMMIT)
        return 0;
    const bool video = Checked(DIAG_CHK_VLOW) == 1;
    const bool edge = Checked(DIAG_CHK_EDGE) == 1;
    SetResult(DIAG_RES_VLOW, video);
    // The limit slider and the video height matter only to this check.
    Dim(panelDiag, DIAG_VLOWLIMIT, !video);
    Dim(panelDiag, DIAG_VHEIGHT, !video);
    // Ticking this check on frees the status displays; ticking it off dims them only when the edge
    // check is also off, and otherwise leaves them as they are.
    if (video) {
        DimStatus(false);
    } else if (!edge) {
        DimStatus(true);
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_CHECKEdge) {
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpEdgeCheck);
    if (event != EVENT_COMMIT)
        return 0;
    const bool edge = Checked(DIAG_CHK_EDGE) == 1;
    const bool video = Checked(DIAG_CHK_VLOW) == 1;
    SetResult(DIAG_RES_EDGE, edge);
    // This follows the same rule as the video check, with the roles of the two boxes swapped.
    if (edge) {
        DimStatus(false);
    } else if (!video) {
        DimStatus(true);
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_SLIDEVideoLowLimit) {
    // This control has no commit action; HelpOnly is given this control's help text.
    return HelpOnly(panel, control, event, kHelpLowLimit);
}

SCOPE_CTRL_CALLBACK(CC_DROP_PaperTrigMode) {
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpPaperMode);
    if (event != EVENT_COMMIT)
        return 0;
    uint16_t mode = 0;
    GetCtrlVal(panelDiag, DIAG_PAPERMODE, &mode);
    // Modes 1 (FIX) and 2 (AUTO) free the trigger controls; any other value dims them and the OUT1
    // lamp.
    const bool on = mode == 1 || mode == 2;
    for (int c : {DIAG_PAPER_AUTO, DIAG_PAPER_FIX, DIAG_PAPER_ANALOG})
        Dim(panelDiag, c, !on);
    Dim(panelMain, MAIN_LED_OUT1, !on);
    // Mode 1 shows the fixed threshold and mode 2 the automatic one; other modes leave visibility
    // as it was.
    if (mode == 1) {
        SetCtrlAttribute(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE, 0);
        SetCtrlAttribute(panelDiag, DIAG_PAPER_FIX, ATTR_VISIBLE, 1);
    } else if (mode == 2) {
        SetCtrlAttribute(panelDiag, DIAG_PAPER_FIX, ATTR_VISIBLE, 0);
        SetCtrlAttribute(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE, 1);
    }
    return 0;
}
