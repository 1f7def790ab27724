// The firmware package file on real files, driven through the loader's own buttons: its load
// for the update, the backup-file display, and the package editor's save, load and return.
#include "loader/app/package.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "loader/app/package_file.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "tests/loader_support/loader_fixture.h"

namespace {

namespace fs = std::filesystem;
using loader_test::CtrlInt;
using loader_test::CtrlString;
using loader_test::LeftClick;
using loader_test::StatusText;

// clang-format off
constexpr const char* kNoIniChosen = "\nATTENTION! \nNO INI-FILE WAS CHOOSEN!\n";
// Written only after a complete load, after the loaded line and the package's comment; tests
// compare the whole status box, so this text must match the loader's character for character.
constexpr const char* kReadOk      = "\nFILE READ OK! \nPRESS ARM FIRMWARE LOADER TO START FIRMWARE UPDATE.\n";
// clang-format on

std::string Incomplete(const std::string& path) {
    // A package with any key missing writes only this report, without the loaded line or the
    // comment; path is the popup's answer as given to ClickLoad.
    return "\nATTENTION! \nCOULD NOT LOAD FILE:\n" + path +
           "\nFILE IS NOT COMPLETE OR IS DAMAGED!\nFIRMWARE UPDATE CAN NOT BE DONE!\n";
}

std::string Missing(const std::string& name) {
    // Takes the S-record name as written in the package, such as "prog.s19", not the joined path,
    // and its last line tells where the file is looked for.
    return "\nATTENTION! \nCOULD NOT LOAD FILE:\n" + name +
           "\nFILE DOES NOT EXIST OR IS DAMAGED!\nFIRMWARE UPDATE CAN NOT BE DONE!\n"
           "MAKE SURE THAT THE S-RECORD FILE IS IN THE SAME DIRECTORY LIKE THE INI-FILE!\n";
}

std::string Loaded(const std::string& path) {
    // The first report of a load that found every key; missing-file reports, or the comment and
    // kReadOk, follow it.
    return "\nFILE LOADED: \n" + path + "\n";
}

// One item of a package file as written by hand, so the reader is checked against the layout
// and not against the writer.
struct Item {
    // Kept verbatim: string values carry their double quotes, as in "\"fw.s19\"", and numbers
    // carry none.
    std::string section;
    std::string key;
    std::string value;
};

// A complete package of 22 items: the comment, 16 page slots, two flags and two file names. Slot s
// holds 15 - s, so slot 0 holds 15 and slot 15 holds 0; as every slot differs, slots read into the
// wrong place would show.
std::vector<Item> GoodPackage() {
    std::vector<Item> items = {{"Comment", "Comment", "\"Firmware 4.1 for the X sensor\""}};
    for (int slot = 0; slot < 16; ++slot)
        items.push_back({"Page", "Page " + std::to_string(slot), std::to_string(15 - slot)});
    items.push_back({"Program Memory", "Program Memory First", "1"});
    items.push_back({"EEPROM", "Create EEPROM Backup", "1"});
    items.push_back({"File Names", "P.S Record File", "\"prog.s19\""});
    items.push_back({"File Names", "S Record File", "\"fw.s19\""});
    return items;
}

// Takes the vector by value and drops every item with that key; a key not present leaves it
// unchanged. Because Text writes headers from the items, dropping a section's only item drops its
// header too.
std::vector<Item> Without(std::vector<Item> items, const std::string& key) {
    std::erase_if(items, [&](const Item& i) { return i.key == key; });
    return items;
}

// Replaces the value of each item with that key, keeping its place and section; a key not found
// changes nothing, so the package stays as GoodPackage made it.
std::vector<Item> With(std::vector<Item> items, const std::string& key, const std::string& value) {
    for (Item& i : items) {
        if (i.key == key)
            i.value = value;
    }
    return items;
}

// Adds only the surrounding quotes; quotes inside the text are not escaped.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Writes the file layout by hand with CRLF ends: a "[section]" header whenever the section differs
// from the previous item's, a blank line before every header but the first, one "key = value" line
// per item, and a closing blank line. Two "Page" items and one "EEPROM" item give "[Page]", two
// lines, a blank, "[EEPROM]", one line, a blank.
std::string Text(const std::vector<Item>& items) {
    std::string out;
    std::string section;
    for (const Item& i : items) {
        if (i.section != section) {
            out += (section.empty() ? "" : "\r\n") + std::string("[") + i.section + "]\r\n";
            section = i.section;
        }
        out += i.key + " = " + i.value + "\r\n";
    }
    return out + "\r\n";
}

void Touch(const std::string& path) {
    // The tests here need the file to exist as a regular file; its content is never compared.
    std::ofstream(path) << "S00600004844521B\n";
}

int PageCell(int column) {
    // v starts at -99 so that a read that leaves it untouched yields a value no test expects. Row
    // 2 at a 1-based column holds slot column - 1.
    double v = -99;
    GetTableCellVal(panelIniFile, INI_PAGETABLE, MakePoint(column, 2), &v);
    return static_cast<int>(v);
}

class PackageFile : public loader_test::LoaderFixture {
  protected:
    void SetUp() override {
        // Answers queued but not consumed by an earlier test are removed before start-up, so a
        // popup opened now can't take one of them.
        ui_inspect::ClearPopupAnswers();
        ui_inspect::ClearPopupsShown();
        StartWithoutSensor();
        // Emptied so that StatusText compares only what this test's clicks write.
        ResetTextBox(panelFwud, FWUD_STATUS, "");
    }
    void TearDown() override {
        // Clears answers a test queued that were never asked for, such as the confirmation of a
        // save the file system refuses, before the base fixture tears down.
        ui_inspect::ClearPopupAnswers();
        LoaderFixture::TearDown();
    }

