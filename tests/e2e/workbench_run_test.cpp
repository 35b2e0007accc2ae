// The workbench running the real toolkit, headless: the analyzer to a file (with the overwrite
// question), to the browser and to the printer, the checker with its edit hand-off, the browser
// and editor on the LISP file, setup through Options, and the Shell command.
//
// Each test owns its program directory C:\MIRN in a sandbox drive. MIRNAN, MIRNCK and MIRNSU
// there are small wrappers around the real programs (kept beside them as *.BIN, so that their
// program directory is the same): a wrapper records its arguments and MIRN.PRN as it found it,
// gives the child a screen dump of its own, and ends with the code in EXIT.CODE instead of
// running the program when that file exists. The browser and the editor are C:\TOOLS\rec, a
// script that records its arguments, its working directory, and a copy of the file it got first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/e2e/workbench_support.h"

namespace {

namespace fs = std::filesystem;

const char* const kWrapper =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\"); n=$(basename \"$0\")\n"
    "{ printf '%s' \"$n\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> \"$d/children.log\"\n"
    "if [ -f \"$d/MIRN.PRN\" ]; then cp \"$d/MIRN.PRN\" \"$d/seen.PRN\"; fi\n"
    "if [ -f \"$d/EXIT.CODE\" ]; then exit $(cat \"$d/EXIT.CODE\"); fi\n"
    "k=$(wc -l < \"$d/children.log\" | tr -d ' ')\n"
    "MIRN_SCREEN_DUMP=\"$d/dump.$k\" exec \"$d/$n.BIN\" \"$@\"\n";

const char* const kRecorder =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "{ printf '%s' \"$(basename \"$0\")\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done;"
    " printf ' cwd=%s\\n' \"$(pwd)\"; } >> \"$d/calls.log\"\n"
    "for a in \"$@\"; do if [ -f \"$a\" ]; then cp \"$a\" \"$d/seen.file\"; break; fi; done\n"
    "exit 0\n";

void writeScript(const std::string& path, const char* text) {
    mirntest::writeFile(path, text);
    ::chmod(path.c_str(), 0755);
}

// 60 numbered lines, so that the checker has more than one screen.
std::string numberedSource() {
    std::string s;
    for (int i = 1; i <= 60; ++i)
        s += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    return s;
}

struct Toolkit : wbtest::Sandbox {
    std::string tools;   // host folder of C:\TOOLS
    std::map<std::string, std::string> extraEnv;

    Toolkit() : Sandbox({"MIRNWB", "EXTERNAL.SYM"}) {
        tools = c + "/TOOLS";
        fs::create_directories(tools);
        writeScript(tools + "/rec", kRecorder);
        for (const char* p : {"MIRNAN", "MIRNCK", "MIRNSU"}) {
            std::error_code ec;
            const std::string bin = prog + "/" + p + ".BIN";
            fs::create_hard_link(mirntest::binDir() + "/" + p, bin, ec);
            if (ec) fs::copy_file(mirntest::binDir() + "/" + p, bin);
            writeScript(prog + "/" + p, kWrapper);
        }
        mirntest::writeFile(lisp + "/DOOR.LSP", numberedSource());
    }
    void config(const std::string& lines) { mirntest::writeFile(prog + "/MIRN.CFG", lines); }
    void childExit(int code) {
        mirntest::writeFile(prog + "/EXIT.CODE", std::to_string(code) + "\n");
    }
    std::string children() const { return mirntest::readFile(prog + "/children.log"); }
    std::string calls() const { return mirntest::readFile(tools + "/calls.log"); }
    std::string host(const std::string& name) const { return lisp + "/" + name; }

