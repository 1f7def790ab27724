/*
 * Reads one line from the terminal with echo switched off, so that a secret typed at a prompt is
 * not shown. QuietTerminal saves the current settings, installs RestoreAndDie for a few
 * terminating signals, and then turns echo off. Its destructor puts back the settings and the
 * earlier handlers, so every return from ReadHiddenLine after it is built leaves the terminal as
 * it found it. If one of those signals arrives in the meantime, RestoreAndDie restores the
 * settings from the shared savedSettings while echoIsOff is set, and then lets the signal take its
 * normal effect. Failures go through Fail, which wipes the buffer before returning the code.
 */
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

#include "platform/secret/secret.h"

namespace {

// While a QuietTerminal lives, each of these signals runs RestoreAndDie, so the program cannot end
// with echo still off.
constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The settings to put back if a signal ends the program while echo is off.
termios savedSettings;
// This is read inside the signal handler, so it is a volatile sig_atomic_t. It is set only after
// savedSettings holds the saved settings and the handlers are in place, and it is cleared only
// after those settings are written back.
volatile sig_atomic_t echoIsOff = 0;

void RestoreAndDie(int sig) {
    if (echoIsOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    // Going back to the default action before re-raising makes the second delivery end the process
    // as the signal normally would, instead of running this handler again.
    signal(sig, SIG_DFL);
    raise(sig);
}

class QuietTerminal {
  public:
    QuietTerminal() {
        // When the settings cannot be read, nothing is changed. saved_ stays false, so ok()
        // reports failure and the destructor does nothing.
        if (tcgetattr(STDIN_FILENO, &savedSettings) != 0)
            return;
        saved_ = true;
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i) {
            struct sigaction sa{};
            sa.sa_handler = RestoreAndDie;
            sigemptyset(&sa.sa_mask);
            // The previous actions are kept in the same order as kRestoringSignals, so the
            // destructor can put each one back where it came from.
            sigaction(kRestoringSignals[i], &sa, &oldActions_[i]);
        }
        termios quiet = savedSettings;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL keeps the newline echoed even with echo off, so pressing Enter still moves the
        // cursor to a new line.
        quiet.c_lflag |= ECHONL;
        // This is set before the switch, so a signal that arrives while the settings are changing
        // still restores them.
        echoIsOff = 1;
        // TCSAFLUSH throws away input typed before the switch, so keys pressed before the prompt
        // cannot become part of the secret.
        ok_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~QuietTerminal() {
        if (!saved_)
            return;
        // The settings are restored before echoIsOff is cleared and before the old handlers
        // return, so a signal that arrives during teardown still finds something to restore.
        tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
        echoIsOff = 0;
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &oldActions_[i], nullptr);
    }
    bool ok() const { return ok_; }

  private:
    struct sigaction oldActions_[std::size(kRestoringSignals)]{};
    bool saved_ = false;
    bool ok_ = false;
};

// Wipes all size bytes and leaves an empty string, so a failed read never leaves part of a secret
// in the caller's buffer.
int Fail(char* buffer, std::size_t size, int code) {
    WipeSecret(buffer, size);
    buffer[0] = '\0';
    return code;
}

}  // namespace

int ReadHiddenLine(const char* prompt, char* buffer, std::size_t size) {
    if (!buffer || size == 0)
        return SECRET_ERR_READ;
    buffer[0] = '\0';
    if (!isatty(STDIN_FILENO))
        return SECRET_ERR_NOT_A_TERMINAL;
    // Echo goes off before the prompt shows, so nothing typed after the prompt is echoed.
    QuietTerminal quiet;
    if (!quiet.ok())
        return Fail(buffer, size, SECRET_ERR_READ);
    std::fputs(prompt ? prompt : "", stderr);
    std::fflush(stderr);
    std::size_t length = 0;
    bool tooLong = false;
    for (;;) {
        char c = 0;
        // Reads one byte at a time so that nothing past the newline is taken from the terminal.
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(buffer, size, SECRET_ERR_READ);
        if (n == 0)
            return Fail(buffer, size, SECRET_ERR_END);
        if (c == '\n')
            break;
        // The rest of a line that is too long is still read, so it cannot become the next one.
        if (length + 1 < size) {
            // One byte is always kept for the terminator. A buffer of size 8 holds at most 7
            // characters, and an eighth marks the line too long.
            buffer[length++] = c;
        } else {
            tooLong = true;
        }
    }
    if (tooLong)
        return Fail(buffer, size, SECRET_ERR_TOO_LONG);
    // Drops the carriage return of a CRLF line end. For example, "abc\r\n" gives length 3.
    if (length > 0 && buffer[length - 1] == '\r')
        --length;
    buffer[length] = '\0';
    return static_cast<int>(length);
}
