// MIRNAN as a whole program: the command line, MIRN.SCR, the progress screen, the error path.
#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "analyzer/messages.h"
#include "analyzer_sandbox.h"

using namespace antest;

namespace {
const char* kDoor =
    ";; A small program with two includes.\r\n"
    ";MIRN(UTIL)\r\n"
    ";MIRN(lib2.lsp)\r\n"
    "(defun c:door (/ width)\r\n"
    "  (setq width (getreal \"Width: \"))\r\n"
    "  (drawbox width)\r\n"
    "  (princ))\r\n";
const char* kUtil = "(defun drawbox (w)\r\n  (command \"_.rectang\" '(0 0) (list w w)))\r\n";
const char* kLib2 = "(defun helper () (princ \"x\"))\r\n";

// Free memory changes from run to run: its digits are masked in golden screens.
std::string maskFreeMemory(const std::string& dump) {
    return std::regex_replace(dump, std::regex("(Free memory   : ) *[0-9]+ ([A-Za-z]+)"),
                              "$1###### $2");
}
}  // namespace

TEST(AnalyzerRun, UsageErrorsEndWithCodeOne) {
    Sandbox box;
    const std::string o = Options().text;
    std::vector<std::vector<std::string>> cases = {
        {"C:\\DOOR.LSP", "80", "66", "0", "0", o},
        {"C:\\DOOR.LSP", "80", "66", "0", "0", o, "R.RPT", "EXTRA"},
        {"C:\\DOOR.LSP", "80x", "66", "0", "0", o, "R.RPT"},
        {"C:\\DOOR.LSP", "80", "66", "0", "0", o.substr(0, 19), "R.RPT"},
        {"C:\\DOOR.LSP", "80", "66", "0", "0", o + "0", "R.RPT"},
    };
    for (const auto& args : cases) {
        // No display is opened for a usage error: the run needs no terminal at all.
        mirntest::RunResult r = mirntest::runProgram(box.exe(), args, box.env(), box.dir.path());
        EXPECT_EQ(r.exitCode, 1) << args.size();
        EXPECT_EQ(r.out, analyzer::usageText());
    }
}

TEST(AnalyzerRun, MirnScrListsEveryAnalyzedFileMainFirst) {
    Sandbox box;
    box.write("DOOR.LSP", kDoor);
    box.write("UTIL.LSP", kUtil);
    box.write("LIB2.LSP", kLib2);
    auto r = box.run("C:\\DOOR.LSP", Options(), "C:\\DOOR.RPT", "");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    EXPECT_EQ(mirntest::readFile(box.host("BIN/MIRN.SCR")),
              "(LOAD\"C:/DOOR.LSP\")\r\n(LOAD\"C:/UTIL.LSP\")\r\n(LOAD\"C:/LIB2.LSP\")\r\n");
    const std::string report = mirntest::readFile(box.host("DOOR.RPT"));
    EXPECT_NE(report.find("Main source: DOOR.LSP"), std::string::npos);
}

// The progress screen as it stands when the analysis is done, in both attribute sets.
TEST(AnalyzerRun, ProgressScreenGolden) {
    for (bool mono : {false, true}) {
        Sandbox box;
        box.write("DOOR.LSP", kDoor);
        box.write("UTIL.LSP", kUtil);
        box.write("LIB2.LSP", kLib2);
        Options o;
        o.set(18, '1');   // pause before the report
        if (mono) o.set(5, '1');
        auto r = box.run("C:\\DOOR.LSP", o, "C:\\DOOR.RPT", "");
        EXPECT_EQ(r.result.exitCode, 99);   // the key script ends at the pause
        EXPECT_EQ(trimRight(lastRow(r)), "  Analysis complete.  Press any key to report.");
        EXPECT_EQ(mirntest::compareGolden(std::string("e2e/golden/analyzer_progress_") +
                                              (mono ? "mono" : "colour") + ".txt",
                                          maskFreeMemory(r.dump)),
                  "");
        // Esc at the pause ends the run.
        auto esc = box.run("C:\\DOOR.LSP", o, "C:\\DOOR.RPT", "Esc");
        EXPECT_EQ(esc.result.exitCode, 99);
        EXPECT_EQ(trimRight(lastRow(esc)), "  Analysis aborted by user.  Press any key.");
        auto done = box.run("C:\\DOOR.LSP", o, "C:\\DOOR.RPT", "Esc x");
        EXPECT_EQ(done.result.exitCode, 255);
        EXPECT_FALSE(mirntest::fileExists(box.host("DOOR.RPT")));
    }
}

TEST(AnalyzerRun, EscDuringTheAnalysis) {
    Sandbox box;
    box.write("DOOR.LSP", kDoor);
    box.write("UTIL.LSP", kUtil);
    box.write("LIB2.LSP", kLib2);
    auto shown = box.run("C:\\DOOR.LSP", Options(), "C:\\DOOR.RPT", "ahead:Esc");
    EXPECT_EQ(shown.result.exitCode, 99);
    EXPECT_EQ(trimRight(lastRow(shown)), "  Analysis aborted by user.  Press any key.");
    auto ended = box.run("C:\\DOOR.LSP", Options(), "C:\\DOOR.RPT", "ahead:Esc x");
    EXPECT_EQ(ended.result.exitCode, 255);
    EXPECT_FALSE(mirntest::fileExists(box.host("DOOR.RPT")));
    EXPECT_FALSE(mirntest::fileExists(box.host("BIN/MIRN.SCR")));

    // Any other key typed ahead is consumed and changes nothing.
    auto other = box.run("C:\\DOOR.LSP", Options(), "C:\\DOOR.RPT", "ahead:x");
    EXPECT_EQ(other.result.exitCode, 0);
}

