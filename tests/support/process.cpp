/*
 * Helpers for running real executables from tests. TempDir makes a mkdtemp directory and removes
 * it, and CopyProgram puts an executable and chosen neighbours into such a directory. Spawn starts
 * the program with a built environment and a fixed signal state, and WaitExit and Running then
 * reap it through waitpid with WNOHANG. PollUntil is the shared timed loop, and WaitExit runs its
 * waitpid check inside it. A child that has been reaped, which happens once WaitExit returns a
 * code or Running sees an exit, cannot be waited on again.
 */
#include "tests/support/process.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace mirx_test {

namespace {
constexpr auto kLookInterval = std::chrono::milliseconds(20);
}  // namespace

TempDir::TempDir(const std::string& tag) {
    // mkdtemp replaces the trailing XXXXXX in place. When it fails, path_ stays empty and the
    // destructor removes nothing.
    std::string tmpl = "/tmp/mirx-" + tag + "-XXXXXX";
    if (mkdtemp(tmpl.data()))
        path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (path_.empty())
        return;
    // Owner permissions are added back to the top directory and to every entry before removal. A
    // directory whose owner lost write or search permission cannot have its entries removed.
    // Errors are ignored so that teardown never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    const std::string path = (path_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PollUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // When the deadline has passed, done() is asked once more, so a condition that became true
    // during the last 20 ms sleep still counts as met.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(kLookInterval);
    }
    return true;
}

fs::path CopyProgram(const fs::path& exe, const fs::path& dir,
                     const std::vector<std::string>& files) {
    const fs::path target = dir / exe.filename();
    fs::copy_file(exe, target);
    for (const std::string& f : files)
        fs::copy_file(exe.parent_path() / f, dir / f);
    return target;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const posix_spawn_file_actions_t* actions) {
    // The given entries come before the inherited ones. QT_QPA_PLATFORM=offscreen goes last, so
    // any earlier entry of that name, given or inherited, stands before it.
    std::vector<std::string> all = env;
    for (char** e = environ; *e; ++e)
        all.emplace_back(*e);
    all.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& s : all)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with an empty signal mask and with SIGINT and SIGTERM at their default
    // actions. Stop signals sent by a test therefore reach it, even if the runner blocked or
    // ignored them.
    sigset_t none;
    sigset_t stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &stops);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] must be a path to the executable and not a bare
    // name.
    if (posix_spawn(&pid, argv[0], actions, &attr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attr);
    return pid;
}

int WaitExit(pid_t pid, double timeout) {
    int result = kStillRunning;
    PollUntil(
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid)
                return false;
            result =
                WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : kEndedBySignal;
            return true;
        },
        timeout);
    return result;
}

bool Running(pid_t pid) {
    int status = 0;
    // A return of 0 from waitpid means the child is still running. A child that has exited is
    // reaped by this call. A waitpid error, such as a pid that is not a child, also reads as not
    // running.
    return waitpid(pid, &status, WNOHANG) == 0;
}

}  // namespace mirx_test
