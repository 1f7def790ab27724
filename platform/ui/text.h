// Program texts to toolkit strings. Private to platform/ui.
#pragma once

#include <QString>
#include <string>

namespace mirx::ui {

// The programs' texts are UTF-8, or bytes of their 8-bit character set (the micro sign 0xB5 of
// "µm"); a text that is not valid UTF-8 is shown as Latin-1, so no byte turns into a
// replacement mark.
QString DisplayText(const std::string& text);
QString DisplayText(const char* text);

}  // namespace mirx::ui
