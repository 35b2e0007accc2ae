// MIRNCK through the real ncurses display, in a detached tmux session of 80x25.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/checker_support.h"
#include "tests/support/tmux.h"

using checkertest::optionString;
using checkertest::Sandbox;

namespace {

TEST(CheckerTmux, ShowsTheColouredDepthAndTheCounter) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    Sandbox box;
    // Ends two parentheses deep; levels 1 to 3 show in white, magenta and yellow.
    box.source("(defun f (a)\r\n  (if (> a 1) (g (h a))\r\n");
    const std::string dir = box.dir().path();
    const std::string command = "cd '" + dir + "' && MIRN_DRIVE_C='" + dir + "' ./bin/MIRNCK 'C:\\SRC.LSP' " +
                                optionString() + "; echo $? > '" + dir + "/status'; sleep 60";
    mirntest::TmuxSession tmux("mirnck");   // ends before the sandbox goes
    ASSERT_TRUE(tmux.start(command));

    const std::string plain = tmux.waitFor("Open parentheses:2");
    ASSERT_NE(plain.find(" Open parentheses:2"), std::string::npos) << plain;
    EXPECT_NE(plain.find("   1│(defun f (a)"), std::string::npos) << plain;
    EXPECT_NE(plain.find("   2│░░(if (> a 1) (g (h a))"), std::string::npos) << plain;

    const std::string coloured = tmux.capture(true);
    // Nesting colours as terminal colours: magenta for level 2 ("(if"), bright yellow for
    // level 3 ("(>"), ordinary text in light grey.
    EXPECT_NE(coloured.find("\x1b[35m(\x1b[37mif "), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[93m(\x1b[37m> a 1\x1b[93m)"), std::string::npos) << coloured;

    tmux.sendKeys({"a"});
    EXPECT_EQ(mirntest::waitForFileText(dir + "/status"), "255\n");
}

}  // namespace
