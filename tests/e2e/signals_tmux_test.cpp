// Signals sent mid-run, through the real terminal path (tmux) and headless. Whatever signal
// asks a program to end (SIGINT, SIGQUIT, SIGTERM, SIGHUP), it ends with 128 + the signal,
// the terminal's modes as they were (`stty -g` before and after), its child told the same
// signal, and no file left behind: swap file, partial report, key script.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/corpus.h"
#include "tests/e2e/analyzer_sandbox.h"
#include "tests/e2e/workbench_support.h"
#include "tests/support/tmux.h"

namespace {

const int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

std::string quoted(const std::string& word) { return "'" + word + "'"; }

std::string endedBy(int sig) { return "exit " + std::to_string(128 + sig); }

// A program run in a tmux pane under runstatus, the pane's modes taken before and after.
class PaneRun {
public:
    // Each run has a server of its own: one just killed may still hold its socket.
    explicit PaneRun(const std::string& name, int rows = 25)
        : tmux_(name + std::to_string(++runs_), 80, rows) {}

    bool start(const std::string& cwd, const std::vector<std::string>& command) {
        std::string line = quoted(RUNSTATUS) + " " + quoted(file("pid")) + " " + quoted(file("status"));
        for (const std::string& w : command) line += " " + quoted(w);
        // The pane's shell is in the program's process group: Ctrl-C typed at the terminal
        // reaches it too, and must not end it before it notes the modes after.
        const std::string script = "trap : INT QUIT\ncd " + quoted(cwd) + "\nstty -g > " + quoted(file("before")) +
                                   "\n" + line + "\nstty -g > " + quoted(file("after")) +
                                   "\nexec sleep 60\n";
        mirntest::writeFile(file("run.sh"), script);
        return tmux_.start("sh " + quoted(file("run.sh")));
    }
    int pid() { return std::atoi(mirntest::waitForFileText(file("pid")).c_str()); }
    std::string status() { return mirntest::waitForFileText(file("status")); }
    bool ended() { return mirntest::fileExists(file("status")); }
    // The modes `stty -g` showed before the program and after it.
    std::string modesBefore() { return mirntest::waitForFileText(file("before")); }
    std::string modesAfter() { return mirntest::waitForFileText(file("after")); }
    mirntest::TmuxSession& tmux() { return tmux_; }

private:
    static inline int runs_ = 0;
    mirntest::TempDir dir_;
    mirntest::TmuxSession tmux_;
    std::string file(const std::string& name) const { return dir_.file(name); }
};

// A child for the workbench's DOS command: notes its pid, and the signal it is sent.
const char kChildScript[] =
    "trap 'echo told > told; exit 3' INT QUIT TERM HUP\n"
    "echo $$ > child.pid\n"
    "while :; do sleep 0.1; done\n";

std::vector<std::string> workbenchCommand(const wbtest::Sandbox& sb) {
    return {"/usr/bin/env", "MIRN_DRIVE_C=" + sb.c, "COMSPEC=/bin/sh", "TERM=xterm-256color",
            sb.prog + "/MIRNWB"};
}

// Starts the workbench and the child script through F9; false when either does not come up.
bool startChild(PaneRun& run, const wbtest::Sandbox& sb) {
    mirntest::writeFile(sb.lisp + "/child.sh", kChildScript);
    if (!run.start(sb.lisp, workbenchCommand(sb))) return false;
    if (!run.tmux().shows("File/Destination")) return false;
    run.tmux().sendKeys({"F9"});
    if (!run.tmux().shows("DOS command:")) return false;
    run.tmux().typeLine("exec sh child.sh");
    return !mirntest::waitForFileText(sb.lisp + "/child.pid").empty();
}

class SignalTmux : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_P(SignalTmux, WorkbenchIdle) {
    const int sig = GetParam();
    wbtest::Sandbox sb;
    PaneRun run("sig-wb-idle");
    ASSERT_TRUE(run.start(sb.lisp, workbenchCommand(sb)));
    const std::string swap = sb.prog + "/MIRN0000.$$$";
    ASSERT_TRUE(run.tmux().shows("File/Destination")) << run.tmux().lastScreen();
    ASSERT_TRUE(mirntest::fileExists(swap));
    ::kill(run.pid(), sig);
    EXPECT_EQ(run.status(), endedBy(sig));
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    EXPECT_FALSE(mirntest::fileExists(swap));
}

TEST_P(SignalTmux, WorkbenchWithAChildTellsTheChild) {
    const int sig = GetParam();
    wbtest::Sandbox sb;
    PaneRun run("sig-wb-child");
    ASSERT_TRUE(startChild(run, sb)) << run.tmux().lastScreen();
    const int child = std::atoi(mirntest::readFile(sb.lisp + "/child.pid").c_str());
    ::kill(run.pid(), sig);
    EXPECT_EQ(run.status(), endedBy(sig));
    EXPECT_EQ(mirntest::readFile(sb.lisp + "/told"), "told\n");
    EXPECT_NE(::kill(child, 0), 0) << "the child still runs";
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    EXPECT_FALSE(mirntest::fileExists(sb.prog + "/MIRN0000.$$$"));
}

// MIRNAN writing a large report (every section and the listing of a generated program of
// 10 MB): the signal lands as soon as the report's first file appears.
TEST_P(SignalTmux, AnalyzerWritingItsReport) {
    const int sig = GetParam();
    antest::Sandbox box;
    corpus::Params params;
    params.size = 10 << 20;
    ASSERT_TRUE(corpus::writeFiles(corpus::generate(params), box.dir.path()));
    antest::Options options;
    options.text = "11100" "00L2" "8p" "00" "1111" "100";   // all sections; pause before
    PaneRun run("sig-analyzer");
    ASSERT_TRUE(run.start(box.dir.path(),
                          {"/usr/bin/env", "MIRN_DRIVE_C=" + box.dir.path(), "TERM=xterm-256color",
                           box.exe(), "C:\\MAIN.LSP", "80", "66", "0", "0", options.text,
                           "C:\\MAIN.RPT"}));
    ASSERT_TRUE(run.tmux().shows("Press any key to report.", 120)) << run.tmux().lastScreen();
    const int pid = run.pid();
    // It runs as itself: no start again through /proc/self/exe, which ps shows as "exe".
    EXPECT_EQ(mirntest::readFile("/proc/" + std::to_string(pid) + "/comm"), "MIRNAN\n");
    const std::set<std::string> before = mirntest::namesIn(box.dir.path());
    run.tmux().sendKeys({"x"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (mirntest::namesIn(box.dir.path()) == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, sig);
    EXPECT_EQ(run.status(), endedBy(sig));
    EXPECT_EQ(mirntest::namesIn(box.dir.path()), before) << "a partial report is left";
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
}

INSTANTIATE_TEST_SUITE_P(EverySignal, SignalTmux, testing::ValuesIn(kSignals),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The other three programs, waiting for a key in the terminal: each signal ends them the
// same way, and their folder holds what it held before.
enum class Program { Setup, Checker, Installer };

struct ProgramRun {
    std::string cwd;                    // also the folder that must be as it was
    std::vector<std::string> command;
    std::string shown;                  // the program is up and waiting
};

ProgramRun prepare(Program p, const mirntest::TempDir& dir) {
    const std::string c = dir.path();
    const std::string env = "/usr/bin/env", drive = "MIRN_DRIVE_C=" + c, term = "TERM=xterm-256color";
    switch (p) {
    case Program::Setup:
        std::filesystem::copy_file(mirntest::binDir() + "/MIRNSU", dir.file("MIRNSU"));
        return {c, {env, drive, term, "./MIRNSU"}, "Choose configuration item"};
    case Program::Checker:
        mirntest::writeFile(dir.file("SRC.LSP"), "(defun f (a)\r\n  (g a))\r\n");
        return {c,
                {env, drive, term, mirntest::binDir() + "/MIRNCK", "C:\\SRC.LSP",
                 "00000000000000000000"},
                "Open parentheses:0"};
    case Program::Installer:
        return {c, {env, drive, term, mirntest::binDir() + "/MIRNIN"},
                "Installation or Configuration? [I/c]"};
    }
    return {};
}

class OtherProgramSignal : public testing::TestWithParam<std::tuple<Program, int>> {};

TEST_P(OtherProgramSignal, EndsCleanly) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    const auto [program, sig] = GetParam();
    mirntest::TempDir dir;
    const ProgramRun what = prepare(program, dir);
    const std::set<std::string> before = mirntest::namesIn(what.cwd);
    PaneRun run("sig-other");
    ASSERT_TRUE(run.start(what.cwd, what.command));
    ASSERT_TRUE(run.tmux().shows(what.shown)) << run.tmux().lastScreen();
    ::kill(run.pid(), sig);
    EXPECT_EQ(run.status(), endedBy(sig));
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    EXPECT_EQ(mirntest::namesIn(what.cwd), before);
}

std::string programAndSignal(const testing::TestParamInfo<std::tuple<Program, int>>& info) {
    static const char* const names[] = {"MIRNSU", "MIRNCK", "MIRNIN"};
    return std::string(names[static_cast<int>(std::get<0>(info.param))]) + "_" +
           sigabbrev_np(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    EverySignal, OtherProgramSignal,
    testing::Combine(testing::Values(Program::Setup, Program::Checker, Program::Installer),
                     testing::ValuesIn(kSignals)),
    programAndSignal);

// Ctrl-C typed at the terminal while a child runs reaches the child, not the workbench,
// which comes back after it; a signal sent to the workbench later still ends it.
TEST(SignalTmuxRule, CtrlCAtTheTerminalEndsOnlyTheChild) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb;
    PaneRun run("sig-wb-ctrlc");
    ASSERT_TRUE(startChild(run, sb)) << run.tmux().lastScreen();
    run.tmux().sendKeys({"C-c"});
    EXPECT_TRUE(run.tmux().shows("Press any key to return to MIRN.")) << run.tmux().lastScreen();
    EXPECT_EQ(mirntest::readFile(sb.lisp + "/told"), "told\n");
    EXPECT_FALSE(run.ended());
    ::kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.status(), endedBy(SIGTERM));
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    EXPECT_FALSE(mirntest::fileExists(sb.prog + "/MIRN0000.$$$"));
}

// The hand-over: a child starts on a cleared screen, with nothing of the workbench's screen
// or of an earlier child's output on it; SIGTERM to the workbench while the child waits tells
// the child, ends the workbench at once, and leaves the terminal's modes as they were and its
// screen cleared. On xterm's 80x24, where the workbench's view pans.
TEST(HandOverTmux, ChildOnACleanScreenAndSigtermEndsBoth) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb;
    mirntest::writeFile(sb.lisp + "/child.sh", std::string("echo child-waiting\n") + kChildScript);
    PaneRun run("handover", 24);
    ASSERT_TRUE(run.start(sb.lisp, workbenchCommand(sb)));
    ASSERT_TRUE(run.tmux().shows("File/Destination")) << run.tmux().lastScreen();
    run.tmux().sendKeys({"F9"});
    ASSERT_TRUE(run.tmux().shows("DOS command:")) << run.tmux().lastScreen();
    run.tmux().typeLine("echo first-child-output");
    ASSERT_TRUE(run.tmux().shows("Press any key to return to MIRN.")) << run.tmux().lastScreen();
    run.tmux().sendKeys({"x"});
    ASSERT_TRUE(run.tmux().shows("File/Destination")) << run.tmux().lastScreen();
    run.tmux().sendKeys({"F9"});
    ASSERT_TRUE(run.tmux().shows("DOS command:")) << run.tmux().lastScreen();
    run.tmux().typeLine("exec sh child.sh");
    ASSERT_TRUE(run.tmux().shows("child-waiting")) << run.tmux().lastScreen();
    const std::string during = run.tmux().lastScreen();
    for (const char* leftOver : {"first-child-output", "Press any key", "File/Destination",
                                 "LISP source workbench", "\u2592"})
        EXPECT_EQ(during.find(leftOver), std::string::npos) << leftOver << "\n" << during;
    const int child = std::atoi(mirntest::waitForFileText(sb.lisp + "/child.pid").c_str());
    ASSERT_GT(child, 0);

    ::kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.status(), endedBy(SIGTERM));
    EXPECT_EQ(mirntest::readFile(sb.lisp + "/told"), "told\n");
    EXPECT_NE(::kill(child, 0), 0) << "the child still runs";
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
    EXPECT_FALSE(mirntest::fileExists(sb.prog + "/MIRN0000.$$$"));
    const std::string after = run.tmux().capture();
    EXPECT_EQ(after.find_first_not_of(" \n"), std::string::npos) << "left on the screen:\n" << after;
}

