// Shared state of the firmware loader: panel handles and the variables that its link and its
// application both read or write. One instance each, alive for the whole run; all start at zero
// or empty until the start-up gives them their start values.
#pragma once

#include <cstdint>

#include "platform/utility/utility.h"

// Panel handles.
extern int panelMain;
extern int panelFwud;
extern int panelIniFile;
extern int panelPassword;

// Link to the sensor, as far as the application sets or reads it; the link's own buffers and
// port results are declared in the link.
extern uint16_t comPort;
extern uint16_t baudIndex;
extern uint16_t frameWords;
extern uint16_t frameSync;
extern uint16_t txCommand;

extern int16_t transferOk;
extern uint16_t updateGo;
extern uint16_t runEnable;

// The EEPROM image: 16 groups of 256 words, group g from page g when read.
inline constexpr int kEEPROMPages = 16;
inline constexpr int kEEPROMPageWords = 256;
inline constexpr int kEEPROMWords = kEEPROMPages * kEEPROMPageWords;
extern uint16_t eepromImage[kEEPROMWords];

// Package values.
extern uint16_t filesLoaded;
inline constexpr int kCommentLen = 511;
inline constexpr int kFileNameLen = 99;
extern char iniComment[kCommentLen + 1];
extern int32_t pageTable[kEEPROMPages];
extern int32_t progMemFirst;
extern int32_t createEEPROMBackup;
extern char psRecordName[kFileNameLen + 1];
extern char sRecordName[kFileNameLen + 1];

// Paths hold at most 259 characters; a longer one is refused, never cut.
inline constexpr int kLoaderPathLen = 259;
extern char projectDir[MAX_PATHNAME_LEN];
extern char settingsPath[MAX_PATHNAME_LEN];
extern char iniFilePath[MAX_PATHNAME_LEN];
extern char eepromFilePath[MAX_PATHNAME_LEN];
extern char psRecordPath[MAX_PATHNAME_LEN];
extern char sRecordPath[MAX_PATHNAME_LEN];
