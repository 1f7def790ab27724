/*
 * Draws one measurement on the main and diagnostics panels from shared state (edge positions, the
 * eval value, analog extremes, diagnostics status) and the parameter sets para0 and para1.
 * PlotVIDEOBarGraph does the drawing. It writes the numeric displays and colours the value red or
 * green against the tolerance band around the teach value. It then clears the graph and redraws
 * the cursors, edge marks and band, sets the output lamps and, on new enough firmware, shows the
 * diagnostics results. Two tables hold the result logic: kEdgeResults maps status bits to edge
 * texts, and kDiagnosticsModeLooks maps the diagnostics mode to how each result shows.
 */
#include "scope/app/displays.h"

#include <iterator>

#include "platform/ui/ui.h"
#include "scope/app/colors.h"
#include "scope/control_attributes.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr double kCursorY = 0.75;
constexpr double kEdgeMarkBottom = 0.25;
constexpr double kEdgeMarkTop = 1.0;
constexpr double kBandBottom = 0.0;
constexpr double kBandTop = 0.35;

int Bit(int value, int bit) {
    return (value >> bit) & 1;
}

void ShowMainValues() {
    SetCtrlVal(panelMain, MAIN_EDGE1, edgePos1);
    SetCtrlVal(panelMain, MAIN_EDGE2, edgePos2);
    SetCtrlVal(panelMain, MAIN_VALUE_PX, evalValue);
    // MAIN_ANALOG first gets evalValue here; PlotVIDEOBarGraph overwrites it with
    // AnalogDisplayValue right after.
    SetCtrlVal(panelMain, MAIN_ANALOG, evalValue);
    SetCtrlVal(panelMain, MAIN_ANALOG_MAX, analogMax);
    SetCtrlVal(panelMain, MAIN_ANALOG_MIN, analogMin);
}

void ShowDiagnosticsValues() {
    SetCtrlVal(panelDiag, DIAG_PAPER_ANALOG, paperAnalog);
    SetCtrlVal(panelDiag, DIAG_VHEIGHT, videoHeight);
    // diagStatus is split up: bits 0 to 3 show as one number, bits 4 to 8 as single lamps and bits
    // 12 to 15 as another number; bits 9 to 11 are not shown.
    SetCtrlVal(panelDiag, DIAG_BITS_LO, diagStatus & 0xF);
    SetCtrlVal(panelDiag, DIAG_BIT4, Bit(diagStatus, 4));
    SetCtrlVal(panelDiag, DIAG_BIT5, Bit(diagStatus, 5));
    SetCtrlVal(panelDiag, DIAG_BIT6, Bit(diagStatus, 6));
    SetCtrlVal(panelDiag, DIAG_BIT7, Bit(diagStatus, 7));
    SetCtrlVal(panelDiag, DIAG_BIT8, Bit(diagStatus, 8));
    SetCtrlVal(panelDiag, DIAG_BITS_HI, (diagStatus >> 12) & 0xF);

    uint16_t paperMode = 0;
    GetCtrlVal(panelDiag, DIAG_PAPERMODE, &paperMode);
    // Mode 2 (AUTO) shows paperAutoThd; other modes show the fixed threshold from para0.
    if (paperMode == 2) {
        SetCtrlVal(panelDiag, DIAG_PAPER_AUTO, paperAutoThd);
    } else {
        SetCtrlVal(panelDiag, DIAG_PAPER_FIX, para0.paperTriggThd);
    }
}

int AnalogDisplayValue() {
    switch (para0.analogOutMode) {
        case 1:
            return analogMax;
        case 2:
            return analogMin;
        case 3:
            // Mode 3 shows the span max - min, computed in int so that a min above max gives a
            // negative number.
            return static_cast<int>(analogMax) - static_cast<int>(analogMin);
        default:
            return evalValue;
    }
}

int MeasuredPosition() {
    switch (para0.evalMode) {
        case 0:
            return edgePos1;
        case 1:
            return edgePos2;
        default:
            // With either edge missing (0) there is no middle, and 1, the left end of the axis, is
            // used; edges at 100 and 300 give 200.
            if (edgePos1 == 0 || edgePos2 == 0)
                return 1;
            return (edgePos1 + edgePos2) / 2;
    }
}

// The position is clamped first to the teach range and then to the axis 1..pixelCount, which wins
// when the two disagree.
int ClampedCursor(int p) {
    if (p < teachRangeLow)
        p = teachRangeLow;
    if (p > teachRangeHigh)
        p = teachRangeHigh;
    if (p < 1)
        p = 1;
    if (p > pixelCount)
        p = pixelCount;
    return p;
}

