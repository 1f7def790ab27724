// Counting running callbacks, so that QuitUserInterface from a nested callback ends the event
// loop only once every callback has returned. Private to platform/ui.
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

}  // namespace mirx::ui
