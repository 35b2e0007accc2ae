// MIRNIN through the real terminal display, in a detached tmux session of 80x25.
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/installer/sandbox.h"

namespace {

std::string findTmux() {
    for (const char* p : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

class Tmux {
public:
    Tmux(std::string exe, std::string socket) : exe_(std::move(exe)), socket_(std::move(socket)) {}
    ~Tmux() { run({"kill-server"}); }
    mirntest::RunResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return mirntest::runProgram(exe_, args, {{"MIRN_DISPLAY", "\x01"}, {"TMUX", "\x01"}});
    }
    std::string capture() { return run({"capture-pane", "-p", "-t", "in"}).out; }
    std::string waitFor(const std::string& text) {
        std::string screen;
        for (int i = 0; i < 100; ++i) {
            screen = capture();
            if (screen.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return screen;
    }
    void keys(const std::string& literal) {
        if (!literal.empty()) run({"send-keys", "-t", "in", "-l", literal});
        run({"send-keys", "-t", "in", "Enter"});
    }

private:
    std::string exe_, socket_;
};

TEST(InstallerTmux, InstallsThroughTheTerminal) {
    const std::string tmuxExe = findTmux();
    if (tmuxExe.empty()) GTEST_SKIP() << "tmux is not installed";
    insttest::InstallBox box;
    const std::string command = "cd '" + box.path("DIST") + "' && MIRN_DRIVE_C='" + box.root() +
                                "' '" + mirntest::binDir() + "/MIRNIN'; echo $? > '" +
                                box.path("status") + "'; sleep 60";
    Tmux tmux(tmuxExe, "mirnin" + std::to_string(::getpid()));
    ASSERT_EQ(tmux.run({"new-session", "-d", "-s", "in", "-x", "80", "-y", "25", command}).exitCode,
              0);

    std::string screen = tmux.waitFor("Installation or Configuration? [I/c]");
    ASSERT_NE(screen.find("MIRN-Install v2.11"), std::string::npos) << screen;
    tmux.keys("x");
    screen = tmux.waitFor("Invalid response.");
    EXPECT_NE(screen.find(" Invalid response."), std::string::npos) << screen;
    tmux.keys("");
    screen = tmux.waitFor("MIRN Directory:");
    EXPECT_NE(screen.find(" MIRN Directory: C:\\DIST"), std::string::npos) << screen;
    tmux.keys("c:\\mirn");
    screen = tmux.waitFor("Create it? [R/q/c]");
    tmux.keys("c");
    screen = tmux.waitFor("MIRN memory reserve:");
    EXPECT_NE(screen.find("MIRN INSTALLATION TO C:\\MIRN"), std::string::npos) << screen;
    for (int i = 0; i < 8; ++i) {
        tmux.keys("");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::string status;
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
