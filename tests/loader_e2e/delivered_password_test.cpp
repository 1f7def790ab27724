// The delivered editor password file as the build writes it, and a password given to the build.
#include <gtest/gtest.h>

#include <iterator>

#include "loader/app/password_file.h"
#include "tests/loader_e2e/e2e_support.h"

namespace {

using namespace loader_e2e;

constexpr const char* kDelivered = "quilly";  // published in the README
// The mode the build step must leave on the file: read and write for the owner, no bits for group
// or others. The tests compare the whole mode, so any extra bit fails them.
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
// Configuring the whole project on a loaded machine; a rescue, not a measure.
constexpr double kConfigureLimit = 600.0;

// Runs a program to its end and returns its exit code, or -1 when it could not be started. Given
// an output path, stdout is truncated into that file and stderr joins it. A program still running
// after kConfigureLimit is killed and reaped, and the still-running code is returned.
int RunToEnd(const std::vector<std::string>& args, const fs::path& output = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in order in the child, so stderr shares stdout's freshly opened file
        // and offset.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    const pid_t pid = Spawn(args, {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid <= 0)
        return -1;
    const int code = WaitExit(pid, kConfigureLimit);
    // The kill alone leaves an unreaped child, so it is waited for again.
    if (code == mirx_test::kStillRunning) {
        kill(pid, SIGKILL);
        WaitExit(pid, 20.0);
    }
    return code;
}

class DeliveredPasswordFile : public ::testing::Test {
  protected:
    // Runs the build's password-file tool on file and returns its exit code.
    int MakeFile() { return RunToEnd({MIRX_MAKE_PASSWORD_FILE_EXE, file.string()}); }
    TempDir dir;
    // Members are built in declaration order, so dir already exists when its path is taken here.
    fs::path file = dir.path() / kEditorPasswordFile;
};

TEST_F(DeliveredPasswordFile, TheBuildWritesTheDeliveredHashReadableByItsOwnerOnly) {
    ASSERT_EQ(MakeFile(), 0);
    // symlink_status reads the mode of the path itself and never follows a link.
    EXPECT_EQ(fs::symlink_status(file).permissions(), kOwnerOnly);
    EXPECT_EQ(CheckEditorPassword(file.c_str(), kDelivered), 1);
    // The file lets CheckEditorPassword accept the word, yet holds no plain copy of it.
    EXPECT_EQ(ReadAll(file).find(kDelivered), std::string::npos);
}

TEST_F(DeliveredPasswordFile, TheBuildKeepsAPasswordSetBeforeAndMakesItTheOwnersAlone) {
    // A password set beforehand on a file opened to group and others. The tool must keep the
    // password and narrow the mode.
    ASSERT_EQ(WriteEditorPasswordFile(file.c_str(), "Bramble7"), 0);
    fs::permissions(file, fs::perms(0644));
    ASSERT_EQ(MakeFile(), 0);
    EXPECT_EQ(CheckEditorPassword(file.c_str(), "Bramble7"), 1);
    // The delivered word no longer matches, so the tool left the earlier password in place.
    EXPECT_EQ(CheckEditorPassword(file.c_str(), kDelivered), 0);
    EXPECT_EQ(fs::symlink_status(file).permissions(), kOwnerOnly);
}

// Every file of a build tree that holds text.
std::vector<fs::path> FilesHolding(const fs::path& tree, const std::string& text) {
    std::vector<fs::path> found;
    // Walks the tree recursively and checks the raw contents of regular files only.
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        if (entry.is_regular_file() && ReadAll(entry.path()).find(text) != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

TEST_F(DeliveredPasswordFile, APasswordGivenToTheBuildIsRefusedAndLandsInNoFile) {
    const std::string word = "Site-Secret-77";
    const fs::path build = dir.path() / "build";
    const fs::path output = dir.path() / "configure.txt";
    // The generator, make program and compiler come from this test's own build, so the nested
    // configure uses the same tools.
    const std::vector<std::string> configure = {MIRX_CMAKE_COMMAND,
                                                "-S",
                                                MIRX_SOURCE_DIR,
                                                "-B",
                                                build.string(),
                                                "-G",
                                                MIRX_CMAKE_GENERATOR,
                                                "-DCMAKE_MAKE_PROGRAM=" MIRX_CMAKE_MAKE_PROGRAM,
                                                "-DCMAKE_CXX_COMPILER=" MIRX_CMAKE_CXX_COMPILER,
                                                "-DMIRX_TESTS=OFF",
                                                "-DMIRX_BENCH=OFF",
                                                "-DMIRX_FUZZ=OFF",
                                                "-DMIRX_SANITIZE=OFF"};
    std::vector<std::string> withPassword = configure;
    withPassword.push_back("-DMIRX_EDITOR_PASSWORD=" + word);

    // With the password setting the configure must fail. Its output must name
    // --set-editor-password and must not echo the word.
    EXPECT_GT(RunToEnd(withPassword, output), 0);
    const std::string said = ReadAll(output);
    EXPECT_NE(said.find("--set-editor-password"), std::string::npos) << said;
    EXPECT_EQ(said.find(word), std::string::npos) << said;
    ASSERT_TRUE(fs::exists(build / "CMakeCache.txt"));
    // The cache must not hold even the setting's name, not just its value.
    EXPECT_EQ(ReadAll(build / "CMakeCache.txt").find("MIRX_EDITOR_PASSWORD"), std::string::npos);
    EXPECT_EQ(FilesHolding(build, word), std::vector<fs::path>{});

    // The setting is gone from the cache: the next configure goes through.
    EXPECT_EQ(RunToEnd(configure, output), 0) << ReadAll(output);
    // Either generator's main file shows that generation finished.
    EXPECT_TRUE(fs::exists(build / "build.ninja") || fs::exists(build / "Makefile"));
    EXPECT_EQ(FilesHolding(build, word), std::vector<fs::path>{});
}

}  // namespace
