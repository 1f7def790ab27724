// The boot loader's texts: its banner and its reply to each S-record.
#pragma once

#include <cstddef>
#include <string>

#include "sensor/srecord.h"

namespace mirx::sensor {

inline constexpr char kBanner[] = "\r\n\r\n Waiting for application S-Record.\r\n";

struct BootReply {
    std::string text;
    bool hold = false;  // a data record being programmed: the line is held meanwhile
    bool end = false;   // the application starts once the reply is out
};

// Faults that change a reply.
struct ReplyShape {
    bool refused = false;      // a good record fails as if programming it had gone wrong
    bool echo = false;         // a good record's "." follows its own text and CR LF
    bool start_error = false;  // the start text of an end record is followed by an error line
    bool zero_byte = false;    // the reply begins with a zero byte
};

BootReply ReplyTo(const Record& record, const ReplyShape& shape = {});

// Where the banner is cut when a fault sends it in two pieces.
inline constexpr std::size_t kBannerSplit = 16;

}  // namespace mirx::sensor
