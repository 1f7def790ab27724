/*
 * Defines the one instance of each shared variable of the loader; with static storage each starts
 * at zero or empty until the start-up sets it.
 */
#include "loader/state.h"

int panelMain;
int panelFwud;
int panelIniFile;
int panelPassword;

uint16_t comPort;
uint16_t baudIndex;
uint16_t frameWords;
uint16_t frameSync;
uint16_t txCommand;

int16_t transferOk;
uint16_t updateGo;
uint16_t runEnable;

// 16 pages of 256 words: 4096 words in all.
uint16_t eepromImage[kEEPROMWords];

uint16_t filesLoaded;
char iniComment[kCommentLen + 1];
int32_t pageTable[kEEPROMPages];
int32_t progMemFirst;
int32_t createEEPROMBackup;
char psRecordName[kFileNameLen + 1];
char sRecordName[kFileNameLen + 1];

char projectDir[MAX_PATHNAME_LEN];
char settingsPath[MAX_PATHNAME_LEN];
char iniFilePath[MAX_PATHNAME_LEN];
char eepromFilePath[MAX_PATHNAME_LEN];
char psRecordPath[MAX_PATHNAME_LEN];
char sRecordPath[MAX_PATHNAME_LEN];
