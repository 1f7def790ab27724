// The plot calls of graphs and strip charts.
#include <cstdint>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/graph_widget.h"
#include "platform/ui/registry.h"
#include "platform/ui/strip_chart_widget.h"

namespace mirx::ui {

namespace {

using ui_inspect::PlotRecord;

// More points than any plot of the programs by far; a larger count is a fault of the caller.
constexpr int kMaxPoints = 10000000;

// Element i of an array of the given data type, as a double.
bool ReadElement(const void* array, int type, std::size_t i, double* out) {
    // Picks the C element type from the data-type code and indexes in elements of that type, not
    // bytes: for VAL_FLOAT, i = 3 reads the four bytes at offset 12. An unknown code returns false
    // and leaves *out as it was.
    switch (type) {
        case VAL_DOUBLE:
            *out = static_cast<const double*>(array)[i];
            return true;
        case VAL_FLOAT:
            *out = static_cast<const float*>(array)[i];
            return true;
        case VAL_INTEGER:
            *out = static_cast<const int*>(array)[i];
            return true;
        case VAL_UNSIGNED_SHORT_INTEGER:
            *out = static_cast<const std::uint16_t*>(array)[i];
            return true;
        default:
            return false;
    }
}

// Accepts exactly the four codes ReadElement can read, so the plot calls test the type here before
// any element is read.
bool KnownType(int type) {
    return type == VAL_DOUBLE || type == VAL_FLOAT || type == VAL_INTEGER ||
           type == VAL_UNSIGNED_SHORT_INTEGER;
}

// count elements from start, every (skip + 1)-th.
std::vector<double> ReadArray(const void* array, int type, int count, int start, int skip) {
    // The result always holds count values, zero-initialised, one slot per point asked for.
    std::vector<double> values(static_cast<std::size_t>(count));
    // skip counts the elements passed over between two taken ones: start 1, skip 2 and count 3
    // read elements 1, 4 and 7.
    const std::size_t stride = static_cast<std::size_t>(skip) + 1;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Element k lies at start + k * stride in the caller's array, which must be long enough to
        // hold the last of them.
        ReadElement(array, type, static_cast<std::size_t>(start) + k * stride, &values[k]);
    }
    return values;
}

// The drawing widget of a control; UIE_TYPE_MISMATCH when widgetOf finds none of its kind.
template <class Widget>
int LookupWidget(int panel, int control, Widget* (*widgetOf)(const Control*), Widget** out) {
    // The checks run panel, then control, then widget kind, so each failure has its own code and
    // the most basic one is reported first.
    if (!FindPanel(panel))
        return UIE_INVALID_PANEL;
    Control* c = FindControl(panel, control);
    // A control whose body widget is gone counts as an invalid control, not a kind mismatch.
    if (!c || !c->body)
        return UIE_INVALID_CONTROL;
    *out = widgetOf(c);
    // widgetOf gives null for a control of another kind, which the caller sees as
    // UIE_TYPE_MISMATCH.
    return *out ? 0 : UIE_TYPE_MISMATCH;
}

int LookupGraph(int panel, int control, GraphWidget** out) {
    return LookupWidget(panel, control, GraphOf, out);
}

int LookupStrip(int panel, int control, StripChartWidget** out) {
    return LookupWidget(panel, control, StripOf, out);
}

// Starts from a value-initialised record and sets only the kind, the colour and a transparent
// fill, so only PlotRectangle ends up with a visible fill.
PlotRecord Record(PlotRecord::Kind kind, int color) {
    PlotRecord r{};
    r.kind = kind;
    r.color = color;
    r.fillColor = VAL_TRANSPARENT;
    return r;
}

}  // namespace

}  // namespace mirx::ui

using namespace mirx::ui;

int PlotXY(int panel, int control, const void* xArray, const void* yArray, int numberOfPoints,
           int xDataType, int yDataType, int plotStyle, int pointStyle, int lineStyle,
           int /*pointFrequency*/, int color) {
    GraphWidget* g = nullptr;
    // Lookup codes are negative and are passed back unchanged.
    if (int r = LookupGraph(panel, control, &g); r < 0)
        return r;
    // The data types are checked before the pointers and the count, so an unknown type wins over a
    // bad count.
    if (!KnownType(xDataType) || !KnownType(yDataType))
        return UIE_TYPE_MISMATCH;
    // The count must be between 1 and kMaxPoints, and both arrays must be given.
    if (!xArray || !yArray || numberOfPoints < 1 || numberOfPoints > kMaxPoints)
        return UIE_INVALID_INDEX;
    PlotRecord r = Record(PlotRecord::XY, color);
    // Both arrays are read from element 0 with no skip, so x[k] and y[k] form point k.
    r.x = ReadArray(xArray, xDataType, numberOfPoints, 0, 0);
    r.y = ReadArray(yArray, yDataType, numberOfPoints, 0, 0);
    r.plotStyle = plotStyle;
    r.pointStyle = pointStyle;
    r.lineStyle = lineStyle;
    // The record is moved into the graph, and whatever AddPlot returns goes back to the caller.
    return g->AddPlot(std::move(r));
}

