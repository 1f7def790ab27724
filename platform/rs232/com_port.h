// An open port: its descriptor, its input queue, its time limit and its receive callback.
// Every operation runs in the thread of the Qt event loop; nothing here is locked.
#pragma once

#include <sys/types.h>

#include <QPointer>
#include <QSocketNotifier>
#include <cstdint>
#include <string>

#include "platform/rs232/input_queue.h"
#include "platform/rs232/line_settings.h"
#include "platform/rs232/rs232.h"

namespace rs232 {

inline constexpr double kDefaultTimeLimit = 5.0;

struct ReceiveCallback {
    ComCallbackPtr function = nullptr;
    void* data = nullptr;
    size_t notifyCount = 0;
    // Watches the line while events are processed, with a callback installed or not.
    QPointer<QSocketNotifier> notifier;
    // The queue moved (bytes arrived, or the callback took some) since the callback last ran;
    // without that a callback that leaves its bytes queued would be called over and over.
    bool armed = false;
    bool checkPosted = false;  // a delivery check waits among the posted events
};

struct ComPort {
    ComPort(int number, int fd, dev_t node, std::string device, size_t queueSize);
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    const int number;
    const int fd;
    const dev_t node;  // identity of the device, to find a second open of it
    const std::string device;
    // Tells one opening of a port number from the next, for checks posted before a reopen.
    const uint64_t generation;
    InputQueue input;
    double timeLimit = kDefaultTimeLimit;
    double byteSeconds = 0;  // the line's time for one character, start and stop bits included
    bool lineLost = false;   // the peer hung up or the device went away
    ReceiveCallback receive;
};

// The open port with that number, or null.
ComPort* FindPort(int port);

// Opens and configures a port (closing it first when it is open). Returns 0 or a negative code.
int OpenPort(int port, const LineSettings& settings, size_t queueSize);
void ClosePort(int port);

// Moves what the descriptor holds into the queue, as far as there is room.
void FillQueue(ComPort& port);
// Sleeps until the descriptor offers bytes or seconds passed, then moves them into the queue;
// returns at once when the queue is full or the line is lost.
void AwaitInput(ComPort& port, double seconds);
// Marks the line as gone; the port reports kComErrUnknownIO from then on.
void LoseLine(ComPort& port);

// Reads count bytes into buffer within the time limit; terminator (0 to 255, or -1 for none)
// ends the read early and is not stored. Returns the number stored, or a negative code.
int ReadBytes(ComPort& port, char* buffer, int count, int terminator);
// Writes all bytes within the time limit. Returns the number written, or a negative code.
int WriteBytes(ComPort& port, const char* buffer, int count);

// Receive callback (receive_callback.cpp).
int InstallReceive(ComPort& port, int notifyCount, ComCallbackPtr function, void* data);
void RemoveReceive(ComPort& port);
void QueueGrew(ComPort& port);
void QueueShrank(ComPort& port);
// Watches the line (making the notifier once there is an event loop) unless it is lost or the
// queue is full.
void UpdateNotifier(ComPort& port);

}  // namespace rs232
