// The workbench through the real terminal path in tmux: the screen comes up, the swap file
// counts on past existing names, and SIGTERM or SIGHUP leave no swap file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <vector>
#include <string>

#include "tests/e2e/workbench_support.h"
#include "tests/support/tmux.h"

namespace {

// Starts the workbench in its sandbox in a tmux session of 80x25.
bool startWorkbench(mirntest::TmuxSession& t, const wbtest::Sandbox& sb) {
    return t.start("env MIRN_DRIVE_C=" + sb.c + " TERM=xterm-256color " + sb.prog + "/MIRNWB");
}

TEST(WorkbenchTmux, RunsInTheTerminalAndSigtermRemovesTheSwapFile) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb;
    // Two swap files of running workbenches: held locked, as each holds its own.
    std::vector<int> held;
    for (const char* name : {"/MIRN0000.$$$", "/MIRN0001.$$$"}) {
        mirntest::writeFile(sb.prog + name, "");
        held.push_back(::open((sb.prog + name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }
    mirntest::TmuxSession t("mirnwb-term");
    ASSERT_TRUE(startWorkbench(t, sb));
    const std::string swap = sb.prog + "/MIRN0002.$$$";
    ASSERT_TRUE(mirntest::waitUntil([&] { return mirntest::fileExists(swap); }));
    ASSERT_TRUE(t.shows("File/Destination")) << t.lastScreen();
    const int pid = t.panePid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(mirntest::waitUntil([&] { return !mirntest::fileExists(swap); }));
    EXPECT_TRUE(mirntest::fileExists(sb.prog + "/MIRN0000.$$$"));   // not ours: kept
    for (int fd : held) ::close(fd);
}

TEST(WorkbenchTmux, SighupRemovesTheSwapFile) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb;
    mirntest::TmuxSession t("mirnwb-hup");
    ASSERT_TRUE(startWorkbench(t, sb));
    const std::string swap = sb.prog + "/MIRN0000.$$$";
    ASSERT_TRUE(mirntest::waitUntil([&] { return mirntest::fileExists(swap); }));
    const int pid = t.panePid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGHUP);
    EXPECT_TRUE(mirntest::waitUntil([&] { return !mirntest::fileExists(swap); }));
}

}  // namespace
