// Opening ports: COM-number mapping, refusals, locks and the line settings put on the device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/rs232/line_settings.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "tests/platform_rs232/rs232_fixture.h"
#include "tests/support/process.h"

namespace rs232_test {
namespace {

namespace fs = std::filesystem;

// Ports of the map file: no other test uses them, so a map file left by a crash harms nobody.
constexpr int kMappedPort = 231;
// Port 234 is never written to the map file, so its name comes from the fallback, /dev/ttyS233.
constexpr int kUnmappedPort = 234;

class TempDir : public mirx_test::TempDir {
  public:
    TempDir() : mirx_test::TempDir("rs232") {}
};

// serial-ports.ini beside the test binary for the life of the object; an earlier file of that
// name is put back afterwards.
class MapFile {
  public:
    // Saves the contents of any existing map file in previous_, so that the destructor can put it
    // back. The path is built from the directory that GetProjectDir reports.
    MapFile() {
        char dir[MAX_DIRNAME_LEN];
        EXPECT_EQ(GetProjectDir(dir), 0);
        path_ = fs::path(dir) / "serial-ports.ini";
        std::ifstream old(path_, std::ios::binary);
        if (old) {
            std::ostringstream s;
            s << old.rdbuf();
            previous_ = s.str();
        }
    }
    // Restores the saved contents, or deletes the file if none existed. Each test therefore leaves
    // the directory as it found it.
    ~MapFile() {
        if (previous_) {
            std::ofstream(path_, std::ios::binary) << *previous_;
        } else {
            fs::remove(path_);
        }
    }
    // Each call truncates the file and writes the whole text, so every case starts from exactly
    // its own text.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  private:
    fs::path path_;
    // An empty optional means no file existed beforehand. That is different from a file that
    // existed but was empty.
    std::optional<std::string> previous_;
};

// Opens a separate descriptor on the node and tries a non-blocking exclusive flock. flock locks
// belong to each open file description, so a lock held through another open of the node, even in
// this process, makes the attempt fail. A node that cannot be opened counts as unlocked.
bool NodeIsLocked(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // If the probe does get the lock, closing fd on the next line releases it again, so the probe
    // leaves no lock of its own behind.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return locked;
}

class PortMap : public PortTest {};

// SetUp has already pointed MIRX_COM5 at the pty slave, so the first name comes from the
// environment.
TEST_F(PortMap, EnvironmentVariableNamesTheNode) {
    EXPECT_EQ(std::string(ComPortDeviceName(kPort)), peer.SlavePath());
    ASSERT_EQ(Open(), 0);
    ASSERT_TRUE(peer.Write("x"));
    EXPECT_EQ(WaitForInQLen(kPort, 1), 1);

    // A symbolic link serves as well, as a sensor's --link gives one.
    TempDir dir;
    const std::string link = (dir.path() / "ttyMIRX").string();
    ASSERT_TRUE(peer.Link(link));
    CloseCom(kPort);
    // COM6 is pointed at the link rather than at the node itself, and the read that follows proves
    // the open followed the link.
    MapPort(6, link);
    EXPECT_EQ(std::string(ComPortDeviceName(6)), link);
    ASSERT_EQ(Open(6), 0);
    ASSERT_TRUE(peer.Write("yz"));
    EXPECT_EQ(WaitForInQLen(6, 2), 2);
}

struct MapFileCase {
    const char* name;
    std::string text;
    std::string expected;  // device of COM231
};

TEST_F(PortMap, ItemOfPortsSectionInMapFileBesideTheProgram) {
    // Removes any environment mapping for COM231, because the environment takes precedence over
    // the file (see the end of this test).
    unsetenv("MIRX_COM231");
    const std::string node = peer.SlavePath();
    // With no mapping, COM231 falls back to ttyS numbered one less, 230.
    const std::string fallback = "/dev/ttyS230";
    const MapFileCase cases[] = {
        {"plain", "[PORTS]\nCOM231 = " + node + "\n", node},
        {"quoted, CR LF, blanks", "[PORTS]\r\n  COM231   =   \"" + node + "\"  \r\n", node},
        {"names in any case", "[ports]\ncom231 = " + node + "\n", node},
        {"after comments and other items",
         "; ports of this bench\n# more\n[PORTS]\nCOM1 = /dev/ttyUSB0\nCOM231=" + node + "\n",
         node},
        {"only in another section", "[OTHER]\nCOM231 = /dev/wrong\n[PORTS]\nCOM2 = /dev/x\n",
         fallback},
        {"section ends at the next", "[PORTS]\n[OTHER]\nCOM231 = /dev/wrong\n", fallback},
        {"similar names", "[PORTS]\nCOM2310 = /dev/wrong\nXCOM231 = /dev/wrong\n", fallback},
        {"malformed lines", "[PORTS\nCOM231\n= /dev/wrong\n\x01\xff[\n", fallback},
        {"empty value", "[PORTS]\nCOM231 =\n", fallback},
        // The node named by the part before a zero byte is not what the line says.
        {"zero byte in the value", "[PORTS]\nCOM231 = " + node + std::string("\0x", 2) + "\n",
         fallback},
        {"zero byte by escape", "[PORTS]\nCOM231 = \"" + node + "\\x00\"\n", fallback},
        {"empty file", "", fallback},
    };
    MapFile file;
    // Each case rewrites the file before the name is looked up, so the test relies on each lookup
    // reading the file again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file.Write(c.text);
        EXPECT_EQ(std::string(ComPortDeviceName(kMappedPort)), c.expected);
    }

