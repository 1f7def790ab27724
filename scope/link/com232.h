// The scope program's serial line to the sensor: opening the port, the receive callback that
// decodes each 36-byte answer, and the shared answer wait.
#pragma once

#include <cstdint>

// Link settings.
extern uint16_t comPort;
extern uint16_t baudIndex;
extern uint16_t savedComPort;
extern uint16_t savedBaudIndex;

// Kind of the last decoded answer (0 = none since the last request), and "a frame came".
extern int rxResult;
extern int rxReady;

inline constexpr int kStatusTextLen = 72;
extern char statusText[kStatusTextLen + 1];

inline constexpr double comTimeout = 1.5;
inline constexpr int rxEventMask = 0x8000;
inline constexpr int kRxNotifyCount = 36;
inline constexpr int kRxEventChar = 0x55;
inline constexpr int kComQueueBytes = 4096;

// Baud rate of an index; any index outside 0 to 4 gives 19200.
long BaudIndexTable(int index);

// Text of a negative port result code.
const char* ComErrorTexts(int code);

// Copies text (at most 72 characters) into statusText.
void SetStatusText(const char* text);
// statusText into the main panel's status line.
void ShowStatusText();

// Opens the port at the indexed rate and attaches the receive callback. 0 or a negative code.
int InitRS232(int port, int baudIdx);
// The open both InitRS232 and the baud-rate change make: the port at the indexed rate with the
// program's settings and the receive callback; a failure puts its text in statusText.
int OpenLinkPort(int port, int baudIdx);

// Platform serial callbacks.
void RX_Receive_Function(int port, int eventMask, void* callbackData);
void RX_Receive_18bytes(int port, int eventMask, void* callbackData);

// Waits, processing events, until an answer was decoded or comTimeout ran out; returns rxResult.
int WaitRxFull();

// Raw reads (firmware text, data blocks) take the callback off the port and put it back after.
void DetachRxCallback();
void AttachRxCallback();
