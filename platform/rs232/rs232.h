// Serial ports addressed by COM number (1 to 255), on POSIX termios.
//
// A COM number maps to a device node: the environment variable MIRX_COM<n>, else item "COM<n>" of
// section "PORTS" in serial-ports.ini beside the program, else /dev/ttyS<n-1>.
#pragma once

// Result codes of the port operations.
inline constexpr int kComErrUnknownSystem = -1;
inline constexpr int kComErrInvalidPort = -2;
inline constexpr int kComErrPortNotOpen = -3;
inline constexpr int kComErrUnknownIO = -4;
inline constexpr int kComErrNoPortFound = -6;
inline constexpr int kComErrCannotOpenPort = -7;
inline constexpr int kComErrInvalidParameter = -13;
inline constexpr int kComErrTimeout = -99;

// Receive-count event of InstallComCallback.
inline constexpr int kComEventReceive = 0x8000;

// Opens and configures a port: raw, the given rate, parity (0 none, 1 odd, 2 even), data bits
// (5 to 8), stop bits (1 or 2), and an input queue of inputQueueSize bytes kept by this library.
// The device name is ignored (the mapping above decides). Returns 0 or a negative code.
int OpenComConfig(int port, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);

// Closes; harmless on a port that is not open. Returns 0.
int CloseCom(int port);

// Time limit in seconds of ComRd, ComRdTerm and ComWrt.
int SetComTime(int port, double seconds);

// 0: no hardware handshake; 1: RTS/CTS.
int SetCTSMode(int port, int mode);

// 1: XON/XOFF in both directions; 0: off.
int SetXMode(int port, int mode);

// Discard what waits in the input queue (ours and the driver's) or in the output queue.
int FlushInQ(int port);
int FlushOutQ(int port);

// Bytes waiting; negative on a port error.
int GetInQLen(int port);
int GetOutQLen(int port);

// Queues count bytes for sending; returns the number written, or a negative code.
int ComWrt(int port, const char* buffer, int count);

// Reads count bytes, waiting at most the time limit; returns the number read, or a negative code.
int ComRd(int port, char* buffer, int count);

// As ComRd, but stops after a byte equal to terminationByte (which is not stored).
int ComRdTerm(int port, char* buffer, int count, int terminationByte);

using ComCallbackPtr = void (*)(int portNumber, int eventMask, void* callbackData);

// eventMask kComEventReceive: callback(port, kComEventReceive, callbackData) runs whenever
// notifyCount or more bytes wait, in the user-interface thread, only while events are processed,
// never nested in itself. eventMask 0 removes the callback. The event character is unused.
int InstallComCallback(int port, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callback, void* callbackData);

// Device node a COM number maps to (for messages and tests); empty for a port outside 1 to 255.
const char* ComPortDeviceName(int port);
