// Tooltip of a control.
#pragma once

// attribute ATTR_TOOLTIP_TEXT (25000) with the text; returns 0 or a negative code.
int SetCtrlToolTipAttribute(int panel, int control, int attribute, const char* value);
