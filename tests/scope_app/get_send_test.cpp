// GET and SEND against the stand-in sensor and parameter files, driven by real clicks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/inifile/inifile.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/utility.h"
#include "scope/app/panel_values.h"
#include "scope/link/com232.h"
#include "scope/link/frame.h"
#include "scope/link/hwinfo.h"
#include "scope/link/payload.h"
#include "scope/link/queries.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "sensor/firmware.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using mirx::sensor::ReceivedFrame;
using scope_test::After;
using scope_test::Attr;
using scope_test::Commands;
using scope_test::CtrlInt;
using scope_test::CtrlString;
using scope_test::LeftClick;
using scope_test::WaitUntil;

namespace fs = std::filesystem;

// What a path holds: a regular file's text, or what else stands there.
std::string Slurp(const std::string& path) {
    // The error_code overloads keep a failed filesystem query from throwing, and the markers let a
    // test compare a path's state before and after an action even when the path is a directory or
    // absent.
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return "<directory>";
    if (!fs::exists(path, ec))
        return "<none>";
    // Binary mode hands back the bytes as stored, so line ends such as "\r\n" compare exactly.
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool RunningAsRoot() {
    // An effective user id of 0 passes over permission bits, so the tests that count on chmod skip
    // themselves when this is true.
    return ::geteuid() == 0;
}

// The files the writer's temporary names left in a directory.
int TempFilesIn(const std::string& dir) {
    // The rfind with position 0 is a prefix test on each entry's name. If the directory cannot be
    // listed, the iterator starts at its end and the count is 0.
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        n += e.path().filename().string().rfind("ini$$", 0) == 0;
    return n;
}

// Files may grow to a few bytes only while this lives: the kernel refuses the rest of a write as
// on a full disk, for root too.
class FileSizeLimit {
  public:
    // Only the soft limit changes and the hard limit stays, so the destructor can raise it back.
    // The old limit and SIGXFSZ handler are kept for that restore.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is raised before the old SIGXFSZ handler comes back, so no write can pass the
    // small limit while the default handler is active.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldSignal_);
    }

  private:
    rlimit old_{};
    sighandler_t oldSignal_{};
};

class GetSend : public scope_test::ScopeFixture {
  protected:
    // Set 0 and set 1 words that every range rule keeps.
    static mirx::sensor::ParaSet Set0() {
        // The test of a GET from EEPROM reads word 0 back as para0.power and word 5 as
        // para0.evalEnd, and the AUTO test sets word 14 for Video-Thd-Mode.
        return {800, 1, 0, 2, 10, 3000, 1600, 50, 60, 16, 2, 3, 400, 1, 0};
    }
    static mirx::sensor::ParaSet Set1() {
        // Word 0 reaches para1.videoThdFix and word 4 the filter control. Words 11 and 12 join
        // into para1.umSlope, 0x2345 low and 0x0001 high, which gives 0x12345.
        return {55, 66, 1, 2, 8, 1, 77, 3, 1, 9, 10, 0x2345, 0x0001, 0x7FFF, 0};
    }
    // The radio clicks set memTarget, which chooses where a later GET or SEND goes.
    void Target(int radio) { LeftClick(panelMain, radio); }
    // The set's words as a SEND would carry them now.
    static mirx::sensor::ParaSet Packed(int set) {
        // CopyVarsToPP fills the shared PP array with the set's words, so PP is read right after
        // it, before anything else can fill it again.
        CopyVarsToPP(static_cast<uint16_t>(set));
        mirx::sensor::ParaSet words{};
        for (int i = 0; i < kPayloadWords; ++i)
            words[static_cast<std::size_t>(i)] = PP[i];
        return words;
    }
    // Word 2 of a parameter frame names the set and its words start at word 3, so word i of the
    // set is frame word 3 + i.
    static mirx::sensor::ParaSet Payload(const ReceivedFrame& f) {
        mirx::sensor::ParaSet words{};
        for (int i = 0; i < kPayloadWords; ++i)
            words[static_cast<std::size_t>(i)] = f.Word(3 + i);
        return words;
    }
    // SENDs to RAM and gives the payload of the frame that carried set 1.
    mirx::sensor::ParaSet SentSet1() {
        // Clearing the faults a test put in lets this SEND be answered even after a test made the
        // sensor late or mute.
        sensor->SetFaults({});
        const std::size_t before = NewFrameCount();
        Target(MAIN_RAM);
        LeftClick(panelMain, MAIN_SEND);
        // Two more frames are awaited, one for each set. The count is offset by startFrames, since
        // NewFrameCount leaves out the frames sent while starting.
        EXPECT_TRUE(sensor->WaitForFrames(startFrames + before + 2, 10.0));
        const auto frames = NewFrames();
        // The search starts at the frames this SEND produced, so an older SEND of set 1 is not
        // taken.
        for (std::size_t i = before; i < frames.size(); ++i) {
            if (frames[i].Command() == CMD_SEND_RAM && frames[i].Word(2) == 1)
                return Payload(frames[i]);
        }
        // The failure is non-fatal, so an empty set is returned, and a comparison the caller makes
        // with it then fails as well.
        ADD_FAILURE() << "no SEND of set 1";
        return {};
    }
};