    // Maps both 231 and 232 in the file. Opening 231 and reading from the peer shows the mapped
    // node is the one actually used.
    file.Write("[PORTS]\nCOM231 = \"" + node + "\"\nCOM232 = /dev/from-the-file\n");
    ASSERT_EQ(Open(kMappedPort), 0);
    ASSERT_TRUE(peer.Write("abc"));
    EXPECT_EQ(WaitForInQLen(kMappedPort, 3), 3);
    EXPECT_EQ(std::string(ComPortDeviceName(kUnmappedPort)), "/dev/ttyS233");

    // The environment comes before the file.
    MapPort(232, "/dev/from-the-environment");
    EXPECT_EQ(std::string(ComPortDeviceName(232)), "/dev/from-the-environment");
}

// COM n falls back to /dev/ttyS(n-1), for example COM200 to ttyS199. Numbers outside 1 to 255 give
// an empty name.
TEST_F(PortMap, FallsBackToTtySOfOneLessAndNamesNothingOutOfRange) {
    unsetenv("MIRX_COM1");
    unsetenv("MIRX_COM200");
    unsetenv("MIRX_COM255");
    EXPECT_EQ(std::string(ComPortDeviceName(1)), "/dev/ttyS0");
    EXPECT_EQ(std::string(ComPortDeviceName(200)), "/dev/ttyS199");
    EXPECT_EQ(std::string(ComPortDeviceName(255)), "/dev/ttyS254");
    EXPECT_EQ(std::string(ComPortDeviceName(0)), "");
    EXPECT_EQ(std::string(ComPortDeviceName(256)), "");
    EXPECT_EQ(std::string(ComPortDeviceName(-3)), "");
}

class Opening : public PortTest {};

// -2 is the code for a port number outside 1 to 255. Every operation returns it, even on ports
// that could never have been opened.
TEST_F(Opening, EveryOperationRefusesPortNumbersOutsideTheRange) {
    char buf[8] = {};
    for (int port : {0, 256, -1, 100000}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(OpenComConfig(port, "", kBaud, 0, 8, 1, kQueueBytes, kQueueBytes), -2);
        EXPECT_EQ(CloseCom(port), -2);
        EXPECT_EQ(SetComTime(port, 1.0), -2);
        EXPECT_EQ(SetCTSMode(port, 0), -2);
        EXPECT_EQ(SetXMode(port, 0), -2);
        EXPECT_EQ(FlushInQ(port), -2);
        EXPECT_EQ(FlushOutQ(port), -2);
        EXPECT_EQ(GetInQLen(port), -2);
        EXPECT_EQ(GetOutQLen(port), -2);
        EXPECT_EQ(ComWrt(port, buf, 1), -2);
        EXPECT_EQ(ComRd(port, buf, 1), -2);
        EXPECT_EQ(ComRdTerm(port, buf, 1, 0), -2);
        EXPECT_EQ(InstallComCallback(port, kComEventReceive, 36, 0x55, nullptr, nullptr), -2);
    }
}

// -3 is the not-open code. Every operation, including removing a callback, must report it both
// before any open and after a close.
TEST_F(Opening, EveryOperationOnAClosedPortSaysNotOpen) {
    char buf[8] = {};
    auto callback = [](int, int, void*) {};
    const std::pair<const char*, std::function<int()>> operations[] = {
        {"SetComTime", [] { return SetComTime(kPort, 1.0); }},
        {"SetCTSMode", [] { return SetCTSMode(kPort, 0); }},
        {"SetXMode", [] { return SetXMode(kPort, 1); }},
        {"FlushInQ", [] { return FlushInQ(kPort); }},
        {"FlushOutQ", [] { return FlushOutQ(kPort); }},
        {"GetInQLen", [] { return GetInQLen(kPort); }},
        {"GetOutQLen", [] { return GetOutQLen(kPort); }},
        {"ComWrt", [&] { return ComWrt(kPort, buf, 4); }},
        {"ComRd", [&] { return ComRd(kPort, buf, 4); }},
        {"ComRdTerm", [&] { return ComRdTerm(kPort, buf, 4, 0); }},
        {"InstallComCallback",
         [&] { return InstallComCallback(kPort, kComEventReceive, 36, 0x55, callback, nullptr); }},
        {"removing the callback",
         [] { return InstallComCallback(kPort, 0, 36, 0x55, nullptr, nullptr); }},
    };
    // Never opened, and opened then closed.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(name) + (round == 0 ? " never opened" : " closed"));
            EXPECT_EQ(operation(), -3);
        }
        // Opening and closing here puts the port into the "closed after open" state for the second
        // round.
        ASSERT_EQ(Open(), 0);
        EXPECT_EQ(CloseCom(kPort), 0);
    }
    // A second close of a closed port still returns 0.
    EXPECT_EQ(CloseCom(kPort), 0);  // closing twice is harmless
}

