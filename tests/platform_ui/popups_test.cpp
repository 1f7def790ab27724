// The popup seam: scripted answers in order, a record of every popup, no waiting offscreen, and
// the directory history of the file popups.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTimer>
#include <cstring>

#include "platform/utility/utility.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using ui_inspect::PopupShown;

using PopupsTest = UiTest;

// With nothing queued and dialogs not opened offscreen, each popup returns its "no" result without
// blocking. The file popup also empties the caller's buffer. The record keeps each popup's kind
// and title in call order; for the file popup its text is the default directory joined to the
// default file name, "/tmp" and "IniFile.ini" giving "/tmp/IniFile.ini".
TEST_F(PopupsTest, WithNothingQueuedOffscreenPopupsAnswerNoAtOnce) {
    EXPECT_EQ(MessagePopup("INFO!", "Try to connect sensor."), 0);
    EXPECT_EQ(ConfirmPopup("ATTENTION!", "File already exist!"), 0);
    // The buffer starts non-empty so the check below proves the popup writes an empty string when
    // no file is chosen.
    char path[MAX_PATHNAME_LEN] = "stale";
    EXPECT_EQ(
        FileSelectPopup("/tmp", "IniFile.ini", "*.ini", "IniFile", VAL_OK_BUTTON, 0, 0, 1, 1, path),
        VAL_NO_FILE_SELECTED);
    EXPECT_STREQ(path, "");

    const auto& shown = ui_inspect::PopupsShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, "message");
    EXPECT_EQ(shown[0].title, "INFO!");
    EXPECT_EQ(shown[0].text, "Try to connect sensor.");
    EXPECT_EQ(shown[1].kind, "confirm");
    EXPECT_EQ(shown[1].title, "ATTENTION!");
    EXPECT_EQ(shown[2].kind, "file");
    EXPECT_EQ(shown[2].title, "IniFile");
    EXPECT_EQ(shown[2].text, "/tmp/IniFile.ini");
}

// One queued answer is taken by each popup in turn, whatever its kind. Trace: confirm takes 1,
// message takes 0, confirm takes 7 and returns 1, confirm takes 0, and the last confirm finds the
// queue empty and returns 0. A confirm popup thus reports any nonzero answer as 1.
TEST_F(PopupsTest, QueuedAnswersAreUsedInOrderByEachPopupShown) {
    ui_inspect::QueuePopupAnswer({1, ""});
    ui_inspect::QueuePopupAnswer({0, ""});  // taken by the message popup
    ui_inspect::QueuePopupAnswer({7, ""});
    ui_inspect::QueuePopupAnswer({0, ""});
    EXPECT_EQ(ConfirmPopup("t", "first"), 1);
    EXPECT_EQ(MessagePopup("t", "between"), 0);
    EXPECT_EQ(ConfirmPopup("t", "second"), 1);
    EXPECT_EQ(ConfirmPopup("t", "third"), 0);
    EXPECT_EQ(ConfirmPopup("t", "nothing left"), 0);
    EXPECT_EQ(ui_inspect::PopupsShown().size(), 5u);

    ui_inspect::QueuePopupAnswer({1, ""});
    // Clearing drops the answer just queued, so the next confirm falls back to 0 as if nothing had
    // been queued.
    ui_inspect::ClearPopupAnswers();
    EXPECT_EQ(ConfirmPopup("t", "cleared"), 0);
    ui_inspect::ClearPopupsShown();
    EXPECT_TRUE(ui_inspect::PopupsShown().empty());
}

