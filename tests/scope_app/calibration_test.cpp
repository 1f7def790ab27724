// Calibration files and programming the linearisation table into the stand-in sensor.
#include "scope/app/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/formatio/formatio.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "scope/app/colors.h"
#include "scope/link/com232.h"
#include "scope/link/hwinfo.h"
#include "scope/paraset.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"
#include "tests/support/fifo.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlDouble;
using scope_test::CtrlString;
using scope_test::RaiseEvent;

// The table's marker and count integers 1000, 1001, ...
std::string TableText(int count, const char* marker = "[XFLASH]") {
    // Each value is followed by a space, except every 16th, which ends its line with CR LF; so
    // 1024 values make 64 lines.
    std::string t = std::string(marker) + "\r\n";
    for (int i = 0; i < count; ++i)
        t += std::to_string(1000 + i) + (i % 16 == 15 ? "\r\n" : " ");
    return t;
}

// Builds the header marker, eight tab-separated label and value lines, then TableText; a case can
// swap in its own slope or either marker.
std::string CalibrationText(int values, const char* first = "[HEADER]",
                            const char* slope = "15.875", const char* tableMarker = "[XFLASH]") {
    std::string t = std::string(first) + "\r\n";
    const char* labels[] = {"Serial", "Type", "Begin", "End", "um-Slope", "Offset", "A", "B"};
    const char* items[] = {"123", "7", "1", "4096", slope, "0.5", "1", "2"};
    for (int i = 0; i < 8; ++i)
        t += std::string(labels[i]) + "\t" + items[i] + "\r\n";
    return t + TableText(values, tableMarker);
}

// count values of a linearisation file, the edges of the 16-bit range first, then a spread.
std::vector<uint16_t> LinValues(int count) {
    std::vector<uint16_t> v(static_cast<std::size_t>(count));
    const uint16_t edges[] = {0, 1, 32767, 32768, 32769, 65534, 65535};
    for (int i = 0; i < count; ++i)
        v[i] = i < 7 ? edges[i] : static_cast<uint16_t>(i * 97 + 11);
    return v;
}

// The values as one line, separated as given, with a CR LF end.
std::string LinText(const std::vector<uint16_t>& values, const char* separator = "\t") {
    std::string t;
    for (std::size_t i = 0; i < values.size(); ++i)
        t += (i ? separator : "") + std::to_string(values[i]);
    return t + "\r\n";
}

// What a value of the file becomes in the table.
uint16_t Shifted(uint16_t value) {
    // Adds 32767 modulo 65536, in int so nothing wraps before the modulo: 0 becomes 32767, 32769
    // wraps to 0 and 65535 to 32766.
    return static_cast<uint16_t>((value + 32767) % 65536);
}

class Calibration : public scope_test::ScopeFixture {
  protected:
    // The service state outlives a test's panels: it is switched until the button shows.
    void ServiceOn() {
        // Each right double click toggles the service state, which carries over from earlier
        // tests; so one or two clicks bring the write button up, and the assertion stops the test
        // if two do not.
        for (int tries = 0; tries < 2 && Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_VISIBLE) != 1;
             ++tries)
            RaiseEvent(panelCalib, CALIB_HWINFO, EVENT_RIGHT_DOUBLE_CLICK);
        ASSERT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_VISIBLE), 1);
    }
    // Writes the linearisation file, answers its popup with it and reads it.
    int ReadLin(const std::string& text) {
        // The file is written before its path is queued as the popup's answer, since the reader
        // asks a file popup for the path and then opens that answer.
        const std::string path = programDir->File("LIN.DAT");
        std::ofstream(path, std::ios::binary) << text;
        ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
        return ReadLinDataFromFile();
    }
    // The same for the calibration file, which is loaded through the select-file button's commit
    // event.
    void Load(const std::string& text) {
        const std::string path = programDir->File("XF-LINEAR.DAT");
        std::ofstream(path, std::ios::binary) << text;
        ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, path});
        RaiseEvent(panelCalib, CALIB_SELECT_FILE, EVENT_COMMIT);
    }
};

