/*
 * Drives a firmware update through the firmware-update panel against the simulated sensor. Start
 * boots the sensor with the chosen faults and keeps the status box's last line. LoadPackage writes
 * a sample package into the program directory and loads it by clicking the read button. It then
 * records the status text and the sensor's frame count. The reply, frame and command helpers read
 * the sensor's own records. NewFrames and NewCommands count from the snapshot LoadPackage takes,
 * so they expect LoadPackage to have run first.
 */
#include "tests/loader_update/update_fixture.h"

#include <algorithm>

#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "tools/sample_package.h"

namespace update_test {

using loader_test::LeftClick;
using loader_test::StatusText;

void UpdateFixture::Start(mirx::sensor::Faults faults,
                          std::function<void(const mirx::sensor::BootRecord&)> onBootRecord) {
    mirx::sensor::Options options;
    options.faults = faults;
    options.on_boot_record = std::move(onBootRecord);
    ASSERT_NO_FATAL_FAILURE(StartWith(std::move(options)));
    // The start-up connect must have sent at least one frame before the status text is read;
    // otherwise the firmware line may not be there yet.
    ASSERT_TRUE(sensor->WaitForFrames(1, 10.0));
    // The start-up's last line: the sensor's firmware text and its line break.
    const std::string startup = StatusText();
    // The size check keeps size() - 2 from wrapping around on a one-character or empty text.
    ASSERT_GE(startup.size(), 2u);
    // Searching from size() - 2 skips the final line break and finds the one before the last line.
    // For "a\nFirmware V3.24\n" (17 characters) it finds index 1, so the line is "Firmware
    // V3.24\n". With no earlier break, npos + 1 wraps to 0 and the whole text is kept.
    firmwareLine = startup.substr(startup.rfind('\n', startup.size() - 2) + 1);
    ASSERT_NE(firmwareLine.find("Firmware V3.24"), std::string::npos) << startup;
}

std::string UpdateFixture::PackageFile(const std::string& name) const {
    return programDir->File("package/" + name);
}

void UpdateFixture::LoadPackage(int progMemFirst, int createBackup,
                                const std::vector<std::string>& firmwareLines) {
    std::string error;
    // The error text is only streamed into the failure message; a zero result means the package
    // directory was written.
    ASSERT_EQ(mirx_sample::WriteSamplePackage(programDir->File("package"), progMemFirst,
                                              createBackup, &error),
              0)
        << error;
    // An empty list keeps the firmware file that WriteSamplePackage wrote; otherwise that file is
    // overwritten with these S-record lines.
    if (!firmwareLines.empty()) {
        ASSERT_EQ(
            mirx_sample::WriteSRecordFile(PackageFile(mirx_sample::kFirmwareFile), firmwareLines),
            0);
    }
    // Earlier answers are dropped so the file dialog opened by the read button gets exactly this
    // package's path.
    ui_inspect::ClearPopupAnswers();
    ui_inspect::QueuePopupAnswer(
        {VAL_EXISTING_FILE_SELECTED, PackageFile(mirx_sample::kPackageFile)});
    LeftClick(panelFwud, FWUD_READFW);
    // filesLoaded, ::progMemFirst and ::createEEPROMBackup are the loader's globals. The :: prefix
    // is needed because the parameters shadow them. The checks prove the package's settings
    // reached the loader.
    ASSERT_EQ(filesLoaded, 1) << StatusText();
    ASSERT_EQ(progMemFirst, ::progMemFirst);
    ASSERT_EQ(createBackup, ::createEEPROMBackup);
    // Popups, status text and frame count are reset here, so later checks in a test see only what
    // the update itself produced.
    ui_inspect::ClearPopupsShown();
    before = StatusText();
    // framesBefore is an index into sensor->Frames(); NewFrames skips that many.
    framesBefore = sensor->FrameCount();
}

void UpdateFixture::Arm() {
    LeftClick(panelFwud, FWUD_ARM);
}

void UpdateFixture::Disarm() {
    LeftClick(panelFwud, FWUD_DISARM);
}

std::string UpdateFixture::Replies() const {
    // Passing the current record count makes this the join of every boot record so far.
    return RepliesBefore(sensor->BootRecords().size());
}

std::string UpdateFixture::RepliesBefore(std::size_t count) const {
    const auto records = sensor->BootRecords();
    std::string text;
    for (std::size_t i = 0; i < count && i < records.size(); ++i)
        text += records[i].reply;
    // Zero bytes are removed after joining, so a reply containing them compares equal to the
    // status box's text.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

std::vector<mirx::sensor::ReceivedFrame> UpdateFixture::NewFrames() const {
    const auto all = sensor->Frames();
    // Clamping keeps begin() + skip inside the list. The cast gives the iterator a signed offset.
    const auto skip = static_cast<long>(std::min(framesBefore, all.size()));
    return {all.begin() + skip, all.end()};
}

std::vector<int> UpdateFixture::NewCommands() const {
    std::vector<int> commands;
    for (const auto& frame : NewFrames())
        commands.push_back(frame.Command());
    return commands;
}

bool UpdateFixture::ButtonsFree() {
    // A nonzero dimmed attribute on any of these five buttons means the panel still holds that
    // operation back.
    for (int control : {FWUD_READFW, FWUD_ARM, FWUD_CONNECT, FWUD_READEEPROM, FWUD_SAVEEEPROM}) {
        if (loader_test::Attr(panelFwud, control, ATTR_DIMMED) != 0)
            return false;
    }
    return true;
}

std::vector<std::string> SampleFirmware() {
    return mirx_sample::FirmwareRecords();
}

std::vector<std::string> ManyRecords(int dataRecords) {
    // Each data record carries 16 bytes, and the record count is the caller's choice.
    return mirx_sample::ImageRecords("MIRX-FW-LONG", 0x1000, dataRecords, 16);
}

}  // namespace update_test
