// The sensor's whole EEPROM saved to a backup file, and a backup file written back into it
// through the page table of the loaded package.
#pragma once

// Reads all 16 pages into eepromImage and, when every block came, writes the backup file at
// eepromFilePath. The outcome is in transferOk and in the status box.
void ReadEEPROMBackup();

// Reads and checks the backup file at eepromFilePath, writes its groups to the pages pageTable
// names and restarts the sensor. A file that is not a complete backup is refused before any
// frame is sent. The outcome is in transferOk and in the status box.
void WriteEEPROMBackup();

// The backup file popup: the chosen path goes into eepromFilePath and control 14. Returns the
// popup's result: 0 or less nothing chosen, 1 an existing file, 2 a new file name.
int SelectEEPROMBackupFile();
