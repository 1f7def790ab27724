// The password popup with real key presses, and the editor password file that it checks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "loader/app/password_file.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/pwctrl/pwctrl.h"
#include "platform/secret/secret.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "tests/loader_support/loader_fixture.h"

namespace {

using loader_test::PanelVisible;

namespace fs = std::filesystem;

constexpr const char* kDelivered = "quilly";  // published in the README

// A real hash of the delivered password at the library's moderate limits, in pieces so that its
// fields can be changed.
const std::string kHeader = "$argon2id$v=19$";
const std::string kModerateCost = "m=262144,t=3,p=1";
const std::string kSalt = "N0lRZo7g+YZpWSoOUxvtnQ";
const std::string kDigest = "8Zxy8wSFwpYxCiZtga7g9qQE6CcpJYcRjZFISQ6qf7A";

std::string Hash(const std::string& header, const std::string& cost, const std::string& salt,
                 const std::string& digest) {
    return header + cost + "$" + salt + "$" + digest;
}
std::string WithCost(const std::string& cost) {
    return Hash(kHeader, cost, kSalt, kDigest);
}
const std::string kModerateHash = WithCost(kModerateCost);

std::string HashFile(const std::string& hash) {
    return "[EDITOR PASSWORD]\r\nARGON2ID HASH = \"" + hash + "\"\r\n\r\n";
}

fs::perms Permissions(const std::string& path) {
    return fs::symlink_status(path).permissions();
}
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Finds the widget behind the popup's password control so tests can read what it displays, which
// may differ from the text the control holds; the caller must check it for null.
QLineEdit* Field() {
    return qobject_cast<QLineEdit*>(ui_inspect::ControlWidget(panelPassword, PW_FIELD));
}

// Reads the field through the control's own attribute rather than the widget. The 64-byte buffer
// has room for the 20 characters the field accepts.
std::string FieldText() {
    char text[64] = {};
    PasswordCtrl_GetAttribute(panelPassword, PW_FIELD, PASSWORD_ATTR_TEXT, text);
    return text;
}

// True while the password panel is among the installed popups. Tests use this rather than
// visibility to tell whether the popup is still modal and waiting.
bool PopupInstalled() {
    const auto popups = ui_inspect::InstalledPopups();
    return std::find(popups.begin(), popups.end(), panelPassword) != popups.end();
}

// Types the word and presses Return, which submits it. The field is not cleared first, so a second
// call appends to what is already there.
void Enter(const std::string& word) {
    loader_test::TypeText(panelPassword, PW_FIELD, word);
    loader_test::KeyPress(panelPassword, PW_FIELD, Qt::Key_Return);
}

// Counts only the wrong-password message with this exact title and text. Clear the shown popups
// before a try so that earlier messages do not add to the count.
int WrongPasswordPopups() {
    int n = 0;
    for (const auto& p : ui_inspect::PopupsShown()) {
        if (p.kind == "message" && p.title == "ATTENTION!" &&
            p.text == "Wrong password. \nPlease try again.") {
            ++n;
        }
    }
    return n;
}

class PasswordPopup : public loader_test::LoaderFixture {
  protected:
    // A right double-click on the firmware update panel installs the popup. The ASSERT returns
    // only from this helper, so a test that calls it still continues after a failure.
    void Open() {
        loader_test::RightDoubleClickPanel(panelFwud);
        ASSERT_TRUE(PopupInstalled());
    }
};

TEST_F(PasswordPopup, RightDoubleClickOpensItEmptyAndModal) {
    StartWithoutSensor();
    Open();
    EXPECT_TRUE(ui_inspect::PanelIsModal(panelPassword));
    EXPECT_EQ(FieldText(), "");
}

TEST_F(PasswordPopup, TheMainPanelOpensItToo) {
    StartWithoutSensor();
    loader_test::RightDoubleClickPanel(panelMain);
    EXPECT_TRUE(PopupInstalled());
}

TEST_F(PasswordPopup, TheFieldShowsOnlyStarsAndTakesAtMostTwentyCharacters) {
    StartWithoutSensor();
    Open();
    loader_test::TypeText(panelPassword, PW_FIELD, "secret");
    ASSERT_NE(Field(), nullptr);
    // The widget shows one star per character, while the control still returns the real text.
    EXPECT_EQ(Field()->displayText().toStdString(), "******");
    EXPECT_EQ(FieldText(), "secret");
    loader_test::TypeText(panelPassword, PW_FIELD, "abcdefghijklmnopqrstuvwxyz");
    // The field already holds six characters, so only 14 of the 26 typed letters fit, stopping at
    // n and bringing the total to 20.
    EXPECT_EQ(FieldText(), "secretabcdefghijklmn");
    EXPECT_EQ(Field()->displayText().toStdString(), std::string(20, '*'));
}

TEST_F(PasswordPopup, AWrongWordKeepsThePopupWithItsText) {
    StartWithoutSensor();
    Open();
    ui_inspect::ClearPopupsShown();
    Enter("wrongword");
    EXPECT_EQ(WrongPasswordPopups(), 1);
    EXPECT_TRUE(PopupInstalled());
    EXPECT_EQ(FieldText(), "wrongword");
    EXPECT_FALSE(PanelVisible(panelIniFile));
    EXPECT_TRUE(PanelVisible(panelFwud));
    // Letter case counts, and a further try is allowed at once.
    std::string upper = kDelivered;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    // The wrong word stays in the field after a try, so it must be cleared or the upper-case word
    // would be appended to it.
    Field()->clear();
    Enter(upper);
    EXPECT_EQ(WrongPasswordPopups(), 2);
    EXPECT_TRUE(PopupInstalled());
}

TEST_F(PasswordPopup, TheRightWordShowsTheEditorInsteadOfTheFirmwareUpdatePanel) {
    StartWithoutSensor();
    Open();
    ui_inspect::ClearPopupsShown();
    // Nothing is cleared first because the field was empty when the popup opened.
    Enter(kDelivered);
    EXPECT_EQ(WrongPasswordPopups(), 0);
    EXPECT_FALSE(PopupInstalled());
    EXPECT_TRUE(PanelVisible(panelIniFile));
    EXPECT_FALSE(PanelVisible(panelFwud));
    EXPECT_TRUE(PanelVisible(panelMain));
}

TEST_F(PasswordPopup, AfterItWasClosedTheNextOpenHasAnEmptyField) {
    StartWithoutSensor();
    Open();
    loader_test::TypeText(panelPassword, PW_FIELD, "half");
    // Typed text is left in the field on purpose, to show that the next open does not bring it
    // back.
    loader_test::ClosePanelWindow(panelPassword);
    EXPECT_FALSE(PopupInstalled());
    EXPECT_FALSE(PanelVisible(panelPassword));
    Open();
    EXPECT_EQ(FieldText(), "");
    EXPECT_EQ(Field()->displayText().toStdString(), "");
}

struct CloseCase {
    const char* name;
    const char* typed;
    // Must not exceed the length of typed, or the expected text at the check below is cut wrongly.
    int backspaces;  // pressed after typing
};

// Gives the test output the case name instead of the raw bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const CloseCase kCloseCases[] = {
    {"Untouched",        "",     0},
    {"Typed",            "half", 0},
    {"TypedThenEmptied", "half", 4},
};
// clang-format on

