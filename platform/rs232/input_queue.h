// The input queue a port keeps of its own: a ring of fixed capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rs232 {

class InputQueue {
  public:
    explicit InputQueue(size_t capacity);

    size_t size() const { return size_; }
    size_t capacity() const { return ring_.size(); }
    size_t space() const { return ring_.size() - size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == ring_.size(); }

    // Totals ever put in and ever taken out (flushes included): a change tells that the queue
    // moved even when its size came back to the same value.
    uint64_t totalIn() const { return totalIn_; }
    uint64_t totalOut() const { return totalOut_; }

    // Appends as much as fits; returns how many bytes were taken.
    size_t Put(const char* bytes, size_t count);
    // Removes up to count bytes into out; returns how many.
    size_t Take(char* out, size_t count);
    // Removes the oldest byte; the queue must not be empty.
    char TakeByte();
    void Clear();

  private:
    std::vector<char> ring_;
    size_t head_ = 0;  // index of the oldest byte
    size_t size_ = 0;
    uint64_t totalIn_ = 0;
    uint64_t totalOut_ = 0;
};

}  // namespace rs232
