// The sensor's end of the line: the master side of a pseudo-terminal, and the taking apart of the
// byte stream into 36-byte frames.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sensor/wire.h"

namespace mirx::sensor {

using Clock = std::chrono::steady_clock;
inline constexpr Clock::time_point kNever = Clock::time_point::max();

// A span given in seconds; a negative one is none.
inline Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(0.0, s)));
}

// Flow control: the sensor holds the program's output with XOFF and lets it go on with XON.
inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;

// Time the line needs for one byte (start bit, 8 data bits, stop bit).
inline Clock::duration ByteTime(int baud) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(baud > 0 ? 10'000'000'000LL / baud : 0));
}

class Pty {
  public:
    Pty() = default;
    ~Pty() { Close(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Opens a master (non-blocking) and keeps its slave open, set raw, so that programs can close
    // and reopen the device. The slave is never read: its input belongs to the program.
    bool Open(std::string* error);
    void Close();
    bool IsOpen() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& slave_path() const { return slave_path_; }

    // What the program set on the device: output rate (0 when unknown) and XON/XOFF output control.
    struct Settings {
        int baud = 0;
        bool ixon = false;
    };
    Settings LineSettings() const;

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
};

struct AssembledFrame {
    wire::Frame bytes{};
    int baud = 0;
    Clock::time_point arrival;  // when the line delivered its last byte
};

// Resynchronisation rule: a frame begins with 0x00 0x55; bytes that cannot begin one are dropped
// one by one. A partial frame is dropped when the next bytes come at another rate or after a gap
// longer than the gap limit; the bytes that follow are then searched for a sync again.
class FrameAssembler {
  public:
    // n bytes that came at baud, the first delivered at first_arrival and each next one a byte
    // time later. Completed frames are appended to out.
    void Feed(const uint8_t* data, std::size_t n, int baud, Clock::time_point first_arrival,
              Clock::duration byte_time, Clock::duration gap_limit,
              std::vector<AssembledFrame>& out);
    void Reset() { partial_.clear(); }
    std::size_t dropped() const { return dropped_; }

  private:
    std::vector<uint8_t> partial_;
    int baud_ = 0;
    Clock::time_point last_;
    std::size_t dropped_ = 0;
};

}  // namespace mirx::sensor
