// Control attributes by number, and the bounding rectangle.
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/graph_widget.h"
#include "platform/ui/registry.h"
#include "platform/ui/strip_chart_widget.h"
#include "platform/ui/values.h"

namespace mirx::ui {

namespace {

// The highest number of decimals ATTR_PRECISION accepts. This matches the 0 to 15 clamp in
// FormatNumber.
constexpr int kMaxPrecision = 15;
// The largest text pixel size accepted. A value outside 1 to kMaxPointSize is refused with
// UIE_INVALID_INDEX.
constexpr int kMaxPointSize = 200;

// Returns UIE_INVALID_PANEL for an unknown panel, and UIE_INVALID_CONTROL when the control is
// missing or has no widget yet. *out can be written even on failure, so callers read it only after
// a result of 0.
int Lookup(int panel, int control, Control** out) {
    if (!FindPanel(panel))
        return UIE_INVALID_PANEL;
    *out = FindControl(panel, control);
    return *out && (*out)->body ? 0 : UIE_INVALID_CONTROL;
}

// The attributes that take text. A setter or getter of the wrong type uses this to answer
// UIE_TYPE_MISMATCH instead of UIE_INVALID_ATTRIBUTE.
bool IsStringAttribute(int attribute) {
    return attribute == ATTR_TEXT_FONT || attribute == ATTR_TOOLTIP_TEXT;
}

// The attributes that take an integer. The double setter accepts only these, and the text setter
// and getter report a type mismatch for them.
bool IsIntAttribute(int attribute) {
    switch (attribute) {
        case ATTR_DIMMED:
        case ATTR_VISIBLE:
        case ATTR_LEFT:
        case ATTR_TOP:
        case ATTR_WIDTH:
        case ATTR_HEIGHT:
        case ATTR_FRAME_COLOR:
        case ATTR_ZPLANE_POSITION:
        case ATTR_TEXT_COLOR:
        case ATTR_TEXT_POINT_SIZE:
        case ATTR_TEXT_BGCOLOR:
        case ATTR_PRECISION:
        case ATTR_STRIP_CHART_SCROLL:
        case ATTR_REFRESH_GRAPH:
        case ATTR_NUM_TRACES:
        case ATTR_POINTS_PER_SCREEN:
        case ATTR_MAX_ENTRY_LENGTH:
        case ATTR_PASSWORD_MASK_CHARACTER:
            return true;
        default:
            return false;
    }
}

// Only numeric and slider controls carry a number of decimals. Every other kind answers
// ATTR_PRECISION with UIE_INVALID_ATTRIBUTE.
bool HasPrecision(Kind kind) {
    return kind == Kind::Numeric || kind == Kind::Slider;
}

// True when setting the attribute to value would change nothing the control holds or shows:
// such a set is skipped, so a loop that sets its colours and dimming on every pass costs
// no widget work. Visibility of a box drawn on top still goes through: showing it again
// raises it above what came since.
bool AlreadySet(const Control& c, int attribute, int value) {
    // A colour or dimming that equals the stored state is skipped. Text and background colours
    // also need their Set flag, so the first set of a colour still marks it as chosen and applies
    // it.
    switch (attribute) {
        case ATTR_DIMMED:
            return c.dimmed == (value != 0);
        case ATTR_VISIBLE:
            return c.visible == (value != 0) && !c.definition.onTop;
        case ATTR_FRAME_COLOR:
            return c.frameColor == value;
        case ATTR_TEXT_COLOR:
            return c.textColorSet && c.textColor == value;
        case ATTR_TEXT_BGCOLOR:
            return c.backColorSet && c.backColor == value;
        default:
            return false;
    }
}

// Validates the value, stores it in the Control, and then brings the widget in line through
// ApplyLook, ApplyGeometry or ApplyPrecision. It returns 0 or a negative code. Graph and strip
// chart attributes are handed to the widget and are refused on any other kind.
int SetInt(Control& c, int attribute, int value) {
    if (AlreadySet(c, attribute, value))
        return 0;
    GraphWidget* graph = GraphOf(&c);
    StripChartWidget* strip = StripOf(&c);
    switch (attribute) {
        case ATTR_DIMMED:
            c.dimmed = value != 0;
            ApplyLook(c);
            return 0;
        case ATTR_VISIBLE:
            c.visible = value != 0;
            ApplyGeometry(c);
            return 0;
        // Positions are clamped into ±kMaxCoordinate instead of being refused, so an out-of-range
        // value places the control at that edge.
        case ATTR_LEFT:
        case ATTR_TOP:
            (attribute == ATTR_LEFT ? c.definition.left : c.definition.top) =
                std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
            ApplyGeometry(c);
            return 0;
        case ATTR_WIDTH:
        case ATTR_HEIGHT:
            // A negative size is refused, and a size above kMaxCoordinate is stored as
            // kMaxCoordinate.
            if (value < 0)
                return UIE_INVALID_INDEX;
            c.definition.sizeToText = false;  // a size the program sets is kept
            (attribute == ATTR_WIDTH ? c.definition.width : c.definition.height) =
                std::min(value, kMaxCoordinate);
            ApplyGeometry(c);
            return 0;
        case ATTR_FRAME_COLOR:
            c.frameColor = value;
            ApplyLook(c);
            return 0;
        case ATTR_ZPLANE_POSITION:
            if (value < 0)
                return UIE_INVALID_INDEX;
            c.zPlane = value;
            // Only position 0 acts at once: the body is raised, and then its caption, so the
            // caption stays above the body. Other positions are only stored.
            if (value == 0) {
                c.body->raise();
                if (c.caption)
                    c.caption->raise();
            }
            return 0;
        case ATTR_TEXT_COLOR:
            c.textColorSet = true;
            c.textColor = value;
            ApplyLook(c);
            return 0;
        case ATTR_TEXT_BGCOLOR:
            c.backColorSet = true;
            c.backColor = value;
            ApplyLook(c);
            return 0;
        case ATTR_TEXT_POINT_SIZE:
            if (value < 1 || value > kMaxPointSize)
                return UIE_INVALID_INDEX;
            c.pointSize = value;
            // ApplyLook puts the new font in place first, and ApplyGeometry then lays the control
            // out with it.
            ApplyLook(c);
            ApplyGeometry(c);
            return 0;
        case ATTR_PRECISION:
            if (!HasPrecision(c.definition.kind))
                return UIE_INVALID_ATTRIBUTE;
            if (value < 0 || value > kMaxPrecision)
                return UIE_INVALID_INDEX;
            c.definition.precision = value;
            ApplyPrecision(c);
            return 0;
        case ATTR_STRIP_CHART_SCROLL:
            if (!strip)
                return UIE_INVALID_ATTRIBUTE;
            strip->SetScrollMode(value);
            return 0;
        case ATTR_REFRESH_GRAPH:
            if (!graph)
                return UIE_INVALID_ATTRIBUTE;
            graph->SetAutoRefresh(value != 0);
            return 0;
        case ATTR_NUM_TRACES:
            // The strip chart checks the trace count and the points per screen itself and returns
            // its own code.
            return strip ? strip->SetTraces(value) : UIE_INVALID_ATTRIBUTE;
        case ATTR_POINTS_PER_SCREEN:
            return strip ? strip->SetPointsPerScreen(value) : UIE_INVALID_ATTRIBUTE;
        case ATTR_MAX_ENTRY_LENGTH:
            // For a text box, the new limit is stored, the current text is cut to fit through
            // FitTextBox, and the result is shown again. A string control goes through ApplyEntry
            // and keeps its current mask.
            if (c.definition.kind == Kind::TextBox) {
                if (value < 0)
                    return UIE_INVALID_INDEX;
                c.definition.maxLength = value;
                c.text = FitTextBox(c, c.text);
                ShowValue(c);
                return 0;
            }
            if (c.definition.kind != Kind::String)
                return UIE_INVALID_ATTRIBUTE;
            if (value < 0)
                return UIE_INVALID_INDEX;
            ApplyEntry(c, value, c.passwordMask);
            return 0;
        case ATTR_PASSWORD_MASK_CHARACTER:
            if (c.definition.kind != Kind::String)
                return UIE_INVALID_ATTRIBUTE;
            // The mask is a single character code up to 0xFFFF. A value of 0 turns masking off in
            // ApplyEntry.
            if (value < 0 || value > 0xFFFF)
                return UIE_INVALID_INDEX;
            ApplyEntry(c, c.definition.maxLength, value);
            return 0;
        default:
            return IsStringAttribute(attribute) ? UIE_TYPE_MISMATCH : UIE_INVALID_ATTRIBUTE;
    }
}

// Reads the stored state. Width and height are the exception: they come from the widget, so a
// label that sizes itself to its text reports the size it actually has.
int GetInt(const Control& c, int attribute, int* value) {
    GraphWidget* graph = GraphOf(&c);
    StripChartWidget* strip = StripOf(&c);
    switch (attribute) {
        case ATTR_DIMMED:
            *value = c.dimmed ? 1 : 0;
            return 0;
        case ATTR_VISIBLE:
            *value = c.visible ? 1 : 0;
            return 0;
        case ATTR_LEFT:
            *value = c.definition.left;
            return 0;
        case ATTR_TOP:
            *value = c.definition.top;
            return 0;
        case ATTR_WIDTH:
            *value = c.body->width();
            return 0;
        case ATTR_HEIGHT:
            *value = c.body->height();
            return 0;
        case ATTR_FRAME_COLOR:
            *value = c.frameColor;
            return 0;
        case ATTR_ZPLANE_POSITION:
            *value = c.zPlane;
            return 0;
        case ATTR_TEXT_COLOR:
            *value = c.textColor;
            return 0;
        case ATTR_TEXT_BGCOLOR:
            *value = c.backColor;
            return 0;
        case ATTR_TEXT_POINT_SIZE:
            *value = c.pointSize;
            return 0;
        case ATTR_PRECISION:
            if (!HasPrecision(c.definition.kind))
                return UIE_INVALID_ATTRIBUTE;
            *value = c.definition.precision;
            return 0;
        case ATTR_STRIP_CHART_SCROLL:
            if (!strip)
                return UIE_INVALID_ATTRIBUTE;
            *value = strip->ScrollMode();
            return 0;
        case ATTR_REFRESH_GRAPH:
            if (!graph)
                return UIE_INVALID_ATTRIBUTE;
            *value = graph->AutoRefresh() ? 1 : 0;
            return 0;
        case ATTR_NUM_TRACES:
            if (!strip)
                return UIE_INVALID_ATTRIBUTE;
            *value = strip->Traces();
            return 0;
        case ATTR_POINTS_PER_SCREEN:
            if (!strip)
                return UIE_INVALID_ATTRIBUTE;
            *value = strip->PointsPerScreen();
            return 0;
        case ATTR_MAX_ENTRY_LENGTH:
            if (c.definition.kind != Kind::String && c.definition.kind != Kind::TextBox)
                return UIE_INVALID_ATTRIBUTE;
            *value = c.definition.maxLength;
            return 0;
        case ATTR_PASSWORD_MASK_CHARACTER:
            if (c.definition.kind != Kind::String)
                return UIE_INVALID_ATTRIBUTE;
            *value = c.passwordMask;
            return 0;
        default:
            return IsStringAttribute(attribute) ? UIE_TYPE_MISMATCH : UIE_INVALID_ATTRIBUTE;
    }
}

}  // namespace

}  // namespace mirx::ui

