// Starting the loader's executable as a user would, in a directory of its own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace loader_e2e {

namespace fs = std::filesystem;

using mirx_test::kProcessLimit;
using mirx_test::PollUntil;
using mirx_test::Spawn;
using mirx_test::WaitExit;

// A directory of the loader's own for one test.
class TempDir : public mirx_test::TempDir {
  public:
    TempDir() : mirx_test::TempDir("loader-e2e") {}
};

inline std::string ReadAll(const fs::path& path) {
    return mirx_test::ReadFile(path);
}

// The executable copied into dir, with the delivered files beside it that the test names.
inline fs::path CopyProgram(const fs::path& dir, const std::vector<std::string>& files) {
    return mirx_test::CopyProgram(MIRX_LOADER_EXE, dir, files);
}

}  // namespace loader_e2e