TEST_F(Calibration, AGoodFileFillsTheTableAndTheSlope) {
    StartWithoutSensor();
    ASSERT_NO_FATAL_FAILURE(ServiceOn());
    EXPECT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_VISIBLE), 1);
    // The button is visible but dimmed until a file has been loaded.
    EXPECT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_DIMMED), 1);
    Load(CalibrationText(1024));
    // 15.875 × 1024 = 16256: the slope is kept in 1024ths.
    EXPECT_EQ(para1.umSlope, 16256u);
    EXPECT_DOUBLE_EQ(CtrlDouble(panelCalib, CALIB_UMSLOPE), 15.875);
    EXPECT_EQ(linTable[0], 1000);
    EXPECT_EQ(linTable[1023], 2023);
    // The file held 1024 values, so word 1024 keeps 0.
    EXPECT_EQ(linTable[1024], 0);
    std::string line;
    GetTextBoxLine(panelCalib, CALIB_FILE, 0, &line);
    EXPECT_EQ(line, programDir->File("XF-LINEAR.DAT"));
    EXPECT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_DIMMED), 0);

    RaiseEvent(panelCalib, CALIB_HWINFO, EVENT_RIGHT_DOUBLE_CLICK);
    EXPECT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_VISIBLE), 0);
    RaiseEvent(panelCalib, CALIB_HWINFO, EVENT_RIGHT_DOUBLE_CLICK);
    EXPECT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_DIMMED), 1);  // load again first
}

TEST_F(Calibration, FilesAreTakenOrRefusedWhole) {
    StartWithoutSensor();
    ASSERT_NO_FATAL_FAILURE(ServiceOn());
    constexpr uint32_t kBefore = 1024;
    struct Case {
        const char* name;
        std::string text;
        bool loads;
        uint32_t slope;  // umSlope afterwards
    };
    // 4194303.999 × 1024 = 4294967294.98, kept as 4294967294, just under 2^32, while 4194304 ×
    // 1024 = 2^32 is one past what umSlope holds; cases whose header is read but whose table is
    // refused expect 16256, because the slope takes the header's value even though the table and
    // the display are kept.
    const Case cases[] = {
        {"good", CalibrationText(1024), true, 16256},
        {"largest slope that fits", CalibrationText(1024, "[HEADER]", "4194303.999"), true,
         4294967294u},
        // Without "[HEADER]" the header lines are skipped and "[XFLASH]" must follow at once.
        {"other header marker", "[CALIB]\r\n" + TableText(1024), true, kBefore},
        {"other header marker with header lines", CalibrationText(1024, "[CALIB]"), false, kBefore},
        {"table first", CalibrationText(1024, "[XFLASH]"), false, kBefore},
        // A marker is all of its eight characters.
        {"header marker with another last character", CalibrationText(1024, "[HEADER}"), false,
         kBefore},
        {"table marker with another last character",
         CalibrationText(1024, "[HEADER]", "15.875", "[XFLASHX"), false, 16256},
        {"table marker with another last character and no header",
         "[CALIB]\r\n" + TableText(1024, "[XFLASHX"), false, kBefore},
        {"short table", CalibrationText(1000), false, 16256},
        {"inf", CalibrationText(1024, "[HEADER]", "inf"), false, kBefore},
        {"-inf", CalibrationText(1024, "[HEADER]", "-inf"), false, kBefore},
        {"nan", CalibrationText(1024, "[HEADER]", "nan"), false, kBefore},
        {"1e300", CalibrationText(1024, "[HEADER]", "1e300"), false, kBefore},
        {"beyond double", CalibrationText(1024, "[HEADER]", "1e400"), false, kBefore},
        {"one past the field", CalibrationText(1024, "[HEADER]", "4194304"), false, kBefore},
        {"negative", CalibrationText(1024, "[HEADER]", "-15.875"), false, kBefore},
        {"no number", CalibrationText(1024, "[HEADER]", "abc"), false, kBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same slope, display, file line and a table of 77s, so that a
        // partial load shows.
        para1.umSlope = kBefore;
        SetCtrlVal(panelCalib, CALIB_UMSLOPE, 2.5);
        ResetTextBox(panelCalib, CALIB_FILE, "before");
        std::fill(std::begin(linTable), std::end(linTable), uint16_t{77});
        Load(c.text);
        EXPECT_EQ(para1.umSlope, c.slope);
        std::string line;
        GetTextBoxLine(panelCalib, CALIB_FILE, 0, &line);
        if (c.loads) {
            EXPECT_EQ(line, programDir->File("XF-LINEAR.DAT"));
            EXPECT_EQ(linTable[0], 1000);
            EXPECT_EQ(linTable[1023], 2023);
            // Word 1024 was not in the file, so it keeps 77.
            EXPECT_EQ(linTable[1024], 77);
            // Compared as float because the display shows umSlope / 1024, which for 4294967294
            // carries rounding.
            EXPECT_FLOAT_EQ(static_cast<float>(CtrlDouble(panelCalib, CALIB_UMSLOPE)),
                            static_cast<float>(c.slope / 1024.0));
            EXPECT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_DIMMED), 0);
        } else {
            // A refused file shows the no-file message in place of the path.
            EXPECT_EQ(line, "No Calibration-Data-File selected!");
            EXPECT_EQ(linTable[0], 77);
            EXPECT_EQ(linTable[1023], 77);
            EXPECT_DOUBLE_EQ(CtrlDouble(panelCalib, CALIB_UMSLOPE), 2.5);
        }
    }
    // A cancelled popup loads nothing, so the table keeps its 77s.
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    RaiseEvent(panelCalib, CALIB_SELECT_FILE, EVENT_COMMIT);
    EXPECT_EQ(linTable[5], 77);
}

