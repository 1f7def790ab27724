/*
 * Draws and edits the video threshold on the main panel's video graph and stores the AUTO
 * threshold in the sensor. In FIXED mode the threshold is thresholdLine, a flat percentage of
 * videoFullScale. In AUTO mode it is a curve: eeThreshold as read from the sensor, or
 * thresholdCurve, which is the video signal scaled by the slider's percentage. The slider, mode
 * and save callbacks rebuild these arrays and redraw them. Saving copies thresholdCurve into
 * eeThreshold, sends the percentage and then reads the stored curve back through GetEEThreshold.
 */
#include "scope/app/threshold.h"

#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/callbacks.h"
#include "scope/app/colors.h"
#include "scope/app/displays.h"
#include "scope/app/graphs.h"
#include "scope/app/help.h"
#include "scope/link/com232.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/link/queries.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr const char* kHelpSlider =
    "V-THD:\nWith this slider, the video-threshold for\nthe calculation of the edges can be "
    "set.\nIt is displayed by the green horiz. line!";
constexpr const char* kHelpMode =
    "VIDEO-THD-MODE:\nFIXED: Horizontal video-threshold is used. \nAUTO:  Video-threshold is "
    "calculated from\nthe intensity profile.";
constexpr const char* kHelpSave =
    "SAVE V-THD:\nWith this button the actual video-threshold\nis stored to the EEPROM of the "
    "sensor.\nATTENTION: LIGHT-MEASURING \nSECTION MUST BE FREE !";

constexpr double kReadBackPause = 0.1;

// FIXED is value 0 of parameter panel II's mode control; any other value counts as AUTO.
bool FixedMode() {
    uint16_t mode = 0;
    GetCtrlVal(panelPara2, PARA2_VTHDMODE, &mode);
    return mode == 0;
}

void ShowVideoGraphOnly() {
    SetCtrlAttribute(panelMain, MAIN_VIDEO_GRAPH, ATTR_VISIBLE, 1);
    SetCtrlAttribute(panelMain, MAIN_ROLL_GRAPH, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panelMain, MAIN_DATA_GRAPH, ATTR_VISIBLE, 0);
}

// Plots kVideoPoints unsigned-short values against the double pixelAxis. Callers pass style 5 for
// the thick curves and 0 for the thin one.
void PlotCurve(const uint16_t* y, int plotStyle, int color) {
    PlotXY(panelMain, MAIN_VIDEO_GRAPH, pixelAxis, y, kVideoPoints, VAL_DOUBLE,
           VAL_UNSIGNED_SHORT_INTEGER, plotStyle, 10, 0, 1, color);
}

// Removes every plot and turns off automatic refresh, so the plots that follow show together only
// when RefreshGraph is called.
void BeginRedraw() {
    DeleteGraphPlot(panelMain, MAIN_VIDEO_GRAPH, VAL_DELETE_ALL_PLOTS, VAL_DELAYED_DRAW);
    SetCtrlAttribute(panelMain, MAIN_VIDEO_GRAPH, ATTR_REFRESH_GRAPH, 0);
}

void FillThresholdLine(uint16_t percent) {
    // Uses integer percent math. With videoFullScale 4096 and 30 percent, 4096 * 30 / 100 gives
    // 1228 for every point.
    const auto line = static_cast<uint16_t>(videoFullScale * percent / 100);
    for (auto& point : thresholdLine)
        point = line;
}

void ScaleVideoAxis() {
    SetAxisScalingMode(panelMain, MAIN_VIDEO_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 1.0,
                       videoFullScale);
}

}  // namespace

int GetEEThreshold() {
    uint16_t type = 0;
    GetCtrlVal(panelPara2, PARA2_DATA64TYPE, &type);
    // The curve type is recorded in data64Type so the VIDEO loop reads the same type in each
    // cycle.
    data64Type = type;
    ReadCurve64(type);
    PlotVIDEOBarGraph();
    ScaleVideoAxis();
    PlotVIDEOCurve(videoData, FixedMode() ? thresholdLine : eeThreshold, pixelAxis,
                   kColorDarkGreen);
    return 0;
}

int GetEEVideoLimit() {
    ReadCurve64(DATA64_VIDEO_LIMIT);
    PlotVIDEOBarGraph();
    ScaleVideoAxis();
    BeginRedraw();
    PlotCurve(videoData, 5, kColorRed);
    PlotCurve(eeVideoLimit, 5, kColorOrange);
    RefreshGraph(panelMain, MAIN_VIDEO_GRAPH);
    return 0;
}

