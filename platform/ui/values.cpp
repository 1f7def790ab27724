// Control values: SetCtrlVal / GetCtrlVal by data type, text boxes and table cells.
#include "platform/ui/values.h"

#include <QString>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/ui/controls.h"

namespace mirx::ui {

namespace {

// Upper clamp for the U16 data type in Coerce; the lower bound is 0.
constexpr double kU16Max = 65535;
// Far more lines than any box shows; a line number beyond is a fault, not a reason to grow.
constexpr int kMaxTextBoxLines = 1000000;

// Finds the control or says why not.
int Lookup(int panel, int control, Control** out) {
    // The panel is checked first, so an unknown panel reports UIE_INVALID_PANEL whatever the
    // control id. Callers test for a negative result; 0 means *out is set.
    if (!FindPanel(panel))
        return UIE_INVALID_PANEL;
    *out = FindControl(panel, control);
    return *out ? 0 : UIE_INVALID_CONTROL;
}

// Blanks around the number are trimmed. Anything else next to it, as in "12abc", makes the parse
// fail and leaves *out as it was.
bool ParseNumber(const std::string& text, double* out) {
    bool ok = false;
    const double v = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

// Applies only to String controls with a positive maxLength and counts bytes. Text boxes are cut
// by FitTextBox instead.
std::string Truncated(const Control& c, std::string text) {
    if (c.definition.kind == Kind::String && c.definition.maxLength > 0 &&
        text.size() > static_cast<std::size_t>(c.definition.maxLength)) {
        text.resize(static_cast<std::size_t>(c.definition.maxLength));
    }
    return text;
}

// An entry with the keyboard focus may show a value half typed, which a write of the program
// replaces even when the value it holds stays the same.
bool InUsersHands(const Control& c) {
    // Indicators never count, and a control without a widget body never counts.
    return !c.definition.indicator && c.body && c.body->hasFocus();
}

// Here NaN equals NaN, while 0 and -0 differ, so writing -0 over 0 still shows the new value.
bool SameNumber(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// A number the control already holds and shows is not shown again: a live loop writes most
// displays with the value they have, and each show would cost a repaint.
void WriteNumber(Control& c, double value) {
    // Coercing first makes the comparison use what would be stored. For example, writing 70000 to
    // a U16 that already holds 65535 changes nothing and shows nothing.
    const double v = Coerce(c, value);
    if (SameNumber(c.number, v) && !InUsersHands(c))
        return;
    c.number = v;
    ShowValue(c);
}

// Writes text as the program: a text box appends (always), the other text kinds replace.
void WriteText(Control& c, const std::string& text) {
    if (c.definition.kind == Kind::TextBox) {
        // Only the part that survives FitTextBox is shown. With maxLength 10 and "abcdefgh" held,
        // appending "xyz" stores "abcdefghxy" and shows "xy". A full box grows by nothing and
        // shows nothing.
        const std::size_t before = c.text.size();
        c.text += text;  // in place: a long status text is not copied for every dot
        c.text = FitTextBox(c, std::move(c.text));
        if (c.text.size() > before)
            AppendShown(c, c.text.substr(before));
        return;
    }
    // String kinds are cut to maxLength before the comparison, so a text that differs only past
    // the cut counts as the same.
    std::string fitted = Truncated(c, text);
    if (fitted == c.text && !InUsersHands(c))
        return;
    c.text = std::move(fitted);
    ShowValue(c);
}

// Lines of a text box; a final line break ends the last line rather than starting one.
std::vector<std::string> SplitLines(const std::string& text) {
    // "a\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "", "b"}, and an empty text gives no lines
    // at all.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Inverse of SplitLines: finalBreak puts back the trailing line break. An empty list gives an
// empty text even with finalBreak.
std::string JoinLines(const std::vector<std::string>& lines, bool finalBreak) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    if (finalBreak && !lines.empty())
        text += '\n';
    return text;
}

int LookupTextBox(int panel, int control, Control** out) {
    if (int r = Lookup(panel, control, out); r < 0)
        return r;
    // Only text boxes pass; any other kind is a type mismatch.
    return (*out)->definition.kind == Kind::TextBox ? 0 : UIE_TYPE_MISMATCH;
}

int LookupCell(int panel, int control, Point cell, Control** out, std::size_t* index) {
    if (int r = Lookup(panel, control, out); r < 0)
        return r;
    const ControlDefinition& s = (*out)->definition;
    if (s.kind != Kind::Table)
        return UIE_TYPE_MISMATCH;
    // Cells count from 1, with x the column and y the row. The index is row-major, so with 3
    // columns cell (2, 3) is at (3-1)*3 + (2-1) = 7.
    if (cell.x < 1 || cell.x > s.columns || cell.y < 1 || cell.y > s.rows) {
        return UIE_INVALID_INDEX;
    }
    *index = static_cast<std::size_t>((cell.y - 1) * s.columns + (cell.x - 1));
    return 0;
}

}  // namespace

std::string FitTextBox(const Control& c, std::string text) {
    if (c.definition.kind != Kind::TextBox || c.definition.maxLength <= 0)
        return text;
    // text[n] is the first byte that is cut. If it is a UTF-8 continuation byte, n moves back to
    // that character's lead byte so the whole character goes. With maxLength 4, "abcé" (é in bytes
    // 3 and 4) becomes "abc".
    std::size_t n = static_cast<std::size_t>(c.definition.maxLength);
    if (text.size() <= n)
        return text;
    // Back off over continuation bytes to the start of the character that does not fit.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
    return text;
}

double Coerce(const Control& c, double v) {
    // Any nonzero value gives 1, including NaN, since NaN != 0 is true.
    if (IsBinary(c.definition.kind))
        return v != 0 ? 1 : 0;
    switch (c.definition.dataType) {
        case DataType::U16:
            // NaN gives 0, 70000 gives 65535, 3.9 gives 3 and -2 gives 0.
            v = std::isnan(v) ? 0 : std::trunc(std::clamp(v, 0.0, kU16Max));
            break;
        case DataType::Int:
            v = std::isnan(v) ? 0
                              : std::trunc(std::clamp(v, static_cast<double>(INT_MIN),
                                                      static_cast<double>(INT_MAX)));
            break;
        case DataType::Float:
            // Finite values are clamped and rounded to float precision. Infinities and NaN pass
            // through unchanged.
            if (std::isfinite(v))
                v = static_cast<float>(std::clamp(v, -double{FLT_MAX}, double{FLT_MAX}));
            break;
        default:
            break;
    }
    // The control's own range is applied after the type clamp, and a NaN skips it.
    if ((c.definition.kind == Kind::Numeric || c.definition.kind == Kind::Slider) &&
        !std::isnan(v)) {
        if (c.definition.min)
            v = std::max(v, *c.definition.min);
        if (c.definition.max)
            v = std::min(v, *c.definition.max);
    }
    return v;
}

std::string NumberText(double v) {
    // The formatting ignores the control's data type and precision, so a number reads the same in
    // every string control.
    return FormatNumber(v, DataType::None, 0);
}

}  // namespace mirx::ui

using namespace mirx::ui;

int SetCtrlValNumber(int panel, int control, double value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    // Kinds that hold no value reject every write.
    if (HoldsNoValue(c->definition.kind))
        return UIE_TYPE_MISMATCH;
    // String kinds store the number as decimal text rather than parsing it back.
    if (IsStringKind(c->definition.kind)) {
        WriteText(*c, NumberText(value));
        return 0;
    }
    WriteNumber(*c, value);
    return 0;
}

int SetCtrlValInteger(int panel, int control, long long value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    // std::to_string keeps every digit of the integer. Other kinds go through double, which rounds
    // values beyond 2^53.
    if (IsStringKind(c->definition.kind)) {
        WriteText(*c, std::to_string(value));
        return 0;
    }
    return SetCtrlValNumber(panel, control, static_cast<double>(value));
}

int SetCtrlVal(int panel, int control, const char* value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    if (HoldsNoValue(c->definition.kind))
        return UIE_TYPE_MISMATCH;
    // A null value is treated as empty text. Empty text fails the parse for number kinds and
    // returns a type mismatch.
    const std::string text = value ? value : "";
    if (IsStringKind(c->definition.kind)) {
        WriteText(*c, text);
        return 0;
    }
    double v = 0;
    if (!ParseNumber(text, &v))
        return UIE_TYPE_MISMATCH;
    WriteNumber(*c, v);
    return 0;
}

int GetCtrlValNumber(int panel, int control, double* value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    if (!value || HoldsNoValue(c->definition.kind))
        return UIE_TYPE_MISMATCH;
    // String kinds answer by parsing their current text, so "abc" is a type mismatch.
    if (IsStringKind(c->definition.kind))
        return ParseNumber(c->text, value) ? 0 : UIE_TYPE_MISMATCH;
    *value = c->number;
    return 0;
}

int GetCtrlValInteger(int panel, int control, long long* value) {
    double v = 0;
    if (!value)
        return UIE_TYPE_MISMATCH;
    if (int r = GetCtrlValNumber(panel, control, &v); r < 0)
        return r;
    // 2^63 as a double: anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(v)) {
        *value = 0;
    } else if (v >= kLimit) {
        *value = LLONG_MAX;
    } else if (v < -kLimit) {
        *value = LLONG_MIN;
    } else {
        *value = static_cast<long long>(v);
    }
    return 0;
}

int GetCtrlVal(int panel, int control, std::string* value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    if (!value || HoldsNoValue(c->definition.kind))
        return UIE_TYPE_MISMATCH;
    *value = IsStringKind(c->definition.kind)
                 ? c->text
                 : FormatNumber(c->number, c->definition.dataType, c->definition.precision);
    return 0;
}

int GetCtrlVal(int panel, int control, char* buffer, std::size_t size) {
    // A zero size cannot hold even the terminator. On an error the buffer holds an empty string.
    if (!buffer || size == 0)
        return UIE_INVALID_INDEX;
    std::string text;
    const int r = GetCtrlVal(panel, control, &text);
    if (r < 0) {
        buffer[0] = '\0';
        return r;
    }
    // The text is cut to size - 1 bytes. With size 4, "12.50" becomes "12.".
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
}

int ResetTextBox(int panel, int control, const char* text) {
    Control* c = nullptr;
    if (int r = LookupTextBox(panel, control, &c); r < 0)
        return r;
    // Replaces the whole text, unlike SetCtrlVal, which appends to a text box.
    c->text = FitTextBox(*c, text ? text : "");
    ShowValue(*c);
    return 0;
}

int ReplaceTextBoxLine(int panel, int control, int line, const char* text) {
    Control* c = nullptr;
    if (int r = LookupTextBox(panel, control, &c); r < 0)
        return r;
    // Lines count from 0. A line past the end pads the box with empty lines.
    if (line < 0 || line > kMaxTextBoxLines)
        return UIE_INVALID_INDEX;
    const bool finalBreak = !c->text.empty() && c->text.back() == '\n';
    std::vector<std::string> lines = SplitLines(c->text);
    if (static_cast<std::size_t>(line) >= lines.size())
        lines.resize(line + 1);
    lines[line] = text ? text : "";
    c->text = FitTextBox(*c, JoinLines(lines, finalBreak));
    ShowValue(*c);
    return 0;
}

int GetTextBoxLine(int panel, int control, int line, std::string* text) {
    Control* c = nullptr;
    if (int r = LookupTextBox(panel, control, &c); r < 0)
        return r;
    const std::vector<std::string> lines = SplitLines(c->text);
    // A null text is reported as an invalid index, the same as an out-of-range line.
    if (!text || line < 0 || static_cast<std::size_t>(line) >= lines.size()) {
        return UIE_INVALID_INDEX;
    }
    *text = lines[line];
    return 0;
}

int GetNumTextBoxLines(int panel, int control, int* count) {
    Control* c = nullptr;
    if (int r = LookupTextBox(panel, control, &c); r < 0)
        return r;
    if (!count)
        return UIE_INVALID_INDEX;
    *count = static_cast<int>(SplitLines(c->text).size());
    return 0;
}

int SetTableCellValNumber(int panel, int control, Point cell, double value) {
    Control* c = nullptr;
    std::size_t index = 0;
    if (int r = LookupCell(panel, control, cell, &c, &index); r < 0)
        return r;
    // Cell values are stored as given, without Coerce.
    c->cells[index] = value;
    ShowValue(*c);
    return 0;
}

int SetTableCellVal(int panel, int control, Point cell, const char* value) {
    double v = 0;
    // The text is parsed before the lookup, so unparsable text is a type mismatch even for an
    // unknown panel.
    if (!ParseNumber(value ? value : "", &v))
        return UIE_TYPE_MISMATCH;
    return SetTableCellValNumber(panel, control, cell, v);
}

int GetTableCellValNumber(int panel, int control, Point cell, double* value) {
    Control* c = nullptr;
    std::size_t index = 0;
    if (int r = LookupCell(panel, control, cell, &c, &index); r < 0)
        return r;
    if (!value)
        return UIE_INVALID_INDEX;
    *value = c->cells[index].value_or(0);
    return 0;
}

int GetTableCellVal(int panel, int control, Point cell, std::string* value) {
    Control* c = nullptr;
    std::size_t index = 0;
    if (int r = LookupCell(panel, control, cell, &c, &index); r < 0)
        return r;
    if (!value)
        return UIE_INVALID_INDEX;
    *value = c->cells[index] ? NumberText(*c->cells[index]) : std::string();
    return 0;
}
