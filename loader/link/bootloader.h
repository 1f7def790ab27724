// The boot loader's side of the line: the download's lines written and let out, the boot loader's
// replies awaited, read, shown and watched for its three texts. The port is opened for the boot
// loader by OpenBootLoaderPort.
#pragma once

#include <cstddef>

// What one read of the boot loader's replies takes at most.
inline constexpr int kReplyChunkBytes = 512;

// Finds the boot loader's three texts in its replies as they arrive in chunks, wherever a chunk
// boundary falls and however long the download runs: only the tail that could begin a text is
// kept between chunks, and a text once seen stays seen.
class BootTextWatch {
  public:
    void Clear();
    void Feed(const char* bytes, std::size_t n);
    bool Banner() const { return banner_; }
    bool Started() const { return started_; }
    bool Error() const { return error_; }

    static constexpr std::size_t kTailBytes = 37;  // the longest text, the banner, less one

  private:
    char tail_[kTailBytes] = {};
    std::size_t tailLen_ = 0;
    bool banner_ = false;
    bool started_ = false;
    bool error_ = false;
};

// Bytes of the boot loader's replies waiting in the input queue (negative: a port error).
int BootLoaderRepliesQueued();

// Everything queued, at most a chunk per read, to the status box and the watch. A zero byte ends
// a read early (it is taken, not kept); the bytes after it come with the next read.
void ReadBootLoaderReplies(BootTextWatch& watch);

// Writes the n characters of a line as they are, then waits, processing no events, until the
// output queue is empty. False when it is not empty more than 3.0 s after the write.
bool SendBootLoaderLine(const char* line, int n);

// Waits, processing no events, while the input queue is empty: up to 3.0 s for a reply byte. A
// port error ends it at once. Returns the last queue length.
int WaitForBootLoaderReply();
