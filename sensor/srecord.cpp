/*
 * Assembles S-records from single characters with a four-state machine: hunt for 'S', then one
 * type digit, two count digits, then twice the count in body digits. Finish and Fail build the
 * returned Record and then call Reset. Characters seen while hunting move from skipped_ to before_
 * when the next 'S' arrives.
 */
#include "sensor/srecord.h"

namespace mirx::sensor {
namespace {

// These are dropped in every state, so they never appear in a record's text or its before.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

// Address bytes by record type; 0 marks the reserved S4.
constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Byte i comes from digits 2i and 2i+1, high digit first, so "3F" gives 0x3F. Feed admits only hex
// digits to hex_.
int ByteAt(const std::string& hex, int i) {
    return HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]);
}

}  // namespace

const char* RecordErrorText(RecordError error) {
    switch (error) {
        case RecordError::kNone:
            return "ok";
        case RecordError::kBadType:
            return "bad record type";
        case RecordError::kBadLength:
            return "bad record length";
        case RecordError::kBadHexDigit:
            return "bad hex digit";
        case RecordError::kIncomplete:
            return "incomplete record";
        case RecordError::kBadChecksum:
            return "checksum";
    }
    return "unknown";
}

void RecordReader::Reset() {
    state_ = State::kHunt;
    text_.clear();
    hex_.clear();
    type_ = -1;
    count_ = 0;
    needed_ = 0;
    skipped_.clear();
    before_.clear();
}

Record RecordReader::Fail(RecordError error) {
    Record record;
    record.text = text_;
    record.error = error;
    record.type = type_;
    record.before = before_;
    Reset();
    return record;
}

// The count_+1 bytes must sum to 0xFF in the low byte. For S1030000FC the sum is 03+00+00+FC =
// 0xFF, giving address 0x0000 and no data.
Record RecordReader::Finish() {
    Record record;
    record.text = text_;
    record.type = type_;
    record.before = before_;
    const int address_bytes = kAddressBytes[type_];
    int sum = 0;
    for (int i = 0; i <= count_; ++i) {
        sum += ByteAt(hex_, i);
    }
    if ((sum & 0xFF) != 0xFF) {
        record.error = RecordError::kBadChecksum;
    } else {
        // The address is big-endian. data_bytes stays non-negative because Feed refused counts
        // below the address size plus one.
        for (int i = 1; i <= address_bytes; ++i) {
            record.address = record.address << 8 | static_cast<uint32_t>(ByteAt(hex_, i));
        }
        record.data_bytes = count_ - address_bytes - 1;
    }
    Reset();
    return record;
}

std::optional<Record> RecordReader::Feed(char c) {
    if (c == kXon || c == kXoff) {
        return std::nullopt;  // flow control from the program's line discipline, not data
    }
    switch (state_) {
        case State::kHunt:
            // Anything between records (line ends, blanks, noise) is skipped.
            if (c == 'S') {
                text_ = "S";
                // Cleared because a moved-from string's contents are unspecified.
                before_ = std::move(skipped_);
                skipped_.clear();
                state_ = State::kType;
            } else {
                skipped_ += c;
            }
            return std::nullopt;
        case State::kType:
            text_ += c;
            // On failure type stays -1, because it is set only after this check.
            if (c < '0' || c > '9' || kAddressBytes[c - '0'] == 0) {
                return Fail(RecordError::kBadType);
            }
            type_ = c - '0';
            state_ = State::kCount;
            needed_ = 2;
            return std::nullopt;
        case State::kCount:
        case State::kBody:
            // The next record has begun: this one is reported first, and the new one starts at its
            // type digit with an empty before.
            if (c == 'S') {
                Record record = Fail(RecordError::kIncomplete);
                text_ = "S";
                state_ = State::kType;
                return record;
            }
            text_ += c;
            // A refused character stays in text_ but never reaches hex_.
            if (HexValue(c) < 0) {
                return Fail(RecordError::kBadHexDigit);
            }
            hex_ += c;
            if (--needed_ > 0) {
                return std::nullopt;
            }
            if (state_ == State::kCount) {
                count_ = ByteAt(hex_, 0);
                // The count must cover the address and the checksum, so S3 needs 5 or more.
                if (count_ < kAddressBytes[type_] + 1) {
                    return Fail(RecordError::kBadLength);
                }
                needed_ = 2 * count_;
                state_ = State::kBody;
                return std::nullopt;
            }
            return Finish();
    }
    return std::nullopt;
}

// While hunting, skipped characters are kept for the next record.
std::optional<Record> RecordReader::Expire() {
    if (state_ == State::kHunt) {
        return std::nullopt;
    }
    return Fail(RecordError::kIncomplete);
}

}  // namespace mirx::sensor
