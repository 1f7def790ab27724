// Any answers from the sensor to the loader's five exchanges, over a real pseudo-terminal: the
// firmware text, the restart, the page-prepare and block-write acknowledgements and the block
// read, one exchange after another, or the 512 block reads of a whole EEPROM backup. Each answer
// is built from the input for the request that came, well-formed, with a byte changed, with
// bytes more, or raw, and the loader must take exactly the answers its rules accept: what it
// shows, its flags, the words it keeps and the backup file it writes (whole, or not at all).
//
// No wait is waited out: an answer is written whole before the loader looks, so a wait for 36
// bytes ends at once; the firmware text's fixed pause ends once the text is in the terminal; a
// wait for an answer that came short, or not at all, ends once nothing more can come.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "loader/app/eeprom_backup.h"
#include "loader/link/exchanges.h"
#include "loader/loader_uir.h"
#include "loader/state.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "tests/fuzz/loader_line.h"
#include "tests/fuzz/target_support.h"

namespace {

using mirx_fuzz::Check;

constexpr std::size_t kFrame = 36;
constexpr double kAckWait = 3.0;    // the waits with events processed
constexpr double kLongPause = 0.5;  // a Delay this long is one of the loader's fixed pauses
constexpr std::size_t kMaxSteps = 48;
constexpr int kBackupBlocks = 16 * 32;

constexpr const char* kNoFirmwareText = "CONNECTION FAILURE \n";
constexpr const char* kRestartRefused = "\nCONNECTION FAILURE \nWaiting for HARDWARE RESET \n";
constexpr const char* kRestartUnanswered = "\nCONNECTION FAILURE \nWaiting for HARDWARE RESET!";
constexpr const char* kTransferFailure =
    " \nFailure! \nError occured while creating EEPROM backup! \nPlease verify sensor power "
    "supply, connection cables and comport settings! \nTry to establish connection again! \nSEE "
    "MANUAL!!!\n";
constexpr const char* kReading = "\nEEPROM data will be read from sensor.\n";
constexpr const char* kBackupDone = " \nSuccess! \nBackup File has been created! \n";
constexpr const char* kBackupFailed = " \nFailure! \nNo Backup File has been created! \n";

enum Kind { kFirmwareText, kRestart, kPrepare, kWrite, kRead, kKinds };

uint16_t WordAt(const std::string& bytes, std::size_t w) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * w]) << 8 |
                                 static_cast<uint8_t>(bytes[2 * w + 1]));
}

void PutWord(std::string& bytes, std::size_t w, uint16_t value) {
    bytes[2 * w] = static_cast<char>(value >> 8);
    bytes[2 * w + 1] = static_cast<char>(value & 0xFF);
}

// How an answer is made from the request it answers.
struct Recipe {
    enum Form { kProper, kChanged, kSurplus, kRaw } form = kProper;
    uint8_t variant = 0;
    std::string body;  // the answer's own bytes: text, data or raw bytes
    std::size_t at = 0;
    uint8_t value = 0;
    std::string extra;
};

Recipe ReadRecipe(mirx_fuzz::Input& in, bool shortAllowed) {
    Recipe r;
    const uint8_t c = in.Byte();
    r.form = static_cast<Recipe::Form>(c & 3);
    r.variant = static_cast<uint8_t>(c >> 2);
    switch (r.form) {
        case Recipe::kProper:
            r.body = in.Bytes(kFrame);
            break;
        case Recipe::kChanged:
            r.body = in.Bytes(kFrame);
            r.at = in.Byte();
            r.value = in.Byte();
            break;
        case Recipe::kSurplus:
            r.body = in.Bytes(kFrame);
            r.extra = in.Bytes(1 + r.variant % 40);
            break;
        case Recipe::kRaw: {
            std::size_t length = in.Byte() % 80;
            if (!shortAllowed)
                length = kFrame + length % 44;
            r.body = in.Bytes(length);
            r.body.resize(length, '\0');
            break;
        }
    }
    return r;
}