class ClosingThePasswordPopup : public PasswordPopup,
                                public ::testing::WithParamInterface<CloseCase> {};

// As at a user's screen: the popup is the active window and the field has the focus while the
// keys go in; then the window's close button.
TEST_P(ClosingThePasswordPopup, RemovesItWhateverTheFieldHoldsAndTriesNoPassword) {
    const CloseCase& c = GetParam();
    StartWithoutSensor();
    Open();
    QWidget* window = ui_inspect::PanelWidget(panelPassword);
    // Waits for the popup to become the active window so that the key presses reach a focused
    // field, as they would for a user.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ui_inspect::ClearPopupsShown();
    loader_test::TypeText(panelPassword, PW_FIELD, c.typed);
    ASSERT_TRUE(Field()->hasFocus());
    for (int i = 0; i < c.backspaces; ++i)
        loader_test::KeyPress(panelPassword, PW_FIELD, Qt::Key_Backspace);
    // The expected text is the typed text with the erased tail removed. For TypedThenEmptied,
    // "half" minus 4 characters gives substr(0, 0), which is the empty string.
    ASSERT_EQ(FieldText(), std::string(c.typed).substr(0, std::strlen(c.typed) - c.backspaces));

    loader_test::ClosePanelWindow(panelPassword);
    EXPECT_FALSE(PopupInstalled());
    EXPECT_FALSE(PanelVisible(panelPassword));
    EXPECT_EQ(WrongPasswordPopups(), 0);
    // Closing must show no popup of any kind, not merely no wrong-password message.
    EXPECT_TRUE(ui_inspect::PopupsShown().empty());
    EXPECT_FALSE(PanelVisible(panelIniFile));

    // Reopening after the close shows that the field was emptied, whatever it held.
    Open();
    EXPECT_EQ(FieldText(), "");
    EXPECT_EQ(Field()->displayText().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Fields, ClosingThePasswordPopup, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordPopup, ARightDoubleClickOnTheEditorDoesNothing) {
    StartWithoutSensor();
    Open();
    Enter(kDelivered);
    ASSERT_TRUE(PanelVisible(panelIniFile));
    // Once the editor is shown, a right double-click on it must not open the popup again.
    loader_test::RightDoubleClickPanel(panelIniFile);
    EXPECT_FALSE(PopupInstalled());
    EXPECT_TRUE(PanelVisible(panelIniFile));
}

TEST_F(PasswordPopup, APasswordChangedWhileTheProgramRunsCountsAtOnce) {
    StartWithoutSensor();
    // Rewrites the password file after the program has started. The old word then fails and the
    // new one passes, so each check reads the file again rather than a copy loaded at start.
    ASSERT_EQ(WriteEditorPasswordFile(programDir->File(kEditorPasswordFile).c_str(), "another"), 0);
    Open();
    ui_inspect::ClearPopupsShown();
    Enter(kDelivered);
    EXPECT_EQ(WrongPasswordPopups(), 1);
    Field()->clear();
    Enter("another");
    EXPECT_TRUE(PanelVisible(panelIniFile));
}

TEST_F(PasswordPopup, TheStatusBoxHasNoPasswordLineWhenTheFileIsThere) {
    StartWithoutSensor();
    // With a usable file in place, the status text mentions no password at all.
    EXPECT_EQ(loader_test::StatusText().find("password"), std::string::npos);
}

// A password file that is missing or cannot be used locks the editor. A hash that asks for more
// than the moderate limits would freeze every try: it is no password either.
struct LockedCase {
    const char* name;
    // When empty, no file is written for that case.
    std::optional<std::string> fileText;  // none: no file
};

const LockedCase kLockedCases[] = {
    {"Missing", std::nullopt},
    {"Empty", ""},
    {"ThePasswordInTheClear", HashFile(kDelivered)},
    {"AnotherKindOfHash", HashFile("$argon2i$v=19$m=4096,t=3,p=1$c2FsdHNhbHQ$aGFzaA")},
    {"AnotherVersion", HashFile(Hash("$argon2id$v=16$", kModerateCost, kSalt, kDigest))},
    {"MorePassesThanModerate", HashFile(WithCost("m=262144,t=4,p=1"))},
    {"MoreMemoryThanModerate", HashFile(WithCost("m=262148,t=3,p=1"))},
    {"AGibibyteAndEightPasses", HashFile(WithCost("m=1048576,t=8,p=1"))},
    // The file ends inside the hash: no closing quote, no line end.
    {"ATruncatedLine", HashFile(kModerateHash).substr(0, HashFile(kModerateHash).size() - 16)},
    // A hash is written in two items of 80 characters and the rest; the second is lost.
    {"ASecondItemLost", "[EDITOR PASSWORD]\r\nARGON2ID HASH Line0001 = \"" +
                            kModerateHash.substr(0, 80) + "\"\r\n\r\n"},
};

void PrintTo(const LockedCase& c, std::ostream* os) {
    *os << c.name;
}

class LockedEditor : public loader_test::LoaderFixture,
                     public ::testing::WithParamInterface<LockedCase> {};

TEST_P(LockedEditor, EveryWordIsRefusedAndTheStatusBoxSaysSoOnce) {
    // Replaces the fixture's program directory before the program starts, so the program reads
    // this case's file, or no file, from the outset.
    programDir = std::make_unique<loader_test::ProgramDir>(false);
    if (const auto& text = GetParam().fileText)
        programDir->Write(kEditorPasswordFile, *text);
    StartWithoutSensor();
    const std::string status = loader_test::StatusText();
    const std::string line = "The editor password is not set";
    const std::size_t at = status.find(line);
    ASSERT_NE(at, std::string::npos) << status;
    // Searching again from one past the first match shows that the line appears only once.
    EXPECT_EQ(status.find(line, at + 1), std::string::npos);

    loader_test::RightDoubleClickPanel(panelFwud);
    ASSERT_TRUE(PopupInstalled());
    ui_inspect::ClearPopupsShown();
    int tries = 0;
    // The words include the delivered password, an empty word and the hash header itself, so
    // neither the real password nor text resembling a hash opens a locked editor.
    for (const char* word : {kDelivered, "", "anything", "$argon2id$"}) {
        Field()->clear();
        Enter(word);
        ++tries;
        // Each refused try adds exactly one message, and the popup stays open for the next word.
        EXPECT_EQ(WrongPasswordPopups(), tries) << word;
        EXPECT_TRUE(PopupInstalled()) << word;
        EXPECT_FALSE(PanelVisible(panelIniFile)) << word;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LockedEditor, ::testing::ValuesIn(kLockedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The delivered file beside the program and the files the program writes.
class PasswordFile : public ::testing::Test {
  protected:
    loader_test::ProgramDir dir;
    // The path of the password file inside this test's own program directory.
    std::string Path() const { return dir.File(kEditorPasswordFile); }
};

TEST_F(PasswordFile, TheDeliveredFileHoldsAnArgon2idHashAndNotThePassword) {
    const std::string text = dir.Read(kEditorPasswordFile);
    EXPECT_NE(text.find("$argon2id$"), std::string::npos) << text;
    EXPECT_EQ(text.find(kDelivered), std::string::npos) << text;
    char hash[SECRET_HASH_BYTES];
    ASSERT_EQ(ReadEditorPasswordHash(Path().c_str(), hash), 1);
    // The hash read from the file verifies on its own, not only through CheckEditorPassword.
    EXPECT_EQ(VerifyPassword(hash, kDelivered), 1);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), kDelivered), 1);
    // A prefix of the right word is refused.
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), "quill"), 0);
    // The delivered word is 6 characters, within the field's limit of 20.
    EXPECT_EQ(std::string(kDelivered).size(), 6u);
}

