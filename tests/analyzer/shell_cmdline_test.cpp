/*
 * Tests the analyzer's command-line handling and the texts it prints. Seven arguments go through
 * parseCommandLine into AnalyzerSettings, and the tests check the argument count, numeric ranges,
 * the packed margins, the twenty option characters, the report path and the ACAD search path. The
 * pure helpers are checked directly: usage text, screen geometry, printer codes, load lines and
 * failure messages. A failed parse only returns false, so each case builds fresh settings.
 */
#include <gtest/gtest.h>

#include "analyzer/cmdline.h"
#include "analyzer/messages.h"
#include "analyzer/mirnscr.h"

using analyzer::AnalyzerSettings;

namespace {
// Index 7 selects the page-break mode, index 8 the destination ('2' gives FILE), index 9 the tab
// size and index 10 the buffer K ('0' gives 1).
const std::string kOptions = "01100000028010000000";   // FILE, tab 8, K = 1

// Order of the seven arguments: source file, page width, page length, left/right margins,
// top/bottom margins, options, report file.
std::vector<std::string> args7(const std::string& options = kOptions,
                               const std::string& report = "C:\\OUT.RPT") {
    return {"C:\\LISP\\DOOR.LSP", "80", "66", "0", "0", options, report};
}
}  // namespace

// The parse needs exactly seven arguments, whole decimal numbers that fit in 16 bits, exactly
// twenty option characters and a digit at the tab position.
TEST(AnalyzerCommandLine, WrongArgumentListsAreUsageErrors) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"six arguments", {"A.LSP", "80", "66", "0", "0", kOptions}},
        {"eight arguments", {"A.LSP", "80", "66", "0", "0", kOptions, "R.RPT", "X"}},
        {"page width 80x", {"A.LSP", "80x", "66", "0", "0", kOptions, "R.RPT"}},
        {"page length empty", {"A.LSP", "80", "", "0", "0", kOptions, "R.RPT"}},
        {"margins out of 16 bits", {"A.LSP", "80", "66", "70000", "0", kOptions, "R.RPT"}},
        {"19 option characters", {"A.LSP", "80", "66", "0", "0", kOptions.substr(1), "R.RPT"}},
        {"21 option characters", {"A.LSP", "80", "66", "0", "0", kOptions + "0", "R.RPT"}},
        {"tab size not a digit", {"A.LSP", "80", "66", "0", "0", "000000000X1000000000", "R.RPT"}},
    };
    for (const Case& c : cases) {
        AnalyzerSettings s;
        // Each case gets fresh settings, so a failure from one case cannot carry over into the
        // next.
        EXPECT_FALSE(analyzer::parseCommandLine(c.args, "C:\\BIN\\", "", s)) << c.what;
    }
}

TEST(AnalyzerCommandLine, UsageTextNamesTheWorkbench) {
    std::string text = analyzer::usageText();
    EXPECT_EQ(text.substr(0, 2), "\n\n");
    EXPECT_NE(text.find("MIRN - The AutoLISP Programmer's Toolkit  Version 2.11  "
                        "(c) The MIRN Authors\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nMIRNAN is not a stand-alone program. It must be executed by "
                        "MIRNWB\n\n"),
              std::string::npos);
}

TEST(AnalyzerCommandLine, MarginsAndPageGeometry) {
    AnalyzerSettings s;
    auto a = args7();
    // Two margins are packed into one number with the high byte first: 1283 is 5*256+3, and 770 is
    // 3*256+2.
    a[3] = "1283";   // left 5, right 3
    a[4] = "770";    // top 3, bottom 2
    ASSERT_TRUE(analyzer::parseCommandLine(a, "C:\\BIN\\", "", s));
    EXPECT_EQ(s.leftMargin, 5);
    EXPECT_EQ(s.rightMargin, 3);
    // 77 is the 80 given less the right margin of 3, while the length stays at 66.
    EXPECT_EQ(s.pageWidth, 77);
    EXPECT_EQ(s.topMargin, 3);
    EXPECT_EQ(s.bottomMargin, 2);
    EXPECT_EQ(s.pageLength, 66);
    EXPECT_EQ(s.leftMarginText, "     ");
    // 20*256 packs a left margin of 20 and a right margin of 0.
    a[3] = std::to_string(20 * 256);   // a left margin text is cut at ten blanks
    ASSERT_TRUE(analyzer::parseCommandLine(a, "C:\\BIN\\", "", s));
    EXPECT_EQ(s.leftMarginText, std::string(10, ' '));

    // Screen output takes its width from 79 and its length from the row count less one (25 gives
    // 24), drops every margin and clears the margin text.
    analyzer::applyScreenGeometry(s, 25);
    EXPECT_EQ(s.pageWidth, 79);
    EXPECT_EQ(s.pageLength, 24);
    EXPECT_EQ(s.leftMargin + s.rightMargin + s.topMargin + s.bottomMargin, 0);
    EXPECT_EQ(s.leftMarginText, "");
}