TEST_F(GetSend, GetFromEepromUnpacksBothSetsIntoThePanels) {
    StartWith({});
    sensor->SetEeprom(0, Set0());
    sensor->SetEeprom(1, Set1());
    Target(MAIN_EEPROM);
    ASSERT_EQ(memTarget, MEM_EEPROM);
    para0.power = 123;  // the request carries the set's present values
    LeftClick(panelMain, MAIN_GET);

    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter-frame received! - Line Ok!");
    const auto frames = NewFrames();
    // Command 4 goes out once per set, set 0 first, as the Word(2) checks below show.
    ASSERT_EQ(Commands(frames), (std::vector<uint16_t>{4, 4}));  // FIXED mode: no block reads
    EXPECT_EQ(frames[0].Word(2), 0);
    // The value put into para0.power above shows that the request carries the set's present words.
    EXPECT_EQ(frames[0].Word(3), 123);
    EXPECT_EQ(frames[1].Word(2), 1);
    EXPECT_EQ(para0.power, 800);
    EXPECT_EQ(para0.evalEnd, 3000);
    EXPECT_EQ(para1.videoThdFix, 55);
    // Words 11 and 12 of Set1 join into the one 32-bit value.
    EXPECT_EQ(para1.umSlope, 0x12345u);
    // The panels show the values only after both sets have come in.
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_POWER), 800);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_EEND), 3000);
    EXPECT_EQ(CtrlInt(panelPara1, PARA1_EVALMODE), 2);
}

TEST_F(GetSend, GetInAutoModeReadsTheStoredCurveAgain) {
    StartWith({});
    auto s0 = Set0();
    s0[14] = 1;  // Video-Thd-Mode AUTO
    sensor->SetRam(0, s0);
    sensor->SetRam(1, Set1());
    SetCtrlVal(panelPara2, PARA2_DATA64TYPE, 1);
    LeftClick(panelMain, MAIN_GET);
    // Two GET_RAM frames, one per set, are followed by four block reads of the curve that
    // PARA2_DATA64TYPE chose.
    EXPECT_EQ(Commands(NewFrames()), (std::vector<uint16_t>{2, 2, 9, 9, 9, 9}));
    const auto stored = sensor->GetCurve(1);
    // Every point of the curve read must equal the one the sensor stores. The index is streamed so
    // that a failure names the first point that differs.
    for (int i = 0; i < kVideoPoints; ++i)
        ASSERT_EQ(thresholdCurve[i], stored[i]) << i;
    EXPECT_EQ(Attr(panelMain, MAIN_VIDEO_GRAPH, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelMain, MAIN_ROLL_GRAPH, ATTR_VISIBLE), 0);

    // With the diagnostics toggle on, the video-limit curve is read instead.
    SetCtrlVal(panelMain, MAIN_TOGG_DIAG, 1);
    const size_t before = NewFrameCount();
    LeftClick(panelMain, MAIN_GET);
    const auto frames = NewFrames();
    // The same six frames go out again. The third one, the first block read, names curve 3 instead
    // of curve 1.
    ASSERT_EQ(frames.size(), before + 6);
    EXPECT_EQ(frames[before + 2].Word(3), 3);
    const auto limit = sensor->GetCurve(3);
    for (int i = 0; i < kVideoPoints; ++i)
        ASSERT_EQ(thresholdCurve[i], limit[i]) << i;
}

