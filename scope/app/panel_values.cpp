/*
 * Moves values both ways between the two parameter sets and the panels' controls. GetPanelValues
 * reads the controls into para0 and para1 through the read table. It then handles the pieces a
 * table cannot: the threshold slider, the diagnostics check boxes and the calibration numerics.
 * SetPanelValues first applies the range rules, then writes the write table. After that, the Show
 * helpers rebuild the dimming, visibility, texts and plots that depend on the written values. Both
 * functions end by rebuilding thresholdLine from videoThdFix, so the fixed threshold curve always
 * matches the set after either direction.
 */
#include "scope/app/panel_values.h"

#include <cmath>
#include <cstdint>

#include "platform/ui/ui.h"
#include "scope/app/colors.h"
#include "scope/app/displays.h"
#include "scope/app/graphs.h"
#include "scope/control_attributes.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

// Fill and frame colour of the bar PlotRectangle draws across the whole pixel range of the
// measurement graph.
constexpr int kPixelBarColor = 0xA0A0A0;
// Height at which ShowMeasurementGraph places the evaluation cursors.
constexpr double kCursorY = 0.75;

// A 16-bit field shown in one control.
struct WordControl {
    int resource;
    int control;
    // Points into para0 or para1, so Read and Write change the sets in place.
    uint16_t* field;
};

// In the order the controls are read.
const WordControl kReadOrder[] = {
    {RES_MAIN, MAIN_EBEG, &para0.evalBegin},
    {RES_MAIN, MAIN_EEND, &para0.evalEnd},
    {RES_PARA1, PARA1_POLARITY, &para0.polarity},
    {RES_PARA1, PARA1_EVALMODE, &para0.evalMode},
    {RES_PARA1, PARA1_TOL_UP, &para0.upperTolerance},
    {RES_PARA1, PARA1_TOL_LO, &para0.lowerTolerance},
    {RES_PARA1, PARA1_AVERAGE, &para0.average},
    {RES_PARA1, PARA1_ANAMODE, &para0.analogOutMode},
    {RES_PARA1, PARA1_ZOOMMODE, &para1.analogZoomMode},
    {RES_PARA1, PARA1_TRIGMODE, &para0.triggerMode},
    {RES_PARA2, PARA2_POWER, &para0.power},
    {RES_PARA2, PARA2_VTHDMODE, &para0.videoThdMode},
    {RES_PARA2, PARA2_TEACHVAL, &para0.teachValue},
    {RES_PARA2, PARA2_FILTER, &para1.filterType},
    {RES_PARA2, PARA2_LINCORR, &para1.linearCorrectMode},
    {RES_CONNECT, CONNECT_BAUD, &para1.rs232Baudrate},
};

const WordControl kPaperControls[] = {
    {RES_DIAG, DIAG_PAPER_FIX, &para0.paperTriggThd},
    {RES_DIAG, DIAG_PAPERMODE, &para0.paperTriggMode},
    {RES_DIAG, DIAG_VLOWLIMIT, &para1.lowerVideoLimit},
};

// In the order the controls are written (the threshold slider takes Video-Thd-Fix here; the
// video-threshold step puts the field of the mode in).
const WordControl kWriteOrder[] = {
    {RES_PARA1, PARA1_POLARITY, &para0.polarity},
    {RES_PARA1, PARA1_EVALMODE, &para0.evalMode},
    {RES_PARA1, PARA1_AVERAGE, &para0.average},
    {RES_PARA1, PARA1_TOL_UP, &para0.upperTolerance},
    {RES_PARA1, PARA1_TOL_LO, &para0.lowerTolerance},
    {RES_PARA1, PARA1_ANAMODE, &para0.analogOutMode},
    {RES_PARA1, PARA1_ZOOMMODE, &para1.analogZoomMode},
    {RES_PARA1, PARA1_TRIGMODE, &para0.triggerMode},
    {RES_PARA2, PARA2_POWER, &para0.power},
    {RES_PARA2, PARA2_VTHDMODE, &para0.videoThdMode},
    {RES_PARA2, PARA2_TEACHVAL, &para0.teachValue},
    {RES_PARA2, PARA2_VTHD, &para1.videoThdFix},
    {RES_PARA2, PARA2_FILTER, &para1.filterType},
    {RES_PARA2, PARA2_LINCORR, &para1.linearCorrectMode},
    {RES_CONNECT, CONNECT_BAUD, &para1.rs232Baudrate},
    {RES_MAIN, MAIN_EBEG, &para0.evalBegin},
    {RES_MAIN, MAIN_EEND, &para0.evalEnd},
    {RES_DIAG, DIAG_PAPER_FIX, &para0.paperTriggThd},
    {RES_DIAG, DIAG_PAPERMODE, &para0.paperTriggMode},
    {RES_DIAG, DIAG_VLOWLIMIT, &para1.lowerVideoLimit},
};

// PanelOfResource turns the table's resource id into the loaded panel handle; the control value
// goes straight into the 16-bit field.
void Read(const WordControl& w) {
    GetCtrlVal(PanelOfResource(w.resource), w.control, w.field);
}
void Write(const WordControl& w) {
    SetCtrlVal(PanelOfResource(w.resource), w.control, *w.field);
}

