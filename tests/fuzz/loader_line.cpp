/*
 * Drives the loader program against a scripted far end over a pseudo-terminal, so fuzz targets can
 * run a real download with no device attached. StartLoaderOnLine runs once: it starts the loader,
 * points COM port 1 at the terminal's slave side, and installs a zero-interval timer that runs
 * whatever callback OnEvents set. RunDownload then plays the device on a FarEnd thread while the
 * loader's DownloadSRecordFile runs on the calling thread, and gathers what each side said. The
 * terminal ends, the thread, the stop flag and the callback are file-wide, so only one FarEnd may
 * exist at a time.
 */
#include "tests/fuzz/loader_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "loader/app/startup.h"
#include "loader/app/update.h"
#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "tests/fuzz/target_support.h"

namespace mirx_fuzz {

namespace {

// Real seconds, not Timer()'s: the targets move Timer() ahead. Only a loader that lost a byte or
// hung comes near this.
constexpr std::chrono::seconds kRescue{20};
// Poll slice between retries; kept short so a set stop flag and the rescue limit are noticed
// quickly.
constexpr int kLookMs = 5;

// The download's closing pause, which ends once the download's ending is shown.
constexpr double kClosingPause = 3.0;

int master = -1;
int slave = -1;  // kept open, so the terminal's queue and settings can be asked
std::thread farEnd;
std::atomic<bool> stopping{false};
// Run by the timer on the main thread; RunDownload sets it before a download and clears it after.
std::function<void()> onEvents;

bool Overdue(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start > kRescue;
}

}  // namespace

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

std::string StartLoaderOnLine(int* argc, char*** argv, const char* tag) {
    StartOffscreenApplication(argc, argv);
    const std::string dir = StartProgramDirectory(tag, kLoaderUirFile);
    CopyBesideExecutable("EditorPassword.cfg", dir);
    char arg0[] = "QuilletV41";
    char* args[] = {arg0, nullptr};
    if (StartLoader(1, args) != 0)
        std::abort();
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        std::abort();
    // A nonblocking master makes reads and writes here return EAGAIN instead of waiting, which
    // lets the loops check Stopping() and the rescue limit.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // Set before OpenComPort, which runs with comPort 1 right after.
    setenv("MIRX_COM1", name, 1);
    comPort = 1;
    OpenComPort();
    if (comStatus != 0)
        std::abort();
    // A zero-time timer runs on every pass of event processing.
    auto* tick = new QTimer(QCoreApplication::instance());
    tick->setInterval(0);
    QObject::connect(tick, &QTimer::timeout, [] {
        if (onEvents)
            onEvents();
    });
    tick->start();
    return dir;
}

std::string ReadFromLoader(std::size_t count) {
    std::string got;
    const auto start = std::chrono::steady_clock::now();
    while (got.size() < count) {
        char buf[4096];
        const std::size_t want = std::min(sizeof buf, count - got.size());
        // Asks only for what is still wanted, so bytes beyond count stay queued for the next call
        // or for ReadWaiting.
        const ssize_t n = read(master, buf, want);
        if (n > 0) {
            got.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // Zero (end of file) or any error other than EAGAIN or EINTR traps; a short result comes
        // back only once stopping is set.
        Check(n < 0 && (errno == EAGAIN || errno == EINTR));
        if (stopping)
            break;
        Check(!Overdue(start));
        pollfd in{master, POLLIN, 0};
        poll(&in, 1, kLookMs);
    }
    return got;
}

std::string ReadWaiting() {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0)
        got.append(buf, static_cast<std::size_t>(n));
    return got;
}

void WriteToLoader(std::string_view bytes) {
    if (bytes.empty())
        return;
    // One write: the terminal hands it to the loader's side in one piece.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // A partial write passes neither check and traps, so each piece is written whole or
        // retried whole.
        const ssize_t n = write(master, bytes.data(), bytes.size());
        if (n == static_cast<ssize_t>(bytes.size()))
            return;
        Check(n < 0 && (errno == EAGAIN || errno == EINTR));
        Check(!Overdue(start));
        pollfd out{master, POLLOUT, 0};
        poll(&out, 1, kLookMs);
    }
}