TEST_F(GetSend, SetZeroAloneDoesNotReachThePanels) {
    // The callback reads self while the test thread sets it, so it is atomic. It stays null during
    // StartWith, so the frames sent while starting are not muted.
    std::atomic<mirx::sensor::Sensor*> self{nullptr};
    mirx::sensor::Options options;
    options.on_frame = [&](const ReceivedFrame& f) {
        // Muting starts only once the GET_RAM frame for set 1 has come in, so set 0 is still
        // answered.
        if (auto* s = self.load(); s && f.Command() == CMD_GET_RAM && f.Word(2) == 1) {
            auto faults = s->GetFaults();
            faults.mute = CMD_GET_RAM;  // set 1, just in, gets no answer
            s->SetFaults(faults);
        }
    };
    StartWith(options);
    // The sensor exists only after StartWith, so the callback can be armed only from here on.
    self = sensor.get();
    sensor->SetRam(0, Set0());
    LeftClick(panelMain, MAIN_GET);
    // Disarming here keeps the fault from being put in again on later frames.
    self = nullptr;
    EXPECT_EQ(para0.power, 800);                       // set 0 taken
    // The panels take no words when only set 0 arrives, though para0 itself was written.
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_POWER), 500);  // the panels keep the old values
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232...");
}

// A sensor 2 s late answers set 0 while set 1 is awaited: that answer is not set 1's, so set 1
// times out and neither the sets nor the panels take set 0's words.
TEST_F(GetSend, ALateAnswerForTheOtherSetIsNotTaken) {
    mirx::sensor::Options options;
    options.faults.delay = 2.0;
    StartWith(options);
    // GetPanelValues first takes the panels into the sets, so Packed shows what the panels hold.
    GetPanelValues();
    const auto set0Before = Packed(0);
    const auto set1Before = Packed(1);
    sensor->SetRam(0, Set0());
    sensor->SetRam(1, Set1());
    // If Set0 already equalled set 1's old words, taking the wrong answer would go unseen, so the
    // test would prove nothing.
    ASSERT_NE(Set0(), set1Before);

    LeftClick(panelMain, MAIN_GET);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232...");
    EXPECT_EQ(Packed(0), set0Before);
    EXPECT_EQ(Packed(1), set1Before);
    // SentSet1 SENDs what the panels hold, so an unchanged set 1 on the line shows that the panels
    // were left alone.
    const auto sent = SentSet1();
    EXPECT_EQ(sent, set1Before) << "the panels kept set 1 as it was";
    // The SEND overwrites set 1 in the sensor's RAM, so waiting for it shows that the SEND was
    // answered.
    EXPECT_TRUE(WaitUntil([&] { return sensor->Ram(1) == set1Before; }, 10.0));
}

// Set 0 answered late, set 1 in time after it: the wrong answer is passed over and the wait goes
// on to the right one.
TEST_F(GetSend, TheRightAnswerAfterALateOneIsTaken) {
    std::atomic<mirx::sensor::Sensor*> self{nullptr};
    mirx::sensor::Options options;
    options.faults.delay = 2.0;
    // With a 2 s delay the GET of set 0 times out, and its answer arrives while set 1 is awaited.
    // The shorter delay set here for set 1 lets its answer come after that stale one, yet in time.
    options.on_frame = [&](const ReceivedFrame& f) {
        if (auto* s = self.load(); s && f.Command() == CMD_GET_RAM && f.Word(2) == 1) {
            auto faults = s->GetFaults();
            faults.delay = 1.0;  // set 1, just in, is answered after set 0's late answer
            s->SetFaults(faults);
        }
    };
    StartWith(options);
    self = sensor.get();
    GetPanelValues();
    const auto set0Before = Packed(0);
    sensor->SetRam(0, Set0());
    sensor->SetRam(1, Set1());

    LeftClick(panelMain, MAIN_GET);
    self = nullptr;
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter-frame received! - Line Ok!");
    // Set 0 got no answer in time, so set 0 keeps what it held before.
    EXPECT_EQ(Packed(0), set0Before);  // set 0 itself timed out
    EXPECT_EQ(para1.videoThdFix, 55);
    EXPECT_EQ(para1.umSlope, 0x12345u);
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_FILTER), 8);
    // Set 1 came from the sensor and went through the panels, so a SEND now carries Set1
    // unchanged.
    EXPECT_EQ(SentSet1(), Set1());
}

