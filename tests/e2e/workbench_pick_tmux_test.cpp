// The pick window through the real terminal path in tmux: F3 opens it, typed letters track
// a name and the "Track:" text goes away after two seconds of real time, Enter picks.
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

template <class Pred>
bool waitFor(Pred pred, int seconds = 15) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
}

TEST(PickWindowTmux, TracksTypedNamesAndPicks) {
    wbtest::Sandbox sb;
    mirntest::writeFile(sb.lisp + "/DOOR.LSP", "(princ)\r\n");
    mirntest::writeFile(sb.lisp + "/TEST.LSP", "(princ)\r\n");
    mirntest::writeFile(sb.lisp + "/TESTS.LSP", "(princ)\r\n");
    const std::string socket = "mirnpick-" + std::to_string(::getpid());
    const std::string tmux = "tmux -L " + socket + " ";
    const std::string start = tmux + "new-session -d -x 80 -y 25 'cd " + sb.lisp +
                              " && env MIRN_DRIVE_C=" + sb.c + " TERM=xterm-256color " + sb.prog +
                              "/MIRNWB'";
    ASSERT_EQ(std::system(start.c_str()), 0);
    auto screen = [&] { return capture(tmux + "capture-pane -p"); };
    auto keys = [&](const std::string& k) { std::system((tmux + "send-keys " + k).c_str()); };
    auto shows = [&](const std::string& text) {
        return waitFor([&] { return screen().find(text) != std::string::npos; });
    };

    EXPECT_TRUE(shows("File/Destination")) << screen();
    keys("F3");
    EXPECT_TRUE(shows("<DRV>")) << screen();
    EXPECT_TRUE(shows(" door     lsp")) << screen();
    keys("t e s");
    EXPECT_TRUE(shows("Track:tes")) << screen();
    // Two seconds of quiet take the text away.
    EXPECT_TRUE(waitFor([&] { return screen().find("Track:") == std::string::npos; })) << screen();
    keys("Enter");
    EXPECT_TRUE(shows("C:\\LISP\\TEST.LSP ")) << screen();
    std::system((tmux + "kill-server 2>/dev/null").c_str());
}

}  // namespace