    mirntest::HeadlessRun go(const std::string& keys) {
        std::map<std::string, std::string> e = env();
        e["COMSPEC"] = "/bin/sh";
        for (const auto& [k, v] : extraEnv) e[k] = v;
        return mirntest::runHeadless(prog + "/MIRNWB", {}, keys, dir.path(), e, lisp);
    }
};

std::string row(const mirntest::HeadlessRun& r, int n) {
    return n <= static_cast<int>(r.text.size()) ? r.text[static_cast<size_t>(n - 1)] : "";
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::string kEditor = "/U1C:\\TOOLS\\REC ] /L^\r\n";
const std::string kBrowser = "/U0C:\\TOOLS\\REC ]\r\n";
// The option string of the default settings: position 9 the destination, 7 APPEND.
std::string options(char destination, bool append = false) {
    std::string o = "0110000L081001111000";
    o[8] = destination;
    if (append) o[6] = '1';
    return o;
}
const std::string kOptions = options('2');

std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Start on DOOR.LSP with the destination FILE; the focus is then on the report name.
const std::string kToFile = "wait:2600 \"door\" Enter F Enter ";

TEST(WorkbenchRun, AnalyzeToFileWritesTheReportAndReturnsToTheDialog) {
    Toolkit tk;
    auto r = tk.go(kToFile + "F5");
    EXPECT_EQ(r.result.exitCode, 99);   // waiting in the dialog again
    EXPECT_EQ(tk.children(), "MIRNAN [C:\\LISP\\DOOR.LSP] [80] [66] [0] [514] [" + kOptions +
                                 "] [+\\DOOR.RPT]\n");
    const std::string report = mirntest::readFile(tk.host("DOOR.RPT"));
    EXPECT_TRUE(contains(report, "Source file: DOOR.LSP")) << report.substr(0, 400);
    EXPECT_TRUE(contains(report, "(setq v60 60)")) << "the listing reaches the last line";
    EXPECT_FALSE(mirntest::fileExists(tk.prog + "/seen.PRN"));   // FILE writes no MIRN.PRN
    EXPECT_EQ(mirntest::compareGolden("e2e/golden/workbench_run_after_file.txt", r.dump), "");
}

TEST(WorkbenchRun, ExistingReportAsksAndTheAnswerDecides) {
    Toolkit tk;
    auto asked = tk.go(kToFile + "F5 F5");
    EXPECT_EQ(mirntest::compareGolden("e2e/golden/workbench_run_overwrite.txt", asked.dump), "");

    Toolkit once;
    once.go(kToFile + "F5");
    const std::string single = mirntest::readFile(once.host("DOOR.RPT"));
    ASSERT_FALSE(single.empty());
    const struct {
        const char* answer;
        int analyzerRuns;
        std::string report;
    } cases[] = {
        {"A Enter", 2, single + single},
        {"Enter", 2, single},
        {"E Enter", 1, single},
        {"Esc", 1, single},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Toolkit t;
        auto r = t.go(kToFile + "F5 F5 " + c.answer);
        EXPECT_EQ(r.result.exitCode, 99);
        std::istringstream log(t.children());
        int runs = 0;
        std::string line, last;
        while (std::getline(log, line)) {
            ++runs;
            last = line;
        }
        EXPECT_EQ(runs, c.analyzerRuns);
        // APPEND sets position 7 of the option string.
        const bool appended = c.report.size() > single.size();
        EXPECT_TRUE(contains(last, "[" + options('2', appended) + "]")) << last;
        EXPECT_EQ(mirntest::readFile(t.host("DOOR.RPT")) == c.report, true);
        EXPECT_TRUE(contains(row(r, 22), "Enter file name for report")) << row(r, 22);
    }
}

// Check, F8 in the checker, the editor at the bottom line, and the checker again at that line.
TEST(WorkbenchRun, CheckEditCheckAgain) {
    Toolkit tk;
    tk.config(kEditor);
    // The script ends while the second checker waits: it leaves its screen in dump.2.
    auto r = tk.go("wait:2600 \"door\" F4 PgDn Down F8");
    const std::string ck = "MIRNCK [C:\\LISP\\DOOR.LSP] [" + options('1') + "]\n";
    EXPECT_EQ(tk.children(), ck + ck);   // exactly two arguments, twice, no dialog between
    const std::string calls = tk.calls();
    const size_t at = calls.find("[/L");
    ASSERT_NE(at, std::string::npos) << calls;
    const std::string line = calls.substr(at + 3, calls.find(']', at) - at - 3);
    EXPECT_EQ(calls, "rec [" + tk.host("DOOR.LSP") + "] [/L" + line + "] cwd=" + tk.lisp + "\n");

    std::vector<std::string> text, attrs;
    mirntest::parseDump(mirntest::readFile(tk.prog + "/dump.2"), text, attrs);
    ASSERT_GE(text.size(), 25u);
    // The bottom text row of the second run is the line the editor was started at.
    EXPECT_TRUE(contains(text[23], "(setq v" + line + " " + line + ")")) << text[23];
    EXPECT_FALSE(mirntest::fileExists(tk.prog + "/MIRNTEMP.$$$"));   // consumed by the checker

    // Leaving the checker brings the dialog back.
    Toolkit back;
    back.config(kEditor);
    auto done = back.go("wait:2600 \"door\" F4 F8 Esc");
    EXPECT_EQ(back.children(), ck + ck);
    EXPECT_TRUE(contains(row(done, 12), "C:\\LISP\\DOOR.LSP")) << row(done, 12);
    EXPECT_TRUE(contains(row(done, 22), "Enter file name of LISP source file")) << row(done, 22);
}

TEST(WorkbenchRun, AnalyzeToBrowserShowsTheReportAndDeletesIt) {
    Toolkit tk;
    tk.config(kBrowser + "/2B\r\n");
    auto r = tk.go("wait:2600 \"door\" Enter B Enter F5");
    EXPECT_EQ(tk.children(), "MIRNAN [C:\\LISP\\DOOR.LSP] [80] [66] [0] [514] [" + options('4') +
                                 "] [+\\DOOR.BRZ]\n");
    // Both files, as "Browse 2 files" asks; the report was there while the browser ran.
    EXPECT_EQ(tk.calls(), "rec [" + tk.host("DOOR.BRZ") + "] [" + tk.host("DOOR.LSP") +
                              "] cwd=" + tk.lisp + "\n");
    EXPECT_TRUE(contains(mirntest::readFile(tk.tools + "/seen.file"), "Source file: DOOR.LSP"));
    EXPECT_FALSE(mirntest::fileExists(tk.host("DOOR.BRZ")));
    EXPECT_TRUE(contains(row(r, 13), "BROWSER")) << row(r, 13);
}

// A source the user may read but not write is checked and analyzed like any other; a name
// that is there but cannot be read says why, and only a missing file is "not found".
TEST(WorkbenchRun, ReadOnlySourceIsCheckedAndAnalyzed) {
    Toolkit check;
    ::chmod(check.host("DOOR.LSP").c_str(), 0444);
    auto c = check.go("wait:2600 \"door\" F4");
    EXPECT_EQ(check.children(), "MIRNCK [C:\\LISP\\DOOR.LSP] [" + options('1') + "]\n");
    std::vector<std::string> text, attrs;
    mirntest::parseDump(mirntest::readFile(check.prog + "/dump.1"), text, attrs);
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(contains(text[0], "(setq v1 1)")) << text[0];   // the checker shows the file

    Toolkit analyze;
    ::chmod(analyze.host("DOOR.LSP").c_str(), 0444);
    analyze.go(kToFile + "F5");
    EXPECT_TRUE(contains(mirntest::readFile(analyze.host("DOOR.RPT")), "(setq v60 60)"));
    EXPECT_EQ(mirntest::readFile(analyze.host("DOOR.LSP")), numberedSource());

    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"gone", "File not found.  Enter file name of LISP source file to analyze."},
        {"folder", "Access Denied error.  Enter file name of LISP source file to analyze."},
    };
    for (const auto& f : refused) {
        SCOPED_TRACE(f.typed);
        Toolkit tk;
        fs::create_directories(tk.host("FOLDER.LSP"));
        auto r = tk.go(std::string("wait:2600 \"") + f.typed + "\" F4");
        EXPECT_EQ(tk.children(), "");
        EXPECT_EQ(row(r, 22), padded("  " + std::string(f.message))) << row(r, 22);
    }
}