// The file is the user's choice: a FIFO there is refused at once, not waited on for a writer.
TEST_F(Calibration, AFifoIsRefusedWithoutWaitingForAWriter) {
    StartWithoutSensor();
    ASSERT_NO_FATAL_FAILURE(ServiceOn());
    // A FIFO that no one writes to, placed at the calibration file's path.
    mirx_test::WriterlessFifo fifo(programDir->File("XF-LINEAR.DAT"));
    ASSERT_TRUE(fifo.Made());
    std::fill(std::begin(linTable), std::end(linTable), uint16_t{77});
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, fifo.path()});
    RaiseEvent(panelCalib, CALIB_SELECT_FILE, EVENT_COMMIT);
    EXPECT_FALSE(fifo.Rescued()) << "the open waited for a writer";
    std::string line;
    GetTextBoxLine(panelCalib, CALIB_FILE, 0, &line);
    EXPECT_EQ(line, "No Calibration-Data-File selected!");
    EXPECT_EQ(linTable[0], 77);
    // After the refusal, the write button stays dimmed.
    EXPECT_EQ(Attr(panelCalib, CALIB_WRITE_XFLASH, ATTR_DIMMED), 1);
}

// A model 400 takes 1024 values, any other model 2048; each is shifted by 32767 into the table,
// and the words beyond what was read keep their values.
TEST_F(Calibration, TheLinearisationReaderFillsTheTableForTheModel) {
    StartWithoutSensor();
    struct Case {
        const char* name;
        uint16_t model;
        int count;
        const char* separator;
    };
    const Case cases[] = {
        {"model 400", 400, 1024, "\t"},
        {"the start-up model", 80, 2048, "\t"},
        {"the stand-in's model", 20650, 2048, "\t"},
        {"model 401", 401, 2048, "\t"},
        {"one value a line", 400, 1024, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // sensorModel is set directly; it decides whether the reader takes 1024 or 2048 values.
        sensorModel = c.model;
        std::fill(std::begin(linTable), std::end(linTable), uint16_t{77});
        // Cleared so that each case counts only its own popup.
        ui_inspect::ClearPopupsShown();
        const std::vector<uint16_t> values = LinValues(c.count);
        EXPECT_EQ(ReadLin(LinText(values, c.separator)), 0);
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(linTable[i], Shifted(values[i])) << i;
        // Words past the model's count keep 77.
        for (int i = c.count; i < kLinTableWords; ++i)
            ASSERT_EQ(linTable[i], 77) << i;
        ASSERT_EQ(ui_inspect::PopupsShown().size(), 1u);
        EXPECT_EQ(ui_inspect::PopupsShown()[0].kind, "file");
        EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "MIRX-75-Series-Linearisation-File");
    }
    // The same popup as the calibration file's but for its title.
    const ui_inspect::PopupShown lin = ui_inspect::PopupsShown().at(0);
    ui_inspect::ClearPopupsShown();
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    RaiseEvent(panelCalib, CALIB_SELECT_FILE, EVENT_COMMIT);
    ASSERT_EQ(ui_inspect::PopupsShown().size(), 1u);
    EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "MIRX-75-Calibration-File");
    EXPECT_EQ(lin.text, ui_inspect::PopupsShown()[0].text);
    EXPECT_EQ(lin.button, ui_inspect::PopupsShown()[0].button);
    // The table still holds the last case's LinValues(1024); each check names the file value it
    // came from, shifted by 32767.
    EXPECT_EQ(linTable[0], 32767);  // 0
    EXPECT_EQ(linTable[2], 65534);  // 32767
    EXPECT_EQ(linTable[3], 65535);  // 32768
    EXPECT_EQ(linTable[4], 0);      // 32769
    EXPECT_EQ(linTable[6], 32766);  // 65535
}

