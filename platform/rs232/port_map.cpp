#include "platform/rs232/port_map.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/utility/utility.h"

namespace rs232 {

namespace {

constexpr const char* kMapFileName = "serial-ports.ini";
constexpr const char* kMapSection = "PORTS";
constexpr const char* kEnvPrefix = "MIRX_COM";
constexpr const char* kItemPrefix = "COM";
constexpr const char* kFallbackPrefix = "/dev/ttyS";
// A port map is a handful of lines; reading stops here so that a stray huge file costs nothing.
constexpr std::streamsize kMaxMapFileBytes = 64 * 1024;

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string ReadMapFile() {
    char dir[MAX_DIRNAME_LEN];
    char path[MAX_PATHNAME_LEN];
    if (GetProjectDir(dir) != 0 || MakePathname(dir, kMapFileName, path) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text(static_cast<size_t>(kMaxMapFileBytes), '\0');
    in.read(text.data(), kMaxMapFileBytes);
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// Value of item `item` in section `section` of INI text, names compared regardless of case and
// surrounding blanks, enclosing double quotes removed; empty when there is none.
std::string FindIniItem(const std::string& text, const std::string& section,
                        const std::string& item) {
    std::istringstream lines(text);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        const std::string_view l = Trim(line);
        if (l.empty() || l.front() == ';' || l.front() == '#')
            continue;
        if (l.front() == '[') {
            const auto close = l.find(']');
            inSection =
                close != std::string_view::npos && SameName(Trim(l.substr(1, close - 1)), section);
            continue;
        }
        const auto equals = l.find('=');
        if (!inSection || equals == std::string_view::npos)
            continue;
        if (!SameName(Trim(l.substr(0, equals)), item))
            continue;
        std::string_view value = Trim(l.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return {};
}

}  // namespace

std::string DeviceForPort(int port) {
    const std::string number = std::to_string(port);
    const char* env = std::getenv((kEnvPrefix + number).c_str());
    if (env != nullptr && env[0] != '\0')
        return env;

    std::string mapped = FindIniItem(ReadMapFile(), kMapSection, kItemPrefix + number);
    if (!mapped.empty())
        return mapped;

    return kFallbackPrefix + std::to_string(port - 1);
}

}  // namespace rs232
