// The test's end of the UI driver (tests/support/ui_driver): a program's real executable,
// started with Environment(), connects here and takes clicks, text reads, watches and dialog
// answers as a user would give them. Shared by the end-to-end suites of both programs.
#pragma once

#include <string>
#include <vector>

namespace mirx_test {

// Generous: CI may run the program on two loaded cores.
inline constexpr double kDriverReplyLimit = 150.0;

class UiDriver {
  public:
    struct Reply {
        bool ok = false;
        std::vector<std::string> fields;  // after "ok"; for an error its reason
        std::string Field(std::size_t i) const { return i < fields.size() ? fields[i] : ""; }
    };
    // One change of a watched control's text: steady-clock seconds and the text then.
    struct Change {
        double time = 0;
        std::string text;
    };

    // Listens on a socket in a fresh temporary directory.
    UiDriver();
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Entries to put first in the program's environment: the driver plugin is loaded and
    // connects here, and the program runs on the minimal platform, whose dialogs open (on the
    // offscreen platform the program's popups answer by themselves).
    std::vector<std::string> Environment() const;
    // Waits for the program's driver to connect and answer a ping.
    bool WaitConnected(double timeout);

    Reply Command(const std::vector<std::string>& fields, double timeout = kDriverReplyLimit);

    bool Click(const std::string& panelTitle, int control);
    // The control's text as shown; empty with ok false on failure.
    Reply Text(const std::string& panelTitle, int control);
    bool Watch(const std::string& panelTitle, int control, const std::string& file);
    // Waits for a dialog: kind ("file", "message", "dialog"), title, text.
    Reply Dialog();
    // Types path into the file dialog that opens and accepts it.
    Reply ChooseFile(const std::string& path);
    // Clicks the button so labelled on the dialog that opens.
    Reply Press(const std::string& button);

    // A right double click on the panel's own background.
    bool RightDoubleClick(const std::string& panelTitle);
    // Key presses into the control, which gets the focus first.
    bool Type(const std::string& panelTitle, int control, const std::string& text);
    // Return pressed on the control.
    bool Enter(const std::string& panelTitle, int control);
    // From now on every dialog shown is appended to file; ReadDialogRecord reads it back.
    bool RecordDialogs(const std::string& file);

    // Polls the control's text until it holds part or timeout seconds passed.
    bool WaitForText(const std::string& panelTitle, int control, const std::string& part,
                     double timeout, std::string* last = nullptr);

    static std::vector<Change> ReadWatchFile(const std::string& file);
    // Each dialog recorded: kind ("file", "message", "dialog"), title, text.
    static std::vector<std::vector<std::string>> ReadDialogRecord(const std::string& file);

  private:
    // Takes the program's connection once it comes, within timeout seconds.
    bool Accept(double timeout);

    std::string dir_;
    std::string socketPath_;
    int listenFd_ = -1;
    int fd_ = -1;
    std::string input_;
};

}  // namespace mirx_test
