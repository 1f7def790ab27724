// Panels and controls of "QuilletV41.uir". Every number the loader addresses is named here and
// nowhere else; a test checks each entry of kLoaderControls against the resource file.
#pragma once

inline constexpr const char* kLoaderUirFile = "QuilletV41.uir";

// Resource numbers of the four panels.
inline constexpr int RES_FWUD = 1;
inline constexpr int RES_INIFILE = 2;
inline constexpr int RES_MAIN = 3;
inline constexpr int RES_PASSWORD = 4;

// Firmware-update panel.
inline constexpr int FWUD_COMPORT = 3;    // COM port number, u16
inline constexpr int FWUD_BAUDINDEX = 4;  // baud index 0 to 4, u16
inline constexpr int FWUD_READFW = 5;     // operation buttons 5, 6, 7, 12, 13: dimmed while busy
inline constexpr int FWUD_ARM = 6;
inline constexpr int FWUD_CONNECT = 7;
inline constexpr int FWUD_DISARM = 8;  // never dimmed: it must act while an update runs
inline constexpr int FWUD_CLEAR = 9;
inline constexpr int FWUD_STATUS = 10;  // status box: every loader text is appended here
inline constexpr int FWUD_READEEPROM = 12;
inline constexpr int FWUD_SAVEEEPROM = 13;
inline constexpr int FWUD_EEPROMFILE = 14;  // path of the current EEPROM backup file

// Package editor panel.
inline constexpr int INI_SAVE = 2;
inline constexpr int INI_LOAD = 3;
inline constexpr int INI_RETURN = 4;
inline constexpr int INI_COMMENT = 5;       // text box
inline constexpr int INI_PAGETABLE = 6;     // 16 columns x 2 rows
inline constexpr int INI_CREATEBACKUP = 7;  // 0 or 1
inline constexpr int INI_PROGMEMFIRST = 8;  // 0 or 1
inline constexpr int INI_PSRECNAME = 9;     // program-memory S-record file name
inline constexpr int INI_SRECNAME = 10;     // firmware S-record file name

// The page table's size: row 1 holds the backup groups, row 2 the EEPROM pages.
inline constexpr int INI_PAGETABLE_COLUMNS = 16;
inline constexpr int INI_PAGETABLE_ROWS = 2;

// Password popup.
inline constexpr int PW_FIELD = 3;

// Every addressed control with its panel's resource number, kind, value type ("" for kinds that
// hold none) and callback, checked against the resource file.
struct LoaderControl {
    int resource;
    int control;
    const char* kind;
    const char* dataType;
    const char* callback;
};
// clang-format off
inline constexpr LoaderControl kLoaderControls[] = {
    {RES_FWUD,     FWUD_COMPORT,     "numeric",        "u16",    "CBF_EditSelectComPort"},
    {RES_FWUD,     FWUD_BAUDINDEX,   "ring",           "u16",    "CBF_EditSelectBaudrate"},
    {RES_FWUD,     FWUD_READFW,      "command_button", "",       "CBF_ButtonReadFW"},
    {RES_FWUD,     FWUD_ARM,         "command_button", "",       "CBF_ButtonArmJX"},
    {RES_FWUD,     FWUD_CONNECT,     "command_button", "",       "CBF_ButtonTryToConnect"},
    {RES_FWUD,     FWUD_DISARM,      "command_button", "",       "CBF_ButtonDisarmJX"},
    {RES_FWUD,     FWUD_CLEAR,       "command_button", "",       "CBF_ButtonClearWindow"},
    {RES_FWUD,     FWUD_STATUS,      "text_box",       "string", "CBF_DispStatus"},
    {RES_FWUD,     FWUD_READEEPROM,  "command_button", "",       "CBF_ButtonReadEEPROM"},
    {RES_FWUD,     FWUD_SAVEEEPROM,  "command_button", "",       "CBF_ButtonSaveEEPROM"},
    {RES_FWUD,     FWUD_EEPROMFILE,  "string",         "string", "CBF_DispEEPROMTransferFile"},
    {RES_INIFILE,  INI_SAVE,         "command_button", "",       "CBF_ButtonSaveInifile"},
    {RES_INIFILE,  INI_LOAD,         "command_button", "",       "CBF_ButtonLoadInifile"},
    {RES_INIFILE,  INI_RETURN,       "command_button", "",       "CBF_ButtonReturnToFWUDP"},
    {RES_INIFILE,  INI_COMMENT,      "text_box",       "string", "CBF_TextboxComment"},
    {RES_INIFILE,  INI_PAGETABLE,    "table",          "",       "CBF_GridPage"},
    {RES_INIFILE,  INI_CREATEBACKUP, "numeric",        "int",    "CBF_EditCreateEEBackup"},
    {RES_INIFILE,  INI_PROGMEMFIRST, "numeric",        "int",    "CBF_EditProgMemFirst"},
    {RES_INIFILE,  INI_PSRECNAME,    "string",         "string", "CBF_EditSrecFileNameP"},
    {RES_INIFILE,  INI_SRECNAME,     "string",         "string", "CBF_EditSrecFileNameC"},
    {RES_PASSWORD, PW_FIELD,         "string",         "string", "CBF_StringEnterPW"},
};
// clang-format on