TEST_F(GetSend, SendToRamTakesThePanels) {
    StartWith({});
    SetCtrlVal(panelPara2, PARA2_POWER, 750);
    SetCtrlVal(panelPara1, PARA1_TOL_UP, 222);
    SetCtrlVal(panelCalib, CALIB_UMSLOPE, 1.5f);
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Transmission successful - Line Ok!");
    const auto frames = NewFrames();
    // Command 1, a SEND to RAM, goes out once per set, set 0 first.
    ASSERT_EQ(Commands(frames), (std::vector<uint16_t>{1, 1}));
    EXPECT_EQ(frames[0].Word(2), 0);
    EXPECT_EQ(frames[1].Word(2), 1);
    EXPECT_EQ(sensor->Ram(0)[0], 750);
    EXPECT_EQ(sensor->Ram(0)[7], 222);
    // The float typed into the calibration panel reaches set 1's word 11 as an integer, with 1.5
    // becoming 1536.
    EXPECT_EQ(sensor->Ram(1)[11], 1536);
    EXPECT_EQ(sensor->Eeprom(0)[0], 500);  // RAM target: the EEPROM keeps its set
}

// The two check boxes of the diagnostics panel make one word of set 1, Diagnostics-Mode: bit 0
// the video-signal-height check, bit 1 the edge check. A SEND carries it to the sensor, and a GET
// brings the sensor's word back to the check boxes.
struct DiagnosticsChecks {
    const char* name;
    int video;      // diag ctrl 18
    int edge;       // diag ctrl 19
    uint16_t mode;  // the word the sensor holds
};

// gtest uses this to print the case's name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const DiagnosticsChecks& c, std::ostream* os) {
    *os << c.name;
}

// Each instance runs the same test with one pair of check-box states and the word they must give.
class DiagnosticsModeOnTheWire : public GetSend,
                                 public ::testing::WithParamInterface<DiagnosticsChecks> {
  protected:
    // Clicks a check box until it shows on (1 or 0).
    static void ClickTo(int control, int on) {
        // A click toggles the box, so one click is made only when the state differs. The ASSERT
        // inside this helper returns only from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        if (CtrlInt(panelDiag, control) != on)
            scope_test::ClickCheckBox(panelDiag, control);
        ASSERT_EQ(CtrlInt(panelDiag, control), on) << "check box " << control;
    }
};

TEST_P(DiagnosticsModeOnTheWire, SendCarriesTheChecksAndGetBringsThemBack) {
    const DiagnosticsChecks& c = GetParam();
    StartWith({});
    // Without the diagnostics functions the word could not be checked, so the test stops here.
    ASSERT_GE(firmwareVersion, 322) << "a sensor with the diagnostics functions";
    LeftClick(panelMain, MAIN_TOGG_DIAG);  // the diagnostics panel comes up
    ASSERT_TRUE(mirx_test::PanelVisible(panelDiag));
    ASSERT_NO_FATAL_FAILURE(ClickTo(DIAG_CHK_VLOW, c.video));
    ASSERT_NO_FATAL_FAILURE(ClickTo(DIAG_CHK_EDGE, c.edge));

    // SentSet1 makes the SEND go to RAM, which is why Ram(1) is checked below and not the EEPROM.
    const mirx::sensor::ParaSet sent = SentSet1();
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Transmission successful - Line Ok!");
    EXPECT_EQ(sent[mirx::sensor::kDiagnosticsMode], c.mode) << "the word on the line";
    EXPECT_EQ(sensor->Ram(1)[mirx::sensor::kDiagnosticsMode], c.mode) << "the word it holds";

    // The other way: the boxes show the opposite until a GET reads the sensor's word.
    SetCtrlVal(panelDiag, DIAG_CHK_VLOW, 1 - c.video);
    SetCtrlVal(panelDiag, DIAG_CHK_EDGE, 1 - c.edge);
    LeftClick(panelMain, MAIN_GET);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter-frame received! - Line Ok!");
    EXPECT_EQ(para1.diagnosticsMode, c.mode);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_CHK_VLOW), c.video);
    EXPECT_EQ(CtrlInt(panelDiag, DIAG_CHK_EDGE), c.edge);
}

