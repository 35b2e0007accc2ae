// Child programs: status word, tail, signals, descriptors, the interpreter, program lookup.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/exec.h"
#include "platform/signals.h"
#include "tests/support/harness.h"

using namespace plat;
using mirntest::TempDir;

namespace {

const ExecOptions kNoTerminal{false};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find('\n', i);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

TEST(Exec, StatusWordCarriesExitCodeOrSignal) {
    struct Case {
        const char* tail;
        uint16_t status;
    };
    const Case cases[] = {
        {"exit 0", 0},       {"exit 1", 1},         {"exit 254", 254},
        {"exit 255", 255},   {"kill 15", 0x100 | 15}, {"kill 9", 0x100 | 9},
    };
    for (const Case& c : cases) {
        ExecResult r = execProgram(EXEC_CHILD, c.tail, kNoTerminal);
        EXPECT_EQ(r.result, 0) << c.tail;
        EXPECT_EQ(r.status, c.status) << c.tail;
    }
    ExecResult missing = execProgram("/no/such/program", "", kNoTerminal);
    EXPECT_EQ(missing.result, dosError::FileNotFound);
}

TEST(Exec, TailIsSplitAtBlanksAndPassedWhole) {
    TempDir dir;
    std::string out = dir.file("args.txt");
    std::string longWord(300, 'w');
    ExecResult r = execProgram(EXEC_CHILD, "args " + out + "  C:\\LISP\\DOOR.LSP\t80 " + longWord,
                               kNoTerminal);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(linesOf(mirntest::readFile(out)),
              (std::vector<std::string>{"C:\\LISP\\DOOR.LSP", "80", longWord}));
}

// What the caller built reaches the child unchanged: an argument vector word for word (blanks,
// tabs, line ends, quotes, drive-like words, a leading "-", an empty word), and a line for the
// interpreter as it stands, so its quoting holds. Nothing is translated on the way.
TEST(Exec, ArgumentsAndInterpreterLinesArriveUnchanged) {
    TempDir dir;
    setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    setenv("COMSPEC", "/bin/sh", 1);
    char start[PATH_MAX];
    ASSERT_TRUE(getcwd(start, sizeof start));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::string out = dir.file("args.txt");
    const std::vector<std::string> names = {
        "x C:\\$(touch${IFS}PWNED).lsp", "x\tC:\\`touch PWNED`", "C:\\LISP\\DOOR.LSP",
        "it's;touch PWNED|a&b", "-n", "", "two\nlines", "D:\\$(touch PWNED)"};
    std::vector<std::string> args = {"args", out};
    args.insert(args.end(), names.begin(), names.end());
    ExecResult r = execArguments(EXEC_CHILD, args, kNoTerminal);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.status, 0);
    std::string expected;
    for (const std::string& n : names) expected += n + "\n";
    EXPECT_EQ(mirntest::readFile(out), expected);
    for (const std::string& name : names) {
        r = execShell(shellQuote(EXEC_CHILD) + " args " + shellQuote(out) + " " + shellQuote(name),
                      kNoTerminal);
        ASSERT_EQ(r.status, 0) << name;
        EXPECT_EQ(mirntest::readFile(out), name + "\n");
    }
    EXPECT_FALSE(mirntest::fileExists(dir.file("PWNED")));
    EXPECT_EQ(execArguments("/no/such/program", {}, kNoTerminal).result, dosError::FileNotFound);
    unsetenv("COMSPEC");
    unsetenv("MIRN_DRIVE_C");
    EXPECT_EQ(chdir(start), 0);
}

TEST(Exec, ChildStartsClean) {
    TempDir dir;
    std::string out = dir.file("probe.txt");
    // The parent's own state must not leak into the child.
    struct sigaction ignore {}, quit {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGQUIT, &ignore, &quit);
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigprocmask(SIG_BLOCK, &block, &old);
    int leaked = open("/dev/null", O_RDONLY);   // not close-on-exec
    ASSERT_GE(leaked, 0);
    ExecResult r = execProgram(EXEC_CHILD, "probe " + out, kNoTerminal);
    close(leaked);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGQUIT, &quit, nullptr);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(linesOf(mirntest::readFile(out)),
              (std::vector<std::string>{"int default", "quit default", "mask empty"}));

    // The parent's signals are not left blocked by the fork.
    sigset_t now;
    sigprocmask(SIG_SETMASK, nullptr, &now);
    EXPECT_EQ(sigismember(&now, SIGINT), 0);
    EXPECT_EQ(sigismember(&now, SIGTERM), 0);
}

// A signal sent to the parent while a child runs: the child is told the same signal, the
// parent ends after it with 128 + the signal. Each run is a death test: the parent ends.
TEST(ExecDeathTest, SignalToTheParentTellsTheChildAndEndsTheParent) {
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        const std::string told = dir.file("told");
        const std::string tail = "tellparent " + std::to_string(sig) + " " + told;
        EXPECT_EXIT(execProgram(EXEC_CHILD, tail, kNoTerminal), testing::ExitedWithCode(128 + sig),
                    "");
        EXPECT_EQ(mirntest::readFile(told), "told " + std::string(sig < 10 ? "0" : "") +
                                                std::to_string(sig));
    }
}

// A child that ignores the signal is killed after a short grace; the parent still ends.
TEST(ExecDeathTest, ChildThatIgnoresTheSignalIsKilled) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(execProgram(EXEC_CHILD, "stubborn " + std::to_string(SIGTERM), kNoTerminal),
                testing::ExitedWithCode(128 + SIGTERM), "");
    // The child would go on for 20 seconds; a generous limit that only catches the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
}

