// Any bytes as the S-record file of a download, through the loader's own line path over a real
// pseudo-terminal: a file with a line of more than 1000 characters, or with a CR left in a line
// once its line end is removed, is refused before anything is sent, naming the line; from any
// other file each line goes out whole, in order, with no CR or LF in it, one line per reply of
// the boot loader.
//
// The boot loader answers every line it takes with a dot and the last with its success text, so
// the download ends without a wait waited out; lines that read as empty (which the boot loader
// cannot answer, as they send nothing) are left out of the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "loader/state.h"
#include "tests/fuzz/loader_line.h"
#include "tests/fuzz/target_support.h"

namespace {

using mirx_fuzz::Check;

constexpr std::size_t kLineMax = 1000;
constexpr const char* kLineTooLong =
    " \nATTENTION! \nLine %d of S-Record file \"%s\" is longer than %d characters! \nFirmeware "
    "Update aborted! \n";
constexpr const char* kLineHoldsCR =
    " \nATTENTION! \nLine %d of S-Record file \"%s\" holds a CR character! \nFirmeware Update "
    "aborted! \n";

std::string dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    dir = mirx_fuzz::StartLoaderOnLine(argc, argv, "srecord-lines");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    mirx_fuzz::Download d;
    // A line ends at LF; a CR right before it goes with the line end.
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t lf = input.find('\n', at);
        const bool ended = lf != std::string::npos;
        const std::string piece = input.substr(at, ended ? lf - at : std::string::npos);
        at = ended ? lf + 1 : input.size();
        std::string line = piece;
        if (ended && !line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        d.file += piece + (ended ? "\n" : "");
        d.lines.push_back(line);
    }
    if (d.lines.empty()) {
        d.file = "S9030000FC\n";
        d.lines.push_back("S9030000FC");
    }
    for (std::size_t k = 0; k < d.lines.size(); ++k)
        d.replies.push_back({"."});

    const mirx_fuzz::Downloaded got = mirx_fuzz::RunDownload(dir, d);

    // The first line the boot loader could not take as it is: longer than the limit, or with a CR
    // that its line end left in it.
    std::size_t refused = 0;
    auto takes = [](const std::string& line) {
        return line.size() <= kLineMax && line.find('\r') == std::string::npos;
    };
    while (refused < d.lines.size() && takes(d.lines[refused]))
        ++refused;
    if (refused < d.lines.size()) {
        char text[4096];
        const int number = static_cast<int>(refused + 1);
        if (d.lines[refused].size() > kLineMax) {
            std::snprintf(text, sizeof text, kLineTooLong, number, sRecordPath,
                          static_cast<int>(kLineMax));
        } else {
            std::snprintf(text, sizeof text, kLineHoldsCR, number, sRecordPath);
        }
        Check(got.status == text);
        Check(got.restart.empty() && got.sent.empty());
        Check(updateGo == 0);
        return 0;
    }
    Check(got.restart.size() == 36 && got.restart[3] == static_cast<char>(0xBB));
    Check(got.received.size() == d.lines.size());
    std::string all;
    for (std::size_t k = 0; k < d.lines.size(); ++k) {
        Check(got.received[k] == d.lines[k]);
        all += d.lines[k];
    }
    Check(got.sent == all);
    // Line ends would be records of their own to the boot loader.
    Check(got.sent.find_first_of("\r\n") == std::string::npos);
    Check(got.status ==
          mirx_fuzz::WithoutZeros(got.written) + std::string(mirx_fuzz::kDownloadSuccess));
    Check(updateGo == 1);
    Check(!got.bootLoaderModeAfter);
    return 0;
}
