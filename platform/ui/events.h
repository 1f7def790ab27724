// Turning toolkit input into the events the programs' callbacks receive. Private to platform/ui.
#pragma once

class QKeyEvent;
class QWidget;

namespace mirx::ui {

// Run the control's or panel's callback, if it has one, as a callback of the event loop
// (counted for QuitUserInterface). Unknown panels and controls are ignored: a callback may
// have discarded them.
void RaiseControlEvent(int panel, int control, int event, int data1, int data2);
void RaisePanelEvent(int panel, int event, int data1, int data2);

// Reports mouse and key input on w and every widget inside it as events of the control.
void WatchControlWidget(QWidget* w, int panel, int control);

// What the user did to a control's value, reported by its widget's signals. Each stores the
// value in the control's data type and raises value changed and, where it is one, commit.
void UserSetNumber(int panel, int control, double value, bool commit);
void UserSetText(int panel, int control, const char* text, bool commit);
void UserSetCell(int panel, int control, int row, int column, double value);
void UserCommit(int panel, int control);

// Shift, Control, Alt and the lock keys pressed on their own raise no key press.
bool IsModifierKey(int key);
// eventData1 and eventData2 of EVENT_KEYPRESS.
int KeyCode(const QKeyEvent& event);
int KeyModifiers(const QKeyEvent& event);

}  // namespace mirx::ui
