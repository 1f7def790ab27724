/*
 * Connects a test to the driver inside a program over a Unix socket that the test itself listens
 * on. The constructor binds the socket, Environment hands its path to the program, and Accept
 * takes the program's single connection lazily, the first time it is needed. Command is the one
 * path every request takes: it escapes and sends a line, then reads until a newline. Bytes that
 * follow that newline stay in input_ for the next reply. Failures never throw; each comes back as
 * a Reply with ok false and the reason as its only field.
 */
#include "tests/support/ui_driver_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/ui_driver/line_protocol.h"

namespace mirx_test {

namespace {

using Clock = std::chrono::steady_clock;

using mirx_ui_driver::Escape;
using mirx_ui_driver::Unescape;

// The result always has at least one field, even for an empty line. A trailing tab adds an empty
// last field, so "a\tb\t" gives {"a", "b", ""}.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // When no tab is left, tab - start is huge; substr clamps it and takes the rest of the
        // line.
        fields.push_back(Unescape(line.substr(start, tab - start)));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

Clock::time_point Deadline(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Clamped at 0, so poll is given a zero wait once the deadline has passed and does not block.
int MillisLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Whether fd has something to read before end; a signal that cuts the wait short does not end it.
bool Readable(int fd, Clock::time_point end) {
    for (;;) {
        pollfd in{fd, POLLIN, 0};
        // After EINTR the remaining time is worked out again, so interruptions never stretch the
        // wait past end.
        const int n = poll(&in, 1, MillisLeft(end));
        if (n == 1)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

// If any step fails, listenFd_ stays -1, so Accept fails and every Command answers "not
// connected". If mkdtemp fails, socketPath_ stays empty; MIRX_UI_DRIVER is then empty and the
// plugin creates no driver.
UiDriver::UiDriver() {
    char tmpl[] = "/tmp/mirx-ui-XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    dir_ = tmpl;
    socketPath_ = dir_ + "/driver.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address struct is zeroed first, so copying at most sizeof - 1 bytes always leaves the
    // path terminated.
    std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 ||
        bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 1) != 0) {
        if (listenFd_ >= 0)
            close(listenFd_);
        listenFd_ = -1;
    }
}

UiDriver::~UiDriver() {
    if (fd_ >= 0)
        close(fd_);
    if (listenFd_ >= 0)
        close(listenFd_);
    if (!dir_.empty()) {
        std::error_code ec;
        // The error_code form never throws from the destructor; removing the directory also
        // removes the socket file.
        std::filesystem::remove_all(dir_, ec);
    }
}

std::vector<std::string> UiDriver::Environment() const {
    const std::string plugins = MIRX_UI_DRIVER_PLUGIN_DIR;
    return {"QT_QPA_PLATFORM=minimal:enable_fonts",
            "QT_QPA_PLATFORMTHEME=", "QT_PLUGIN_PATH=" + plugins,
            "QT_QPA_GENERIC_PLUGINS=mirxdriver", "MIRX_UI_DRIVER=" + socketPath_};
}

bool UiDriver::Accept(double timeout) {
    // Only one connection is ever taken: fd_ is never reset. A program that has gone away leaves
    // later commands answering "the program's driver is gone".
    if (fd_ >= 0)
        return true;
    if (listenFd_ < 0 || !Readable(listenFd_, Deadline(timeout)))
        return false;
    fd_ = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    return fd_ >= 0;
}

bool UiDriver::WaitConnected(double timeout) {
    // Accept and the ping each get the full timeout, so the whole wait can take up to twice that.
    return Accept(timeout) && Command({"ping"}, timeout).ok;
}

UiDriver::Reply UiDriver::Command(const std::vector<std::string>& fields, double timeout) {
    Reply reply;
    // A program that is still starting connects within the command's time.
    if (!Accept(timeout)) {
        reply.fields = {"not connected"};
        return reply;
    }
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? "\t" : "") + Escape(fields[i]);
    line += '\n';
    for (std::size_t sent = 0; sent < line.size();) {
        // MSG_NOSIGNAL turns a peer that has gone away into an error return here instead of a
        // SIGPIPE that would end the test.
        const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reply.fields = {"the program's driver is gone"};
            return reply;
        }
        sent += static_cast<std::size_t>(n);
    }
    // The deadline starts after sending, so timeout bounds the wait for the answer, not the
    // connect or the send.
    const Clock::time_point end = Deadline(timeout);
    std::size_t newline;
    while ((newline = input_.find('\n')) == std::string::npos) {
        char buffer[4096];
        if (!Readable(fd_, end)) {
            reply.fields = {"no answer to \"" + fields.front() + "\" in time"};
            return reply;
        }
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reply.fields = {"the program's driver is gone"};
            return reply;
        }
        input_.append(buffer, static_cast<std::size_t>(n));
    }
    std::vector<std::string> answer = SplitFields(input_.substr(0, newline));
    input_.erase(0, newline + 1);
    // front() exists because SplitFields always returns at least one field.
    reply.ok = answer.front() == "ok";
    reply.fields.assign(answer.begin() + 1, answer.end());
    return reply;
}

bool UiDriver::Click(const std::string& panelTitle, int control) {
    return Command({"click", panelTitle, std::to_string(control)}).ok;
}

UiDriver::Reply UiDriver::Text(const std::string& panelTitle, int control) {
    return Command({"text", panelTitle, std::to_string(control)});
}

bool UiDriver::Watch(const std::string& panelTitle, int control, const std::string& file) {
    return Command({"watch", panelTitle, std::to_string(control), file}).ok;
}

UiDriver::Reply UiDriver::Dialog() {
    return Command({"dialog"});
}

UiDriver::Reply UiDriver::ChooseFile(const std::string& path) {
    return Command({"file", path});
}

UiDriver::Reply UiDriver::Press(const std::string& button) {
    return Command({"press", button});
}

bool UiDriver::RightDoubleClick(const std::string& panelTitle) {
    return Command({"rdclick", panelTitle}).ok;
}

bool UiDriver::Type(const std::string& panelTitle, int control, const std::string& text) {
    return Command({"type", panelTitle, std::to_string(control), text}).ok;
}

bool UiDriver::Enter(const std::string& panelTitle, int control) {
    return Command({"enter", panelTitle, std::to_string(control)}).ok;
}

bool UiDriver::RecordDialogs(const std::string& file) {
    return Command({"dialogs", file}).ok;
}

bool UiDriver::WaitForText(const std::string& panelTitle, int control, const std::string& part,
                           double timeout, std::string* last) {
    const Clock::time_point end = Deadline(timeout);
    // Each Text call may itself wait up to kDriverReplyLimit. A reply that arrives after end is
    // still checked once before this gives up.
    for (;;) {
        const Reply r = Text(panelTitle, control);
        if (last)
            *last = r.Field(0);
        if (r.ok && r.Field(0).find(part) != std::string::npos)
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<UiDriver::Change> UiDriver::ReadWatchFile(const std::string& file) {
    std::vector<Change> changes;
    std::ifstream in(file);
    std::string line;
    // A missing file reads as no changes at all. A line with no tab is skipped.
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        // strtod stops at the tab, so it reads only the leading seconds.
        changes.push_back({std::strtod(line.c_str(), nullptr), Unescape(line.substr(tab + 1))});
    }
    return changes;
}

std::vector<std::vector<std::string>> UiDriver::ReadDialogRecord(const std::string& file) {
    std::vector<std::vector<std::string>> dialogs;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        dialogs.push_back(SplitFields(line));
    return dialogs;
}

}  // namespace mirx_test
