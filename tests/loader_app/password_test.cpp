// The password popup with real key presses, and the editor password file that it checks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstring>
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

constexpr const char* kDelivered = MIRX_EDITOR_PASSWORD;

QLineEdit* Field() {
    return qobject_cast<QLineEdit*>(ui_inspect::ControlWidget(panelPassword, PW_FIELD));
}

std::string FieldText() {
    char text[64] = {};
    PasswordCtrl_GetAttribute(panelPassword, PW_FIELD, PASSWORD_ATTR_TEXT, text);
    return text;
}

bool PopupInstalled() {
    const auto popups = ui_inspect::InstalledPopups();
    return std::find(popups.begin(), popups.end(), panelPassword) != popups.end();
}

void Enter(const std::string& word) {
    loader_test::TypeText(panelPassword, PW_FIELD, word);
    loader_test::KeyPress(panelPassword, PW_FIELD, Qt::Key_Return);
}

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
    EXPECT_EQ(Field()->displayText().toStdString(), "******");
    EXPECT_EQ(FieldText(), "secret");
    loader_test::TypeText(panelPassword, PW_FIELD, "abcdefghijklmnopqrstuvwxyz");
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
    Field()->clear();
    Enter(upper);
    EXPECT_EQ(WrongPasswordPopups(), 2);
    EXPECT_TRUE(PopupInstalled());
}

TEST_F(PasswordPopup, TheRightWordShowsTheEditorInsteadOfTheFirmwareUpdatePanel) {
    StartWithoutSensor();
    Open();
    ui_inspect::ClearPopupsShown();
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
    int backspaces;  // pressed after typing
};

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
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ui_inspect::ClearPopupsShown();
    loader_test::TypeText(panelPassword, PW_FIELD, c.typed);
    ASSERT_TRUE(Field()->hasFocus());
    for (int i = 0; i < c.backspaces; ++i)
        loader_test::KeyPress(panelPassword, PW_FIELD, Qt::Key_Backspace);
    ASSERT_EQ(FieldText(), std::string(c.typed).substr(0, std::strlen(c.typed) - c.backspaces));

    loader_test::ClosePanelWindow(panelPassword);
    EXPECT_FALSE(PopupInstalled());
    EXPECT_FALSE(PanelVisible(panelPassword));
    EXPECT_EQ(WrongPasswordPopups(), 0);
    EXPECT_TRUE(ui_inspect::PopupsShown().empty());
    EXPECT_FALSE(PanelVisible(panelIniFile));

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
    loader_test::RightDoubleClickPanel(panelIniFile);
    EXPECT_FALSE(PopupInstalled());
    EXPECT_TRUE(PanelVisible(panelIniFile));
}

TEST_F(PasswordPopup, APasswordChangedWhileTheProgramRunsCountsAtOnce) {
    StartWithoutSensor();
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
    EXPECT_EQ(loader_test::StatusText().find("password"), std::string::npos);
}

// A password file that is missing or cannot be used locks the editor.
struct LockedCase {
    const char* name;
    const char* fileText;  // null: no file
};

const LockedCase kLockedCases[] = {
    {"Missing", nullptr},
    {"Empty", ""},
    {"ThePasswordInTheClear",
     "[EDITOR PASSWORD]\r\nARGON2ID HASH = \"" MIRX_EDITOR_PASSWORD "\"\r\n\r\n"},
    {"AnotherKindOfHash",
     "[EDITOR PASSWORD]\r\nARGON2ID HASH = \"$argon2i$v=19$m=4096,t=3,p=1$"
     "c2FsdHNhbHQ$aGFzaA\"\r\n\r\n"},
};

class LockedEditor : public loader_test::LoaderFixture,
                     public ::testing::WithParamInterface<LockedCase> {};

TEST_P(LockedEditor, EveryWordIsRefusedAndTheStatusBoxSaysSoOnce) {
    programDir = std::make_unique<loader_test::ProgramDir>(false);
    if (const char* text = GetParam().fileText)
        programDir->Write(kEditorPasswordFile, text);
    StartWithoutSensor();
    const std::string status = loader_test::StatusText();
    const std::string line = "The editor password is not set";
    const std::size_t at = status.find(line);
    ASSERT_NE(at, std::string::npos) << status;
    EXPECT_EQ(status.find(line, at + 1), std::string::npos);

    loader_test::RightDoubleClickPanel(panelFwud);
    ASSERT_TRUE(PopupInstalled());
    ui_inspect::ClearPopupsShown();
    int tries = 0;
    for (const char* word : {kDelivered, "", "anything", "$argon2id$"}) {
        Field()->clear();
        Enter(word);
        ++tries;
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
    std::string Path() const { return dir.File(kEditorPasswordFile); }
};

TEST_F(PasswordFile, TheDeliveredFileHoldsAnArgon2idHashAndNotThePassword) {
    const std::string text = dir.Read(kEditorPasswordFile);
    EXPECT_NE(text.find("$argon2id$"), std::string::npos) << text;
    EXPECT_EQ(text.find(kDelivered), std::string::npos) << text;
    char hash[SECRET_HASH_BYTES];
    ASSERT_EQ(ReadEditorPasswordHash(Path().c_str(), hash), 1);
    EXPECT_EQ(VerifyPassword(hash, kDelivered), 1);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), kDelivered), 1);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), "quill"), 0);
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
    EXPECT_NE(dir.Read(kEditorPasswordFile), text);
}

TEST_F(PasswordFile, AnEmptyOrTooLongPasswordIsRefusedAndTheFileKept) {
    const std::string before = dir.Read(kEditorPasswordFile);
    EXPECT_EQ(WriteEditorPasswordFile(Path().c_str(), ""), -1);
    EXPECT_EQ(WriteEditorPasswordFile(Path().c_str(), std::string(21, 'x').c_str()), -1);
    EXPECT_EQ(dir.Read(kEditorPasswordFile), before);
    EXPECT_EQ(WriteEditorPasswordFile(Path().c_str(), std::string(20, 'x').c_str()), 0);
    EXPECT_EQ(CheckEditorPassword(Path().c_str(), std::string(20, 'x').c_str()), 1);
}

TEST_F(PasswordFile, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
    const std::string missingDir = dir.File("no-such-dir/") + kEditorPasswordFile;
    EXPECT_EQ(WriteEditorPasswordFile(missingDir.c_str(), "abcdef"), -3);
    EXPECT_EQ(CheckEditorPassword(missingDir.c_str(), "abcdef"), 0);
}

}  // namespace
