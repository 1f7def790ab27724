#include "scope/link/queries.h"

char firmwareInfo[kFirmwareTextLen + 1];
uint16_t videoData[kVideoPoints];
uint16_t eeThreshold[kVideoPoints];
uint16_t eeVideoLimit[kVideoPoints];
