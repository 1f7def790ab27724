// The QuilletV41 executable as a user starts it, against the mirx-sensor executable.
#include <gtest/gtest.h>

#include "platform/rs232/rs232.h"
#include "tests/loader_e2e/e2e_support.h"

namespace {

using namespace loader_e2e;

constexpr const char* kUir = "QuilletV41.uir";
constexpr const char* kPasswordFile = "EditorPassword.cfg";

// Without QuilletV41.uir beside it the program ends with -1. The COM port points at a path that
// does not exist.
TEST(LoaderExecutable, EndsWithMinusOneWithoutItsResourceFile) {
    TempDir dir;
    const fs::path exe = CopyProgram(dir.path(), {kPasswordFile});
    const pid_t pid = Spawn({exe.string()}, {"MIRX_COM1=/nonexistent/port"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, kProcessLimit), -1);
    // It ended before any panel showed, so it never got to write its settings.
    EXPECT_FALSE(fs::exists(dir.path() / "PanelSettings.cfg"));
}

TEST(LoaderExecutable, EndsWithMinusOneWithAMalformedResourceFile) {
    TempDir dir;
    const fs::path exe = CopyProgram(dir.path(), {kPasswordFile});
    // The resource text stops inside an open array, so it cannot be parsed.
    std::ofstream(dir.path() / kUir) << "{ \"format\": \"mirx-uir\", \"panels\": [";
    const pid_t pid = Spawn({exe.string()}, {"MIRX_COM1=/nonexistent/port"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, kProcessLimit), -1);
}

// Without a desktop no panel can show: a failed start, with the reason on one line.
TEST(LoaderExecutable, WithoutADisplayEndsWithMinusOneAndSaysWhyOnOneLine) {
    TempDir dir;
    const fs::path exe = CopyProgram(dir.path(), {kUir, kPasswordFile});
    const std::string err = (dir.path() / "stderr.txt").string();
    // Only stderr is redirected here; the test reads that file once the program has ended.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The display variables are set but empty, so the program finds no display from the test's
    // environment.
    const pid_t pid =
        Spawn({exe.string()},
              {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "MIRX_COM1=/nonexistent/port"},
              &files);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, kProcessLimit), -1);
    const std::string text = mirx_test::ReadFile(err);
    // One line, ended.
    EXPECT_TRUE(!text.empty() && text.find('\n') == text.size() - 1) << text;
    EXPECT_EQ(text.rfind("QuilletV41: no display found", 0), 0u) << text;
    // The message must name the offscreen platform as a way to run without a desktop.
    EXPECT_NE(text.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir.path() / "PanelSettings.cfg"));
}

// Starts the mirx-sensor executable for each test. The sensor makes a symlink at link once it is
// ready, so SetUp waits for the link before a test starts the program.
class AgainstTheStandInSensor : public ::testing::Test {
  protected:
    void SetUp() override {
        link = dir.path() / "mirx-com1";
        sensorLog = dir.path() / "sensor.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The sensor's stdout is discarded. Its stderr, which carries the verbose frame log, goes
        // to sensorLog, truncated.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, sensorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        sensorPid = Spawn({MIRX_SENSOR_EXE, "--verbose", "--link", link.string()}, {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_GT(sensorPid, 0);
        ASSERT_TRUE(PollUntil([&] { return fs::is_symlink(link); }, kProcessLimit));
    }
    void TearDown() override {
        // A timeout of 0.0 only checks the program. If it is still running (-1000), it is killed
        // and reaped.
        if (programPid > 0 && WaitExit(programPid, 0.0) == -1000) {
            kill(programPid, SIGKILL);
            WaitExit(programPid, 10.0);
        }
        if (sensorPid > 0) {
            kill(sensorPid, SIGTERM);
            WaitExit(sensorPid, 10.0);
        }
    }
    // Waits until the sensor's log holds text.
    bool SensorLogged(const std::string& text, double timeout) {
        return PollUntil([&] { return ReadAll(sensorLog).find(text) != std::string::npos; },
                         timeout);
    }

    TempDir dir;
    fs::path link;
    fs::path sensorLog;
    pid_t sensorPid = -1;
    pid_t programPid = -1;
};

TEST_F(AgainstTheStandInSensor, AsksForTheFirmwareTextHoldsThePortAndStoresItsSettingsOnTerm) {
    const fs::path exe = CopyProgram(dir.path(), {kUir, kPasswordFile});
    programPid = Spawn({exe.string()}, {"MIRX_COM1=" + link.string()});
    ASSERT_GT(programPid, 0);
    // The start-up connect: one firmware-text frame at the panel's 19200 baud, taken by the
    // sensor.
    ASSERT_TRUE(SensorLogged("frame 19200: 00 55 00 07", kProcessLimit)) << ReadAll(sensorLog);
    // The sensor's answer to that frame shows up in its log within a second.
    EXPECT_TRUE(SensorLogged("firmware text", 1.0));
    // The sensor ignored no frame from the program.
    EXPECT_EQ(ReadAll(sensorLog).find("ignored"), std::string::npos);

    // It keeps running with its panels up, holding the port.
    EXPECT_EQ(WaitExit(programPid, 1.5), -1000);
    // COM42 is mapped to the same link, so this open reaches the device the running program holds.
    // While the program holds it, the open fails.
    setenv("MIRX_COM42", link.c_str(), 1);
    EXPECT_EQ(OpenComConfig(42, "", 19200, 0, 8, 1, 4096, 4096), kComErrCannotOpenPort);

    // A stop request closes the main panel as its close button would: settings written, 0.
    kill(programPid, SIGTERM);
    EXPECT_EQ(WaitExit(programPid, kProcessLimit), 0);
    // The program has been reaped, so the pid is cleared to keep TearDown from waiting on it
    // again.
    programPid = -1;
    const std::string settings = ReadAll(dir.path() / "PanelSettings.cfg");
    EXPECT_NE(settings.find("FILE TYPE: = \"Panel Settings\"\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("COMPORT = 1\r\n"), std::string::npos) << settings;
    // Once the program has ended, the same open succeeds with 0, and CloseCom releases the port.
    EXPECT_EQ(OpenComConfig(42, "", 19200, 0, 8, 1, 4096, 4096), 0);
    CloseCom(42);
}

}  // namespace
