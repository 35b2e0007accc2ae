// MIRNIN through the real terminal display, in a detached tmux session of 80x25.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/installer/sandbox.h"
#include "tests/support/tmux.h"

namespace {

TEST(InstallerTmux, InstallsThroughTheTerminal) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    insttest::InstallBox box;
    mirntest::TmuxSession tmux("mirnin");   // ends before the sandbox goes
    // The shell line runs MIRNIN from the sandbox's DIST folder, with drive C: mapped to the
    // sandbox root. It writes the exit status to a file, then sleeps 60 seconds so the pane stays
    // open and its screen can still be read after MIRNIN ends.
    const std::string command = "cd '" + box.path("DIST") + "' && MIRN_DRIVE_C='" + box.root() +
                                "' '" + mirntest::binDir() + "/MIRNIN'; echo $? > '" +
                                box.path("status") + "'; sleep 60";
    ASSERT_TRUE(tmux.start(command));

    std::string screen = tmux.waitFor("Installation or Configuration? [I/c]");
    ASSERT_NE(screen.find("MIRN-Install v2.11"), std::string::npos) << screen;
    // "x" is not one of the offered answers, so the question is asked again after the error line.
    tmux.typeLine("x");
    screen = tmux.waitFor("Invalid response.");
    EXPECT_NE(screen.find(" Invalid response."), std::string::npos) << screen;
    // An empty line moves on to the directory prompt, which offers C:\DIST because MIRNIN was
    // started in DIST.
    tmux.typeLine("");
    screen = tmux.waitFor("MIRN Directory:");
    EXPECT_NE(screen.find(" MIRN Directory: C:\\DIST"), std::string::npos) << screen;
    tmux.typeLine("c:\\mirn");
    screen = tmux.waitFor("Create it? [R/q/c]");
    tmux.typeLine("c");
    screen = tmux.waitFor("MIRN memory reserve:");
    EXPECT_NE(screen.find("MIRN INSTALLATION TO C:\\MIRN"), std::string::npos) << screen;
    // Eight empty lines answer the remaining prompts, with a pause after each.
    for (int i = 0; i < 8; ++i) {
        tmux.typeLine("");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::string status;
    // Polls every 100 ms, for up to about 10 seconds, until the shell has written MIRNIN's exit
    // status.
    for (int i = 0; i < 100 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = mirntest::readFile(box.path("status"));
    }
    EXPECT_EQ(status, "0\n");
    // The record of the installation stays in the terminal after the display closes.
    screen = tmux.waitFor("Installation is complete.");
    EXPECT_NE(screen.find(" MIRN installed in ACAD.LSP file(s)."), std::string::npos) << screen;
    EXPECT_NE(box.read("ACAD/ACAD.PGP").find("MIRN!,C:\\MIRN\\MIRNWB,280000,,0\r\n"),
              std::string::npos);
    EXPECT_TRUE(box.exists("MIRN/MIRNXM.SCR"));
}

}  // namespace