// The checker run by the workbench, waiting for a key: SIGTERM to the workbench ends both.
TEST(HandOverTmux, SigtermWhileTheCheckerWaits) {
    if (mirntest::findTmux().empty()) GTEST_SKIP() << "tmux is not installed";
    wbtest::Sandbox sb({"MIRNWB", "MIRNCK"});
    mirntest::writeFile(sb.lisp + "/DOOR.LSP", "(defun c:door ()\r\n  (princ \"door\"))\r\n");
    PaneRun run("handover-ck", 24);
    std::vector<std::string> command = workbenchCommand(sb);
    command.push_back("door");
    ASSERT_TRUE(run.start(sb.lisp, command));
    ASSERT_TRUE(run.tmux().shows("C:\\LISP\\DOOR.LSP")) << run.tmux().lastScreen();
    run.tmux().sendKeys({"F4"});
    ASSERT_TRUE(run.tmux().shows("Open parentheses:0")) << run.tmux().lastScreen();
    const std::string checker = "/proc/" + std::to_string(run.pid()) + "/task/" +
                                std::to_string(run.pid()) + "/children";
    const int child = std::atoi(mirntest::readFile(checker).c_str());
    ASSERT_GT(child, 0);
    EXPECT_EQ(mirntest::readFile("/proc/" + std::to_string(child) + "/comm"), "MIRNCK\n");
    ::kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.status(), endedBy(SIGTERM));
    EXPECT_NE(::kill(child, 0), 0) << "the checker still runs";
    EXPECT_EQ(run.modesAfter(), run.modesBefore());
}

