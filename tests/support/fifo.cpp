#include "tests/support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace mirx_test {

namespace {

// How often the rescue tries, once the limit has passed, while no reader is there.
constexpr auto kRetry = std::chrono::milliseconds(20);

}  // namespace

WriterlessFifo::WriterlessFifo(std::string path, double limit) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (made_)
        watcher_ = std::thread([this, limit] { Watch(limit); });
}

WriterlessFifo::~WriterlessFifo() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
    if (made_)
        ::unlink(path_.c_str());
}

bool WriterlessFifo::Rescued() {
    std::lock_guard lock(mutex_);
    return rescued_;
}

void WriterlessFifo::Watch(double limit) {
    std::unique_lock lock(mutex_);
    if (stop_.wait_for(lock, std::chrono::duration<double>(limit), [this] { return stopping_; }))
        return;
    // A non-blocking open for writing succeeds only while a reader has the FIFO open: then that
    // reader is the one held in its open.
    while (!stopping_) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            rescued_ = true;
        }
        stop_.wait_for(lock, kRetry, [this] { return stopping_; });
    }
}

}  // namespace mirx_test
