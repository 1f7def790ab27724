// Moving bytes between the descriptor, the input queue and the caller, within time limits.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/rs232/com_port.h"
#include "platform/utility/line_activity.h"
#include "platform/utility/utility.h"

namespace rs232 {

namespace {

constexpr size_t kReadChunkBytes = 1024;
constexpr short kLineGone = POLLERR | POLLHUP | POLLNVAL;
// Longest single poll, so that a huge time limit cannot overflow the milliseconds.
constexpr double kLongestPollSeconds = 1.0;

enum class Wait { kReady, kTimedOut, kLineGone };

// Sleeps in poll until the descriptor offers `events` or the deadline passes.
Wait WaitFor(const ComPort& port, short events, double deadline) {
    for (;;) {
        const double left = deadline - Timer();
        if (left <= 0.0)
            return Wait::kTimedOut;
        // Rounded up: a zero-millisecond poll just before the deadline would spin.
        const int ms = static_cast<int>(std::ceil(std::min(left, kLongestPollSeconds) * 1000.0));
        pollfd pfd{port.fd, events, 0};
        const int r = poll(&pfd, 1, ms);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return Wait::kLineGone;
        if (r == 0)
            continue;
        if (pfd.revents & events)
            return Wait::kReady;
        if (pfd.revents & kLineGone)
            return Wait::kLineGone;
    }
}

}  // namespace

void LoseLine(ComPort& port) {
    port.lineLost = true;
    UpdateNotifier(port);
}

void FillQueue(ComPort& port) {
    if (port.lineLost)
        return;
    const uint64_t before = port.input.totalIn();
    char chunk[kReadChunkBytes];
    // When the queue is full the rest stays with the driver, which holds it (and with XON/XOFF
    // stops the peer) until there is room again.
    while (!port.input.full()) {
        const size_t want = std::min(port.input.space(), sizeof chunk);
        const ssize_t n = read(port.fd, chunk, want);
        if (n > 0) {
            port.input.Put(chunk, static_cast<size_t>(n));
            if (static_cast<size_t>(n) < want)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of file or EIO: a pseudo-terminal whose master closed, a device unplugged.
        LoseLine(port);
        break;
    }
    if (port.input.totalIn() != before)
        QueueGrew(port);
}

void AwaitInput(ComPort& port, double seconds) {
    FillQueue(port);
    // A full queue leaves the rest with the driver: the descriptor stays readable and a poll
    // would return at once, over and over.
    if (port.lineLost || port.input.full())
        return;
    const double end = Timer() + seconds;
    // A drawing held for a moment of this wait runs then, if nothing came before it: the wait
    // processes no events.
    const double due = line_activity::HeldDrawDue();
    Wait w = WaitFor(port, POLLIN, due < end ? due : end);
    if (w == Wait::kTimedOut && due < end) {
        line_activity::RunHeldDrawIfDue();
        w = WaitFor(port, POLLIN, end);
    }
    if (w == Wait::kLineGone)
        LoseLine(port);
    else if (w == Wait::kReady)
        FillQueue(port);
}

int ReadBytes(ComPort& port, char* buffer, int count, int terminator) {
    const double deadline = Timer() + port.timeLimit;
    int stored = 0;
    for (;;) {
        // What is queued already answers a plain read that it covers: the driver's bytes stay
        // behind it in order, and a look at the driver would only cost a call into the system.
        if (terminator >= 0 || port.input.size() < static_cast<size_t>(count - stored))
            FillQueue(port);
        const uint64_t takenBefore = port.input.totalOut();
        bool terminated = false;
        if (terminator < 0) {
            stored += static_cast<int>(
                port.input.Take(buffer + stored, static_cast<size_t>(count - stored)));
        } else {
            while (stored < count && !port.input.empty()) {
                const char c = port.input.TakeByte();
                if (static_cast<unsigned char>(c) == terminator) {
                    terminated = true;
                    break;
                }
                buffer[stored++] = c;
            }
        }
        if (port.input.totalOut() != takenBefore)
            QueueShrank(port);
        if (terminated || stored == count)
            return stored;

        // The queue is empty here: everything waiting has been taken.
        if (port.lineLost)
            return stored > 0 ? stored : kComErrUnknownIO;
        const Wait w = WaitFor(port, POLLIN, deadline);
        if (w == Wait::kTimedOut)
            return stored;
        if (w == Wait::kLineGone)
            LoseLine(port);
    }
}

int WriteBytes(ComPort& port, const char* buffer, int count) {
    if (port.lineLost)
        return kComErrUnknownIO;
    const double deadline = Timer() + port.timeLimit;
    int written = 0;
    while (written < count) {
        const ssize_t n = write(port.fd, buffer + written, static_cast<size_t>(count - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The driver's buffer is full, or the peer sent XOFF.
            const Wait w = WaitFor(port, POLLOUT, deadline);
            if (w == Wait::kReady)
                continue;
            if (w == Wait::kTimedOut)
                return written > 0 ? written : kComErrTimeout;
        }
        LoseLine(port);
        return written > 0 ? written : kComErrUnknownIO;
    }
    line_activity::NoteWrite(written * port.byteSeconds);
    return written;
}

}  // namespace rs232
