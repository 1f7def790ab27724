// GET and SEND of the two parameter sets: the sensor's RAM or EEPROM, or a parameter file.
#pragma once

#include <cstdint>

#include "scope/link/app_calls.h"  // PushGET

void PushSEND(uint16_t target, uint16_t set);
