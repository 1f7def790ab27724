// A port on a real pseudo-terminal, with the test as the far end of the line.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/pty_peer.h"

namespace rs232_test {

inline constexpr int kPort = 5;
inline constexpr int kQueueBytes = 4096;
inline constexpr long kBaud = 19200;
inline constexpr int kFrameBytes = 36;
inline constexpr double kWaitSeconds = 3.0;    // for things that must happen
inline constexpr double kSettleSeconds = 0.3;  // for things that must not

// Bytes 0 to count - 1 of a pattern holding every byte value, XON, XOFF and zero among them.
std::string Pattern(size_t count, unsigned seed = 0);

// Processes events (without spinning: a short timer wakes the wait) until done() or the time
// runs out; returns done().
bool ProcessEventsUntil(const std::function<bool()>& done, double seconds);
void ProcessEventsFor(double seconds);

// Polls GetInQLen, without processing events, until it reports at least count bytes.
int WaitForInQLen(int port, int count, double seconds = kWaitSeconds);

// CPU time of this process, in seconds.
double ProcessCpuSeconds();

class PortTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Points COM<port> at path through the environment, for this test only.
    void MapPort(int port, const std::string& path);
    // Opens a mapped port at the usual settings.
    int Open(int port = kPort, long baud = kBaud, int queueBytes = kQueueBytes);

    mirx_test::PtyPeer peer;

  private:
    std::vector<int> mapped_;
};

}  // namespace rs232_test
