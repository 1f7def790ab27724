// Callbacks of the controls whose behaviour is not built yet: they take every event and do
// nothing, so the panels load and run meanwhile. Each moves to its own module when built.
#include "scope/app/callbacks.h"

#define SCOPE_PENDING_CALLBACK(name) \
    SCOPE_CTRL_CALLBACK(name) {      \
        return 0;                    \
    }

SCOPE_PENDING_CALLBACK(CC_PICBTNSelectCalibFile)
SCOPE_PENDING_CALLBACK(CC_ReadXFLASH)
SCOPE_PENDING_CALLBACK(CC_TBOXCalib)
SCOPE_PENDING_CALLBACK(CC_WriteXFLASH)
