// The line's time on the answers: each answer comes whole, and not before the request and the
// answer could both have crossed the line.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "sensor/line.h"
#include "tests/sensor/fixture.h"

namespace mirx::sensor::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAnswerBytes = 36;
// Far longer than any paced exchange here; only a sensor that does not answer reaches it.
constexpr int kGiveUpMs = 5000;

// A program's end of the line that sees how the answer's bytes come in, not only which.
class RawLine {
  public:
    RawLine(const std::string& path, speed_t speed) {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        if (fd_ < 0 || tcgetattr(fd_, &t) != 0) {
            return;
        }
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        cfsetospeed(&t, speed);
        cfsetispeed(&t, speed);
        ok_ = tcsetattr(fd_, TCSANOW, &t) == 0;
    }
    ~RawLine() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool ok() const { return ok_; }

    bool Write(const Bytes& bytes) {
        return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Waits until the line offers bytes; returns how many it offers at that moment (0 when
    // nothing came).
    int WaitReadable() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, kGiveUpMs) != 1) {
            return 0;
        }
        int queued = 0;
        return ioctl(fd_, FIONREAD, &queued) == 0 ? queued : 0;
    }
    Bytes ReadAll() {
        Bytes bytes(4096);
        const ssize_t n = read(fd_, bytes.data(), bytes.size());
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

  private:
    int fd_ = -1;
    bool ok_ = false;
};

class AnswerPacingTest : public SensorTest {};

TEST_F(AnswerPacingTest, EachAnswerComesWholeAfterTheLineTimeOfRequestAndAnswer) {
    client.reset();
    const auto byte_time = ByteTime(19200);
    RawLine line(sensor->SlavePath(), B19200);
    ASSERT_TRUE(line.ok());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("exchange " + std::to_string(i));
        const auto sent = Clock::now();
        ASSERT_TRUE(line.Write(Request(8)));
        const int first = line.WaitReadable();
        const auto came = Clock::now();
        EXPECT_EQ(first, kAnswerBytes) << "the answer came in pieces";
        EXPECT_GE(came - sent, 2 * kAnswerBytes * byte_time);
        const Bytes answer = line.ReadAll();
        ASSERT_EQ(answer.size(), static_cast<std::size_t>(kAnswerBytes));
        EXPECT_EQ(WordAt(answer, 0), 0x00AA);
        EXPECT_EQ(WordAt(answer, 1), 8);
    }
}

}  // namespace
}  // namespace mirx::sensor::testing
