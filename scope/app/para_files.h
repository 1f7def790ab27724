// The settings file "MIRX-Scope.ini" and the parameter INI files.
#pragma once

// Settings: COM port and baud of the connect popup, the main panel's place and size or
// maximised state, the hardware type.
void WriteAppVarToIniFile(const char* path);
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
