// The connect popup's buttons against the stand-in sensor, with real clicks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "scope/link/com232.h"
#include "scope/link/queries.h"
#include "scope/scope_uir.h"
#include "scope/state.h"
#include "tests/scope_support/scope_fixture.h"

namespace {

using scope_test::Attr;
using scope_test::CtrlInt;
using scope_test::CtrlString;
using scope_test::LeftClick;

// Drives the connect popup with real clicks against the sensor the fixture starts, and checks what
// Try, Discard, Accept and the baud-rate change leave in comPort, baudIndex and savedComPort, in
// the panel controls and in the ini file. Each test starts with default sensor options and opens
// the popup through the main panel's connect button. Tests point a port number at a device path
// through a MIRX_COMn environment variable set before the click. PopupVisible returns -1 if the
// attribute read leaves its value unset.
int PopupVisible() {
    int v = -1;
    GetPanelAttribute(panelConnect, ATTR_VISIBLE, &v);
    return v;
}

class ConnectPopup : public scope_test::ScopeFixture {
  protected:
    void Open() {
        LeftClick(panelMain, MAIN_CONNECT);
        ASSERT_EQ(PopupVisible(), 1);
    }
};

// Accept stays dimmed until a Try succeeds. The Try shows firmwareInfo in the popup and runs the
// connect sequence again, so the first new frame carries command 5.
TEST_F(ConnectPopup, TryToConnectGoodEnablesAccept) {
    StartWith({});
    Open();
    EXPECT_EQ(Attr(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED), 1);
    LeftClick(panelConnect, CONNECT_TRY);
    EXPECT_EQ(Attr(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED), 0);
    EXPECT_EQ(CtrlString(panelConnect, CONNECT_STATUS), std::string(firmwareInfo));
    EXPECT_EQ(NewFrames().front().Command(), 5);  // the connect sequence ran again
}

// Port 9 points at a path that does not exist, so the Try fails. Port 1's queue length then
// reports kComErrPortNotOpen, which shows the earlier port was closed before the failed open.
TEST_F(ConnectPopup, TryToConnectOnAMissingPortDimsAcceptAndClosesTheOldPort) {
    StartWith({});
    setenv("MIRX_COM9", "/nonexistent/port", 1);
    Open();
    SetCtrlVal(panelConnect, CONNECT_COMPORT, 9);
    LeftClick(panelConnect, CONNECT_TRY);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Cannot open port");
    EXPECT_EQ(CtrlString(panelConnect, CONNECT_STATUS), "Cannot open port");
    EXPECT_EQ(Attr(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED), 1);
    EXPECT_EQ(GetInQLen(1), kComErrPortNotOpen);
}

// The test makes two successful Tries, to port 2 and then port 1. Discard goes back to the port in
// use before the last Try, resets the port control, closes the popup, releases the main connect
// button and dims Accept again.
TEST_F(ConnectPopup, DiscardBringsBackThePortOfBeforeTheLastTry) {
    StartWith({});
    setenv("MIRX_COM2", sensor->SlavePath().c_str(), 1);
    Open();
    SetCtrlVal(panelConnect, CONNECT_COMPORT, 2);
    LeftClick(panelConnect, CONNECT_TRY);
    ASSERT_EQ(comPort, 2);
    SetCtrlVal(panelConnect, CONNECT_COMPORT, 1);
    LeftClick(panelConnect, CONNECT_TRY);
    ASSERT_EQ(comPort, 1);
    LeftClick(panelConnect, CONNECT_DISCARD);
    EXPECT_EQ(comPort, 2);
    EXPECT_EQ(CtrlInt(panelConnect, CONNECT_COMPORT), 2);
    EXPECT_EQ(PopupVisible(), 0);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_CONNECT), 0);
    EXPECT_EQ(Attr(panelConnect, CONNECT_ACCEPT, ATTR_DIMMED), 1);
}

// Accept takes the port and baud controls as they stand at the click, even when they were changed
// after the Try. It writes both to the ini file as adjacent lines that end in CRLF.
TEST_F(ConnectPopup, AcceptTakesTheControlsAndStoresThem) {
    StartWith({});
    Open();
    LeftClick(panelConnect, CONNECT_TRY);
    SetCtrlVal(panelConnect, CONNECT_COMPORT, 4);
    SetCtrlVal(panelConnect, CONNECT_BAUD, 2);
    LeftClick(panelConnect, CONNECT_ACCEPT);
    EXPECT_EQ(comPort, 4);
    EXPECT_EQ(baudIndex, 2);
    EXPECT_EQ(savedComPort, 4);
    EXPECT_EQ(PopupVisible(), 0);
    EXPECT_EQ(CtrlInt(panelMain, MAIN_CONNECT), 0);
    std::ifstream f(programDir->File("MIRX-Scope.ini"));
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("COM Port = 4\r\nBAUDRATE = 2\r\n"), std::string::npos);
}

// The sensor gets command 190 with the chosen index 4 in word 2 and words 3 to 17 at zero. It
// moves to 115200 only after its acknowledgement, and the line still answers at the new rate.
TEST_F(ConnectPopup, BaudRateChangeReopensAtTheNewRate) {
    StartWith({});
    Open();
    SetCtrlVal(panelConnect, CONNECT_BAUD, 4);
    LeftClick(panelConnect, CONNECT_CHANGE_BAUD);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Baudrate-change OK!");
    // The sensor switches once its acknowledgement is out.
    EXPECT_TRUE(scope_test::WaitUntil([this] { return sensor->Baud() == 115200; },
                                      scope_test::kConditionLimit));
    const auto frames = NewFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].Command(), 190);
    EXPECT_EQ(frames[0].Word(2), 4);
    for (int w = 3; w < 18; ++w)
        EXPECT_EQ(frames[0].Word(w), 0);
    EXPECT_EQ(CheckComLine(comPort), 1);  // the line works at 115200
}

// Port 3 is never opened, so the request gets no answer: the status reports a timeout and the
// sensor keeps 19200.
TEST_F(ConnectPopup, BaudRateChangeOnAPortThatIsNotOpenTimesOut) {
    StartWith({});
    Open();
    SetCtrlVal(panelConnect, CONNECT_COMPORT, 3);
    LeftClick(panelConnect, CONNECT_CHANGE_BAUD);
    EXPECT_EQ(CtrlString(panelMain, MAIN_STATUS), "Timeout: changing RS-232-baudrate...");
    EXPECT_EQ(sensor->Baud(), 19200);
}

}  // namespace
