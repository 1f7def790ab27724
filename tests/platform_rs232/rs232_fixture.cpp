/*
 * Helpers shared by the rs232 tests: a byte pattern, event-processing waits, a queue-length poll
 * with a deadline, and the PortTest fixture. The fixture maps COM numbers to nodes through
 * MIRX_COM<n> environment variables, with COM5 pointed at the pty slave during SetUp. TearDown
 * closes every port and unsets each variable that MapPort set, so no test leaves ports or mappings
 * behind for the next.
 */
#include "tests/platform_rs232/rs232_fixture.h"

#include <stdlib.h>
#include <time.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"

namespace rs232_test {

namespace {

constexpr int kWakeMilliseconds = 5;

std::string EnvName(int port) {
    return "MIRX_COM" + std::to_string(port);
}

}  // namespace

// Byte i is i*7 + seed, masked to 0xFF. With seed 7 the pattern begins 7, 14, 21.
std::string Pattern(size_t count, unsigned seed) {
    std::string s(count, '\0');
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

bool ProcessEventsUntil(const std::function<bool()>& done, double seconds) {
    QTimer wake;
    // The short timer wakes the WaitForMoreEvents call every few milliseconds, so the deadline is
    // checked even when no other event arrives.
    wake.start(kWakeMilliseconds);
    const double end = Timer() + seconds;
    while (!done()) {
        if (Timer() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void ProcessEventsFor(double seconds) {
    ProcessEventsUntil([] { return false; }, seconds);
}

int WaitForInQLen(int port, int count, double seconds) {
    const double end = Timer() + seconds;
    int n = GetInQLen(port);
    // The loop stops on an error code, once count is reached, or at the deadline. The last value
    // is returned, which can be below count.
    while (n >= 0 && n < count && Timer() < end) {
        Delay(0.002);
        n = GetInQLen(port);
    }
    return n;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void PortTest::SetUp() {
    ASSERT_TRUE(peer.ok());
    MapPort(kPort, peer.SlavePath());
}

// Every port from 1 to 255 is closed, whether or not the test opened it.
void PortTest::TearDown() {
    for (int port = 1; port <= 255; ++port)
        CloseCom(port);
    for (int port : mapped_)
        unsetenv(EnvName(port).c_str());
}

void PortTest::MapPort(int port, const std::string& path) {
    setenv(EnvName(port).c_str(), path.c_str(), 1);
    mapped_.push_back(port);
}

int PortTest::Open(int port, long baud, int queueBytes) {
    return OpenComConfig(port, "", baud, 0, 8, 1, queueBytes, kQueueBytes);
}

}  // namespace rs232_test
