// The widgets of each kind of control, and keeping them in step with what the control holds.
// Private to platform/ui.
#pragma once

#include <string>

#include "platform/ui/registry.h"

namespace mirx::ui {

class GraphWidget;
class StripChartWidget;

// Creates the control's widgets inside the panel widget from c.definition and shows them.
void BuildControl(Control& c, QWidget* panelWidget);

// The widgets show what the control holds now (no events: signals are blocked).
void ShowValue(Control& c);
// A text box shows text added at its end (cheaper than showing the whole value again).
void AppendShown(Control& c, const std::string& text);
// Position, size and visibility of the control and its label.
void ApplyGeometry(Control& c);
// Colours, font, tooltip, dimming.
void ApplyLook(Control& c);
// Digits after the point of a numeric or slider.
void ApplyPrecision(Control& c);
// Longest text and mask character of a string control.
void ApplyEntry(Control& c, int maxLength, int maskCharacter);

GraphWidget* GraphOf(const Control* c);
StripChartWidget* StripOf(const Control* c);

// The value as text, as the control shows it.
std::string FormatNumber(double value, DataType type, int precision);

}  // namespace mirx::ui
