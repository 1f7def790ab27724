// The firmware update: the arm button's sequence, the S-record download through the sensor's boot
// loader, and the disarm button that stops a running download.
#pragma once

#include <cstddef>

// Longest S-record line that is sent; a file with a longer one is refused before the restart.
inline constexpr int kSRecordLineMax = 1000;
// What one read of the boot loader's replies takes at most.
inline constexpr int kReplyChunkBytes = 512;

// Downloads the program-memory file (which 0, psRecordPath) or the firmware file (which 1,
// sRecordPath): restart into the boot loader, banner, the file line by line, closing pause and the
// normal port. The outcome is in updateGo and in the status box.
void DownloadSRecordFile(int which);

// The S-record file at path opened for the download, every line checked to fit kSRecordLineMax
// characters and to hold no CR once its line end is removed, and the file back at its start: its
// handle. -1 after appending the refusal (a file that cannot be opened or read, a line too long
// or one with a CR in it) and clearing updateGo.
int OpenSRecordFile(const char* path);

// 1 when OpenSRecordFile takes the file (it is closed again), 0 after its refusal.
int CheckSRecordFile(const char* path);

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
