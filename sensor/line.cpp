/*
 * Opens a pseudo-terminal for the sensor and reads back the rate and XON/XOFF setting a program
 * put on its slave side, and cuts the bytes read from the master into frames. Pty::Open fills both
 * descriptors, and LineSettings gives only the default {0, false} until it has. Close resets each
 * descriptor to -1, so calling it again, as the destructor does, closes nothing twice.
 * FrameAssembler keeps its partial frame, that frame's rate and the last byte's arrival between
 * Feed calls, so a frame split over several reads is joined and every discarded byte is counted in
 * dropped_.
 */
#include "sensor/line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mirx::sensor {
namespace {

struct SpeedRow {
    speed_t speed;
    int baud;
};
// A rate the program sets that is not in this table leaves LineSettings' baud at 0.
constexpr SpeedRow kSpeeds[] = {
    {B300, 300},     {B600, 600},       {B1200, 1200},     {B2400, 2400},
    {B4800, 4800},   {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
};

// Reads errno at once, so the message names the call that just failed, before Close can change
// errno.
std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool Pty::Open(std::string* error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        *error = Reason("posix_openpt");
        return false;
    }
    char name[128];
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        *error = Reason("pseudo-terminal set-up");
        Close();
        return false;
    }
    // The master is non-blocking, so a read with nothing waiting returns at once instead of
    // stalling the caller.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_path_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        *error = Reason(name);
        Close();
        return false;
    }
    // Raw, so that nothing is echoed back while no program holds the device.
    termios settings{};
    if (tcgetattr(slave_, &settings) != 0) {
        *error = Reason("tcgetattr");
        Close();
        return false;
    }
    cfmakeraw(&settings);
    if (tcsetattr(slave_, TCSANOW, &settings) != 0) {
        *error = Reason("tcsetattr");
        Close();
        return false;
    }
    return true;
}

void Pty::Close() {
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
    if (slave_ >= 0) {
        close(slave_);
        slave_ = -1;
    }
}

Pty::Settings Pty::LineSettings() const {
    Settings settings;
    termios t{};
    // Before Open, or if the attributes cannot be read, the defaults come back: rate 0 and no
    // XON/XOFF.
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0) {
        return settings;
    }
    const speed_t speed = cfgetospeed(&t);
    for (const SpeedRow& row : kSpeeds) {
        if (row.speed == speed) {
            settings.baud = row.baud;
        }
    }
    settings.ixon = (t.c_iflag & IXON) != 0;
    return settings;
}

void FrameAssembler::Feed(const uint8_t* data, std::size_t n, int baud,
                          Clock::time_point first_arrival, Clock::duration byte_time,
                          Clock::duration gap_limit, std::vector<AssembledFrame>& out) {
    if (n == 0) {
        return;
    }
    // first_arrival minus one byte time is when the first new byte started on the line, so only
    // the idle gap is measured. At 9600 baud a byte takes 10e9/9600 ≈ 1.04 ms.
    if (!partial_.empty() && (baud != baud_ || first_arrival - byte_time - last_ > gap_limit)) {
        dropped_ += partial_.size();
        partial_.clear();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t byte = data[i];
        // Arrival times are spread evenly from first_arrival rather than measured per byte.
        const Clock::time_point arrival = first_arrival + static_cast<int64_t>(i) * byte_time;
        if (partial_.empty()) {
            baud_ = baud;
        }
        partial_.push_back(byte);
        last_ = arrival;
        // Keep only a prefix that can still begin a frame.
        while (!partial_.empty() &&
               (partial_[0] != 0x00 || (partial_.size() >= 2 && partial_[1] != 0x55))) {
            partial_.erase(partial_.begin());
            ++dropped_;
        }
        // Bytes are added one at a time and the buffer is cleared at a full frame, so equality is
        // enough.
        if (partial_.size() == wire::kFrameBytes) {
            AssembledFrame frame;
            std::copy(partial_.begin(), partial_.end(), frame.bytes.begin());
            frame.baud = baud_;
            frame.arrival = arrival;
            out.push_back(frame);
            partial_.clear();
        }
    }
}

}  // namespace mirx::sensor
