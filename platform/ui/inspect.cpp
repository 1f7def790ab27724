// What tests read back instead of pixels.
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/graph_widget.h"
#include "platform/ui/panel_widget.h"
#include "platform/ui/registry.h"
#include "platform/ui/strip_chart_widget.h"
#include "platform/ui/ui_inspect.h"

namespace ui_inspect {

using namespace mirx::ui;

std::vector<PlotRecord> Plots(int panel, int control) {
    // No graph found gives an empty list, the same as a graph with no plots.
    GraphWidget* g = GraphOf(FindControl(panel, control));
    return g ? g->Plots() : std::vector<PlotRecord>{};
}

std::vector<PlotRecord> DrawnPlots(int panel, int control) {
    GraphWidget* g = GraphOf(FindControl(panel, control));
    // While refresh is off, this lags Plots. Comparing the two shows whether a refresh has drawn
    // the latest changes.
    return g ? g->DrawnPlots() : std::vector<PlotRecord>{};
}

AxisRange Axis(int panel, int control, int axis) {
    Control* c = FindControl(panel, control);
    // A graph reports the range in effect, autoscaled from its held plots. A strip chart reports
    // its stored setting. Anything else reports mode -1.
    if (GraphWidget* g = GraphOf(c))
        return g->Axis(axis);
    if (StripChartWidget* s = StripOf(c)) {
        const AxisSetting a = s->Axis(axis);
        return {a.mode, a.min, a.max};
    }
    return {-1, 0, 0};
}

bool Cursor(int panel, int control, int cursor, double* x, double* y) {
    GraphWidget* g = GraphOf(FindControl(panel, control));
    // False both when no graph is found and when the cursor number is out of range.
    return g && g->Cursor(cursor, x, y);
}

std::vector<double> StripTrace(int panel, int control, int trace) {
    StripChartWidget* s = StripOf(FindControl(panel, control));
    return s ? s->Trace(trace) : std::vector<double>{};
}

// Whoever looks at a widget itself sees what the control holds, not a frame behind it.
QWidget* ControlWidget(int panel, int control) {
    Control* c = FindControl(panel, control);
    if (!c)
        return nullptr;
    // Puts any change still waiting for its frame in place before the widget is handed out.
    ShowWaiting(*c);
    return c->body.data();
}

QWidget* PanelWidget(int panel) {
    Panel* p = FindPanel(panel);
    if (!p)
        return nullptr;
    // Every control of the panel is brought up to date, since a test may read any child widget.
    for (auto& entry : p->controls)
        ShowWaiting(*entry.second);
    return p->widget.data();
}

std::vector<int> InstalledPopups() {
    return PopupStack();
}

bool PanelIsModal(int panel) {
    Panel* p = FindPanel(panel);
    // A panel without a widget counts as not modal.
    return p && p->widget && p->widget->windowModality() != Qt::NonModal;
}

bool RaiseControlEvent(int panel, int control, int event, int data1, int data2) {
    Control* c = FindControl(panel, control);
    // Unlike the event call itself, which ignores unknown targets silently, this tells the test
    // whether a callback existed to receive the event.
    if (!c || !c->callback)
        return false;
    // The namespace must be spelled out: unqualified lookup would find this function first and
    // recurse.
    mirx::ui::RaiseControlEvent(panel, control, event, data1, data2);
    return true;
}

bool RaisePanelEvent(int panel, int event, int data1, int data2) {
    Panel* p = FindPanel(panel);
    if (!p || !p->callback)
        return false;
    mirx::ui::RaisePanelEvent(panel, event, data1, data2);
    return true;
}

}  // namespace ui_inspect