// Each chosen file's directory goes to the front of the history: "/data/pkg/IniFile.ini" adds
// "/data/pkg", and then "/other/new.ini" puts "/other" ahead of it.
TEST_F(PopupsTest, AChosenFileGivesItsPathAndGoesFirstInTheDirectoryHistory) {
    char path[MAX_PATHNAME_LEN] = {};
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, "/data/pkg/IniFile.ini"});
    ASSERT_EQ(FileSelectPopup("/data", "IniFile.ini", "*.ini", "IniFile", VAL_OK_BUTTON, 0, 0, 1, 1,
                              path),
              VAL_EXISTING_FILE_SELECTED);
    EXPECT_STREQ(path, "/data/pkg/IniFile.ini");

    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, "/other/new.ini"});
    ASSERT_EQ(FileSelectPopup("/data", "", "*.ini", "IniFile", VAL_SAVE_BUTTON, 0, 0, 1, 1, path),
              VAL_NEW_FILE_SELECTED);
    EXPECT_STREQ(path, "/other/new.ini");

    std::string dirs[4];
    // At least two, because only the first two entries are checked here.
    ASSERT_GE(GetFilePopupDirHistory(dirs, 4), 2);
    EXPECT_EQ(dirs[0], "/other");
    EXPECT_EQ(dirs[1], "/data/pkg");

    // Choosing from a directory again moves it to the front, once.
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, "/data/pkg/b.ini"});
    // Empty default directory, file name and filter still give the queued answer.
    FileSelectPopup("", "", "", "t", VAL_OK_BUTTON, 0, 0, 1, 1, path);
    ASSERT_GE(GetFilePopupDirHistory(dirs, 4), 2);
    EXPECT_EQ(dirs[0], "/data/pkg");
    EXPECT_EQ(dirs[1], "/other");
    // The count caps how many entries are written, and the return value is the number written.
    ASSERT_EQ(GetFilePopupDirHistory(dirs, 1), 1);  // no more than asked for
    EXPECT_EQ(dirs[0], "/data/pkg");
    // A negative count or a null array is rejected with UIE_INVALID_INDEX instead of writing
    // anything.
    EXPECT_EQ(GetFilePopupDirHistory(dirs, -1), UIE_INVALID_INDEX);
    EXPECT_EQ(GetFilePopupDirHistory(nullptr, 3), UIE_INVALID_INDEX);
}

TEST_F(PopupsTest, ACancelledFilePopupLeavesThePathEmptyAndTheHistoryAlone) {
    char path[MAX_PATHNAME_LEN] = "stale";
    std::string before[16];
    // The history is snapshotted first so the cancelled popup can be shown to change neither its
    // length nor its order.
    const int count = GetFilePopupDirHistory(before, 16);
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, "/ignored/x.ini"});
    EXPECT_EQ(FileSelectPopup("", "", "", "t", VAL_OK_BUTTON, 0, 0, 1, 1, path),
              VAL_NO_FILE_SELECTED);
    EXPECT_STREQ(path, "");
    std::string after[16];
    ASSERT_EQ(GetFilePopupDirHistory(after, 16), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(after[i], before[i]);
    for (int i = 0; i < count; ++i)
        EXPECT_NE(after[i], "/ignored");
}

// "/d/" plus MAX_PATHNAME_LEN - 4 characters is MAX_PATHNAME_LEN - 1 characters, which exactly
// fills the buffer once the terminator is added.
TEST_F(PopupsTest, APathThatDoesNotFitTheBufferIsNoChoiceNeverACutPath) {
    const std::string fits = "/d/" + std::string(MAX_PATHNAME_LEN - 4, 'a');  // with terminator
    char path[MAX_PATHNAME_LEN] = "stale";
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, fits});
    EXPECT_EQ(FileSelectPopup("", "", "", "t", VAL_SAVE_BUTTON, 0, 0, 1, 1, path),
              VAL_NEW_FILE_SELECTED);
    EXPECT_EQ(std::string(path), fits);

    std::string before[16];
    const int count = GetFilePopupDirHistory(before, 16);
    for (const int result : {VAL_EXISTING_FILE_SELECTED, VAL_NEW_FILE_SELECTED}) {
        SCOPED_TRACE(result);
        std::strcpy(path, "stale");
        // "/e/" plus MAX_PATHNAME_LEN - 3 characters is MAX_PATHNAME_LEN characters, one too many
        // for the buffer. Whether the answer is an existing or a new file, the popup reports no
        // file and empties the path.
        ui_inspect::QueuePopupAnswer({result, "/e/" + std::string(MAX_PATHNAME_LEN - 3, 'b')});
        EXPECT_EQ(FileSelectPopup("", "", "", "t", VAL_OK_BUTTON, 0, 0, 1, 1, path),
                  VAL_NO_FILE_SELECTED);
        EXPECT_STREQ(path, "");
    }
    std::string after[16];
    ASSERT_EQ(GetFilePopupDirHistory(after, 16), count);
    // The oversized answer's directory is not added to the front of the history.
    EXPECT_EQ(after[0], before[0]);
}

