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

// A report for the browser is text to a pager: UTF-8 box lines and accents, which `less` shows
// as they are instead of asking whether a binary file should be shown.
TEST(AnalyzerTerminal, LessShowsTheBrowserReportAsText) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    if (mirntest::runProgram("/bin/sh", {"-c", "command -v less"}).exitCode != 0)
        GTEST_SKIP() << "less is not installed";
    Sandbox box;
    box.write("DOOR.LSP", "; Valeur par d\xC3\xA9" "faut\r\n(defun c:door () (porte))\r\n"
                          "(defun porte () (princ))\r\n");
    Options o;
    o.set(2, '1').set(3, '1').set(9, '4').set(14, '1').set(15, '1');   // box lines, BROWSER
    const auto run = box.run("C:\\DOOR.LSP", o, "C:\\DOOR.BRZ", "");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::string command = "cd '" + box.dir.path() + "' && LANG=C.UTF-8 LC_ALL=C.UTF-8 "
                                "TERM=xterm-256color LESS= less DOOR.BRZ; sleep 30";
    mirntest::TmuxSession tmux("lessbrz", 80, 40);
    ASSERT_TRUE(tmux.start(command));
    EXPECT_TRUE(tmux.shows("└──c:door")) << tmux.lastScreen();
    const std::string pane = tmux.lastScreen();
    EXPECT_NE(pane.find("FILE HIERARCHY"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("binary"), std::string::npos) << pane;
    tmux.sendKeys({"/Valeur", "Enter"});   // the listing
    EXPECT_TRUE(tmux.shows("    1  ; Valeur par défaut")) << tmux.lastScreen();
    tmux.sendKeys({"q"});
}
