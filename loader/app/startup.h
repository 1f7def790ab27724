// Start-up and exit of the loader.
#pragma once

// The line the status box starts with, and shows again after it was cleared.
inline constexpr const char* kUpdateAdvice =
    "It is STRONGLY recommended to UPDATE the FIRMWARE according to the MANUAL!\n";

// The program's entry: loads the four panels, sets the start values, connects, runs the event
// loop until the main panel is closed. 0 after a normal end, -1 when the run time or a panel
// cannot be loaded (then before any panel shows).
int WinMain(int argc, char* argv[]);

// WinMain in its parts, for running the program in-process: everything up to the event loop
// (0, or -1 as WinMain), and closing the port and discarding the panels after it.
int StartLoader(int argc, char* argv[]);
void EndLoader();

// Start values, password field, settings, panels shown, page table, connect.
void InitApplication();
