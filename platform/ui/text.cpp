/*
 * Tests whether a byte string has the byte structure of UTF-8, and converts it to a QString as
 * UTF-8 when it does and as Latin-1 when it does not.
 */
#include "platform/ui/text.h"

namespace mirx::ui {

namespace {

bool IsUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int follow = 0;
        if (c < 0x80) {
            follow = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
        } else {
            return false;
        }
        // A lead byte whose continuation bytes would run past the end of the string fails.
        if (i + static_cast<std::size_t>(follow) >= s.size() && follow > 0)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

}  // namespace

QString DisplayText(const std::string& text) {
    return IsUtf8(text) ? QString::fromStdString(text)
                        : QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString DisplayText(const char* text) {
    // A null pointer is shown as empty text.
    return DisplayText(std::string(text ? text : ""));
}

}  // namespace mirx::ui
