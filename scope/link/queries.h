// Single exchanges with the sensor: line check, firmware text, one measurement, 64-word blocks.
#pragma once

#include <cstdint>

#include "scope/link/hwinfo.h"

inline constexpr int kFirmwareTextLen = 72;
extern char firmwareInfo[kFirmwareTextLen + 1];

// Curves read as 64-word blocks: the video signal, the stored threshold, the video limit.
extern uint16_t videoData[kVideoPoints];
extern uint16_t eeThreshold[kVideoPoints];
extern uint16_t eeVideoLimit[kVideoPoints];
