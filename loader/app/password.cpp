#include "loader/app/password.h"

#include "loader/app/password_file.h"
#include "loader/ctrl_callback.h"
#include "loader/link/com232.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/pwctrl/pwctrl.h"
#include "platform/secret/secret.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kMaskCharacter = '*';
// What the field can hold, with room to spare; a longer text cannot be the password.
constexpr std::size_t kEntryBytes = 32;
constexpr const char* kWrongTitle = "ATTENTION!";
constexpr const char* kWrongText = "Wrong password. \nPlease try again.";
constexpr const char* kNotSetText =
    "The editor password is not set: the package editor stays locked.\n"
    "Set it with: QuilletV41 --set-editor-password\n";

// Read on every try, so a password changed while the program runs counts at once.
bool IsEditorPassword(const char* word) {
    char path[MAX_PATHNAME_LEN];
    return EditorPasswordPath(projectDir, path) == 0 && CheckEditorPassword(path, word) == 1;
}

void ShowEditor() {
    DisplayPanel(panelIniFile);
    HidePanel(panelFwud);
    RemovePopup(0);
}

}  // namespace

void SetUpPasswordField() {
    PasswordCtrl_ConvertFromString(panelPassword, PW_FIELD);
    PasswordCtrl_SetAttribute(panelPassword, PW_FIELD, PASSWORD_ATTR_MAX_LENGTH,
                              kEditorPasswordMaxLen);
    PasswordCtrl_SetAttribute(panelPassword, PW_FIELD, PASSWORD_ATTR_MASK_CHARACTER,
                              kMaskCharacter);
}

void OpenPasswordPopup() {
    PasswordCtrl_SetAttribute(panelPassword, PW_FIELD, PASSWORD_ATTR_TEXT, "");
    InstallPopup(panelPassword);
}

void ReportEditorPasswordState() {
    char path[MAX_PATHNAME_LEN];
    char hash[SECRET_HASH_BYTES];
    if (EditorPasswordPath(projectDir, path) != 0 || ReadEditorPasswordHash(path, hash) != 1)
        AppendStatus(kNotSetText);
}

LOADER_CTRL_CALLBACK(CBF_StringEnterPW) {
    if (event != EVENT_COMMIT)
        return 0;
    char entry[kEntryBytes] = {};
    PasswordCtrl_GetAttribute(panel, control, PASSWORD_ATTR_TEXT, entry);
    const bool right = IsEditorPassword(entry);
    WipeSecret(entry, sizeof entry);
    if (right) {
        ShowEditor();
    } else {
        // The popup stays with the typed text, for another try.
        MessagePopup(kWrongTitle, kWrongText);
    }
    return 0;
}
