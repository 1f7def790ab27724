/*
 * Defines the shared variables declared in state.h with their start values, and maps a resource
 * number to the handle now stored for that panel.
 */
#include "scope/state.h"

#include "scope/scope_uir.h"

int panelMain;
int panelPara1;
int panelPara2;
int panelDiag;
int panelCalib;
int panelConnect;

// Start values: GET and SEND use RAM, and transferState 1 means no RUN or VIDEO loop is running.
MemTarget memTarget = MEM_RAM;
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

// Returns whatever handle is stored at the time of the call; an unknown resource number gives 0.
int PanelOfResource(int resource) {
    switch (resource) {
        case RES_MAIN:
            return panelMain;
        case RES_PARA1:
            return panelPara1;
        case RES_PARA2:
            return panelPara2;
        case RES_DIAG:
            return panelDiag;
        case RES_CALIB:
            return panelCalib;
        case RES_CONNECT:
            return panelConnect;
        default:
            return 0;
    }
}
