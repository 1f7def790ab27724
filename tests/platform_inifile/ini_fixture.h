// A temporary directory per test, and an INI object that is freed with the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/inifile/inifile.h"
#include "tests/support/process.h"

struct IniDeleter {
    void operator()(IniTextObject* ini) const { Ini_Dispose(ini); }
};
using IniPtr = std::unique_ptr<IniTextObject, IniDeleter>;

IniPtr NewIni();

class IniFileTest : public ::testing::Test {
  protected:
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    // Writes the bytes as they are and returns the path.
    std::string MakeFile(const std::string& name, const std::string& bytes) const;
    static std::string Contents(const std::string& path);
    // Names in the directory that begin with "ini$$".
    std::vector<std::string> TempFilesLeft() const;
    // The object written to a file, that file's bytes, and the file read into a new object.
    std::string WriteText(IniText ini);
    IniPtr ReadBack(IniText ini);
    IniPtr ReadText(const std::string& bytes);

    mirx_test::TempDir tempDir_{"ini"};
    std::filesystem::path dir_ = tempDir_.path();
};

// The string found under section/tag, or "<missing>" when Ini_GetStringIntoBuffer gives 0.
std::string StringOf(IniText ini, const char* section, const char* tag);
