/*
 * Keeps bytes first in, first out in a fixed-size vector used as a ring. head_ marks the oldest
 * byte, and the free end is found from head_ plus size_. Put drops whatever exceeds the free
 * space, and both totals only ever grow.
 */
#include "platform/rs232/input_queue.h"

#include <algorithm>
#include <cstring>

namespace rs232 {

InputQueue::InputQueue(size_t capacity) : ring_(capacity) {}

size_t InputQueue::Put(const char* bytes, size_t count) {
    const size_t n = std::min(count, space());
    // Example: capacity 8, head 6 and size 3 give tail 1.
    size_t tail = (head_ + size_) % ring_.size();
    const size_t first = std::min(n, ring_.size() - tail);
    std::memcpy(ring_.data() + tail, bytes, first);
    std::memcpy(ring_.data(), bytes + first, n - first);
    size_ += n;
    totalIn_ += n;
    return n;
}

size_t InputQueue::Take(char* out, size_t count) {
    const size_t n = std::min(count, size_);
    const size_t first = std::min(n, ring_.size() - head_);
    std::memcpy(out, ring_.data() + head_, first);
    std::memcpy(out + first, ring_.data(), n - first);
    head_ = (head_ + n) % ring_.size();
    size_ -= n;
    totalOut_ += n;
    return n;
}

char InputQueue::TakeByte() {
    const char c = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --size_;
    ++totalOut_;
    return c;
}

void InputQueue::Clear() {
    totalOut_ += size_;
    head_ = 0;
    size_ = 0;
}

}  // namespace rs232
