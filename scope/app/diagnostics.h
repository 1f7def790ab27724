// The diagnostics panel: freed or dimmed by the firmware, its check boxes and paper trigger.
#pragma once

#include "scope/link/app_calls.h"  // ShowDiagnostics
