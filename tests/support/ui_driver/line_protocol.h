// The driver's line protocol, one line a command or answer: fields separated by tabs, with
// backslash, tab, CR and LF inside a field escaped. Shared by the plugin and the test client.
#pragma once

#include <string>

namespace mirx_ui_driver {

inline std::string Escape(const std::string& field) {
    std::string out;
    for (char c : field) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

inline std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            switch (field[++i]) {
                case 't':
                    c = '\t';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                default:
                    c = field[i];
            }
        }
        out += c;
    }
    return out;
}

}  // namespace mirx_ui_driver
