// The MIRX-ScopeV324 executable as a user starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rs232/rs232.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/mirx-scope-e2e-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The executable copied into dir, so it finds only the files the test puts beside it.
fs::path CopyProgram(const fs::path& dir) {
    const fs::path target = dir / "MIRX-ScopeV324";
    fs::copy_file(MIRX_SCOPE_EXE, target);
    return target;
}

pid_t Spawn(const fs::path& exe, const std::vector<std::string>& env) {
    std::vector<std::string> all = env;
    for (char** e = environ; *e; ++e)
        all.emplace_back(*e);
    all.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& s : all)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = exe.string();
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, arg0.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    return pid;
}

// Exit code, or -1000 when the process is still running after timeout seconds.
int WaitExit(pid_t pid, double timeout) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -2000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1000;
}

TEST(ScopeExecutable, EndsWithMinusOneWithoutItsResourceFile) {
    TempDir dir;
    const pid_t pid = Spawn(CopyProgram(dir.path()), {"MIRX_COM1=/nonexistent/port"});
    EXPECT_EQ(WaitExit(pid, 20.0), -1);
}

TEST(ScopeExecutable, EndsWithMinusOneWithAMalformedResourceFile) {
    TempDir dir;
    const fs::path exe = CopyProgram(dir.path());
    std::ofstream(dir.path() / "MIRX-Scope-V324.uir")
        << "{ \"format\": \"mirx-uir\", \"panels\": [";
    const pid_t pid = Spawn(exe, {"MIRX_COM1=/nonexistent/port"});
    EXPECT_EQ(WaitExit(pid, 20.0), -1);
}

// mirx-sensor started by hand with a link, and the program told to find COM 1 there.
TEST(ScopeExecutable, OpensTheStandInSensorAsComOne) {
    TempDir dir;
    const fs::path link = dir.path() / "mirx-com1";
    const std::string sensorArg0 = MIRX_SENSOR_EXE;
    const std::string linkArg = link.string();
    char* sensorArgv[] = {const_cast<char*>(sensorArg0.c_str()), const_cast<char*>("--link"),
                          const_cast<char*>(linkArg.c_str()), nullptr};
    pid_t sensorPid = -1;
    ASSERT_EQ(posix_spawn(&sensorPid, sensorArg0.c_str(), nullptr, nullptr, sensorArgv, environ),
              0);
    for (int i = 0; i < 200 && !fs::is_symlink(link); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::is_symlink(link));

    const fs::path exe = CopyProgram(dir.path());
    fs::copy_file(fs::path(MIRX_SCOPE_EXE).parent_path() / "MIRX-Scope-V324.uir",
                  dir.path() / "MIRX-Scope-V324.uir");
    const pid_t pid = Spawn(exe, {"MIRX_COM1=" + link.string()});
    // It keeps running with its panels up until it is told to end, holding the port: a second
    // open of the same device is refused.
    EXPECT_EQ(WaitExit(pid, 2.0), -1000);
    setenv("MIRX_COM42", link.c_str(), 1);
    EXPECT_EQ(OpenComConfig(42, "", 19200, 0, 8, 1, 4096, 4096), kComErrCannotOpenPort);

    kill(pid, SIGKILL);
    WaitExit(pid, 10.0);
    EXPECT_EQ(OpenComConfig(42, "", 19200, 0, 8, 1, 4096, 4096), 0);
    CloseCom(42);
    kill(sensorPid, SIGTERM);
    EXPECT_EQ(WaitExit(sensorPid, 10.0), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

}  // namespace
