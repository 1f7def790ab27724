// GET and SEND of the two parameter sets: the sensor's RAM or EEPROM, or a parameter file.
#pragma once

#include <cstdint>

void PushGET(uint16_t target, uint16_t set);
void PushSEND(uint16_t target, uint16_t set);