TEST_F(PasswordFile, AWrittenFileHoldsOnlyTheHashOfTheNewPassword) {
    ASSERT_EQ(WriteEditorPasswordFile(Path().c_str(), "Zebra-42"), 0);
    const std::string text = dir.Read(kEditorPasswordFile);
    EXPECT_NE(text.find("$argon2id$"), std::string::npos);
    EXPECT_EQ(text.find("Zebra-42"), std::string::npos);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), "Zebra-42"), 1);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), kDelivered), 0);
    // The same word again gets a fresh salt.
    ASSERT_EQ(WriteEditorPasswordFile(Path().c_str(), "Zebra-42"), 0);
    // Writing the same word twice gives different file text, because each write uses a new salt.
    EXPECT_NE(dir.Read(kEditorPasswordFile), text);
}

TEST_F(PasswordFile, AnEmptyOrTooLongPasswordIsRefusedAndTheFileKept) {
    const std::string before = dir.Read(kEditorPasswordFile);
    // An empty word and a 21-character word both return -1 and leave the file byte for byte as it
    // was. Exactly 20 characters is accepted.
    EXPECT_EQ(WriteEditorPasswordFile(Path().c_str(), ""), -1);
    EXPECT_EQ(WriteEditorPasswordFile(Path().c_str(), std::string(21, 'x').c_str()), -1);
    EXPECT_EQ(dir.Read(kEditorPasswordFile), before);
    EXPECT_EQ(WriteEditorPasswordFile(Path().c_str(), std::string(20, 'x').c_str()), 0);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), std::string(20, 'x').c_str()), 1);
}

