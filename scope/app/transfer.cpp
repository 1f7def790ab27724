/*
 * Runs the two live loops against the sensor, together with the buttons that start and stop them.
 * PushRUN and PushVIDEO each reconfigure the main panel, set transferState to 0 and loop until it
 * changes. The Stop button, a slider click or a reset or teach time-out sets it to 1, and a
 * time-out inside a loop sets it to -1. Both loops finish through PushSTOP, which frees the
 * buttons and reports which case ended them. RUN follows the receive callback's rxReady and
 * rxResult flags, while VIDEO polls its own PushGETRAW result in each cycle.
 */
#include "scope/app/transfer.h"

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/callbacks.h"
#include "scope/app/colors.h"
#include "scope/app/displays.h"
#include "scope/app/graphs.h"
#include "scope/app/help.h"
#include "scope/control_attributes.h"
#include "scope/link/com232.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/link/queries.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr const char* kHelpRun =
    "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer between PC and MIRX "
    "sensor...\nA frame of 16 meas.-values is transferred!";
constexpr const char* kHelpStop =
    "STOP-BUTTON:\nStops the serial RS232-data-transfer\nbetween PC and MIRX sensor.";
constexpr const char* kHelpVideo =
    "VIDEO-BUTTON:\nTransfer video-signal (pixel information)\n= intensity profile at CCD-line, "
    "via\nserial communication interface to PC.";
constexpr const char* kHelpReset =
    "RESET-BUTTON:\nReset the actual maxima und minima\nanalog-out values at the MIRX-sensor.\nNo "
    "software/hardware reset is done !";

void FlushBoth() {
    FlushInQ(comPort);
    FlushOutQ(comPort);
}

// Makes RAM the memory target, both in memTarget and in the three target controls: RAM is set, and
// EEPROM and data file are cleared.
void TargetRAM() {
    SetCtrlVal(panelMain, MAIN_RAM, 1);
    memTarget = MEM_RAM;
    SetCtrlVal(panelMain, MAIN_EEPROM, 0);
    SetCtrlVal(panelMain, MAIN_DATAFILE, 0);
}

bool FixedThreshold() {
    uint16_t mode = 0;
    GetCtrlVal(panelPara2, PARA2_VTHDMODE, &mode);
    return mode == 0;
}

void SendMeasurementRequest() {
    CopyVarsToPP(0);
    SendFrame(kRunMeasurement, 0, PP);
}

// Draws one VIDEO frame: the axes are scaled to pixelCount and videoFullScale. When MAIN_RAW is 1
// the video becomes two-level: a point above its threshold becomes videoFullScale - 1 and any
// other point becomes 0. For example, 1500 over a line of 1228 becomes 4095 at full scale 4096.
void DrawVideoCycle() {
    SetAxisScalingMode(panelMain, MAIN_VIDEO_GRAPH, VAL_XAXIS, VAL_MANUAL, 1.0, pixelCount);
    PlotVIDEOBarGraph();
    SetAxisScalingMode(panelMain, MAIN_VIDEO_GRAPH, VAL_LEFT_YAXIS, VAL_MANUAL, 1.0,
                       videoFullScale);

    int raw = 0;
    GetCtrlVal(panelMain, MAIN_RAW, &raw);
    const bool fixed = FixedThreshold();
    if (raw == 1) {
        const uint16_t* threshold = fixed ? thresholdLine : eeThreshold;
        for (int i = 0; i < kVideoPoints; ++i) {
            videoData[i] =
                videoData[i] > threshold[i] ? static_cast<uint16_t>(videoFullScale - 1) : 0;
        }
    }
    // FIXED mode always draws the flat line. AUTO mode draws thresholdCurve in raw view and
    // eeThreshold otherwise.
    const uint16_t* curve = fixed ? thresholdLine : (raw == 1 ? thresholdCurve : eeThreshold);
    PlotVIDEOCurve(videoData, curve, pixelAxis, kColorDarkGreen);
}

}  // namespace

