// Tooltips and the help boxes that a right click opens next to a control.
#pragma once

#include "scope/link/app_calls.h"  // ToggleHelpBox

// Attaches every tooltip; the diagnostics wording follows the firmware version.
void AttachTooltips();

// The whole callback of a control that does nothing but show its help on a right click.
int HelpOnly(int panel, int control, int event, const char* text);

// Hides all three boxes, puts the main ones back at their resting place with their names.
void ResetHelpBoxes();

// A control whose right click opens a help box, and that box.
struct HelpSource {
    int resource = 0;  // the control's panel
    int control = 0;
    int boxResource = 0;  // the box's panel
    int box = 0;
};
// Every control with a help text, in the order of the placement table.
int HelpSourceCount();
HelpSource HelpSourceAt(int index);
