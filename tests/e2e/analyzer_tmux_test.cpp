// One run of MIRNAN through the real terminal display, in a tmux session.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "analyzer_sandbox.h"

using namespace antest;

namespace {
std::string shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Waits until the pane shows the text (at most about ten seconds).
bool waitForPane(const std::string& tmux, const std::string& text, std::string& pane) {
    for (int i = 0; i < 200; ++i) {
        pane = shell(tmux + " capture-pane -p -t run 2>/dev/null");
        if (pane.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
}  // namespace

TEST(AnalyzerTerminal, RunsInTmux) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux missing";
    Sandbox box;
    box.write("DOOR.LSP", "(defun c:door () (princ))\r\n");
    Options o;
    o.set(18, '1');   // pause before the report, so the screen can be looked at
    const std::string tmux = "tmux -L mirnan-" + std::to_string(getpid()) + " -f /dev/null";
    const std::string command = "cd '" + box.dir.path() + "' && MIRN_DRIVE_C='" + box.dir.path() +
                                "' TERM=xterm-256color '" + box.exe() + "' 'C:\\DOOR.LSP' 80 66 0 0 " +
                                o.text + " 'C:\\DOOR.RPT'; echo $? > '" + box.host("rc") +
                                "'; sleep 30";
    ASSERT_EQ(std::system((tmux + " new-session -d -s run -x 80 -y 25 \"" + command + "\"").c_str()), 0);
    std::string pane;
    const bool paused = waitForPane(tmux, "Analysis complete.  Press any key to report.", pane);
    EXPECT_TRUE(paused) << pane;
    EXPECT_NE(pane.find("MIRN Analyzer"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Destination   : FILE"), std::string::npos) << pane;
    shell(tmux + " send-keys -t run x");
    std::string rc;
    for (int i = 0; i < 200 && rc.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rc = mirntest::readFile(box.host("rc"));
    }
    shell(tmux + " kill-server");
    EXPECT_EQ(rc, "0\n");
    EXPECT_NE(mirntest::readFile(box.host("DOOR.RPT")).find("Source file: DOOR.LSP"),
              std::string::npos);
}