using namespace mirx::ui;

// Looks up the control first, so an unknown panel or control is reported before the attribute is
// checked.
int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    return SetInt(*c, attribute, value);
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    if (!IsIntAttribute(attribute)) {
        return IsStringAttribute(attribute) ? UIE_TYPE_MISMATCH : UIE_INVALID_ATTRIBUTE;
    }
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return UIE_INVALID_INDEX;
    return SetInt(*c, attribute, static_cast<int>(std::lround(value)));
}

// A null value is treated as an empty string, so it clears the font name or the tooltip.
int SetCtrlAttribute(int panel, int control, int attribute, const char* value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    const std::string text = value ? value : "";
    switch (attribute) {
        case ATTR_TEXT_FONT:
            c->fontName = text;
            ApplyLook(*c);
            ApplyGeometry(*c);
            return 0;
        case ATTR_TOOLTIP_TEXT:
            // ApplyLook hands the stored tooltip to the widget.
            c->tooltip = text;
            ApplyLook(*c);
            return 0;
        default:
            return IsIntAttribute(attribute) ? UIE_TYPE_MISMATCH : UIE_INVALID_ATTRIBUTE;
    }
}

// The control is looked up before the output pointer is checked, so a bad panel or control is
// reported even when value is null.
int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    if (!value)
        return UIE_INVALID_INDEX;
    return GetInt(*c, attribute, value);
}