// Each mode equals video plus twice edge, for example 1, 1 gives 3. The name lambda uses the
// case's name as the test's name.
INSTANTIATE_TEST_SUITE_P(Checks, DiagnosticsModeOnTheWire,
                         ::testing::Values(DiagnosticsChecks{"Neither", 0, 0, 0},
                                           DiagnosticsChecks{"VideoHeightOnly", 1, 0, 1},
                                           DiagnosticsChecks{"EdgeOnly", 0, 1, 2},
                                           DiagnosticsChecks{"Both", 1, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetSend, SendToASilentSensorSendsBothSetsAndTimesOut) {
    mirx::sensor::Options options;
    options.faults.silent = true;
    StartWith(options);
    Target(MAIN_EEPROM);
    LeftClick(panelMain, MAIN_SEND);
    // Command 3 goes out for both sets, even though the first SEND got no answer.
    EXPECT_EQ(Commands(NewFrames()), (std::vector<uint16_t>{3, 3}));
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232...");
}

TEST_F(GetSend, SendDuringRunKicksTheLoopOn) {
    StartWith({});
    size_t framesAfterSend = 0;
    // The callback runs between two requests of the run loop. It sends, notes the frame count, and
    // arranges for STOP once more than two frames beyond that count have gone out.
    BetweenRunRequests([&] {
        LeftClick(panelMain, MAIN_SEND);
        framesAfterSend = NewFrameCount();
        scope_test::When([&] { return NewFrameCount() > framesAfterSend + 2; },
                         [] { LeftClick(panelMain, MAIN_STOP); });
    });
    LeftClick(panelMain, MAIN_RUN);
    const auto commands = Commands(NewFrames());
    int sends = 0;
    for (uint16_t c : commands)
        sends += c == CMD_SEND_RAM;
    // Exactly two SEND_RAM frames went out, one per set, and frames went on after them. The last
    // frame is a measurement, so the loop was not left at the SEND.
    EXPECT_EQ(sends, 2);
    EXPECT_GT(NewFrameCount(), framesAfterSend + 2) << "RUN went on after SEND";
    EXPECT_EQ(commands.back(), CMD_MEASUREMENT);
}

TEST_F(GetSend, RadioButtonsKeepExactlyOneTarget) {
    StartWithoutSensor();
    struct Step {
        int click;
        MemTarget target;
        int ram, eeprom, file;
    };
    // The third step clicks EEPROM while EEPROM is already the target, and the target goes back to
    // RAM. The last two steps show that from FILE a click on EEPROM selects it.
    for (const Step s :
         {Step{MAIN_RAM, MEM_RAM, 1, 0, 0}, Step{MAIN_EEPROM, MEM_EEPROM, 0, 1, 0},
          Step{MAIN_EEPROM, MEM_RAM, 1, 0, 0}, Step{MAIN_DATAFILE, MEM_FILE, 0, 0, 1},
          Step{MAIN_EEPROM, MEM_EEPROM, 0, 1, 0}}) {
        Target(s.click);
        EXPECT_EQ(memTarget, s.target) << s.click;
        EXPECT_EQ(CtrlInt(panelMain, MAIN_RAM), s.ram) << s.click;
        EXPECT_EQ(CtrlInt(panelMain, MAIN_EEPROM), s.eeprom) << s.click;
        EXPECT_EQ(CtrlInt(panelMain, MAIN_DATAFILE), s.file) << s.click;
    }
}

class GetSendFiles : public GetSend {
  protected:
    void SetUp() override {
        // No sensor is needed, since every GET and SEND here goes to a file. The popup queues are
        // emptied so that answers left from another test are not used.
        StartWithoutSensor();
        Target(MAIN_DATAFILE);
        ui_inspect::ClearPopupAnswers();
        ui_inspect::ClearPopupsShown();
    }
    // The file lies in the test's own program directory.
    std::string Path() const { return programDir->File("MIRX-PARA.ini"); }
};

TEST_F(GetSendFiles, SendToANewFileWritesItQuietly) {
    SetCtrlVal(panelPara2, PARA2_POWER, 640);
    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, Path()});
    LeftClick(panelMain, MAIN_SEND);
    // With a new file no confirmation is asked, and the status stays at the text the SEND began
    // with.
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Transmit...");
    std::ifstream f(Path());
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Power = 640\r\n"), std::string::npos);
    ASSERT_FALSE(ui_inspect::PopupsShown().empty());
    // The first popup shown is the file dialog, with SEND's title.
    EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "MIRX-Series Parameter File");
}