TEST_F(PasswordFile, TheDeliveredFileIsReadableByItsOwnerOnly) {
    // The file sits beside the test executable, found through the Linux link for the running
    // process, and is checked there as built rather than in a copied directory.
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / kEditorPasswordFile;
    EXPECT_EQ(Permissions(built), kOwnerOnly);
}

TEST_F(PasswordFile, AWrittenFileIsReadableByItsOwnerOnlyWhateverTheOldMode) {
    for (const fs::perms old :
         {fs::perms(0644), fs::perms(0666), fs::perms(0640), fs::perms(0604), fs::perms(0700)}) {
        // Sets a looser or different old mode before each write, so the writer must set owner read
        // and write itself rather than keep the mode it found.
        fs::permissions(Path(), old);
        ASSERT_EQ(WriteEditorPasswordFile(Path().c_str(), "Zebra-42"), 0);
        EXPECT_EQ(Permissions(Path()), kOwnerOnly) << std::oct << static_cast<int>(old);
    }
    fs::remove(Path());
    // A umask of 0 removes nothing from the creation mode, so the owner-only result must come from
    // the writer's own choice of mode. The old umask is restored immediately afterwards.
    const mode_t umask = ::umask(0);
    ASSERT_EQ(WriteEditorPasswordFile(Path().c_str(), "Zebra-42"), 0);
    ::umask(umask);
    EXPECT_EQ(Permissions(Path()), kOwnerOnly) << "a new file";
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), "Zebra-42"), 1);
}

