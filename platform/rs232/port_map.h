// Which device node a COM number stands for.
#pragma once

#include <string>

namespace rs232 {

inline constexpr int kFirstPort = 1;
inline constexpr int kLastPort = 255;

inline bool IsPortNumber(int port) {
    return port >= kFirstPort && port <= kLastPort;
}

// MIRX_COM<n> from the environment, else item COM<n> of section [PORTS] of serial-ports.ini in
// the program's directory, else /dev/ttyS<n-1>. The port number must be in range.
std::string DeviceForPort(int port);

}  // namespace rs232
