// Any bytes as serial-ports.ini: every COM number still maps to a device node, the same one each
// time; a file that names no COM item maps every number to its fallback node, and an item that a
// file holds alone is what its number maps to.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rs232/port_map.h"
#include "platform/utility/utility.h"
#include "tests/fuzz/target_support.h"

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

const std::string& Directory() {
    static const std::string dir = [] {
        std::string d = mirx_fuzz::RunDirectory("ports");
        SetProjectDirForTesting(d.c_str());
        for (int port = rs232::kFirstPort; port <= rs232::kLastPort; ++port)
            unsetenv(("MIRX_COM" + std::to_string(port)).c_str());
        return d;
    }();
    return dir;
}

std::string Fallback(int port) {
    return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirx_fuzz::Input in(data, size);
    const int port = rs232::kFirstPort + in.Byte() % rs232::kLastPort;
    const std::string text = in.Rest();
    mirx_fuzz::WriteFile(Directory(), "serial-ports.ini", text);

    const std::string device = rs232::DeviceForPort(port);
    Check(!device.empty());
    // A name is never more than one line of the file, and never holds a zero byte: a value with
    // one is refused, not cut before it.
    Check(device.find('\n') == std::string::npos);
    Check(device.find('\0') == std::string::npos);
    Check(rs232::DeviceForPort(port) == device);

    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("com") == std::string::npos) {
        for (int p : {rs232::kFirstPort, port, rs232::kLastPort})
            Check(rs232::DeviceForPort(p) == Fallback(p));
    }

    // A node named by the input's own letters, as the only item of a file.
    std::string node = "/dev/";
    for (char c : text) {
        if (node.size() < 40 &&
            (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            node += c;
    }
    mirx_fuzz::WriteFile(Directory(), "serial-ports.ini",
                         "[PORTS]\r\nCOM" + std::to_string(port) + " = " + node + "\r\n");
    Check(rs232::DeviceForPort(port) == node);
    Check(port == rs232::kLastPort || rs232::DeviceForPort(port + 1) == Fallback(port + 1));
    return 0;
}
