#include "scope/link/hwinfo.h"

uint16_t hwFamily;
uint16_t sensorModel = 80;
uint16_t pixelCount = 4096;
uint16_t firmwareVersion;
uint16_t videoScale;
uint16_t videoFullScale = 255;
uint16_t iniHwType;
uint16_t teachRangeLow = 1;
uint16_t teachRangeHigh = 1024;

double pixelAxis[kVideoPoints];
