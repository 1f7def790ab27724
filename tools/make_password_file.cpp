// Build tool: writes the delivered editor password file when none is there.
//   make-editor-password-file PATH
// A file that is there keeps its password, so that one set with --set-editor-password survives
// every later build; it is only made its owner's alone.
#include <cstdio>

#include "loader/app/password_file.h"

namespace {

// The delivered password is published; a site sets its own with --set-editor-password, so that
// no other password passes through the build.
constexpr const char* kDeliveredPassword = "quilly";

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    const int there = GetFileInfo(path, nullptr);
    if (there < 0) {
        std::fprintf(stderr, "%s: cannot look at %s\n", argv[0], path);
        return 1;
    }
    const int r = there == 1 ? RewriteEditorPasswordFile(path)
                             : WriteEditorPasswordFile(path, kDeliveredPassword);
    if (r < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path);
        return 1;
    }
    return 0;
}
