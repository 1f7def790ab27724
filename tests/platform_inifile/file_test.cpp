// Reading whole files within the limit, and replacing files so that nothing is ever lost.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform_inifile/ini_fixture.h"

namespace {

namespace fs = std::filesystem;

using Files = IniFileTest;

// A new object holding V = value in section S; with value 1 or 2, its text is kOld or kNew.
IniPtr WithItem(int value) {
    IniPtr ini = NewIni();
    Ini_PutInt(ini.get(), "S", "V", value);
    return ini;
}

// The text written for one item: the section line, the item, then an empty line, each ending in
// "\r\n".
const std::string kOld = "[S]\r\nV = 1\r\n\r\n";
const std::string kNew = "[S]\r\nV = 2\r\n\r\n";

// The failed read must leave the object's item as it was.
TEST_F(Files, ReadingAMissingFileIsNegativeAndLeavesTheObject) {
    IniPtr ini = WithItem(1);
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), PathOf("missing.ini").c_str()), INI_ERR_CANNOT_OPEN);
    EXPECT_EQ(WriteText(ini.get()), kOld);
}

TEST_F(Files, ReadingWhatIsNoRegularFileIsRefused) {
    IniPtr ini = NewIni();
    fs::create_directory(PathOf("dir.ini"));
    // A directory and a writerless FIFO are both refused as not a file, and the FIFO read must
    // return at once.
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), PathOf("dir.ini").c_str()), INI_ERR_NOT_A_FILE);
    // A FIFO without a writer would block an ordinary open.
    ASSERT_EQ(mkfifo(PathOf("fifo.ini").c_str(), 0600), 0);
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), PathOf("fifo.ini").c_str()), INI_ERR_NOT_A_FILE);
}

TEST_F(Files, AFileAboveTheLimitIsRefusedAndOneAtTheLimitIsRead) {
    // The head ends in ';', so the filler reads as a comment, and the file is exactly
    // INI_MAX_FILE_BYTES long.
    const std::string head = "[S]\r\nV = 5\r\n;";
    std::string atLimit = head + std::string(INI_MAX_FILE_BYTES - head.size(), 'c');
    const std::string path = MakeFile("limit.ini", atLimit);
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), path.c_str()), 0);
    int value = 0;
    EXPECT_EQ(Ini_GetInt(ini.get(), "S", "V", &value), 1);
    EXPECT_EQ(value, 5);

    // One more byte puts the file over the limit. The refused read must leave the object holding V
    // = 1.
    std::ofstream(path, std::ios::binary | std::ios::app) << 'c';
    IniPtr refused = WithItem(1);
    EXPECT_EQ(Ini_ReadFromFile(refused.get(), path.c_str()), INI_ERR_FILE_TOO_LARGE);
    EXPECT_EQ(WriteText(refused.get()), kOld);
}

TEST_F(Files, WritingReplacesTheFileKeepsItsModeAndLeavesNoTemporaryFile) {
    // The extra [Gone] section must vanish, which shows the file is replaced, not merged. The mode
    // is set to owner read-write and group read.
    const std::string path = MakeFile("target.ini", kOld + "[Gone]\r\nX = 1\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Ini_WriteToFile(WithItem(2).get(), path.c_str()), 0);
    EXPECT_EQ(Contents(path), kNew) << "nothing of the older file survives";
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(Files, TheOldFileIsReplacedWholeNotRewrittenInPlace) {
    // A reader that opened the old file keeps reading the old text to its end: the new text
    // arrived under the name as a complete file of its own.
    const std::string path = MakeFile("target.ini", kOld);
    // The stream is opened before the write and must still read the old text afterwards.
    std::ifstream before(path, std::ios::binary);
    ASSERT_TRUE(before.is_open());
    ASSERT_EQ(Ini_WriteToFile(WithItem(2).get(), path.c_str()), 0);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), kOld);
    EXPECT_EQ(Contents(path), kNew);
}

