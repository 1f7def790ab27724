// What the controls hold and what popups were shown: for tests, which assert on this instead of
// pixels, and drive popups without a person.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace ui_inspect {

struct PlotRecord {
    int handle;
    enum Kind { XY, POINT, RECTANGLE } kind;
    std::vector<double> x;  // XY: every point; POINT: one; RECTANGLE: x1, x2
    std::vector<double> y;  // likewise; RECTANGLE: y1, y2
    int plotStyle;
    int pointStyle;
    int lineStyle;
    int color;
    int fillColor;
};

struct AxisRange {
    int mode;
    double min;
    double max;
};

// Plots a graph holds now, oldest first (what RefreshGraph would draw).
std::vector<PlotRecord> Plots(int panel, int control);
// Plots currently drawn on screen (differs from Plots while refresh attribute 1147 is 0 and no
// RefreshGraph has come).
std::vector<PlotRecord> DrawnPlots(int panel, int control);
AxisRange Axis(int panel, int control, int axis);
bool Cursor(int panel, int control, int cursor, double* x, double* y);

// Strip chart: the points of trace (from 1), oldest first, as many as it keeps.
std::vector<double> StripTrace(int panel, int control, int trace);

// The widget of a control or panel (null when unknown), for real mouse and key input in tests.
QWidget* ControlWidget(int panel, int control);
QWidget* PanelWidget(int panel);

// Panels installed as modal popups (InstallPopup), the first installed first; the last one is
// the only panel that takes input.
std::vector<int> InstalledPopups();
// True while the panel's window is modal for the application.
bool PanelIsModal(int panel);

// Popups: scripted answers are used in order, each by the next popup shown; with none queued a
// real dialog opens (or, offscreen under test, the popup answers "no" / cancel at once).
struct PopupAnswer {
    int result;        // ConfirmPopup / FileSelectPopup result
    std::string path;  // FileSelectPopup path
};
void QueuePopupAnswer(const PopupAnswer& answer);
void ClearPopupAnswers();

struct PopupShown {
    std::string kind;  // "message", "confirm", "file"
    std::string title;
    std::string text;
    std::string button{};  // file popups: the label of the dialog's accept button
};
const std::vector<PopupShown>& PopupsShown();
void ClearPopupsShown();
// Offscreen, popups without a scripted answer open their real dialog while this is on, for tests
// that look at the dialog itself and close it.
void OpenDialogsOffscreen(bool open);

// The longest an idle ProcessSystemEvents sleeps (0 or less: the usual bound); returns the bound
// it replaces. A test that lengthens it shows that what ends a wait is the event itself.
double SetIdleWait(double seconds);

// Runs the callback the resource file bound to a control (or a panel) with the event, on the path
// the user's input takes from the control's widget; false, and nothing runs, when the control or
// panel is unknown or has no callback.
bool RaiseControlEvent(int panel, int control, int event, int data1 = 0, int data2 = 0);
bool RaisePanelEvent(int panel, int event, int data1 = 0, int data2 = 0);

}  // namespace ui_inspect