// Headless, the key script lives in a file of the temporary folder only while a child runs;
// a signal then still leaves the folder empty.
TEST(SignalHeadless, KeyScriptFileGoesWithTheWorkbench) {
    wbtest::Sandbox sb;
    mirntest::TempDir tmp, notes;
    mirntest::writeFile(sb.lisp + "/child.sh", kChildScript);
    auto env = sb.env();
    env["MIRN_DISPLAY"] = "headless";
    env["MIRN_KEYS"] = "F9 \"exec sh child.sh\" Enter x";
    env["MIRN_KEYFILE"] = "\x01";
    env["TMPDIR"] = tmp.path();
    env["COMSPEC"] = "/bin/sh";
    std::thread workbench([&] {
        mirntest::runProgram(RUNSTATUS,
                             {notes.file("pid"), notes.file("status"), sb.prog + "/MIRNWB"}, env,
                             sb.lisp);
    });
    const bool childRuns = !mirntest::waitForFileText(sb.lisp + "/child.pid").empty();
    const std::set<std::string> during = mirntest::namesIn(tmp.path());
    ::kill(std::atoi(mirntest::waitForFileText(notes.file("pid")).c_str()), SIGTERM);
    workbench.join();
    ASSERT_TRUE(childRuns);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during.begin()->rfind("mirnkeys.", 0), 0u) << *during.begin();
    EXPECT_EQ(mirntest::readFile(notes.file("status")), endedBy(SIGTERM));
    EXPECT_EQ(mirntest::readFile(sb.lisp + "/told"), "told\n");
    EXPECT_TRUE(mirntest::namesIn(tmp.path()).empty());
    EXPECT_FALSE(mirntest::fileExists(sb.prog + "/MIRN0000.$$$"));
}