// Pairs a button code with the label the dialog's accept button must show; name gives the
// instantiated test its name.
struct ButtonCase {
    const char* name;
    int code;
    const char* label;
};
// clang-format off
const ButtonCase kButtonCases[] = {
    {"Ok",     VAL_OK_BUTTON,     "OK"},
    {"Save",   VAL_SAVE_BUTTON,   "Save"},
    {"Select", VAL_SELECT_BUTTON, "Select"},
    {"Load",   VAL_LOAD_BUTTON,   "Load"},
};
// clang-format on

class FileButtons : public UiTest, public ::testing::WithParamInterface<ButtonCase> {
  protected:
    void TearDown() override {
        // Offscreen opening is switched back off so later tests again get popups that answer at
        // once.
        ui_inspect::OpenDialogsOffscreen(false);
        UiTest::TearDown();
    }
};

// The accept button of the file dialog open now, or null.
QAbstractButton* OpenFileDialogAcceptButton(QFileDialog** dialog) {
    // Takes the first visible QFileDialog among the top-level widgets and the first button with
    // AcceptRole in any of its button boxes. The dialog is written through the out-parameter only
    // when such a button is found.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (d == nullptr || !d->isVisible())
            continue;
        for (auto* box : d->findChildren<QDialogButtonBox*>()) {
            for (QAbstractButton* b : box->buttons()) {
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                    *dialog = d;
                    return b;
                }
            }
        }
    }
    return nullptr;
}

TEST_P(FileButtons, TheDialogsAcceptButtonCarriesTheCodesLabel) {
    const ButtonCase& c = GetParam();
    // The dialog really opens here, so FileSelectPopup runs a modal loop and the timer below fires
    // from inside it.
    ui_inspect::OpenDialogsOffscreen(true);
    QString seen;
    bool looked = false;
    // Runs inside the dialog's own modal loop; gives up after a while so that a dialog that never
    // shows cannot hang the test.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* dialog = nullptr;
        if (QAbstractButton* accept = OpenFileDialogAcceptButton(&dialog)) {
            // '&' marks mnemonics in Qt labels and is stripped so the text compares with the plain
            // label. Rejecting the dialog makes the popup return no choice.
            seen = accept->text().remove('&');
            looked = true;
            dialog->reject();
        } else if (++tries > 1500) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
            }
        }
    });
    poll.start(10);
    char path[MAX_PATHNAME_LEN] = "stale";
    EXPECT_EQ(FileSelectPopup(dir_.path().toUtf8().constData(), "MIRX-PARA.ini", "*.ini",
                              "MIRX-Series Parameter File", c.code, 0, 1, 1, 1, path),
              VAL_NO_FILE_SELECTED);
    poll.stop();
    ASSERT_TRUE(looked) << "no file dialog was shown";
    EXPECT_EQ(seen.toStdString(), c.label);
    EXPECT_STREQ(path, "");
    ASSERT_FALSE(ui_inspect::PopupsShown().empty());
    // The recorded popup carries the same label as its button field, so the record and the widget
    // agree.
    EXPECT_EQ(ui_inspect::PopupsShown().back().button, c.label);
}

INSTANTIATE_TEST_SUITE_P(Codes, FileButtons, ::testing::ValuesIn(kButtonCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ui_test
