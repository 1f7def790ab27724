// Drives a program's panels in-process: waits that run the event loop, real mouse and key input
// on the widgets of controls and panels, and readers of control values and attributes. Shared by
// the test suites of both programs.
#pragma once

#include <functional>
#include <string>

namespace mirx_test {

// Runs events until pred() holds or timeout seconds passed; returns pred().
bool WaitUntil(const std::function<bool()>& pred, double timeout);
// Runs events for the given time.
void RunEventsFor(double seconds);

// The timers of After and When that are still pending when a test ends are stopped then; popup
// answers the test queued and a quit it requested outside the event loop are cleared, so none
// reaches the next test.

// Runs f from the event loop after delay seconds, e.g. a click while a loop runs.
void After(double delay, std::function<void()> f);
// Runs f from the event loop as soon as pred() holds, e.g. STOP once a loop has sent enough
// requests; after limit seconds it runs f all the same, and the test's checks then fail.
inline constexpr double kConditionLimit = 30.0;
void When(std::function<bool()> pred, std::function<void()> f, double limit = kConditionLimit);
// As When, pred() looked at every lookMs milliseconds; 0 looks at every pass of event processing.
void WhenLooking(std::function<bool()> pred, std::function<void()> f, double limit, int lookMs);

// Real input on a control's widget.
void LeftClick(int panel, int control);
// The halves of a left click, for a press held while something else happens.
void LeftPress(int panel, int control);
void LeftRelease(int panel, int control);
// A left click on a check box's own box, where a person clicks it: the middle of a check box wider
// than its label lies outside the part that toggles it.
void ClickCheckBox(int panel, int control);
void RightClick(int panel, int control);
void KeyPress(int panel, int control, int qtKey);
void TypeText(int panel, int control, const std::string& text);
// An event on a control, or on a panel, through the callback the resource file binds to it, as
// the control's widget raises it: for events a test cannot make with real input, or makes
// after writing a value as the program would. A control or panel without a callback fails the
// test.
void RaiseEvent(int panel, int control, int event, int data1 = 0, int data2 = 0);
void RaisePanelEvent(int panel, int event, int data1 = 0, int data2 = 0);
// A double click with the right button on the panel's own background (no control there).
void RightDoubleClickPanel(int panel);
// Asks the panel's window to close, as its close button would.
void ClosePanelWindow(int panel);

std::string CtrlString(int panel, int control);
int CtrlInt(int panel, int control);
double CtrlDouble(int panel, int control);
int Attr(int panel, int control, int attribute);
int PanelAttr(int panel, int attribute);
bool PanelVisible(int panel);

}  // namespace mirx_test
