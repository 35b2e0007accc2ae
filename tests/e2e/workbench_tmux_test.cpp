// The workbench through the real terminal path in tmux: the screen comes up, the swap file
// counts on past existing names, and SIGTERM or SIGHUP leave no swap file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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

template <class Pred>
bool waitFor(Pred pred, int seconds = 15) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
}

struct TmuxRun {
    std::string socket;
    explicit TmuxRun(const wbtest::Sandbox& sb, const std::string& tag) {
        socket = "mirnwb-" + std::to_string(::getpid()) + "-" + tag;
        std::string cmd = "tmux -L " + socket + " new-session -d -x 80 -y 25 'env MIRN_DRIVE_C=" +
                          sb.c + " TERM=xterm-256color " + sb.prog + "/MIRNWB'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    ~TmuxRun() { std::system(("tmux -L " + socket + " kill-server 2>/dev/null").c_str()); }
    std::string screen() { return capture("tmux -L " + socket + " capture-pane -p"); }
    pid_t pid() { return std::atoi(capture("tmux -L " + socket + " display -p '#{pane_pid}'").c_str()); }
};

TEST(WorkbenchTmux, RunsInTheTerminalAndSigtermRemovesTheSwapFile) {
    wbtest::Sandbox sb;
    mirntest::writeFile(sb.prog + "/MIRN0000.$$$", "");
    mirntest::writeFile(sb.prog + "/MIRN0001.$$$", "");
    TmuxRun t(sb, "term");
    const std::string swap = sb.prog + "/MIRN0002.$$$";
    ASSERT_TRUE(waitFor([&] { return mirntest::fileExists(swap); }));
    ASSERT_TRUE(waitFor([&] { return t.screen().find("File/Destination") != std::string::npos; }))
        << t.screen();
    pid_t pid = t.pid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !mirntest::fileExists(swap); }));
    EXPECT_TRUE(mirntest::fileExists(sb.prog + "/MIRN0000.$$$"));   // not ours: kept
}

TEST(WorkbenchTmux, SighupRemovesTheSwapFile) {
    wbtest::Sandbox sb;
    TmuxRun t(sb, "hup");
    const std::string swap = sb.prog + "/MIRN0000.$$$";
    ASSERT_TRUE(waitFor([&] { return mirntest::fileExists(swap); }));
    ::kill(t.pid(), SIGHUP);
    EXPECT_TRUE(waitFor([&] { return !mirntest::fileExists(swap); }));
}

}  // namespace
