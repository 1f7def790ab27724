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

// Data types of a 64-word block request.
inline constexpr uint16_t DATA64_VIDEO = 0;
inline constexpr uint16_t DATA64_VIDEO_LIMIT = 3;
inline constexpr int kData64Points = 64;
inline constexpr int kData64Bytes = 2 * kData64Points;

// Echo check: 1 the sensor answered with its sync word, 0 without it, -1 no answer.
int CheckComLine(int port);

// Firmware text into firmwareInfo and statusText; returns the bytes queued when the wait ended.
int GetVERSIONInfo();

// One measurement request: 8 when the answer came (its words left in PP), 0 on time-out.
int PushGETRAW();

// One block of 64 points at offset 0, 64, 128 or 192 into the curve of the type; the receive
// callback must be detached. 1 when the block was stored.
int ReadData64(uint16_t offset, uint16_t type);

// All four blocks of a curve, each asked for only when the one before came, with the receive
// callback off the port meanwhile so the blocks are not taken for frames. true when all came.
bool ReadCurve64(uint16_t type);
