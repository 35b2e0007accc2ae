/*
 * Checks how the workbench builds the analyzer and checker command lines from a Session. This
 * covers the positional option string, the argument lines with the report target compacted, the
 * printer codes file, and reading the edit line the checker leaves in MIRNTEMP.$$$. The file tests
 * turn a TempDir into a DOS path with a trailing backslash, which is the folder form the functions
 * under test are given.
 */
#include <gtest/gtest.h>

#include "platform/dos.h"
#include "tests/support/harness.h"
#include "workbench/argline.h"

namespace {

// The report file sits in the same folder as the source, which is the case where the report target
// is compacted to "+\A.RPT".
wb::Session defaults() {
    wb::Session s;
    s.cfg.lastFile = "C:\\LISP\\A.LSP";
    s.cfg.destination = "FILE";
    s.st.reportFile = "C:\\LISP\\A.RPT";
    return s;
}

TEST(ArgLine, OptionStringFromDefaults) {
    wb::Session s = defaults();
    // Each setting owns a fixed character position. After the second set of changes, only
    // positions 6, 8, 10 and 11 are checked, not the whole string.
    EXPECT_EQ(wb::buildOptionString(s.cfg, false, false), "0110000L281001111000");
    s.cfg.readBufferSize = 12;
    s.cfg.destination = "BROWSER";
    std::string o = wb::buildOptionString(s.cfg, true, true);
    EXPECT_EQ(o[10], '<');
    EXPECT_EQ(o[8], '4');
    EXPECT_EQ(o[6], '1');
    EXPECT_EQ(o[11], '1');
    s.cfg.readBufferSize = 64;
    s.cfg.destination = "SCREEN";
    s.cfg.pageBreaks = 'Y';
    s.cfg.xrefReserved = s.cfg.monoColors = s.cfg.hardFormFeeds = s.cfg.doubleSpace = true;
    s.cfg.pauseAnalyzer = s.cfg.lineMode4350 = s.cfg.resistorColors = true;
    s.cfg.asciiLines = s.cfg.programListing = false;
    s.cfg.tabExpansion = 2;
    EXPECT_EQ(wb::buildOptionString(s.cfg, false, false), "1001110Y12p001111111");
}

TEST(ArgLine, AnalyzerAndCheckerLines) {
    wb::Session s = defaults();
    const std::string opts = wb::buildOptionString(s.cfg, false, false);
    EXPECT_EQ(wb::analyzerArguments(s), "C:\\LISP\\A.LSP 80 66 0 514 " + opts + " +\\A.RPT");
    EXPECT_EQ(wb::checkerArguments(s), "C:\\LISP\\A.LSP " + opts);
    s.cfg.leftMargin = 2;
    s.cfg.rightMargin = 3;
    s.st.reportFile = "D:\\OUT\\A.RPT";
    // Margins 2 and 3 turn the fourth number from 0 into 515, which matches 2 × 256 + 3. A report
    // in another folder is passed with its full path.
    EXPECT_EQ(wb::analyzerArguments(s), "C:\\LISP\\A.LSP 80 66 515 514 " + opts + " D:\\OUT\\A.RPT");
}

TEST(ArgLine, ReportTargetRule) {
    // A report in the source's own folder becomes "+\name". One in a subfolder keeps its full
    // path, and device names such as CON or LPT1 pass unchanged.
    EXPECT_EQ(wb::reportTargetArgument("C:\\LISP\\A.RPT", "C:\\LISP\\A.LSP"), "+\\A.RPT");
    EXPECT_EQ(wb::reportTargetArgument("C:\\LISP\\SUB\\A.RPT", "C:\\LISP\\A.LSP"),
              "C:\\LISP\\SUB\\A.RPT");
    EXPECT_EQ(wb::reportTargetArgument("CON", "A.LSP"), "CON");
    EXPECT_EQ(wb::reportTargetArgument("LPT1", "C:\\LISP\\A.LSP"), "LPT1");
}

TEST(ArgLine, PrinterCodesFileHasTwoLines) {
    mirntest::TempDir dir;
    std::string dos = *plat::toDosPath(dir.path());
    if (dos.back() != '\\') dos += '\\';
    common::Configuration cfg;
    wb::writePrinterCodes(cfg, dos);
    // Empty setup and reset codes still give two CRLF-terminated lines.
    EXPECT_EQ(mirntest::readFile(dir.file("MIRN.PRN")), "\r\n\r\n");
    cfg.printerSetup = "27,69";
    cfg.printerReset = "27,64";
    wb::writePrinterCodes(cfg, dos);
    EXPECT_EQ(mirntest::readFile(dir.file("MIRN.PRN")), "27,69\r\n27,64\r\n");
}

TEST(ArgLine, EditLineFromTheCheckersFile) {
    mirntest::TempDir dir;
    std::string dos = *plat::toDosPath(dir.path());
    if (dos.back() != '\\') dos += '\\';
    long line = 0;
    // Without MIRNTEMP.$$$ there is no edit line.
    EXPECT_FALSE(wb::readEditLine(dos, line));
    mirntest::writeFile(dir.file("MIRNTEMP.$$$"), "120\r\n");
    ASSERT_TRUE(wb::readEditLine(dos, line));
    EXPECT_EQ(line, 120);
    EXPECT_TRUE(mirntest::fileExists(dir.file("MIRNTEMP.$$$")));   // the checker deletes it
    mirntest::writeFile(dir.file("MIRNTEMP.$$$"), "abc\r\n");
    // A line that is not a number is rejected.
    EXPECT_FALSE(wb::readEditLine(dos, line));
}

}  // namespace
