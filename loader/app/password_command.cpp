// The --set-editor-password command of the loader's executable.
#include <cstdio>
#include <cstring>

#include "loader/app/password_file.h"

namespace {

// One more than the longest password, so that a longer line is seen as too long.
constexpr std::size_t kEntryBytes = kEditorPasswordMaxLen + 1;

// Holds one typed line; the destructor wipes the buffer on every return path, early refusals
// included, so neither entry stays in memory after the command ends.
class Entry {
  public:
    ~Entry() { WipeSecret(text, sizeof text); }
    char text[kEntryBytes] = {};
};

void Say(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// Reads one entry; false with the reason said when it cannot be a password.
bool ReadEntry(const char* prompt, Entry* entry) {
    // ReadHiddenLine gives a count of characters or one of the negative codes below; a count of 0
    // is the empty line, and a count of one or more falls to default.
    const int n = ReadHiddenLine(prompt, entry->text, sizeof entry->text);
    switch (n) {
        case SECRET_ERR_NOT_A_TERMINAL:
            Say("The editor password must be typed at a terminal.\n");
            return false;
        case SECRET_ERR_TOO_LONG:
            Say("Refused: the editor password has at most 20 characters.\n");
            return false;
        case SECRET_ERR_END:
        case SECRET_ERR_READ:
            Say("\nNo password read; the editor password is unchanged.\n");
            return false;
        case 0:
            Say("Refused: the editor password must not be empty.\n");
            return false;
        default:
            return true;
    }
}

}  // namespace

int SetEditorPasswordFromTerminal() {
    char dir[MAX_PATHNAME_LEN];
    char path[MAX_PATHNAME_LEN];
    // The path is worked out before any prompt, so nobody types a password that could not be
    // stored.
    if (GetProjectDir(dir) < 0 || EditorPasswordPath(dir, path) < 0) {
        Say("The program's directory is unknown; the editor password is unchanged.\n");
        return 1;
    }
    Entry first;
    Entry second;
    // The second prompt comes only after the first entry was taken, because of the short-circuit.
    if (!ReadEntry("New editor password (1 to 20 characters): ", &first) ||
        !ReadEntry("The same password again: ", &second)) {
        return 1;
    }
    // Both buffers start zeroed and are read with their size, so both are terminated strings for
    // the byte-exact comparison.
    if (std::strcmp(first.text, second.text) != 0) {
        Say("Refused: the two entries differ; the editor password is unchanged.\n");
        return 1;
    }
    // The word is checked for length again inside; on this refusal, as on every other, the entries
    // are wiped when the function returns.
    if (WriteEditorPasswordFile(path, first.text) != 0) {
        std::fprintf(stderr, "Cannot write %s; the editor password is unchanged.\n", path);
        return 1;
    }
    std::fprintf(stderr, "The editor password is changed (%s).\n", path);
    return 0;
}
