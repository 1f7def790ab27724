// The settings file "MIRX-Scope.ini" and the parameter INI files.
#pragma once

// Settings: COM port and baud of the connect popup, the main panel's place and size or
// maximised state, the hardware type.
void WriteAppVarToIniFile(const char* path);
void ReadAppVarFromIniFile(const char* path);

// Both parameter sets as named integers ("PARA0", "PARA1").
void SendParaToFileI(const char* path);
void ReadParaFromFileI(const char* path);