// Whether each file named exists, one line a file, in probe.log beside the script.
const char* const kProbe =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "for a in \"$@\"; do if [ -f \"$a\" ]; then echo \"$(basename \"$a\") there\";"
    " else echo \"$(basename \"$a\") gone\"; fi; done >> \"$d/probe.log\"\n";

// A browser may hand the report to another process and return at once (xdg-open): the
// report stays after the browser returned, until the next report to the browser replaces it
// or the workbench ends, however it ends.
TEST(WorkbenchRun, BrowserReportLivesUntilTheNextOneOrTheEnd) {
    const std::string probe = "/U2C:\\TOOLS\\PROBE.EXE C:\\LISP\\DOOR.BRZ C:\\LISP\\OTHER.BRZ\r\n";
    const std::string setUp = kBrowser + probe + "/OBROWSER\r\n";
    auto toolkit = [&](Toolkit& tk) {
        tk.config(setUp);
        writeScript(tk.tools + "/PROBE", kProbe);
        mirntest::writeFile(tk.host("OTHER.LSP"), "(setq other 1)\r\n");
    };
    Toolkit tk;
    toolkit(tk);
    auto r = tk.go("wait:2600 \"door\" F5 C-F1 x \"other\" F5 C-F1 x F10 Y Enter");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
    EXPECT_EQ(mirntest::readFile(tk.tools + "/probe.log"),
              "DOOR.BRZ there\nOTHER.BRZ gone\n"    // after the first browser returned
              "DOOR.BRZ gone\nOTHER.BRZ there\n");  // the second replaced it
    EXPECT_FALSE(mirntest::fileExists(tk.host("DOOR.BRZ")));
    EXPECT_FALSE(mirntest::fileExists(tk.host("OTHER.BRZ")));   // gone with the workbench
    EXPECT_TRUE(mirntest::fileExists(tk.host("OTHER.LSP")));

    // The report taken up as the LISP file is the user's now: the end leaves it.
    Toolkit taken;
    toolkit(taken);
    taken.go("wait:2600 \"door\" F5 \"door.brz\" Enter F10 Y Enter");
    EXPECT_TRUE(contains(mirntest::readFile(taken.host("DOOR.BRZ")), "Source file: DOOR.LSP"));

    // Ended by a signal while a child runs: the clean-up still takes the report.
    Toolkit ended;
    toolkit(ended);
    writeScript(ended.tools + "/STOP", "#!/bin/sh\nkill -TERM $PPID\n");
    ended.config(setUp + "/U3C:\\TOOLS\\STOP.EXE\r\n");
    auto e = ended.go("wait:2600 \"door\" F5 C-F1 x C-F2 x");
    EXPECT_EQ(e.result.exitCode, 128 + SIGTERM) << e.result.err;
    EXPECT_EQ(mirntest::readFile(ended.tools + "/probe.log"), "DOOR.BRZ there\nOTHER.BRZ gone\n");
    EXPECT_FALSE(mirntest::fileExists(ended.host("DOOR.BRZ")));
    EXPECT_TRUE(mirntest::fileExists(ended.host("DOOR.LSP")));
}