    std::string Dir() const { return programDir->path(); }
    // Writes a package into the program directory; returns its path.
    std::string WritePackage(const std::vector<Item>& items, const std::string& name = "p.ini") {
        // name may contain a subdirectory, which must exist already, as "pkgs" does in the
        // popup-directory test.
        programDir->Write(name, Text(items));
        return programDir->File(name);
    }
    // The update's load button with the package popup answered.
    void ClickLoad(int result, const std::string& path) {
        // Queued before the click because the popup that the click opens takes its answer from the
        // queue; result is the popup's result and path the file it returns.
        ui_inspect::QueuePopupAnswer({result, path});
        LeftClick(panelFwud, FWUD_READFW);
    }
    void ShowEditor() {
        // Editor tests show the editor and hide the update panel before clicking the editor's
        // buttons.
        DisplayPanel(panelIniFile);
        HidePanel(panelFwud);
    }
    // Returns a copy of the popups shown since the last ClearPopupsShown, so each call gives a
    // fresh snapshot.
    std::vector<ui_inspect::PopupShown> Shown() const { return ui_inspect::PopupsShown(); }
};

// Both S-record files the package names exist, so the load completes: the status holds the loaded
// line, the comment without its quotes, then kReadOk, and the two names are joined to the
// package's directory.
TEST_F(PackageFile, AGoodLoadShowsFileLoadedTheCommentAndReadOkAndArmsTheUpdate) {
    Touch(programDir->File("prog.s19"));
    Touch(programDir->File("fw.s19"));
    const std::string path = WritePackage(GoodPackage());
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(StatusText(), Loaded(path) + "\nFirmware 4.1 for the X sensor\n" + kReadOk);
    EXPECT_EQ(filesLoaded, 1);
    EXPECT_STREQ(iniFilePath, path.c_str());
    EXPECT_EQ(std::string(psRecordPath), Dir() + "/prog.s19");
    EXPECT_EQ(std::string(sRecordPath), Dir() + "/fw.s19");
    // The editor shows what was read.
    EXPECT_EQ(CtrlString(panelIniFile, INI_COMMENT), "Firmware 4.1 for the X sensor");
    for (int c = 1; c <= 16; ++c) {
        // Column c shows slot c - 1, which GoodPackage set to 15 - (c - 1) = 16 - c: column 1
        // shows 15, column 16 shows 0.
        EXPECT_EQ(PageCell(c), 16 - c) << "column " << c;
        EXPECT_EQ(pageTable[c - 1], 16 - c);
    }
    EXPECT_EQ(CtrlInt(panelIniFile, INI_PROGMEMFIRST), 1);
    EXPECT_EQ(CtrlInt(panelIniFile, INI_CREATEBACKUP), 1);
    EXPECT_EQ(CtrlString(panelIniFile, INI_PSRECNAME), "prog.s19");
    EXPECT_EQ(CtrlString(panelIniFile, INI_SRECNAME), "fw.s19");
    // The buttons are free again afterwards.
    EXPECT_EQ(loader_test::Attr(panelFwud, FWUD_READFW, ATTR_DIMMED), 0);
    // The popup: in the program's directory at first, the package's default name, OK button.
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back().kind, "file");
    EXPECT_EQ(Shown().back().title, "IniFile");
    // No package was loaded before, so the popup's default is the program directory joined with
    // "IniFile.ini".
    EXPECT_EQ(Shown().back().text, Dir() + "/IniFile.ini");
    EXPECT_EQ(Shown().back().button, "OK");
}

TEST_F(PackageFile, ThePopupOpensInTheDirectoryOfTheLastPackage) {
    fs::create_directory(Dir() + "/pkgs");
    const std::string path = WritePackage(GoodPackage(), "pkgs/a.ini");
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    // The first load fails for want of S-record files, yet its directory is kept; the second popup
    // is cancelled, so only its default text counts.
    ClickLoad(VAL_NO_FILE_SELECTED, "");
    EXPECT_EQ(Shown().back().text, Dir() + "/pkgs/IniFile.ini");
}

