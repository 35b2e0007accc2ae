// The real terminal path: the probe program runs through the ncurses display inside a tmux
// session; keys go in with send-keys and the screen comes back with capture-pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/harness.h"
#include "tests/support/tmux.h"

namespace {

const std::string kProbe = SCREEN_PROBE;

class TmuxSession {
public:
    // Runs command in a detached session of its own server, width x height cells.
    TmuxSession(const std::string& command, int width, int height) {
        static int counter = 0;
        socket_ = "mirn-pscreen-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        auto r = tmux({"new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
                       command + "; echo EXIT=$?; sleep 60"});
        started_ = r.exitCode == 0;
    }
    ~TmuxSession() { tmux({"kill-server"}); }
    bool started() const { return started_; }

    mirntest::RunResult tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return mirntest::runProgram("/usr/bin/tmux", args, {}, "", 20);
    }
    std::string capture(bool escapes = false) {
        std::vector<std::string> args{"capture-pane", "-p"};
        if (escapes) args.push_back("-e");
        return tmux(args).out;
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args{"send-keys"};
        args.insert(args.end(), names.begin(), names.end());
        tmux(args);
    }
    void literal(const std::string& text) { tmux({"send-keys", "-l", text}); }
    // Waits up to 10 s for text to appear on the screen.
    bool waitFor(const std::string& text) {
        for (int i = 0; i < 200; ++i) {
            if (capture().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits up to 10 s for a screen line that is exactly text (capture-pane drops the
    // trailing blanks).
    bool waitForLine(const std::string& text) {
        for (int i = 0; i < 200; ++i) {
            std::string screen = "\n" + capture();
            if (screen.find("\n" + text + "\n") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The process the pane's shell runs (the probe), or 0.
    pid_t childOfPane() {
        std::string pid = tmux({"list-panes", "-F", "#{pane_pid}"}).out;
        while (!pid.empty() && pid.back() == '\n') pid.pop_back();
        std::string kids = mirntest::readFile("/proc/" + pid + "/task/" + pid + "/children");
        return kids.empty() ? 0 : static_cast<pid_t>(std::stol(kids));
    }

private:
    std::string socket_;
    bool started_ = false;
};

std::string env(const std::string& term, const std::string& lang) {
    return "env TERM=" + term + " LANG=" + lang + " LC_ALL= NO_COLOR= " + kProbe;
}

TEST(TmuxScreen, KeysScreenAndColoursOnARealTerminal) {
    TmuxSession t(env("xterm-256color", "C.UTF-8") + " interactive", 80, 25);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Press keys")) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(screen.find(" Probe \u2550\u2550 \u2591\u2592\u2593\u2588 \u263A\u263B\u2665 done"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\u2552\u2550\u2550"), std::string::npos);
    EXPECT_NE(screen.find("Video 3, line mode 0 rows"), std::string::npos) << screen;
    // White on blue (0x17/0x1F) is ANSI blue 4; the blink bit shows as blink.
    std::string colours = t.capture(true);
    EXPECT_NE(colours.find("44m"), std::string::npos);
    EXPECT_NE(colours.find("\x1b[5m"), std::string::npos) << colours;

    struct Case {
        std::vector<std::string> keys;
        const char* shows;
    };
    const Case cases[] = {
        {{"F1"}, "Last: key 0 59"},      {{"F10"}, "Last: key 0 68"},
        {{"C-F1"}, "Last: key 0 94"},    {{"C-F8"}, "Last: key 0 101"},
        {{"Home"}, "Last: key 0 71"},    {{"End"}, "Last: key 0 79"},
        {{"PPage"}, "Last: key 0 73"},   {{"NPage"}, "Last: key 0 81"},
        {{"Up"}, "Last: key 0 72"},      {{"Down"}, "Last: key 0 80"},
        {{"Left"}, "Last: key 0 75"},    {{"Right"}, "Last: key 0 77"},
        {{"IC"}, "Last: key 0 82"},      {{"DC"}, "Last: key 0 83"},
        {{"C-Left"}, "Last: key 0 115"}, {{"C-Right"}, "Last: key 0 116"},
        {{"C-Home"}, "Last: key 0 119"}, {{"C-End"}, "Last: key 0 117"},
        {{"BTab"}, "Last: key 0 15"},    {{"M-x"}, "Last: key 0 45"},
        {{"C-c"}, "Last: key 3 46"},     {{"Enter"}, "Last: key 13 28"},
        {{"BSpace"}, "Last: key 8 14"},  {{"z"}, "Last: key 122 44"},
    };
    for (const auto& c : cases) {
        t.keys(c.keys);
        EXPECT_TRUE(t.waitForLine(c.shows)) << c.keys[0] << "\n" << t.capture();
    }
    // A mouse report as the terminal sends it (SGR form): left button at column 5, row 6.
    t.literal("\x1b[<0;5;6M\x1b[<0;5;6m");
    EXPECT_TRUE(t.waitFor("Last: key 0 239 at 5,6")) << t.capture();

    // Hand the terminal to a child and take it back: the screen is drawn again.
    t.keys({"s"});
    EXPECT_TRUE(t.waitForLine("Last: key 115 31")) << t.capture();
    screen = t.capture();
    EXPECT_EQ(screen.find("child ran"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" Probe "), std::string::npos) << screen;
    t.keys({"F2"});
    EXPECT_TRUE(t.waitFor("Last: key 0 60")) << "keys still decoded after the child";

    t.keys({"Escape"});
    EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
}

// The cursor stands where the program puts it, in the PC's shapes: an underline, and a block
// for the insert-mode cursor, set by the terminal's cursor style; the terminal's own style is
// given back before the program ends.
TEST(TmuxScreen, CursorPlaceAndShape) {
    mirntest::TempDir dir;
    std::string out = dir.file("pane.out");
    TmuxSession t(env("xterm-256color", "C.UTF-8") + " interactive", 80, 25);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Press keys")) << t.capture();
    EXPECT_EQ(t.tmux({"display", "-p", "#{cursor_x},#{cursor_y},#{cursor_flag}"}).out, "9,8,1\n");
    t.tmux({"pipe-pane", "-o", "cat > " + out});
    // Waits until the pane's output holds bytes after position from; their position or npos.
    auto outputHas = [&](const std::string& bytes, size_t from) {
        for (int i = 0; i < 200; ++i) {
            size_t at = mirntest::readFile(out).find(bytes, from);
            if (at != std::string::npos) return at;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string::npos;
    };
    const std::string block = "\x1b[1 q", underline = "\x1b[3 q", reset = "\x1b[2 q";
    t.keys({"i"});
    size_t at = outputHas(block, 0);
    ASSERT_NE(at, std::string::npos) << "block cursor in insert mode";
    t.keys({"i"});
    at = outputHas(underline, at);
    ASSERT_NE(at, std::string::npos) << "underline cursor again";
    t.keys({"i"});
    at = outputHas(block, at);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(t.tmux({"display", "-p", "#{cursor_x},#{cursor_y},#{cursor_flag}"}).out, "9,8,1\n");
    t.keys({"Escape"});
    EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
    EXPECT_NE(outputHas(reset, at), std::string::npos) << "the terminal's cursor style at the end";
}

// A program busy drawing (no key read) follows a resize of the window: what a smaller window
// cut off is drawn again when it grows back.
TEST(TmuxScreen, ResizeWhileBusy) {
    TmuxSession t(env("xterm-256color", "C.UTF-8") + " draw ticks:200", 80, 25);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Tick ")) << t.capture();
    t.tmux({"resize-window", "-x", "30", "-y", "8"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    t.tmux({"resize-window", "-x", "80", "-y", "25"});
    // The window's right corner (column 40) and bottom line (row 12) are back.
    EXPECT_TRUE(t.waitFor("\u2550\u2555")) << t.capture();
    EXPECT_TRUE(t.waitFor("\u2558\u2550\u2550")) << t.capture();
    EXPECT_EQ(t.capture().find("EXIT="), std::string::npos) << "still busy when checked";
}

// Updates coming faster than the display draws them are held back, but the last one is on
// the screen by the time the program waits: for a key, or in a delay.
TEST(TmuxScreen, LastOfManyQuickUpdatesIsShownWhenTheProgramWaits) {
    for (const char* wait : {"read", "delay:20000"}) {
        SCOPED_TRACE(wait);
        TmuxSession t(env("xterm-256color", "C.UTF-8") + " draw burst:100000 " + wait, 80, 25);
        ASSERT_TRUE(t.started());
        EXPECT_TRUE(t.waitFor("Burst 100000 ")) << t.capture();
        EXPECT_EQ(t.capture().find("EXIT="), std::string::npos) << "still waiting when checked";
    }
}

// At the pause on the plain terminal (after a child), Ctrl-C is a key like any other: it
// ends the pause, and the program goes on and ends normally.
TEST(TmuxScreen, CtrlCAtThePauseIsAKey) {
    TmuxSession t(env("xterm-256color", "C.UTF-8") + " draw pause timeout:10000", 80, 25);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Press any key to go on.")) << t.capture();
    t.keys({"C-c"});
    EXPECT_TRUE(t.waitFor("Pause over")) << t.capture();
    t.keys({"x"});
    EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
}

TEST(TmuxScreen, SmallTerminalShowsTheTopLeftPart) {
    TmuxSession t(env("xterm-256color", "C.UTF-8") + " interactive", 40, 10);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Press keys")) << t.capture();
    t.keys({"F3"});
    EXPECT_TRUE(t.waitForLine("Last: key 0 61")) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(screen.find(" Probe \u2550\u2550"), std::string::npos) << screen;
    t.keys({"Escape"});
    EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
}

// A terminal one row shorter than the screen says so once on its top row, until the first
// key; a terminal of the screen's size shows the screen as it is.
TEST(TmuxScreen, NoticeOnlyWhenTheTerminalIsSmaller) {
    const std::string notice = "The terminal (80x24) is smaller than the screen (80x25)";
    for (int rows : {24, 25}) {
        SCOPED_TRACE(rows);
        TmuxSession t(env("xterm-256color", "C.UTF-8") + " interactive", 80, rows);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitFor("Press keys")) << t.capture();
        if (rows == 24) {
            EXPECT_TRUE(t.waitFor(notice)) << t.capture();
            EXPECT_EQ(t.capture().find(" Probe "), std::string::npos) << "under the notice";
        }
        t.keys({"F3"});
        EXPECT_TRUE(t.waitForLine("Last: key 0 61")) << t.capture();
        EXPECT_TRUE(t.waitFor(" Probe \u2550\u2550")) << t.capture();
        EXPECT_EQ(t.capture().find("smaller than the screen"), std::string::npos) << t.capture();
        t.keys({"Escape"});
        EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
    }
}

// Six rows: the view pans to the cursor (row 9), so rows 4 to 9 are shown; a click on the
// terminal's second row is a click on the buffer's fifth.
TEST(TmuxScreen, PannedViewKeepsTheCursorAndPlacesClicks) {
    TmuxSession t(env("xterm-256color", "C.UTF-8") + " interactive", 80, 6);
    ASSERT_TRUE(t.started());
    t.keys({"F3"});   // also ends the notice on the top row
    ASSERT_TRUE(t.waitForLine("Last: key 0 61")) << t.capture();
    EXPECT_EQ(t.tmux({"display", "-p", "#{cursor_x},#{cursor_y},#{cursor_flag}"}).out, "9,5,1\n");
    t.literal("\x1b[<0;5;2M\x1b[<0;5;2m");
    EXPECT_TRUE(t.waitFor("Last: key 0 239 at 5,5")) << t.capture();
    t.keys({"Escape"});
    EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
}

TEST(TmuxScreen, TerminalWithoutColoursOrUnicode) {
    TmuxSession t(env("vt100", "C") + " video interactive", 80, 25);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Press keys")) << t.capture();
    // Lines and shades in the terminal's own line-drawing characters (double lines as single
    // ones, the block as a reversed blank); ASCII only where it has none (the faces).
    std::string screen = mirntest::seenText(t.capture(true));
    EXPECT_NE(screen.find(" Probe \u2500\u2500 \u2592\u2592\u2592  oo* done"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Video 7, line mode 0 rows"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\u250C\u2500\u2500\u2500"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\u2502 A hot word with flex"), std::string::npos) << screen;
    EXPECT_EQ(screen.find_first_of("#+="), std::string::npos) << screen;
    std::string colours = t.capture(true);
    EXPECT_EQ(colours.find("44m"), std::string::npos) << "no colours on this terminal";
    t.keys({"F1"});
    EXPECT_TRUE(t.waitForLine("Last: key 0 59")) << t.capture();
    t.keys({"Up"});
    EXPECT_TRUE(t.waitForLine("Last: key 0 72")) << t.capture();
    t.keys({"Escape"});
    EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
}

// A TERM that names no known terminal, or one that cannot place the cursor, still gives a
// working screen: the VT100 controls, without colours.
TEST(TmuxScreen, UnknownOrDumbTermStillWorks) {
    for (const char* term : {"no-such-terminal", "dumb"}) {
        TmuxSession t(env(term, "C.UTF-8") + " interactive", 80, 25);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitFor("Press keys")) << term << "\n" << t.capture();
        std::string screen = t.capture();
        EXPECT_NE(screen.find(" Probe \u2550\u2550 \u2591"), std::string::npos) << term << "\n" << screen;
        EXPECT_NE(screen.find("Video 7, line mode 0 rows"), std::string::npos) << term << "\n" << screen;
        EXPECT_NE(screen.find("\u2502 A hot word with flex"), std::string::npos) << term << "\n" << screen;
        t.keys({"F5"});
        EXPECT_TRUE(t.waitForLine("Last: key 0 63")) << term << "\n" << t.capture();
        t.keys({"Escape"});
        EXPECT_TRUE(t.waitFor("EXIT=0")) << term << "\n" << t.capture();
    }
}

// A terminal with 16 colours but only 64 colour pairs: bright and dim foregrounds on the same
// background never share a pair (light grey on blue stays light grey; bright white is bold).
TEST(TmuxScreen, SixteenColoursWithFewPairs) {
    mirntest::TempDir dir;
    std::string source = dir.file("mirn16.src");
    std::string entry = mirntest::runProgram("/usr/bin/infocmp", {"-x", "xterm-256color"}, {}, "", 20).out;
    size_t names = entry.find("xterm-256color|");
    ASSERT_NE(names, std::string::npos);
    entry.replace(names, entry.find(',', names) - names, "mirn16|16 colours and 64 pairs");
    for (auto [from, to] : {std::pair<std::string, std::string>{"colors#0x100", "colors#16"},
                            {"pairs#0x10000", "pairs#64"}}) {
        size_t at = entry.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        entry.replace(at, from.size(), to);
    }
    mirntest::writeFile(source, entry);
    ASSERT_EQ(mirntest::runProgram("/usr/bin/tic", {"-x", "-o", dir.path(), source}, {}, "", 20).exitCode, 0);
    TmuxSession t("env TERMINFO=" + dir.path() + " TERM=mirn16 LANG=C.UTF-8 LC_ALL= NO_COLOR= " +
                      kProbe + " interactive",
                  80, 25);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Press keys")) << t.capture();
    std::string colours = t.capture(true);
    // Row 1 is bright white on blue (0x1F), row 2 light grey on blue (0x17).
    size_t row2 = colours.find("Video 3");
    ASSERT_NE(row2, std::string::npos) << colours;
    size_t row1 = colours.rfind(" Probe ", row2);
    ASSERT_NE(row1, std::string::npos) << colours;
    std::string between = colours.substr(row1, row2 - row1);
    EXPECT_NE(between.find("\x1b[37m"), std::string::npos) << "row 2 not light grey:\n" << colours;
    EXPECT_EQ(colours.substr(0, row1).find("97m"), std::string::npos) << colours;
    t.keys({"Escape"});
    EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
}

TEST(TmuxScreen, TallTerminalOffersTheLineMode) {
    struct Case {
        int rows;
        const char* shows;
    };
    for (const Case& c : {Case{43, "Video 3, line mode 43 rows"}, Case{60, "Video 3, line mode 50 rows"}}) {
        TmuxSession t(env("xterm-256color", "C.UTF-8") + " interactive", 80, c.rows);
        ASSERT_TRUE(t.started());
        EXPECT_TRUE(t.waitFor(c.shows)) << t.capture();
        t.keys({"Escape"});
        EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
    }
}

// The 43-line mode on a terminal shrunk below it, and grown back: the prompt on the last row
// stays on the terminal's last row. (tmux itself keeps a shrunk pane's last rows, so the notice
// on the top row shows that the program drew the smaller view.)
TEST(TmuxScreen, LineModeFollowsResizesWithItsLastRow) {
    TmuxSession t(env("xterm-256color", "C.UTF-8") + " line:on prompt:last-row-prompt timeout:30000",
                  80, 43);
    ASSERT_TRUE(t.started());
    auto firstAndLast = [&] {
        std::string screen = t.capture();
        while (!screen.empty() && screen.back() == '\n') screen.pop_back();
        return std::make_pair(screen.substr(0, screen.find('\n')),
                              screen.substr(screen.rfind('\n') + 1));
    };
    // Waits until the first line holds first and the last begins with the prompt.
    auto shows = [&](const std::string& first) {
        for (int i = 0; i < 200; ++i) {
            auto [top, bottom] = firstAndLast();
            if (top.find(first) != std::string::npos && bottom.rfind("last-row-prompt", 0) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(shows("")) << t.capture();
    t.tmux({"resize-window", "-x", "80", "-y", "30"});
    EXPECT_TRUE(shows("The terminal (80x30) is smaller than the screen (80x43)")) << t.capture();
    t.tmux({"resize-window", "-x", "80", "-y", "43"});
    EXPECT_TRUE(mirntest::waitUntil(
        [&] { return t.capture().find("smaller than the screen") == std::string::npos; }, 10))
        << t.capture();
    EXPECT_TRUE(shows("")) << t.capture();
    t.keys({"x"});
    EXPECT_TRUE(t.waitFor("EXIT=0")) << t.capture();
}

TEST(TmuxScreen, SigtermRunsTheCleanUpAndRestoresTheTerminal) {
    mirntest::TempDir dir;
    std::string mark = dir.file("cleaned");
    TmuxSession t(env("xterm-256color", "C.UTF-8") + " onexit:" + mark + " interactive", 80, 25);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Press keys")) << t.capture();
    pid_t pid = t.childOfPane();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(t.waitFor("EXIT=143")) << t.capture();
    EXPECT_TRUE(mirntest::fileExists(mark));
    EXPECT_EQ(t.capture().find("Press keys"), std::string::npos) << "the terminal screen was restored";
}

}  // namespace
