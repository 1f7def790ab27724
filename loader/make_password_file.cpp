// Build tool: writes the delivered editor password file.
//   make-editor-password-file WORD PATH
#include <cstdio>

#include "loader/app/password_file.h"

int main(int argc, char* argv[]) {
    // Exactly two arguments, the word then the path; anything else prints the usage and exits with
    // 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WORD PATH\n", argv[0]);
        return 2;
    }
    const int r = WriteEditorPasswordFile(argv[2], argv[1]);
    // -1 marks a word of the wrong length; any other nonzero result is reported as a write
    // failure.
    if (r == -1) {
        std::fprintf(stderr, "%s: the editor password must have 1 to %d characters\n", argv[0],
                     kEditorPasswordMaxLen);
    } else if (r != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    }
    // Exit status is 0 on success and 1 on either failure.
    return r == 0 ? 0 : 1;
}
