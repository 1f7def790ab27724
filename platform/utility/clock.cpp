#include <time.h>

#include <cerrno>
#include <cmath>

#include "platform/utility/utility.h"

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
// Longest single Delay honoured; beyond it time_t arithmetic could overflow.
constexpr double kLongestDelaySeconds = 1e9;

}  // namespace

double Timer() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) +
           static_cast<double>(now.tv_nsec) / kNanosecondsPerSecond;
}

void Delay(double seconds) {
    if (!(seconds > 0.0))
        return;  // also catches NaN
    if (seconds > kLongestDelaySeconds)
        seconds = kLongestDelaySeconds;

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
