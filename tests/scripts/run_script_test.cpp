// scripts/start-with-sensor.sh, the part of the run scripts that starts a built program against
// the stand-in sensor, ended as a process manager (a signal to the script) or a terminal (Ctrl-C
// to its process group) ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using mirx_test::kProcessLimit;
using mirx_test::PollUntil;
using mirx_test::ReadFile;

struct ScriptCase {
    const char* name;
    const char* exe;
    const char* tag;
    std::vector<std::string> files;  // beside the program
    const char* settings;            // the file it stores its settings in, beside itself
    int signal;
    bool toGroup;  // as a terminal's Ctrl-C: to the script's whole process group
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<std::string> kScopeFiles = {"MIRX-Scope-V324.uir"};
const std::vector<std::string> kLoaderFiles = {"QuilletV41.uir", "EditorPassword.cfg"};

const ScriptCase kCases[] = {
    {"ScopeSigtermToTheScript", MIRX_SCOPE_EXE, "scope", kScopeFiles, "MIRX-Scope.ini", SIGTERM,
     false},
    {"ScopeCtrlC", MIRX_SCOPE_EXE, "scope", kScopeFiles, "MIRX-Scope.ini", SIGINT, true},
    {"ScopeSighupToTheScript", MIRX_SCOPE_EXE, "scope", kScopeFiles, "MIRX-Scope.ini", SIGHUP,
     false},
    {"LoaderSigtermToTheScript", MIRX_LOADER_EXE, "loader", kLoaderFiles, "PanelSettings.cfg",
     SIGTERM, false},
    {"LoaderCtrlC", MIRX_LOADER_EXE, "loader", kLoaderFiles, "PanelSettings.cfg", SIGINT, true},
};

// The processes whose executable lies in dir.
std::vector<pid_t> RunningFrom(const fs::path& dir) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
        if (!linkError && exe.parent_path() == dir)
            found.push_back(std::stoi(name));
    }
    return found;
}

// The run folders the script made under tmp.
std::vector<std::string> RunFolders(const fs::path& tmp) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(tmp))
        if (entry.path().filename().string().rfind("mirx-", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

class RunScript : public ::testing::TestWithParam<ScriptCase> {
  protected:
    void TearDown() override {
        for (pid_t pid : RunningFrom(bin))
            kill(pid, SIGKILL);
        if (script > 0 && mirx_test::Running(script)) {
            kill(-script, SIGKILL);
            mirx_test::WaitExit(script, kProcessLimit);
        }
    }

    mirx_test::TempDir dir{"run-script"};
    fs::path bin = dir.path() / "bin";
    fs::path tmp = dir.path() / "tmp";
    pid_t script = -1;
};

// The signal ends the program as its own SIGTERM does, so it stores its settings and ends with 0;
// then the sensor and the run folder go, and the script ends with the program's code.
TEST_P(RunScript, ASignalEndsTheProgramWithItsSettingsStoredThenTheSensorAndTheRunFolder) {
    const ScriptCase& c = GetParam();
    fs::create_directories(bin);
    fs::create_directories(tmp);
    mirx_test::CopyProgram(c.exe, bin, c.files);
    mirx_test::CopyProgram(MIRX_SENSOR_EXE, bin);
    const fs::path out = dir.path() / "out.txt";

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // env sets the script's environment (a shell takes the last of two entries of one name, so
    // Spawn's own first-wins order does not hold for it); setsid starts the script in a process
    // group of its own, with the same process number, as a terminal starts a command it can send
    // Ctrl-C to.
    script = mirx_test::Spawn(
        {"/usr/bin/env", "-u", "MIRX_COM1", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
         "TMPDIR=" + tmp.string(), "XDG_RUNTIME_DIR=", "/usr/bin/setsid",
         MIRX_SOURCE_DIR "/scripts/start-with-sensor.sh", bin.string(),
         fs::path(c.exe).filename().string(), c.tag, "--verbose"},
        {}, &files);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_GT(script, 0);

    // The program is up and talking to the sensor, which logs every frame it receives.
    ASSERT_TRUE(
        PollUntil([&] { return ReadFile(out).find("frame ") != std::string::npos; }, kProcessLimit))
        << ReadFile(out);
    ASSERT_EQ(RunningFrom(bin).size(), 2u);
    ASSERT_EQ(RunFolders(tmp).size(), 1u);
    ASSERT_FALSE(fs::exists(bin / c.settings));

    kill(c.toGroup ? -script : script, c.signal);
    EXPECT_EQ(mirx_test::WaitExit(script, kProcessLimit), 0) << ReadFile(out);
    EXPECT_TRUE(fs::exists(bin / c.settings));
    EXPECT_TRUE(RunningFrom(bin).empty());
    EXPECT_TRUE(RunFolders(tmp).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RunScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