// A file that does not hold exactly the model's count of 16-bit values is refused whole with the
// reader's code, and so is a cancelled popup (1); the table keeps what it held.
TEST_F(Calibration, TheLinearisationReaderRefusesAFileThatIsNotWhole) {
    StartWithoutSensor();
    std::string notANumber = LinText(LinValues(2048));
    // The first tab becomes a tab plus "x", so the second word reads "x1" and is no number.
    notANumber.replace(notANumber.find('\t'), 1, "\tx");
    // This makes 2048 words, the last of them 65536, one past 16 bits.
    std::string outOfRange = LinText(LinValues(2047)) + "65536\r\n";
    // -1 plus 1023 values gives 1024 words for model 400, so only the sign is wrong.
    std::string negative = "-1\t" + LinText(LinValues(1023));
    struct Case {
        const char* name;
        uint16_t model;
        std::string text;
        int result;
    };
    const Case cases[] = {
        {"one short of 1024", 400, LinText(LinValues(1023)), FMTIO_ERR_TOO_FEW},
        {"one short of 2048", 80, LinText(LinValues(2047)), FMTIO_ERR_TOO_FEW},
        {"1024 where 2048 are read", 80, LinText(LinValues(1024)), FMTIO_ERR_TOO_FEW},
        {"empty", 80, "", FMTIO_ERR_TOO_FEW},
        {"one past 1024", 400, LinText(LinValues(1025)), FMTIO_ERR_TOO_MANY},
        {"2048 where 1024 are read", 400, LinText(LinValues(2048)), FMTIO_ERR_TOO_MANY},
        {"a word that is no number", 80, notANumber, FMTIO_ERR_NOT_A_NUMBER},
        {"a calibration file", 80, CalibrationText(1024), FMTIO_ERR_NOT_A_NUMBER},
        {"a value past 16 bits", 80, outOfRange, FMTIO_ERR_OUT_OF_RANGE},
        {"a negative value", 400, negative, FMTIO_ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensorModel = c.model;
        std::fill(std::begin(linTable), std::end(linTable), uint16_t{77});
        EXPECT_EQ(ReadLin(c.text), c.result);
        // All kLinTableWords words are still 77: a refused file writes nothing into the table.
        EXPECT_EQ(std::count(std::begin(linTable), std::end(linTable), 77), kLinTableWords);
    }

    std::fill(std::begin(linTable), std::end(linTable), uint16_t{77});
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, programDir->File("missing.dat")});
    EXPECT_EQ(ReadLinDataFromFile(), FMTIO_ERR_CANNOT_OPEN);
    ui_inspect::QueuePopupAnswer({VAL_NO_FILE_SELECTED, ""});
    // A cancelled popup returns 1, not a reader error code.
    EXPECT_EQ(ReadLinDataFromFile(), 1);
    mirx_test::WriterlessFifo fifo(programDir->File("LIN.FIFO"));
    ASSERT_TRUE(fifo.Made());
    ui_inspect::QueuePopupAnswer({VAL_EXISTING_FILE_SELECTED, fifo.path()});
    // The FIFO is refused as a read failure, and the next check shows that the open did not wait
    // for a writer.
    EXPECT_EQ(ReadLinDataFromFile(), FMTIO_ERR_READ_FAILED);
    EXPECT_FALSE(fifo.Rescued()) << "the open waited for a writer";
    EXPECT_EQ(std::count(std::begin(linTable), std::end(linTable), 77), kLinTableWords);
}

// Programming sends words 0 to 1023 only, whatever the linearisation file put beyond them.
TEST_F(Calibration, ProgrammingALinearisationTableSendsItsFirst1024Words) {
    StartWith({});
    // The calibration file is loaded first so the write button is undimmed; ReadLin then
    // overwrites the table with 2048 shifted values.
    Load(CalibrationText(1024));
    // Any model but 400 makes the reader take 2048 values, so words 1024 onward are filled and
    // must not be sent.
    ASSERT_NE(sensorModel, 400);
    const std::vector<uint16_t> values = LinValues(2048);
    ASSERT_EQ(ReadLin(LinText(values)), 0);
    auto before = sensor->Memory();
    RaiseEvent(panelCalib, CALIB_WRITE_XFLASH, EVENT_COMMIT);
    const auto frames = NewFrames();
    // Four page clears, then 128 writes of 8 words each: 128 × 8 = 1024 words.
    ASSERT_EQ(frames.size(), 4u + 128u);
    for (int b = 0; b < 128; ++b) {
        const auto& f = frames[4 + b];
        ASSERT_EQ(f.Command(), 182);
        // Write b goes to 0x1800 + 8b, so the last goes to 0x1BF8.
        EXPECT_EQ(f.Word(2), 0x1800 + 8 * b);
        for (int w = 0; w < 8; ++w)
            ASSERT_EQ(f.Word(4 + w), Shifted(values[8 * b + w])) << b << " " << w;
    }
    const auto memory = sensor->Memory();
    for (int i = 0; i < 1024; ++i) {
        // Sensor address 0x1800 lands at memory index 0x800.
        ASSERT_EQ(memory[0x800 + i], Shifted(values[i])) << i;
        // Copying the written range into the snapshot leaves the check below comparing only the
        // words outside it.
        before[0x800 + i] = memory[0x800 + i];
    }
    EXPECT_TRUE(memory == before) << "words outside pages 8 to 11 changed";
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Writing X-FLASH-PAGE: 11 ... OK!");
}

