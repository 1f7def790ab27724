// The loader's serial port in its two configurations, its error texts, and the status box every
// text of the loader goes to.
#pragma once

#include <cstdint>

// Baud rate of an index; any index outside 0 to 4 gives 19200.
long BaudIndexTable(int index);
// The index of the rate BaudIndexTable gives for index: index itself within 0 to 4, else 1.
int BaudIndexUsed(int index);
// Text of a negative port result code; codes outside the table (-13 among them) give
// "RS-232 error!".
const char* ComErrorTexts(int code);

inline constexpr long kBootLoaderBaudRate = 115200;

// The result of the last open, and the error text it appended.
extern int16_t comStatus;
inline constexpr int kComErrorTextLen = 52;
extern char comErrorText[kComErrorTextLen];

// Appends a text to the status box of the firmware-update panel.
void AppendStatus(const char* text);

// Close comPort, then open it for normal work at the rate of baudIndex, or for the boot loader
// (115200 baud, XON/XOFF). A failure appends its error text and leaves the port closed.
void OpenComPort();
void OpenBootLoaderPort();
// Closes comPort, whatever its state.
void CloseComPort();