// Past the file size limit a write fails (EFBIG, no SIGXFSZ): the program's own disk-full
// path runs instead of the program dying with half a file written.
TEST(FileSizeLimit, DiskFullPathRunsAndNoHalfFileStays) {
    antest::Sandbox box;
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    box.write("BIG.LSP", big);
    antest::Options all;
    all.text = "11100" "00L2" "8p" "00" "1111" "000";
    // 64 blocks of 512 bytes: room for the screen dumps, not for the report.
    auto analyze = [&](const std::string& keys) {
        return mirntest::runHeadless(
            "/bin/sh",
            {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", box.exe(), "C:\\BIG.LSP", "80", "66",
             "0", "0", all.text, "C:\\BIG.RPT"},
            keys, box.dumps.path(), box.env(), box.dir.path());
    };
    const auto shown = analyze("");   // the script ends at the message
    EXPECT_EQ(shown.result.exitCode, 99) << shown.result.err;
    EXPECT_EQ(antest::trimRight(antest::lastRow(shown)), "  Disk Full Error.  Press any key.");
    EXPECT_FALSE(mirntest::fileExists(box.host("BIG.RPT")));
    const auto ended = analyze("x");
    EXPECT_EQ(ended.result.exitCode, 255) << ended.result.err;
    EXPECT_FALSE(mirntest::fileExists(box.host("BIG.RPT")));

    // MIRNSU saving MIRN.CFG with no room at all (so no screen dump either).
    mirntest::TempDir setup;
    std::filesystem::copy_file(mirntest::binDir() + "/MIRNSU", setup.file("MIRNSU"));
    const auto saved = mirntest::runProgram(
        "/bin/sh", {"-c", "ulimit -f 0 && exec ./MIRNSU"},
        {{"MIRN_DISPLAY", "headless"}, {"MIRN_KEYS", "Esc y x x"}, {"MIRN_KEYFILE", "\x01"},
         {"MIRN_SCREEN_DUMP", "\x01"}, {"MIRN_DRIVE_C", setup.path()}},
        setup.path());
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(mirntest::namesIn(setup.path()), std::set<std::string>{"MIRNSU"});
}

}  // namespace
