#include "tests/fuzz/target_support.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace mirx_fuzz {

std::string RunDirectory(const char* tag) {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string tmpl = std::string(base) + "/mirx-fuzz-" + tag + "-XXXXXX";
        if (mkdtemp(tmpl.data()) != nullptr)
            return tmpl;
    }
    std::abort();
}

std::string WriteFile(const std::string& dir, const char* name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        std::abort();
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        std::abort();
    const std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

void CopyBesideExecutable(const char* name, const std::string& dir) {
    std::ifstream in(ExecutableDirectory() + "/" + name, std::ios::binary);
    if (!in)
        std::abort();
    WriteFile(dir, name, std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace mirx_fuzz

#include <QApplication>

#include "platform/utility/utility.h"
#include "tests/support/test_home.h"

namespace mirx_fuzz {

void StartOffscreenApplication(int* argc, char*** argv) {
    if (!mirx_test::UseOwnHome())
        std::abort();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application lives until the process is gone. libFuzzer ends the process with exit(),
    // where a function-static application would be destroyed while the panels of the last run
    // still exist, after parts of the toolkit it calls on have gone (a crash in the exit handlers
    // on Qt 6.8). Kept reachable from here, it is not a leak either.
    static QApplication* const app = new QApplication(*argc, *argv);
    (void)app;
}

std::string StartProgramDirectory(const char* tag, const char* resourceFile) {
    const std::string dir = RunDirectory(tag);
    CopyBesideExecutable(resourceFile, dir);
    SetProjectDirForTesting(dir.c_str());
    for (int port = 1; port <= 16; ++port)
        setenv(("MIRX_COM" + std::to_string(port)).c_str(), "/nonexistent/mirx-fuzz-port", 1);
    return dir;
}

}  // namespace mirx_fuzz
