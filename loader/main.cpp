/*
 * Starts the loader's interface, or only sets the editor password when asked first.
 */
#include <cstring>

#include "loader/app/password_file.h"
#include "loader/app/startup.h"

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--set-editor-password") == 0)
        return SetEditorPasswordFromTerminal();
    return WinMain(argc, argv);
}