TEST_F(PackageFile, TheBackupFileDisplaysCommitShowsOnlyFileLoaded) {
    Touch(programDir->File("prog.s19"));
    Touch(programDir->File("fw.s19"));
    const std::string path = WritePackage(GoodPackage());
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
    // Return in the backup-file control runs the same popup and load, writes only the loaded line,
    // yet still sets filesLoaded to 1.
    loader_test::KeyPress(panelFwud, FWUD_EEPROMFILE, Qt::Key_Return);
    EXPECT_EQ(StatusText(), Loaded(path));
    EXPECT_EQ(filesLoaded, 1);
}

TEST_F(PackageFile, WithoutPage7ColumnEightShowsMinusOneAndTheLoadIsIncomplete) {
    Touch(programDir->File("prog.s19"));
    Touch(programDir->File("fw.s19"));
    // Only "Page 7" is removed; any single missing key makes the load incomplete.
    const std::string path = WritePackage(Without(GoodPackage(), "Page 7"));
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(PageCell(8), -1);
    EXPECT_EQ(pageTable[7], -1);
    // Column 7 shows slot 6, which holds 15 - 6 = 9.
    EXPECT_EQ(PageCell(7), 9);  // the others are read
    EXPECT_EQ(StatusText(), Incomplete(path));
    EXPECT_EQ(filesLoaded, 0);
}

// A failed load disarms an update that an earlier load had armed.
TEST_F(PackageFile, AFailedLoadAfterAGoodOneLeavesTheUpdateDisarmed) {
    Touch(programDir->File("prog.s19"));
    Touch(programDir->File("fw.s19"));
    ClickLoad(VAL_EXISTING_FILE_SELECTED, WritePackage(GoodPackage()));
    ASSERT_EQ(filesLoaded, 1);
    // A new file name counts as no package, which sets filesLoaded back to 0 after the good load.
    ClickLoad(VAL_NEW_FILE_SELECTED, programDir->File("new.ini"));
    EXPECT_EQ(filesLoaded, 0);
}

struct MissingKeyCase {
    const char* name;
    const char* key;
    const char* shownControlText;  // what the control of that key shows, "" for none
};

