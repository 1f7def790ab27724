// A program directory of its own for one test: a fresh temporary directory holding copies of the
// program's resource file and of other files delivered beside the test binary, which
// GetProjectDir answers while the object lives. Files the program writes land there, not beside
// the test binary.
#pragma once

#include <string>
#include <vector>

namespace mirx_test {

class ProgramDir {
  public:
    // The directory is /tmp/mirx-<tag>-XXXXXX; resourceFile and extraFiles are copied into it
    // from the test binary's directory.
    ProgramDir(const std::string& tag, const std::string& resourceFile,
               const std::vector<std::string>& extraFiles = {});
    ~ProgramDir();
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;

  private:
    std::string path_;
};

}  // namespace mirx_test