// The answer a sensor that honours the request gives, then the recipe's change to it.
std::string MakeAnswer(Kind kind, const std::string& request, const Recipe& r) {
    if (r.form == Recipe::kRaw)
        return r.body;
    std::string a = r.body;
    static constexpr std::size_t kTextLengths[] = {36, 48, 72};
    static constexpr uint16_t kRestartStatus[] = {0x0055, 0x0000, 0x00AA};
    static constexpr uint16_t kReadStatus[] = {0x00AA, 0x0055};
    if (kind == kFirmwareText) {
        a.resize(kTextLengths[r.variant % 3], ' ');
    } else {
        a.resize(kFrame, '\0');
        switch (kind) {
            case kRestart:
                PutWord(a, 0, kRestartStatus[r.variant % 3]);
                PutWord(a, 1, 0x00BB);
                PutWord(a, 2, 0x00AA);
                break;
            case kPrepare:
            case kWrite:
                a[0] = 0;
                a[1] = static_cast<char>(r.variant % 2 ? 0x55 : 0xAA);
                std::copy_n(request.begin() + 2, kind == kPrepare ? 2 : 22, a.begin() + 2);
                break;
            case kRead:
                PutWord(a, 0, kReadStatus[r.variant % 2]);
                PutWord(a, 1, 0x00B8);
                PutWord(a, 2, WordAt(request, 2));
                PutWord(a, 3, WordAt(request, 3));
                break;
            default:
                break;
        }
    }
    if (r.form == Recipe::kChanged)
        a[r.at % a.size()] = static_cast<char>(r.value);
    if (r.form == Recipe::kSurplus)
        a += r.extra;
    return a;
}

// What the far end did for the exchange under way; read by the loader's thread once the answer
// is written.
struct Exchange {
    std::vector<std::string> requests;
    std::vector<std::string> answers;
    std::atomic<int> written{0};  // answers written whole
};
Exchange* current = nullptr;

// The far end answers each request with the next recipe, until the recipes end.
void Answer(Exchange& x, Kind kind, const std::vector<Recipe>& recipes) {
    for (const Recipe& r : recipes) {
        std::string request = mirx_fuzz::ReadFromLoader(kFrame);
        if (request.size() != kFrame)
            return;
        std::string answer = MakeAnswer(kind, request, r);
        x.requests.push_back(std::move(request));
        mirx_fuzz::WriteToLoader(answer);
        x.answers.push_back(std::move(answer));
        ++x.written;
    }
}

std::size_t expectedAnswers = 0;  // of the exchange or sequence under way

// The far end wrote its last answer and it came short (or was none): no more bytes will come,
// so the wait for it may end now as it would after its time.
void OnLoaderEvents() {
    Exchange* x = current;
    if (x == nullptr || x->written.load() != static_cast<int>(expectedAnswers))
        return;
    const std::string& last = x->answers.back();
    if (last.size() < kFrame && GetInQLen(comPort) == static_cast<int>(last.size()))
        AdvanceTimerForTesting(kAckWait);
}

// The firmware text's pause is over once the text is in the terminal.
void OnLoaderDelay(double seconds) {
    if (seconds < kLongPause)
        return;
    Exchange* x = current;
    Check(x != nullptr);
    mirx_fuzz::WaitUntil([x] { return x->written.load() >= 1; });
    const int size = static_cast<int>(x->answers.back().size());
    mirx_fuzz::WaitUntil([size] { return mirx_fuzz::TerminalHolds() >= size; });
    AdvanceTimerForTesting(seconds);
}

bool IsAcceptedAck(const std::string& a, const std::string& request, int words) {
    return a.size() == kFrame && a[0] == 0 &&
           (static_cast<uint8_t>(a[1]) == 0xAA || static_cast<uint8_t>(a[1]) == 0x55) &&
           a.compare(2, 2 * words - 2, request, 2, 2 * words - 2) == 0;
}

bool IsAcceptedRead(const std::string& a) {
    return a.size() == kFrame && (WordAt(a, 0) == 0x00AA || WordAt(a, 0) == 0x0055) &&
           WordAt(a, 1) == 0x00B8;
}

std::string TxFrame() {
    return std::string(reinterpret_cast<const char*>(txBuf), kFrame);
}

void CheckRequest(const std::string& request, uint16_t command) {
    Check(request == TxFrame());
    Check(WordAt(request, 0) == 0x0055 && WordAt(request, 1) == command);
}