void PrintTo(const MissingKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingKey : public PackageFile, public ::testing::WithParamInterface<MissingKeyCase> {};

// The package lacks just the case's key; the status shows only the incomplete report, the key's
// string falls back to the case's text, a flag to 0 and a page slot to -1.
TEST_P(MissingKey, GetsItsStandInAndMakesThePackageIncomplete) {
    const MissingKeyCase& c = GetParam();
    Touch(programDir->File("prog.s19"));
    Touch(programDir->File("fw.s19"));
    const std::string path = WritePackage(Without(GoodPackage(), c.key));
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(StatusText(), Incomplete(path));
    EXPECT_EQ(filesLoaded, 0);
    const std::string key = c.key;
    if (key == "Comment") {
        EXPECT_EQ(CtrlString(panelIniFile, INI_COMMENT), c.shownControlText);
    } else if (key == "P.S Record File") {
        EXPECT_EQ(CtrlString(panelIniFile, INI_PSRECNAME), c.shownControlText);
    } else if (key == "S Record File") {
        EXPECT_EQ(CtrlString(panelIniFile, INI_SRECNAME), c.shownControlText);
    } else if (key == "Program Memory First") {
        EXPECT_EQ(progMemFirst, 0);
        EXPECT_EQ(CtrlInt(panelIniFile, INI_PROGMEMFIRST), 0);
    } else if (key == "Create EEPROM Backup") {
        EXPECT_EQ(createEEPROMBackup, 0);
        EXPECT_EQ(CtrlInt(panelIniFile, INI_CREATEBACKUP), 0);
    } else {
        // The remaining keys are "Page N": substr(5) skips "Page " and stoi reads N, so "Page 15"
        // gives slot 15, shown in column 16.
        const int slot = std::stoi(key.substr(5));
        EXPECT_EQ(PageCell(slot + 1), -1);
        EXPECT_EQ(pageTable[slot], -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MissingKey,
    ::testing::Values(MissingKeyCase{"Comment", "Comment", "No Comment"},
                      MissingKeyCase{"Page0", "Page 0", ""},
                      MissingKeyCase{"Page15", "Page 15", ""},
                      MissingKeyCase{"ProgMemFirst", "Program Memory First", ""},
                      MissingKeyCase{"CreateBackup", "Create EEPROM Backup", ""},
                      MissingKeyCase{"PsName", "P.S Record File", "No file name available"},
                      MissingKeyCase{"SName", "S Record File", "No file name available"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageFile, AnUnreadableFileHasEveryKeyMissing) {
    const std::string path = WritePackage(GoodPackage());
    fs::remove(path);
    // The popup accepts the path because something exists there, but reading a directory yields no
    // key, so every key takes its fallback: "No Comment" and -1 in every column.
    fs::create_directory(path);  // exists, but no file to read
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(StatusText(), Incomplete(path));
    EXPECT_EQ(CtrlString(panelIniFile, INI_COMMENT), "No Comment");
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ(PageCell(c), -1);
}

TEST_F(PackageFile, AKeyNotReadableAsItsTypeCountsAsMissing) {
    // A quoted "3" is not an integer, so slot 3 reads as missing and column 4 shows -1. No
    // S-record file is touched, yet the status holds only the incomplete report, so no
    // missing-file report follows an incomplete package.
    const std::string path = WritePackage(With(GoodPackage(), "Page 3", "\"3\""));
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(PageCell(4), -1);
    EXPECT_EQ(StatusText(), Incomplete(path));
}

TEST_F(PackageFile, ProgramMemoryFirstZeroDoesNotLookForTheProgramMemoryFile) {
    // With the flag at 0 only fw.s19 exists, and the load still completes.
    Touch(programDir->File("fw.s19"));
    const std::string path = WritePackage(With(GoodPackage(), "Program Memory First", "0"));
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(StatusText(), Loaded(path) + "\nFirmware 4.1 for the X sensor\n" + kReadOk);
    EXPECT_EQ(filesLoaded, 1);
}

TEST_F(PackageFile, ProgramMemoryFirstOneWithBothFilesMissingReportsBothInTurn) {
    const std::string path = WritePackage(GoodPackage());
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    // Each missing file gets its own report, program memory first; the first missing file does not
    // stop the check of the second.
    EXPECT_EQ(StatusText(), Loaded(path) + Missing("prog.s19") + Missing("fw.s19"));
    EXPECT_EQ(filesLoaded, 0);
}

TEST_F(PackageFile, AMissingFirmwareFileAloneIsReported) {
    Touch(programDir->File("prog.s19"));
    const std::string path = WritePackage(GoodPackage());
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(StatusText(), Loaded(path) + Missing("fw.s19"));
    EXPECT_EQ(filesLoaded, 0);
}

// An S-record file that is not a regular file would hold the download's open (a FIFO) or never
// end (a device): it is refused at the load like a missing one, wherever a link leads.
TEST_F(PackageFile, AnSRecordFileThatIsNotARegularFileIsReportedLikeAMissingOne) {
    // make creates the odd entry at the given path. An ASSERT inside the lambda returns only from
    // the lambda, so ASSERT_NO_FATAL_FAILURE around the call is what ends the test.
    struct Case {
        const char* name;
        const char* file;  // which of the two is not a regular file
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"fifo", "fw.s19", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"program-memory fifo", "prog.s19",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to a device", "fw.s19",
         [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"directory", "fw.s19", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"prog.s19", "fw.s19"}) {
            // remove_all also clears a directory, FIFO or link left by the previous case; then
            // only the other name is touched again, so each case has exactly one odd file.
            fs::remove_all(programDir->File(name));
            if (std::string(name) != c.file)
                Touch(programDir->File(name));
        }
        ASSERT_NO_FATAL_FAILURE(c.make(programDir->File(c.file)));
        const std::string path = WritePackage(GoodPackage());
        // Emptied for each case, since the whole status text is compared.
        ResetTextBox(panelFwud, FWUD_STATUS, "");
        ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
        EXPECT_EQ(StatusText(), Loaded(path) + Missing(c.file));
        EXPECT_EQ(filesLoaded, 0);
    }
}

TEST_F(PackageFile, ANewFileNameOrACancelIsNoPackage) {
    // For a positive result the popup returns a path, for the others an empty one; each gives
    // kNoIniChosen and leaves filesLoaded at 0.
    for (int result : {VAL_NEW_FILE_SELECTED, VAL_NO_FILE_SELECTED, -1}) {
        SCOPED_TRACE(result);
        ResetTextBox(panelFwud, FWUD_STATUS, "");
        ClickLoad(result, result > 0 ? programDir->File("new.ini") : "");
        EXPECT_EQ(StatusText(), kNoIniChosen);
        EXPECT_EQ(filesLoaded, 0);
    }
}

// An S-record name must name a file in the package's own directory, even where one exists at
// the path it leads to.
struct NameCase {
    const char* name;
    const char* value;     // as written in the package file
    const char* shown;     // the name in the report
    const char* makeFile;  // created relative to the program directory, "" for none
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedName : public PackageFile, public ::testing::WithParamInterface<NameCase> {};

// The package sits in sub/pkg beside its own prog.s19, so only the firmware name can be refused.
// makeFile puts a real file where the name leads: "../fw.s19" from sub/pkg reaches sub/fw.s19,
// which exists, and is still reported missing with sRecordPath left empty.
TEST_P(RefusedName, IsReportedLikeAMissingFile) {
    const NameCase& c = GetParam();
    fs::create_directories(Dir() + "/sub/pkg");
    Touch(programDir->File("prog.s19"));
    Touch(programDir->File("sub/pkg/prog.s19"));
    if (*c.makeFile)
        Touch(programDir->File(c.makeFile));
    const std::string path =
        WritePackage(With(GoodPackage(), "S Record File", c.value), "sub/pkg/p.ini");
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(StatusText(), Loaded(path) + Missing(c.shown));
    EXPECT_EQ(filesLoaded, 0);
    EXPECT_STREQ(sRecordPath, "");
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedName,
    ::testing::Values(NameCase{"Separator", "\"deeper/fw.s19\"", "deeper/fw.s19",
                               "sub/pkg/deeper/fw.s19"},
                      NameCase{"Parent", "\"../fw.s19\"", "../fw.s19", "sub/fw.s19"},
                      NameCase{"ParentOnly", "\"..\"", "..", ""}, NameCase{"Dot", "\".\"", ".", ""},
                      NameCase{"Backslash", "\"x\\\\fw.s19\"", "x\\fw.s19", ""},
                      NameCase{"Empty", "\"\"", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A program-memory name with a separator is refused as well, and reported because the flag of 1
// makes the loader use it; fw.s19 exists, so this is the only missing-file report.
TEST_F(PackageFile, ARefusedProgramMemoryNameIsReportedWhenItIsUsed) {
    fs::create_directory(Dir() + "/sub");
    Touch(programDir->File("fw.s19"));
    Touch(programDir->File("sub/prog.s19"));
    const std::string path =
        WritePackage(With(GoodPackage(), "P.S Record File", "\"sub/prog.s19\""));
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    EXPECT_EQ(StatusText(), Loaded(path) + Missing("sub/prog.s19"));
    EXPECT_EQ(filesLoaded, 0);
    EXPECT_STREQ(psRecordPath, "");
}

// Values longer than their fields: the package loads as incomplete; values that just fit load.
struct LengthCase {
    const char* name;
    int commentLen;
    int psNameLen;
    int sNameLen;
    // Only the firmware name is joined in these cases.
    int joinedLen;  // length of directory + "/" + firmware name; 0: in the program directory
    bool complete;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueLength : public PackageFile, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ValueLength, OverTheFieldIsIncomplete) {
    const LengthCase& c = GetParam();
    // Names are built to exact lengths: sNameLen - 4 letters then ".s19", so 99 gives 95 letters
    // and the four-character suffix.
    const std::string sName = std::string(static_cast<std::size_t>(c.sNameLen - 4), 'f') + ".s19";
    const std::string psName = std::string(static_cast<std::size_t>(c.psNameLen - 4), 'p') + ".s19";
    std::string dir = Dir();
    // Components of 51 characters (a slash and 50 letters) are added while they leave room, then
    // one of "e"s brings dir to exactly want = joinedLen - 1 - sName.size(); for 259 and a
    // 20-character name, dir is 238 long and dir + "/" + sName is 259.
    if (c.joinedLen > 0) {
        // Directories of 50 characters down to the length wanted.
        const std::size_t want = static_cast<std::size_t>(c.joinedLen) - 1 - sName.size();
        while (dir.size() + 51 < want)
            dir += "/" + std::string(50, 'd');
        dir += "/" + std::string(want - dir.size() - 1, 'e');
        ASSERT_EQ(dir.size(), want);
        fs::create_directories(dir);
    }
    Touch(dir + "/" + sName);
    Touch(dir + "/" + psName);
    const std::string comment(static_cast<std::size_t>(c.commentLen), 'c');
    auto items = With(GoodPackage(), "Comment", Quoted(comment));
    items = With(items, "P.S Record File", Quoted(psName));
    items = With(items, "S Record File", Quoted(sName));
    const std::string path = dir + "/p.ini";
    // Binary, so the CRLF ends that Text writes reach the file unchanged.
    std::ofstream(path, std::ios::binary) << Text(items);
    ClickLoad(VAL_EXISTING_FILE_SELECTED, path);
    // Together the cases show the limits: a comment of up to 511 bytes, names of up to 99, a
    // joined firmware path of up to 259.
    EXPECT_EQ(filesLoaded, c.complete ? 1 : 0);
    if (c.complete) {
        EXPECT_EQ(StatusText(), Loaded(path) + "\n" + comment + "\n" + kReadOk);
        EXPECT_EQ(std::string(sRecordPath), dir + "/" + sName);
    } else {
        EXPECT_EQ(StatusText(), Incomplete(path));
    }
    // A comment shows as far as it fits; a name that does not fit is not shown cut.
    EXPECT_EQ(CtrlString(panelIniFile, INI_COMMENT), comment.substr(0, 511));
    EXPECT_EQ(CtrlString(panelIniFile, INI_SRECNAME),
              c.sNameLen > 99 ? "No file name available" : sName);
    EXPECT_EQ(CtrlString(panelIniFile, INI_PSRECNAME),
              c.psNameLen > 99 ? "No file name available" : psName);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ValueLength,
                         ::testing::Values(LengthCase{"CommentOf511Fits", 511, 8, 6, 0, true},
                                           LengthCase{"CommentOf512", 512, 8, 6, 0, false},
                                           LengthCase{"FirmwareNameOf99Fits", 30, 8, 99, 0, true},
                                           LengthCase{"FirmwareNameOf100", 30, 8, 100, 0, false},
                                           LengthCase{"ProgramNameOf100", 30, 100, 6, 0, false},
                                           LengthCase{"JoinedPathOf259Fits", 30, 8, 20, 259, true},
                                           LengthCase{"JoinedPathOf260", 30, 8, 20, 260, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The editor --------------------------------------------------------------------------------

// Every one of the 21 values set in the editor's controls.
struct EditorValues {
    std::string comment;
    // Indexed by slot, 0 to 15, shown in columns 1 to 16.
    int pages[16];
    int progMemFirst;
    int createBackup;
    std::string psName;
    std::string sName;
};

void SetEditor(const EditorValues& v) {
    // Writes all 21 values into the controls only; the page values go into row 2, the cells
    // PageCell reads.
    ResetTextBox(panelIniFile, INI_COMMENT, v.comment.c_str());
    for (int c = 1; c <= 16; ++c)
        SetTableCellVal(panelIniFile, INI_PAGETABLE, MakePoint(c, 2), v.pages[c - 1]);
    SetCtrlVal(panelIniFile, INI_PROGMEMFIRST, v.progMemFirst);
    SetCtrlVal(panelIniFile, INI_CREATEBACKUP, v.createBackup);
    SetCtrlVal(panelIniFile, INI_PSRECNAME, v.psName);
    SetCtrlVal(panelIniFile, INI_SRECNAME, v.sName);
}

void ExpectEditor(const EditorValues& v) {
    // Each value is checked twice: in its control and in the loader global it is held in after a
    // load.
    EXPECT_EQ(CtrlString(panelIniFile, INI_COMMENT), v.comment);
    EXPECT_EQ(std::string(iniComment), v.comment);
    for (int c = 1; c <= 16; ++c) {
        EXPECT_EQ(PageCell(c), v.pages[c - 1]) << "column " << c;
        EXPECT_EQ(pageTable[c - 1], v.pages[c - 1]) << "slot " << c - 1;
    }
    EXPECT_EQ(CtrlInt(panelIniFile, INI_PROGMEMFIRST), v.progMemFirst);
    EXPECT_EQ(progMemFirst, v.progMemFirst);
    EXPECT_EQ(CtrlInt(panelIniFile, INI_CREATEBACKUP), v.createBackup);
    EXPECT_EQ(createEEPROMBackup, v.createBackup);
    EXPECT_EQ(CtrlString(panelIniFile, INI_PSRECNAME), v.psName);
    EXPECT_EQ(std::string(psRecordName), v.psName);
    EXPECT_EQ(CtrlString(panelIniFile, INI_SRECNAME), v.sName);
    EXPECT_EQ(std::string(sRecordName), v.sName);
}

std::string LongComment() {
    // Line breaks, quotes, a backslash, a tab and a non-ASCII letter; 511 bytes in all.
    std::string text = "Line one \"quoted\"\nback\\slash\tand M\xC3\xBCller\n";
    while (text.size() < 511)
        text += static_cast<char>('a' + text.size() % 26);
    return text;
}

TEST_F(PackageFile, AFileSavedByTheEditorReadsBackToTheSame21Values) {
    ShowEditor();
    // Values beyond GoodPackage's: a 511-byte comment, -1 and 16 in the table, a 99-character name
    // and a name with a blank.
    const EditorValues saved{LongComment(),
                             {3, -1, 0, 15, 7, 2, -1, 16, 1, 4, 5, 6, 8, 9, 10, 11},
                             1,
                             0,
                             std::string(99, 'p'),
                             "firmware v4.1.s19"};
    SetEditor(saved);
    const std::string path = programDir->File("saved.ini");
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, path});
    LeftClick(panelIniFile, INI_SAVE);
    ASSERT_TRUE(fs::exists(path));
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back().kind, "message");
    EXPECT_EQ(Shown().back().title, "Info!");
    EXPECT_EQ(Shown().back().text, "File has been saved!");

    // Other values are set between save and load, so a load that changed nothing would fail; {0}
    // zeroes all sixteen slots.
    SetEditor({"other", {0}, 0, 1, "x", "y"});
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
    LeftClick(panelIniFile, INI_LOAD);
    ExpectEditor(saved);
    // The editor never arms the update.
    EXPECT_EQ(filesLoaded, 0);
}

TEST_F(PackageFile, TheEditorsFileHoldsTheKeysInTheirOrder) {
    ShowEditor();
    SetEditor(
        {"c", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, 1, "a.s19", "b.s19"});
    const std::string path = programDir->File("order.ini");
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, path});
    LeftClick(panelIniFile, INI_SAVE);
    std::vector<Item> expected = {{"Comment", "Comment", "\"c\""}};
    for (int slot = 0; slot < 16; ++slot)
        expected.push_back({"Page", "Page " + std::to_string(slot), std::to_string(slot)});
    expected.push_back({"Program Memory", "Program Memory First", "0"});
    expected.push_back({"EEPROM", "Create EEPROM Backup", "1"});
    expected.push_back({"File Names", "P.S Record File", "\"a.s19\""});
    expected.push_back({"File Names", "S Record File", "\"b.s19\""});
    // The saved file must equal the hand-written layout exactly: same sections and key order,
    // quotes, CRLF ends and closing blank line.
    EXPECT_EQ(programDir->Read("order.ini"), Text(expected));
}

TEST_F(PackageFile, DecliningTheOverwriteLeavesTheFileByteIdenticalAndShowsNothing) {
    ShowEditor();
    const std::string before = Text(GoodPackage()) + "; kept as it was\r\n";
    programDir->Write("old.ini", before);
    SetEditor({"new", {0}, 0, 0, "a", "b"});
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, programDir->File("old.ini")});
    // Two answers are queued in the order the popups open: the file popup picks old.ini, then the
    // overwrite confirmation is answered 0.
    ui_inspect::QueuePopupAnswer({0, ""});  // the confirmation: no
    LeftClick(panelIniFile, INI_SAVE);
    // The extra line, which the editor never writes, shows that the file was not rewritten at all.
    EXPECT_EQ(programDir->Read("old.ini"), before);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].kind, "confirm");
    EXPECT_EQ(Shown()[1].title, "ATTENTION!");
    EXPECT_EQ(Shown()[1].text, "File already exist! \nDo you want to select existing file?");
}

TEST_F(PackageFile, ConfirmingTheOverwriteWritesTheFile) {
    ShowEditor();
    programDir->Write("old.ini", Text(GoodPackage()));
    SetEditor({"new", {0}, 0, 0, "a", "b"});
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, programDir->File("old.ini")});
    // A confirmation answered 1 lets the save rewrite the old file.
    ui_inspect::QueuePopupAnswer({1, ""});
    LeftClick(panelIniFile, INI_SAVE);
    EXPECT_NE(programDir->Read("old.ini").find("Comment = \"new\""), std::string::npos);
    EXPECT_EQ(Shown().back().text, "File has been saved!");
}