TEST(AnalyzerCommandLine, OptionPositions) {
    struct Case {
        char pos10, pos11;
        int tabSize, k, bufferSize;
    } cases[] = {
        {'9', '0', 8, 1, 1024}, {'0', '1', 2, 1, 1024}, {'1', ':', 2, 10, 10240},
        {'4', 'p', 4, 64, 65520}, {'8', '?', 8, 15, 15360}, {'5', 'q', 5, 64, 65520},
    };
    for (const Case& c : cases) {
        std::string o = kOptions;
        o[9] = c.pos10;
        o[10] = c.pos11;
        AnalyzerSettings s;
        ASSERT_TRUE(analyzer::parseCommandLine(args7(o), "C:\\BIN\\", "", s));
        EXPECT_EQ(s.tabSize, c.tabSize) << c.pos10;
        EXPECT_EQ(s.lineBufferK, c.k) << c.pos11;
        EXPECT_EQ(s.lineBufferSize, c.bufferSize) << c.pos11;
    }

    AnalyzerSettings s;
    // Every flag position is '1', the destination is '2' (FILE) and the tab digit is '2'.
    ASSERT_TRUE(analyzer::parseCommandLine(args7("11111111220111111111"), "C:\\BIN\\", "", s));
    EXPECT_TRUE(s.xrefReserved && s.boxDrawingLines && s.programListing && s.doubleSpace &&
                s.monoColors && s.hardFormFeeds && s.appendReport && s.useMouse &&
                s.fileHierarchy && s.callHierarchy && s.xrefFunctions && s.xrefSymbols &&
                s.pauseBeforeReport && s.wideScreenMode);
    EXPECT_EQ(s.pageBreakMode, 'L');   // "1" behaves as L
    EXPECT_STREQ(analyzer::destinationName(s.destination), "FILE");
    EXPECT_FALSE(s.isScreen);
    // The same settings object is parsed again, so the flags must be cleared by the parse and not
    // left over from the call before.
    ASSERT_TRUE(analyzer::parseCommandLine(args7("00000000080000000000"), "C:\\BIN\\", "", s));
    EXPECT_FALSE(s.xrefReserved || s.programListing || s.appendReport || s.callHierarchy);
}

TEST(AnalyzerCommandLine, DestinationsAndAppend) {
    struct Case {
        char pos9;
        const char* destination;
        bool append;
    } cases[] = {{'2', "FILE", true},    {'3', "PRINTER", false}, {'4', "BROWSER", true},
                 {'5', "EDITOR", true},  {'1', "SCREEN", false},  {'0', "SCREEN", false},
                 {'x', "SCREEN", false}};
    for (const Case& c : cases) {
        // 'Y' at index 6 is replaced by '1' on the next line. 'N' at index 7 is the page-break
        // mode, and "81" sets tab 8 and K 1.
        std::string o = "000000Y" + std::string(1, 'N') + c.pos9 + "81000000000";
        o[6] = '1';   // append asked for
        AnalyzerSettings s;
        ASSERT_TRUE(analyzer::parseCommandLine(args7(o), "C:\\BIN\\", "", s)) << o;
        EXPECT_STREQ(analyzer::destinationName(s.destination), c.destination);
        EXPECT_EQ(s.isScreen, std::string(c.destination) == "SCREEN");
        EXPECT_EQ(s.appendReport, c.append) << c.destination;
        EXPECT_EQ(s.pageBreakMode, 'N');
    }
}

// A leading '+' in the report name is replaced by the source's directory. The directory ends at
// the last backslash or, failing that, at the drive colon, so "C:DOOR.LSP" gives "C:DOOR.RPT". A
// source with neither gives just the name after "+\".
TEST(AnalyzerCommandLine, ReportFileAndThePlusRule) {
    struct Case {
        const char* source;
        const char* report;
        const char* expected;
    } cases[] = {
        {"C:\\LISP\\DOOR.LSP", "+\\DOOR.RPT", "C:\\LISP\\DOOR.RPT"},
        {"C:\\DOOR.LSP", "+\\DOOR.RPT", "C:\\DOOR.RPT"},
        {"DOOR.LSP", "+\\DOOR.RPT", "DOOR.RPT"},          // no directory: the bare name
        {"C:DOOR.LSP", "+\\DOOR.RPT", "C:DOOR.RPT"},
        {"C:\\LISP\\DOOR.LSP", "DOOR.RPT", "DOOR.RPT"},   // used unchanged
        {"C:\\LISP\\DOOR.LSP", "D:\\R\\X.RPT", "D:\\R\\X.RPT"},
        {"C:\\LISP\\DOOR.LSP", "LPT1", "LPT1"},
    };
    for (const Case& c : cases) {
        auto a = args7();
        a[0] = c.source;
        a[6] = c.report;
        AnalyzerSettings s;
        ASSERT_TRUE(analyzer::parseCommandLine(a, "C:\\BIN\\", "", s));
        EXPECT_EQ(s.reportFile, c.expected) << c.source << " " << c.report;
        EXPECT_EQ(s.sourceFile, c.source);
    }
}

