#include "loader/app/connect.h"

#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kBusyButtons[] = {FWUD_READFW, FWUD_ARM, FWUD_CONNECT, FWUD_READEEPROM,
                                FWUD_SAVEEEPROM};

}  // namespace

void ConnectSensor() {
    CloseCom(comPort);
    GetCtrlVal(panelFwud, FWUD_COMPORT, &comPort);
    GetCtrlVal(panelFwud, FWUD_BAUDINDEX, &baudIndex);
    OpenComPort();
    ReadFirmwareInfo();
}

void DimmBusyButtons(int dim) {
    for (int control : kBusyButtons)
        SetCtrlAttribute(panelFwud, control, ATTR_DIMMED, dim);
    ProcessSystemEvents();
}
