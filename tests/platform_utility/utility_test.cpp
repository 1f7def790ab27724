// Clock, pauses, program directory, path pieces and file information.
#include "platform/utility/utility.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// Names the shared temporary directory "utility"; File writes content under name inside it and
// returns the full path.
class TempDir : public mirx_test::TempDir {
  public:
    TempDir() : mirx_test::TempDir("utility") {}
    std::string File(const std::string& name, const std::string& content) const {
        return Write(name, content);
    }
};

TEST(Clock, TimerNeverGoesBackAndDelaySleepsAtLeastItsTime) {
    const double t0 = Timer();
    Delay(0.05);
    const double t1 = Timer();
    EXPECT_GE(t1 - t0, 0.05);
    Delay(-1.0);  // nothing to wait for
    Delay(0.0);
    // Even after the zero and negative delays, the timer reads no less than it did before them.
    EXPECT_GE(Timer(), t1);
}

TEST(Clock, DelayProcessesNoEvents) {
    bool ran = false;
    // The lambda is queued on the application's event loop, so it runs only when events are
    // processed; had Delay pumped the loop, ran would already be true after it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
    Delay(0.05);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// A hook that spends what each Delay asks for, and records it.
int hookCalls = 0;
double hookAsked = 0.0;
// Advancing the timer by exactly the requested seconds puts the Delay's deadline in the past, so
// it returns without sleeping.
void SpendingHook(double seconds) {
    ++hookCalls;
    hookAsked = seconds;
    AdvanceTimerForTesting(seconds);
}
// One that spends all but a tenth of a second: the Delay sleeps that tenth.
void SpendingAllButATenth(double seconds) {
    // With 0.1 s of the request left unspent, the Delay still has that tenth to wait.
    AdvanceTimerForTesting(seconds - 0.1);
}

TEST(Clock, AnAdvanceIsTimePassedAndADelaysHookCanSpendItsTime) {
    const double t0 = Timer();
    AdvanceTimerForTesting(3600.0);
    EXPECT_GE(Timer() - t0, 3600.0);
    AdvanceTimerForTesting(-1e9);  // the clock never goes back
    EXPECT_GE(Timer() - t0, 3600.0);

    // hookCalls is a global, so it is reset before counting.
    hookCalls = 0;
    SetDelayHookForTesting(SpendingHook);
    const double t1 = Timer();
    Delay(7200.0);  // without the hook's advance this would not return
    Delay(0.0);     // nothing to wait for: no hook either
    SetDelayHookForTesting(nullptr);
    // Only the 7200 s call reached the hook; the zero delay returned before asking for it.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(hookAsked, 7200.0);
    EXPECT_GE(Timer() - t1, 7200.0);

    SetDelayHookForTesting(SpendingAllButATenth);
    // The real sleep is measured with CLOCK_MONOTONIC directly, which the timer advances do not
    // move.
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    Delay(3600.0);
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &after);
    SetDelayHookForTesting(nullptr);
    const double slept = static_cast<double>(after.tv_sec - before.tv_sec) +
                         static_cast<double>(after.tv_nsec - before.tv_nsec) * 1e-9;
    // The expected 0.1 s, less a millisecond of slack.
    EXPECT_GE(slept, 0.1 - 1e-3);
    Delay(0.01);  // and without a hook a Delay sleeps as before
    // Still 1: the 3600 s delay went to the other hook, and the last delay had none.
    EXPECT_EQ(hookCalls, 1);
}

TEST(ProjectDir, IsTheDirectoryOfTheRunningBinary) {
    char dir[MAX_DIRNAME_LEN];
    ASSERT_EQ(GetProjectDir(dir), 0);
    // Both sides are made canonical, so relative parts or links in the build directory's name do
    // not make the same directory compare unequal.
    EXPECT_EQ(fs::path(dir), fs::canonical(MIRX_TEST_BINARY_DIR));
    // The directory comes without a trailing separator.
    EXPECT_NE(dir[std::string(dir).size() - 1], '/');
}

TEST(ProjectDir, ADirectoryThatDoesNotFitIsAFailureNotACutPath) {
    // full is MAX_DIRNAME_LEN - 1 characters, so with its terminator it fills dir exactly; tooLong
    // needs one byte more.
    const std::string full = "/" + std::string(MAX_DIRNAME_LEN - 2, 'p');
    const std::string tooLong = full + "q";
    char dir[MAX_DIRNAME_LEN];
    SetProjectDirForTesting(full.c_str());
    EXPECT_EQ(GetProjectDir(dir), 0);
    EXPECT_EQ(std::string(dir), full);
    SetProjectDirForTesting(tooLong.c_str());
    EXPECT_LT(GetProjectDir(dir), 0);
    // On failure dir is left empty, not holding a cut path.
    EXPECT_STREQ(dir, "");
    SetProjectDirForTesting(nullptr);
}

