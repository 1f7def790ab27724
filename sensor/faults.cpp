/*
 * Applies the answer-changing faults to an answer's bytes in a fixed order: the status and type
 * words of a frame first, then shortening, lengthening and the noise prefix.
 */
#include "sensor/faults.h"

#include <algorithm>
#include <iterator>

namespace mirx::sensor {

std::vector<uint8_t> ShapeAnswer(const Faults& faults, int command, std::vector<uint8_t> answer,
                                 bool frame) {
    if (frame && answer.size() >= 4) {
        if (Hits(faults.wrong_sync, command)) {
            answer[0] = static_cast<uint8_t>(kWrongStatus >> 8);
            answer[1] = static_cast<uint8_t>(kWrongStatus & 0xFF);
        }
        if (Hits(faults.wrong_type, command)) {
            const uint16_t type = static_cast<uint16_t>(command + 1);
            answer[2] = static_cast<uint8_t>(type >> 8);
            answer[3] = static_cast<uint8_t>(type & 0xFF);
        }
    }
    if (Hits(faults.short_answer, command)) {
        answer.resize(answer.size() > kShortBy ? answer.size() - kShortBy : 0);
    }
    if (Hits(faults.long_answer, command)) {
        answer.insert(answer.end(), kLongBy, 0);
    }
    // Noise goes in last, so shortening never trims it: a 36-byte frame hit by both the short and
    // the garbage fault comes out 30 + 7 = 37 bytes.
    if (Hits(faults.garbage, command)) {
        answer.insert(answer.begin(), std::begin(kNoise), std::end(kNoise));
    }
    return answer;
}

}  // namespace mirx::sensor