TEST_F(Opening, NodesThatAreNoUsableTerminalCannotBeOpened) {
    TempDir dir;
    const std::string file = (dir.path() / "plain-file").string();
    std::ofstream(file) << "not a terminal";
    const std::pair<const char*, std::string> nodes[] = {
        {"missing", (dir.path() / "no-such-node").string()},
        {"regular file", file},
        {"directory", dir.path().string()},
        {"device that is no terminal", "/dev/null"},
    };
    // Each node must be refused with -7. The port must stay closed (-3), because GetInQLen would
    // return 0 on an open one.
    for (const auto& [name, node] : nodes) {
        SCOPED_TRACE(name);
        MapPort(kPort, node);
        EXPECT_EQ(Open(), -7);
        EXPECT_EQ(GetInQLen(kPort), -3);
    }
}

// COM5 and COM6 name the same slave node. The lock taken by COM5's open makes COM6's open fail
// until COM5 is closed.
TEST_F(Opening, APortHeldByAnotherOpenInThisProcessCannotBeOpened) {
    MapPort(6, peer.SlavePath());
    ASSERT_EQ(Open(kPort), 0);
    EXPECT_EQ(Open(6), -7);
    EXPECT_EQ(GetInQLen(6), -3);
    EXPECT_EQ(GetInQLen(kPort), 0);  // the first open is untouched
    CloseCom(kPort);
    EXPECT_EQ(Open(6), 0);

    // A lock taken by other code of this process through its own open of the node.
    CloseCom(6);
    // This descriptor is separate from any the library holds. Its exclusive lock blocks Open until
    // the LOCK_UN below.
    const int fd = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Open(), -7);
    flock(fd, LOCK_UN);
    EXPECT_EQ(Open(), 0);
    close(fd);
}

