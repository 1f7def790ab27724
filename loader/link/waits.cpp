#include "loader/link/waits.h"

#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"

namespace {

// A wait without events sleeps this long between looks when the port cannot be slept on
// (closed, or its line lost); and it waits this much past the limit so that it ends beyond it.
constexpr double kLookSeconds = 0.002;

bool Ends(const InQWait& w, int n) {
    return n >= w.bytes || (w.endsOnPortError && n < 0);
}

}  // namespace

int WaitForInQ(const InQWait& w) {
    const double t0 = Timer();
    int n = GetInQLen(comPort);
    for (;;) {
        if (Ends(w, n))
            return n;
        const double elapsed = Timer() - t0;
        if (elapsed > w.limit)
            return n;
        if (w.events) {
            ProcessSystemEvents();
        } else if (ComWaitInput(comPort, w.limit - elapsed + kLookSeconds) < 0) {
            Delay(kLookSeconds);
        }
        n = GetInQLen(comPort);
    }
}

void PauseFixed(double seconds) {
    const double t0 = Timer();
    for (double elapsed = 0.0; elapsed < seconds; elapsed = Timer() - t0)
        Delay(seconds - elapsed);
}

// Sleeps between looks in ProcessSystemEvents, which waits a moment when nothing is pending.
void PauseProcessingEvents(double seconds) {
    const double t0 = Timer();
    while (Timer() - t0 < seconds)
        ProcessSystemEvents();
}