// One row: the inputs, the expected return and the expected text; a null path means directory +
// "/" + file is expected.
struct MakePathnameCase {
    const char* directory;
    const char* file;
    int result;
    const char* path;
};

TEST(Paths, MakePathnameJoinsWithOneSeparator) {
    const std::string longDir(MAX_PATHNAME_LEN - 6, 'd');  // + "/" + "x.ini" needs one more
    const MakePathnameCase cases[] = {
        {"/opt/mirx", "MIRX-Scope.ini", 0, "/opt/mirx/MIRX-Scope.ini"},
        {"/opt/mirx/", "MIRX-Scope.ini", 0, "/opt/mirx/MIRX-Scope.ini"},
        {"/", "a.dat", 0, "/a.dat"},
        {"", "a.dat", 0, "a.dat"},
        {"relative/dir", "b c.ini", 0, "relative/dir/b c.ini"},
        {longDir.c_str(), "x.in", 0, nullptr},  // exactly fills the buffer
        {longDir.c_str(), "x.ini", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.directory).substr(0, 40) + " + " + c.file);
        char path[MAX_PATHNAME_LEN];
        // The buffer is filled with 'Z' so that a missing terminator or a stale byte shows up in
        // the string compare.
        std::fill(std::begin(path), std::end(path), 'Z');
        EXPECT_EQ(MakePathname(c.directory, c.file, path), c.result);
        const std::string expected =
            c.path != nullptr ? c.path : std::string(c.directory) + "/" + c.file;
        EXPECT_EQ(std::string(path), expected);
    }
    char path[MAX_PATHNAME_LEN] = "old";
    // A null directory fails and also clears what path held before.
    EXPECT_EQ(MakePathname(nullptr, "a", path), -1);
    EXPECT_STREQ(path, "");
}

struct SplitPathCase {
    std::string path;
    int result;
    std::string directory;
    std::string file;
};

