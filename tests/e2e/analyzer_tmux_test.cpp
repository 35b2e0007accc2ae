// One run of MIRNAN through the real terminal display, in a tmux session.
#include <gtest/gtest.h>

#include <string>

#include "analyzer_sandbox.h"
#include "tests/support/tmux.h"

using namespace antest;

TEST(AnalyzerTerminal, RunsInTmux) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    Sandbox box;
    box.write("DOOR.LSP", "(defun c:door () (princ))\r\n");
    Options o;
    o.set(18, '1');   // pause before the report, so the screen can be looked at
    const std::string command = "cd '" + box.dir.path() + "' && MIRN_DRIVE_C='" + box.dir.path() +
                                "' TERM=xterm-256color '" + box.exe() + "' 'C:\\DOOR.LSP' 80 66 0 0 " +
                                o.text + " 'C:\\DOOR.RPT'; echo $? > '" + box.host("rc") +
                                "'; sleep 30";
    mirntest::TmuxSession tmux("mirnan");   // ends before the sandbox goes
    ASSERT_TRUE(tmux.start(command));
    EXPECT_TRUE(tmux.shows("Analysis complete.  Press any key to report.")) << tmux.lastScreen();
    const std::string pane = tmux.lastScreen();
    EXPECT_NE(pane.find("MIRN Analyzer"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Destination   : FILE"), std::string::npos) << pane;
    tmux.sendKeys({"x"});
    EXPECT_EQ(mirntest::waitForFileText(box.host("rc")), "0\n");
    EXPECT_NE(mirntest::readFile(box.host("DOOR.RPT")).find("Source file: DOOR.LSP"),
              std::string::npos);
}
