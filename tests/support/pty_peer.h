// The far end of a serial line for tests: a pseudo-terminal whose master side the test writes
// and reads as raw bytes, while the code under test opens the slave as its port.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace mirx_test {

class PtyPeer {
  public:
    // Opens the pair. A slave descriptor is kept open as well (as a sensor's line would be), so
    // that the port can be closed and reopened and its settings read back.
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }

    // A symbolic link to the slave at linkPath, removed again by the destructor.
    bool Link(const std::string& linkPath);

    // Writes all bytes to the line; false when the master is closed or the write fails.
    bool Write(std::string_view bytes);
    // Waits up to timeoutSeconds until count bytes came from the line; returns what came.
    std::string Read(size_t count, double timeoutSeconds);
    // Everything the line delivers until it has been quiet for quietSeconds.
    std::string ReadUntilQuiet(double quietSeconds);

    // The line settings the port put on the slave.
    termios SlaveSettings() const;

    // Closes the master side: the port sees a hang-up.
    void HangUp();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string link_;
};

}  // namespace mirx_test
