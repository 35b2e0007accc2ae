// MIRNCK through the real ncurses display, in a detached tmux session of 80x25.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/checker_support.h"

using checkertest::Options;
using checkertest::Sandbox;

namespace {

std::string FindTmux() {
    for (const char* p : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

class Tmux {
public:
    Tmux(std::string exe, std::string socket) : exe_(std::move(exe)), socket_(std::move(socket)) {}
    ~Tmux() { Run({"kill-server"}); }
    mirntest::RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return mirntest::runProgram(exe_, args, {{"MIRN_DISPLAY", "\x01"}, {"TMUX", "\x01"}});
    }
    std::string Capture(bool escapes) {
        std::vector<std::string> args = {"capture-pane", "-p", "-t", "ck"};
        if (escapes) args.push_back("-e");
        return Run(args).out;
    }

private:
    std::string exe_, socket_;
};

TEST(CheckerTmux, ShowsTheColouredDepthAndTheCounter) {
    const std::string tmuxExe = FindTmux();
    if (tmuxExe.empty()) GTEST_SKIP() << "tmux is not installed";
    Sandbox box;
    // Ends two parentheses deep; levels 1 to 3 show in white, magenta and yellow.
    box.Source("(defun f (a)\r\n  (if (> a 1) (g (h a))\r\n");
    const std::string dir = box.dir().path();
    const std::string command = "cd '" + dir + "' && MIRN_DRIVE_C='" + dir + "' ./bin/MIRNCK 'C:\\SRC.LSP' " +
                                Options() + "; echo $? > '" + dir + "/status'; sleep 60";
    Tmux tmux(tmuxExe, "mirnck" + std::to_string(::getpid()));
    ASSERT_EQ(tmux.Run({"new-session", "-d", "-s", "ck", "-x", "80", "-y", "25", command}).exitCode, 0);

    std::string plain;
    for (int i = 0; i < 100 && plain.find("Open parentheses:2") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        plain = tmux.Capture(false);
    }
    ASSERT_NE(plain.find(" Open parentheses:2"), std::string::npos) << plain;
    EXPECT_NE(plain.find("   1│(defun f (a)"), std::string::npos) << plain;
    EXPECT_NE(plain.find("   2│░░(if (> a 1) (g (h a))"), std::string::npos) << plain;

    const std::string coloured = tmux.Capture(true);
    // Nesting colours as terminal colours: magenta for level 2 ("(if"), bright yellow for
    // level 3 ("(>"), ordinary text in light grey.
    EXPECT_NE(coloured.find("\x1b[35m(\x1b[37mif "), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[93m(\x1b[37m> a 1\x1b[93m)"), std::string::npos) << coloured;

    tmux.Run({"send-keys", "-t", "ck", "a"});
    std::string status;
    for (int i = 0; i < 100 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = mirntest::readFile(dir + "/status");
    }
    EXPECT_EQ(status, "255\n");
}

}  // namespace
