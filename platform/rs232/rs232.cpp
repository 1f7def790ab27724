// The public port operations: argument checks, then the port's own machinery.
#include "platform/rs232/rs232.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/rs232/com_port.h"
#include "platform/rs232/port_map.h"

using rs232::ComPort;
using rs232::FindPort;
using rs232::IsPortNumber;

namespace {

// Larger queues than this are a mistake in the caller, not a wish.
constexpr int kLargestInputQueue = 1 << 20;

// The open port, or the code that tells why there is none.
struct PortOrCode {
    // Null when there is no open port; code then gives the reason, and it is 0 when port is set.
    ComPort* port;
    int code;
};

// An out-of-range number gives kComErrInvalidPort, while an in-range port that is not open gives
// kComErrPortNotOpen.
PortOrCode Lookup(int number) {
    if (!IsPortNumber(number))
        return {nullptr, kComErrInvalidPort};
    ComPort* port = FindPort(number);
    return {port, port != nullptr ? 0 : kComErrPortNotOpen};
}

// Mode 1 turns the handshake on, 0 off; a device that refuses loses the line.
int SetHandshake(int number, int mode, bool (*set)(int fd, bool on)) {
    // The port is checked before the mode, so a port that is not open reports that code even when
    // the mode is also bad.
    auto [p, code] = Lookup(number);
    if (p == nullptr)
        return code;
    if (mode != 0 && mode != 1)
        return kComErrInvalidParameter;
    if (p->lineLost)
        return kComErrUnknownIO;
    if (set(p->fd, mode == 1))
        return 0;
    // After a refused change the port counts as lost, so later calls on it report kComErrUnknownIO
    // until it is reopened.
    rs232::LoseLine(*p);
    return kComErrUnknownIO;
}

}  // namespace

int OpenComConfig(int port, const char* /*deviceName*/, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int /*outputQueueSize*/) {
    if (!IsPortNumber(port))
        return kComErrInvalidPort;
    const rs232::LineSettings settings{baudRate, parity, dataBits, stopBits};
    // Every check runs before OpenPort is called. A queue size of 0, or one above 1,048,576, is
    // refused here.
    if (!rs232::IsValid(settings) || inputQueueSize < 1 || inputQueueSize > kLargestInputQueue) {
        return kComErrInvalidParameter;
    }
    return rs232::OpenPort(port, settings, static_cast<size_t>(inputQueueSize));
}

int CloseCom(int port) {
    if (!IsPortNumber(port))
        return kComErrInvalidPort;
    // Returns 0 whether or not the port was open.
    rs232::ClosePort(port);
    return 0;
}

int SetComTime(int port, double seconds) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    // The negated comparison also rejects NaN, because every comparison with NaN is false;
    // infinity is rejected separately.
    if (!(seconds >= 0.0) || std::isinf(seconds))
        return kComErrInvalidParameter;
    p->timeLimit = seconds;
    return 0;
}

int SetCTSMode(int port, int mode) {
    return SetHandshake(port, mode, rs232::SetHardwareHandshake);
}

int SetXMode(int port, int mode) {
    return SetHandshake(port, mode, rs232::SetSoftwareHandshake);
}

int FlushInQ(int port) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    // Our queue is emptied and the notifier updated even on a lost line, so the queued bytes are
    // gone although the call reports an error.
    p->input.Clear();
    rs232::QueueShrank(*p);
    if (p->lineLost)
        return kComErrUnknownIO;
    // TCIFLUSH discards bytes the driver has received but not yet handed over.
    return tcflush(p->fd, TCIFLUSH) == 0 ? 0 : kComErrUnknownIO;
}

int FlushOutQ(int port) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    if (p->lineLost)
        return kComErrUnknownIO;
    return tcflush(p->fd, TCOFLUSH) == 0 ? 0 : kComErrUnknownIO;
}

int GetInQLen(int port) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    // Pending driver bytes are moved into the queue first, so the count includes them.
    rs232::FillQueue(*p);
    // Bytes that came before a hang-up can still be read; after them the error shows.
    if (p->lineLost && p->input.empty())
        return kComErrUnknownIO;
    return static_cast<int>(p->input.size());
}

int ComWaitInput(int port, double seconds) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    if (!(seconds >= 0.0) || std::isinf(seconds))
        return kComErrInvalidParameter;
    rs232::AwaitInput(*p, seconds);
    // A lost line is no line to sleep on, even while bytes from before it still wait.
    if (p->lineLost)
        return kComErrUnknownIO;
    return static_cast<int>(p->input.size());
}

int GetOutQLen(int port) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    if (p->lineLost)
        return kComErrUnknownIO;
    int waiting = 0;
    // TIOCOUTQ gives the number of bytes still in the driver's output buffer; if this query fails,
    // the line is treated as lost.
    if (ioctl(p->fd, TIOCOUTQ, &waiting) != 0) {
        rs232::LoseLine(*p);
        return kComErrUnknownIO;
    }
    return waiting;
}

int ComWrt(int port, const char* buffer, int count) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    // A null buffer is allowed only with a count of 0.
    if (count < 0 || (buffer == nullptr && count > 0))
        return kComErrInvalidParameter;
    // A count of 0 returns before WriteBytes, so it never waits out the time limit.
    if (count == 0)
        return 0;
    return rs232::WriteBytes(*p, buffer, count);
}

int ComRd(int port, char* buffer, int count) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    if (count < 0 || (buffer == nullptr && count > 0))
        return kComErrInvalidParameter;
    if (count == 0)
        return 0;
    // The value -1 means no termination byte; ComRdTerm passes only 0 through 0xFF.
    return rs232::ReadBytes(*p, buffer, count, -1);
}

int ComRdTerm(int port, char* buffer, int count, int terminationByte) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    if (count < 0 || (buffer == nullptr && count > 0) || terminationByte < 0 ||
        terminationByte > 0xFF) {
        return kComErrInvalidParameter;
    }
    if (count == 0)
        return 0;
    return rs232::ReadBytes(*p, buffer, count, terminationByte);
}

int InstallComCallback(int port, int eventMask, int notifyCount, int /*eventCharacter*/,
                       ComCallbackPtr callback, void* callbackData) {
    auto [p, code] = Lookup(port);
    if (p == nullptr)
        return code;
    // Only the receive-count event exists here; a mask without it installs nothing.
    if ((eventMask & kComEventReceive) == 0 || callback == nullptr) {
        // A null callback removes the callback in the same way that a mask without
        // kComEventReceive does.
        rs232::RemoveReceive(*p);
        return 0;
    }
    // Example: with a queue capacity of 256, a notifyCount of 300 is refused.
    if (notifyCount < 1 || static_cast<size_t>(notifyCount) > p->input.capacity()) {
        return kComErrInvalidParameter;
    }
    return rs232::InstallReceive(*p, notifyCount, callback, callbackData);
}

const char* ComPortDeviceName(int port) {
    // One string per port number keeps the returned pointer valid until the next call for the same
    // port.
    static std::array<std::string, rs232::kLastPort + 1> names;
    if (!IsPortNumber(port))
        return "";
    const ComPort* p = FindPort(port);
    // An open port reports the node it actually opened; a closed one reports the current mapping,
    // which follows the environment and the map file at the time of the call.
    names[port] = p != nullptr ? p->device : rs232::DeviceForPort(port);
    return names[port].c_str();
}
