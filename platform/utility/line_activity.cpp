/*
 * Records when the last line write happened and calls one listener after each write. It also keeps
 * a single deferred drawing with its due time, seen only by the thread that held it, which runs
 * once when due. All of this state is plain file-level data.
 */
#include "platform/utility/line_activity.h"

#include <limits>
#include <thread>

#include "platform/utility/utility.h"

namespace line_activity {

namespace {

Write last;
WriteListener listener = nullptr;

struct Held {
    double due = 0;
    HeldDraw draw = nullptr;
    std::thread::id thread;
};
Held held;

}  // namespace

void NoteWrite(double carriedSeconds) {
    // A negative or NaN carried time is stored as 0, since the test is false for both.
    last = {Timer(), carriedSeconds > 0 ? carriedSeconds : 0, true};
    if (listener)
        listener();
}

Write LastWrite() {
    return last;
}

void SetWriteListener(WriteListener l) {
    listener = l;
}

void HoldDraw(double due, HeldDraw draw) {
    held = {due, draw, std::this_thread::get_id()};
}

void DropHeldDraw() {
    held.draw = nullptr;
}

double HeldDrawDue() {
    // On any other thread the due time is infinite, so a Delay there never waits for this drawing
    // or runs it.
    if (!held.draw || held.thread != std::this_thread::get_id())
        return std::numeric_limits<double>::infinity();
    return held.due;
}

void RunHeldDrawIfDue() {
    if (HeldDrawDue() > Timer())
        return;
    const HeldDraw draw = held.draw;
    held.draw = nullptr;  // once, even when the drawing holds another
    draw();
}

}  // namespace line_activity
