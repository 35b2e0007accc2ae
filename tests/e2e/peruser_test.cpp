// Per-user files. A program folder the user cannot write (an install for several users):
// the workbench starts, runs the analyzer, and keeps MIRN.CFG in the user's configuration
// folder and its run-time files in a private folder of the user's, the program folder left
// as it was. And a swap file left by a killed workbench is removed by the next start.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/workbench_support.h"
#include "tests/support/tmux.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The workbench and the analyzer in C:\MIRN, made read-only, with a MIRN.CFG shipped there;
// the user's folders inside the sandbox's drive C:.
struct ReadOnlyInstall : wbtest::Sandbox {
    std::string config, runtime;
    ReadOnlyInstall() : Sandbox({"MIRNWB", "MIRNAN", "EXTERNAL.SYM"}) {
        config = c + "/home/cfg";
        runtime = c + "/run";
        ::mkdir((c + "/home").c_str(), 0755);
        ::mkdir(runtime.c_str(), 0700);
        mirntest::writeFile(prog + "/MIRN.CFG", "/AW100\r\n");
        mirntest::writeFile(lisp + "/DOOR.LSP", "(defun c:door () (princ))\r\n");
        ::chmod(prog.c_str(), 0555);
    }
    ~ReadOnlyInstall() { ::chmod(prog.c_str(), 0755); }   // so the sandbox can be removed
    std::map<std::string, std::string> userEnv() const {
        auto e = env();
        e["XDG_CONFIG_HOME"] = config;
        e["XDG_RUNTIME_DIR"] = runtime;
        return e;
    }
    mirntest::HeadlessRun go(const std::string& keys) {
        std::vector<std::string> cmd = mirntest::withoutOverrideRights(prog + "/MIRNWB");
        const std::string exe = cmd.front();
        cmd.erase(cmd.begin());
        return mirntest::runHeadless(exe, cmd, keys, dir.path(), userEnv(), lisp);
    }
};

class PerUser : public testing::Test {
protected:
    void SetUp() override {
        if (!mirntest::overrideRightsCanBeDropped())
            GTEST_SKIP() << "running as root without setpriv: no folder would refuse writes";
    }
};

TEST_F(PerUser, ReadOnlyProgramFolderStartsAnalyzesAndSavesForTheUser) {
    ReadOnlyInstall box;
    const std::set<std::string> shipped = mirntest::namesIn(box.prog);
    // Analyze DOOR.LSP to a file, then leave through F10.
    auto r = box.go("wait:2600 \"door\" Enter F Enter F5 F10 Y Enter");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.out << r.result.err;
    EXPECT_FALSE(contains(r.result.out, "Unable to allocate swap space")) << r.result.out;
    EXPECT_TRUE(contains(mirntest::readFile(box.lisp + "/DOOR.RPT"), "Source file: DOOR.LSP"));
    // The user's MIRN.CFG began as the shipped one and took this run's changes.
    const std::string cfg = mirntest::readFile(box.config + "/mirn/MIRN.CFG");
    EXPECT_TRUE(contains(cfg, "/AW100\r\n")) << cfg;
    EXPECT_TRUE(contains(cfg, "/LC:\\LISP\\DOOR.LSP\r\n")) << cfg;
    EXPECT_EQ(mirntest::readFile(box.prog + "/MIRN.CFG"), "/AW100\r\n");
    // The load script in the private folder; nothing else left there (no swap file).
    const std::string run = box.runtime + "/mirn";
    struct stat st {};
    ASSERT_EQ(::stat(run.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(mirntest::namesIn(run), std::set<std::string>{"MIRN.SCR"});
    EXPECT_TRUE(contains(mirntest::readFile(run + "/MIRN.SCR"), "DOOR.LSP")) << "load line";
    EXPECT_EQ(mirntest::namesIn(box.prog), shipped);
}

// A private folder that others may enter is refused, with the reason, before anything runs.
TEST_F(PerUser, RunTimeFolderOpenToOthersIsRefused) {
    ReadOnlyInstall box;
    ::mkdir((box.runtime + "/mirn").c_str(), 0755);
    ::chmod((box.runtime + "/mirn").c_str(), 0755);
    auto r = box.go("wait:2600 F10 Y Enter");
    EXPECT_EQ(r.result.exitCode, 1);
    EXPECT_TRUE(contains(r.result.out, box.runtime + "/mirn: its mode is not 700")) << r.result.out;
    EXPECT_TRUE(contains(r.result.out, "Unable to allocate swap space")) << r.result.out;
    EXPECT_TRUE(mirntest::namesIn(box.runtime + "/mirn").empty());
}

// kill -KILL leaves MIRN0000.$$$ behind (no clean-up can run); the next start removes it and
// takes the same name again instead of piling up MIRN0001.$$$ and so on.
TEST_F(PerUser, SwapFileOfAKilledWorkbenchIsRemovedAtTheNextStart) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb;
    const std::string swap = sb.prog + "/MIRN0000.$$$";
    {
        mirntest::TmuxSession tmux("peruser-kill");
        ASSERT_TRUE(tmux.start("cd '" + sb.lisp + "' && exec env MIRN_DRIVE_C='" + sb.c +
                               "' TERM=xterm-256color '" + sb.prog + "/MIRNWB'"));
        ASSERT_TRUE(tmux.shows("File/Destination")) << tmux.lastScreen();
        ASSERT_TRUE(mirntest::fileExists(swap));
        const int pid = tmux.panePid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ASSERT_TRUE(mirntest::waitUntil([pid] { return ::kill(pid, 0) != 0; }));
    }
    ASSERT_TRUE(mirntest::fileExists(swap)) << "the killed workbench left no swap file";
    // The next workbench lists its folder through the DOS command while it runs.
    auto env = sb.env();
    env["COMSPEC"] = "/bin/sh";
    auto r = mirntest::runHeadless(sb.prog + "/MIRNWB", {}, "wait:2600 F9 \"ls ../MIRN > seen\" Enter",
                                   sb.dir.path(), env, sb.lisp);
    const std::string seen = mirntest::readFile(sb.lisp + "/seen");
    EXPECT_EQ(seen, "MIRN0000.$$$\nMIRNWB\n") << r.result.out << r.result.err;
    EXPECT_EQ(mirntest::namesIn(sb.prog), std::set<std::string>{"MIRNWB"});
}

}  // namespace