TEST(AnalyzerCommandLine, SearchPathList) {
    using V = std::vector<std::string>;
    // The source directory comes first (the root keeps its backslash, as in "C:\"). Then come the
    // non-empty ACAD entries in order, and an empty entry always ends the list.
    EXPECT_EQ(analyzer::buildSearchPathList("C:\\LISP\\DOOR.LSP", ";C:\\ACAD;;C:\\ACAD\\SUPPORT;"),
              (V{"C:\\LISP", "C:\\ACAD", "C:\\ACAD\\SUPPORT", ""}));
    EXPECT_EQ(analyzer::buildSearchPathList("DOOR.LSP", "C:\\ACAD"), (V{"C:\\ACAD", ""}));
    EXPECT_EQ(analyzer::buildSearchPathList("DOOR.LSP", ""), (V{""}));
    EXPECT_EQ(analyzer::buildSearchPathList("C:\\DOOR.LSP", ";;"), (V{"C:\\", ""}));

    AnalyzerSettings s;
    ASSERT_TRUE(analyzer::parseCommandLine(args7(), "C:\\BIN\\", "c:\\acad;d:\\x", s));
    // The ACAD path is stored upper-cased, and the program directory is kept as given.
    EXPECT_EQ(s.acadPath, "C:\\ACAD;D:\\X");
    EXPECT_EQ(s.programDirectory, "C:\\BIN\\");
}

TEST(AnalyzerCommandLine, PrinterCodes) {
    // Codes are decimal bytes split by commas, with blanks allowed. Reading stops at a value above
    // 255 or at a non-number, and a number keeps only its first three digits, so "1234;0" gives
    // 123 and 0.
    EXPECT_EQ(analyzer::parsePrinterCodes("27,69"), "\x1b" "E");
    EXPECT_EQ(analyzer::parsePrinterCodes("27, 40 ,999,x"), "\x1b(");
    EXPECT_EQ(analyzer::parsePrinterCodes("1234;0"), std::string("{\0", 2));   // first 3 digits
    EXPECT_EQ(analyzer::parsePrinterCodes(""), "");
    EXPECT_EQ(analyzer::parsePrinterCodes("none"), "");
}

TEST(AnalyzerCommandLine, LoadLines) {
    // Backslashes become forward slashes inside (LOAD"…") with no blank before the quote.
    EXPECT_EQ(analyzer::loadLine("C:\\LISP\\DOOR.LSP"), "(LOAD\"C:/LISP/DOOR.LSP\")");
    EXPECT_EQ(analyzer::loadLine("UTIL.LSP"), "(LOAD\"UTIL.LSP\")");
}

TEST(AnalyzerMessages, TextsOfTheErrorPath) {
    using analyzer::FailKind;
    EXPECT_EQ(analyzer::failMessage(FailKind::LineTooLong, 64),
              "Line too long, 64K is maximum line size.  Press any key.");
    EXPECT_EQ(analyzer::failMessage(FailKind::NoLineBuffer, 3),
              "Insufficient memory for 3K line buffer.  Press any key.");
    EXPECT_EQ(analyzer::failMessage(FailKind::DiskFull, 1), "Disk Full Error.  Press any key.");
    EXPECT_EQ(analyzer::failMessage(FailKind::AbortAtPrompt, 1), "");
    // Each error code has its own prompt text, and a code without one, such as 31, gets the
    // general I/O text.
    EXPECT_EQ(analyzer::retryPrompt(159), "Printer Not Ready error.  Retry or Abort: [R/a] ");
    EXPECT_EQ(analyzer::retryPrompt(152), "Disk Not Ready error.  Retry or Abort: [R/a] ");
    EXPECT_EQ(analyzer::retryPrompt(162), "Device Not Ready error.  Retry or Abort: [R/a] ");
    EXPECT_EQ(analyzer::retryPrompt(5), "Access Denied error.  Retry or Abort: [R/a] ");
    EXPECT_EQ(analyzer::retryPrompt(31), "I/O error.  Retry or Abort: [R/a] ");
    EXPECT_EQ(analyzer::pageTitle(), "MIRN (tm) v2.11 (Static LISP inspection)");
}
