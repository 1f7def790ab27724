/*
 * Turns a LineSettings value into termios flags and applies it, and switches the two handshakes on
 * an open descriptor. IsValid checks each field against the tables that PutLineSettings then
 * indexes without checks, so PutLineSettings needs settings that already passed IsValid;
 * ApplyLineSettings does both steps in that order. Every change to a device goes through
 * ChangeSettings, which reads the current attributes, edits only the bits that change asks for and
 * writes them back. Applying line settings clears both handshakes, so the handshake calls must
 * come after it.
 */
#include "platform/rs232/line_settings.h"

#include <termios.h>

#include <iterator>

namespace rs232 {

namespace {

constexpr cc_t kXon = 0x11;
constexpr cc_t kXoff = 0x13;

struct BaudRate {
    long rate;
    speed_t speed;
};
// FindRate searches this table from the start; a rate that is not listed, such as 14400, gives
// null, and IsValid is then false.
constexpr BaudRate kBaudRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Control-mode bits of each parity, by parity number.
constexpr tcflag_t kParityFlags[] = {
    0,                         // none
    PARENB | PARODD,           // odd
    PARENB,                    // even
    PARENB | PARODD | CMSPAR,  // mark
    PARENB | CMSPAR,           // space
};

constexpr int kFewestDataBits = 5;
// Indexed by dataBits minus kFewestDataBits: 7 data bits gives index 2, which is CS7; IsValid
// limits dataBits to 5 through 8.
constexpr tcflag_t kDataBitFlags[] = {CS5, CS6, CS7, CS8};

const BaudRate* FindRate(long rate) {
    for (const auto& b : kBaudRates) {
        if (b.rate == rate)
            return &b;
    }
    return nullptr;
}

// If tcgetattr fails, change never runs and nothing is written. TCSANOW applies the edit at once,
// without waiting for output to drain.
template <typename Change>
bool ChangeSettings(int fd, Change change) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    change(t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

bool IsValid(const LineSettings& s) {
    return FindRate(s.baudRate) != nullptr && s.parity >= 0 &&
           s.parity < static_cast<int>(std::size(kParityFlags)) && s.dataBits >= kFewestDataBits &&
           s.dataBits < kFewestDataBits + static_cast<int>(std::size(kDataBitFlags)) &&
           (s.stopBits == 1 || s.stopBits == 2);
}

void PutLineSettings(termios& t, const LineSettings& s) {
    // FindRate is dereferenced without a check, so the rate must already be in kBaudRates.
    const speed_t speed = FindRate(s.baudRate)->speed;
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // The old frame and handshake bits are cleared before the OR below, so no bit from an earlier
    // configuration stays set.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // Example: parity 2, 8 data bits and 1 stop bit add PARENB and CS8, with no CSTOPB. CLOCAL
    // ignores the modem lines and CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD | kParityFlags[s.parity] |
                 kDataBitFlags[s.dataBits - kFewestDataBits] | (s.stopBits == 2 ? CSTOPB : 0);
    // One byte satisfies a read; the descriptor is non-blocking, waits are done with poll.
    t.c_cc[VMIN] = 1;
    // A VTIME of 0 sets no inter-byte timer, so a read returns as soon as VMIN is met.
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
}

bool ApplyLineSettings(int fd, const LineSettings& s) {
    if (!IsValid(s))
        return false;
    return ChangeSettings(fd, [&](termios& t) { PutLineSettings(t, s); });
}

bool SetSoftwareHandshake(int fd, bool on) {
    return ChangeSettings(fd, [on](termios& t) {
        if (on) {
            t.c_iflag |= IXON | IXOFF;
            t.c_cc[VSTART] = kXon;
            t.c_cc[VSTOP] = kXoff;
        } else {
            // IXANY is cleared as well, just as PutLineSettings clears it, so switching off leaves
            // the same input flags as a fresh configuration.
            t.c_iflag &= ~(IXON | IXOFF | IXANY);
        }
    });
}

bool SetHardwareHandshake(int fd, bool on) {
    return ChangeSettings(fd, [on](termios& t) {
        if (on) {
            t.c_cflag |= CRTSCTS;
        } else {
            t.c_cflag &= ~CRTSCTS;
        }
    });
}

}  // namespace rs232
