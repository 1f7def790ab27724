// The mirx-sensor executable: its first line, its link, its signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/sensor/client.h"

// The child receives the test's own environment through this variable.
extern char** environ;

namespace mirx::sensor::testing {
namespace {

namespace fs = std::filesystem;

// mirx-sensor as a child process with its stdout and stderr on pipes.
class Program {
  public:
    explicit Program(std::vector<std::string> args) {
        int out[2];
        int err[2];
        // Both pipes are close-on-exec, so the child keeps only the dup2 copies on descriptors 1
        // and 2. If either pipe fails, pid_ stays -1 and started() reports false.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<char*> argv;
        // The executable's path is inserted as argv[0]. argv holds pointers into args, so args
        // must stay alive and unchanged until posix_spawn returns.
        args.insert(args.begin(), MIRX_SENSOR_EXE);
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // On failure pid_ becomes -1, so started() is false and the destructor kills nothing.
        if (posix_spawn(&pid_, MIRX_SENSOR_EXE, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // After this, the child holds the only write ends. Without these closes, a read would
        // never see end of file, even after the child exits.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    ~Program() {
        // A child that Wait has not yet reaped is killed and reaped here, so a failed assertion
        // leaves no process behind.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            close(out_);
        }
        if (err_ >= 0) {
            close(err_);
        }
    }

    bool started() const { return pid_ > 0; }

    // The first line on stdout, without its line end; empty after timeout seconds.
    std::string FirstLine(double timeout) {
        std::string line;
        const auto limit =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        while (std::chrono::steady_clock::now() < limit) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                continue;
            }
            char c;
            // read returns 0 once the child has closed stdout. No newline can come after that, so
            // the result is empty.
            if (read(out_, &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return {};
    }

    // Everything the program wrote to the pipe until it closed it.
    static std::string Drain(int fd) {
        std::string text;
        char buffer[4096];
        ssize_t n;
        // The loop blocks until every writer has closed the pipe, normally when the child exits.
        // The tests call it only after Wait has seen the end.
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
    std::string Stdout() { return Drain(out_); }
    std::string Stderr() { return Drain(err_); }

    void Signal(int signal_number) { kill(pid_, signal_number); }

    // The exit status, or -1 when the program has not ended within timeout seconds.
    int Wait(double timeout) {
        const auto limit =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        while (std::chrono::steady_clock::now() < limit) {
            int status = 0;
            // WNOHANG keeps the time limit in force. exited_ stops the destructor from killing a
            // pid that has already been reaped.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // A death by signal maps to 128 plus the signal number; for example, SIGTERM (15)
                // gives 143. A result of 0 therefore means a handled, clean exit.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A parameterized test's name holds a '/', as in ".../Term". Replacing it keeps the
        // directory name a single path component.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = fs::temp_directory_path() /
              ("mirx-sensor-program-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The link path starts out empty. Each test decides what, if anything, to put there first.
        link = dir / "mirx-com1";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    fs::path link;
};

// The signal parameter gives one run per stop signal, as listed in INSTANTIATE_TEST_SUITE_P.
class StopSignalTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, PrintsItsPathMakesItsLinkAndRemovesItOnTheSignal) {
    Program program({"--link", link.string(), "--no-pacing"});
    ASSERT_TRUE(program.started());
    // The program's first line is the path of its device. That path must be a character device,
    // and the link must point to it.
    const std::string path = program.FirstLine(10.0);
    ASSERT_FALSE(path.empty());
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << path;
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), path);
    {
        LineClient client(link.string());
        ASSERT_TRUE(client.ok());
        EXPECT_EQ(client.Exchange(Request(5), 36).size(), 36u);
    }
    program.Signal(GetParam());
    EXPECT_EQ(program.Wait(10.0), 0);
    // symlink_status checks for the link itself. A plain exists() would follow a dangling link and
    // report false even if the link were still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Int"; });

TEST_F(ProgramTest, ReplacesAStaleLink) {
    // The link points to a path that cannot exist. The program must replace it with a link to its
    // new device.
    fs::create_symlink("/nonexistent/device", link);
    Program program({"--link", link.string()});
    const std::string path = program.FirstLine(10.0);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::read_symlink(link).string(), path);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10.0), 0);
}

TEST_F(ProgramTest, RefusesToReplaceARegularFile) {
    {
        // The scope ends the ofstream, so the text is on disk before the program starts.
        std::ofstream(link) << "keep me";
    }
    Program program({"--link", link.string()});
    EXPECT_EQ(program.Wait(10.0), 1);
    // Stderr is read only after Wait, because Drain blocks until the program has closed the pipe.
    EXPECT_NE(program.Stderr().find("not a symbolic link"), std::string::npos);
    std::ifstream in(link);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
}

TEST_F(ProgramTest, ListsItsProfiles) {
    Program program({"--list-profiles"});
    EXPECT_EQ(program.Wait(10.0), 0);
    const std::string listing = program.Stdout();
    for (const char* name :
         {"mirx75-324", "mirx75-4608", "tvox-kr", "unknown-text", "family-105"}) {
        EXPECT_NE(listing.find(name), std::string::npos) << name;
    }
}

TEST_F(ProgramTest, RefusesAnUnknownOption) {
    Program program({"--profile", "no-such-sensor"});
    // An unknown profile ends the program with status 2, and the message names the rejected value.
    EXPECT_EQ(program.Wait(10.0), 2);
    EXPECT_NE(program.Stderr().find("no-such-sensor"), std::string::npos);
}

TEST_F(ProgramTest, VerboseLogsEachFrameInHex) {
    Program program({"--verbose", "--no-pacing"});
    const std::string path = program.FirstLine(10.0);
    ASSERT_FALSE(path.empty());
    {
        LineClient client(path);
        ASSERT_EQ(client.Exchange(Request(10, 0x1234), 36).size(), 36u);
    }
    program.Signal(SIGTERM);
    // The log can be drained only once the program has exited. That is why Wait is an ASSERT here.
    ASSERT_EQ(program.Wait(10.0), 0);
    const std::string log = program.Stderr();
    EXPECT_NE(log.find("frame 19200: 00 55 00 0A 12 34 00"), std::string::npos) << log;
    EXPECT_NE(log.find("hardware information"), std::string::npos) << log;
}

TEST_F(ProgramTest, TakesFaultsFromItsCommandLine) {
    Program program({"--mute", "5", "--no-pacing"});
    const std::string path = program.FirstLine(10.0);
    ASSERT_FALSE(path.empty());
    LineClient client(path);
    // With "--mute 5", Request(5) gets no reply within the wait, while Request(10) on the same
    // connection still gets its 36 bytes.
    EXPECT_TRUE(client.Exchange(Request(5), 36).empty());
    EXPECT_EQ(client.Exchange(Request(10), 36).size(), 36u);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10.0), 0);
}

}  // namespace
}  // namespace mirx::sensor::testing
