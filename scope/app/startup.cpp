/*
 * Starts the program, sets the first values and shuts it down again. StartScope follows a fixed
 * order. The runtime and the callbacks come first, then the panels are loaded and the child panels
 * placed. Next come the defaults, with the settings file read over them, then the serial port,
 * then the attributes derived from the control values. Only after all that are the panels shown.
 * InitDefaultValues must run before InitPanelAttributes, which reads controls that SetPanelValues
 * may have filled from the settings file. Closing the main panel saves the settings and closes the
 * port before quitting the UI loop. WinMain then discards the panels.
 */
#include "scope/app/startup.h"

#include <cstdio>
#include <cstring>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/callbacks.h"
#include "scope/app/displays.h"
#include "scope/app/help.h"
#include "scope/app/para_files.h"
#include "scope/app/threshold.h"
#include "scope/control_attributes.h"
#include "scope/link/com232.h"
#include "scope/link/connect.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr int kMainHeight = 548;
constexpr int kMainWidth = 780;
constexpr int kChildTop = 105;
constexpr int kChildLeft = 8;
constexpr int kConnectTop = 290;
constexpr int kConnectLeft = 336;
// Pause in seconds after resetting transferState on close, before the port is closed.
constexpr double kCloseDelay = 0.2;
constexpr int kBandColor = 0x00FF00;
constexpr int kLabelBack = 0xFFFFFF;
constexpr int kLabelText = 0x808080;

// Copies at most the buffer's size, always terminated; longer texts are cut off.
void CopyText(char (&dst)[kTextLen + 1], const char* text) {
    std::snprintf(dst, sizeof dst, "%s", text);
}

// The panels in load order, with where each handle goes and the parent it hangs from.
// clang-format off
constexpr PanelLoad kPanelLoads[] = {
    {RES_MAIN,    &panelMain,    nullptr},
    {RES_PARA1,   &panelPara1,   &panelMain},
    {RES_PARA2,   &panelPara2,   &panelMain},
    {RES_DIAG,    &panelDiag,    &panelMain},
    {RES_CALIB,   &panelCalib,   &panelMain},
    {RES_CONNECT, &panelConnect, &panelMain},
};
// clang-format on

void PlaceChildPanels() {
    // All four child panels share one spot below the main panel's header; only the one whose
    // toggle is on is displayed at a time.
    for (int panel : {panelPara1, panelPara2, panelDiag, panelCalib}) {
        SetPanelPos(panel, kChildTop, kChildLeft);
    }
    SetPanelPos(panelConnect, kConnectTop, kConnectLeft);
}

void ResetMeasurementGraph() {
    DeleteGraphPlot(panelMain, MAIN_MEAS_GRAPH, VAL_DELETE_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    // Cursor 1 marks the set-point, and cursors 2 and 3 mark evaluation begin and end.
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 1, para0.teachValue, 1.0);
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 2, para0.evalBegin, 1.0);
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 3, para0.evalEnd, 1.0);
    // The green band spans set-point minus the lower limit to set-point plus the upper limit. For
    // example, teach 500, lower 20 and upper 30 give 480..530, drawn from y 0 to 0.25.
    const double left = static_cast<double>(para0.teachValue) - para0.lowerTolerance;
    const double right = static_cast<double>(para0.teachValue) + para0.upperTolerance;
    PlotRectangle(panelMain, MAIN_MEAS_GRAPH, left, 0.0, right, 0.25, kBandColor, kBandColor);
}

void InitDefaultValues() {
    SetParaDefaults();
    // Port and baud default to index 1 until the settings file, read below, replaces them.
    baudIndex = savedBaudIndex = savedComPort = comPort = 1;
    frameSync = kSyncFromPC;
    txCommand = 1;
    txParam = 0;
    memTarget = MEM_RAM;
    rxResult = rxReady = 0;
    transferState = 1;
    teachRangeLow = 1;
    teachRangeHigh = 1024;
    pixelCount = 4096;
    videoHeight = 1;
    paperAutoThd = paperAnalog = 0;
    sensorModel = 80;
    videoFullScale = 255;
    iniHwType = 0;
    CopyText(titleText, "MIRX-Scope");
    CopyText(versionText, "Version 3.24");
    CopyText(buildDateText, "Build-Date: 19/Feb/13");

    // The returned id is that of the version label.
    versionLabel = ShowLogo(0);

    GetProjectDir(projectDir);
    MakePathname(projectDir, "MIRX-Scope.ini", iniPath);
    // Runs after the defaults, so values from the file override them. On success it also calls
    // SetPanelValues, which writes the sets into the controls.
    ReadAppVarFromIniFile(iniPath);

    ResetMeasurementGraph();

    const uint16_t line = static_cast<uint16_t>(videoFullScale * para1.videoThdFix / 100);
    for (int i = 0; i < kVideoPoints; ++i) {
        // Each video point stands for four pixels: point 10 sits at pixel 40.
        pixelAxis[i] = 4.0 * i;
        thresholdLine[i] = line;
        eeThreshold[i] = line;
    }
    std::memset(linTable, 0, sizeof linTable);
}

int ReadU16(int panel, int control) {
    uint16_t v = 0;
    GetCtrlVal(panel, control, &v);
    return v;
}

void DiscardPanels() {
    for (int panel : {panelPara1, panelPara2, panelCalib, panelDiag, panelConnect, panelMain}) {
        DiscardPanel(panel);
    }
}

}  // namespace

