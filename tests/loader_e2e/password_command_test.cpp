// QuilletV41 --set-editor-password typed at a terminal: a pseudo-terminal in its default
// settings (line editing and echo on) stands in for the user's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ostream>
#include <sstream>
#include <vector>

#include "loader/app/password_file.h"
#include "tests/loader_e2e/e2e_support.h"

namespace {

using namespace loader_e2e;

// Both prompts are found as substrings of what the terminal shows. WaitFor searches only past the
// previous match, so the second prompt has to appear after the first one.
constexpr const char* kFirstPrompt = "New editor password";
constexpr const char* kSecondPrompt = "The same password again";
// This is mode 0600. The tests compare it with symlink_status, so a symbolic link left in the
// file's place cannot pass as the file.
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Owns the master side of a pseudo-terminal. The child opens the slave by its path, and everything
// the child writes or echoes comes back through the master into shown_.
class Terminal {
  public:
    // O_NONBLOCK makes a read with nothing queued fail with EAGAIN instead of blocking. Drain
    // relies on that. O_NOCTTY keeps the master from becoming the test's controlling terminal.
    Terminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // grantpt and unlockpt must succeed before the slave can be opened. If any step fails,
        // slave_ stays empty and ok() reports false.
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            char name[128];
            // ptsname_r writes the slave's path into the caller's buffer, so no shared static
            // buffer is involved.
            if (ptsname_r(master_, name, sizeof name) == 0)
                slave_ = name;
        }
    }
    // Only the master is held here. The slave is opened by the child alone, so the slave side
    // closes once the command ends.
    ~Terminal() {
        if (master_ >= 0)
            close(master_);
    }
    bool ok() const { return master_ >= 0 && !slave_.empty(); }

    // Starts the command with the terminal as its standard input, output and error.
    pid_t Start(const fs::path& exe) {
        // The slave is opened once, read-write, on descriptor 0, which is then duplicated onto 1
        // and 2. The open has to come before the two dup2 actions, because they copy descriptor 0.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slave_.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
        const pid_t pid = Spawn({exe.string(), "--set-editor-password"}, {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Reads what the terminal shows until it holds text; false after timeout seconds.
    bool WaitFor(const std::string& text, double timeout) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        // The search starts at consumed_, so text matched by an earlier call is not matched again.
        while (shown_.find(text, consumed_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The 50 ms poll bounds how long a silent terminal can hold the loop past the
            // deadline. Read failures are ignored and the loop simply retries.
            pollfd pfd{master_, POLLIN, 0};
            if (poll(&pfd, 1, 50) > 0) {
                char buf[256];
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0)
                    shown_.append(buf, static_cast<std::size_t>(n));
            }
        }
        // consumed_ moves to just past the match. For example, if the first prompt starts at
        // offset 0, consumed_ becomes 19, and the search for the second prompt begins there.
        consumed_ = shown_.find(text, consumed_) + text.size();
        return true;
    }
    // Types a line as the user would.
    void Type(const std::string& line) {
        // In canonical mode the line discipline hands the line to the reading process only when
        // the newline arrives. Anything written to the master is what the command reads.
        const std::string bytes = line + "\n";
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Whether the terminal echoes what is typed now.
    bool Echoes() const {
        // The termios of a pseudo-terminal pair is shared, so reading it through the master shows
        // what the command set on its side.
        termios t{};
        return tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO) != 0;
    }
    // Everything the terminal showed until the command ended: the terminal says so once it has
    // handed over the last of it, after its last writer closed it.
    std::string Drain() {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kProcessLimit);
        // The deadline caps the wait in case something still holds the slave open.
        while (std::chrono::steady_clock::now() < end) {
            pollfd pfd{master_, POLLIN, 0};
            // The result of poll is ignored. The non-blocking read decides whether to go on.
            poll(&pfd, 1, 50);
            char buf[256];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0)
                shown_.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                break;
        }
        // The whole of shown_ is returned, including text WaitFor already consumed. Tests can
        // therefore search the entire session, echoes included.
        return shown_;
    }

  private:
    int master_ = -1;
    std::string slave_;
    std::string shown_;
    // The offset in shown_ where the next WaitFor search begins.
    std::size_t consumed_ = 0;
};

