// Converting values into a control's data type. Private to platform/ui.
#pragma once

#include <string>

#include "platform/ui/registry.h"

namespace mirx::ui {

// The number the control holds when given v: clamped into its data type (u16 0..65535, int
// range, float range), fractions of whole types cut towards zero, then clamped to a numeric's
// or slider's own range; 0 or 1 for the binary kinds.
double Coerce(const Control& c, double v);

// The text cut to a text box's maxLength bytes (0: no limit), never inside a UTF-8 sequence.
std::string FitTextBox(const Control& c, std::string text);

// Decimal text of a number written to a string control.
std::string NumberText(double v);

}  // namespace mirx::ui