int PlotPoint(int panel, int control, double x, double y, int pointStyle, int color) {
    GraphWidget* g = nullptr;
    if (int r = LookupGraph(panel, control, &g); r < 0)
        return r;
    PlotRecord r = Record(PlotRecord::POINT, color);
    // A point is stored as one-element x and y lists.
    r.x = {x};
    r.y = {y};
    r.pointStyle = pointStyle;
    return g->AddPlot(std::move(r));
}

int PlotRectangle(int panel, int control, double x1, double y1, double x2, double y2, int color,
                  int fillColor) {
    GraphWidget* g = nullptr;
    if (int r = LookupGraph(panel, control, &g); r < 0)
        return r;
    PlotRecord r = Record(PlotRecord::RECTANGLE, color);
    // The two corners are kept as x = {x1, x2} and y = {y1, y2}, in the order given.
    r.x = {x1, x2};
    r.y = {y1, y2};
    r.fillColor = fillColor;
    return g->AddPlot(std::move(r));
}

int DeleteGraphPlot(int panel, int control, int plotHandle, int refresh) {
    GraphWidget* g = nullptr;
    if (int r = LookupGraph(panel, control, &g); r < 0)
        return r;
    return g->DeletePlot(plotHandle, refresh);
}

int RefreshGraph(int panel, int control) {
    GraphWidget* g = nullptr;
    if (int r = LookupGraph(panel, control, &g); r < 0)
        return r;
    g->Refresh();
    return 0;
}

int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max) {
    GraphWidget* g = nullptr;
    // The graph is tried first and any failure there falls through to the strip chart lookup. Its
    // code is the one returned, so a control of neither kind gives UIE_TYPE_MISMATCH.
    if (LookupGraph(panel, control, &g) == 0)
        return g->SetAxis(axis, mode, min, max);
    StripChartWidget* s = nullptr;
    if (int r = LookupStrip(panel, control, &s); r < 0)
        return r;
    return s->SetAxis(axis, mode, min, max);
}

int SetGraphCursor(int panel, int control, int cursor, double x, double y) {
    GraphWidget* g = nullptr;
    if (int r = LookupGraph(panel, control, &g); r < 0)
        return r;
    return g->SetCursor(cursor, x, y);
}

int GetGraphCursor(int panel, int control, int cursor, double* x, double* y) {
    GraphWidget* g = nullptr;
    if (int r = LookupGraph(panel, control, &g); r < 0)
        return r;
    // The widget reports an unknown cursor as false, which maps to UIE_INVALID_INDEX.
    return g->Cursor(cursor, x, y) ? 0 : UIE_INVALID_INDEX;
}

int PlotStripChart(int panel, int control, const void* yArray, int numberOfPoints,
                   int startingIndex, int skipCount, int dataType) {
    StripChartWidget* s = nullptr;
    if (int r = LookupStrip(panel, control, &s); r < 0)
        return r;
    if (!KnownType(dataType))
        return UIE_TYPE_MISMATCH;
    // Negative counts, starts and skips are refused, but zero points are allowed.
    if (numberOfPoints < 0 || numberOfPoints > kMaxPoints || startingIndex < 0 || skipCount < 0)
        return UIE_INVALID_INDEX;
    // Zero points return before the null check, so a call with no points and no array succeeds and
    // appends nothing.
    if (numberOfPoints == 0)
        return 0;
    if (!yArray)
        return UIE_INVALID_INDEX;
    // The values read from startingIndex, every (skipCount + 1)-th, are appended after what the
    // chart already holds.
    s->Append(ReadArray(yArray, dataType, numberOfPoints, startingIndex, skipCount));
    return 0;
}

int ClearStripChart(int panel, int control) {
    StripChartWidget* s = nullptr;
    if (int r = LookupStrip(panel, control, &s); r < 0)
        return r;
    s->Clear();
    return 0;
}

int SetTraceAttribute(int panel, int control, int trace, int attribute, int value) {
    StripChartWidget* s = nullptr;
    if (int r = LookupStrip(panel, control, &s); r < 0)
        return r;
    // Trace colour is the only attribute these two calls accept.
    if (attribute != ATTR_TRACE_COLOR)
        return UIE_INVALID_ATTRIBUTE;
    return s->SetTraceColor(trace, value);
}

int GetTraceAttribute(int panel, int control, int trace, int attribute, int* value) {
    StripChartWidget* s = nullptr;
    if (int r = LookupStrip(panel, control, &s); r < 0)
        return r;
    if (attribute != ATTR_TRACE_COLOR)
        return UIE_INVALID_ATTRIBUTE;
    // A null output pointer is checked only after the attribute, so an unknown attribute is
    // reported first.
    if (!value)
        return UIE_INVALID_INDEX;
    return s->TraceColor(trace, value);
}
