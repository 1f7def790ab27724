#include "loader/link/bootloader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "loader/link/com232.h"
#include "loader/link/waits.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"

namespace {

// The boot loader's texts, as exact substrings of its replies.
constexpr std::string_view kBannerText = "\r\n\r\n Waiting for application S-Record.";
constexpr std::string_view kStartedText = "Application started from address";
constexpr std::string_view kErrorText = "Error";
static_assert(BootTextWatch::kTailBytes + 1 ==
              std::max({kBannerText.size(), kStartedText.size(), kErrorText.size()}));

constexpr double kLineSentLimit = 3.0;
// A reply byte, or a port error, after a line.
constexpr InQWait kReplyWait = {1, 3.0, false, true};

// The output-queue wait sleeps about the line time of what is left, at most this long.
constexpr double kLookSeconds = 0.002;
constexpr double kMinOutQSleep = 0.0002;
constexpr double kBootLoaderBytesPerSecond = kBootLoaderBaudRate / 10.0;  // 10 bits a byte

// Until the output queue is empty; false when it is not empty after the limit.
bool WaitForOutQEmpty() {
    const double t0 = Timer();
    for (int n = GetOutQLen(comPort); n > 0; n = GetOutQLen(comPort)) {
        if (Timer() - t0 > kLineSentLimit)
            return false;
        Delay(std::clamp(n / kBootLoaderBytesPerSecond, kMinOutQSleep, kLookSeconds));
    }
    return true;
}

}  // namespace

void BootTextWatch::Clear() {
    tailLen_ = 0;
    banner_ = started_ = error_ = false;
}

void BootTextWatch::Feed(const char* bytes, std::size_t n) {
    // The kept tail and a chunk at a time, so a text cut by a chunk boundary is whole here.
    char window[kTailBytes + kReplyChunkBytes];
    while (n > 0) {
        const std::size_t take = std::min<std::size_t>(n, kReplyChunkBytes);
        std::memcpy(window, tail_, tailLen_);
        std::memcpy(window + tailLen_, bytes, take);
        const std::string_view seen(window, tailLen_ + take);
        banner_ = banner_ || seen.find(kBannerText) != std::string_view::npos;
        started_ = started_ || seen.find(kStartedText) != std::string_view::npos;
        error_ = error_ || seen.find(kErrorText) != std::string_view::npos;
        tailLen_ = std::min(seen.size(), kTailBytes);
        std::memmove(tail_, seen.data() + seen.size() - tailLen_, tailLen_);
        bytes += take;
        n -= take;
    }
}

int BootLoaderRepliesQueued() {
    return GetInQLen(comPort);
}

void ReadBootLoaderReplies(BootTextWatch& watch) {
    for (int n = GetInQLen(comPort); n > 0;) {
        char chunk[kReplyChunkBytes + 1];
        const int got = ComRdTerm(comPort, chunk, std::min(n, kReplyChunkBytes), 0);
        if (got < 0)
            return;
        chunk[got] = '\0';
        if (got > 0) {
            AppendStatus(chunk);
            watch.Feed(chunk, static_cast<std::size_t>(got));
        }
        const int left = GetInQLen(comPort);
        if (got == 0 && left >= n)
            return;  // nothing was taken: the next pass tries again
        n = left;
    }
}

bool SendBootLoaderLine(const char* line, int n) {
    // Line ends would be records of their own to the boot loader.
    ComWrt(comPort, line, n);
    return WaitForOutQEmpty();
}

int WaitForBootLoaderReply() {
    return WaitForInQ(kReplyWait);
}
