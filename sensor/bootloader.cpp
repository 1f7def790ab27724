#include "sensor/bootloader.h"

#include <cstdio>

namespace mirx::sensor {

namespace {

BootReply PlainReply(const Record& record, bool refused) {
    BootReply reply;
    if (record.error != RecordError::kNone) {
        reply.text = std::string("\r\nError: ") + RecordErrorText(record.error) + "\r\n";
        return reply;
    }
    if (refused) {
        reply.text = "\r\nError: programming failed\r\n";
        return reply;
    }
    if (record.IsEnd()) {
        // As many digits as the record's address field has.
        const int digits = record.type == 7 ? 8 : record.type == 8 ? 6 : 4;
        char text[80];
        std::snprintf(text, sizeof text, "\r\nApplication started from address 0x%0*X\r\n", digits,
                      static_cast<unsigned>(record.address));
        reply.text = text;
        reply.end = true;
        return reply;
    }
    reply.text = ".";
    reply.hold = record.IsData();
    return reply;
}

}  // namespace

BootReply ReplyTo(const Record& record, const ReplyShape& shape) {
    BootReply reply = PlainReply(record, shape.refused);
    const bool good = record.error == RecordError::kNone && !shape.refused;
    if (good && shape.echo && !record.IsEnd()) {
        reply.text = record.text + "\r\n" + reply.text;
    }
    if (good && shape.start_error && record.IsEnd()) {
        reply.text += "\r\nError: application checksum\r\n";
    }
    if (shape.zero_byte) {
        reply.text.insert(reply.text.begin(), '\0');
    }
    return reply;
}

}  // namespace mirx::sensor