// A child that ends with a code of its own: "Execution error." for anything but 0, 254 and
// 255, and a report that is not complete is neither browsed nor deleted.
TEST(WorkbenchRun, FailedChildren) {
    const struct {
        const char* keys;
        int code;
        bool message;
    } cases[] = {
        {"F5", 3, true},
        {"F5", 255, false},
        {"F5", 1, true},
        {"F4", 3, true},
        {"F4", 255, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + std::to_string(c.code));
        Toolkit tk;
        tk.config(kBrowser + kEditor + "/OBROWSER\r\n");
        mirntest::writeFile(tk.host("DOOR.BRZ"), "an older report\r\n");
        tk.childExit(c.code);
        auto r = tk.go(std::string("wait:2600 \"door\" ") + c.keys);
        EXPECT_EQ(r.result.exitCode, 99);
        EXPECT_EQ(row(r, 25) == padded("  Execution error.  Press any key."),
                  c.message)
            << row(r, 25);
        EXPECT_EQ(tk.calls(), "");
        EXPECT_EQ(mirntest::readFile(tk.host("DOOR.BRZ")), "an older report\r\n");
    }
    // After the key the dialog is back.
    Toolkit tk;
    tk.childExit(3);
    auto r = tk.go("wait:2600 \"door\" F5 x");
    EXPECT_EQ(row(r, 25), std::string(80, ' '));
    EXPECT_TRUE(contains(row(r, 22), "Enter file name of LISP source file")) << row(r, 22);
}

TEST(WorkbenchRun, BrowseAndEditTheLispFile) {
    Toolkit tk;
    tk.config(kBrowser + kEditor);
    auto r = tk.go("wait:2600 \"door\" F7 F8");
    EXPECT_EQ(tk.calls(), "rec [" + tk.host("DOOR.LSP") + "] cwd=" + tk.lisp + "\n" + "rec [" +
                              tk.host("DOOR.LSP") + "] [/L1] cwd=" + tk.lisp + "\n");
    EXPECT_EQ(tk.children(), "");
    EXPECT_TRUE(contains(row(r, 22), "Enter file name of LISP source file")) << row(r, 22);

    // Without an editor installed.
    Toolkit none;
    auto missing = none.go("wait:2600 \"door\" F8");
    EXPECT_EQ(row(missing, 25),
              padded("  Program not installed, use [F2] to install.  Press any key."));
}

// Options runs MIRNSU with "WB" and the mouse position; what setup saved is used at once,
// while the session's file, destination and directories stay. A command typed in setup with a
// lower-case option keeps its case through MIRN.CFG into the launch.
TEST(WorkbenchRun, OptionsRunsSetupAndTheNewSettingsAreUsed) {
    Toolkit tk;
    tk.config("/2M\r\n/LC:\\LISP\\OTHER.LSP\r\n/OSCREEN\r\n");
    auto r = tk.go(kToFile + "F2 D \"100\" Enter Esc I \"C:\\TOOLS\\rec -R ]\" Enter Esc Esc y "
                             "F5 F7");
    const std::string log = tk.children();
    EXPECT_TRUE(log.starts_with("MIRNSU [WB] [40] [14]\n")) << log;
    // Page width 100 from setup; the file and the destination FILE of the session.
    EXPECT_TRUE(contains(log, "MIRNAN [C:\\LISP\\DOOR.LSP] [100] [66] [0] [514] [" +
                                  options('2').replace(11, 1, "1") + "] [+\\DOOR.RPT]\n"))
        << log;
    const std::string cfg = mirntest::readFile(tk.prog + "/MIRN.CFG");
    EXPECT_TRUE(contains(cfg, "/U0C:\\TOOLS\\rec -R ]\r\n")) << cfg;
    EXPECT_TRUE(contains(cfg, "/AW100\r\n")) << cfg;
    EXPECT_EQ(tk.calls(), "rec [-R] [" + tk.host("DOOR.LSP") + "] cwd=" + tk.lisp + "\n");
    EXPECT_TRUE(contains(row(r, 12), "C:\\LISP\\DOOR.LSP")) << row(r, 12);
    EXPECT_TRUE(contains(row(r, 13), "FILE")) << row(r, 13);

    // Without the mouse the tail is just "WB".
    Toolkit plain;
    plain.go("wait:2600 F2 Esc n");
    EXPECT_EQ(plain.children(), "MIRNSU [WB]\n");
}

