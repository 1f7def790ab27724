// The boot loader's texts found in replies that come in pieces: at every cut, however long the
// replies run, and a text once seen stays seen.
#include <gtest/gtest.h>

#include <string>

#include "loader/link/bootloader.h"

namespace {

// The banner keeps its blank before "Waiting": the BannerWithoutItsBlank case drops it, and
// AlmostTexts drops the first carriage return, and both expect the banner unseen.
const std::string kBanner = "\r\n\r\n Waiting for application S-Record.";
const std::string kStarted = "Application started from address";
const std::string kError = "Error";

// Defaulted equality lets ASSERT_EQ compare all three flags at once and print one mismatch per cut
// pair.
struct Seen {
    bool banner, started, error;
    bool operator==(const Seen&) const = default;
};

Seen Of(const BootTextWatch& w) {
    return {w.Banner(), w.Started(), w.Error()};
}

// Feeds text cut at the given positions.
Seen FeedCut(const std::string& text, std::size_t cut1, std::size_t cut2) {
    // Either cut may equal its neighbour, so any of the three Feed calls can get zero bytes; for a
    // 10-byte text, cuts 0 and 10 feed 0, 10 and 0 bytes.
    BootTextWatch w;
    w.Clear();
    w.Feed(text.data(), cut1);
    w.Feed(text.data() + cut1, cut2 - cut1);
    w.Feed(text.data() + cut2, text.size() - cut2);
    return Of(w);
}

struct WatchCase {
    const char* name;
    std::string text;
    Seen seen;
};

// clang-format off
const WatchCase kWatchCases[] = {
    {"Banner",         "noise" + kBanner + "\r\n",                 {true,  false, false}},
    {"Started",        ".....\r\n" + kStarted + " 0x1000\r\n",     {false, true,  false}},
    {"Error",          "..\r\nError: checksum\r\n",                {false, false, true}},
    {"StartedAndError", kStarted + " 0x1000\r\nError: x\r\n",      {false, true,  true}},
    {"AllThree",       kBanner + "\r\n..." + kStarted + kError,    {true,  true,  true}},
    {"AlmostTexts",    kBanner.substr(1) + kStarted.substr(0, 31) + "Erro", {false, false, false}},
    {"BannerWithoutItsBlank", "\r\n\r\nWaiting for application S-Record.", {false, false, false}},
};
// clang-format on

void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.name;
}

class Watch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Watch, FindsTheTextsWhereverTheRepliesAreCut) {
    const WatchCase& c = GetParam();
    // Every pair with cut1 <= cut2 is tried: a text of n bytes gives (n+1)(n+2)/2 splits, 66 for
    // 10 bytes, and ASSERT_EQ stops at the first failing split.
    for (std::size_t cut1 = 0; cut1 <= c.text.size(); ++cut1) {
        for (std::size_t cut2 = cut1; cut2 <= c.text.size(); ++cut2)
            ASSERT_EQ(FeedCut(c.text, cut1, cut2), c.seen) << "cut at " << cut1 << ", " << cut2;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, Watch, ::testing::ValuesIn(kWatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WatchLong, TextsAfterManyKilobytesAreFoundOneByteAtATime) {
    BootTextWatch w;
    w.Clear();
    const std::string dots(50000, '.');
    // One byte per Feed over 50000 bytes checks that a long run of replies with no text sets no
    // flag.
    for (char c : dots)
        w.Feed(&c, 1);
    EXPECT_EQ(Of(w), (Seen{false, false, false}));
    const std::string tail = "\r\n" + kStarted + " 0x1000\r\n";
    for (char c : tail)
        w.Feed(&c, 1);
    EXPECT_EQ(Of(w), (Seen{false, true, false}));
    // Further bytes after the started text must not clear its flag.
    for (int i = 0; i < 10000; ++i)
        w.Feed(".", 1);
    EXPECT_TRUE(w.Started()) << "stays seen";
}

TEST(WatchLong, PiecesLargerThanAChunkAreSearchedWhole) {
    BootTextWatch w;
    w.Clear();
    // The error text straddles the chunk boundary inside one large piece.
    std::string text(kReplyChunkBytes - 2, '.');
    // The error text begins two bytes before kReplyChunkBytes, so "Er" and "ror" fall on either
    // side of the chunk boundary within a single Feed call.
    text += kError + std::string(3 * kReplyChunkBytes, '.');
    w.Feed(text.data(), text.size());
    EXPECT_EQ(Of(w), (Seen{false, false, true}));
}

TEST(WatchLong, ClearForgetsTextsAndTheTail) {
    BootTextWatch w;
    w.Clear();
    w.Feed(kError.data(), kError.size());
    // Only the first 10 bytes of the started text go in before Clear; feeding the rest afterwards
    // must not complete it, so Clear drops the kept tail as well as the flags.
    w.Feed(kStarted.data(), 10);
    w.Clear();
    EXPECT_EQ(Of(w), (Seen{false, false, false}));
    const std::string rest = kStarted.substr(10);
    w.Feed(rest.data(), rest.size());
    EXPECT_FALSE(w.Started()) << "the piece before the clear is gone";
}

}  // namespace
