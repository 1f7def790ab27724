// What the sensor's hardware information tells, and what follows from it.
#pragma once

#include <cstdint>

extern uint16_t hwFamily;
extern uint16_t sensorModel;
extern uint16_t pixelCount;
extern uint16_t firmwareVersion;
extern uint16_t videoScale;
extern uint16_t hwInfoW7;
extern uint16_t videoFullScale;
extern uint16_t iniHwType;
extern uint16_t teachRangeLow;
extern uint16_t teachRangeHigh;

// The sensor's diagnostics and paper trigger exist from this firmware on (version x 100).
inline constexpr int kDiagnosticsFirmware = 322;

inline constexpr int kVideoPoints = 256;
// x position in pixels of each of the 256 video points.
extern double pixelAxis[kVideoPoints];

// Command 10 and everything set up from its answer. 1 when an answer was taken, else 0.
int GetHARDWAREInfo();