// The Shell command runs the typed line through the command interpreter with the aliases
// expanded, keeps its case, pauses, and remembers the line; an empty line starts the shell.
TEST(WorkbenchRun, ShellCommand) {
    Toolkit tk;
    auto r = tk.go("wait:2600 \"door\" F9 \"C:\\TOOLS\\rec -v Hello ] ;\" Enter x F9");
    EXPECT_EQ(tk.calls(),
              "rec [-v] [Hello] [" + tk.host("DOOR.LSP") + "] [DOOR] cwd=" + tk.lisp + "\n");
    EXPECT_EQ(row(r, 25), padded("  DOS command: C:\\TOOLS\\rec -v Hello ] ;"));

    // The pause after the command.
    Toolkit paused;
    auto p = paused.go("wait:2600 \"door\" F9 \"C:\\TOOLS\\rec\" Enter");
    EXPECT_EQ(p.result.exitCode, 99);
    EXPECT_NE(p.dump.find("Press any key to return to MIRN."), std::string::npos);

    // An empty line starts the interpreter itself, without arguments and without a pause.
    Toolkit shell;
    shell.extraEnv["COMSPEC"] = shell.tools + "/rec";
    auto s = shell.go("wait:2600 F9 Enter");
    EXPECT_EQ(shell.calls(), "rec cwd=" + shell.lisp + "\n");
    EXPECT_TRUE(contains(row(s, 22), "Enter file name of LISP source file")) << row(s, 22);
}

// Program commands installed in setup run as typed: a Linux name longer than 8 characters
// whose first 8 it shares with another program on PATH, and "~/" for the home folder.
TEST(WorkbenchRun, UserProgramsInstalledInSetupRunAsTyped) {
    const struct {
        const char* typed;
        const char* ran;
    } cases[] = {
        {"llvm-strings ]", "llvm-strings"},   // not llvm-stress, which sorts first
        {"~/bin/tool -x ]", "tool [-x]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Toolkit tk;
        const std::string home = tk.dir.path() + "/home";
        fs::create_directories(home);
        fs::create_directory_symlink(tk.tools, home + "/bin");   // so calls.log is in TOOLS
        writeScript(tk.tools + "/tool", kRecorder);
        writeScript(tk.tools + "/llvm-strings", kRecorder);
        writeScript(tk.tools + "/llvm-stress", kRecorder);
        tk.extraEnv["PATH"] = tk.tools + ":/usr/bin:/bin";
        tk.extraEnv["HOME"] = home;
        auto r = tk.go(std::string("wait:2600 \"door\" F2 I Down Down \"") + c.typed +
                       "\" Enter Esc Esc y C-F1 x");
        EXPECT_TRUE(contains(mirntest::readFile(tk.prog + "/MIRN.CFG"),
                             std::string("/U2") + c.typed + "\r\n"));
        EXPECT_EQ(tk.calls(),
                  std::string(c.ran) + " [" + tk.host("DOOR.LSP") + "] cwd=" + tk.lisp + "\n");
        EXPECT_EQ(row(r, 25), std::string(80, ' '));
    }
}

// A program that is not there says so by its name, not by the shell's status.
TEST(WorkbenchRun, AMissingProgramIsNamed) {
    Toolkit tk;
    tk.extraEnv["HOME"] = tk.dir.path();
    auto r = tk.go("wait:2600 \"door\" F2 I Down Down \"~/bin/nonexistent ]\" Enter Esc Esc y "
                   "C-F1 x");
    EXPECT_EQ(row(r, 25), padded("  Program not found: ~/bin/nonexistent.  Press any key."));
    // A program that is found and fails keeps the general message.
    Toolkit failing;
    writeScript(failing.tools + "/fail", "#!/bin/sh\nexit 127\n");
    failing.config("/U2C:\\TOOLS\\fail\r\n");
    auto f = failing.go("wait:2600 \"door\" C-F1 x");
    EXPECT_EQ(row(f, 25), padded("  Error executing program?  Press any key."));
}

// A user program whose template holds "?" stops for the line to be completed.
TEST(WorkbenchRun, QuestionMarkLetsTheUserCompleteTheLine) {
    Toolkit tk;
    tk.config("/U2C:\\TOOLS\\rec ? ]\r\n");
    tk.go("wait:2600 \"door\" C-F1 \"-x\" Enter x");
    EXPECT_EQ(tk.calls(), "rec [-x] [" + tk.host("DOOR.LSP") + "] cwd=" + tk.lisp + "\n");
    Toolkit esc;
    esc.config("/U2C:\\TOOLS\\rec ? ]\r\n");
    esc.go("wait:2600 \"door\" C-F1 Esc");
    EXPECT_EQ(esc.calls(), "");
}

// A file name that the shell would read as commands reaches the program as one plain word.
TEST(WorkbenchRun, FileNamesNeverRunAnything) {
    Toolkit tk;
    tk.config(kBrowser);
    const std::string name = "x$(id)'.lsp";
    mirntest::writeFile(tk.host(name), "(princ)\r\n");
    tk.go("wait:2600 \"x$(id)'\" F7");
    EXPECT_EQ(tk.calls(), "rec [" + tk.host(name) + "] cwd=" + tk.lisp + "\n");
}

bool anyFileNamed(const std::string& root, const std::string& name) {
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename() == name) return true;
    return false;
}

