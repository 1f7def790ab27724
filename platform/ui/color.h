// The programs' colours to toolkit colours. Private to platform/ui.
#pragma once

#include <QColor>

namespace mirx::ui {

// A colour as the programs give it: 0xRRGGBB.
inline QColor ToColor(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace mirx::ui
