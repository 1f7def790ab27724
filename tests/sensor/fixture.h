// The stand-in sensor on a fresh pseudo-terminal and a program's end of its line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sensor/sensor.h"
#include "tests/sensor/client.h"

namespace mirx::sensor::testing {

// How long a test waits for a change of mode that must come: it comes within the boot loader's
// start delay; the rest is for a slow machine.
inline constexpr double kModeLimit = 10.0;

// Start values of both parameter sets, as the programs' defaults give them.
inline constexpr Payload kStartSet0 = {500, 1, 1, 1, 1, 1024, 512, 100, 100, 1, 0, 0, 50, 0, 0};
inline constexpr Payload kStartSet1 = {40, 70, 0, 1, 0, 0, 30, 0, 0, 0, 0, 1024, 0, 32767, 0};

// Words of the measurement answer (answer frame words).
enum AnswerWord {
    kEdge1 = 2,
    kEdge2 = 3,
    kValue = 4,
    kValueUmLow = 5,
    kValueUmHigh = 6,
    kSetPoint = 7,
    kDiagnostics = 8,
    kEdgeCount = 9,
    kEdgeSide1 = 10,
    kEdgeSide2 = 11,
    kPaperAnalog = 12,
    kAnalogMax = 13,
    kAnalogMin = 14,
    kOutputs = 15,
    kVideoHeight = 16,
    kPaperAutoThd = 17,
};

inline Payload Words3To17(const Bytes& answer) {
    Payload words{};
    for (int i = 0; i < 15; ++i) {
        words[i] = WordAt(answer, 3 + i);
    }
    return words;
}

class SensorTest : public ::testing::Test {
  protected:
    void SetUp() override { Begin(DefaultOptions()); }

    static Options DefaultOptions() {
        Options options;
        options.moving_scene = false;
        return options;
    }

    void Begin(Options options) {
        std::string error;
        sensor = Sensor::Start(std::move(options), &error);
        ASSERT_NE(sensor, nullptr) << error;
        client = std::make_unique<LineClient>(sensor->SlavePath(), 19200);
        ASSERT_TRUE(client->ok());
    }

    Bytes Measure() { return client->Exchange(Request(8), 36); }

    Bytes SendRam(int set, const Payload& words) {
        return client->Exchange(Request(1, static_cast<uint16_t>(set), words), 36);
    }

    // The 256 points of a curve or the video signal, read in four 64-word blocks.
    Curve ReadCurve(uint16_t type) {
        Curve curve{};
        for (int offset = 0; offset < 256; offset += 64) {
            Payload payload{};
            payload[0] = type;
            const Bytes block =
                client->Exchange(Request(9, static_cast<uint16_t>(offset), payload), 128);
            EXPECT_EQ(block.size(), 128u) << "block at " << offset;
            for (int i = 0; i < 64; ++i) {
                curve[offset + i] = WordAt(block, i);
            }
        }
        return curve;
    }

    std::unique_ptr<Sensor> sensor;
    std::unique_ptr<LineClient> client;
};

}  // namespace mirx::sensor::testing