int TerminalHolds() {
    int n = 0;
    Check(ioctl(slave, FIONREAD, &n) == 0);
    return n;
}

bool BootLoaderMode() {
    termios t{};
    Check(tcgetattr(slave, &t) == 0);
    // IXON on the slave side means the loader has turned on XON/XOFF flow control, which these
    // tests take as boot loader mode.
    return (t.c_iflag & IXON) != 0;
}

FarEnd::FarEnd(std::function<void()> play) {
    // Cleared before the thread starts, so a flag left by an earlier FarEnd cannot cut this one's
    // reads short.
    stopping = false;
    farEnd = std::thread(std::move(play));
}

FarEnd::~FarEnd() {
    // Set before the join so a far end waiting in ReadFromLoader or WaitUntil gives up, instead of
    // holding the join until the rescue trap.
    stopping = true;
    farEnd.join();
    stopping = false;
}

bool Stopping() {
    return stopping;
}

void WaitUntil(const std::function<bool()>& condition) {
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        Check(!Overdue(start));
        sched_yield();
    }
}

void OnEvents(std::function<void()> callback) {
    onEvents = std::move(callback);
}

std::string Status() {
    std::string text;
    GetCtrlVal(panelFwud, FWUD_STATUS, &text);
    return text;
}

void ClearStatus() {
    ResetTextBox(panelFwud, FWUD_STATUS, "");
}

std::string WithoutZeros(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        if (c != '\0')
            out += c;
    }
    return out;
}

namespace {

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string RestartAck() {
    // Same shape as a sensor frame: 36 bytes, starting with zero then 0x55.
    std::string a(36, '\0');
    a[1] = 0x55;
    a[3] = static_cast<char>(0xBB);
    a[5] = static_cast<char>(0xAA);
    return a;
}

}  // namespace

Downloaded RunDownload(const std::string& dir, const Download& d) {
    WriteFile(dir, "firmware.s19", d.file);
    // The path the loader reads, and the one its refusal messages name.
    std::snprintf(sRecordPath, sizeof sRecordPath, "%s/firmware.s19", dir.c_str());
    ClearStatus();
    updateGo = 0;
    Downloaded out;
    OnEvents([] {
        const std::string status = Status();
        if (EndsWith(status, kDownloadSuccess) || EndsWith(status, kDownloadFailed) ||
            EndsWith(status, kDownloadAborted)) {
            // Moves the loader's Timer() past the closing pause, so the download returns without
            // waiting that pause out in real time.
            AdvanceTimerForTesting(kClosingPause);
        }
    });
    {
        FarEnd far([&] {
            out.restart = ReadFromLoader(36);
            // A short read happens only after stopping is set, which means the loader has already
            // returned without sending the restart command.
            if (out.restart.size() != 36)
                return;
            WriteToLoader(RestartAck());
            // The banner goes out only once the loader has switched the line to flow control.
            WaitUntil([] { return BootLoaderMode() || Stopping(); });
            auto say = [&](std::string_view bytes) {
                WriteToLoader(bytes);
                out.written += bytes;
            };
            for (const std::string& piece : d.beforeBanner)
                say(piece);
            say(kBanner);
            for (std::size_t k = 0; k < d.lines.size(); ++k) {
                // Reads exactly the expected line's length, so any extra bytes land in the next
                // line's read or in ReadWaiting, and show up as a mismatch.
                out.received.push_back(ReadFromLoader(d.lines[k].size()));
                if (out.received.back().size() != d.lines[k].size())
                    return;
                if (k < d.replies.size()) {
                    for (const std::string& piece : d.replies[k])
                        say(piece);
                }
                if (k + 1 == d.lines.size())
                    say(kFinalReply);
            }
        });
        // Runs on this thread; leaving the block then sets stopping and joins the far end.
        DownloadSRecordFile(1);
    }
    OnEvents(nullptr);
    for (const std::string& line : out.received)
        out.sent += line;
    // Adds whatever the loader wrote after the last expected line, so sent covers everything after
    // the restart command.
    out.sent += ReadWaiting();
    out.status = Status();
    out.bootLoaderModeAfter = BootLoaderMode();
    return out;
}

}  // namespace mirx_fuzz
