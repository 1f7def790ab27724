// Shared state of the scope program: panel handles and the variables that several modules read
// or write. Everything lives for the whole run.
#pragma once

#include <cstdint>

#include "platform/utility/utility.h"
#include "scope/link/hwinfo.h"
#include "scope/link/queries.h"

// Panel handles.
extern int panelMain;
extern int panelPara1;
extern int panelPara2;
extern int panelDiag;
extern int panelCalib;
extern int panelConnect;

// The handle of the panel loaded from a resource number (0 for an unknown one).
int PanelOfResource(int resource);

// Source or target of GET and SEND.
enum MemTarget : int { MEM_RAM = 1, MEM_EEPROM = 2, MEM_FILE = 3 };
extern MemTarget memTarget;

// 0 a RUN or VIDEO loop runs; 1 none runs; -1 the last loop ended for want of an answer.
extern int transferState;

// Threshold curves as drawn, and the data-block type to read.
extern uint16_t thresholdLine[kVideoPoints];
extern uint16_t thresholdCurve[kVideoPoints];
extern int data64Type;

inline constexpr int kLinTableWords = 2048;
extern uint16_t linTable[kLinTableWords];

inline constexpr int kRollSets = 100;
inline constexpr int kRollTraces = 6;
extern double rollBuffer[kRollSets * kRollTraces];

inline constexpr int kTextLen = 72;
extern char titleText[kTextLen + 1];
extern char versionText[kTextLen + 1];
extern char buildDateText[kTextLen + 1];

inline constexpr int kPathLen = 260;
extern char projectDir[MAX_PATHNAME_LEN];
extern char iniPath[MAX_PATHNAME_LEN];
extern char paraFilePath[MAX_PATHNAME_LEN];
extern char popupDir[MAX_PATHNAME_LEN];
extern int versionLabel;