// Ctrl-C typed at the terminal reaches the whole foreground group: the child acts on it, the
// parent stays. A pseudo terminal of its own makes the kernel send it as a terminal does.
TEST(ExecDeathTest, CtrlCAtTheTerminalIsTheChildsAlone) {
    TempDir dir;
    const std::string ready = dir.file("ready");
    auto parent = [&] {
        setsid();
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(90);
        int slave = open(ptsname(master), O_RDWR);
        if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(91);
        if (fork() == 0) {   // the typist: Ctrl-C once the child waits for it
            signal(SIGINT, SIG_IGN);
            for (int i = 0; i < 200 && !mirntest::fileExists(ready); ++i) usleep(50000);
            if (write(master, "\x03", 1) != 1) _exit(1);
            _exit(0);
        }
        ExecResult r = execProgram(EXEC_CHILD, "waitint " + ready, kNoTerminal);
        _exit(r.status == 7 && plat::pendingSignal() == 0 ? 0 : 92);
    };
    EXPECT_EXIT(parent(), testing::ExitedWithCode(0), "");
}

TEST(Exec, InterpreterGetsQuotedNamesUnchanged) {
    TempDir dir;
    setenv("COMSPEC", "/bin/sh", 1);
    char start[PATH_MAX];
    ASSERT_TRUE(getcwd(start, sizeof start));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::string out = dir.file("args.txt");
    const std::string names[] = {"it's;touch PWNED;$HOME.lsp", "a b\"c`d`\\e", "-n", ""};
    for (const std::string& name : names) {
        ExecResult r = execShell(shellQuote(EXEC_CHILD) + " args " + shellQuote(out) + " " +
                                     shellQuote(name),
                                 kNoTerminal);
        ASSERT_EQ(r.result, 0);
        ASSERT_EQ(r.status, 0) << name;
        EXPECT_EQ(mirntest::readFile(out), name + "\n");
    }
    EXPECT_FALSE(mirntest::fileExists(dir.file("PWNED")));
    // "/C" given to the program directly works the same; the exit status comes back.
    ExecResult r = execProgram("/bin/sh", "/C exit 42", kNoTerminal);
    EXPECT_EQ(r.status, 42);
    r = execShell("kill -TERM $$", kNoTerminal);
    EXPECT_EQ(r.status, 0x100 | SIGTERM);
    unsetenv("COMSPEC");
    EXPECT_EQ(chdir(start), 0);
}

TEST(Exec, ShellQuote) {
    EXPECT_EQ(shellQuote("plain/path-1.lsp"), "plain/path-1.lsp");
    EXPECT_EQ(shellQuote(""), "''");
    EXPECT_EQ(shellQuote("a b"), "'a b'");
    EXPECT_EQ(shellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(shellQuote("$x;y"), "'$x;y'");
}

TEST(Exec, BareNamesAreLookedUpInPathThroughTheDosView) {
    TempDir dir;
    std::string prog = dir.file("emacsclient");
    ASSERT_TRUE(mirntest::writeFile(prog, "#!/bin/sh\nexit 5\n"));
    ASSERT_EQ(chmod(prog.c_str(), 0755), 0);
    ASSERT_TRUE(mirntest::writeFile(dir.file("notprog"), "#!/bin/sh\n"));
    std::string oldPath = getEnv("PATH");
    setenv("PATH", (dir.path() + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(findProgram("emacsclient"), prog);
    EXPECT_EQ(findProgram("emacscli"), prog);
    EXPECT_EQ(findProgram("EMACSCLI.EXE"), prog);
    EXPECT_EQ(findProgram("EMACSC~1"), prog);
    EXPECT_EQ(findProgram("notprog"), "");
    EXPECT_EQ(findProgram("no-such-program-here"), "");
    EXPECT_EQ(execProgram("EMACSCLI", "", kNoTerminal).status, 5);
    setenv("PATH", oldPath.c_str(), 1);
}

// A name is found as a shell finds it, along the whole PATH, before any DOS reading of it;
// the 8.3 reading serves only a word in 8.3 form, and only when it fits one program.
TEST(Exec, ExactNamesComeFirstAndCutsMustBeUnambiguous) {
    TempDir first, second, home;
    auto program = [](const std::string& path) {
        EXPECT_TRUE(mirntest::writeFile(path, "#!/bin/sh\n"));
        EXPECT_EQ(chmod(path.c_str(), 0755), 0);
        return path;
    };
    const std::string terminal = program(first.file("gnome-terminal"));
    const std::string editor = program(second.file("gnome-text-editor"));
    program(second.file("llvm-stress"));
    const std::string strings = program(second.file("llvm-strings"));
    ASSERT_EQ(mkdir(home.file("bin").c_str(), 0755), 0);
    const std::string tool = program(home.file("bin/tool"));
    const std::string oldPath = getEnv("PATH"), oldHome = getEnv("HOME");
    setenv("PATH", (first.path() + ":" + second.path()).c_str(), 1);
    setenv("HOME", home.path().c_str(), 1);
    const struct {
        const char* word;
        std::string found;
    } cases[] = {
        {"gnome-text-editor", editor},   // not the earlier folder's GNOME-TE
        {"gnome-terminal", terminal},
        {"llvm-strings", strings},
        {"llvm-str", ""},                // llvm-strings or llvm-stress: no guess
        {"gnome-te", ""},
        {"Gnome-Text-Editor", ""},       // a long name is matched as spelled
        {"GNOME-TE.EXE", ""},
        {"~/bin/tool", tool},
        {"~/bin/missing", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(findProgram(c.word), c.found) << c.word;
    setenv("PATH", oldPath.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
