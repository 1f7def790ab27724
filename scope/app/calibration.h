// The calibration file and programming the linearisation table into the sensor's X-flash.
#pragma once

#include <cstdint>

// Popup, then the file: umSlope from its header, 1024 words into table. 1 when the table was read.
int ReadCalibrationDataFromFile(char* path, uint16_t* table);

// The other table reader, bound to no control: popup, then the text file's values, 1024 for a
// model 400 and 2048 otherwise, each + 32767 (modulo 65536) into linTable. The FileToArray
// result (0 when read, negative when not, linTable then unchanged), or 1 when the popup is
// cancelled.
int ReadLinDataFromFile();

// One page clear (pages 1 to 15), one 8-word write, one page of 256 words. 1 when answered.
int ClearXFLASH(uint16_t address);
int WriteXFLASH(uint16_t address, int count, const uint16_t* words);
int WritePageToXFLASH(uint16_t address, const uint16_t* words);