// One exchange of the given kind, its request answered by the recipe.
void RunExchange(Kind kind, mirx_fuzz::Input& in) {
    const uint16_t address = in.Word();
    const uint16_t group = in.Byte() % 16;
    const uint16_t offset = in.Byte();
    if (kind == kWrite) {
        for (int k = 0; k < 8; ++k)
            eepromImage[(256 * group + offset + k) % kEEPROMWords] = in.Word();
    }
    // Waits with events processed can be cut short; the restart's cannot, so its answers come
    // whole (the waits without events stay with the tests).
    const std::vector<Recipe> recipes{ReadRecipe(in, kind != kRestart)};
    std::array<uint16_t, 16> before{};
    std::copy_n(rxWords, 16, before.begin());
    // What an earlier exchange left queued belongs to no answer here; the EEPROM sequences flush
    // once before their first frame.
    FlushInQ(comPort);
    mirx_fuzz::ClearStatus();
    transferOk = 0;
    updateGo = 1;

    Exchange x;
    current = &x;
    expectedAnswers = 1;
    uint16_t words[8] = {};
    int read = -1;
    {
        mirx_fuzz::FarEnd far([&] { Answer(x, kind, recipes); });
        switch (kind) {
            case kFirmwareText:
                ReadFirmwareInfo();
                break;
            case kRestart:
                RestartSensor();
                break;
            case kPrepare:
                SendFrame(kPagePrepare, 0, 0, address, 0);
                WaitWriteAck(kPagePrepare);
                break;
            case kWrite:
                SendFrame(kWriteBlock, group, offset, address, 8);
                WaitWriteAck(kWriteBlock);
                break;
            case kRead:
                read = ReadEEPROMBlock(address, words);
                break;
            default:
                break;
        }
    }
    current = nullptr;
    Check(x.written.load() == 1);
    const std::string& request = x.requests[0];
    const std::string& a = x.answers[0];
    const std::string status = mirx_fuzz::Status();
    switch (kind) {
        case kFirmwareText: {
            CheckRequest(request, CMD_FIRMWARE_TEXT);
            for (int i = 0; i < 16; ++i)
                Check(WordAt(request, 2 + i) == before[i]);
            if (a.size() == 36 || a.size() == 48 || a.size() == 72) {
                // The read ends at a zero byte, which it takes; the bytes after it stay.
                const std::size_t text = std::strlen(a.c_str());
                Check(status == a.substr(0, text) + "\n");
                const std::size_t left = text < a.size() ? a.size() - text - 1 : 0;
                Check(GetInQLen(comPort) == static_cast<int>(left));
            } else {
                Check(status == kNoFirmwareText);
                Check(GetInQLen(comPort) == static_cast<int>(a.size()));  // left queued
            }
            break;
        }
        case kRestart: {
            CheckRequest(request, CMD_RESTART);
            for (int i = 0; i < 16; ++i)
                Check(WordAt(request, 2 + i) == (i % 2 ? 0xAAAA : 0x5555));
            const uint16_t w0 = WordAt(a, 0);
            if (a.size() != kFrame) {
                Check(status == kRestartUnanswered && transferOk == 1);
            } else if ((w0 == 0x0055 || w0 == 0x0000 || w0 == 0x00AA) && WordAt(a, 1) == 0x00BB &&
                       WordAt(a, 2) == 0x00AA) {
                Check(status.empty() && transferOk == 1);
            } else {
                Check(status == kRestartRefused && transferOk == 0);
            }
            Check(GetInQLen(comPort) == 0);
            break;
        }
        case kPrepare:
        case kWrite: {
            CheckRequest(request, kind == kPrepare ? CMD_PAGE_PREPARE : CMD_WRITE_BLOCK);
            Check(WordAt(request, 2) == address);
            if (kind == kPrepare) {
                for (int w = 3; w < 18; ++w)
                    Check(WordAt(request, w) == 0);
            } else {
                Check(WordAt(request, 3) == 8);
                for (int k = 0; k < 8; ++k) {
                    const int index = 256 * group + offset + k;
                    if (index < kEEPROMWords)
                        Check(WordAt(request, 4 + k) == eepromImage[index]);
                }
            }
            if (IsAcceptedAck(a, request, kind == kPrepare ? 2 : 12)) {
                Check(status.empty() && transferOk == 1 && updateGo == 1);
            } else {
                Check(status == kTransferFailure && transferOk == 0 && updateGo == 0);
            }
            Check(GetInQLen(comPort) == 0);
            break;
        }
        case kRead: {
            CheckRequest(request, CMD_READ_BLOCK);
            Check(WordAt(request, 2) == address && WordAt(request, 3) == 8);
            if (IsAcceptedRead(a)) {
                Check(read == 1 && status.empty() && updateGo == 1);
                for (int k = 0; k < 8; ++k)
                    Check(words[k] == WordAt(a, 4 + k));
            } else {
                Check(read == 0 && status == kTransferFailure && transferOk == 0 && updateGo == 0);
            }
            Check(GetInQLen(comPort) == 0);
            break;
        }
        default:
            break;
    }
}