// Hostile names, picked by their DOS names, reach every kind of child as one argument,
// unchanged, through a real "sh -c" or as an argument vector when the program is started
// directly: the browser (F7), the editor (F8), the Shell command
// (F9), a user program, the report hand-off to the browser and the edit after a check. None
// may run the command it spells: a drive-like word inside a quoted name, after a blank or a
// tab, on C: or another mapped drive, in a folder name, backticks, quotes, separators, a
// line end and a leading "-".
TEST(WorkbenchRun, HostileFileNamesReachEveryChildAsOneArgument) {
    const struct {
        const char* folder;
        const char* name;
    } names[] = {
        {"", "x C:\\$(touch${IFS}PWNED).lsp"},
        {"", "x\tC:\\$(touch${IFS}PWNED).lsp"},
        {"", "x D:\\$(touch${IFS}PWNED).lsp"},
        {"y C:", "`touch PWNED`.lsp"},
        {"", "it's \"q\" `touch PWNED`.lsp"},
        {"", "a;touch PWNED|x&y.lsp"},
        {"", "new\ntouch PWNED\n.lsp"},
        {"", "-n.lsp"},
    };
    const struct {
        const char* way;
        std::string config;
        const char* keys;
        const char* expectedTail;   // after the file's host path
    } ways[] = {
        {"browser", kBrowser, "F7", "]"},
        {"browser started directly", "/U0C:\\TOOLS\\REC.EXE ]\r\n", "F7", "]"},
        {"editor", kEditor, "F8", "] [/L1]"},
        {"shell", "", "F9 \"C:\\TOOLS\\rec ] /x\" Enter x", "] [/x]"},
        {"user program", "/U2C:\\TOOLS\\rec -v ]\r\n", "C-F1 x", "]"},
        {"edit after a check", kEditor, "F4 F8", "] [/L1]"},
        {"report to the browser", kBrowser + "/2B\r\n", "Enter B Enter F5", "]"},
    };
    for (const auto& n : names) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(w.way) + " " + n.name);
            Toolkit tk;
            tk.config(w.config);
            tk.extraEnv["MIRN_DRIVE_D"] = tk.c;
            // The name as typed into the LISP file field, relative to C:\LISP, the File
            // directory, which is current while a child runs.
            std::string folder = tk.lisp, dosName;
            if (*n.folder) {
                folder += std::string("/") + n.folder;
                fs::create_directories(folder);
                dosName = plat::dosNameOf(tk.lisp, n.folder) + "\\";
            }
            const std::string host = folder + "/" + n.name;
            mirntest::writeFile(host, "(princ)\r\n");
            dosName += plat::dosNameOf(folder, n.name);
            tk.go("wait:2600 \"" + dosName + "\" " + w.keys);
            const std::string calls = tk.calls();
            const std::string way = w.way;
            if (way == "report to the browser") {
                // The report first, then the file.
                EXPECT_TRUE(calls.starts_with("rec [" + tk.lisp + "/")) << calls;
                EXPECT_TRUE(contains(calls, ".BRZ] [" + host + "] cwd=" + tk.lisp + "\n")) << calls;
            } else {
                std::string expected = "rec ";
                if (way == "user program") expected += "[-v] ";
                expected += "[" + host + w.expectedTail + " cwd=" + tk.lisp + "\n";
                EXPECT_EQ(calls, expected);
            }
            EXPECT_FALSE(anyFileNamed(tk.dir.path(), "PWNED"));
        }
    }
}