void PushRUN() {
    Show(panelMain, MAIN_VIDEO_GRAPH, false);
    Show(panelMain, MAIN_DATA_GRAPH, false);
    Show(panelMain, MAIN_RAW, false);
    Show(panelMain, MAIN_ROLL_GRAPH, true);
    Show(panelMain, MAIN_ZOOM, true);
    Dim(panelMain, MAIN_RUN, true);
    Dim(panelMain, MAIN_VIDEO, true);
    Dim(panelMain, MAIN_GET, true);
    Dim(panelPara2, PARA2_SAVE_VTHD, true);
    TargetRAM();

    // Both receive flags are cleared before the first GETRAW request, so the loop reacts only to
    // frames that come after it.
    transferState = 0;
    rxReady = 0;
    rxResult = ANSWER_NONE;
    double t0 = Timer();
    PushGETRAW();

    for (;;) {
        // The receive callback sets rxReady. The frame is drawn, the flag is cleared and both
        // queues are flushed.
        if (rxReady == 1) {
            CopyPPtoRAW36();
            PlotVIDEOBarGraph();
            PlotRAWGraph();
            rxReady = 0;
            FlushBoth();
        }
        // A measurement answer triggers the next request and restarts the time-out clock t0.
        if (rxResult == ANSWER_MEASUREMENT) {
            SendMeasurementRequest();
            t0 = Timer();
        }
        // Ends at the limit since the last request, a frame, the next-request mark or a stop.
        if (!AwaitAnswerSince(kRunMeasurement, t0).answered) {
            Status("Timeout RS232-Line!");
            transferState = -1;
            break;
        }
        // Any transferState other than 0, set by a callback during the wait, ends the loop.
        if (transferState != 0)
            break;
    }

    // Flags and queues are cleared again, so a frame that arrives after the loop is dropped.
    PushSTOP();
    rxResult = ANSWER_NONE;
    rxReady = 0;
    FlushBoth();
}

void PushVIDEO() {
    Show(panelMain, MAIN_ROLL_GRAPH, false);
    Show(panelMain, MAIN_DATA_GRAPH, false);
    Show(panelMain, MAIN_ZOOM, false);
    Show(panelMain, MAIN_RAW, true);
    Show(panelMain, MAIN_VIDEO_GRAPH, true);
    Dim(panelMain, MAIN_RUN, true);
    Dim(panelMain, MAIN_VIDEO, true);
    Dim(panelMain, MAIN_GET, true);
    Dim(panelPara2, PARA2_TEACH, true);
    Dim(panelPara2, PARA2_SAVE_VTHD, true);

    transferState = 0;
    while (transferState == 0) {
        // Each cycle needs a measurement answer to GETRAW; anything else sets -1 and ends the loop
        // with the time-out message. A redraw also needs ReadCurve64 to return non-zero.
        if (PushGETRAW() != ANSWER_MEASUREMENT) {
            transferState = -1;
        } else {
            CopyPPtoRAW36();
            if (ReadCurve64(static_cast<uint16_t>(data64Type)))
                DrawVideoCycle();
        }
        // Events are processed in each cycle so the Stop button's callback can change
        // transferState.
        ProcessSystemEvents();
    }

    PushSTOP();
    // Re-attaches the receive callback and empties both queues before normal requests resume.
    AttachRxCallback();
    FlushOutQ(comPort);
    FlushInQ(comPort);
}

void PushSTOP() {
    Dim(panelMain, MAIN_VIDEO, false);
    Dim(panelMain, MAIN_RUN, false);
    Dim(panelMain, MAIN_GET, false);
    Dim(panelPara2, PARA2_TEACH, false);
    Status(transferState == -1 ? "Timeout RS232 Line!" : "Data-Transfer Stopped!");
    // The save button stays dimmed in FIXED mode and is freed in AUTO mode.
    Dim(panelPara2, PARA2_SAVE_VTHD, FixedThreshold());
}

SCOPE_CTRL_CALLBACK(CC_BTNRun) {
    if (event == EVENT_COMMIT)
        PushRUN();
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpRun);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_BTNStop) {
    switch (event) {
        // A press or key on Stop sets the flag at once, and the running loop sees it at its next
        // check. The commit also restores the button states.
        case EVENT_LEFT_CLICK:
        case EVENT_KEYPRESS:
            transferState = 1;
            break;
        case EVENT_COMMIT:
            transferState = 1;
            PushSTOP();
            break;
        case EVENT_RIGHT_CLICK:
            ToggleHelpBox(panel, control, kHelpStop);
            break;
        default:
            break;
    }
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_BTNVideo) {
    if (event == EVENT_COMMIT) {
        TargetRAM();
        // Resets to 0 the curve type that the VIDEO loop passes to ReadCurve64.
        data64Type = 0;
        PushVIDEO();
    }
    if (event == EVENT_RIGHT_CLICK)
        ToggleHelpBox(panel, control, kHelpVideo);
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_ButtonReset) {
    if (event == EVENT_RIGHT_CLICK) {
        ToggleHelpBox(panel, control, kHelpReset);
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;

    SendFrame(kResetAnalog, 0, PP);
    Status("Reset Max/Min values...");

    if (AwaitAnswer(kResetAnalog).answered) {
        SetStatusText("Reset of analog-output Max/Min OK!");
    } else {
        SetStatusText("Timeout-RS-232...");
        transferState = 1;
    }
    ShowStatusText();
    // As with teach, a RUN loop that is still running is told to send its next measurement
    // request.
    if (transferState == 0)
        rxResult = ANSWER_MEASUREMENT;
    return 0;
}
