#include <time.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>

#include "platform/utility/line_activity.h"
#include "platform/utility/utility.h"

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
// Longest single Delay honoured; beyond it time_t arithmetic could overflow.
constexpr double kLongestDelaySeconds = 1e9;

std::atomic<int64_t> advancedNs{0};
std::atomic<DelayHookForTesting> delayHook{nullptr};

double Monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) +
           static_cast<double>(now.tv_nsec) / kNanosecondsPerSecond;
}

}  // namespace

double Timer() {
    return Monotonic() +
           static_cast<double>(advancedNs.load(std::memory_order_relaxed)) / kNanosecondsPerSecond;
}

namespace {

void Sleep(double seconds) {
    if (!(seconds > 0.0))
        return;
    if (seconds > kLongestDelaySeconds)
        seconds = kLongestDelaySeconds;
    if (DelayHookForTesting hook = delayHook.load()) {
        const double end = Timer() + seconds;
        hook(seconds);
        seconds = end - Timer();
        if (!(seconds > 0.0))
            return;
    }

    // An absolute end time, so that a signal interrupting the sleep does not stretch it.
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double whole = std::floor(seconds);
    end.tv_sec += static_cast<time_t>(whole);
    end.tv_nsec += static_cast<long>((seconds - whole) * kNanosecondsPerSecond);
    if (end.tv_nsec >= static_cast<long>(kNanosecondsPerSecond)) {
        end.tv_sec += 1;
        end.tv_nsec -= static_cast<long>(kNanosecondsPerSecond);
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}

}  // namespace

void Delay(double seconds) {
    if (!(seconds > 0.0))
        return;  // also catches NaN
    // A drawing held for this moment runs in it: the sleep processes no events.
    const double end = Timer() + seconds;
    const double due = line_activity::HeldDrawDue();
    if (due < end) {
        Sleep(due - Timer());
        line_activity::RunHeldDrawIfDue();
        seconds = end - Timer();
        if (!(seconds > 0.0))
            return;
    }
    Sleep(seconds);
}

void AdvanceTimerForTesting(double seconds) {
    if (seconds > 0.0)
        advancedNs += static_cast<int64_t>(seconds * kNanosecondsPerSecond);
}

void SetDelayHookForTesting(DelayHookForTesting hook) {
    delayHook = hook;
}
