// A program in a real terminal for the tests that drive the ncurses display: a detached tmux
// server of its own with one session of a fixed size, its pane read back as text.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace mirntest {

// The tmux program, "" when it is not installed (the test then skips).
std::string findTmux();

// How long a wait lasts by default. The tests share a loaded machine, so the limit is generous:
// it only costs time when a test is about to fail anyway.
constexpr int kWaitSeconds = 30;

// Checks the condition every tenth of a second until it holds or the time is up; returns
// whether it held (checked once more at the end, so a slow last step still counts).
bool waitUntil(const std::function<bool()>& condition, int seconds = kWaitSeconds);

// Waits until the file exists and is not empty (a program's exit status written by the pane's
// shell, say); returns its content, "" when the time ran out.
std::string waitForFileText(const std::string& path, int seconds = kWaitSeconds);

// A capture with escapes (capture(true)) as the user sees it: colours and attributes
// dropped, the terminal's line-drawing characters (which tmux writes between SO and SI as
// their VT100 letters) as the Unicode characters they show.
std::string seenText(const std::string& escapedCapture);

class TmuxSession {
public:
    // `name` names the session and, with the process id, the server's socket, so that tests
    // running in parallel never meet.
    explicit TmuxSession(std::string name, int cols = 80, int rows = 25);
    ~TmuxSession();   // kills the server and everything still running in it
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool available() const { return !exe_.empty(); }
    // Starts the session running a shell command line; false when tmux refuses.
    bool start(const std::string& shellCommand);
    // Any tmux command on this server (the display variables of the test are not passed on).
    RunResult run(std::vector<std::string> args);
    // The pane's text; with `escapes`, the colours and attributes as escape sequences.
    std::string capture(bool escapes = false);
    // The pane as seen (seenText of the capture with escapes).
    std::string captureSeen();
    // Waits until the pane shows the text; returns the last capture.
    std::string waitFor(const std::string& text, int seconds = kWaitSeconds);
    // Waits until the pane shows the text; whether it did. lastScreen() holds what was seen.
    bool shows(const std::string& text, int seconds = kWaitSeconds);
    const std::string& lastScreen() const { return last_; }
    // Types the text literally (no key names), then Enter.
    void typeLine(const std::string& literal);
    // Sends keys by tmux's names ("Enter", "Escape", "C-c", "F5") or as plain characters.
    void sendKeys(const std::vector<std::string>& keys);
    const std::string& target() const { return name_; }
    // The process id of the pane's command (0 when unknown), for sending it signals.
    int panePid();

private:
    std::string exe_, name_, socket_, last_;
    int cols_, rows_;
};

}  // namespace mirntest