TEST_F(GetSendFiles, OverwriteNeedsAYes) {
    std::ofstream(Path()) << "[PARA0]\r\nPower = 1\r\n";
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, Path()});
    // The first answer picks the existing file, and the 0 declines the overwrite question, so the
    // file must keep its bytes.
    ui_inspect::QueuePopupAnswer({0, ""});
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter not saved to file!");
    {
        std::ifstream f(Path());
        std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all, "[PARA0]\r\nPower = 1\r\n");
    }
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, Path()});
    // This time the answer to the question is 1, a yes, and the file is written.
    ui_inspect::QueuePopupAnswer({1, ""});
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter saved to file!");
    const auto& shown = ui_inspect::PopupsShown();
    bool asked = false;
    for (const auto& p : shown) {
        asked |= p.title == "ATTENTION!" && p.text == "Parameter-File already exists - overwrite ?";
    }
    EXPECT_TRUE(asked);
}

TEST_F(GetSendFiles, CancelledPopups) {
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    LeftClick(panelMain, MAIN_SEND);
    // A cancelled file dialog gives one failure text for SEND and another for GET.
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter saving to file failed!");
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    LeftClick(panelMain, MAIN_GET);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter not read from file!");
}

TEST_F(GetSendFiles, GetFromAFileAppliesItToThePanels) {
    std::ofstream(Path())
        << "[PARA0]\r\nPower = 870\r\nEval-End = 0\r\n[PARA1]\r\nFilter-Type = 9\r\n";
    // The happy read is done with iniHwType at 1, and the read-failure cases below set it the same
    // way.
    iniHwType = 1;
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, Path()});
    LeftClick(panelMain, MAIN_GET);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter read from file!");
    EXPECT_EQ(para0.power, 870);
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_POWER), 870);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_EEND), 256);  // the range rule on the way to the panels
    EXPECT_EQ(CtrlInt(panelPara2, PARA2_FILTER), 9);
    // GET's dialog title is written with a hyphen where SEND's has a space.
    EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "MIRX-Series-Parameter-File");
}

struct SaveFailure {
    const char* name;
    // Makes the case's files in dir and gives the path the popup answers.
    std::function<std::string(const std::string& dir)> prepare;
    // What the file dialog returns for this case, new or existing file, which decides whether the
    // overwrite question is asked.
    int popupResult;
    bool withSizeLimit;  // the disk takes no more than a few bytes
};

const std::string kOldFile = "[PARA0]\r\nPower = 1\r\n";

std::string OldFileIn(const std::string& dir) {
    const std::string path = dir + "/MIRX-PARA.ini";
    // Binary mode keeps the "\r\n" line ends as written, so the Slurp comparison later matches
    // byte for byte.
    std::ofstream(path, std::ios::binary) << kOldFile;
    return path;
}

struct ReadFailure {
    const char* name;
    std::function<std::string(const std::string& dir)> prepare;
};

const std::string kParaText = "[PARA0]\r\nPower = 870\r\n[PARA1]\r\nFilter-Type = 9\r\n";

std::string ParaFileIn(const std::string& dir) {
    const std::string path = dir + "/MIRX-PARA.ini";
    std::ofstream(path, std::ios::binary) << kParaText;
    return path;
}

class GetSendFailures : public GetSendFiles {
  protected:
    std::string CaseDir() {
        // Each case gets a fresh numbered directory, starting at case1, so no case sees another's
        // files.
        const std::string dir = programDir->File("case" + std::to_string(++cases_));
        fs::create_directory(dir);
        return dir;
    }

