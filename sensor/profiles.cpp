// Built-in identities. Family, model and pixel count follow the scope program's model table, so a
// program that reads the hardware information sees the sensor its firmware text names.
#include <string_view>

#include "sensor/sensor.h"

namespace mirx::sensor {
namespace {

struct ProfileRow {
    std::string_view name;
    std::string_view firmware_text;
    uint16_t family;
    uint16_t model;
    uint16_t pixel_count;
    uint16_t firmware_version;
    uint16_t video_scale;
};

constexpr ProfileRow kProfiles[] = {
    {"mirx75-324", "MIRX-75  Edge-Sensor  Firmware V3.24  Model 20650  4096 Pixel", 103, 20650,
     4096, 324, 1024},
    {"mirx75-321", "MIRX-75  Edge-Sensor  Firmware V3.21  Model 20650  4096 Pixel", 103, 20650,
     4096, 321, 1024},
    {"mirx75-309", "MIRX-75  Edge-Sensor  Firmware V3.09  Model 20650  4096 Pixel", 103, 20650,
     4096, 309, 1024},
    {"mirx75-4608", "MIRX-75  Edge-Sensor  Firmware V3.24  Model 750  4608 Pixel", 103, 750, 4608,
     324, 1024},
    // Sibling family: the firmware text is what the programs judge them by.
    {"tvox-kn", "T-VOX-KN-16  Edge-Sensor  Firmware V3.05  Model 160  1024 Pixel", 101, 160, 1024,
     305, 256},
    {"tvox-ks", "T-VOX-KS-32  Edge-Sensor  Firmware V3.12  Model 520  2048 Pixel", 102, 520, 2048,
     312, 256},
    {"tvox-kr", "T-VOX-KR-16  Edge-Sensor  Firmware V3.08  Model 170  1024 Pixel", 101, 170, 1024,
     308, 256},
    {"unknown-text", "OPTOLINE LS-4000  Firmware V2.10  4096 Pixel", 0, 0, 4096, 210, 1024},
    {"family-105", "MIRX-90  Edge-Sensor  Firmware V3.24  Model 9000  2048 Pixel", 105, 9000, 2048,
     324, 1024},
};

Profile FromRow(const ProfileRow& row) {
    Profile profile;
    profile.name = row.name;
    profile.firmware_text = row.firmware_text;
    profile.family = row.family;
    profile.model = row.model;
    profile.pixel_count = row.pixel_count;
    profile.firmware_version = row.firmware_version;
    profile.video_scale = row.video_scale;
    return profile;
}

}  // namespace

std::vector<std::string> ProfileNames() {
    std::vector<std::string> names;
    for (const ProfileRow& row : kProfiles) {
        names.emplace_back(row.name);
    }
    return names;
}

std::optional<Profile> FindProfile(std::string_view name) {
    for (const ProfileRow& row : kProfiles) {
        if (row.name == name) {
            return FromRow(row);
        }
    }
    return std::nullopt;
}

}  // namespace mirx::sensor