TEST_F(Calibration, ProgrammingClearsAndWritesPagesEightToEleven) {
    StartWith({});
    Load(CalibrationText(1024));
    RaiseEvent(panelCalib, CALIB_WRITE_XFLASH, EVENT_COMMIT);
    const auto frames = NewFrames();
    ASSERT_EQ(frames.size(), 4u + 128u);
    for (int p = 0; p < 4; ++p) {
        // Command 180 clears a page; page p starts at 0x1800 + 256p, and with page 0 at 0x1000,
        // (0x1800 - 0x1000) / 256 = 8 is the first page.
        EXPECT_EQ(frames[p].Command(), 180);
        EXPECT_EQ(frames[p].Word(2), 0x1800 + 256 * p);
        for (int w = 3; w < 18; ++w)
            EXPECT_EQ(frames[p].Word(w), 0x00AA);
    }
    for (int b = 0; b < 128; ++b) {
        const auto& f = frames[4 + b];
        ASSERT_EQ(f.Command(), 182);
        EXPECT_EQ(f.Word(2), 0x1800 + 8 * b);
        // Word 3 is the count, 8; word 4 is the block's first value, and TableText made value i
        // equal to 1000 + i.
        EXPECT_EQ(f.Word(3), 8);
        EXPECT_EQ(f.Word(4), 1000 + 8 * b);
    }
    const auto memory = sensor->Memory();
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(memory[0x800 + i], linTable[i]) << i;
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Writing X-FLASH-PAGE: 11 ... OK!");
    // The 128 writes fall 32 to each of the four pages, and the graph is cleared as each page
    // starts, so only the last page's 32 bars remain.
    int bars = 0;
    for (const auto& p : ui_inspect::Plots(panelMain, MAIN_MEAS_GRAPH))
        bars += p.color == kColorGreen;
    EXPECT_EQ(bars, 32);  // each page starts with a cleared graph
}

TEST_F(Calibration, ASilentSensorStopsAtTheFirstClear) {
    mirx::sensor::Options options;
    options.faults.silent = true;
    StartWith(options);
    Load(CalibrationText(1024));
    RaiseEvent(panelCalib, CALIB_WRITE_XFLASH, EVENT_COMMIT);
    // Only the first clear frame is sent; the program stops when its wait for the answer runs out.
    EXPECT_EQ(NewFrames().size(), 1u);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout-RS-232...");
}

TEST_F(Calibration, WriteWithoutAFileIsRefused) {
    StartWith({});
    // The text box holds the no-file message, which the write handler takes as no file chosen.
    ResetTextBox(panelCalib, CALIB_FILE, "No Calibration-Data-File selected!");
    ui_inspect::ClearPopupsShown();
    RaiseEvent(panelCalib, CALIB_WRITE_XFLASH, EVENT_COMMIT);
    ASSERT_EQ(ui_inspect::PopupsShown().size(), 1u);
    EXPECT_EQ(ui_inspect::PopupsShown()[0].title, "Attention!");
    EXPECT_EQ(ui_inspect::PopupsShown()[0].text,
              "Look-Up-Table not written - no such file selected!");
    // Nothing reaches the sensor.
    EXPECT_EQ(NewFrames().size(), 0u);
}

TEST_F(Calibration, PageZeroIsNeverCleared) {
    StartWith({});
    // 0x1000 is refused: the call returns 0 with an error status and sends nothing.
    EXPECT_EQ(ClearXFLASH(0x1000), 0);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "error:FLASH-address out of range");
    EXPECT_EQ(NewFrames().size(), 0u);
    // 7936 = 0x1F00 is page (0x1F00 - 0x1000) / 256 = 15; a clear that succeeds returns 1.
    EXPECT_EQ(ClearXFLASH(7936), 1);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Clearing X-FLASH-PAGE: 15 ... OK!");
}

}  // namespace
