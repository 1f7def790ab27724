// The settings file "MIRX-Scope.ini" and the parameter INI files.
#pragma once

#include "scope/link/app_calls.h"  // WriteAppVarToIniFile

// The settings file, read back.
void ReadAppVarFromIniFile(const char* path);

// Both parameter sets as named integers ("PARA0", "PARA1"). 0, or negative when the file could
// not be written (an older file there stays whole) or not read (the sets stay as they were).
int SendParaToFileI(const char* path);
int ReadParaFromFileI(const char* path);

// Both sets as 30 plain numbers, the payload words a SEND carries; nothing in the program
// invokes them.
void SendParaToFile();
void ReadParaFromFile();
extern char dataFilePath[];
