// Start-up and shutdown of the scope program.
#pragma once

#include "scope/link/app_calls.h"  // InitPanelAttributes

// The program's entry: loads the panels, sets the start values, opens the port, runs the event
// loop. 0 after a normal end, -1 when the run time or a panel cannot be loaded.
int WinMain(int argc, char* argv[]);

// WinMain in its parts, for running the program in-process: everything up to the event loop
// (0, or -1 as WinMain), and closing the port and discarding the panels after it.
int StartScope(int argc, char* argv[]);
void EndScope();

// A text-message control on the main panel; returns its control ID.
int ShowInfoText(int backColor, int textColor, const char* text, int left, int top, int pointSize);

// The title labels; returns the version label's control ID.
int ShowLogo(int style);
