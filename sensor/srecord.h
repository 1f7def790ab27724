// S-records as the boot loader takes them: character by character, each record ended by its own
// length field, since the loader sends no line ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mirx::sensor {

enum class RecordError {
    kNone,
    kBadType,      // not S0 to S9, or the reserved S4
    kBadLength,    // count too small for the address and checksum of its type
    kBadHexDigit,  // a character that is not a hex digit inside the record
    kIncomplete,   // the next record began, or the bytes stopped, before the count was reached
    kBadChecksum,
};

const char* RecordErrorText(RecordError error);

struct Record {
    std::string text;  // the characters taken, without line ends or flow-control bytes
    RecordError error = RecordError::kNone;
    int type = -1;         // 0 to 9, -1 when unknown
    uint32_t address = 0;  // for good records
    int data_bytes = 0;    // bytes between address and checksum
    // What came between the previous record and this one (line ends, noise).
    std::string before;
    bool IsData() const { return type >= 1 && type <= 3; }
    bool IsEnd() const { return type >= 7 && type <= 9; }
};

class RecordReader {
  public:
    // Takes one character; returns a record when it ends with this character, good or bad.
    std::optional<Record> Feed(char c);
    // Ends a record that stopped coming; empty when none is under way.
    std::optional<Record> Expire();
    bool Partial() const { return state_ != State::kHunt; }
    void Reset();

  private:
    enum class State { kHunt, kType, kCount, kBody };

    Record Fail(RecordError error);
    Record Finish();

    State state_ = State::kHunt;
    std::string text_;
    int type_ = -1;
    int count_ = 0;    // bytes after the count field
    int needed_ = 0;   // hex digits still to come
    std::string hex_;  // count, address, data and checksum digits
    // Characters since the last record that began none, and those before the record under way.
    std::string skipped_;
    std::string before_;
};

}  // namespace mirx::sensor
