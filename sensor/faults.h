// Faults that change the bytes of an answer on their way out.
#pragma once

#include <cstdint>
#include <vector>

#include "sensor/sensor.h"

namespace mirx::sensor {

// Whether a fault filter (a command code, kNoCommand or kAnyCommand) takes in this command.
inline bool Hits(int filter, int command) {
    return filter == kAnyCommand || (filter >= 0 && filter == command);
}

inline constexpr uint16_t kWrongStatus = 0x00A5;
inline constexpr int kShortBy = 6;
inline constexpr int kLongBy = 6;
inline constexpr uint8_t kNoise[] = {0xF3, 0x1C, 0x88, 0x00, 0x7E, 0xC5, 0x29};

// The answer to command as the faults send it. frame: the answer is a 36-byte frame, whose status
// and type words the sync and type faults change; raw answers keep those bytes.
std::vector<uint8_t> ShapeAnswer(const Faults& faults, int command, std::vector<uint8_t> answer,
                                 bool frame);

}  // namespace mirx::sensor
