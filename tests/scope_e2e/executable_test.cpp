// The MIRX-ScopeV324 executable as a user starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/rs232/rs232.h"
#include "scope/scope_uir.h"
#include "tests/support/process.h"
#include "tests/support/ui_driver_client.h"

namespace {

namespace fs = std::filesystem;

using mirx_test::PollUntil;
using mirx_test::ReadFile;
using mirx_test::Running;
using mirx_test::WaitExit;

constexpr double kLimit = mirx_test::kProcessLimit;

class TempDir : public mirx_test::TempDir {
  public:
    TempDir() : mirx_test::TempDir("scope-e2e") {}
};

fs::path CopyProgram(const fs::path& dir) {
    return mirx_test::CopyProgram(MIRX_SCOPE_EXE, dir);
}

// Starts args[0] with stderr into errPath when given.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const fs::path& errPath = {}) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string err = errPath.string();
    if (!err.empty())
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    const pid_t pid = mirx_test::Spawn(args, env, &files);
    EXPECT_GT(pid, 0) << args[0];
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

pid_t Spawn(const fs::path& exe, const std::vector<std::string>& env) {
    return Spawn(std::vector<std::string>{exe.string()}, env);
}

// mirx-sensor started by hand with a link in dir, logging every frame it receives.
class StandInSensor {
  public:
    explicit StandInSensor(const fs::path& dir)
        : link_(dir / "mirx-com1"), log_(dir / "mirx-sensor.log") {
        pid_ = Spawn({MIRX_SENSOR_EXE, "--link", link_.string(), "--verbose"}, {}, log_);
    }
    ~StandInSensor() {
        if (pid_ > 0 && Running(pid_)) {
            kill(pid_, SIGKILL);
            WaitExit(pid_, kLimit);
        }
    }
    const fs::path& link() const { return link_; }
    bool WaitForLink() const {
        return PollUntil([&] { return fs::is_symlink(link_); }, kLimit);
    }
    // True once a program's frame has come in: its port is open and its panels are loaded.
    bool WaitForFirstFrame() const {
        return PollUntil([&] { return ReadFile(log_).find("frame ") != std::string::npos; },
                         kLimit);
    }
    // Stops it as a user would; its exit code.
    int Stop() {
        kill(pid_, SIGTERM);
        const int code = WaitExit(pid_, kLimit);
        pid_ = -1;
        return code;
    }

