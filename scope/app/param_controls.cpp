// Controls of parameter panels I and II: help texts, the tolerance limits kept around the
// set-point, and the analog-output displays shown by the Analog-Out-Mode.
#include "platform/ui/ui.h"
#include "scope/app/callbacks.h"
#include "scope/app/displays.h"
#include "scope/app/help.h"
#include "scope/link/hwinfo.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

// From this firmware version on, the lower tolerance field gets its own help text instead of the
// shared one.
constexpr int kSeparateTolerancesFirmware = 303;

constexpr const char* kHelpEvalMode =
    "EVALUATION-MODE:\nDrop-down element to select an\nevaluation mode at the MIRX-sensor.";
constexpr const char* kHelpToleranceLow =
    "TOLERANCE-LOW:\nNumerical input field to preset the lower\ntolerance limit in [pixel] at the "
    "hardware.";
constexpr const char* kHelpToleranceBoth =
    "TOLERANCE-VALUE:\nNumerical input field to preset the lower\nand upper tolerance limit in "
    "[pixel] \nat the hardware.";
constexpr const char* kHelpTrigMode =
    "EXT-IN0-MODE:\nSelect the working-mode of IN0 at the MIRX.\nFor external IN0 modes use "
    "<pin3/green> of \n8-pole. female connector.";
constexpr const char* kHelpPolarity =
    "POLARITY:\nDrop-down element to change the polarity\n(0V,+24VDC) of the digital outputs "
    "OUTx,\nof the MIRX-sensor.";
constexpr const char* kHelpZoomMode =
    "ZOOM-MODE:\nDrop-down element to preset the zoom \nmode of the analog output. \n";
constexpr const char* kHelpAverage =
    "AVERAGE:\nNumber of CCD-scans which are stored\nin a ring-buffer. On each "
    "main-loop-cycle\na mean-value is calculated out of the\nthe ring-buffer.\nThe switching "
    "frequency is not reduced!\nAveraging affects the analog output\nvoltage (lowpass-behaviour).";
constexpr const char* kHelpAnaMode =
    "ANALOG-OUT:\nDrop-down element to preset the mode\nof the analog output. The "
    "analog-output\nis connected to /pin8/red/8-pole socket.";
constexpr const char* kHelpToleranceHigh =
    "TOLERANCE-HIGH:\nNumerical input field to preset the upper\ntolerance limit in [pixel] at "
    "the hardware.";
constexpr const char* kHelpPower =
    "POWER:\nWith this slider, the power of the light-\nsource at the MIRX-transmitter can be set.";
constexpr const char* kHelpFilter =
    "SMOOTH-VIDEO-SIGNAL:\nActivate/Deactivate digital filtering of the\nvideo-signal.\nA "
    "moving average of n-th order is applied\nto the video-data.";
constexpr const char* kHelpLinearCorr =
    "FREE USE:\nDrop-down element ... \nfree use ...          \nfree use ...";

// Both millimetre displays show the tolerance just edited.
void ShowToleranceMm(uint16_t v) {
    // Both millimetre displays are set to the value just edited, whichever limit it belongs to.
    const double t = PixelsToMm(v);
    SetCtrlVal(panelMain, MAIN_TOL_UP_MM, t);
    SetCtrlVal(panelMain, MAIN_TOL_LO_MM, t);
}

}  // namespace

// Each of these controls only shows its help text; HelpOnly handles the whole event.
SCOPE_CTRL_CALLBACK(CC_DROPevalmode) {
    return HelpOnly(panel, control, event, kHelpEvalMode);
}
SCOPE_CTRL_CALLBACK(CC_DROP_TrigMode) {
    return HelpOnly(panel, control, event, kHelpTrigMode);
}
SCOPE_CTRL_CALLBACK(CC_DROPpolarity) {
    return HelpOnly(panel, control, event, kHelpPolarity);
}
SCOPE_CTRL_CALLBACK(CC_DROPzoomMode) {
    return HelpOnly(panel, control, event, kHelpZoomMode);
}
SCOPE_CTRL_CALLBACK(CC_DROPaverage) {
    return HelpOnly(panel, control, event, kHelpAverage);
}
SCOPE_CTRL_CALLBACK(CC_SLIDEpower) {
    return HelpOnly(panel, control, event, kHelpPower);
}
SCOPE_CTRL_CALLBACK(CC_DROP_FilterType) {
    return HelpOnly(panel, control, event, kHelpFilter);
}
SCOPE_CTRL_CALLBACK(CC_DROPLinearCorr) {
    return HelpOnly(panel, control, event, kHelpLinearCorr);
}

SCOPE_CTRL_CALLBACK(CC_NEDITToleranceUP) {
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpToleranceHigh);
    if (event != EVENT_VAL_CHANGED)
        return 0;
    uint16_t v = 0;
    GetCtrlVal(panelPara1, PARA1_TOL_UP, &v);
    // Upper limit: the set-point plus the limit must stay within pixelCount. For example, with
    // pixelCount 4096, S 4000 and a request of 200, 4200 is over, so the limit becomes 4096 - 4000
    // - 1 = 95.
    const int S = para0.teachValue;
    // A set-point at or beyond the pixel count leaves no room above it: the limit becomes 0.
    if (S + v > pixelCount)
        v = static_cast<uint16_t>(S + 1 < pixelCount ? pixelCount - S - 1 : 0);
    // The clamped value is written back, so the field shows what is kept.
    SetCtrlVal(panelPara1, PARA1_TOL_UP, v);
    ShowToleranceMm(v);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_NEDITTolerance) {
    if (event == EVENT_RIGHT_CLICK) {
        // The help text depends on the firmware: separate limits from version 303, one shared
        // value before.
        ToggleHelpBox(panel, control,
                      firmwareVersion >= kSeparateTolerancesFirmware ? kHelpToleranceLow
                                                                     : kHelpToleranceBoth);
    }
    if (event != EVENT_VAL_CHANGED)
        return 0;
    uint16_t v = 0;
    GetCtrlVal(panelPara1, PARA1_TOL_LO, &v);
    // A set-point of 0 leaves no room below it: the limit becomes 0.
    if (v > para0.teachValue)
        v = static_cast<uint16_t>(para0.teachValue > 0 ? para0.teachValue - 1 : 0);
    SetCtrlVal(panelPara1, PARA1_TOL_LO, v);
    ShowToleranceMm(v);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_DROPanaMode) {
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpAnaMode);
    if (event != EVENT_COMMIT)
        return 0;
    uint16_t mode = 0;
    GetCtrlVal(panelPara1, PARA1_ANAMODE, &mode);
    // Mode 0 hides the analog-output displays; any other mode shows them.
    SetAnalogDisplaysVisible(mode > 0);
    return 0;
}