int ShowInfoText(int backColor, int textColor, const char* text, int left, int top, int pointSize) {
    // Creates a new text control on every call; the caller keeps the returned id to reach it
    // later.
    const int id = NewCtrl(panelMain, CTRL_TEXT_MSG, "", top, left);
    SetCtrlAttribute(panelMain, id, ATTR_TEXT_FONT, "NIApp");
    SetCtrlAttribute(panelMain, id, ATTR_TEXT_BGCOLOR, backColor);
    SetCtrlAttribute(panelMain, id, ATTR_TEXT_COLOR, textColor);
    SetCtrlAttribute(panelMain, id, ATTR_TEXT_POINT_SIZE, pointSize);
    SetCtrlVal(panelMain, id, text);
    return id;
}

int ShowLogo(int /*style*/) {
    SetCtrlAttribute(panelMain, MAIN_TITLE_DECO, ATTR_FRAME_COLOR, 0xFFFFFF);
    SetCtrlAttribute(panelMain, MAIN_LOGO, ATTR_VISIBLE, 0);
    ShowInfoText(kLabelBack, kLabelText, titleText, 20, 20, 18);
    return ShowInfoText(kLabelBack, kLabelText, versionText, 140, 26, 11);
}

void InitPanelAttributes() {
    AttachTooltips();

    SetAnalogDisplaysVisible(ReadU16(panelPara1, PARA1_ANAMODE) > 0);

    // In fixed mode the save button is dimmed. In auto mode GetEEThreshold is called, and the
    // curve in eeThreshold is copied to thresholdCurve.
    if (ReadU16(panelPara2, PARA2_VTHDMODE) == 0) {
        SetCtrlAttribute(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED, 1);
    } else {
        SetCtrlAttribute(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED, 0);
        GetEEThreshold();
        std::memcpy(thresholdCurve, eeThreshold, sizeof thresholdCurve);
        Status(firmwareInfo);
    }

    const int paperMode = ReadU16(panelDiag, DIAG_PAPERMODE);
    // Paper mode 0 dims the paper controls and the OUT1 LED. Mode 1 shows the fixed control, and
    // any other non-zero mode shows the auto one.
    const int paperDimmed = paperMode == 0 ? 1 : 0;
    for (int c : {DIAG_PAPER_AUTO, DIAG_PAPER_FIX, DIAG_PAPER_ANALOG}) {
        SetCtrlAttribute(panelDiag, c, ATTR_DIMMED, paperDimmed);
    }
    SetCtrlAttribute(panelMain, MAIN_LED_OUT1, ATTR_DIMMED, paperDimmed);
    if (paperMode != 0) {
        SetCtrlAttribute(panelDiag, DIAG_PAPER_AUTO, ATTR_VISIBLE, paperMode == 1 ? 0 : 1);
        SetCtrlAttribute(panelDiag, DIAG_PAPER_FIX, ATTR_VISIBLE, paperMode == 1 ? 1 : 0);
    }

    if (hwFamily > 100) {
        SetCtrlAttribute(panelPara2, PARA2_SAVE_VTHD, ATTR_DIMMED, para0.videoThdMode == 0 ? 1 : 0);
        SetCtrlAttribute(panelPara2, PARA2_FILTER, ATTR_DIMMED, 0);
        SetCtrlAttribute(panelPara2, PARA2_VTHDMODE, ATTR_DIMMED, 0);
    }

    SetCtrlVal(panelMain, MAIN_TOL_UP_MM, PixelsToMm(para0.upperTolerance));
    SetCtrlVal(panelMain, MAIN_TOL_LO_MM, PixelsToMm(para0.lowerTolerance));

    ResetHelpBoxes();
}

int CC_PANEL(int panel, int event, void* /*callbackData*/, int /*eventData1*/, int /*eventData2*/) {
    switch (event) {
        case EVENT_RIGHT_DOUBLE_CLICK:
            // A right double click restores the default window size and centres it.
            SetPanelSize(panel, kMainHeight, kMainWidth);
            SetPanelPos(panel, VAL_AUTO_CENTER, VAL_AUTO_CENTER);
            break;
        case EVENT_CLOSE:
            // Settings are saved before the port closes and the UI loop is told to end.
            WriteAppVarToIniFile(iniPath);
            transferState = 1;
            Delay(kCloseDelay);
            CloseCom(comPort);
            QuitUserInterface(0);
            break;
        default:
            break;
    }
    return 0;
}

int StartScope(int argc, char* argv[]) {
    // A zero from InitRuntime stops start-up before any panel is loaded.
    if (InitRuntime(argc, argv) == 0)
        return -1;
    RegisterScopeCallbacks();
    if (LoadProgramPanels(kScopeUirFile, kPanelLoads) < 0)
        return -1;
    PlaceChildPanels();
    InitDefaultValues();

    // The data exchange starts only when opening the port returns 0; otherwise the program runs
    // without it.
    if (InitRS232(comPort, baudIndex) == 0)
        InitRS232DataExchange(comPort);

    InitPanelAttributes();

    DisplayPanel(panelMain);
    DisplayPanel(panelPara1);
    // The main panel is active with the STOP control focused once start-up completes.
    SetActivePanel(panelMain);
    SetActiveCtrl(panelMain, MAIN_STOP);
    return 0;
}

void EndScope() {
    // The port is closed before the panels are discarded, children first and the main panel last.
    CloseCom(comPort);
    DiscardPanels();
}

int WinMain(int argc, char* argv[]) {
    if (StartScope(argc, argv) < 0)
        return -1;
    RunUserInterface();
    EndScope();
    return 0;
}