TEST(Paths, SplitPathGivesDirectoryWithSeparatorAndFileName) {
    // longName overflows the file buffer by eleven; fullName, at MAX_FILENAME_LEN - 1 characters,
    // fits with its terminator.
    const std::string longName(MAX_FILENAME_LEN + 10, 'f');
    const std::string fullName(MAX_FILENAME_LEN - 1, 'f');
    // fullDir is "/" + (MAX_DIRNAME_LEN - 3) + "/" = MAX_DIRNAME_LEN - 1 characters, which exactly
    // fills dir; longDir is three characters more than dir can hold.
    const std::string longDir = "/" + std::string(MAX_DIRNAME_LEN, 'd') + "/";
    const std::string fullDir = "/" + std::string(MAX_DIRNAME_LEN - 3, 'd') + "/";
    // A piece that does not fit is never cut (a cut piece names another file): nothing is given.
    const SplitPathCase cases[] = {
        {"/home/user/MIRX-PARA.ini", 0, "/home/user/", "MIRX-PARA.ini"},
        {"/MIRX-PARA.ini", 0, "/", "MIRX-PARA.ini"},
        {"MIRX-PARA.ini", 0, "", "MIRX-PARA.ini"},
        {"/home/user/", 0, "/home/user/", ""},
        {"", 0, "", ""},
        {"/d/" + fullName, 0, "/d/", fullName},
        {"/d/" + longName, -1, "", ""},
        {fullDir + "a.ini", 0, fullDir, "a.ini"},
        {longDir + "a.ini", -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        // Each output starts as "x", so each check shows the output was written on this call and
        // emptied when nothing fits; the drive is always emptied.
        char drive[MAX_DRIVENAME_LEN] = "x";
        char dir[MAX_DIRNAME_LEN] = "x";
        char file[MAX_FILENAME_LEN] = "x";
        EXPECT_EQ(SplitPath(c.path.c_str(), drive, dir, file), c.result);
        EXPECT_STREQ(drive, "");
        EXPECT_EQ(std::string(dir), c.directory);
        EXPECT_EQ(std::string(file), c.file);
    }
    // Any output may be left out.
    char file[MAX_FILENAME_LEN];
    EXPECT_EQ(SplitPath("/a/b.c", nullptr, nullptr, file), 0);
    EXPECT_STREQ(file, "b.c");
}

TEST(FileInfo, TellsExistingMissingAndDirectory) {
    TempDir dir;
    const std::string file = dir.File("data.dat", std::string(1234, 'x'));
    const std::string empty = dir.File("empty.dat", "");
    long size = -1;
    EXPECT_EQ(GetFileInfo(file.c_str(), &size), 1);
    EXPECT_EQ(size, 1234);
    EXPECT_EQ(GetFileInfo(empty.c_str(), &size), 1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetFileInfo(file.c_str(), nullptr), 1);

    // Set to -1 again so the next check shows that a missing file writes 0 into size rather than
    // keeping the old value.
    size = -1;
    EXPECT_EQ(GetFileInfo((dir.path() / "missing.dat").c_str(), &size), 0);
    EXPECT_EQ(size, 0);
    // A path below a regular file and the directory itself both give 0, like a missing file, not
    // an error.
    EXPECT_EQ(GetFileInfo((dir.path() / "data.dat" / "below").c_str(), &size), 0);
    EXPECT_EQ(GetFileInfo(dir.path().c_str(), &size), 0);
    // Only a null path is an error, shown by a negative result, unlike a missing file's 0.
    EXPECT_LT(GetFileInfo(nullptr, &size), 0);
}

TEST(FileInfo, OnlyARegularFileIsOneWhereverALinkLeads) {
    TempDir dir;
    const std::string file = dir.File("data.dat", "x");
    const std::string fifo = (dir.path() / "fifo").string();
    // The FIFO is never opened by the test, so making it cannot block.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(file, dir.path() / "to-file");
    fs::create_symlink(fifo, dir.path() / "to-fifo");
    fs::create_symlink("/dev/null", dir.path() / "to-device");
    // The link's target is never created, so the link dangles.
    fs::create_symlink(dir.path() / "missing", dir.path() / "dangling");
    // clang-format off
    const struct { std::string path; int regular; } cases[] = {
        {file,                                1},
        {(dir.path() / "to-file").string(),   1},
        {fifo,                                0},
        {(dir.path() / "to-fifo").string(),   0},
        {"/dev/null",                         0},
        {(dir.path() / "to-device").string(), 0},
        {dir.path().string(),                 0},
        {(dir.path() / "missing").string(),   0},
        {(dir.path() / "dangling").string(),  0},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(IsRegularFile(c.path.c_str()), c.regular) << c.path;
    // A null path gives 0, not an error code.
    EXPECT_EQ(IsRegularFile(nullptr), 0);
}

// A package popup opens in the directory a path names; a file, or a link to one, is no directory.
TEST(FileInfo, OnlyADirectoryIsOneWhereverALinkLeads) {
    TempDir dir;
    const std::string file = dir.File("data.dat", "x");
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink(dir.path() / "sub", dir.path() / "to-sub");
    fs::create_symlink(file, dir.path() / "to-file");
    // Dangling: nothing is ever created at "missing".
    fs::create_symlink(dir.path() / "missing", dir.path() / "dangling");
    // clang-format off
    const struct { std::string path; int directory; } cases[] = {
        {dir.path().string(),                   1},
        {(dir.path() / "sub").string(),         1},
        {(dir.path() / "sub/").string(),        1},
        {(dir.path() / "to-sub").string(),      1},
        {"/",                                   1},
        {file,                                  0},
        {(dir.path() / "to-file").string(),     0},
        {fifo,                                  0},
        {"/dev/null",                           0},
        {(dir.path() / "missing").string(),     0},
        {(dir.path() / "dangling").string(),    0},
        {(dir.path() / "data.dat/sub").string(), 0},
        {"",                                    0},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(IsDirectory(c.path.c_str()), c.directory) << c.path;
    // A null path gives 0, as for any path that is no directory.
    EXPECT_EQ(IsDirectory(nullptr), 0);
}

mode_t ModeOf(const std::string& path) {
    struct stat st{};
    // stat's result is not checked; on failure st keeps its zeroed fields and the mode reads 0.
    stat(path.c_str(), &st);
    return st.st_mode;
}

TEST(FileAttrs, ReadOnlyTakesWritePermissionAwayAndGivesItBack) {
    TempDir dir;
    const std::string file = dir.File("MIRX-Scope.ini", "[CONNECTION]\r\n");
    // A known starting mode, whatever the umask gave the new file.
    chmod(file.c_str(), 0666);

    // Hidden, system and archive are accepted and change nothing here.
    ASSERT_EQ(SetFileAttrs(file.c_str(), 1, 0, 1, 1), 0);
    // All three write bits are gone.
    EXPECT_EQ(ModeOf(file) & 0222, 0u);
    EXPECT_EQ(ModeOf(file) & 0444, 0444u);  // still readable

    ASSERT_EQ(SetFileAttrs(file.c_str(), -1, 0, 0, 0), 0);  // left as it is
    EXPECT_EQ(ModeOf(file) & 0222, 0u);

    // 0 for read-only gives write permission back; the owner's write bit is checked, and appending
    // to the file proves it.
    ASSERT_EQ(SetFileAttrs(file.c_str(), 0, 0, 1, 0), 0);
    EXPECT_NE(ModeOf(file) & S_IWUSR, 0u);
    EXPECT_TRUE(std::ofstream(file, std::ios::app) << "more");

    // A missing file is an error, unlike a mode change on an existing one.
    EXPECT_LT(SetFileAttrs((dir.path() / "missing.ini").c_str(), 1, 0, 0, 0), 0);
}

}  // namespace
