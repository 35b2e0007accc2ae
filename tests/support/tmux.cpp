/*
 * Drives tmux for the terminal tests. Each tmux command runs as a separate client process through
 * runProgram, against this session's own socket and with an empty config file. waitUntil polls a
 * condition against a deadline; shows and waitFor use it to recapture the pane until the text
 * appears, keeping the latest capture in last_. seenText turns an escaped capture into plain text,
 * showing VT100 graphics letters as Unicode box characters. The destructor kills the whole server.
 */
#include "tests/support/tmux.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace mirntest {

std::string findTmux() {
    // Only these three fixed paths are tried; PATH is not searched.
    for (const char* p : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

bool waitUntil(const std::function<bool()>& condition, int seconds) {
    // A deadline, not a count of rounds: each round may itself take long on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // One more check after the deadline, so a condition met during the last sleep still counts.
    return condition();
}

std::string waitForFileText(const std::string& path, int seconds) {
    std::string text;
    waitUntil(
        [&] {
            text = readFile(path);
            // An empty file counts as not yet written, so a file that stays empty returns "".
            return !text.empty();
        },
        seconds);
    return text;
}

namespace {

// The VT100 special graphics the programs use, as Unicode.
const char* vt100Graphic(char letter) {
    switch (letter) {
        case 'j': return "\u2518";
        case 'k': return "\u2510";
        case 'l': return "\u250C";
        case 'm': return "\u2514";
        case 'n': return "\u253C";
        case 'q': return "\u2500";
        case 'x': return "\u2502";
        case 't': return "\u251C";
        case 'u': return "\u2524";
        case 'v': return "\u2534";
        case 'w': return "\u252C";
        case 'a': return "\u2592";
        case '0': return "\u2588";
        case 'f': return "\u00B0";
        case 'g': return "\u00B1";
        case '~': return "\u00B7";
        // Letters without a mapping return nullptr and are copied through unchanged.
        default: return nullptr;
    }
}

}  // namespace

std::string seenText(const std::string& escaped) {
    std::string out;
    bool graphics = false;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\x1b' && i + 1 < escaped.size() && escaped[i + 1] == '[') {
            // The parameter bytes are skipped up to the final byte in '@'..'~'. For "\x1b[1;31m",
            // i stops on 'm' and the loop's ++i steps past it.
            i += 2;   // a control sequence: parameters, then a final letter
            while (i < escaped.size() && !(escaped[i] >= '@' && escaped[i] <= '~')) ++i;
            continue;
        }
        if (c == '\x1b' && i + 2 < escaped.size() && escaped[i + 1] == '(') {
            // ESC ( 0 selects line drawing, and any other designator such as ESC ( B leaves it. i
            // += 2 plus the loop's ++i consumes all three bytes.
            graphics = escaped[i + 2] == '0';
            i += 2;
            continue;
        }
        if (c == '\x0e' || c == '\x0f') {
            // SO (0x0E) switches to graphics and SI (0x0F) switches back, independent of the ESC (
            // state.
            graphics = c == '\x0e';
            continue;
        }
        const char* g = graphics ? vt100Graphic(c) : nullptr;
        if (g) out += g;
        else out += c;
    }
    return out;
}

TmuxSession::TmuxSession(std::string name, int cols, int rows)
    : exe_(findTmux()),
      name_(std::move(name)),
      socket_(name_ + std::to_string(::getpid())),
      cols_(cols),
      rows_(rows) {}

TmuxSession::~TmuxSession() {
    // With no tmux nothing was started, so nothing is killed.
    if (available()) run({"kill-server"});
}

RunResult TmuxSession::run(std::vector<std::string> args) {
    if (!available()) return {};
    // -L selects this session's private server. -f /dev/null keeps the user's tmux configuration
    // out, so every machine sees the same behaviour.
    args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
    // The program in the pane must use the terminal, not a headless display, and tmux must
    // not take this for a nested session.
    return runProgram(exe_, args, {{"MIRN_DISPLAY", "\x01"}, {"TMUX", "\x01"}});
}

bool TmuxSession::start(const std::string& shellCommand) {
    // -d starts the session detached, with the pane fixed at cols_ by rows_.
    return run({"new-session", "-d", "-s", name_, "-x", std::to_string(cols_), "-y",
                std::to_string(rows_), shellCommand})
               .exitCode == 0;
}

std::string TmuxSession::capture(bool escapes) {
    std::vector<std::string> args{"capture-pane", "-p", "-t", name_};
    if (escapes) args.push_back("-e");
    return run(args).out;
}

std::string TmuxSession::waitFor(const std::string& text, int seconds) {
    shows(text, seconds);
    // Returns the last capture even when the wait timed out, so a failing test can print what was
    // on screen.
    return last_;
}

bool TmuxSession::shows(const std::string& text, int seconds) {
    return waitUntil(
        [&] {
            last_ = capture();
            return last_.find(text) != std::string::npos;
        },
        seconds);
}

std::string TmuxSession::captureSeen() { return seenText(capture(true)); }

int TmuxSession::panePid() {
    const std::string out = run({"display-message", "-p", "-t", name_, "#{pane_pid}"}).out;
    // atoi turns empty or non-numeric output, for example from a failed command, into 0.
    return std::atoi(out.c_str());
}

void TmuxSession::typeLine(const std::string& literal) {
    // -l sends the text literally, so words like "Enter" inside it are not taken as key names. An
    // empty literal is skipped, and Enter is sent as a separate key.
    if (!literal.empty()) run({"send-keys", "-t", name_, "-l", literal});
    run({"send-keys", "-t", name_, "Enter"});
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"send-keys", "-t", name_};
    args.insert(args.end(), keys.begin(), keys.end());
    run(args);
}

}  // namespace mirntest