std::string backupPath;

// The backup file as words, or empty when it does not exist.
std::vector<long> BackupFileWords() {
    std::ifstream in(backupPath, std::ios::binary);
    std::vector<long> words;
    if (!in)
        return words;
    long w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The 512 block reads of a backup: the input's recipes answer the first blocks, well-formed
// answers with their own data the rest.
void RunBackup(mirx_fuzz::Input& in) {
    std::vector<Recipe> recipes;
    while (!in.empty() && recipes.size() < static_cast<std::size_t>(kBackupBlocks))
        recipes.push_back(ReadRecipe(in, true));
    for (std::size_t k = recipes.size(); k < static_cast<std::size_t>(kBackupBlocks); ++k) {
        Recipe r;
        r.body = std::string(kFrame, static_cast<char>(k * 7));
        recipes.push_back(r);
    }
    unlink(backupPath.c_str());
    std::snprintf(eepromFilePath, sizeof eepromFilePath, "%s", backupPath.c_str());
    mirx_fuzz::ClearStatus();
    transferOk = 0;
    updateGo = 1;

    // The far end stops answering after the first answer the loader must refuse.
    std::size_t answered = 0;
    while (answered < recipes.size()) {
        const uint16_t address = static_cast<uint16_t>(0x1000 + 8 * answered);
        std::string request(kFrame, '\0');
        PutWord(request, 0, 0x0055);
        PutWord(request, 1, 0x00B8);
        PutWord(request, 2, address);
        PutWord(request, 3, 8);
        ++answered;
        if (!IsAcceptedRead(MakeAnswer(kRead, request, recipes[answered - 1])))
            break;
    }
    recipes.resize(answered);

    Exchange x;
    current = &x;
    expectedAnswers = answered;
    {
        mirx_fuzz::FarEnd far([&] { Answer(x, kRead, recipes); });
        ReadEEPROMBackup();
    }
    current = nullptr;
    Check(x.written.load() == static_cast<int>(answered));
    std::size_t accepted = 0;
    for (std::size_t k = 0; k < answered; ++k) {
        const std::string& request = x.requests[k];
        Check(WordAt(request, 0) == 0x0055 && WordAt(request, 1) == 0x00B8);
        Check(WordAt(request, 2) == 0x1000 + 8 * k && WordAt(request, 3) == 8);
        if (IsAcceptedRead(x.answers[k]))
            ++accepted;
    }
    const std::string status = mirx_fuzz::Status();
    const std::string dots(accepted, '.');
    const std::vector<long> file = BackupFileWords();
    if (accepted == static_cast<std::size_t>(kBackupBlocks)) {
        Check(status == kReading + dots + kBackupDone);
        Check(transferOk == 1 && updateGo == 1);
        Check(file.size() == static_cast<std::size_t>(kEEPROMWords));
        for (int i = 0; i < kEEPROMWords; ++i) {
            const uint16_t w = WordAt(x.answers[i / 8], 4 + i % 8);
            Check(file[i] == w && eepromImage[i] == w);
        }
    } else {
        Check(accepted + 1 == answered);
        Check(status == kReading + dots + kTransferFailure + kBackupFailed);
        Check(transferOk == 0 && updateGo == 0);
        Check(access(backupPath.c_str(), F_OK) != 0);
    }
    Check(GetInQLen(comPort) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string dir = mirx_fuzz::StartLoaderOnLine(argc, argv, "loader-answers");
    backupPath = dir + "/EEPROM_Backup.dat";
    mirx_fuzz::OnEvents(OnLoaderEvents);
    SetDelayHookForTesting(OnLoaderDelay);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirx_fuzz::Input in(data, size);
    if (in.Byte() % 2 == 1) {
        RunBackup(in);
        return 0;
    }
    for (std::size_t step = 0; step < kMaxSteps && !in.empty(); ++step)
        RunExchange(static_cast<Kind>(in.Byte() % kKinds), in);
    return 0;
}