void ActivateAutoThdSave(uint16_t autoThreshold, uint16_t dataType) {
    // Only PP[0] carries data, the curve type. Every other payload word is zeroed, and the
    // percentage travels as the frame's own argument.
    for (auto& w : PP)
        w = 0;
    PP[0] = dataType;
    SendFrame(kStoreAutoThd, autoThreshold, PP);
    SetStatusText(AwaitAnswer(kStoreAutoThd).answered ? "Auto video-threshold saved in EEPROM!"
                                                      : "Timeout-RS-232...");
    ShowStatusText();
}

SCOPE_CTRL_CALLBACK(CC_SLIDEVideoThreshold) {
    switch (event) {
        case EVENT_COMMIT: {
            ShowVideoGraphOnly();
            uint16_t p = 0;
            GetCtrlVal(panelPara2, PARA2_VTHD, &p);
            if (FixedMode()) {
                FillThresholdLine(p);
                PlotVIDEOCurve(videoData, thresholdLine, pixelAxis, kColorDarkGreen);
                break;
            }
            // This is the AUTO preview: each point is the video value times the percentage, e.g.
            // 2000 at 50 percent gives 2000 * 50 / 100 = 1000.
            for (int i = 0; i < kVideoPoints; ++i) {
                thresholdCurve[i] = static_cast<uint16_t>(videoData[i] * p / 100);
            }
            // The stored curve (thick) and the new relative one (thin) seen together.
            BeginRedraw();
            PlotCurve(videoData, 5, kColorRed);
            PlotCurve(eeThreshold, 5, kColorDarkGreen);
            PlotCurve(thresholdCurve, 0, kColorDarkGreen);
            RefreshGraph(panelMain, MAIN_VIDEO_GRAPH);
            break;
        }
        // In AUTO mode a click reads the plain video curve and sets transferState to 1, which ends
        // a running VIDEO or RUN loop.
        case EVENT_LEFT_CLICK:
            if (FixedMode())
                break;
            data64Type = DATA64_VIDEO;
            ReadCurve64(DATA64_VIDEO);
            transferState = 1;
            ProcessSystemEvents();
            break;
        case EVENT_RIGHT_CLICK:
            ToggleHelpBox(panel, control, kHelpSlider);
            break;
        default:
            break;
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_DROPvthdmode) {
    if (event == EVENT_RIGHT_CLICK) {
        ToggleHelpBox(panel, control, kHelpMode);
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    int raw = 0;
    GetCtrlVal(panelMain, MAIN_RAW, &raw);
    // FIXED dims the save button and restores the fixed percentage and line. AUTO frees the button
    // and draws the relative curve when MAIN_RAW is 1, otherwise the stored one.
    if (FixedMode()) {
        SetCtrlAttribute(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED, 1);
        FillThresholdLine(para1.videoThdFix);
        SetCtrlVal(panelPara2, PARA2_VTHD, para1.videoThdFix);
        PlotVIDEOCurve(videoData, thresholdLine, pixelAxis, kColorDarkGreen);
    } else {
        SetCtrlAttribute(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED, 0);
        SetCtrlVal(panelPara2, PARA2_VTHD, para1.videoThdAuto);
        PlotVIDEOCurve(videoData, raw == 1 ? thresholdCurve : eeThreshold, pixelAxis,
                       kColorDarkGreen);
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_CBTNSaveThreshold) {
    if (event == EVENT_RIGHT_CLICK) {
        ToggleHelpBox(panel, control, kHelpSave);
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    ShowVideoGraphOnly();
    // Nothing is stored when the user declines the confirmation.
    if (!ConfirmPopup("ATTENTION!", "Laser-Light measureing section must be uncovered!")) {
        return 0;
    }
    for (int i = 0; i < kVideoPoints; ++i)
        eeThreshold[i] = thresholdCurve[i];
    uint16_t p = 0;
    uint16_t type = 0;
    GetCtrlVal(panelPara2, PARA2_VTHD, &p);
    GetCtrlVal(panelPara2, PARA2_DATA64TYPE, &type);
    para1.videoThdAuto = p;
    ActivateAutoThdSave(para1.videoThdAuto, type);
    // Events are processed, then after kReadBackPause the stored curve is read back from the
    // sensor and drawn.
    ProcessSystemEvents();
    Delay(kReadBackPause);
    GetEEThreshold();
    return 0;
}