void ColourValues(int S, int U, int L) {
    // The upper limit is capped at pixelCount - 1 and the lower raised to 1; for example, S=500,
    // U=20 and L=30 give 470..520, so an evalValue of 525 shows red.
    int upper = S + U;
    if (upper > pixelCount - 1)
        upper = pixelCount - 1;
    int lower = S - L;
    if (lower < 1)
        lower = 1;
    const int v = evalValue;
    const int color = (v > upper || v < lower) ? kColorRed : kColorDarkGreen;
    SetCtrlAttribute(panelMain, MAIN_VALUE_MM, ATTR_TEXT_BGCOLOR, color);
    SetCtrlAttribute(panelMain, MAIN_VALUE_PX, ATTR_TEXT_BGCOLOR, color);
}

void Rect(double x1, double y1, double x2, double y2, int color) {
    PlotRectangle(panelMain, MAIN_MEAS_GRAPH, x1, y1, x2, y2, color, color);
}

void DrawEdgeMark() {
    if (edgeCount == 0)
        return;
    // With one edge, the mark runs from it up to teachRangeHigh when edgeSide1 < edgeSide2, else
    // from 1 up to the edge.
    if (edgeCount == 1) {
        if (edgeSide1 < edgeSide2) {
            Rect(edgePos1, kEdgeMarkBottom, teachRangeHigh, kEdgeMarkTop, kColorRed);
        } else {
            Rect(1.0, kEdgeMarkBottom, edgePos1, kEdgeMarkTop, kColorRed);
        }
        return;
    }
    // With two or more edges, the mark spans the first two positions.
    Rect(edgePos1, kEdgeMarkBottom, edgePos2, kEdgeMarkTop, kColorRed);
}

void DrawToleranceBand(int S, int U, int L, int cursor) {
    const int pc = pixelCount;
    // Modes other than 2 measure one position, so the band is one rectangle from S - L to S + U,
    // with its ends pulled in to the axis.
    if (para0.evalMode != 2) {
        int x1 = S - L;
        if (x1 < 0)
            x1 = 1;
        int x2 = S + U;
        if (x2 > pc - 1)
            x2 = pc;
        Rect(x1, kBandBottom, x2, kBandTop, kColorGreen);
        return;
    }
    if (edgeCount == 0)
        return;
    // Two edges whose mean is the cursor and whose distance lies between S - L and S + U.
    int a1 = cursor - S / 2 - U / 2;
    // Example: cursor 400, S 100, U 20 and L 10 give a left band from 340 to 355 and a right band
    // from 445 to 460, with integer halves.
    int a2 = cursor - S / 2 + L / 2;
    if (a1 < 0)
        a1 = 1;
    if (a2 > pc - 1)
        a2 = pc;
    Rect(a1, kBandBottom, a2, kBandTop, kColorGreen);
    Rect(cursor + S / 2 - L / 2, kBandBottom, cursor + S / 2 + U / 2, kBandTop, kColorGreen);
}

void ShowLamps() {
    // outputState 1 lights OUT0, 2 lights OUT1 and 3 lights both; any other value shows both lamps
    // off.
    const int out0 = (outputState == 1 || outputState == 3) ? 1 : 0;
    const int out1 = (outputState == 2 || outputState == 3) ? 1 : 0;
    SetCtrlVal(panelMain, MAIN_LED_OUT0, out0);
    SetCtrlVal(panelMain, MAIN_LED_OUT1, out1);
}

void SetResult(int control, bool dimmed, const char* text) {
    Dim(panelDiag, control, dimmed);
    // A null text leaves the control's text as it was.
    if (text)
        SetCtrlVal(panelDiag, control, text);
}

void SetResultColor(int control, int color) {
    SetCtrlAttribute(panelDiag, control, ATTR_TEXT_COLOR, color);
}

void ShowVideoHeightResult() {
    // Bit 7 (0x80) of diagStatus is the video-low-limit error.
    if (diagStatus & 0x80) {
        SetCtrlVal(panelDiag, DIAG_RES_VLOW, "video-low-limit-error");
        SetResultColor(DIAG_RES_VLOW, kColorRed);
    } else {
        SetCtrlVal(panelDiag, DIAG_RES_VLOW, "video profile ok!");
        SetResultColor(DIAG_RES_VLOW, kColorDarkGreen);
    }
}

// Tested in order, so the last match stands; with none the result keeps its text. A row matches
// when the status bits under its mask equal its bits.
struct EdgeResult {
    uint16_t mask;
    uint16_t bits;
    const char* text;
    int color;
};
// clang-format off
constexpr EdgeResult kEdgeResults[] = {
    {0x0F, 0x00, "0-edges: ok!",               kColorDarkGreen},
    {0x10, 0x10, "1-edge : misalignment?",     kColorRed},
    {0x20, 0x20, "2-edges: particle in beam?", kColorRed},
    {0x40, 0x40, ">=3    : 3 edges or more!",  kColorRed},
};
// clang-format on

void ShowEdgeResult() {
    // The rows are not exclusive: status 0x30 matches the first three rows and ends with the
    // 2-edges text.
    for (const auto& r : kEdgeResults) {
        if ((diagStatus & r.mask) != r.bits)
            continue;
        SetCtrlVal(panelDiag, DIAG_RES_EDGE, r.text);
        SetResultColor(DIAG_RES_EDGE, r.color);
    }
}

