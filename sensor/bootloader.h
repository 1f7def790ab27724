// The boot loader's texts: its banner and its reply to each S-record.
#pragma once

#include <string>

#include "sensor/srecord.h"

namespace mirx::sensor {

inline constexpr char kBanner[] = "\r\n\r\n Waiting for application S-Record.\r\n";

struct BootReply {
    std::string text;
    bool hold = false;  // a data record being programmed: the line is held meanwhile
    bool end = false;   // the application starts once the reply is out
};

// refused: a good record that a fault makes fail as if programming it had gone wrong.
BootReply ReplyTo(const Record& record, bool refused);

}  // namespace mirx::sensor