    // A file that cannot be written shows the failure text and leaves an older file whole.
    void ExpectSaveFails(const SaveFailure& c) {
        SCOPED_TRACE(c.name);
        const std::string dir = CaseDir();
        const std::string path = c.prepare(dir);
        const std::string before = Slurp(path);
        // Answers left over from an earlier case would be taken by this case's popups, so the
        // queue is emptied first.
        ui_inspect::ClearPopupAnswers();
        ui_inspect::QueuePopupAnswer({c.popupResult, path});
        ui_inspect::QueuePopupAnswer({1, ""});  // yes to "overwrite ?" where it is asked
        {
            // The limit lives only for the block around the click, so Slurp and the checks after
            // it can read and write freely.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.withSizeLimit)
                limit = std::make_unique<FileSizeLimit>(16);
            LeftClick(panelMain, MAIN_SEND);
        }
        EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter saving to file failed!");
        EXPECT_EQ(Slurp(path), before);
        ::chmod(dir.c_str(), 0755);
        // A failed save must not leave a temporary "ini$$" file behind.
        EXPECT_EQ(TempFilesIn(dir), 0);
    }

    // A file the reader refuses changes nothing: neither the sets nor the panels, which may hold
    // values not yet taken into the sets.
    void ExpectReadChangesNothing(const ReadFailure& c) {
        SCOPED_TRACE(c.name);
        iniHwType = 1;
        // The sets and the panels are given different values, so a change to either one by a
        // refused read shows.
        para0.power = 700;
        para1.filterType = 3;
        SetCtrlVal(panelPara2, PARA2_POWER, 640);  // typed in, not taken yet
        SetCtrlVal(panelPara2, PARA2_FILTER, 5);
        // Each case prepares a fresh directory and answers the dialog with the path it made.
        ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, c.prepare(CaseDir())});
        LeftClick(panelMain, MAIN_GET);
        EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter not read from file!");
        EXPECT_EQ(para0.power, 700);
        EXPECT_EQ(para1.filterType, 3);
        EXPECT_EQ(CtrlInt(panelPara2, PARA2_POWER), 640);
        EXPECT_EQ(CtrlInt(panelPara2, PARA2_FILTER), 5);
    }

  private:
    int cases_ = 0;
};

TEST_F(GetSendFailures, SendToAFileThatCannotBeWrittenSaysSo) {
    // clang-format off
    const SaveFailure cases[] = {
        {"missing directory", [](const std::string& d) { return d + "/no-such-dir/MIRX-PARA.ini"; },
         VAL_NEW_FILE_SELECTED, false},
        {"parent is a file", [](const std::string& d) {
             // Here a regular file stands where the parent directory should be.
             std::ofstream(d + "/plain") << "x";
             return d + "/plain/MIRX-PARA.ini"; },
         VAL_NEW_FILE_SELECTED, false},
        {"target is a directory", [](const std::string& d) {
             fs::create_directory(d + "/MIRX-PARA.ini");
             return d + "/MIRX-PARA.ini"; },
         VAL_EXISTING_FILE_SELECTED, false},
        {"write-protected file, overwrite", [](const std::string& d) {
             const std::string path = OldFileIn(d);
             ::chmod(path.c_str(), 0444);
             return path; },
         VAL_EXISTING_FILE_SELECTED, false},
        {"disk full, overwrite", OldFileIn, VAL_EXISTING_FILE_SELECTED, true},
        {"disk full, new file", [](const std::string& d) { return d + "/MIRX-PARA.ini"; },
         VAL_NEW_FILE_SELECTED, true},
    };
    // clang-format on
    for (const auto& c : cases)
        ExpectSaveFails(c);
}

TEST_F(GetSendFailures, SendIntoAWriteProtectedDirectorySaysSo) {
    // Root can write into the directory despite 0555, so the save would not fail.
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into a write-protected directory all the same";
    ExpectSaveFails({"write-protected directory, overwrite",
                     [](const std::string& d) {
                         const std::string path = OldFileIn(d);
                         ::chmod(d.c_str(), 0555);
                         return path;
                     },
                     VAL_EXISTING_FILE_SELECTED, false});
}

