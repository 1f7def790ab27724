/*
 * Implements the program's side of the sensor line: Request and WordAt build and read big-endian
 * frames, and LineClient owns one nonblocking descriptor opened in its constructor. SetBaud puts
 * the line in raw mode with VMIN and VTIME at 0, so read never blocks; every wait is a poll
 * against a deadline taken from the steady clock. Exchange flushes both queues, writes the whole
 * request and then reads the expected count. ReadUntil, ReadQuiet and WaitHangUp are other rules
 * for when reading stops.
 */
#include "tests/sensor/client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace mirx::sensor::testing {
namespace {

// Only these five rates map to termios constants. Any other rate yields B0 rather than an error,
// so SetBaud still calls tcsetattr with B0.
speed_t Speed(int baud) {
    switch (baud) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B0;
    }
}

// Seconds from steady_clock as a double; only differences between calls are used, so the clock's
// epoch never matters.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The Payload always has 15 words, so every frame is 36 bytes. Example: Request(5) is 00 55 00 05
// 00 00 followed by 30 zero bytes.
Bytes Request(uint16_t command, uint16_t param, const Payload& payload) {
    Bytes frame;
    auto put = [&](uint16_t w) {
        frame.push_back(static_cast<uint8_t>(w >> 8));
        frame.push_back(static_cast<uint8_t>(w & 0xFF));
    };
    put(0x0055);
    put(command);
    put(param);
    for (uint16_t w : payload) {
        put(w);
    }
    return frame;
}

uint16_t WordAt(const Bytes& bytes, int i) {
    // Word i needs bytes 2i and 2i+1. With 36 bytes, i = 17 reads bytes 34 and 35, and i = 18
    // returns 0, which looks the same as a real zero word.
    if (i < 0 || static_cast<std::size_t>(2 * i + 1) >= bytes.size()) {
        return 0;
    }
    return static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
}

LineClient::LineClient(const std::string& path, int baud) {
    // O_NONBLOCK makes reads and writes return EAGAIN instead of waiting; O_NOCTTY keeps the
    // device from becoming the test's controlling terminal.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // If the rate cannot be set, the descriptor is closed, so ok() reports false.
    if (fd_ >= 0 && !SetBaud(baud)) {
        close(fd_);
        fd_ = -1;
    }
}

LineClient::~LineClient() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool LineClient::SetBaud(int baud) {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) {
        return false;
    }
    // cfmakeraw turns off echo, line editing and character translation and clears IXON. This is
    // why a later SetBaud undoes SetXonXoff's IXON, and the tests call SetXonXoff after SetBaud.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetospeed(&t, Speed(baud));
    cfsetispeed(&t, Speed(baud));
    return tcsetattr(fd_, TCSANOW, &t) == 0;
}

// Only the input flags change, so the rate set earlier stays.
bool LineClient::SetXonXoff(bool on) {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) {
        return false;
    }
    if (on) {
        t.c_iflag |= IXON | IXOFF;
    } else {
        t.c_iflag &= ~(IXON | IXOFF);
    }
    return tcsetattr(fd_, TCSANOW, &t) == 0;
}

// Gives up after 3 s. A short write, zero bytes or EAGAIN/EINTR leads to a 50 ms wait for POLLOUT.
// It returns true only if every byte went out.
bool LineClient::Write(const Bytes& bytes) {
    std::size_t done = 0;
    const double limit = Now() + 3.0;
    while (done < bytes.size() && Now() < limit) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 50);
        }
    }
    return done == bytes.size();
}

bool LineClient::Write(std::string_view text) {
    return Write(Bytes(text.begin(), text.end()));
}

// Each read asks for at most the bytes still missing, so anything past count stays queued. The
// poll timeout gets +1 ms so it never spins at 0 when under a millisecond remains. A hang-up
// returns what came so far.
Bytes LineClient::Read(std::size_t count, double timeout) {
    Bytes bytes;
    const double limit = Now() + timeout;
    while (bytes.size() < count) {
        const double left = limit - Now();
        if (left <= 0) {
            break;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) {
            continue;
        }
        if (p.revents & (POLLHUP | POLLERR)) {
            break;
        }
        uint8_t buffer[4096];
        const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }
    return bytes;
}

// Reads whole chunks, so the text may hold bytes after needle. The needle is checked before the
// first read, so an empty needle returns "" at once.
std::string LineClient::ReadUntil(std::string_view needle, double timeout) {
    std::string text;
    const double limit = Now() + timeout;
    while (text.find(needle) == std::string::npos) {
        const double left = limit - Now();
        if (left <= 0) {
            break;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) {
            continue;
        }
        if (p.revents & (POLLHUP | POLLERR)) {
            break;
        }
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return text;
}

// There is no overall limit: it returns only after idle seconds pass with no byte, or on a
// hang-up. Example: ReadQuiet(0.1) on a silent line returns empty after 100 ms.
Bytes LineClient::ReadQuiet(double idle) {
    Bytes bytes;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(idle * 1000)) <= 0 || (p.revents & (POLLHUP | POLLERR))) {
            return bytes;
        }
        uint8_t buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

// Flushing first drops stale input, so the bytes read belong to this request. A failed write
// returns empty without reading.
Bytes LineClient::Exchange(const Bytes& request, std::size_t expected, double timeout) {
    Flush();
    if (!Write(request)) {
        return {};
    }
    return Read(expected, timeout);
}

void LineClient::Flush() {
    tcflush(fd_, TCIOFLUSH);
}

// A hang-up shows as POLLHUP/POLLERR, a zero-byte read or EIO. Any data that arrives meanwhile is
// read and thrown away, in 100 ms poll steps.
bool LineClient::WaitHangUp(double timeout) {
    const double limit = Now() + timeout;
    while (Now() < limit) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            if (p.revents & (POLLHUP | POLLERR)) {
                return true;
            }
            uint8_t buffer[256];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno == EIO)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace mirx::sensor::testing
