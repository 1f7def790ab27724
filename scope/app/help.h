// Tooltips and the help boxes that a right click opens next to a control.
#pragma once

// Attaches every tooltip; the diagnostics wording follows the firmware version.
void AttachTooltips();

// The right-click help of a control: moves its help box next to it, toggles the box and puts
// the text in. Controls without a placement are ignored.
void ToggleHelpBox(int panel, int control, const char* text);

// Hides all three boxes, puts the main ones back at their resting place with their names.
void ResetHelpBoxes();
