// The line watch and the receive-count callback. While events are processed, a socket notifier
// per open port moves arriving bytes into the queue: that wakes a waiting ProcessSystemEvents on
// the bytes themselves, callback or not. The callback is run from a posted event, so it comes
// only while events are processed and never inside the notifier (which the callback may delete
// by closing the port).
#include <poll.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <array>

#include "platform/rs232/com_port.h"
#include "platform/rs232/port_map.h"

namespace rs232 {

namespace {

// Per port number, not per opening: a callback that closes and reopens its port is still not
// to be entered again before it returns.
std::array<bool, kLastPort + 1> inCallback{};
// Set while the notifier takes a port's bytes in: the event loop sees those itself.
bool inNotifier = false;

bool DueForCall(const ComPort& port) {
    const ReceiveCallback& r = port.receive;
    return r.function != nullptr && r.armed && port.input.size() >= r.notifyCount;
}

void Deliver(int number, uint64_t generation);

void PostCheck(ComPort& port) {
    ReceiveCallback& r = port.receive;
    // A check wanted during the callback is made when the callback returns.
    if (r.checkPosted || inCallback[port.number] || !DueForCall(port))
        return;
    r.checkPosted = true;
    const int number = port.number;
    const uint64_t generation = port.generation;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [number, generation] { Deliver(number, generation); },
        Qt::QueuedConnection);
}

void Deliver(int number, uint64_t generation) {
    ComPort* port = FindPort(number);
    if (port == nullptr || port->generation != generation)
        return;
    port->receive.checkPosted = false;
    if (inCallback[number] || !DueForCall(*port))
        return;

    ReceiveCallback& r = port->receive;
    r.armed = false;
    const uint64_t inBefore = port->input.totalIn();
    const uint64_t outBefore = port->input.totalOut();
    inCallback[number] = true;
    r.function(number, kComEventReceive, r.data);
    inCallback[number] = false;

    // The callback may have closed or reopened the port.
    port = FindPort(number);
    if (port == nullptr)
        return;
    if (port->generation == generation &&
        (port->input.totalIn() != inBefore || port->input.totalOut() != outBefore)) {
        port->receive.armed = true;
    }
    PostCheck(*port);
}

void OnReadable(int number, uint64_t generation) {
    ComPort* port = FindPort(number);
    if (port == nullptr || port->generation != generation)
        return;
    const uint64_t before = port->input.totalIn();
    inNotifier = true;
    FillQueue(*port);
    inNotifier = false;
    if (port->input.totalIn() != before || port->lineLost || port->input.full())
        return;
    // Woken with nothing to read: an error or hang-up that read() did not report. Treat it as
    // a lost line rather than be woken again at once, forever.
    pollfd pfd{port->fd, POLLIN, 0};
    if (poll(&pfd, 1, 0) == 1 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
        LoseLine(*port);
}

}  // namespace

void UpdateNotifier(ComPort& port) {
    QSocketNotifier* n = port.receive.notifier.data();
    QCoreApplication* app = QCoreApplication::instance();
    // Made on first use once there is an event loop to watch from: a port may be opened before
    // the application exists, or used by a program that never processes events.
    if (n == nullptr && app != nullptr && QThread::currentThread() == app->thread()) {
        n = new QSocketNotifier(port.fd, QSocketNotifier::Read, app);
        const int number = port.number;
        const uint64_t generation = port.generation;
        QObject::connect(n, &QSocketNotifier::activated, n,
                         [number, generation] { OnReadable(number, generation); });
        port.receive.notifier = n;
    }
    if (n == nullptr)
        return;
    // A full queue leaves the descriptor readable; watching it then would wake us for nothing.
    // Reading makes room, and the next look at the queue watches again.
    const bool watch = !port.lineLost && !port.input.full();
    if (n->isEnabled() != watch)
        n->setEnabled(watch);
}

void QueueGrew(ComPort& port) {
    // Bytes taken in by a look at the queue, before the notifier saw them, are news the event
    // loop would otherwise miss: its next pass finds the wake-up and so does not go to sleep as
    // a polling loop's would, right when the program has its answer and goes on.
    if (!inNotifier && QCoreApplication::instance() != nullptr) {
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            d->wakeUp();
    }
    port.receive.armed = true;
    UpdateNotifier(port);
    PostCheck(port);
}

void QueueShrank(ComPort& port) {
    UpdateNotifier(port);
}

int InstallReceive(ComPort& port, int notifyCount, ComCallbackPtr function, void* data) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return kComErrUnknownSystem;  // no event loop to deliver from
    ReceiveCallback& r = port.receive;
    r.function = function;
    r.data = data;
    r.notifyCount = static_cast<size_t>(notifyCount);
    // Bytes already queued count for a newly installed callback.
    r.armed = true;
    UpdateNotifier(port);
    PostCheck(port);
    return 0;
}

void RemoveReceive(ComPort& port) {
    // The line stays watched: polling waits wake on its bytes as well.
    ReceiveCallback& r = port.receive;
    r.function = nullptr;
    r.data = nullptr;
    r.armed = false;
}

}  // namespace rs232
