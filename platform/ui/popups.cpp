// Message, confirm and file popups, their directory history, and the scripted answers tests
// give them.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstring>
#include <deque>

#include "platform/ui/event_loop.h"
#include "platform/ui/registry.h"
#include "platform/ui/text.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/utility.h"

namespace mirx::ui {

namespace {

// At most this many directories are remembered; the oldest drops off when a new one arrives.
constexpr std::size_t kMaxHistory = 16;

// Shared by every popup: scripted answers are consumed first in, first out, one per popup; shown
// logs each popup asked for; openOffscreen lets real dialogs open on the offscreen platform.
struct PopupState {
    std::deque<ui_inspect::PopupAnswer> answers;
    std::vector<ui_inspect::PopupShown> shown;
    std::deque<std::string> directories;  // most recent first
    bool openOffscreen = false;
};

// Built on first use and kept for the life of the process.
PopupState& P() {
    static PopupState state;
    return state;
}

// Takes the oldest queued answer, or returns false when none is left.
bool TakeAnswer(ui_inspect::PopupAnswer* answer) {
    auto& answers = P().answers;
    if (answers.empty())
        return false;
    *answer = answers.front();
    answers.pop_front();
    return true;
}

// Without a screen and without a scripted answer nobody could answer: the popup answers
// "no" / cancel at once instead of waiting for ever.
bool NobodyToAsk() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") && !P().openOffscreen;
}

void Record(const char* kind, const char* title, const std::string& text,
            const std::string& button = "") {
    // A null title is logged as an empty string.
    P().shown.push_back({kind, title ? title : "", text, button});
}

QWidget* Owner() {
    // The active window may be null, and the dialog then has no parent.
    return QApplication::activeWindow();
}

void RememberDirectory(const std::string& path) {
    // Only the directory holding the chosen file is kept, made absolute.
    const std::string dir = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    auto& dirs = P().directories;
    // A directory already in the list is moved to the front rather than stored twice.
    for (auto it = dirs.begin(); it != dirs.end(); ++it) {
        if (*it == dir) {
            dirs.erase(it);
            break;
        }
    }
    dirs.push_front(dir);
    // Example: with 16 entries held, a 17th new directory goes in front and the last one is
    // dropped.
    if (dirs.size() > kMaxHistory)
        dirs.pop_back();
}

// A path that does not fit is never cut: a shorter path names another file. False then, and
// the buffer is left empty.
bool CopyPath(const std::string& path, char* pathName) {
    // A null buffer means the caller wants no path, which counts as success.
    if (!pathName)
        return true;
    // A path fits only when it leaves room for the terminating zero, so size MAX_PATHNAME_LEN - 1
    // is the longest that is copied.
    if (path.size() >= static_cast<std::size_t>(MAX_PATHNAME_LEN)) {
        pathName[0] = '\0';
        return false;
    }
    std::memcpy(pathName, path.data(), path.size());
    pathName[path.size()] = '\0';
    return true;
}

QStringList NameFilters(const char* fileTypeList, bool restrictExtension) {
    QStringList filters;
    // A null list is treated as empty, and blanks at either end are trimmed.
    const QString list = QString::fromUtf8(fileTypeList ? fileTypeList : "").trimmed();
    if (!list.isEmpty())
        filters << list + QStringLiteral(" (") + QString(list).replace(';', ' ') + ')';
    // "All files" is added unless the extension is restricted and a list was given, so the dialog
    // always has at least one filter.
    if (!restrictExtension || filters.isEmpty())
        filters << QStringLiteral("All files (*)");
    return filters;
}

// Describes how one button code sets up the file dialog.
struct FileButton {
    int code;
    const char* label;  // on the dialog's accept button
    bool newName;       // a name that does not exist yet may be typed
    bool save;
};
// clang-format off
constexpr FileButton kFileButtons[] = {
    {VAL_OK_BUTTON,     "OK",     true,  false},
    {VAL_SAVE_BUTTON,   "Save",   true,  true},
    {VAL_SELECT_BUTTON, "Select", false, false},
    {VAL_LOAD_BUTTON,   "Load",   false, false},
};
// clang-format on

// An unknown code gets the OK button.
const FileButton& ButtonFor(int code) {
    // Linear search over the four rows.
    for (const FileButton& b : kFileButtons) {
        if (b.code == code)
            return b;
    }
    return kFileButtons[0];
}

}  // namespace

}  // namespace mirx::ui

using namespace mirx::ui;