TEST_F(GetSendFailures, GetFromAFileTheReaderRefusesChangesNothing) {
    // clang-format off
    const ReadFailure cases[] = {
        {"directory", [](const std::string& d) {
             fs::create_directory(d + "/MIRX-PARA.ini");
             return d + "/MIRX-PARA.ini"; }},
        {"fifo", [](const std::string& d) {
             ::mkfifo((d + "/MIRX-PARA.ini").c_str(), 0644);
             return d + "/MIRX-PARA.ini"; }},
        {"too large", [](const std::string& d) {
             const std::string path = ParaFileIn(d);
             // One byte past INI_MAX_FILE_BYTES is the smallest size the reader must refuse.
             // resize_file pads the file with zero bytes.
             fs::resize_file(path, INI_MAX_FILE_BYTES + 1);
             return path; }},
        {"gone", [](const std::string& d) { return d + "/MIRX-PARA.ini"; }},
    };
    // clang-format on
    for (const auto& c : cases)
        ExpectReadChangesNothing(c);
}

TEST_F(GetSendFailures, GetFromAnUnreadableFileChangesNothing) {
    // Root can read the file despite mode 0, so the read would not fail.
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads an unreadable file all the same";
    ExpectReadChangesNothing({"unreadable", [](const std::string& d) {
                                  const std::string path = ParaFileIn(d);
                                  ::chmod(path.c_str(), 0);
                                  return path;
                              }});
}

// A chosen path longer than the path buffer is not cut to the path of another file: here the
// first MAX_PATHNAME_LEN - 1 characters of the chosen path name an existing, unrelated file.
TEST_F(GetSendFiles, APathTooLongForTheBufferIsNoChoice) {
    // Directories of 150 characters are added until at most 200 characters are left, and the last
    // name fills the path to exactly full. If full were 500 and the start 40 characters long, dir
    // grows to 191 and then to 342, and the name gets 157 characters, giving 500. Every name thus
    // stays under the usual 255-byte limit for one name.
    const std::size_t full = MAX_PATHNAME_LEN - 1;
    std::string dir = programDir->path();
    while (full - dir.size() - 1 > 200) {
        dir += "/" + std::string(150, 'd');
        fs::create_directory(dir);
    }
    const std::string unrelated = dir + "/" + std::string(full - dir.size() - 1, 'u');
    ASSERT_EQ(unrelated.size(), full);
    std::ofstream(unrelated, std::ios::binary) << "[PARA0]\r\nPower = 870\r\n";
    // The chosen path is four characters longer than the buffer holds. Cut to full characters, it
    // would name the unrelated file.
    const std::string chosen = unrelated + ".ini";
    iniHwType = 1;

    ui_inspect::QueuePopupAnswer({VAL_NEW_FILE_SELECTED, chosen});
    ui_inspect::QueuePopupAnswer({1, ""});  // a yes, should anything ask
    LeftClick(panelMain, MAIN_SEND);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter saving to file failed!");
    EXPECT_EQ(Slurp(unrelated), "[PARA0]\r\nPower = 870\r\n");
    // A confirm popup would mean that the chosen path was taken as the existing unrelated file.
    for (const auto& p : ui_inspect::PopupsShown())
        EXPECT_NE(p.kind, "confirm") << p.text;

    ui_inspect::ClearPopupAnswers();
    // A read of the unrelated file would bring in its 870, so 700 shows that nothing was read.
    para0.power = 700;  // SEND took the panels' 500
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, chosen});
    LeftClick(panelMain, MAIN_GET);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Parameter not read from file!");
    EXPECT_EQ(para0.power, 700);
}

// SEND's popup accepts with an OK button, GET's with a Load button.
TEST_F(GetSendFiles, ThePopupsButtonsAreOkForSendAndLoadForGet) {
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    LeftClick(panelMain, MAIN_SEND);
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    LeftClick(panelMain, MAIN_GET);
    const auto& shown = ui_inspect::PopupsShown();
    // Both popups are shown even though each was cancelled, one for SEND and then one for GET.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].button, "OK");
    EXPECT_EQ(shown[1].button, "Load");
}

}  // namespace
