// Any byte stream from the sensor, in reads of any length, over a real pseudo-terminal into the
// scope's port: the port's queue holds what came until 36 bytes are there, then the receive
// callback takes exactly the first 36 into the frame buffer, decodes them as an answer of one of
// its kinds and empties the queue. Each read is wholly in the terminal before the program looks,
// so what the program sees does not depend on how the kernel hands the bytes over.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "tests/fuzz/target_support.h"

namespace {

constexpr int kPort = 1;
constexpr double kLimit = 20.0;  // seconds; only a lost byte or callback comes near it
constexpr std::size_t kMaxRead = 79;

int master = -1;
int slave = -1;  // kept open, so the terminal's input queue can be asked

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

int TerminalHolds() {
    int n = 0;
    Check(ioctl(slave, FIONREAD, &n) == 0);
    return n;
}

// The fuzzer's own timer signal, or a terminal buffer not yet drained, may cut a write short.
void WriteAll(const std::string& bytes) {
    std::size_t done = 0;
    const double t0 = Timer();
    while (done < bytes.size()) {
        Check(Timer() - t0 < kLimit);
        const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        Check(n < 0 && (errno == EINTR || errno == EAGAIN));
        pollfd out{master, POLLOUT, 0};
        poll(&out, 1, 10);
    }
}

template <typename Condition>
void WaitFor(Condition condition, bool processEvents) {
    const double t0 = Timer();
    while (!condition()) {
        Check(Timer() - t0 < kLimit);
        if (processEvents) {
            ProcessSystemEvents();
        } else {
            pollfd none{};
            poll(&none, 0, 0);  // gives the kernel's pty worker its turn
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mirx_fuzz::StartOffscreenApplication(argc, argv);
    InitRuntime(*argc, *argv);
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        std::abort();
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    setenv(("MIRX_COM" + std::to_string(kPort)).c_str(), name, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirx_fuzz::Input in(data, size);
    comPort = kPort;
    Check(OpenComConfig(kPort, "", 19200, 0, 8, 1, kComQueueBytes, kComQueueBytes) == 0);
    Check(InstallComCallback(kPort, rxEventMask, kRxNotifyCount, kRxEventChar, RX_Receive_Function,
                             nullptr) == 0);
    rxReady = 0;
    rxResult = 0;
    std::string pending;  // what the program holds and has not taken as a frame

    while (!in.empty()) {
        const std::string bytes = in.Bytes(in.Byte() % (kMaxRead + 1));
        WriteAll(bytes);
        WaitFor([&] { return TerminalHolds() == static_cast<int>(bytes.size()); }, false);
        pending += bytes;
        if (pending.size() < kFrameBytes) {
            Check(GetInQLen(kPort) == static_cast<int>(pending.size()));
            // Whatever is pending runs; no callback is due below 36 bytes. (ProcessSystemEvents
            // would also idle a moment on every short read.)
            QCoreApplication::processEvents();
            Check(rxReady == 0);
            continue;
        }
        std::memset(rxBuf, 0xEE, sizeof rxBuf);
        WaitFor([] { return rxReady != 0; }, true);
        Check(std::memcmp(rxBuf, pending.data(), kFrameBytes) == 0);
        Check(rxBuf[kFrameBytes] == 0xEE);  // not one byte more
        Check(rxResult == ANSWER_DATA || rxResult == ANSWER_MEASUREMENT ||
              rxResult == ANSWER_SHORT);
        Check(GetRxBuf36() == rxResult);
        Check(GetInQLen(kPort) == 0 && TerminalHolds() == 0);
        pending.clear();
        rxReady = 0;
    }
    CloseCom(kPort);
    tcflush(slave, TCIOFLUSH);
    return 0;
}
