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
// A text box shows text added at its end (cheaper than showing the whole value again). A
// display box lays out and paints what was added at most once a frame: a download writes a dot
// per record, each of which would lay out its line again.
void AppendShown(Control& c, const std::string& text);
// Puts what a display still has to show (a value, a status box's added text) on screen now,
// for whoever looks at the widget itself.
void ShowWaiting(Control& c);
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
