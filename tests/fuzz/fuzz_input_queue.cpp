// Any sequence of puts, takes, single takes and clears on a port's input queue of any small
// capacity: it keeps exactly the bytes a plain first-in first-out list keeps, in order, and its
// counts agree. Small capacities make every operation cross the ring's end.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/rs232/input_queue.h"
#include "tests/fuzz/target_support.h"

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirx_fuzz::Input in(data, size);
    const std::size_t capacity = 1 + in.Byte() % 48;
    rs232::InputQueue queue(capacity);
    std::deque<char> model;
    uint64_t modelIn = 0;
    uint64_t modelOut = 0;
    char next = 0;  // bytes put are numbered, so a byte from the wrong place shows

    while (!in.empty()) {
        const uint8_t op = in.Byte();
        const std::size_t count = op >> 2;  // 0 to 63: more than the capacity, at times
        switch (op & 3) {
            case 0: {
                std::string bytes(count, '\0');
                for (char& c : bytes)
                    c = next++;
                const std::size_t taken = queue.Put(bytes.data(), bytes.size());
                const std::size_t room = capacity - model.size();
                Check(taken == (count < room ? count : room));
                model.insert(model.end(), bytes.begin(), bytes.begin() + taken);
                modelIn += taken;
                break;
            }
            case 1: {
                // Exactly as large as asked, so that a take past the count writes out of bounds.
                std::string out(count, '\x7F');
                const std::size_t got = queue.Take(out.data(), count);
                Check(got == (count < model.size() ? count : model.size()));
                for (std::size_t i = 0; i < got; ++i) {
                    Check(out[i] == model.front());
                    model.pop_front();
                }
                for (std::size_t i = got; i < count; ++i)
                    Check(out[i] == '\x7F');
                modelOut += got;
                break;
            }
            case 2:
                if (!model.empty()) {
                    Check(queue.TakeByte() == model.front());
                    model.pop_front();
                    ++modelOut;
                }
                break;
            case 3:
                if (count % 4 == 0) {  // rarely, or the queue would seldom fill
                    queue.Clear();
                    modelOut += model.size();
                    model.clear();
                }
                break;
        }
        Check(queue.size() == model.size());
        Check(queue.capacity() == capacity);
        Check(queue.space() == capacity - model.size());
        Check(queue.empty() == model.empty());
        Check(queue.full() == (model.size() == capacity));
        Check(queue.totalIn() == modelIn);
        Check(queue.totalOut() == modelOut);
    }
    return 0;
}