class SetEditorPassword : public ::testing::Test {
  protected:
    // Runs before each test. It copies the program together with its EditorPassword.cfg into a
    // fresh directory and keeps the file's original text in before, so a test can prove a refusal
    // left the file untouched.
    void SetUp() override {
        ASSERT_TRUE(terminal.ok());
        exe = CopyProgram(dir.path(), {"EditorPassword.cfg"});
        passwordFile = dir.path() / "EditorPassword.cfg";
        before = ReadAll(passwordFile);
    }
    // Runs the command and types word at both prompts: its exit code, -1 when it did not ask.
    int Change(const std::string& word) {
        // Returns -1 when the spawn fails or either prompt never appears. Typing happens only
        // after a prompt is shown, because the echo is off by then, as the interrupt test checks.
        const pid_t pid = terminal.Start(exe);
        if (pid <= 0)
            return -1;
        const bool asked = terminal.WaitFor(kFirstPrompt, kProcessLimit);
        if (asked)
            terminal.Type(word);
        const bool askedAgain = asked && terminal.WaitFor(kSecondPrompt, kProcessLimit);
        if (askedAgain)
            terminal.Type(word);
        int code = WaitExit(pid, kProcessLimit);
        // A command that outlives the limit is killed and reaped, so no child survives the test.
        // Its code is still dropped when a prompt was missing.
        if (code == mirx_test::kStillRunning) {
            kill(pid, SIGKILL);
            WaitExit(pid, kProcessLimit);
        }
        return askedAgain ? code : -1;
    }
    TempDir dir;
    Terminal terminal;
    fs::path exe;
    fs::path passwordFile;
    std::string before;
};

TEST_F(SetEditorPassword, TwoEqualEntriesReplaceTheHashAndAreNeverShown) {
    const pid_t pid = terminal.Start(exe);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(terminal.WaitFor(kFirstPrompt, kProcessLimit));
    terminal.Type("Bramble7");
    ASSERT_TRUE(terminal.WaitFor(kSecondPrompt, kProcessLimit));
    terminal.Type("Bramble7");
    EXPECT_EQ(WaitExit(pid, kProcessLimit), 0);
    const std::string shown = terminal.Drain();
    // With echo on, the line discipline would copy the typed word back to the master. Finding no
    // trace of it in the drained output proves the echo was off.
    EXPECT_EQ(shown.find("Bramble7"), std::string::npos) << shown;
    EXPECT_NE(shown.find("changed"), std::string::npos) << shown;

    const std::string text = ReadAll(passwordFile);
    EXPECT_NE(text.find("$argon2id$"), std::string::npos);
    EXPECT_EQ(text.find("Bramble7"), std::string::npos);
    // CheckEditorPassword gives 1 for a match and 0 for a mismatch. The lower-case variant shows
    // the comparison keeps case.
    EXPECT_EQ(CheckEditorPassword(passwordFile.c_str(), "Bramble7"), 1);
    EXPECT_EQ(CheckEditorPassword(passwordFile.c_str(), "bramble7"), 0);
    // No temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("ini$$", 0), std::string::npos);
}

TEST_F(SetEditorPassword, TheNewFileIsReadableByItsOwnerOnlyWhateverTheOldMode) {
    // The file is opened up to 0666 first, so a 0600 result cannot have been inherited from the
    // old mode.
    fs::permissions(passwordFile, fs::perms(0666));
    EXPECT_EQ(Change("Bramble7"), 0);
    EXPECT_EQ(fs::symlink_status(passwordFile).permissions(), kOwnerOnly);
    EXPECT_EQ(CheckEditorPassword(passwordFile.c_str(), "Bramble7"), 1);
}

// A symbolic link in the password file's place, and what it names.
struct LinkCase {
    const char* name;
    bool directory;  // a directory holding a file; else the old password file
    fs::perms mode;  // of what the link names
};

// gtest uses this to print a parameter by its name rather than as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const LinkCase kLinkCases[] = {
    {"ToAWritableFile", false, fs::perms(0644)},
    // Without any write bit, which a writer that followed the link refuses even for root.
    {"ToAReadOnlyFile", false, fs::perms(0444)},
    {"ToADirectory",    true,  fs::perms(0755)},
};
// clang-format on

// Every entry under root with its kind, mode and content, in name order.
std::string Tree(const fs::path& root) {
    // The recursive iterator does not follow directory links by default. symlink_status reports
    // links as links. Sorting is needed because the iteration order is unspecified.
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status status = fs::symlink_status(entry.path());
        std::ostringstream line;
        line << fs::relative(entry.path(), root).string() << " kind "
             << static_cast<int>(status.type()) << " mode " << std::oct
             << static_cast<int>(status.permissions());
        // File contents are included, so a write to any file under root changes the text and fails
        // the comparison.
        if (fs::is_regular_file(status))
            line << " [" << ReadAll(entry.path()) << "]";
        entries.push_back(line.str());
    }
    std::sort(entries.begin(), entries.end());
    std::string tree;
    for (const std::string& e : entries)
        tree += e + "\n";
    return tree;
}

