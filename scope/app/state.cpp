/*
 * Holds the program-wide state shared by the scope's parts: panel handles, the memory target, the
 * transfer flag, threshold curves, text buffers and file paths.
 */
#include "scope/app/state.h"

int panelMain;
int panelPara1;
int panelPara2;
int panelDiag;
int panelCalib;
int panelConnect;

MemTarget memTarget = MEM_RAM;
// Starts at 1, which means stopped. The live loops set it to 0 while they run and to -1 when a
// time-out ends them.
int transferState = 1;

uint16_t thresholdLine[kVideoPoints];
uint16_t thresholdCurve[kVideoPoints];
int data64Type;

uint16_t linTable[kLinTableWords];
double rollBuffer[kRollSets * kRollTraces];

char titleText[kTextLen + 1];
char versionText[kTextLen + 1];
char buildDateText[kTextLen + 1];

char projectDir[MAX_PATHNAME_LEN];
char iniPath[MAX_PATHNAME_LEN];
char paraFilePath[MAX_PATHNAME_LEN];
char popupDir[MAX_PATHNAME_LEN];
int versionLabel;
