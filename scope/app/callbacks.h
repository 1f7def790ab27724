// Every callback the resource file names, and the table that binds the names to them.
#pragma once

#include <cstddef>

#include "platform/ui/ui.h"

// The platform's control-callback form; a callback need not use every argument.
#define SCOPE_CTRL_CALLBACK(name)                                                                  \
    int name([[maybe_unused]] int panel, [[maybe_unused]] int control, [[maybe_unused]] int event, \
             [[maybe_unused]] void* callbackData, [[maybe_unused]] int eventData1,                 \
             [[maybe_unused]] int eventData2)

// Every callback is declared through SCOPE_CTRL_CALLBACK, so each has the platform's six-argument
// form; kScopeCallbacks binds them to the names the resource file gives.
SCOPE_CTRL_CALLBACK(CC_BTNGet);
SCOPE_CTRL_CALLBACK(CC_BTNRun);
SCOPE_CTRL_CALLBACK(CC_BTNSend);
SCOPE_CTRL_CALLBACK(CC_BTNStop);
SCOPE_CTRL_CALLBACK(CC_BTNVideo);
SCOPE_CTRL_CALLBACK(CC_ButtonReset);
SCOPE_CTRL_CALLBACK(CC_ButtonTeach);
SCOPE_CTRL_CALLBACK(CC_CBTNAcceptComSetting);
SCOPE_CTRL_CALLBACK(CC_CBTNChangeBaudRate);
SCOPE_CTRL_CALLBACK(CC_CBTNDiscardComSetting);
SCOPE_CTRL_CALLBACK(CC_CBTNSaveThreshold);
SCOPE_CTRL_CALLBACK(CC_CBTNTryToConnect);
// CC_CHECKEdge, CC_CHECKVideoLowLimit, CC_DROP_PaperTrigMode and CC_SLIDEVideoLowLimit are defined
// in diagnostics.cpp and serve the diagnostics panel.
SCOPE_CTRL_CALLBACK(CC_CHECKEdge);
SCOPE_CTRL_CALLBACK(CC_CHECKVideoLowLimit);
SCOPE_CTRL_CALLBACK(CC_DROPBaudRate);
SCOPE_CTRL_CALLBACK(CC_DROPLinearCorr);
SCOPE_CTRL_CALLBACK(CC_DROP_FilterType);
SCOPE_CTRL_CALLBACK(CC_DROP_PaperTrigMode);
SCOPE_CTRL_CALLBACK(CC_DROP_TrigMode);
SCOPE_CTRL_CALLBACK(CC_DROPanaMode);
SCOPE_CTRL_CALLBACK(CC_DROPaverage);
SCOPE_CTRL_CALLBACK(CC_DROPevalmode);
SCOPE_CTRL_CALLBACK(CC_DROPpolarity);
SCOPE_CTRL_CALLBACK(CC_DROPvthdmode);
SCOPE_CTRL_CALLBACK(CC_DROPzoomMode);
SCOPE_CTRL_CALLBACK(CC_EDITIpAdress);
SCOPE_CTRL_CALLBACK(CC_GRAPHData);
SCOPE_CTRL_CALLBACK(CC_GRAPHRaw);
SCOPE_CTRL_CALLBACK(CC_GRAPHVideo);
SCOPE_CTRL_CALLBACK(CC_HelpText1);
SCOPE_CTRL_CALLBACK(CC_HelpText2);
SCOPE_CTRL_CALLBACK(CC_HelpText3);
SCOPE_CTRL_CALLBACK(CC_NEDITEdgeLeft);
SCOPE_CTRL_CALLBACK(CC_NEDITEdgeRight);
SCOPE_CTRL_CALLBACK(CC_NEDITTeach);
SCOPE_CTRL_CALLBACK(CC_NEDITTolerance);
SCOPE_CTRL_CALLBACK(CC_NEDITToleranceUP);
SCOPE_CTRL_CALLBACK(CC_NUMrs232comport);
// CC_PICBTNSelectCalibFile, CC_ReadXFLASH, CC_TBOXCalib and CC_WriteXFLASH are defined in
// calibration.cpp.
SCOPE_CTRL_CALLBACK(CC_PICBTNSelectCalibFile);
SCOPE_CTRL_CALLBACK(CC_RBTEeprom);
SCOPE_CTRL_CALLBACK(CC_RBTFile);
SCOPE_CTRL_CALLBACK(CC_RBTRam);
SCOPE_CTRL_CALLBACK(CC_ReadXFLASH);
SCOPE_CTRL_CALLBACK(CC_SLIDEVideoLowLimit);
SCOPE_CTRL_CALLBACK(CC_SLIDEVideoThreshold);
SCOPE_CTRL_CALLBACK(CC_SLIDEpower);
SCOPE_CTRL_CALLBACK(CC_TBOXCalib);
SCOPE_CTRL_CALLBACK(CC_TOGGBTNConnect);
SCOPE_CTRL_CALLBACK(CC_TOGGBTN_Calib);
SCOPE_CTRL_CALLBACK(CC_TOGGBTN_Diagnostics);
SCOPE_CTRL_CALLBACK(CC_TOGGBTN_Para1);
SCOPE_CTRL_CALLBACK(CC_TOGGBTN_Para2);
SCOPE_CTRL_CALLBACK(CC_TOGGButtonRaw);
SCOPE_CTRL_CALLBACK(CC_TOGGButtonZoom);
SCOPE_CTRL_CALLBACK(CC_WriteXFLASH);

// The panel callback has no control argument, so it cannot use the macro and is declared in full.
int CC_PANEL(int panel, int event, void* callbackData, int eventData1, int eventData2);

// The array's bound is not visible through this declaration, so kScopeCallbackCount gives the
// number of entries; both must describe the same table.
extern const CallbackEntry kScopeCallbacks[];
extern const std::size_t kScopeCallbackCount;

// Registers kScopeCallbacks with the user interface.
void RegisterScopeCallbacks();
