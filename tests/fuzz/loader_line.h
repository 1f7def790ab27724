// The firmware loader in-process, its COM 1 on a pseudo-terminal whose far end a target plays:
// the sensor's answers and the boot loader's replies are written there by a thread of the
// target's own while the loader's exchange runs in this one, as it does in the program.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirx_fuzz {

void Check(bool ok);

// Starts the loader with its panels (offscreen) in a program directory of this run's own, then
// maps COM 1 to a pseudo-terminal and opens it as the loader does. Returns the directory.
std::string StartLoaderOnLine(int* argc, char*** argv, const char* tag);

// The far end of the line.
// count bytes the loader sent; fewer only once Stopping().
std::string ReadFromLoader(std::size_t count);
// Whatever the loader sent and was not read yet, without waiting.
std::string ReadWaiting();
// bytes in one write, so that the loader finds them in its queue all at once.
void WriteToLoader(std::string_view bytes);
// Bytes that came from the far end and wait in the terminal, not yet read by the loader's port.
int TerminalHolds();
// Whether the loader's port is in its boot-loader configuration (XON/XOFF on).
bool BootLoaderMode();

// A thread playing the far end for one call of the loader; joined by the destructor.
class FarEnd {
  public:
    explicit FarEnd(std::function<void()> play);
    ~FarEnd();
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;
};
// Asked for when the loader's call returned: ReadFromLoader gives up.
bool Stopping();

// Waits, really, until condition() holds; traps when it never does.
void WaitUntil(const std::function<bool()>& condition);

// Runs on every pass of event processing in the loader's thread while it waits, from the start.
void OnEvents(std::function<void()> callback);

// The status box of the firmware-update panel.
std::string Status();
void ClearStatus();

// Bytes with every zero byte left out: the loader's reads end at one and take it.
std::string WithoutZeros(std::string_view bytes);

// The boot loader's texts and the download's endings, as the loader shows them.
inline constexpr std::string_view kBanner = "\r\n\r\n Waiting for application S-Record.";
inline constexpr std::string_view kStarted = "Application started from address";
inline constexpr std::string_view kFinalReply = "\r\nApplication started from address 0x0000\r\n";
inline constexpr std::string_view kDownloadSuccess = " \n\nFirmeware Update successful! \n";
inline constexpr std::string_view kDownloadFailed = " \n\nFirmeware Update failed! \n";
inline constexpr std::string_view kDownloadAborted = " \nFirmeware Update aborted! \n";

// One download of the firmware file through a boot loader that answers every line it takes:
// before its banner it says beforeBanner; it answers line k with replies[k] (a reply in pieces,
// each one write), the last line's reply followed by kFinalReply.
struct Download {
    std::string file;                // the S-record file's bytes
    std::vector<std::string> lines;  // what the loader must send of it, line by line
    std::vector<std::string> beforeBanner;
    std::vector<std::vector<std::string>> replies;
};

struct Downloaded {
    std::string restart;                // the frame that came before the boot loader's turn
    std::vector<std::string> received;  // per line, what came (whole, or what came of it)
    std::string sent;                   // everything that came after the restart frame
    std::string written;                // everything the boot loader wrote
    std::string status;
    bool bootLoaderModeAfter = false;
};

// Runs DownloadSRecordFile(1) on the file in the program directory. The closing pause ends once
// the download's ending is shown.
Downloaded RunDownload(const std::string& dir, const Download& d);

}  // namespace mirx_fuzz
