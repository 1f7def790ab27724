// The arm and disarm buttons of the firmware update.
#include "loader/app/callbacks.h"
#include "loader/app/help.h"

namespace {

// Not built yet: a commit of these does nothing.
void CommitArmUpdate() {}
void CommitDisarmUpdate() {}

}  // namespace

LOADER_CTRL_CALLBACK(CBF_ButtonArmJX) {
    if (event == EVENT_COMMIT) {
        CommitArmUpdate();
    } else if (event == EVENT_RIGHT_CLICK) {
        ShowHelpPopup(control);
    }
    return 0;
}

LOADER_CTRL_CALLBACK(CBF_ButtonDisarmJX) {
    if (event == EVENT_COMMIT) {
        CommitDisarmUpdate();
    } else if (event == EVENT_RIGHT_CLICK) {
        ShowHelpPopup(control);
    }
    return 0;
}
