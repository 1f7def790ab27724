// The one request-and-wait every sender goes through, against a raw peer on a pseudo-terminal
// that plays the sensor byte by byte.
#include "scope/link/exchange.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/link/queries.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"
#include "tests/support/pty_peer.h"

namespace {

using scope_test::WaitUntil;

constexpr int kPeerPort = 8;
constexpr double kLimit = 10.0;

std::string AnswerFrame(uint16_t type, uint16_t word2, uint16_t base) {
    unsigned char f[kFrameBytes];
    for (int i = 0; i < kFrameWords; ++i)
        PutFrameWord(f, i, static_cast<uint16_t>(base + i));
    PutFrameWord(f, 0, kSyncFromSensor);
    PutFrameWord(f, 1, type);
    PutFrameWord(f, 2, word2);
    return std::string(reinterpret_cast<const char*>(f), kFrameBytes);
}

uint16_t Word(const std::string& bytes, int word) {
    return FrameWord(reinterpret_cast<const unsigned char*>(bytes.data()), word);
}

class FrameExchange : public scope_test::ScopeFixture {
  protected:
    // The program's line, moved from the sensor to a raw peer.
    void SetUp() override {
        ScopeFixture::SetUp();
        StartWith({});
        ASSERT_TRUE(peer.ok());
        setenv("MIRX_COM8", peer.SlavePath().c_str(), 1);
        CloseCom(comPort);
        comPort = kPeerPort;
        ASSERT_EQ(InitRS232(kPeerPort, 1), 0);
    }

    // The request as the peer received it.
    std::string Request() { return peer.Read(kFrameBytes, kLimit); }

