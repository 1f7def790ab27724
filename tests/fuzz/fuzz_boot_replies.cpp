// Any replies of the sensor's boot loader during a download, over a real pseudo-terminal: bytes
// before its banner and a reply of any length to every line, each in pieces of any size, zero
// bytes among them. The loader reads them in its own 512-byte reads, shows every byte but the
// zeros in the status box, and finds "Error" wherever it lies, across reads and pieces: a
// download with "Error" anywhere in the replies fails, one without it ends with the boot
// loader's "Application started from address" as successful.
//
// The download ends on that text, so no answer wait or silence is waited out; the flow-control
// characters are the line's, not replies; the replies never hold the success text before the
// end, nor the loader's own texts, so that the ending shown is the loader's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loader/state.h"
#include "tests/fuzz/loader_line.h"
#include "tests/fuzz/target_support.h"

namespace {

using mirx_fuzz::Check;

constexpr std::size_t kMaxLines = 12;
constexpr std::size_t kMaxReply = 1500;  // longer than the loader's reads of 512
constexpr std::string_view kError = "Error";
constexpr std::string_view kForbidden[] = {mirx_fuzz::kStarted, "Firmeware"};

std::string dir;

// Bytes cut into pieces of the lengths the input gives.
std::vector<std::string> Pieces(mirx_fuzz::Input& in, const std::string& bytes) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < bytes.size();) {
        // Once the input is used up, the rest in one piece.
        const std::size_t n = in.empty()
                                  ? bytes.size() - at
                                  : 1 + (static_cast<std::size_t>(in.Byte()) << 2 | in.Byte() % 4);
        pieces.push_back(bytes.substr(at, n));
        at += n;
    }
    return pieces;
}

// No text of kForbidden in bytes as the loader sees them (without zeros): the first letter of
// each is made lower case.
void Defuse(std::string& bytes) {
    for (bool again = true; again;) {
        again = false;
        std::string seen;
        std::vector<std::size_t> where;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != '\0') {
                seen += bytes[i];
                where.push_back(i);
            }
        }
        for (std::string_view text : kForbidden) {
            const std::size_t at = seen.find(text);
            if (at != std::string::npos) {
                bytes[where[at]] = static_cast<char>(bytes[where[at]] | 0x20);
                again = true;
            }
        }
    }
}

std::string WithoutFlowControl(std::string bytes) {
    std::erase_if(bytes, [](char c) { return c == 0x11 || c == 0x13; });
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    dir = mirx_fuzz::StartLoaderOnLine(argc, argv, "boot-replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirx_fuzz::Input in(data, size);
    mirx_fuzz::Download d;
    const std::size_t lines = 1 + in.Byte() % kMaxLines;
    for (std::size_t k = 0; k < lines; ++k) {
        const std::string line = "S10" + std::to_string(k) + "00000000FF";
        d.file += line + "\r\n";
        d.lines.push_back(line);
    }
    // The replies as one stream, so that a text is defused across their ends too.
    std::vector<std::size_t> lengths;
    std::string stream;
    for (std::size_t k = 0; k <= lines && !in.empty(); ++k) {
        const std::size_t n = in.Word() % (kMaxReply + 1);
        std::string reply = WithoutFlowControl(in.Bytes(n));
        if (reply.empty() && k > 0)
            reply = ".";  // a line without a reply is the silence the tests wait out
        lengths.push_back(reply.size());
        stream += reply;
    }
    while (lengths.size() <= lines) {
        lengths.push_back(1);
        stream += '.';
    }
    Defuse(stream);
    std::size_t at = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const std::vector<std::string> pieces = Pieces(in, stream.substr(at, lengths[k]));
        at += lengths[k];
        if (k == 0)
            d.beforeBanner = pieces;
        else
            d.replies.push_back(pieces);
    }

    const mirx_fuzz::Downloaded got = mirx_fuzz::RunDownload(dir, d);

    // The restart, then the lines as they are, each whole before its reply.
    Check(got.restart.size() == 36 && got.restart[3] == static_cast<char>(0xBB));
    std::string lineBytes;
    for (std::size_t k = 0; k < got.received.size(); ++k) {
        Check(got.received[k] == d.lines[k].substr(0, got.received[k].size()));
        lineBytes += d.lines[k];
    }
    Check(lineBytes.compare(0, got.sent.size(), got.sent) == 0);
    Check(!got.bootLoaderModeAfter);

    const std::string seen = mirx_fuzz::WithoutZeros(got.written);
    const std::size_t error = seen.find(kError);
    std::string shown = got.status;
    auto cut = [&shown](std::string_view end) {
        if (shown.size() < end.size() ||
            shown.compare(shown.size() - end.size(), end.size(), end) != 0) {
            return false;
        }
        shown.resize(shown.size() - end.size());
        return true;
    };
    if (error == std::string::npos) {
        // Every byte but the zeros is shown, then the success.
        Check(cut(mirx_fuzz::kDownloadSuccess));
        Check(shown == seen);
        Check(updateGo == 1);
        Check(got.received.size() == d.lines.size());
    } else {
        // Shown up to the reply that held the error at least; the success first when the
        // boot loader's success came in the same read.
        Check(cut(mirx_fuzz::kDownloadFailed));
        if (cut(mirx_fuzz::kDownloadSuccess))
            Check(shown.find(mirx_fuzz::kStarted) != std::string::npos);
        Check(seen.compare(0, shown.size(), shown) == 0);
        Check(shown.size() >= error + kError.size());
        Check(updateGo == 0);
    }
    return 0;
}
