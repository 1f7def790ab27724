// The mirx-sensor command line.
#pragma once

#include <string>

#include "sensor/sensor.h"

namespace mirx::sensor {

struct CommandLine {
    std::string link;  // symbolic link to the slave device; empty for none
    bool list_profiles = false;
    bool verbose = false;
    bool help = false;
    Options options;
};

// Parses argv[1..argc-1]; false with a message in *error on a bad option or value.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error);

std::string Usage();

}  // namespace mirx::sensor
