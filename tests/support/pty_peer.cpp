/*
 * Opens a pseudo-terminal pair in non-blocking mode, keeps both the master and a slave descriptor,
 * and puts the slave in raw mode at once. Write and Read work only on the master. Write loops
 * until every byte has gone out, and Read gathers up to a byte count before a deadline, polling
 * between empty reads. ReadUntilQuiet repeats Read until a round brings nothing back. HangUp
 * closes both descriptors and sets them to -1, which ends every loop and makes ok() false.
 */
#include "tests/support/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace mirx_test {

namespace {

// Rounds up by one millisecond so poll never wakes just short of the deadline and spins on a zero
// timeout; e.g. 0.4 ms left truncates to 0 and becomes 1. A negative remainder becomes 0.
int Milliseconds(std::chrono::steady_clock::duration d) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    return ms < 0 ? 0 : static_cast<int>(ms + 1);
}

}  // namespace

PtyPeer::PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return;
    char name[128];
    // On any failure the half-made pair is closed, so ok() reports false and the slave path stays
    // empty.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        HangUp();
        return;
    }
    slavePath_ = name;
    // O_NOCTTY keeps the test process from taking the slave as its controlling terminal.
    slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) {
        HangUp();
        return;
    }
    // Raw from the start, so nothing written before the port is opened is echoed or edited.
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
    }
}

PtyPeer::~PtyPeer() {
    HangUp();
    if (!link_.empty())
        unlink(link_.c_str());
}

bool PtyPeer::Link(const std::string& linkPath) {
    if (!ok() || symlink(slavePath_.c_str(), linkPath.c_str()) != 0)
        return false;
    link_ = linkPath;
    return true;
}

bool PtyPeer::Write(std::string_view bytes) {
    size_t done = 0;
    // A partial write advances done. EAGAIN waits up to one second for room and fails if none
    // comes. EINTR retries, and any other error or a zero return gives up.
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd pfd{master_, POLLOUT, 0};
            if (poll(&pfd, 1, 1000) <= 0)
                return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return master_ >= 0 && done == bytes.size();
}

std::string PtyPeer::Read(size_t count, double timeoutSeconds) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(timeoutSeconds));
    while (master_ >= 0 && got.size() < count) {
        char chunk[4096];
        // Asks only for what is still missing, so bytes beyond count stay in the line for the next
        // call; e.g. count 10 with 7 already read asks for 3.
        const size_t want = count - got.size() < sizeof chunk ? count - got.size() : sizeof chunk;
        const ssize_t n = read(master_, chunk, want);
        if (n > 0) {
            got.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            break;  // EIO: no slave open any more
        // Only an empty non-blocking read gets here; the time left is measured again on each pass,
        // so the call never runs much past timeoutSeconds.
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        pollfd pfd{master_, POLLIN, 0};
        if (poll(&pfd, 1, Milliseconds(left)) <= 0)
            break;
    }
    return got;
}

std::string PtyPeer::ReadUntilQuiet(double quietSeconds) {
    std::string got;
    for (;;) {
        // Each round has a fresh deadline, and a round that gets fewer than 4096 bytes waits out
        // the full quietSeconds, so the call lasts as long as data keeps coming plus one quiet
        // period.
        const std::string more = Read(4096, quietSeconds);
        if (more.empty())
            return got;
        got += more;
    }
}

termios PtyPeer::SlaveSettings() const {
    // Zeroed settings come back when the slave is closed or tcgetattr fails.
    termios t{};
    if (slave_ >= 0)
        tcgetattr(slave_, &t);
    return t;
}

void PtyPeer::HangUp() {
    if (master_ >= 0)
        close(master_);
    master_ = -1;
    if (slave_ >= 0)
        close(slave_);
    slave_ = -1;
}

}  // namespace mirx_test