    mirx_test::PtyPeer peer;
};

struct Row {
    const char* name;
    const Exchange* exchange;
};
// clang-format off
constexpr Row kRows[] = {
    {"SEND RAM", &kSendRAM},           {"GET RAM", &kGetRAM},
    {"SEND EEPROM", &kSendEEPROM},     {"GET EEPROM", &kGetEEPROM},
    {"echo", &kEchoCheck},             {"teach", &kTeach},
    {"firmware text", &kFirmwareText}, {"measurement", &kMeasurement},
    {"RUN measurement", &kRunMeasurement}, {"data block", &kDataBlock},
    {"hardware info", &kHardwareInfo}, {"reset analog", &kResetAnalog},
    {"store auto threshold", &kStoreAutoThd}, {"X-flash clear", &kXFlashClear},
    {"X-flash write", &kXFlashWrite},  {"baud change", &kBaudChange},
};
// clang-format on

TEST_F(FrameExchange, EveryRowWritesItsFrameAndClearsOnlyAFrameAnswer) {
    uint16_t payload[kPayloadWords];
    for (int i = 0; i < kPayloadWords; ++i)
        payload[i] = static_cast<uint16_t>(0x0A00 + i);
    frameSync = 0x1234;  // only the data-block request takes its word 0 from here
    for (const Row& row : kRows) {
        const Exchange& x = *row.exchange;
        rxResult = ANSWER_SHORT;
        ASSERT_EQ(SendFrame(x, 0x0102, payload), kFrameBytes) << row.name;
        const std::string request = Request();
        ASSERT_EQ(request.size(), static_cast<size_t>(kFrameBytes)) << row.name;
        EXPECT_EQ(Word(request, 0), x.frameSyncWord ? 0x1234 : kSyncFromPC) << row.name;
        EXPECT_EQ(Word(request, 1), x.command) << row.name;
        EXPECT_EQ(Word(request, 2), 0x0102) << row.name;
        for (int i = 0; i < kPayloadWords; ++i)
            EXPECT_EQ(Word(request, 3 + i), payload[i]) << row.name << " payload word " << i;
        EXPECT_EQ(txCommand, x.command) << row.name;
        // A raw answer leaves the last frame's kind alone: no frame is decoded meanwhile.
        EXPECT_EQ(rxResult, x.kind == kRawAnswer ? ANSWER_SHORT : ANSWER_NONE) << row.name;
        if (x.detach)
            AttachRxCallback();
    }
    frameSync = kSyncFromPC;
}

TEST_F(FrameExchange, StaleBytesAreFlushedBeforeTheRequest) {
    // Part of a frame that came too late for an earlier request lies in the input queue.
    ASSERT_TRUE(peer.Write(AnswerFrame(2, 1, 0x0300).substr(0, kFrameBytes - 1)));
    ASSERT_TRUE(WaitUntil([] { return GetInQLen(kPeerPort) == kFrameBytes - 1; }, kLimit));

    for (const Exchange* x : {&kGetRAM, &kSendRAM, &kEchoCheck}) {
        ASSERT_EQ(SendFrame(*x, 1, PP), kFrameBytes);
        ASSERT_EQ(Request().size(), static_cast<size_t>(kFrameBytes));
        ASSERT_TRUE(peer.Write(AnswerFrame(x->command, 1, 0x0500)));
        const AnswerWait w = AwaitAnswer(*x);
        ASSERT_TRUE(w.answered) << x->command;
        EXPECT_FALSE(w.ranOut) << x->command;
        // Taken whole from the new frame, not shifted by the stale bytes.
        for (int i = 0; i < kPayloadWords; ++i)
            EXPECT_EQ(PP[i], 0x0500 + 3 + i) << x->command << " PP word " << i;
        ASSERT_TRUE(peer.Write(AnswerFrame(2, 1, 0x0300).substr(0, kFrameBytes - 1)));
        ASSERT_TRUE(WaitUntil([] { return GetInQLen(kPeerPort) == kFrameBytes - 1; }, kLimit));
    }
}

// Answers decoded during a GET of set 0 that are not set 0's: each leaves the wait going on to
// set 0's own answer.
struct NotTheSet {
    const char* name;
    const Exchange* exchange;
    uint16_t type;  // of the answer that comes first
    uint16_t word2;
    int kind;  // as the receive callback decodes it
};
// clang-format off
constexpr NotTheSet kNotTheSet[] = {
    {"GET RAM, a late answer for set 1",     &kGetRAM,    CMD_GET_RAM,             1, ANSWER_DATA},
    {"GET RAM, a measurement answer",        &kGetRAM,    ANSWER_TYPE_MEASUREMENT, 0, ANSWER_MEASUREMENT},
    {"GET EEPROM, a late answer for set 1",  &kGetEEPROM, CMD_GET_EEPROM,          1, ANSWER_DATA},
    {"GET EEPROM, a measurement answer",     &kGetEEPROM, ANSWER_TYPE_MEASUREMENT, 0, ANSWER_MEASUREMENT},
};
// clang-format on

TEST_F(FrameExchange, AnAnswerThatIsNotTheSetsDoesNotEndTheWait) {
    for (const NotTheSet& row : kNotTheSet) {
        const Exchange& x = *row.exchange;
        ASSERT_EQ(SendFrame(x, 0, PP), kFrameBytes) << row.name;
        ASSERT_EQ(Request().size(), static_cast<size_t>(kFrameBytes)) << row.name;
        // The other answer is decoded first.
        rxReady = 0;
        ASSERT_TRUE(peer.Write(AnswerFrame(row.type, row.word2, 0x0100))) << row.name;
        ASSERT_TRUE(WaitUntil([] { return rxReady == 1; }, kLimit)) << row.name;
        ASSERT_EQ(rxResult, row.kind) << row.name;
        ASSERT_TRUE(peer.Write(AnswerFrame(x.command, 0, 0x0200))) << row.name;

        const AnswerWait w = AwaitAnswer(x, 0);
        ASSERT_TRUE(w.answered) << row.name;
        EXPECT_EQ(rxResult, ANSWER_DATA) << row.name;
        EXPECT_EQ(FrameWord(rxBuf, 1), x.command) << row.name;
        EXPECT_EQ(FrameWord(rxBuf, 2), 0) << row.name;
        EXPECT_EQ(PP[0], 0x0200 + 3) << row.name;
    }
}

TEST_F(FrameExchange, WithoutASetTheFirstDataAnswerEndsTheWait) {
    ASSERT_EQ(SendFrame(kSendRAM, 0, PP), kFrameBytes);
    ASSERT_EQ(Request().size(), static_cast<size_t>(kFrameBytes));
    ASSERT_TRUE(peer.Write(AnswerFrame(CMD_SEND_RAM, 1, 0x0100)));
    const AnswerWait w = AwaitAnswer(kSendRAM);
    ASSERT_TRUE(w.answered);
    EXPECT_EQ(FrameWord(rxBuf, 2), 1);
}

TEST_F(FrameExchange, AnAnswerOfAnotherKindRunsIntoTheLimit) {
    ASSERT_EQ(SendFrame(kMeasurement, 0, PP), kFrameBytes);
    ASSERT_EQ(Request().size(), static_cast<size_t>(kFrameBytes));
    ASSERT_TRUE(peer.Write(AnswerFrame(CMD_GET_RAM, 0, 0x0100)));
    const double t0 = Timer();
    const AnswerWait w = AwaitAnswer(kMeasurement);
    EXPECT_FALSE(w.answered);
    EXPECT_TRUE(w.ranOut);
    EXPECT_GE(Timer() - t0, kMeasurement.limit);
    EXPECT_EQ(rxResult, ANSWER_DATA);  // decoded, but not what was awaited

    // The same answer ends a wait for any kind at once.
    ASSERT_EQ(SendFrame(kHardwareInfo, 0, PP), kFrameBytes);
    ASSERT_EQ(Request().size(), static_cast<size_t>(kFrameBytes));
    ASSERT_TRUE(peer.Write(AnswerFrame(CMD_GET_RAM, 0, 0x0100)));
    const AnswerWait any = AwaitAnswer(kHardwareInfo);
    EXPECT_TRUE(any.answered);
    EXPECT_EQ(rxResult, ANSWER_DATA);
}

TEST_F(FrameExchange, ARawAnswerIsReadWholeAndTheCallbackComesBack) {
    rxReady = 0;
    ASSERT_EQ(SendFrame(kFirmwareText, 0, PP), kFrameBytes);
    ASSERT_EQ(Request().size(), static_cast<size_t>(kFrameBytes));
    // 100 bytes, which a receive callback would have taken apart as frames.
    const std::string text = "MIRX-" + std::string(95, 'x');
    ASSERT_TRUE(peer.Write(text));
    const AnswerWait w = AwaitAnswer(kFirmwareText);
    ASSERT_TRUE(w.answered);
    EXPECT_GE(w.queued, kFirmwareTextLen);
    EXPECT_EQ(w.read, w.queued);
    EXPECT_EQ(std::memcmp(rxBuf, text.data(), w.read), 0);
    EXPECT_EQ(rxReady, 0);

    // The callback is on the port again: a frame is decoded.
    ASSERT_TRUE(peer.Write(AnswerFrame(CMD_ECHO, 0, 0x0100)));
    EXPECT_TRUE(WaitUntil([] { return rxReady == 1; }, kLimit));
}

// A firmware text that comes byte by byte at the line's rate, as from a real sensor: the receive
// callback would take its first 36 bytes for a frame, were it on the port meanwhile.
TEST_F(FrameExchange, AFirmwareTextPacedAtTheLineRateIsReadWholeAndNoFrameIsDecoded) {
    std::string text = "MIRX-75  Edge-Sensor  Firmware V3.24  Model 20650  4096 Pixel";
    text.resize(kFirmwareTextLen, ' ');
    const auto byteTime = std::chrono::microseconds(10 * 1000000 / BaudIndexTable(1));
    bool requested = false;
    std::thread sensorSide([&] {
        requested = Request().size() == static_cast<size_t>(kFrameBytes);
        if (!requested)
            return;
        for (char c : text) {
            std::this_thread::sleep_for(byteTime);
            if (!peer.Write(std::string_view(&c, 1)))
                return;
        }
    });
    rxReady = 0;
    rxResult = ANSWER_NONE;
    const int n = GetVERSIONInfo();
    sensorSide.join();
    ASSERT_TRUE(requested);
    EXPECT_EQ(n, kFirmwareTextLen);
    EXPECT_EQ(std::string(firmwareInfo), text);
    EXPECT_EQ(rxReady, 0);
    EXPECT_EQ(rxResult, ANSWER_NONE);
}

// The data blocks against the stand-in sensor, which paces its line at 10 bits a byte.
class SensorExchange : public scope_test::ScopeFixture {};

TEST_F(SensorExchange, ADataBlockAt9600BaudIsRead) {
    StartWith({});
    ASSERT_TRUE(started);
    auto profile = sensor->GetProfile();
    profile.baud_index = 0;
    sensor->SetProfile(profile);
    sensor->PowerCycle();
    ASSERT_EQ(sensor->Baud(), 9600);
    CloseCom(comPort);
    ASSERT_EQ(InitRS232(comPort, 0), 0);
    mirx::sensor::Curve curve{};
    for (int i = 0; i < kVideoPoints; ++i)
        curve[static_cast<size_t>(i)] = static_cast<uint16_t>(0x0300 + 7 * i);
    sensor->SetCurve(mirx::sensor::kVideoLimitCurve, curve);

    DetachRxCallback();
    const int stored = ReadData64(0, mirx::sensor::kVideoLimitCurve);
    AttachRxCallback();
    ASSERT_EQ(stored, 1);
    for (int i = 0; i < kData64Points; ++i)
        EXPECT_EQ(eeVideoLimit[i], curve[static_cast<size_t>(i)]) << "point " << i;
}

}  // namespace
