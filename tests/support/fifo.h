// A FIFO without a writer, the file an ordinary open for reading waits on for ever, with a rescue:
// a test that meets a reader held in its open fails instead of hanging.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace mirx_test {

class WriterlessFifo {
  public:
    // Makes the FIFO at path. From limit seconds on, a reader held in its open is let go (the FIFO
    // opened for writing and closed again, so the reader sees an empty file); Rescued() then
    // tells. A wait limit only: a program that does not wait on the FIFO never meets it.
    explicit WriterlessFifo(std::string path, double limit = 10.0);
    ~WriterlessFifo();  // stops the rescue and removes the FIFO
    WriterlessFifo(const WriterlessFifo&) = delete;
    WriterlessFifo& operator=(const WriterlessFifo&) = delete;

    bool Made() const { return made_; }
    const std::string& path() const { return path_; }
    bool Rescued();

  private:
    void Watch(double limit);

    std::string path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    bool rescued_ = false;
    std::thread watcher_;
};

}  // namespace mirx_test
