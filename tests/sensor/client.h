// A program's end of the line, in plain termios: opens the slave device, sets the rate, writes
// frames and reads what comes back. What the scope program and the loader do on their side.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirx::sensor::testing {

using Bytes = std::vector<uint8_t>;
using Payload = std::array<uint16_t, 15>;

// A request frame: 0x0055, command, parameter word, 15 payload words, big-endian.
Bytes Request(uint16_t command, uint16_t param = 0, const Payload& payload = {});

// Word i (big-endian) of an answer; 0 when the answer is too short to hold it.
uint16_t WordAt(const Bytes& bytes, int i);

class LineClient {
  public:
    // Opens path (O_NOCTTY), raw 8N1 at baud.
    explicit LineClient(const std::string& path, int baud = 19200);
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool SetBaud(int baud);
    bool SetXonXoff(bool on);  // IXON and IXOFF, as the loader's boot-loader port
    bool Write(const Bytes& bytes);
    bool Write(std::string_view text);
    // Reads until count bytes came or timeout seconds passed.
    Bytes Read(std::size_t count, double timeout);
    // Reads until the text holds needle or timeout seconds passed.
    std::string ReadUntil(std::string_view needle, double timeout);
    // Bytes that arrive within idle seconds of each other, starting now.
    Bytes ReadQuiet(double idle);
    // Writes a request and reads up to expected bytes of its answer.
    Bytes Exchange(const Bytes& request, std::size_t expected, double timeout = 1.5);
    void Flush();
    // True when the other side has hung up within timeout seconds.
    bool WaitHangUp(double timeout);

  private:
    int fd_ = -1;
};

}  // namespace mirx::sensor::testing
