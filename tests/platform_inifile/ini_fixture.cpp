/*
 * Builds the shared plumbing for the INI tests: objects owned by IniPtr, files placed in the
 * per-test directory, and a round trip that writes an object to written.ini, expects a 0 result,
 * then reads those bytes from read.ini into a new object. Repeated round trips overwrite the same
 * two files.
 */
#include "tests/platform_inifile/ini_fixture.h"

#include <sstream>

namespace fs = std::filesystem;

IniPtr NewIni() {
    return IniPtr(Ini_New(0));
}

std::string IniFileTest::MakeFile(const std::string& name, const std::string& bytes) const {
    return tempDir_.Write(name, bytes);
}

std::string IniFileTest::Contents(const std::string& path) {
    return mirx_test::ReadFile(path);
}

std::vector<std::string> IniFileTest::TempFilesLeft() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 can only match at the start, so this is a prefix test.
        if (name.rfind("ini$$", 0) == 0)
            names.push_back(name);
    }
    return names;
}

std::string IniFileTest::WriteText(IniText ini) {
    const std::string path = PathOf("written.ini");
    EXPECT_EQ(Ini_WriteToFile(ini, path.c_str()), 0);
    return Contents(path);
}

IniPtr IniFileTest::ReadBack(IniText ini) {
    return ReadText(WriteText(ini));
}

IniPtr IniFileTest::ReadText(const std::string& bytes) {
    const std::string path = MakeFile("read.ini", bytes);
    IniPtr read = NewIni();
    EXPECT_EQ(Ini_ReadFromFile(read.get(), path.c_str()), 0);
    return read;
}

std::string StringOf(IniText ini, const char* section, const char* tag) {
    char buffer[4096];
    // Longer values come back cut to 4095 characters, and the returned std::string stops at the
    // first NUL byte.
    const int found = Ini_GetStringIntoBuffer(ini, section, tag, buffer, sizeof buffer);
    if (found == 0)
        return "<missing>";
    EXPECT_EQ(found, 1);
    return buffer;
}
