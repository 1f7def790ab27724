/*
 * Draws the roll strip chart of the measurement history and redraws the video graph. PlotRAWGraph
 * takes the set-point and tolerances from para0 and the value from evalValue. It derives a
 * tolerance band and a zoom window, both limited to pixels 1 to pixelCount-1, and colours the
 * value fields by the band. It then shifts rollBuffer by one six-value set, writes the new set at
 * the end and plots the whole buffer. TracesByAnalogOutMode chooses the two analog-output traces
 * from the Analog-Out-Mode.
 */
#include "scope/app/graphs.h"

#include "platform/analysis/analysis.h"
#include "platform/ui/ui.h"
#include "scope/app/colors.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

// rollBuffer holds kRollSets sets of six values each, interleaved by trace, oldest set first.
constexpr int kRollValues = kRollSets * kRollTraces;
constexpr int kRollPointsShown = 101;
// Trace colours by slot: upper and lower band dark green, set-point black, value and both analog
// traces red.
constexpr int kTraceColors[kRollTraces] = {kColorDarkGreen, kColorDarkGreen, kColorBlack,
                                           kColorRed,       kColorRed,       kColorRed};
// Zoom margins in pixels: around the set-point, and beyond a value outside that range.
constexpr int kZoomNarrow = 40;
constexpr int kZoomNarrowOvershoot = 60;
constexpr int kZoomWideOvershoot = 100;
// x position of the video-height point.
constexpr double kVideoHeightMarkX = 2048.0;

struct AnalogTraces {
    int trace5;
    int trace6;
};

// Mode 0 gives v twice; mode 1 gives v and analogMax; mode 2 gives analogMin and v; mode 3 gives
// analogMin and analogMax; any other mode gives pc-1 and 1. In mode 2, with pc 2048 and analogMin
// 2047, trace 5 becomes 1.
AnalogTraces TracesByAnalogOutMode(int v, int pc) {
    switch (para0.analogOutMode) {
        case 0:
            return {v, v};
        case 1:
            return {v, analogMax};
        case 2:
            return {analogMin == pc - 1 ? 1 : analogMin, v};
        case 3:
            return {analogMin, analogMax};
        default:
            return {pc - 1, 1};
    }
}

}  // namespace

void PlotRAWGraph() {
    const int S = para0.teachValue;
    const int U = para0.upperTolerance;
    const int L = para0.lowerTolerance;
    const int v = evalValue;
    const int pc = pixelCount;

    const AnalogTraces analog = TracesByAnalogOutMode(v, pc);

    SetCtrlVal(panelMain, MAIN_TOL_UP_MM, PixelsToMm(U));
    SetCtrlVal(panelMain, MAIN_TOL_LO_MM, PixelsToMm(L));

    int upper = S + U;
    int lower = S - L;

    // Example with S 1000: L 20 is under 40, so zoomLow is 960, and v 900 lowers it to 840. L 50
    // gives 900, and v 850 lowers it to 750. zoomHigh follows the same rule upwards.
    int zoomLow;
    if (L < kZoomNarrow) {
        zoomLow = S - kZoomNarrow;
        if (v < zoomLow)
            zoomLow = v - kZoomNarrowOvershoot;
    } else {
        zoomLow = S - 2 * L;
        if (v < zoomLow)
            zoomLow = v - kZoomWideOvershoot;
    }
    int zoomHigh;
    if (U < kZoomNarrow) {
        zoomHigh = S + kZoomNarrow;
        if (v > zoomHigh)
            zoomHigh = v + kZoomNarrowOvershoot;
    } else {
        zoomHigh = S + 2 * U;
        if (v > zoomHigh)
            zoomHigh = v + kZoomWideOvershoot;
    }

    // Moves the buffer one set towards its start, dropping the oldest set and freeing the last six
    // slots for the new set.
    Shift(rollBuffer, kRollValues, -kRollTraces, rollBuffer);

    // Limits are applied after the zoom is computed, so both the band and the window stay within 1
    // to pc-1. Example: S 2040, U 20, pc 2048 gives upper 2047.
    if (upper > pc - 1)
        upper = pc - 1;
    if (lower < 1)
        lower = 1;
    if (zoomHigh > pc - 1)
        zoomHigh = pc - 1;
    if (zoomLow < 1)
        zoomLow = 1;

    // The value fields turn red outside the clamped band, limits included as in band.
    const int valueColor = (v > upper || v < lower) ? kColorRed : kColorDarkGreen;
    SetCtrlAttribute(panelMain, MAIN_VALUE_MM, ATTR_TEXT_BGCOLOR, valueColor);
    SetCtrlAttribute(panelMain, MAIN_VALUE_PX, ATTR_TEXT_BGCOLOR, valueColor);

    // The new set goes in the last six slots, in the same order as kTraceColors.
    double* newest = rollBuffer + kRollValues - kRollTraces;
    newest[0] = upper;
    newest[1] = lower;
    newest[2] = S;
    newest[3] = v;
    newest[4] = analog.trace5;
    newest[5] = analog.trace6;

    SetCtrlAttribute(panelMain, MAIN_ROLL_GRAPH, ATTR_POINTS_PER_SCREEN, kRollPointsShown);
    SetCtrlAttribute(panelMain, MAIN_ROLL_GRAPH, ATTR_STRIP_CHART_SCROLL, 1);

    int zoom = 0;
    GetCtrlVal(panelMain, MAIN_ZOOM, &zoom);
    // Zoom off shows the full 0 to pc range; zoom on shows zoomLow to zoomHigh.
    if (zoom == 0) {
        SetAxisScalingMode(panelMain, MAIN_ROLL_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, pc);
    } else {
        SetAxisScalingMode(panelMain, MAIN_ROLL_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, zoomLow,
                           zoomHigh);
    }

    for (int t = 0; t < kRollTraces; ++t) {
        // Graph traces are numbered from 1, so slot t is trace t+1.
        SetTraceAttribute(panelMain, MAIN_ROLL_GRAPH, t + 1, ATTR_TRACE_COLOR, kTraceColors[t]);
    }
    SetCtrlAttribute(panelMain, MAIN_ROLL_GRAPH, ATTR_NUM_TRACES, kRollTraces);
    // The whole buffer of kRollValues values is passed each time.
    PlotStripChart(panelMain, MAIN_ROLL_GRAPH, rollBuffer, kRollValues, 0, 0, VAL_DOUBLE);
}

void PlotVIDEOCurve(const uint16_t* video, const uint16_t* curve, const double* x, int color) {
    // Old plots are deleted with delayed draw and refresh is off, so both curves and the mark
    // appear together at RefreshGraph.
    DeleteGraphPlot(panelMain, MAIN_VIDEO_GRAPH, VAL_DELETE_ALL_PLOTS, VAL_DELAYED_DRAW);
    SetCtrlAttribute(panelMain, MAIN_VIDEO_GRAPH, ATTR_REFRESH_GRAPH, 0);
    PlotXY(panelMain, MAIN_VIDEO_GRAPH, x, video, kVideoPoints, VAL_DOUBLE,
           VAL_UNSIGNED_SHORT_INTEGER, 5, 10, 0, 1, kColorRed);
    PlotXY(panelMain, MAIN_VIDEO_GRAPH, x, curve, kVideoPoints, VAL_DOUBLE,
           VAL_UNSIGNED_SHORT_INTEGER, 5, 10, 0, 1, color);
    PlotPoint(panelMain, MAIN_VIDEO_GRAPH, kVideoHeightMarkX, videoHeight, 12, kColorBlack);
    RefreshGraph(panelMain, MAIN_VIDEO_GRAPH);
}
