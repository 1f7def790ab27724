// Starting a program's real executable from a test, in a directory of its own, and waiting for
// what another process makes true. Shared by the suites that run the executables.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mirx_test {

namespace fs = std::filesystem;

// A generous limit for what another process must do on a slow machine: every wait ends as soon
// as its condition holds.
inline constexpr double kProcessLimit = 60.0;

// A fresh directory /tmp/mirx-<tag>-XXXXXX, removed with all it holds (also where a test took
// away the owner's permissions).
class TempDir {
  public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    // Writes text to the file name in the directory; returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

  private:
    fs::path path_;
};

// The whole file; empty when it cannot be read.
std::string ReadFile(const fs::path& path);

// Looks at done() every few milliseconds until it holds; false after seconds. For conditions
// another process makes true: this one has no events of its own to run meanwhile.
bool PollUntil(const std::function<bool()>& done, double seconds);

// The executable copied into dir, with the files named copied from beside it, so it finds only
// the files the test puts there.
fs::path CopyProgram(const fs::path& exe, const fs::path& dir,
                     const std::vector<std::string>& files = {});

// Starts args[0] offscreen with the environment given first (it wins over the inherited one),
// the stop signals at their defaults whatever the test runner set, and the file actions given;
// -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const posix_spawn_file_actions_t* actions = nullptr);

inline constexpr int kStillRunning = -1000;
inline constexpr int kEndedBySignal = -2000;
// The exit code, kEndedBySignal, or kStillRunning after timeout seconds.
int WaitExit(pid_t pid, double timeout);
bool Running(pid_t pid);

}  // namespace mirx_test