TEST(AnalyzerRun, FailuresShowTheirMessageAndEndWith255) {
    struct Case {
        const char* what;
        const char* source;
        std::string util;
        bool unreadableUtil;
        const char* message;
    } cases[] = {
        {"missing source", "C:\\NONE.LSP", kUtil, false, "File not found.  Press any key."},
        {"unreadable include", "C:\\DOOR.LSP", kUtil, true, "Error reading file.  Press any key."},
        {"line longer than 1K", "C:\\DOOR.LSP", "(setq a \"" + std::string(1100, 'x') + "\")\r\n",
         false, "Line too long, 1K is maximum line size.  Press any key."},
    };
    for (const Case& c : cases) {
        Sandbox box;
        box.write("DOOR.LSP", kDoor);
        box.write("UTIL.LSP", c.util);
        box.write("LIB2.LSP", kLib2);
        // Root reads any file: an unreadable include is then shown to an unprivileged user.
        const bool asNobody = c.unreadableUtil && geteuid() == 0;
        if (c.unreadableUtil) chmod(box.host("UTIL.LSP").c_str(), 0);
        if (asNobody) {
            if (!mirntest::fileExists("/usr/bin/setpriv")) continue;
            for (const std::string& d : {box.dir.path(), box.host("BIN"), box.dumps.path()})
                chmod(d.c_str(), 0777);
        }
        auto run = [&](const std::string& keys) {
            if (!asNobody) return box.run(c.source, Options(), "C:\\DOOR.RPT", keys);
            return mirntest::runHeadless(
                "/usr/bin/setpriv",
                {"--reuid=65534", "--regid=65534", "--clear-groups", box.exe(), c.source, "80",
                 "66", "0", "0", Options().text, "C:\\DOOR.RPT"},
                keys, box.dumps.path(), box.env(), box.dir.path());
        };
        auto shown = run("");
        EXPECT_EQ(shown.result.exitCode, 99) << c.what;
        EXPECT_EQ(trimRight(lastRow(shown)), std::string("  ") + c.message) << c.what;
        auto ended = run("x");
        EXPECT_EQ(ended.result.exitCode, 255) << c.what;
        EXPECT_FALSE(mirntest::fileExists(box.host("DOOR.RPT"))) << c.what;
    }
}

// A report that would overwrite an analyzed file is refused before anything is written.
TEST(AnalyzerRun, ReportOverASourceIsRefused) {
    Sandbox box;
    box.write("DOOR.LSP", kDoor);
    box.write("UTIL.LSP", kUtil);
    box.write("LIB2.LSP", kLib2);
    auto r = box.run("C:\\DOOR.LSP", Options(), "C:\\util.lsp", "");
    EXPECT_EQ(r.result.exitCode, 99);
    EXPECT_EQ(trimRight(lastRow(r)), "  Error writing file.  Press any key.");
    auto ended = box.run("C:\\DOOR.LSP", Options(), "C:\\util.lsp", "x");
    EXPECT_EQ(ended.result.exitCode, 255);
    EXPECT_EQ(mirntest::readFile(box.host("UTIL.LSP")), kUtil);
}

// Memory running out while a big program is analyzed: the program's own message on the
// message row (with the counters as far as they got), then code 255 after a key.
TEST(AnalyzerRun, OutOfMemoryEndsWithItsMessage) {
    Sandbox box;
    std::string big;
    for (int i = 0; i < 100000; ++i)
        big += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    box.write("BIG.LSP", big);
    // The data segment is held to 16 MB: enough to start, far too little for 100000 symbols.
    auto limited = [&](const std::string& keys) {
        return mirntest::runHeadless(
            "/bin/sh",
            {"-c", "ulimit -d 16384 && exec \"$0\" \"$@\"", box.exe(), "C:\\BIG.LSP", "80", "66",
             "0", "0", Options().text, "C:\\BIG.RPT"},
            keys, box.dumps.path(), box.env(), box.dir.path());
    };
    auto shown = limited("");
    EXPECT_EQ(shown.result.exitCode, 99) << shown.result.err;
    EXPECT_EQ(trimRight(lastRow(shown)),
              "  Insufficient memory to analyze program.  Press any key.");
    ASSERT_GE(shown.text.size(), 12u);
    EXPECT_EQ(shown.text[10].find("Symbol count  :      0"), std::string::npos);
    auto ended = limited("x");
    EXPECT_EQ(ended.result.exitCode, 255) << ended.result.err;
    EXPECT_FALSE(mirntest::fileExists(box.host("BIN/MIRN.SCR")));
}

// A host path whose DOS form passes 56 characters, given on the command line, is analyzed whole:
// it reaches MIRNAN on a drive mapped to its folder, never cut onto a folder of that name.
TEST(AnalyzerRun, DeepHostPathArgumentIsAnalyzed) {
    Sandbox box;
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/Test LISPS/OLD";
    std::filesystem::create_directories(box.host(deep + "/FLAT"));   // where the 56-character cut lands
    box.write(deep + "/FLAT.LSP", kDoor);
    auto r = box.run(box.host(deep + "/FLAT.LSP"), Options(), box.host(deep + "/FLAT.RPT"), "");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err << lastRow(r);
    const std::string report = mirntest::readFile(box.host(deep + "/FLAT.RPT"));
    EXPECT_NE(report.find("Source file: FLAT.LSP"), std::string::npos) << report;
}
