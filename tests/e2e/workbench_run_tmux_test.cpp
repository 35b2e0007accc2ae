// The workbench running children through the real terminal path in tmux: the checker takes the
// terminal and gives it back, and a Shell command's output stays on the screen until the key
// of the pause (which is only that: a function key there runs nothing).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/workbench_support.h"
#include "tests/support/tmux.h"

namespace {

TEST(WorkbenchRunTmux, CheckerAndShellCommandInTheTerminal) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb({"MIRNWB", "MIRNCK"});
    mirntest::writeFile(sb.lisp + "/DOOR.LSP", "(defun c:door ()\r\n  (princ \"door\"))\r\n");
    mirntest::TmuxSession t("mirnwbrun");
    ASSERT_TRUE(t.start("cd " + sb.lisp + " && env MIRN_DRIVE_C=" + sb.c +
                        " COMSPEC=/bin/sh TERM=xterm-256color " + sb.prog + "/MIRNWB door"));
    ASSERT_TRUE(t.shows("C:\\LISP\\DOOR.LSP")) << t.lastScreen();
    t.sendKeys({"F4"});
    ASSERT_TRUE(t.shows("(princ \"door\"))")) << t.lastScreen();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.shows("File/Destination")) << t.lastScreen();

    t.sendKeys({"F9"});
    ASSERT_TRUE(t.shows("DOS command:")) << t.lastScreen();
    t.typeLine("echo hello-from-child");
    ASSERT_TRUE(t.shows("Press any key to return to MIRN.")) << t.lastScreen();
    const std::string paused = t.lastScreen();
    EXPECT_NE(paused.find("DOS command: echo hello-from-child"), std::string::npos) << paused;
    EXPECT_NE(paused.find("\nhello-from-child"), std::string::npos) << paused;
    t.sendKeys({"F4"});
    ASSERT_TRUE(t.shows("File/Destination")) << t.lastScreen();
    EXPECT_TRUE(t.shows("Enter file name of LISP source file")) << t.lastScreen();
    // The F4 that ended the pause must not reach the menu as well. A key sent now is read
    // only after anything left of it, so its prompt coming up on the menu shows that no
    // checker ran in between.
    EXPECT_EQ(t.lastScreen().find("DOS command:"), std::string::npos) << t.lastScreen();
    t.sendKeys({"F9"});
    EXPECT_TRUE(t.shows("DOS command:")) << t.lastScreen();
    EXPECT_EQ(t.lastScreen().find("(princ \"door\"))"), std::string::npos) << t.lastScreen();
}

}  // namespace
