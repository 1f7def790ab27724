/*
 * ProgramDir gives a test a fresh /tmp/mirx-<tag>-XXXXXX directory. It holds copies of the
 * resource file and the extra files taken from the directory GetProjectDir reports, and
 * SetProjectDirForTesting points GetProjectDir at the copy. currentProgramDir tracks the newest
 * instance, so a destructor restores the default only when no later ProgramDir has taken over.
 * Write and Read work on File(name).
 */
#include "tests/support/program_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/utility/utility.h"

namespace mirx_test {

namespace fs = std::filesystem;

namespace {
// The directory GetProjectDir answers now; a directory replaced by a newer one leaves it alone.
const ProgramDir* currentProgramDir = nullptr;
}  // namespace

ProgramDir::ProgramDir(const std::string& tag, const std::string& resourceFile,
                       const std::vector<std::string>& extraFiles) {
    char exeDir[MAX_PATHNAME_LEN];
    // Clearing any override first makes GetProjectDir answer its default directory, not the copy
    // made by a ProgramDir that is still alive.
    SetProjectDirForTesting(nullptr);
    GetProjectDir(exeDir);
    std::string tmpl = "/tmp/mirx-" + tag + "-XXXXXX";
    path_ = mkdtemp(tmpl.data());
    fs::copy_file(fs::path(exeDir) / resourceFile, fs::path(path_) / resourceFile);
    for (const std::string& name : extraFiles)
        fs::copy_file(fs::path(exeDir) / name, fs::path(path_) / name);
    SetProjectDirForTesting(path_.c_str());
    currentProgramDir = this;
}

ProgramDir::~ProgramDir() {
    if (currentProgramDir == this) {
        SetProjectDirForTesting(nullptr);
        currentProgramDir = nullptr;
    }
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ProgramDir::Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
}

std::string ProgramDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace mirx_test
