// The settings file "PanelSettings.cfg" beside the program: the main panel's place, the last
// package and backup paths, and the port settings of the firmware-update panel.
#pragma once

// Reads the file at settingsPath into the panels and paths; a missing file, or one of another
// file type, leaves the resource's values and both paths at projectDir. Shows the backup path.
void ReadPanelSettings();

// Writes the file at settingsPath whole, taking comPort and baudIndex from the panel first.
void WritePanelSettings();
