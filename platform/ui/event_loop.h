// Counting running callbacks, so that QuitUserInterface from a nested callback ends the event
// loop only once every callback has returned; the stop signals that close the panels. Private to
// platform/ui.
#pragma once

namespace mirx::ui {

class CallbackScope {
  public:
    CallbackScope();
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};

// Callbacks of panels and controls running now (nested ones included).
int CallbackDepth();

// SIGINT and SIGTERM, where they are at their default, from now on raise the close event of
// every top-level panel that has a callback (once the event loop or ProcessSystemEvents runs).
void WatchStopSignals();
// From the delivery of a stop signal's close until the event loop has ended: every popup then
// answers at once as cancelled, without being shown.
bool StopRequested();
// The event loop has ended: a later signal is a new request to close.
void StopSignalsLoopEnded();

}  // namespace mirx::ui