TEST_F(PasswordFile, ASymbolicLinkIsReplacedAndWhatItNamedIsLeftAsItWas) {
    const std::string shared = dir.File("shared");
    fs::create_directory(shared);
    const std::string named = shared + "/site.cfg";
    // The link's target is a copy of the delivered file, so it still verifies the delivered
    // password after the write.
    fs::copy_file(Path(), named);
    const std::string before = dir.Read("shared/site.cfg");
    fs::remove(Path());
    fs::create_symlink(named, Path());

    ASSERT_EQ(WriteEditorPasswordFile(Path().c_str(), "Zebra-42"), 0);
    // symlink_status inspects the path itself, so this passes only if the link was replaced by a
    // regular file rather than followed.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path())));
    EXPECT_EQ(Permissions(Path()), kOwnerOnly);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), "Zebra-42"), 1);
    EXPECT_EQ(dir.Read("shared/site.cfg"), before);
    EXPECT_EQ(CheckEditorPassword(named.c_str(), kDelivered), 1);
    // Nothing was written beside the file the link named.
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);

    // A link that names nothing is replaced too.
    fs::remove(Path());
    // A dangling link is replaced by a regular file, and its target is not created.
    fs::create_symlink(dir.File("no-such-file"), Path());
    ASSERT_EQ(WriteEditorPasswordFile(Path().c_str(), "Zebra-43"), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path())));
    EXPECT_FALSE(fs::exists(dir.File("no-such-file")));
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), "Zebra-43"), 1);
}

// Hash strings that the file may hold but that are not in the form the program writes: each one
// is no password, and no word is checked against it.
struct UnusableCase {
    const char* name;
    std::string hash;
};

