// Test binaries of each kind run as a user runs them, with HOME at a folder of the user's: what
// they and the programs they start write there (the file dialogs' history, the toolkit's runtime
// folder) goes to a home of their own under the temporary folder, which they remove at their
// end, so both folders are as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

using mirx_test::kProcessLimit;
using mirx_test::ReadFile;
using mirx_test::Spawn;
using mirx_test::TempDir;
using mirx_test::WaitExit;

// A whole binary's cases on a loaded machine; a rescue, not a measure.
constexpr double kBinaryLimit = 240.0;

struct BinaryCase {
    const char* name;
    const char* binary;
    const char* filter;
};

void PrintTo(const BinaryCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const BinaryCase kBinaries[] = {
    // The loader's executable, its file popups open when a stop signal ends it.
    {"LoaderExecutableWithFilePopups", MIRX_LOADER_E2E_TESTS, "Popups/StopFromTheEditorsPopups.*"},
    // File dialogs in the test's own process, and death tests, which run the binary again.
    {"FileDialogsInProcessAndDeathTests", MIRX_PLATFORM_UI_TESTS,
     "Codes/FileButtons.*:Signals/StopSignal.WithoutAPanelToCloseTheSignalEndsTheProcess/*"},
    // The stand-in sensor's executable.
    {"StandInSensorExecutable", MIRX_SENSOR_TESTS, "Signals/StopSignalTest.*"},
};
// clang-format on

// Everything under dir, as paths relative to it.
std::vector<std::string> Contents(const fs::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
        found.push_back(fs::relative(entry.path(), dir).string());
    std::sort(found.begin(), found.end());
    return found;
}

// The count of a run's passed cases from its summary; 0 without one.
int PassedCases(const std::string& output) {
    static const std::string kSummary = "[  PASSED  ] ";
    const std::size_t at = output.rfind(kSummary);
    if (at == std::string::npos)
        return 0;
    std::size_t end = at + kSummary.size();
    int count = 0;
    bool digits = false;
    for (; end < output.size() && std::isdigit(static_cast<unsigned char>(output[end])); ++end) {
        count = count * 10 + (output[end] - '0');
        digits = true;
    }
    const bool tests =
        output.compare(end, 7, " tests.") == 0 || output.compare(end, 6, " test.") == 0;
    return digits && tests ? count : 0;
}

class TestBinary : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(TestBinary, LeavesTheHomeItIsGivenAndItsTemporaryFolderEmpty) {
    const BinaryCase& c = GetParam();
    const TempDir home("home-given");
    const TempDir temp("home-temp");
    const TempDir logs("home-log");
    ASSERT_FALSE(home.path().empty() || temp.path().empty() || logs.path().empty());
    const fs::path log = logs.path() / "output.log";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // Empty XDG folders count as unset: the toolkit falls back to HOME for the configuration and
    // to the temporary folder for its runtime folder.
    const pid_t pid = Spawn(
        {c.binary, std::string("--gtest_filter=") + c.filter},
        {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
         "XDG_STATE_HOME=", "XDG_RUNTIME_DIR=", "TMPDIR=" + temp.path().string()},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(pid, 0);
    const int code = WaitExit(pid, kBinaryLimit);
    if (code == mirx_test::kStillRunning) {
        kill(pid, SIGKILL);
        WaitExit(pid, kProcessLimit);
    }

    const std::string output = ReadFile(log);
    ASSERT_EQ(code, 0) << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
    EXPECT_GT(PassedCases(output), 0) << output;
    EXPECT_EQ(Contents(home.path()), std::vector<std::string>{});
    EXPECT_EQ(Contents(temp.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, TestBinary, ::testing::ValuesIn(kBinaries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
