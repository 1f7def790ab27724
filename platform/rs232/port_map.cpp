#include "platform/rs232/port_map.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/inifile/inifile.h"
#include "platform/utility/utility.h"

namespace rs232 {

namespace {

constexpr const char* kMapFileName = "serial-ports.ini";
constexpr const char* kMapSection = "PORTS";
constexpr const char* kEnvPrefix = "MIRX_COM";
constexpr const char* kItemPrefix = "COM";
constexpr const char* kFallbackPrefix = "/dev/ttyS";
// Filled into the value buffer before reading: any byte but zero.
constexpr char kUnwritten = '\xFF';

// The node item `item` of the map file names; empty when the file, its section or the item is
// missing, or when the value cannot be a path: one holding a zero byte would open the node named
// by the part before it, so such a line is refused as a malformed one is.
std::string MappedDevice(const std::string& item) {
    char dir[MAX_DIRNAME_LEN];
    char path[MAX_PATHNAME_LEN];
    long fileSize = 0;
    if (GetProjectDir(dir) != 0 || MakePathname(dir, kMapFileName, path) != 0 ||
        GetFileInfo(path, &fileSize) != 1 || fileSize < 0 ||
        static_cast<unsigned long>(fileSize) > INI_MAX_FILE_BYTES)
        return {};
    IniText ini = Ini_New(0);
    if (ini == nullptr)
        return {};
    // No value is longer than the file, so it is never cut; one that fills the buffer all the
    // same (the file grew since) is refused.
    std::vector<char> value(static_cast<std::size_t>(fileSize) + 2, kUnwritten);
    const bool found =
        Ini_ReadFromFile(ini, path) == 0 &&
        Ini_GetStringIntoBuffer(ini, kMapSection, item.c_str(), value.data(), value.size()) == 1;
    Ini_Dispose(ini);
    if (!found)
        return {};
    // The value is copied whole, zero bytes included, and ended by a zero byte after which the
    // buffer is as it was filled: the first zero byte ends the value only if it is the last one.
    const std::size_t length = std::strlen(value.data());
    std::size_t end = value.size() - 1;
    while (value[end] != '\0')
        --end;
    if (length != end || length + 1 == value.size())
        return {};
    return std::string(value.data(), length);
}

}  // namespace

std::string DeviceForPort(int port) {
    const std::string number = std::to_string(port);
    const char* env = std::getenv((kEnvPrefix + number).c_str());
    if (env != nullptr && env[0] != '\0')
        return env;

    std::string mapped = MappedDevice(kItemPrefix + number);
    if (!mapped.empty())
        return mapped;

    return kFallbackPrefix + std::to_string(port - 1);
}

}  // namespace rs232