// A calibration value as the unsigned 32-bit field it stands for, truncated toward zero. The
// numerics' ranges fit the fields; a control without one, or holding no number, is held at the
// field's ends rather than cast beyond them.
uint32_t ToField(double v) {
    // Examples: a slope of 1.5 gives 1024 * 1.5 = 1536. An offset of -100 gives 32767 - 100 =
    // 32667. NaN, negatives and zero fail t > 0 and give 0.
    const double t = std::trunc(v);
    if (!(t > 0))
        return 0;
    // Anything at or above UINT32_MAX stays at UINT32_MAX instead of being cast out of range.
    return t < static_cast<double>(UINT32_MAX) ? static_cast<uint32_t>(t) : UINT32_MAX;
}

void RebuildThresholdLine() {
    // The fixed threshold as a percentage of videoFullScale; for example, 255 * 50 / 100 gives 127
    // in every point.
    const auto line = static_cast<uint16_t>(videoFullScale * para1.videoThdFix / 100);
    for (auto& point : thresholdLine)
        point = line;
}

// Check boxes, result texts and dependent controls by Diagnostics-Mode.
struct DiagnosticsRow {
    int videoCheck;
    int edgeCheck;
    const char* videoText;
    const char* edgeText;
    bool videoControlsDimmed;
    bool statusControlsDimmed;
};

// The mode is videoCheck + 2 * edgeCheck, as GetPanelValues builds it: 1 is video only, 2 edge
// only, 3 both. Mode 2 dims the video-limit controls. Every other value, 0 included, dims the
// video and status controls alike.
DiagnosticsRow DiagnosticsFor(uint16_t mode) {
    switch (mode) {
        case 1:
            return {1, 0, "activated", "not activated", false, false};
        case 2:
            return {0, 1, "not activated", "activated", true, false};
        case 3:
            return {1, 1, "activated", "activated", false, false};
        default:
            return {0, 0, "not activated", "not activated", true, true};
    }
}

void ShowDiagnosticsMode() {
    // With older firmware, both result texts get the fixed message and are dimmed, and the
    // function returns without touching the check boxes or the dependent controls.
    if (firmwareVersion < kDiagnosticsFirmware) {
        for (int c : {DIAG_RES_VLOW, DIAG_RES_EDGE}) {
            SetCtrlVal(panelDiag, c, "not activated FW 3.21");
            Dim(panelDiag, c, true);
        }
        return;
    }
    const DiagnosticsRow row = DiagnosticsFor(para1.diagnosticsMode);
    SetCtrlVal(panelDiag, DIAG_CHK_VLOW, row.videoCheck);
    SetCtrlVal(panelDiag, DIAG_CHK_EDGE, row.edgeCheck);
    SetCtrlVal(panelDiag, DIAG_RES_VLOW, row.videoText);
    SetCtrlVal(panelDiag, DIAG_RES_EDGE, row.edgeText);
    for (int c : {DIAG_VLOWLIMIT, DIAG_VHEIGHT})
        Dim(panelDiag, c, row.videoControlsDimmed);
    Dim(panelMain, MAIN_LED_DIAG, row.statusControlsDimmed);
    for (int c :
         {DIAG_BITS_LO, DIAG_BIT4, DIAG_BIT5, DIAG_BIT6, DIAG_BIT7, DIAG_BIT8, DIAG_BITS_HI}) {
        Dim(panelDiag, c, row.statusControlsDimmed);
    }
}

void ShowVideoThreshold() {
    // The diagnostics toggle on the main panel decides which reference curve is plotted with the
    // video data.
    int diagnosticsShown = 0;
    GetCtrlVal(panelMain, MAIN_TOGG_DIAG, &diagnosticsShown);
    const bool fixed = para0.videoThdMode == 0;
    // The single slider shows whichever threshold the Video-Thd-Mode selects, replacing the fixed
    // value kWriteOrder put there; the save button stays dimmed in fixed mode.
    SetCtrlVal(panelPara2, PARA2_VTHD, fixed ? para1.videoThdFix : para1.videoThdAuto);
    Dim(panelPara2, PARA2_SAVE_VTHD, fixed);
    if (fixed)
        RebuildThresholdLine();
    if (diagnosticsShown == 1) {
        // While diagnostics is shown, the video is plotted against eeVideoLimit in orange.
        // Otherwise it is plotted against the fixed line or eeThreshold in dark green.
        PlotVIDEOCurve(videoData, eeVideoLimit, pixelAxis, kColorOrange);
    } else {
        PlotVIDEOCurve(videoData, fixed ? thresholdLine : eeThreshold, pixelAxis, kColorDarkGreen);
    }
}

