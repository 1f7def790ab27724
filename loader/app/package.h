// The package file for the update and in the package editor.
#pragma once

// Reads the package at iniFilePath into the package values and the editor's controls; clears
// filesLoaded when the package is incomplete, never sets it.
void ReadIniFile();

// Takes the editor's controls into the package values and writes them to iniFilePath.
// 0 once the file is written whole, negative when it was not (an old file stays as it was).
int WriteIniFile();

// The package load for the update: choose a file, read it, build and look for its S-record
// files; filesLoaded is 1 only when all of that worked. Reports in the status box.
void LoadFirmwareIni();
