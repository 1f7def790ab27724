// The loader's link in-process: its state at its start values, the status box on a real panel
// (offscreen), and COM 1 on the stand-in sensor, on a raw line, or on nothing.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "sensor/sensor.h"
#include "tests/support/process.h"
#include "tests/support/pty_peer.h"

namespace loader_link_test {

using Frame = std::array<uint8_t, 36>;

// Frame from 18 words, big-endian.
Frame FrameOf(const std::array<uint16_t, 18>& words);
// The first 36 bytes of txBuf.
Frame TxFrame();
// CPU seconds of the calling thread.
double ThreadCpuSeconds();

class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // COM 1 on the stand-in sensor, opened by OpenComPort at 19200 baud.
    void StartSensor(mirx::sensor::Faults faults = {});
    // COM 1 on a raw line whose far end the test writes and reads, opened by OpenComPort.
    void OpenOnPeer();
    // COM 1 on a node that does not exist, so that the open fails.
    void MapToNothing();

    std::string Status() const;
    int InQLen() const;

    std::unique_ptr<mirx::sensor::Sensor> sensor;
    std::unique_ptr<mirx_test::PtyPeer> peer;

  private:
    mirx_test::TempDir tempDir_{"loader-link"};
    std::string dir_;
};

}  // namespace loader_link_test
