// Any characters as the boot loader of the stand-in sensor takes them: every record it reports
// good is one by the format's own rules (type, count, hex digits, checksum), every other one is
// reported with its fault, and each gets the reply of its kind. What records hold was taken from
// the input in order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sensor/bootloader.h"
#include "sensor/srecord.h"
#include "tests/fuzz/target_support.h"

namespace {

using mirx::sensor::Record;
using mirx::sensor::RecordError;

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Address bytes of S0 to S9 by the format; S4 is reserved.
int AddressBytes(int type) {
    // clang-format off
    constexpr struct { int type; int bytes; } kAddress[] = {
        {0, 2}, {1, 2}, {2, 3}, {3, 4}, {5, 2}, {6, 3}, {7, 4}, {8, 3}, {9, 2},
    };
    // clang-format on
    for (const auto& a : kAddress) {
        if (a.type == type)
            return a.bytes;
    }
    return -1;
}

// A good record, read from its text alone.
void CheckGood(const Record& r) {
    const std::string& t = r.text;
    Check(t.size() >= 4 && t[0] == 'S' && t[1] >= '0' && t[1] <= '9');
    Check(r.type == t[1] - '0');
    const int addressBytes = AddressBytes(r.type);
    Check(addressBytes > 0);
    for (std::size_t i = 2; i < t.size(); ++i)
        Check(Hex(t[i]) >= 0);
    const int count = Hex(t[2]) << 4 | Hex(t[3]);
    Check(t.size() == 4 + 2 * static_cast<std::size_t>(count));
    Check(count >= addressBytes + 1);
    int sum = 0;
    uint32_t address = 0;
    for (int i = 0; i <= count; ++i) {
        const int byte = Hex(t[2 + 2 * i]) << 4 | Hex(t[3 + 2 * i]);
        sum += byte;
        if (i >= 1 && i <= addressBytes)
            address = address << 8 | static_cast<uint32_t>(byte);
    }
    Check((sum & 0xFF) == 0xFF);
    Check(r.address == address);
    Check(r.data_bytes == count - addressBytes - 1);
}

void CheckRecord(const Record& r, const std::string& fed, std::size_t& matched) {
    // The record's characters come from the input in order (flow-control bytes left out).
    for (char c : r.text) {
        while (matched < fed.size() && fed[matched] != c)
            ++matched;
        Check(matched < fed.size());
        ++matched;
    }
    for (char c : r.text)
        Check(c != 0x11 && c != 0x13);
    if (r.error == RecordError::kNone)
        CheckGood(r);
    Check(std::string(mirx::sensor::RecordErrorText(r.error)) != "unknown");

    for (int shapeBits = 0; shapeBits < 16; ++shapeBits) {
        const mirx::sensor::ReplyShape shape{(shapeBits & 1) != 0, (shapeBits & 2) != 0,
                                             (shapeBits & 4) != 0, (shapeBits & 8) != 0};
        const mirx::sensor::BootReply reply = mirx::sensor::ReplyTo(r, shape);
        const bool good = r.error == RecordError::kNone && !shape.refused;
        Check(!reply.text.empty());
        Check(reply.end == (good && r.IsEnd()));
        Check(reply.hold == (good && r.IsData()));
        Check(shape.zero_byte == (reply.text[0] == '\0'));
        Check((reply.text.find("Error") != std::string::npos) ==
              (!good || (shape.start_error && r.IsEnd())));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fed(reinterpret_cast<const char*>(data), size);
    mirx::sensor::RecordReader reader;
    std::size_t matched = 0;
    for (char c : fed) {
        if (std::optional<Record> r = reader.Feed(c))
            CheckRecord(*r, fed, matched);
    }
    const bool partial = reader.Partial();
    const std::optional<Record> last = reader.Expire();
    Check(last.has_value() == partial);
    if (last) {
        Check(last->error == RecordError::kIncomplete);
        CheckRecord(*last, fed, matched);
    }
    Check(!reader.Partial() && !reader.Expire());
    return 0;
}
