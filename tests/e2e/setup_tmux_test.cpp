// MIRNSU through the real terminal display, in a detached tmux session of 80x25.
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/setup/sandbox.h"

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
    std::string capture() { return run({"capture-pane", "-p", "-t", "su"}).out; }
    // Waits until the pane shows the text; returns the last capture.
    std::string waitFor(const std::string& text) {
        std::string screen;
        for (int i = 0; i < 100; ++i) {
            screen = capture();
            if (screen.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return screen;
    }

private:
    std::string exe_, socket_;
};

TEST(SetupTmux, EditsAPageAndSavesThroughTheTerminal) {
    const std::string tmuxExe = findTmux();
    if (tmuxExe.empty()) GTEST_SKIP() << "tmux is not installed";
    setuptest::Sandbox box;
    const std::string dir = box.dir().path();
    const std::string command = "cd '" + dir + "' && MIRN_DRIVE_C='" + dir +
                                "' ./MIRNSU; echo $? > '" + dir + "/status'; sleep 60";
    Tmux tmux(tmuxExe, "mirnsu" + std::to_string(::getpid()));
    ASSERT_EQ(tmux.run({"new-session", "-d", "-s", "su", "-x", "80", "-y", "25", command}).exitCode,
              0);

    std::string screen = tmux.waitFor("About MIRN");
    ASSERT_NE(screen.find("Install User Programs"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Version 2.11"), std::string::npos) << screen;

    tmux.run({"send-keys", "-t", "su", "d"});
    // "Define Page" is also a menu item: wait for the page's own help line.
    screen = tmux.waitFor("Enter page width for report.");
    EXPECT_NE(screen.find("Page width"), std::string::npos) << screen;
    tmux.run({"send-keys", "-t", "su", "-l", "132"});
    tmux.run({"send-keys", "-t", "su", "Enter"});
    screen = tmux.waitFor("Enter left margin width");
    EXPECT_NE(screen.find("132"), std::string::npos) << screen;
    tmux.run({"send-keys", "-t", "su", "Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux.run({"send-keys", "-t", "su", "Escape"});
    screen = tmux.waitFor("Save configuration changes?");
    EXPECT_NE(screen.find("Save configuration changes? YES"), std::string::npos) << screen;
    tmux.run({"send-keys", "-t", "su", "y"});

    std::string status;
    for (int i = 0; i < 100 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = mirntest::readFile(dir + "/status");
    }
    EXPECT_EQ(status, "0\n");
    EXPECT_NE(box.cfg().find("/AW132\r\n"), std::string::npos) << box.cfg();
}

}  // namespace
