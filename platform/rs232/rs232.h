// Serial ports addressed by COM number (1 to 255), on POSIX termios.
//
// A COM number maps to a device node: the environment variable MIRX_COM<n>, else item "COM<n>" of
// section "PORTS" in serial-ports.ini beside the program, else /dev/ttyS<n-1>.
//
// Call everything from the thread that runs the Qt event loop. A line whose peer hangs up or whose
// device goes away is lost: the bytes already queued can still be read, then GetInQLen, ComRd,
// ComRdTerm, ComWrt, GetOutQLen, the flushes and the handshake calls report kComErrUnknownIO until
// the port is closed and opened again.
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

// Opens and configures a port: raw, the given rate, parity (0 none, 1 odd, 2 even, 3 mark,
// 4 space), data bits (5 to 8), stop bits (1 or 2), and an input queue of inputQueueSize bytes
// kept by this library.
// The device name is ignored (the mapping above decides). The output queue is the driver's.
// A port that is already open is closed first. A node that cannot be opened, is not a terminal or
// is held by another open (in this process or another) gives kComErrCannotOpenPort; a rate without
// a termios speed, a frame value out of range or a queue size outside 1 to 1 MiB gives
// kComErrInvalidParameter. Returns 0 or a negative code.
int OpenComConfig(int port, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);

// Closes, removes the callback and releases the port's lock; harmless on a port that is not open.
// Returns 0 (kComErrInvalidPort outside 1 to 255).
int CloseCom(int port);

// Time limit in seconds of ComRd, ComRdTerm and ComWrt: 5 s after opening; 0 takes only what is
// there without waiting.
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

// Queues count bytes for sending; returns the number written (fewer when the time limit ran out
// with the driver's buffer full or the peer holding XOFF), kComErrTimeout when none could be
// written, or another negative code.
int ComWrt(int port, const char* buffer, int count);

// Sleeps until the line brings new bytes or seconds passed, without processing events, and
// moves what came into the queue; bytes already queued do not end the wait. For polling loops
// that must not process events yet must not keep a core busy. Returns the queue length, at once
// when the queue is full; or a negative code: kComErrUnknownIO at once for a lost line (bytes
// queued before it can still be read), kComErrInvalidParameter for a negative or infinite time.
int ComWaitInput(int port, double seconds);

// Reads count bytes, waiting at most the time limit; returns the number read (fewer, even 0, on the
// time-out), or a negative code.
int ComRd(int port, char* buffer, int count);

// As ComRd, but stops after a byte equal to terminationByte (which is taken from the queue but not
// stored); returns the number stored.
int ComRdTerm(int port, char* buffer, int count, int terminationByte);

using ComCallbackPtr = void (*)(int portNumber, int eventMask, void* callbackData);

// eventMask kComEventReceive: callback(port, kComEventReceive, callbackData) runs whenever
// notifyCount or more bytes wait, in the user-interface thread, only while events are processed,
// never nested in itself. After a call the callback comes again once the queue has changed (new
// bytes, or bytes the callback took) and still holds notifyCount. eventMask 0 removes the callback
// and no call follows, even for bytes already queued. The event character is unused. notifyCount
// must lie between 1 and the input queue size. Needs a QCoreApplication (else
// kComErrUnknownSystem).
int InstallComCallback(int port, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callback, void* callbackData);

// Device node a COM number maps to (for messages and tests); empty for a port outside 1 to 255.
const char* ComPortDeviceName(int port);
