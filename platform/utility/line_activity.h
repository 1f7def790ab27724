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

}  // namespace line_activity