// Reads the integer value and widens it to double. *value is left untouched when the read fails.
int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
    int v = 0;
    if (!value)
        return UIE_INVALID_INDEX;
    const int r = GetCtrlAttribute(panel, control, attribute, &v);
    if (r >= 0)
        *value = v;
    return r;
}

// Only the font name and the tooltip are text attributes. An integer attribute gives
// UIE_TYPE_MISMATCH.
int GetCtrlAttribute(int panel, int control, int attribute, std::string* value) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    if (!value)
        return UIE_INVALID_INDEX;
    switch (attribute) {
        case ATTR_TEXT_FONT:
            *value = c->fontName;
            return 0;
        case ATTR_TOOLTIP_TEXT:
            *value = c->tooltip;
            return 0;
        default:
            return IsIntAttribute(attribute) ? UIE_TYPE_MISMATCH : UIE_INVALID_ATTRIBUTE;
    }
}

// The rectangle is the body widget's geometry within its parent, which BuildControl makes the
// panel widget. The caption is not included, and any null output pointer is skipped.
int GetCtrlBoundingRect(int panel, int control, int* top, int* left, int* height, int* width) {
    Control* c = nullptr;
    if (int r = Lookup(panel, control, &c); r < 0)
        return r;
    const QRect g = c->body->geometry();
    if (top)
        *top = g.y();
    if (left)
        *left = g.x();
    if (height)
        *height = g.height();
    if (width)
        *width = g.width();
    return 0;
}
