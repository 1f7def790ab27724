/*
 * Reconnects the sensor with the port and baud index shown on the firmware-update panel, and dims
 * or frees the panel's operation buttons while one operation runs.
 */
#include "loader/app/connect.h"

#include "loader/link/com232.h"
#include "loader/link/exchanges.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kBusyButtons[] = {FWUD_READFW, FWUD_ARM, FWUD_CONNECT, FWUD_READEEPROM,
                                FWUD_SAVEEEPROM};

}  // namespace

void ConnectSensor() {
    // The shared port and baud values change only while the port is closed.
    CloseComPort();
    GetCtrlVal(panelFwud, FWUD_COMPORT, &comPort);
    GetCtrlVal(panelFwud, FWUD_BAUDINDEX, &baudIndex);
    OpenComPort();
    ReadFirmwareInfo();
}

void DimmBusyButtons(int dim) {
    for (int control : kBusyButtons)
        SetCtrlAttribute(panelFwud, control, ATTR_DIMMED, dim);
    // Lets the change show before a long operation holds the caller.
    ProcessSystemEvents();
}