const UnusableCase kUnusableCases[] = {
    {"NoVersion", Hash("$argon2id$", kModerateCost, kSalt, kDigest)},
    {"MemoryWithLeadingZero", WithCost("m=0262144,t=3,p=1")},
    {"MemoryWithSign", WithCost("m=+262144,t=3,p=1")},
    {"MemoryBelowTheLeast", WithCost("m=4,t=3,p=1")},
    {"NoPasses", WithCost("m=262144,t=0,p=1")},
    {"MemoryTooLargeForAnyNumber", WithCost("m=99999999999999999999999,t=3,p=1")},
    {"TwoLanes", WithCost("m=262144,t=3,p=2")},
    {"NoLanes", WithCost("m=262144,t=3")},
    {"NoMemory", WithCost("t=3,p=1")},
    {"FieldsInAnotherOrder", WithCost("t=3,m=262144,p=1")},
    {"NoSalt", Hash(kHeader, kModerateCost, "", kDigest)},
    {"TruncatedSalt", Hash(kHeader, kModerateCost, kSalt.substr(1), kDigest)},
    {"SaltOneTooLong", Hash(kHeader, kModerateCost, kSalt + "A", kDigest)},
    {"SaltInTheURLAlphabet", Hash(kHeader, kModerateCost, "N0lRZo7g-YZpWSoOUxvtnQ", kDigest)},
    {"NoDigest", Hash(kHeader, kModerateCost, kSalt, "")},
    {"TruncatedDigest", Hash(kHeader, kModerateCost, kSalt, kDigest.substr(0, 42))},
    {"DigestOneTooLong", Hash(kHeader, kModerateCost, kSalt, kDigest + "A")},
    {"DigestWithPadding", Hash(kHeader, kModerateCost, kSalt, kDigest + "=")},
    {"DigestWithBitsLeftOver", Hash(kHeader, kModerateCost, kSalt, kDigest.substr(0, 42) + "B")},
    {"AFurtherField", kModerateHash + "$" + kSalt},
    {"TextAfterTheDigest", kModerateHash + " "},
};

// Prints the hash string so that a failing case shows exactly what was refused.
void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.hash;
}

class UnusableHash : public ::testing::TestWithParam<UnusableCase> {
  protected:
    loader_test::ProgramDir dir;
};

TEST_P(UnusableHash, IsNoPassword) {
    const std::string path = dir.File(kEditorPasswordFile);
    dir.Write(kEditorPasswordFile, HashFile(GetParam().hash));
    // The buffer starts non-empty so that the check below shows the reader clears it when it
    // rejects the hash.
    char hash[SECRET_HASH_BYTES] = "x";
    EXPECT_EQ(ReadEditorPasswordHash(path.c_str(), hash), 0);
    EXPECT_STREQ(hash, "");
    // VerifyPassword refuses the malformed string directly, without a file being involved.
    EXPECT_EQ(VerifyPassword(GetParam().hash.c_str(), kDelivered), 0);
    EXPECT_EQ(CheckEditorPassword(path.c_str(), kDelivered), 0);
}

INSTANTIATE_TEST_SUITE_P(Strings, UnusableHash, ::testing::ValuesIn(kUnusableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordFile, TheLimitsEndAtTheModerateLevel) {
    struct Limit {
        std::string cost;
        int usable;
    };
    // Each row pairs a cost field with the value ReadEditorPasswordHash should return. Fewer
    // passes or less memory than the moderate level is accepted, while one more pass or one more
    // unit of memory is refused.
    const Limit limits[] = {
        {"m=262144,t=3,p=1", 1},  {"m=262144,t=1,p=1", 1}, {"m=8,t=3,p=1", 1},
        {"m=262144,t=4,p=1", 0},  {"m=262145,t=3,p=1", 0}, {"m=262144,t=10,p=1", 0},
        {"m=2621440,t=1,p=1", 0},
    };
    char hash[SECRET_HASH_BYTES];
    for (const Limit& limit : limits) {
        dir.Write(kEditorPasswordFile, HashFile(WithCost(limit.cost)));
        EXPECT_EQ(ReadEditorPasswordHash(Path().c_str(), hash), limit.usable) << limit.cost;
    }
    // A hash at the moderate limits is checked as any other.
    dir.Write(kEditorPasswordFile, HashFile(kModerateHash));
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), kDelivered), 1);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), "quill"), 0);
}

TEST_F(PasswordFile, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
    // The parent directory does not exist, so the write fails with -3 and leaves no file that
    // could be checked.
    const std::string missingDir = dir.File("no-such-dir/") + kEditorPasswordFile;
    EXPECT_EQ(WriteEditorPasswordFile(missingDir.c_str(), "abcdef"), -3);
    EXPECT_EQ(CheckEditorPassword(missingDir.c_str(), "abcdef"), 0);
}

}  // namespace
