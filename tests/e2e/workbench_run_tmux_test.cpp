// The workbench running children through the real terminal path in tmux: the checker takes the
// terminal and gives it back, and a Shell command's output stays on the screen until the key
// of the pause (which is only that: a function key there runs nothing).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/e2e/workbench_support.h"

namespace {

std::string capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

struct Tmux {
    std::string socket;
    explicit Tmux(const wbtest::Sandbox& sb) {
        socket = "mirnwbrun-" + std::to_string(::getpid());
        const std::string cmd = "tmux -L " + socket + " new-session -d -x 80 -y 25 'cd " + sb.lisp +
                                " && env MIRN_DRIVE_C=" + sb.c +
                                " COMSPEC=/bin/sh TERM=xterm-256color " + sb.prog + "/MIRNWB door'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    ~Tmux() { std::system(("tmux -L " + socket + " kill-server 2>/dev/null").c_str()); }
    std::string screen() { return capture("tmux -L " + socket + " capture-pane -p"); }
    void keys(const std::string& k) { std::system(("tmux -L " + socket + " send-keys " + k).c_str()); }
    bool shows(const std::string& text, int seconds = 15) {
        for (int i = 0; i < seconds * 20; ++i) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST(WorkbenchRunTmux, CheckerAndShellCommandInTheTerminal) {
    wbtest::Sandbox sb({"MIRNWB", "MIRNCK"});
    mirntest::writeFile(sb.lisp + "/DOOR.LSP", "(defun c:door ()\r\n  (princ \"door\"))\r\n");
    Tmux t(sb);
    ASSERT_TRUE(t.shows("C:\\LISP\\DOOR.LSP")) << t.screen();
    t.keys("F4");
    ASSERT_TRUE(t.shows("(princ \"door\"))")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.shows("File/Destination")) << t.screen();

    t.keys("F9");
    ASSERT_TRUE(t.shows("DOS command:")) << t.screen();
    t.keys("'echo hello-from-child' Enter");
    ASSERT_TRUE(t.shows("Press any key to return to MIRN.")) << t.screen();
    const std::string paused = t.screen();
    EXPECT_NE(paused.find("DOS command: echo hello-from-child"), std::string::npos) << paused;
    EXPECT_NE(paused.find("\nhello-from-child"), std::string::npos) << paused;
    t.keys("F4");
    ASSERT_TRUE(t.shows("File/Destination")) << t.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(t.screen().find("Enter file name of LISP source file"), std::string::npos)
        << t.screen();
}

}  // namespace