int MessagePopup(const char* title, const char* message) {
    // Once a stop is requested, no popup is logged or shown.
    if (StopRequested())
        return 0;
    Record("message", title, message ? message : "");
    ui_inspect::PopupAnswer answer;
    // A queued answer is consumed and ends the popup, but a message box has nothing to read from
    // it.
    if (TakeAnswer(&answer) || NobodyToAsk() || !EnsureToolkit())
        return 0;
    QMessageBox box(QMessageBox::NoIcon, DisplayText(title), DisplayText(message), QMessageBox::Ok,
                    Owner());
    box.exec();
    return 0;
}

int ConfirmPopup(const char* title, const char* message) {
    if (StopRequested())
        return 0;
    Record("confirm", title, message ? message : "");
    ui_inspect::PopupAnswer answer;
    if (TakeAnswer(&answer))
        return answer.result != 0 ? 1 : 0;
    if (NobodyToAsk() || !EnsureToolkit())
        return 0;
    QMessageBox box(QMessageBox::Question, DisplayText(title), DisplayText(message),
                    QMessageBox::Yes | QMessageBox::No, Owner());
    // No is the default, so pressing Enter does not confirm.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec,
                    const char* fileTypeList, const char* title, int buttonLabel,
                    int /*restrictDirectory*/, int restrictExtension, int /*allowCancel*/,
                    int allowMakeDirectory, char* pathName) {
    const QString dir = QString::fromUtf8(defaultDirectory ? defaultDirectory : "");
    const QString spec = QString::fromUtf8(defaultFileSpec ? defaultFileSpec : "");
    const FileButton& button = ButtonFor(buttonLabel);
    // The buffer is emptied first, so every return without a file leaves an empty path.
    CopyPath("", pathName);
    if (StopRequested())
        return VAL_NO_FILE_SELECTED;
    // The log entry holds the start directory joined with the file spec, plus the accept button's
    // label.
    Record("file", title, QDir(dir).filePath(spec).toStdString(), button.label);

    ui_inspect::PopupAnswer answer;
    std::string chosen;
    int result = VAL_NO_FILE_SELECTED;
    if (TakeAnswer(&answer)) {
        // A scripted answer's result and path are used exactly as queued.
        result = answer.result;
        chosen = answer.path;
    } else if (!NobodyToAsk() && EnsureToolkit()) {
        QFileDialog dialog(Owner(), DisplayText(title), dir);
        dialog.setNameFilters(NameFilters(fileTypeList, restrictExtension != 0));
        // Only buttons that allow a new name let the user type a file that does not exist yet.
        dialog.setFileMode(button.newName ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setAcceptMode(button.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setLabelText(QFileDialog::Accept, QString::fromLatin1(button.label));
        // The callers ask their own "already exists" question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // Without permission to make directories the dialog is read-only, which also hides its
        // new-folder action.
        if (!allowMakeDirectory)
            dialog.setOption(QFileDialog::ReadOnly);
        // A spec with a wildcard is a pattern, not a name, so it is not preselected.
        if (!spec.isEmpty() && !spec.contains('*'))
            dialog.selectFile(spec);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
            // The code tells whether the chosen file existed at the moment the dialog closed.
            result = QFileInfo::exists(QString::fromStdString(chosen)) ? VAL_EXISTING_FILE_SELECTED
                                                                       : VAL_NEW_FILE_SELECTED;
        }
    }
    // A zero or negative result (no file, or a negative scripted code) returns without touching
    // the history.
    if (result <= 0)
        return result;
    // A path too long for the buffer is reported as no selection and is not remembered.
    if (!CopyPath(chosen, pathName))
        return VAL_NO_FILE_SELECTED;
    RememberDirectory(chosen);
    return result;
}

int GetFilePopupDirHistory(std::string* directories, int maxCount) {
    // A negative count, or a positive count with no array, is refused; a count of 0 returns 0.
    if (maxCount < 0 || (maxCount > 0 && !directories))
        return UIE_INVALID_INDEX;
    const auto& dirs = P().directories;
    // Copies at most maxCount entries, most recent first, and returns how many were copied.
    const int n = std::min(maxCount, static_cast<int>(dirs.size()));
    for (int i = 0; i < n; ++i)
        directories[i] = dirs[static_cast<std::size_t>(i)];
    return n;
}

namespace ui_inspect {

// The queued answers are consumed in order by the next popups, of any kind.
void QueuePopupAnswer(const PopupAnswer& answer) {
    P().answers.push_back(answer);
}
void ClearPopupAnswers() {
    P().answers.clear();
}
const std::vector<PopupShown>& PopupsShown() {
    return P().shown;
}
void ClearPopupsShown() {
    P().shown.clear();
}
// Lets real dialogs open on the offscreen platform instead of answering at once.
void OpenDialogsOffscreen(bool open) {
    P().openOffscreen = open;
}

}  // namespace ui_inspect