class PasswordFileLink : public SetEditorPassword,
                         public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PasswordFileLink, IsReplacedByTheNewFileAndWhatItNamedIsKept) {
    const LinkCase& c = GetParam();
    const fs::path site = dir.path() / "site";
    fs::create_directory(site);
    const fs::path named = site / "EditorPassword.cfg";
    // In the directory case the original file is removed, so only the link occupies the password
    // file's name.
    if (c.directory) {
        fs::create_directory(named);
        std::ofstream(named / "notes.txt") << "kept\n";
        fs::remove(passwordFile);
    } else {
        fs::rename(passwordFile, named);
    }
    fs::permissions(named, c.mode);
    // From here on the password file's name is a link to named, and the state under site is
    // recorded so it can be compared after the change.
    fs::create_symlink(named, passwordFile);
    const std::string siteBefore = Tree(site);

    EXPECT_EQ(Change("Bramble7"), 0) << terminal.Drain();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(passwordFile)));
    EXPECT_EQ(fs::symlink_status(passwordFile).permissions(), kOwnerOnly);
    EXPECT_EQ(CheckEditorPassword(passwordFile.c_str(), "Bramble7"), 1);
    EXPECT_EQ(Tree(site), siteBefore) << "nothing written where the link pointed";
    if (!c.directory) {
        // In the file cases, named holds the original file moved aside, so its text must still
        // equal what SetUp read.
        EXPECT_EQ(ReadAll(named), before);
    }
}

// The lambda names each test after its case, for example
// PasswordFileLink.IsReplacedByTheNewFileAndWhatItNamedIsKept/ToADirectory.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordFileLink, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    // A std::string so that a run of 21 'k' characters can be built, one over the limit named in
    // the reason.
    std::string first;
    const char* second;  // null: no second prompt comes
    const char* reason;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

const RefusedCase kRefusedCases[] = {
    {"Empty", "", nullptr, "must not be empty"},
    {"OverTwentyCharacters", std::string(21, 'k'), nullptr, "at most 20 characters"},
    {"EntriesDiffer", "abcdef", "abcdeg", "differ"},
};

class RefusedPassword : public SetEditorPassword,
                        public ::testing::WithParamInterface<RefusedCase> {};

// Expects exit code 1, the reason in the output, no second prompt when second is null, and the
// file byte for byte as before.
TEST_P(RefusedPassword, EndsWithOneAndKeepsTheFile) {
    const RefusedCase& c = GetParam();
    const pid_t pid = terminal.Start(exe);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(terminal.WaitFor(kFirstPrompt, kProcessLimit));
    terminal.Type(c.first);
    if (c.second) {
        ASSERT_TRUE(terminal.WaitFor(kSecondPrompt, kProcessLimit));
        terminal.Type(c.second);
    }
    EXPECT_EQ(WaitExit(pid, kProcessLimit), 1);
    const std::string shown = terminal.Drain();
    EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
    if (!c.second) {
        // Drain reads until the command has ended, so a missing second prompt here is proof it
        // never came, not just that it came late.
        EXPECT_EQ(shown.find(kSecondPrompt), std::string::npos) << shown;
    }
    EXPECT_EQ(ReadAll(passwordFile), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedPassword, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetEditorPassword, AnInterruptWhileItAsksGivesTheEchoBack) {
    // A new pseudo-terminal starts with echo on. Seeing it off at the prompt and on again after
    // the interrupt shows the command restores the setting.
    ASSERT_TRUE(terminal.Echoes());
    const pid_t pid = terminal.Start(exe);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(terminal.WaitFor(kFirstPrompt, kProcessLimit));
    EXPECT_FALSE(terminal.Echoes());
    // The signal goes straight to the process rather than through the terminal's interrupt
    // character.
    kill(pid, SIGINT);
    EXPECT_EQ(WaitExit(pid, kProcessLimit), -2000);
    EXPECT_TRUE(terminal.Echoes());
    EXPECT_EQ(ReadAll(passwordFile), before);
}

TEST_F(SetEditorPassword, RefusesInputThatIsNoTerminal) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null and standard error goes to a file. The command must refuse with
    // code 1 and mention a terminal in its message.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir.path() / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = Spawn({exe.string(), "--set-editor-password"}, {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, kProcessLimit), 1);
    EXPECT_NE(ReadAll(dir.path() / "err").find("terminal"), std::string::npos);
    EXPECT_EQ(ReadAll(passwordFile), before);
}

}  // namespace
