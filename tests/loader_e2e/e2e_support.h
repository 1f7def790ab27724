// Starting the loader's executable as a user would, in a directory of its own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace loader_e2e {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/mirx-loader-e2e-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The executable copied into dir, with the delivered files beside it that the test names.
inline fs::path CopyProgram(const fs::path& dir, const std::vector<std::string>& files) {
    const fs::path exe(MIRX_LOADER_EXE);
    const fs::path target = dir / "QuilletV41";
    fs::copy_file(exe, target);
    for (const std::string& f : files)
        fs::copy_file(exe.parent_path() / f, dir / f);
    return target;
}

inline std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> all = extra;
    for (char** e = environ; *e; ++e)
        all.emplace_back(*e);
    all.emplace_back("QT_QPA_PLATFORM=offscreen");
    return all;
}

// Starts argv with the environment given first (it wins over the inherited one).
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> all = Environment(env);
    std::vector<char*> envp;
    for (auto& s : all)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Exit code, -1000 when the process still runs after timeout seconds, -2000 when a signal
// ended it.
inline int WaitExit(pid_t pid, double timeout) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -2000;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1000;
}

}  // namespace loader_e2e