// Two pipes coordinate the processes: locked carries the child's 'L' or 'E' report to the parent,
// and release holds the child until the parent closes its write end.
TEST_F(Opening, APortHeldByAnotherProcessCannotBeOpened) {
    int locked[2];
    int release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls here: lock, report, wait for the parent, leave.
        close(release[1]);  // else the parent's close would not end the wait
        close(locked[0]);
        const int fd = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // 'L' means the child opened the node and locked it; 'E' means either step failed. The
        // parent asserts 'L' before trying to open.
        const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'L' : 'E';
        (void)!write(locked[1], &ok, 1);
        char c;
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    char state = 0;
    ASSERT_EQ(read(locked[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    EXPECT_EQ(Open(), -7);

    // With the last write end closed, the child's read returns end of file and the child exits.
    // The kernel drops its flock along with its descriptor.
    close(release[1]);  // the other process ends, and its lock with it
    int status = 0;
    // Waiting for the child ensures its lock is gone before the final Open is expected to succeed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(locked[0]);
    EXPECT_EQ(Open(), 0);
}

// A second Open on a port that is already open must close the old one: the new rate reaches the
// device, the 3 queued bytes are gone, and the node is locked again afterwards.
TEST_F(Opening, ReopeningAnOpenPortClosesItFirst) {
    ASSERT_EQ(Open(kPort, 19200), 0);
    ASSERT_TRUE(peer.Write("old"));
    ASSERT_EQ(WaitForInQLen(kPort, 3), 3);
    ASSERT_EQ(Open(kPort, 115200), 0);
    const termios t = peer.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&t), B115200);
    EXPECT_EQ(GetInQLen(kPort), 0);  // a fresh queue
    ASSERT_TRUE(peer.Write("new"));
    EXPECT_EQ(WaitForInQLen(kPort, 3), 3);
    EXPECT_TRUE(NodeIsLocked(peer.SlavePath()));
}

TEST_F(Opening, CloseReleasesTheLock) {
    ASSERT_EQ(Open(), 0);
    EXPECT_TRUE(NodeIsLocked(peer.SlavePath()));
    EXPECT_EQ(CloseCom(kPort), 0);
    EXPECT_FALSE(NodeIsLocked(peer.SlavePath()));
}

struct BadSettings {
    const char* name;
    long baud;
    int parity;
    int dataBits;
    int stopBits;
    int queueBytes;
};

// -13 is the invalid-parameter code. Every refused setting must leave the port closed and the node
// unlocked.
TEST_F(Opening, SettingsTheLineCannotTakeAreInvalidParameters) {
    const BadSettings cases[] = {
        {"rate without a speed", 12345, 0, 8, 1, kQueueBytes},
        {"rate zero", 0, 0, 8, 1, kQueueBytes},
        {"negative rate", -19200, 0, 8, 1, kQueueBytes},
        {"parity 5", kBaud, 5, 8, 1, kQueueBytes},
        {"parity -1", kBaud, -1, 8, 1, kQueueBytes},
        {"4 data bits", kBaud, 0, 4, 1, kQueueBytes},
        {"9 data bits", kBaud, 0, 9, 1, kQueueBytes},
        {"0 stop bits", kBaud, 0, 8, 0, kQueueBytes},
        {"3 stop bits", kBaud, 0, 8, 3, kQueueBytes},
        {"empty queue", kBaud, 0, 8, 1, 0},
        {"negative queue", kBaud, 0, 8, 1, -1},
        {"huge queue", kBaud, 0, 8, 1, 1 << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenComConfig(kPort, "", c.baud, c.parity, c.dataBits, c.stopBits, c.queueBytes,
                                kQueueBytes),
                  -13);
        EXPECT_EQ(GetInQLen(kPort), -3);
        EXPECT_FALSE(NodeIsLocked(peer.SlavePath()));
    }
}

struct RateCase {
    long baud;
    speed_t speed;
};

TEST_F(Opening, TheRateIsReadableOnTheDevice) {
    const RateCase cases[] = {
        {9600, B9600},     {19200, B19200},   {38400, B38400}, {57600, B57600},
        {115200, B115200}, {230400, B230400}, {1200, B1200},   {921600, B921600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        ASSERT_EQ(Open(kPort, c.baud), 0);
        const termios t = peer.SlaveSettings();
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        CloseCom(kPort);
    }
}

struct FrameCase {
    int parity;
    int dataBits;
    int stopBits;
    tcflag_t flags;  // of kFrameBits
};
// The mask of frame bits compared in each FrameCase: character size, parity enable, odd parity,
// mark/space parity and two stop bits.
constexpr tcflag_t kFrameBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// Parity codes as the rows show them: 0 gives no parity, 1 PARENB|PARODD, 2 PARENB, 3
// PARENB|PARODD|CMSPAR and 4 PARENB|CMSPAR. Two stop bits add CSTOPB, and data bits 5 to 8 map to
// CS5 to CS8.
constexpr FrameCase kFrames[] = {
    {0, 8, 1, CS8},
    {1, 8, 1, CS8 | PARENB | PARODD},
    {2, 7, 1, CS7 | PARENB},
    {3, 7, 2, CS7 | PARENB | PARODD | CMSPAR | CSTOPB},
    {4, 6, 1, CS6 | PARENB | CMSPAR},
    {0, 5, 2, CS5 | CSTOPB},
};

// For example, {3, 7, 2, ...} is traced as "3/7/2".
std::string FrameName(const FrameCase& c) {
    return std::to_string(c.parity) + "/" + std::to_string(c.dataBits) + "/" +
           std::to_string(c.stopBits);
}

// A raw line here means: the receiver is on and modem lines are ignored, there is no hardware or
// software flow control, input is not translated or stripped, input is not canonical and not
// echoed, and output is not post-processed.
void ExpectRaw(const termios& t) {
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

// Checks PutLineSettings on a plain termios value, with no device involved. It starts from a line
// with every unwanted flag set, so each flag that stays clear must have been cleared.
TEST(LineSettings, RawWithTheCharacterFrameAsGiven) {
    for (const auto& c : kFrames) {
        SCOPED_TRACE(FrameName(c));
        const rs232::LineSettings s{kBaud, c.parity, c.dataBits, c.stopBits};
        ASSERT_TRUE(rs232::IsValid(s));
        // Start from a cooked line with everything the raw line must not have.
        termios t{};
        t.c_iflag = IXON | IXOFF | IXANY | ICRNL;
        t.c_oflag = OPOST | ONLCR;
        t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
        t.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
        rs232::PutLineSettings(t, s);
        EXPECT_EQ(t.c_cflag & kFrameBits, c.flags);
        ExpectRaw(t);
        EXPECT_EQ(t.c_iflag & IXANY, 0u);
        // kBaud is 19200, so both the structure and the line must carry B19200.
        EXPECT_EQ(cfgetospeed(&t), B19200);
    }
}

// Only the bits the pty keeps are compared, so the character size and PARENB from kFrames are not
// checked on the device.
TEST_F(Opening, TheDeviceGetsTheFrameAsFarAsItTakesIt) {
    // A pseudo-terminal forces 8 data bits without parity; stop bits, the parity kind and the
    // raw mode stay as set.
    constexpr tcflag_t kPtyKeeps = PARODD | CMSPAR | CSTOPB;
    for (const auto& c : kFrames) {
        SCOPED_TRACE(FrameName(c));
        ASSERT_EQ(OpenComConfig(kPort, "", kBaud, c.parity, c.dataBits, c.stopBits, kQueueBytes,
                                kQueueBytes),
                  0);
        const termios t = peer.SlaveSettings();
        EXPECT_EQ(t.c_cflag & kPtyKeeps, c.flags & kPtyKeeps);
        ExpectRaw(t);
        CloseCom(kPort);
    }
}

// XMode 1 sets both IXON and IXOFF, with 0x11 and 0x13 as the start and stop characters; 0 clears
// them. CTSMode toggles CRTSCTS.
TEST_F(Opening, HandshakesAreSetAndCleared) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(SetXMode(kPort, 1), 0);
    termios t = peer.SlaveSettings();
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    ASSERT_EQ(SetXMode(kPort, 0), 0);
    EXPECT_EQ(peer.SlaveSettings().c_iflag & (IXON | IXOFF), 0u);

    ASSERT_EQ(SetCTSMode(kPort, 1), 0);
    EXPECT_NE(peer.SlaveSettings().c_cflag & CRTSCTS, 0u);
    ASSERT_EQ(SetCTSMode(kPort, 0), 0);
    EXPECT_EQ(peer.SlaveSettings().c_cflag & CRTSCTS, 0u);

    // Out-of-range modes and negative timeouts are refused with -13. The refused SetXMode(2)
    // leaves the flags exactly as the earlier SetXMode(0) left them.
    EXPECT_EQ(SetXMode(kPort, 2), -13);
    EXPECT_EQ(SetCTSMode(kPort, -1), -13);
    EXPECT_EQ(SetComTime(kPort, -1.0), -13);
    EXPECT_EQ(peer.SlaveSettings().c_iflag & (IXON | IXOFF), 0u);
}

}  // namespace
}  // namespace rs232_test
