// What the serial layer tells the user interface about the line's timing: when a request was
// last written, and how long the line takes to carry it. While a request is on its way no answer
// can come, so the display draws then. Used from the user-interface thread only.
#pragma once

namespace line_activity {

struct Write {
    double at = 0;       // Timer() seconds; meaningless while none was written
    double carried = 0;  // seconds the line needs for the bytes
    bool any = false;
};

// Called by the serial layer after bytes went out on a line.
void NoteWrite(double carriedSeconds);
Write LastWrite();

// Runs after every NoteWrite; null for none.
using WriteListener = void (*)();
void SetWriteListener(WriteListener listener);

// A drawing the user interface holds for a moment just after a request. A loop that waits on the
// line without processing events (for the request to go out, for its answer) would otherwise
// draw only after the answer, on the way to the next request; the waits that process no events
// (Delay, the serial layer's sleep on a port) run it when it falls due instead. It runs once, on
// the thread that held it, and replaces any drawing held before.
using HeldDraw = void (*)();
void HoldDraw(double due, HeldDraw draw);
void DropHeldDraw();
// When the held drawing falls due (Timer() seconds); infinity while none is held on this thread.
double HeldDrawDue();
// Runs the held drawing if it is due.
void RunHeldDrawIfDue();

}  // namespace line_activity