  private:
    fs::path link_;
    fs::path log_;
    pid_t pid_ = -1;
};

// The program and its resource file in dir, started with COM 1 at the stand-in sensor; a
// program that a failed test left running is ended with it.
class Program {
  public:
    Program(const fs::path& dir, const StandInSensor& sensor, std::vector<std::string> env = {}) {
        const fs::path exe = mirx_test::CopyProgram(MIRX_SCOPE_EXE, dir, {"MIRX-Scope-V324.uir"});
        env.push_back("MIRX_COM1=" + sensor.link().string());
        pid_ = Spawn(exe, env);
    }
    ~Program() {
        if (pid_ > 0 && Running(pid_)) {
            kill(pid_, SIGKILL);
            WaitExit(pid_, kLimit);
        }
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// The same device as COM 42 of this process.
int OpenSensorDevice(const StandInSensor& sensor) {
    setenv("MIRX_COM42", sensor.link().c_str(), 1);
    const int result = OpenComConfig(42, "", 19200, 0, 8, 1, 4096, 4096);
    if (result == 0)
        CloseCom(42);
    return result;
}

TEST(ScopeExecutable, EndsWithMinusOneWithoutItsResourceFile) {
    TempDir dir;
    const pid_t pid = Spawn(CopyProgram(dir.path()), {"MIRX_COM1=/nonexistent/port"});
    EXPECT_EQ(WaitExit(pid, kLimit), -1);
}

TEST(ScopeExecutable, EndsWithMinusOneWithAMalformedResourceFile) {
    TempDir dir;
    const fs::path exe = CopyProgram(dir.path());
    std::ofstream(dir.path() / "MIRX-Scope-V324.uir")
        << "{ \"format\": \"mirx-uir\", \"panels\": [";
    const pid_t pid = Spawn(exe, {"MIRX_COM1=/nonexistent/port"});
    EXPECT_EQ(WaitExit(pid, kLimit), -1);
}

// Started from a shell without a desktop, the program cannot show a panel: it ends as a failed
// start does and says why on one line, rather than ending without a word.
TEST(ScopeExecutable, WithoutADisplayEndsWithMinusOneAndSaysWhyOnOneLine) {
    TempDir dir;
    const fs::path exe =
        mirx_test::CopyProgram(MIRX_SCOPE_EXE, dir.path(), {"MIRX-Scope-V324.uir"});
    const fs::path err = dir.path() / "stderr.txt";
    const pid_t pid = Spawn(
        {exe.string()},
        {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "MIRX_COM1=/nonexistent/port"}, err);
    EXPECT_EQ(WaitExit(pid, kLimit), -1);
    const std::string text = ReadFile(err);
    // One line, ended.
    EXPECT_TRUE(!text.empty() && text.find('\n') == text.size() - 1) << text;
    EXPECT_EQ(text.rfind("MIRX-ScopeV324: no display found", 0), 0u) << text;
    EXPECT_NE(text.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir.path() / "MIRX-Scope.ini"));
}

TEST(ScopeExecutable, OpensTheStandInSensorAsComOne) {
    TempDir dir;
    StandInSensor sensor(dir.path());
    ASSERT_TRUE(sensor.WaitForLink());
    const Program program(dir.path(), sensor);
    const pid_t pid = program.pid();
    ASSERT_TRUE(sensor.WaitForFirstFrame());
    // It keeps running with its panels up until it is told to end, holding the port: a second
    // open of the same device is refused.
    EXPECT_TRUE(Running(pid));
    EXPECT_EQ(OpenSensorDevice(sensor), kComErrCannotOpenPort);

    kill(pid, SIGKILL);
    WaitExit(pid, kLimit);
    EXPECT_EQ(OpenSensorDevice(sensor), 0);
    EXPECT_EQ(sensor.Stop(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(sensor.link())));
}

struct StopCase {
    const char* name;
    int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSignal : public ::testing::TestWithParam<StopCase> {};

// As a terminal's Ctrl-C or a session's end asks it to: the program closes its main panel as
// if its window had been closed, so it stores its settings, frees the port and ends with 0.
TEST_P(StopSignal, ClosesTheMainPanelStoresTheSettingsAndEndsWithZero) {
    TempDir dir;
    StandInSensor sensor(dir.path());
    ASSERT_TRUE(sensor.WaitForLink());
    const fs::path settings = dir.path() / "MIRX-Scope.ini";
    const Program program(dir.path(), sensor);
    const pid_t pid = program.pid();
    ASSERT_TRUE(sensor.WaitForFirstFrame());
    ASSERT_FALSE(fs::exists(settings));

    ASSERT_EQ(kill(pid, GetParam().signal), 0);
    EXPECT_EQ(WaitExit(pid, kLimit), 0);
    const std::string text = ReadFile(settings);
    EXPECT_NE(text.find("[CONNECTION]\r\nCOM Port = 1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[APPLICATION]\r\n"), std::string::npos) << text;
    EXPECT_EQ(OpenSensorDevice(sensor), 0);
    EXPECT_EQ(sensor.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(StopCase{"Terminate", SIGTERM},
                                           StopCase{"Interrupt", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr const char* kMainPanel = "MIRX-Scope  Version 3.24";

// Where the parameter-file popups stand when the stop signal comes.
enum class OpenPopup { GetFromFile, SendOverExisting };

struct PopupStopCase {
    const char* name;
    OpenPopup popup;
    int signal;
};

void PrintTo(const PopupStopCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const PopupStopCase kPopupStopCases[] = {
    {"TermWhileTheGetFilePopupIsOpen",          OpenPopup::GetFromFile,      SIGTERM},
    {"InterruptWhileTheSendAsksBeforeOverwriting", OpenPopup::SendOverExisting, SIGINT},
};
// clang-format on

class StopFromAPopup : public ::testing::TestWithParam<PopupStopCase> {};

// A stop signal while a popup is open ends the program as from its main panel: the popup answers
// as cancelled, no popup follows, the settings are stored and the program ends with 0.
TEST_P(StopFromAPopup, EndsWithZeroStoresTheSettingsAndShowsNoFurtherPopup) {
    const PopupStopCase& c = GetParam();
    TempDir dir;
    StandInSensor sensor(dir.path());
    ASSERT_TRUE(sensor.WaitForLink());
    const fs::path settings = dir.path() / "MIRX-Scope.ini";
    const fs::path dialogs = dir.path() / "dialogs.record";
    const fs::path existing = dir.path() / "existing.ini";
    const std::string existingText = "kept as it was\r\n";
    std::ofstream(existing, std::ios::binary) << existingText;
    mirx_test::UiDriver driver;
    const Program program(dir.path(), sensor, driver.Environment());
    ASSERT_TRUE(driver.WaitConnected(kLimit));
    // The start-up connect has ended with the sensor's firmware text.
    ASSERT_TRUE(driver.WaitForText(kMainPanel, MAIN_STATUS, "Edge-Sensor", kLimit));
    ASSERT_TRUE(driver.RecordDialogs(dialogs.string()));

    std::vector<std::string> expected;
    ASSERT_TRUE(driver.Click(kMainPanel, MAIN_DATAFILE));
    if (c.popup == OpenPopup::GetFromFile) {
        ASSERT_TRUE(driver.Click(kMainPanel, MAIN_GET));
        expected.push_back("file MIRX-Series-Parameter-File");
    } else {
        ASSERT_TRUE(driver.Click(kMainPanel, MAIN_SEND));
        expected.push_back("file MIRX-Series Parameter File");
    }
    const mirx_test::UiDriver::Reply file = driver.Dialog();
    ASSERT_TRUE(file.ok) << file.Field(0);
    ASSERT_EQ(file.Field(0), "file");
    if (c.popup == OpenPopup::SendOverExisting) {
        const mirx_test::UiDriver::Reply chosen = driver.ChooseFile(existing.string());
        ASSERT_TRUE(chosen.ok) << chosen.Field(0);
        ASSERT_TRUE(PollUntil(
            [&] {
                const mirx_test::UiDriver::Reply q = driver.Dialog();
                return q.ok && q.Field(0) == "message";
            },
            kLimit));
        expected.push_back("message ATTENTION!");
    }
    ASSERT_FALSE(fs::exists(settings));

    ASSERT_EQ(kill(program.pid(), c.signal), 0);
    EXPECT_EQ(WaitExit(program.pid(), kLimit), 0);
    const std::string text = ReadFile(settings);
    EXPECT_NE(text.find("[CONNECTION]\r\nCOM Port = 1\r\n"), std::string::npos) << text;
    std::vector<std::string> shown;
    for (const std::vector<std::string>& d :
         mirx_test::UiDriver::ReadDialogRecord(dialogs.string()))
        shown.push_back(d.at(0) + " " + d.at(1));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(ReadFile(existing), existingText);
    EXPECT_EQ(sensor.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Popups, StopFromAPopup, ::testing::ValuesIn(kPopupStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
