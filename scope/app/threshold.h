// The video threshold: the FIXED line and the AUTO curve, the stored curves read from the
// sensor, and storing the AUTO threshold in its EEPROM.
#pragma once

#include <cstdint>

#include "scope/link/app_calls.h"  // GetEEThreshold

// Reads the video-limit curve and draws it with the video signal.
int GetEEVideoLimit();

// Command 13: the sensor stores its AUTO threshold at the percentage.
void ActivateAutoThdSave(uint16_t autoThreshold, uint16_t dataType);
