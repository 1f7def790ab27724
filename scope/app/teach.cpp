// Teach: the sensor takes the position it measures now as its set-point.
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/app/callbacks.h"
#include "scope/app/get_send.h"
#include "scope/app/help.h"
#include "scope/app/panel_values.h"
#include "scope/control_attributes.h"
#include "scope/link/com232.h"
#include "scope/link/exchange.h"
#include "scope/link/frame.h"
#include "scope/link/hwinfo.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"

namespace {

constexpr const char* kHelpTeach =
    "TEACH-BUTTON:\nStart teach procedure at MIRX-sensor.\nThe actual pixel-position == teach "
    "value";
constexpr const char* kHelpTeachValue =
    "TEACH-VALUE [Pixel]:\nEdit-field to preset the pixel-position\nof the setpoint value == "
    "teach value.";
constexpr double kBetweenSets = 0.1;
constexpr double kCursorY = 0.75;

}  // namespace

// On commit, this reads the panels into the payload and sends the teach command. An answer brings
// parameter sets 0 and 1 back from RAM so the panels show the new set-point. A missing answer sets
// transferState to 1, which stops any running transfer.
SCOPE_CTRL_CALLBACK(CC_ButtonTeach) {
    if (event == EVENT_RIGHT_CLICK) {
        ToggleHelpBox(panel, control, kHelpTeach);
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;

    GetPanelValues();
    CopyVarsToPP(0);
    SendFrame(kTeach, 0, PP);
    Status("New setpoint value teached!");

    if (AwaitAnswer(kTeach).answered) {
        PushGET(MEM_RAM, 0);
        Delay(kBetweenSets);
        PushGET(MEM_RAM, 1);
    } else {
        Status("Timeout RS232-Line!");
        transferState = 1;
    }

    // Cursor 1 of the measurement graph moves to the teach pixel, kept between 1 and pixelCount; a
    // teach value of 0 is drawn at pixel 1.
    uint16_t v = para0.teachValue;
    if (v == 0)
        v = 1;
    if (v > pixelCount)
        v = pixelCount;
    SetGraphCursor(panelMain, MAIN_MEAS_GRAPH, 1, v, kCursorY);
    // While RUN still runs (transferState 0), this setting makes its loop send the next
    // measurement request.
    if (transferState == 0)
        rxResult = ANSWER_MEASUREMENT;
    return 0;
}

SCOPE_CTRL_CALLBACK(CC_NEDITTeach) {
    if (event == EVENT_RIGHT_CLICK) {
        ToggleHelpBox(panel, control, kHelpTeachValue);
        return 0;
    }
    if (event != EVENT_COMMIT)
        return 0;
    uint16_t v = 0;
    GetCtrlVal(panelPara2, PARA2_TEACHVAL, &v);
    // The value is clamped and written back. Above pixelCount it becomes pixelCount - 1, and below
    // 1 it becomes 1.
    if (v > pixelCount)
        v = static_cast<uint16_t>(pixelCount - 1);
    if (v < 1)
        v = 1;
    SetCtrlVal(panelPara2, PARA2_TEACHVAL, v);
    return 0;
}