// PRINTER leaves the setup and reset codes in MIRN.PRN for the analyzer, which prints them.
TEST(WorkbenchRun, PrinterCodesReachThePrinter) {
    const struct {
        std::string config, prn, printed;
    } cases[] = {
        {"/SP27,69\r\n/RP27,64\r\n", "27,69\r\n27,64\r\n", "\x1b" "E"},
        {"", "\r\n\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prn);
        Toolkit tk;
        tk.config(c.config);
        const std::string printer = tk.dir.path() + "/lpt1.out";
        tk.extraEnv["MIRN_LPT1"] = printer;
        tk.go("wait:2600 \"door\" Enter P Enter F5");
        EXPECT_TRUE(contains(tk.children(), "[" + options('3') + "] [LPT1]\n")) << tk.children();
        EXPECT_EQ(mirntest::readFile(tk.prog + "/seen.PRN"), c.prn);
        EXPECT_FALSE(mirntest::fileExists(tk.prog + "/MIRN.PRN"));   // the analyzer took it
        const std::string out = mirntest::readFile(printer);
        EXPECT_TRUE(out.starts_with(c.printed + "\r\n")) << out.substr(0, 40);
        EXPECT_TRUE(contains(out, "Source file: DOOR.LSP"));
    }
}

// The text settings of MIRN.CFG reach the analyzer and the checker in their environment: a
// report file is UTF-8 by default and CP437 with "/ERC"; "/ESC" reads the UTF-8 source as
// CP437 (its two bytes for é are the two characters ├⌐); the printer always gets CP437.
TEST(WorkbenchRun, TextSettingsReachTheChildren) {
    const std::string source = "; Valeur par d\xC3\xA9" "faut\r\n(defun c:a () (b))\r\n"
                               "(defun b () (princ))\r\n";
    const struct {
        std::string config;
        std::string rule, accent;   // in the report: its first rule's start, the comment's é
    } cases[] = {
        {"", "\xE2\x94\x80\xE2\x94\x80", "d\xC3\xA9" "faut"},
        {"/ERC\r\n", "\xC4\xC4", "d\x82" "faut"},
        {"/ESC\r\n", "\xE2\x94\x80\xE2\x94\x80", "d\xE2\x94\x9C\xE2\x8C\x90" "faut"},
        {"/ESC\r\n/ERC\r\n", "\xC4\xC4", "d\xC3\xA9" "faut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        Toolkit tk;
        tk.config(c.config);
        mirntest::writeFile(tk.host("DOOR.LSP"), source);
        tk.go(kToFile + "F5");
        const std::string report = mirntest::readFile(tk.host("DOOR.RPT"));
        EXPECT_TRUE(contains(report, "\r\n" + c.rule)) << report.substr(0, 20);
        EXPECT_TRUE(contains(report, "; Valeur par " + c.accent)) << report;
    }
    Toolkit tk;
    mirntest::writeFile(tk.host("DOOR.LSP"), source);
    const std::string printer = tk.dir.path() + "/lpt1.out";
    tk.extraEnv["MIRN_LPT1"] = printer;
    tk.go("wait:2600 \"door\" Enter P Enter F5");
    const std::string out = mirntest::readFile(printer);
    EXPECT_TRUE(contains(out, "\r\n\xC4\xC4")) << out.substr(0, 40);
    EXPECT_TRUE(contains(out, "; Valeur par d\x82" "faut")) << out;
}

}  // namespace

// Host paths typed into the LISP file field reach exactly the file named: the checker is started
// on it and shows its text. Each pair here looks alike once cut to 8.3 or by its alias prefix.
TEST(WorkbenchRun, TypedHostPathsOpenTheFileNamed) {
    const struct {
        const char* typed;
        const char* argument;   // the DOS form the checker gets
        const char* text;       // the file's own line
    } cases[] = {
        {"~/cad/lisp/Math/CircleRadius3P.lsp", "C:\\HOME\\U\\CAD\\LISP\\MATH\\CIRCLE~2.LSP",
         "(setq which 3)"},
        {"~/cad/lisp/Math/CircleRadius3P", "C:\\HOME\\U\\CAD\\LISP\\MATH\\CIRCLE~2.LSP",
         "(setq which 3)"},
        {"~/cad/lisp/Old Functions - Draw/draw.lsp",
         "C:\\HOME\\U\\CAD\\LISP\\OLDFUN~1\\DRAW.LSP", "(setq which draw)"},
        {"~/cad/lisp/Tools - Remote edition.lsp", "C:\\HOME\\U\\CAD\\LISP\\TOOLS-~2.LSP",
         "(setq which remote)"},
        {"../home/u/cad/lisp/Math/CircleRadius.lsp", "C:\\HOME\\U\\CAD\\LISP\\MATH\\CIRCLE~1.LSP",
         "(setq which 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Toolkit tk;
        const std::string cad = tk.c + "/home/u/cad/lisp";
        fs::create_directories(cad + "/Math");
        fs::create_directories(cad + "/Old Functions - Draw");
        fs::create_directories(cad + "/Old Functions - Edit");
        mirntest::writeFile(cad + "/Math/CircleRadius.lsp", "(setq which 1)\r\n");
        mirntest::writeFile(cad + "/Math/CircleRadius3P.lsp", "(setq which 3)\r\n");
        mirntest::writeFile(cad + "/Old Functions - Draw/draw.lsp", "(setq which draw)\r\n");
        mirntest::writeFile(cad + "/Old Functions - Edit/draw.lsp", "(setq which edit)\r\n");
        mirntest::writeFile(cad + "/Tools - Remote edition.lsp", "(setq which remote)\r\n");
        mirntest::writeFile(cad + "/Tools - Local.lsp", "(setq which local)\r\n");
        tk.extraEnv["HOME"] = tk.c + "/home/u";
        tk.go(std::string("wait:2600 \"") + c.typed + "\" F4");
        EXPECT_EQ(tk.children(), std::string("MIRNCK [") + c.argument + "] [" + options('1') + "]\n");
        const std::string shown = mirntest::readFile(tk.prog + "/dump.1");
        EXPECT_TRUE(contains(shown, c.text)) << shown;
    }
}

// A typed path whose folder does not exist is refused in words; nothing else is opened in its
// place, however alike the names.
TEST(WorkbenchRun, TypedHostPathToNoFolderIsRefused) {
    Toolkit tk;
    fs::create_directories(tk.c + "/home/u/Old Functions - Edit");
    mirntest::writeFile(tk.c + "/home/u/Old Functions - Edit/draw.lsp", "(setq which edit)\r\n");
    tk.extraEnv["HOME"] = tk.c + "/home/u";
    auto r = tk.go("wait:2600 \"~/Old Functions - Draw/draw.lsp\" F4");
    EXPECT_EQ(tk.children(), "");
    EXPECT_EQ(row(r, 25), padded("  Path not found.  Press any key.")) << row(r, 25);
}

// A path whose DOS form passes 56 characters is put on a drive of its own; the child sees the
// same drive through MIRN_DRIVE_<letter> and opens the file.
TEST(WorkbenchRun, DeepPathGetsADriveOfItsOwn) {
    Toolkit tk;
    const std::string home = tk.c + "/home/u/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE";
    const std::string deep = home + "/Test LISPS/OLD";
    fs::create_directories(deep);
    mirntest::writeFile(deep + "/FLAT.LSP", "(setq which flat)\r\n");
    // 76 characters in DOS form.
    ASSERT_GE(std::string("C:\\HOME\\U\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\"
                          "TESTLI~1\\OLD\\FLAT.LSP").size(), 70u);
    tk.extraEnv["HOME"] = home;
    tk.go("wait:2600 \"~/Test LISPS/OLD/FLAT.LSP\" F4");
    EXPECT_EQ(tk.children(), "MIRNCK [Z:\\FLAT.LSP] [" + options('1') + "]\n");
    const std::string shown = mirntest::readFile(tk.prog + "/dump.1");
    EXPECT_TRUE(contains(shown, "(setq which flat)")) << shown;
}

// A host folder typed into the File directory field is that folder, not one whose alias or 8.3
// cut begins the same way: a bare name typed next is looked for there.
TEST(WorkbenchRun, TypedHostFolderIsTheFileDirectory) {
    Toolkit tk;
    const std::string cad = tk.c + "/home/u/cad";
    fs::create_directories(cad + "/Old Functions - Draw");
    fs::create_directories(cad + "/Old Functions - Edit");
    mirntest::writeFile(cad + "/Old Functions - Draw/draw.lsp", "(setq which draw)\r\n");
    mirntest::writeFile(cad + "/Old Functions - Edit/draw.lsp", "(setq which edit)\r\n");
    tk.extraEnv["HOME"] = tk.c + "/home/u";
    auto r = tk.go("wait:2600 Up Up \"~/cad/Old Functions - Draw\" Enter Enter \"draw\" F4");
    EXPECT_EQ(tk.children(), "MIRNCK [C:\\HOME\\U\\CAD\\OLDFUN~1\\DRAW.LSP] [" + options('1') + "]\n");
    EXPECT_TRUE(contains(mirntest::readFile(tk.prog + "/dump.1"), "(setq which draw)"));
}