TEST_F(Files, ANewFileIsCreated) {
    const std::string path = PathOf("new.ini");
    EXPECT_EQ(Ini_WriteToFile(WithItem(2).get(), path.c_str()), 0);
    EXPECT_EQ(Contents(path), kNew);
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(Files, ARelativePathIsWrittenInTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    // The working directory is restored right after the call, before any check, so later tests run
    // from the usual place.
    fs::current_path(dir_);
    const int result = Ini_WriteToFile(WithItem(2).get(), "relative.ini");
    fs::current_path(previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Contents(PathOf("relative.ini")), kNew);
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(Files, ASymbolicLinkStaysALinkAndItsFileIsReplaced) {
    // The target sits behind a link in another directory. The link must remain, the real file must
    // hold the new text, and nothing else may be left beside it.
    fs::create_directory(PathOf("real"));
    const std::string real = MakeFile("real/settings.ini", kOld);
    const std::string link = PathOf("link.ini");
    fs::create_symlink(real, link);
    EXPECT_EQ(Ini_WriteToFile(WithItem(2).get(), link.c_str()), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(real), kNew);
    EXPECT_TRUE(TempFilesLeft().empty());
    for (const auto& entry : fs::directory_iterator(PathOf("real")))
        EXPECT_EQ(entry.path().filename(), "settings.ini");
}

// Root may write to any file, so these hold whoever runs them: a target with no write bit at all
// counts as protected.
TEST_F(Files, AWriteProtectedTargetIsNotTouched) {
    // With no write bit at all, the write is refused as protected. Contents, mode and directory
    // stay unchanged.
    const std::string path = MakeFile("protected.ini", kOld);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Ini_WriteToFile(WithItem(2).get(), path.c_str()), INI_ERR_WRITE_PROTECTED);
    EXPECT_EQ(Contents(path), kOld);
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(Files, ATargetThatIsADirectoryFailsAndStaysADirectory) {
    const std::string path = PathOf("folder.ini");
    // A file inside the directory shows that the directory's contents are not touched.
    fs::create_directory(path);
    MakeFile("folder.ini/inside", "keep");
    EXPECT_EQ(Ini_WriteToFile(WithItem(2).get(), path.c_str()), INI_ERR_NOT_A_FILE);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Contents(PathOf("folder.ini/inside")), "keep");
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(Files, ATargetInAMissingDirectoryFailsAndCreatesNothing) {
    const std::string path = PathOf("no-such-dir/settings.ini");
    // The missing directory is not created, and no temporary file is left anywhere.
    EXPECT_EQ(Ini_WriteToFile(WithItem(2).get(), path.c_str()), INI_ERR_CANNOT_CREATE);
    EXPECT_FALSE(fs::exists(PathOf("no-such-dir")));
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(Files, AFailedRenameRemovesTheTemporaryFile) {
    // A name longer than a directory entry may be: the temporary file is made, the rename fails.
    const std::string old = MakeFile("keep.ini", kOld);
    // A 300-character name: per the comment above, the temporary file can be created but the
    // rename fails.
    const std::string path = PathOf(std::string(300, 'n'));
    EXPECT_EQ(Ini_WriteToFile(WithItem(2).get(), path.c_str()), INI_ERR_RENAME_FAILED);
    EXPECT_EQ(Contents(old), kOld);
    EXPECT_TRUE(TempFilesLeft().empty());
    // keep.ini must be the only entry left, which shows the temporary file was removed.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename(), "keep.ini");
}

TEST_F(Files, WrittenTwiceInARowBothSucceed) {
    const std::string path = PathOf("twice.ini");
    // The second write over a file made by the first must also succeed and leave only the new
    // text.
    EXPECT_EQ(Ini_WriteToFile(WithItem(1).get(), path.c_str()), 0);
    EXPECT_EQ(Ini_WriteToFile(WithItem(2).get(), path.c_str()), 0);
    EXPECT_EQ(Contents(path), kNew);
    EXPECT_TRUE(TempFilesLeft().empty());
}

}  // namespace