// While it lives no file may grow past bytes, as on a full disk; a write beyond fails instead
// of raising SIGXFSZ. Root is held to the limit as well.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored before the limit is lowered, so a write past it fails with an error and
    // does not end the process. Only the soft limit changes, and the old action and limit are kept
    // to restore.
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previousAction_);
        getrlimit(RLIMIT_FSIZE, &previousLimit_);
        rlimit limit = previousLimit_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores in reverse order: the limit first, then the signal action.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previousLimit_);
        sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
    // Copying is deleted because two objects would each restore the same saved state.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    struct sigaction previousAction_{};
    rlimit previousLimit_{};
};

// A save the file system refuses: the editor says the file was not saved, never that it was,
// and an old file stays as it was, byte for byte.
enum class Refusal { kFullDisk, kWriteProtectedFile, kReadOnlyFolder };

struct SaveRefusedCase {
    const char* name;
    Refusal refusal;
    // With true, two answers are queued, the file and a confirming yes.
    bool existing;  // an old file chosen and the overwrite confirmed, else a new name
};

// clang-format off
const SaveRefusedCase kSaveRefusedCases[] = {
    {"FullDiskOverAnOldFile",          Refusal::kFullDisk,           true},
    {"FullDiskUnderANewName",          Refusal::kFullDisk,           false},
    {"WriteProtectedOldFile",          Refusal::kWriteProtectedFile, true},
    {"ReadOnlyFolderOverAnOldFile",    Refusal::kReadOnlyFolder,     true},
    {"ReadOnlyFolderUnderANewName",    Refusal::kReadOnlyFolder,     false},
};
// clang-format on

