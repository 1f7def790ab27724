// Every callback the resource file names, and the table that binds the names to them.
#pragma once

#include <cstddef>

#include "loader/ctrl_callback.h"
#include "platform/ui/ui.h"

// Panels.
LOADER_PANEL_CALLBACK(CBF_MAINP);
LOADER_PANEL_CALLBACK(CBF_FWUDP);
LOADER_PANEL_CALLBACK(CBF_INIFILEP);
LOADER_PANEL_CALLBACK(CBF_PASSWORDP);

// Firmware-update panel.
LOADER_CTRL_CALLBACK(CBF_ButtonTryToConnect);
LOADER_CTRL_CALLBACK(CBF_EditSelectComPort);
LOADER_CTRL_CALLBACK(CBF_EditSelectBaudrate);
LOADER_CTRL_CALLBACK(CBF_ButtonClearWindow);
LOADER_CTRL_CALLBACK(CBF_DispStatus);
LOADER_CTRL_CALLBACK(CBF_ButtonReadFW);
LOADER_CTRL_CALLBACK(CBF_DispEEPROMTransferFile);
LOADER_CTRL_CALLBACK(CBF_ButtonReadEEPROM);
LOADER_CTRL_CALLBACK(CBF_ButtonSaveEEPROM);
LOADER_CTRL_CALLBACK(CBF_ButtonArmJX);
LOADER_CTRL_CALLBACK(CBF_ButtonDisarmJX);

// Package editor.
LOADER_CTRL_CALLBACK(CBF_ButtonSaveInifile);
LOADER_CTRL_CALLBACK(CBF_ButtonLoadInifile);
LOADER_CTRL_CALLBACK(CBF_ButtonReturnToFWUDP);
LOADER_CTRL_CALLBACK(CBF_TextboxComment);
LOADER_CTRL_CALLBACK(CBF_GridPage);
LOADER_CTRL_CALLBACK(CBF_EditCreateEEBackup);
LOADER_CTRL_CALLBACK(CBF_EditProgMemFirst);
LOADER_CTRL_CALLBACK(CBF_EditSrecFileNameP);
LOADER_CTRL_CALLBACK(CBF_EditSrecFileNameC);

// Password popup.
LOADER_CTRL_CALLBACK(CBF_StringEnterPW);

extern const CallbackEntry kLoaderCallbacks[];
extern const std::size_t kLoaderCallbackCount;

// Registers kLoaderCallbacks with the user interface.
void RegisterLoaderCallbacks();
