// The termios side of a port: rate, character frame and handshakes.
#pragma once

#include <termios.h>

namespace rs232 {

struct LineSettings {
    long baudRate;
    int parity;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int dataBits;
    int stopBits;
};

// Whether the settings can be put on a line at all (a known rate, frame values in range).
bool IsValid(const LineSettings& settings);

// Raw mode with the settings, the receiver on, modem lines ignored, no handshake; the settings
// must be valid.
void PutLineSettings(termios& t, const LineSettings& settings);

// PutLineSettings on the device. Returns false when the settings are invalid or the driver
// refuses them.
bool ApplyLineSettings(int fd, const LineSettings& settings);

// XON/XOFF in both directions with the start and stop characters 0x11 and 0x13.
bool SetSoftwareHandshake(int fd, bool on);
// RTS/CTS.
bool SetHardwareHandshake(int fd, bool on);

}  // namespace rs232