void PrintTo(const SaveRefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class PackageSaveRefused : public PackageFile,
                           public ::testing::WithParamInterface<SaveRefusedCase> {};

TEST_P(PackageSaveRefused, SaysTheFileWasNotSavedAndKeepsTheOldOne) {
    const SaveRefusedCase& c = GetParam();
    // Root writes into the read-only folder anyway, so that case can't fail the save there.
    if (c.refusal == Refusal::kReadOnlyFolder && geteuid() == 0)
        GTEST_SKIP() << "root writes into a directory without write permission";
    const std::string folder = programDir->File("pkgs");
    fs::create_directory(folder);
    const std::string path = folder + "/IniFile.ini";
    const std::string old = Text(GoodPackage()) + "; kept as it was\r\n";
    if (c.existing)
        std::ofstream(path, std::ios::binary) << old;
    if (c.refusal == Refusal::kWriteProtectedFile)
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    if (c.refusal == Refusal::kReadOnlyFolder)
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    ShowEditor();
    SetEditor({"new", {0}, 0, 0, "a", "b"});
    ui_inspect::QueuePopupAnswer(
        {c.existing ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED, path});
    if (c.existing)
        ui_inspect::QueuePopupAnswer({1, ""});  // the confirmation: yes
    {
        // The optional makes the 64-byte limit apply only in the full-disk cases and only for the
        // click; a package's text is longer than 64 bytes, so its write fails.
        std::optional<FileSizeLimit> full;
        if (c.refusal == Refusal::kFullDisk)
            full.emplace(64);
        LeftClick(panelIniFile, INI_SAVE);
    }
    // Write permission is given back so the program directory can be removed afterwards.
    fs::permissions(folder, fs::perms::owner_all);

    const auto shown = Shown();
    // The popups are the file popup, the confirmation for an old file, and the final message:
    // three or two.
    ASSERT_EQ(shown.size(), c.existing ? 3u : 2u);
    EXPECT_EQ(shown.back().kind, "message");
    EXPECT_EQ(shown.back().title, "ATTENTION!");
    EXPECT_EQ(shown.back().text, "File has not been saved! \nIt could not be written.");
    for (const auto& popup : shown)
        EXPECT_NE(popup.text, "File has been saved!");
    if (c.existing) {
        EXPECT_EQ(programDir->Read("pkgs/IniFile.ini"), old);
    } else {
        EXPECT_FALSE(fs::exists(path));
    }
    // Nothing half written is left beside it.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path(), path) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageSaveRefused, ::testing::ValuesIn(kSaveRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageFile, TheEditorsCancelledPopupsSayNoFileWasChosen) {
    ShowEditor();
    programDir->Write("keep.ini", "unchanged");
    // Each button's cancelled file popup is followed by the same message, so two popups per
    // button.
    for (int button : {INI_SAVE, INI_LOAD}) {
        ui_inspect::ClearPopupsShown();
        ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
        LeftClick(panelIniFile, button);
        ASSERT_EQ(Shown().size(), 2u);
        EXPECT_EQ(Shown()[1].kind, "message");
        EXPECT_EQ(Shown()[1].title, "ATTENTION!");
        EXPECT_EQ(Shown()[1].text, "No IniFile was choosen!");
    }
    // A new name in the load popup is no file to read either.
    ui_inspect::ClearPopupsShown();
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, programDir->File("none.ini")});
    LeftClick(panelIniFile, INI_LOAD);
    EXPECT_EQ(Shown().back().text, "No IniFile was choosen!");
    EXPECT_EQ(programDir->Read("keep.ini"), "unchanged");
}

