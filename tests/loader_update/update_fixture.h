// The firmware update run from the firmware-update panel's buttons against the stand-in sensor
// with line pacing, with a sample package of its own in the program directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sensor/sensor.h"
#include "tests/loader_support/loader_fixture.h"

namespace update_test {

// The loader's texts, as the user reads them in the status box.
inline const std::string kFirmware = "\nDownload of new firmware.";
inline const std::string kProgramMemory = "\nDownload of program memory.";
inline const std::string kBanner = "\r\n\r\n Waiting for application S-Record.\r\n";
inline const std::string kSuccess = " \n\nFirmeware Update successful! \n";
inline const std::string kFailed = " \n\nFirmeware Update failed! \n";
inline const std::string kNoAnswer = " \nFIRMWARE UPDATE FAILED!\nNO ANSWER RECEIVED\n";
inline const std::string kBannerAborted = "\nFirmeware Update aborted!\n";
inline const std::string kLineAborted = " \nFirmeware Update aborted! \n";
inline const std::string kNoPackage = " \nATTENTION! \nNo Firmware file was specified. \n";

class UpdateFixture : public loader_test::LoaderFixture {
  protected:
    // Starts the sensor with these faults and the program; firmwareLine is then the line the
    // start-up's connect showed for the sensor's firmware text. onBootRecord is called from the
    // sensor's thread for every S-record its boot loader takes.
    void Start(mirx::sensor::Faults faults = {},
               std::function<void(const mirx::sensor::BootRecord&)> onBootRecord = {});

    // Writes the sample package (firmware lines replaced when given) and loads it with the
    // panel's package button. before, framesBefore and the popups shown start from there.
    void LoadPackage(int progMemFirst, int createBackup,
                     const std::vector<std::string>& firmwareLines = {});
    std::string PackageFile(const std::string& name) const;

    void Arm();     // a click on the arm button; returns when the update has ended
    void Disarm();  // a click on the disarm button

    // The boot loader's replies, joined as the status box shows them (zero bytes dropped).
    std::string Replies() const;
    // The same of the first count records.
    std::string RepliesBefore(std::size_t count) const;
    // The commands of the frames the sensor received since the package was loaded.
    std::vector<int> NewCommands() const;
    std::vector<mirx::sensor::ReceivedFrame> NewFrames() const;
    // True when every operation button is free.
    static bool ButtonsFree();

    std::string firmwareLine;
    std::string before;
    std::size_t framesBefore = 0;
};

// The sample firmware file's lines, and a file of many records.
std::vector<std::string> SampleFirmware();
std::vector<std::string> ManyRecords(int dataRecords);

}  // namespace update_test
