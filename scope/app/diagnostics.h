// The diagnostics panel: freed or dimmed by the firmware, its check boxes and paper trigger.
#pragma once

// 1 frees the panel's controls, any other value dims them.
void ShowDiagnostics(int enable);
