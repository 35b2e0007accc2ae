// MIRNSU through the real terminal display, in a detached tmux session of 80x25.
#include <string>

#include <gtest/gtest.h>

#include "tests/setup/sandbox.h"
#include "tests/support/tmux.h"

namespace {

TEST(SetupTmux, EditsAPageAndSavesThroughTheTerminal) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    setuptest::Sandbox box;
    const std::string dir = box.dir().path();
    const std::string command = "cd '" + dir + "' && MIRN_DRIVE_C='" + dir +
                                "' ./MIRNSU; echo $? > '" + dir + "/status'; sleep 60";
    mirntest::TmuxSession tmux("mirnsu");   // ends before the sandbox goes
    ASSERT_TRUE(tmux.start(command));

    std::string screen = tmux.waitFor("About MIRN");
    ASSERT_NE(screen.find("Install User Programs"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Version 2.11"), std::string::npos) << screen;

    tmux.sendKeys({"d"});
    // "Define Page" is also a menu item: wait for the page's own help line.
    screen = tmux.waitFor("Enter page width for report.");
    EXPECT_NE(screen.find("Page width"), std::string::npos) << screen;
    tmux.typeLine("132");
    screen = tmux.waitFor("Enter left margin width");
    EXPECT_NE(screen.find("132"), std::string::npos) << screen;
    tmux.sendKeys({"Escape"});
    // Back at the menu before the second Escape, so that the two never arrive together and
    // read as one Alt key.
    ASSERT_TRUE(tmux.shows("Choose configuration item")) << tmux.lastScreen();
    tmux.sendKeys({"Escape"});
    screen = tmux.waitFor("Save configuration changes?");
    EXPECT_NE(screen.find("Save configuration changes? YES"), std::string::npos) << screen;
    tmux.sendKeys({"y"});

    EXPECT_EQ(mirntest::waitForFileText(dir + "/status"), "0\n");
    EXPECT_NE(box.cfg().find("/AW132\r\n"), std::string::npos) << box.cfg();
}

}  // namespace