void ShowPaperTrigger() {
    // Older firmware counts as paper trigger off whatever the mode says; off dims the three paper
    // controls and the OUT1 LED.
    const bool off = firmwareVersion < kDiagnosticsFirmware || para0.paperTriggMode == 0;
    for (int c : {DIAG_PAPER_AUTO, DIAG_PAPER_FIX, DIAG_PAPER_ANALOG})
        Dim(panelDiag, c, off);
    Dim(panelMain, MAIN_LED_OUT1, off);
    if (off)
        return;
    // Mode 1 shows the fixed-threshold control and mode 2 the auto one. Any other non-zero mode
    // leaves their visibility as it was.
    if (para0.paperTriggMode == 1) {
        SetCtrlAttribute(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE, 0);
        SetCtrlAttribute(panelDiag, DIAG_PAPER_FIX, ATTR_VISIBLE, 1);
    } else if (para0.paperTriggMode == 2) {
        SetCtrlAttribute(panelDiag, DIAG_PAPER_FIX, ATTR_VISIBLE, 0);
        SetCtrlAttribute(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE, 1);
    }
}

void ShowMeasurementGraph() {
    // The x axis runs from pixel 1 to pixelCount; cursors 2 and 3 mark evaluation begin and end.
    SetAxisScalingMode(panelMain, MAIN_MEAS_GRAPH, VAL_XAXIS, VAL_MANUAL, 1.0, pixelCount);
    SetCtrlVal(panelMain, MAIN_TOL_UP_MM, PixelsToMm(para0.upperTolerance));
    SetCtrlVal(panelMain, MAIN_TOL_LO_MM, PixelsToMm(para0.lowerTolerance));
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 2, para0.evalBegin, kCursorY);
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 3, para0.evalEnd, kCursorY);
    PlotRectangle(panelMain, MAIN_MEAS_GRAPH, 0.0, 0.0, pixelCount, 1.0, kPixelBarColor,
                  kPixelBarColor);
}

}  // namespace

void GetPanelValues() {
    for (const auto& w : kReadOrder)
        Read(w);
    // One slider holds either threshold: with videoThdMode 0 it goes into videoThdFix, otherwise
    // into videoThdAuto. The mode must already have been read, which the read table above does.
    uint16_t threshold = 0;
    GetCtrlVal(panelPara2, PARA2_VTHD, &threshold);
    (para0.videoThdMode == 0 ? para1.videoThdFix : para1.videoThdAuto) = threshold;
    for (const auto& w : kPaperControls)
        Read(w);

    int videoCheck = 0;
    int edgeCheck = 0;
    GetCtrlVal(panelDiag, DIAG_CHK_VLOW, &videoCheck);
    GetCtrlVal(panelDiag, DIAG_CHK_EDGE, &edgeCheck);
    // Video check alone gives 1, edge alone 2 and both 3, matching DiagnosticsFor.
    para1.diagnosticsMode = static_cast<uint16_t>(videoCheck + 2 * edgeCheck);

    float offset = 0;
    float slope = 0;
    GetCtrlVal(panelCalib, CALIB_UMOFFSET, &offset);
    GetCtrlVal(panelCalib, CALIB_UMSLOPE, &slope);
    // The fields hold the slope scaled by 1024 and the offset shifted by 32767; SetPanelValues
    // undoes both for display.
    para1.umSlope = ToField(1024.0 * static_cast<double>(slope));
    para1.umOffset = ToField(32767.0 + static_cast<double>(offset));

    RebuildThresholdLine();
}

void SetPanelValues() {
    // Runs before any control is written, so the written values are the ones the range rules
    // leave.
    ApplyRangeRules(pixelCount);
    for (const auto& w : kWriteOrder)
        Write(w);
    ShowDiagnosticsMode();

    // Inverse of GetPanelValues' scaling; for example, a field of 1536 shows 1.5 and 32667 shows
    // -100.
    SetCtrlVal(panelCalib, CALIB_UMSLOPE, static_cast<float>(para1.umSlope / 1024.0));
    SetCtrlVal(panelCalib, CALIB_UMOFFSET,
               static_cast<float>(static_cast<double>(para1.umOffset) - 32767.0));

    ShowVideoThreshold();
    ShowPaperTrigger();
    // On hardware families above 100, the filter and mode controls are undimmed, and the save
    // button follows the threshold mode again.
    if (hwFamily > 100) {
        Dim(panelPara2, PARA2_SAVE_VTHD, para0.videoThdMode == 0);
        Dim(panelPara2, PARA2_FILTER, false);
        Dim(panelPara2, PARA2_VTHDMODE, false);
    }
    const bool analog = para0.analogOutMode != 0;
    SetAnalogDisplaysVisible(analog);
    RebuildThresholdLine();
    ShowMeasurementGraph();
}

void DimmButtons(uint16_t dim) {
    // Any non-zero value dims, for example 5 is taken as 1; 0 undims the five main buttons and the
    // teach button together.
    const int flag = dim > 1 ? 1 : dim;
    for (int c : {MAIN_SEND, MAIN_GET, MAIN_VIDEO, MAIN_RUN, MAIN_RESET}) {
        SetCtrlAttribute(panelMain, c, ATTR_DIMMED, flag);
    }
    SetCtrlAttribute(panelPara2, PARA2_TEACH, ATTR_DIMMED, flag);
}