// An editor load of an incomplete package sets filesLoaded to 0 but leaves the S-record paths of
// the last update load as they were.
TEST_F(PackageFile, LoadingAnIncompleteFileInTheEditorDisarmsTheUpdate) {
    Touch(programDir->File("prog.s19"));
    Touch(programDir->File("fw.s19"));
    ClickLoad(VAL_EXISTING_FILE_SELECTED, WritePackage(GoodPackage()));
    ASSERT_EQ(filesLoaded, 1);
    ShowEditor();
    const std::string path = WritePackage(Without(GoodPackage(), "S Record File"), "bad.ini");
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
    LeftClick(panelIniFile, INI_LOAD);
    EXPECT_EQ(filesLoaded, 0);
    // The paths of the last update load stay.
    EXPECT_EQ(std::string(sRecordPath), Dir() + "/fw.s19");
}

TEST_F(PackageFile, ReturnShowsTheUpdatePanelAndHidesTheEditor) {
    ShowEditor();
    LeftClick(panelIniFile, INI_RETURN);
    // Return shows the update panel and hides the editor, the reverse of ShowEditor.
    EXPECT_TRUE(loader_test::PanelVisible(panelFwud));
    EXPECT_FALSE(loader_test::PanelVisible(panelIniFile));
}

// The editor's controls take no more than their fields hold, typed as a person types.
TEST_F(PackageFile, TheEditorsControlsTakeNoMoreThanTheFieldsHold) {
    ShowEditor();
    ResetTextBox(panelIniFile, INI_COMMENT, "");
    // 530 typed characters keep only the first 511, and 120 typed into the name keep 99.
    loader_test::TypeText(panelIniFile, INI_COMMENT, std::string(530, 'k'));
    EXPECT_EQ(CtrlString(panelIniFile, INI_COMMENT), std::string(511, 'k'));
    SetCtrlVal(panelIniFile, INI_PSRECNAME, "");
    loader_test::TypeText(panelIniFile, INI_PSRECNAME, std::string(120, 'n'));
    EXPECT_EQ(CtrlString(panelIniFile, INI_PSRECNAME), std::string(99, 'n'));
    // A value set from code is cut to 99 as well, not only typed input.
    SetCtrlVal(panelIniFile, INI_SRECNAME, std::string(150, 'm'));
    EXPECT_EQ(CtrlString(panelIniFile, INI_SRECNAME), std::string(99, 'm'));
}

}  // namespace
