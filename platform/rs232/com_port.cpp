#include "platform/rs232/com_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <new>

#include "platform/rs232/port_map.h"

namespace rs232 {

namespace {

std::array<std::unique_ptr<ComPort>, kLastPort + 1> openPorts;
uint64_t openings = 0;

bool HeldByOtherPort(dev_t node) {
    for (const auto& p : openPorts) {
        if (p && p->node == node)
            return true;
    }
    return false;
}

// Identity of the device behind a descriptor: the device number for a device node.
dev_t NodeOf(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0)
        return 0;
    return S_ISCHR(st.st_mode) ? st.st_rdev : st.st_ino;
}

}  // namespace

ComPort::ComPort(int number, int fd, dev_t node, std::string device, size_t queueSize)
    : number(number),
      fd(fd),
      node(node),
      device(std::move(device)),
      generation(++openings),
      input(queueSize) {}

ComPort::~ComPort() {
    delete receive.notifier.data();
    flock(fd, LOCK_UN);
    close(fd);
}

ComPort* FindPort(int port) {
    return IsPortNumber(port) ? openPorts[port].get() : nullptr;
}

int OpenPort(int port, const LineSettings& settings, size_t queueSize) {
    ClosePort(port);
    std::string device = DeviceForPort(port);
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kComErrCannotOpenPort;
    // The lock keeps the other program off the line; it belongs to this open of the node, so a
    // second open in this process is refused by it as well.
    const dev_t node = NodeOf(fd);
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || HeldByOtherPort(node) ||
        !ApplyLineSettings(fd, settings)) {
        close(fd);
        return kComErrCannotOpenPort;
    }
    try {
        openPorts[port] = std::make_unique<ComPort>(port, fd, node, std::move(device), queueSize);
    } catch (const std::bad_alloc&) {
        close(fd);  // no exception reaches the programs
        return kComErrUnknownSystem;
    }
    // Start bit, data bits, parity bit and stop bits.
    const int bits = 1 + settings.dataBits + (settings.parity != 0 ? 1 : 0) + settings.stopBits;
    openPorts[port]->byteSeconds =
        static_cast<double>(bits) / static_cast<double>(settings.baudRate);
    // Watched from the start, so that a wait processing events wakes on the first answer.
    UpdateNotifier(*openPorts[port]);
    return 0;
}

void ClosePort(int port) {
    if (IsPortNumber(port))
        openPorts[port].reset();
}

}  // namespace rs232