// How one diagnostics result shows under a mode: dimmed or not, a fixed text or (null) the
// result the status gives, and a colour or kKeepColor.
struct ResultLook {
    bool dimmed;
    const char* text;
    int color;
};
// kOtherModes marks the last row, which LookOfMode returns for any mode without a row of its own.
constexpr int kKeepColor = -1;
constexpr int kOtherModes = -1;
constexpr const char* kOff = "not activated";
// A null text lets the status decide the text; ShowDiagnosticsResult detects it by comparing with
// kFromStatus.
constexpr const char* kFromStatus = nullptr;

// Mode 1 runs only the video-low check, 2 only the edge check and 3 both; any other mode shows
// both results as not activated.
struct DiagnosticsModeLook {
    int mode;
    ResultLook edge;
    ResultLook videoLow;
};
// clang-format off
constexpr DiagnosticsModeLook kDiagnosticsModeLooks[] = {
    // mode        edge result                           video-low result
    {1,           {true,  kOff,        kColorBlack},    {false, kFromStatus, kKeepColor}},
    {2,           {false, kFromStatus, kKeepColor},     {true,  kOff,        kKeepColor}},
    {3,           {false, kFromStatus, kKeepColor},     {false, kFromStatus, kKeepColor}},
    {kOtherModes, {true,  kOff,        kColorBlack},    {true,  kOff,        kColorBlack}},
};
// clang-format on

const DiagnosticsModeLook& LookOfMode(int mode) {
    for (const auto& row : kDiagnosticsModeLooks) {
        if (row.mode == mode)
            return row;
    }
    // The kOtherModes row must stay last, because it is found by its position, not by its mode
    // value.
    return kDiagnosticsModeLooks[std::size(kDiagnosticsModeLooks) - 1];
}

void ShowDiagnosticsResult(int control, const ResultLook& look, void (*fromStatus)()) {
    SetResult(control, look.dimmed, look.text);
    if (look.color != kKeepColor)
        SetResultColor(control, look.color);
    // fromStatus runs last, so the text and colour it sets stand.
    if (look.text == kFromStatus)
        fromStatus();
}

void ShowDiagnosticsResults() {
    const DiagnosticsModeLook& look = LookOfMode(para1.diagnosticsMode);
    ShowDiagnosticsResult(DIAG_RES_EDGE, look.edge, ShowEdgeResult);
    ShowDiagnosticsResult(DIAG_RES_VLOW, look.videoLow, ShowVideoHeightResult);
}

}  // namespace

void PlotVIDEOBarGraph() {
    const int S = para0.teachValue;
    const int U = para0.upperTolerance;
    const int L = para0.lowerTolerance;

    ShowMainValues();
    ShowDiagnosticsValues();
    SetCtrlVal(panelMain, MAIN_ANALOG, AnalogDisplayValue());
    const int p = MeasuredPosition();

    // evalValueUm is in micrometres, so dividing by 1000.0 shows millimetres.
    SetCtrlVal(panelMain, MAIN_VALUE_MM, evalValueUm / 1000.0);
    SetCtrlVal(panelMain, MAIN_TOL_UP_MM, PixelsToMm(U));
    SetCtrlVal(panelMain, MAIN_TOL_LO_MM, PixelsToMm(L));

    ColourValues(S, U, L);

    SetAxisScalingMode(panelMain, MAIN_MEAS_GRAPH, VAL_XAXIS, VAL_MANUAL, 1.0, pixelCount);
    // Cursors 2 and 3 mark the evaluation window, and cursor 1 the measured position.
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 2, para0.evalBegin, kCursorY);
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 3, para0.evalEnd, kCursorY);
    DeleteGraphPlot(panelMain, MAIN_MEAS_GRAPH, VAL_DELETE_ALL_PLOTS, VAL_DELAYED_DRAW);
    const int cursor = ClampedCursor(p);
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 1, cursor, kCursorY);

    DrawEdgeMark();
    DrawToleranceBand(S, U, L, cursor);
    ShowLamps();

    // Older firmware has no diagnostics, so the results and the diagnostics lamp are left as they
    // were.
    if (firmwareVersion < kDiagnosticsFirmware)
        return;
    ShowDiagnosticsResults();
    // The lamp lights for any of status bits 0 to 11; the high nibble alone does not light it.
    SetCtrlVal(panelMain, MAIN_LED_DIAG, (diagStatus & 0xFFF) != 0 ? 1 : 0);
}

void SetAnalogDisplaysVisible(bool visible) {
    // The reset button and the group box are shown or hidden together with the analog displays.
    for (int c : {MAIN_ANALOG, MAIN_ANALOG_MAX, MAIN_ANALOG_MIN, MAIN_RESET, MAIN_ANALOG_GROUP}) {
        Show(panelMain, c, visible);
    }
}
