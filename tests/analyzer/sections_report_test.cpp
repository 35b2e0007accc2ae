// Whole reports: MIRNAN run on small programs with the FILE destination, the report file
// compared byte for byte with a golden report (CP437, CR LF, form feeds; time and date
// masked). The golden files are the contract of the report layout.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

struct ReportCase {
    const char* golden;                 // file under tests/analyzer/golden/sections/
    std::vector<const char*> sources;   // fixtures copied into C:\LISP; the first is analyzed
    int width, length, leftRight, topBottom;
    const char* options;                // the 20-character option string
};

// Test names and messages show the golden file, not the bytes of the record.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.golden; }

std::string runReport(const ReportCase& c, int& exitCode) {
    mirntest::TempDir sandbox;
    const std::string fixtures = mirntest::testsDir() + "/analyzer/fixtures/sections/";
    mirntest::runProgram("/bin/mkdir", {sandbox.file("LISP")});
    for (const char* name : c.sources) {
        mirntest::writeFile(sandbox.file(std::string("LISP/") + name),
                            mirntest::readFile(fixtures + name));
    }
    const std::vector<std::string> args = {std::string("C:\\LISP\\") + c.sources.front(),
                                           std::to_string(c.width),
                                           std::to_string(c.length),
                                           std::to_string(c.leftRight),
                                           std::to_string(c.topBottom),
                                           c.options,
                                           "C:\\REPORT.RPT"};
    const mirntest::HeadlessRun run =
        mirntest::runHeadless(mirntest::binDir() + "/MIRNAN", args, "", sandbox.path(),
                              {{"MIRN_DRIVE_C", sandbox.path()}, {"ACAD", "\x01"}},
                              sandbox.path());
    exitCode = run.result.exitCode;
    const std::string report = mirntest::readFile(sandbox.file("REPORT.RPT"));
    static const std::regex stamp("[0-9]{2}:[0-9]{2}:[0-9]{2}  [0-9]{2}/[0-9]{2}/[0-9]{2}");
    return std::regex_replace(report, stamp, "hh:mm:ss  mm/dd/yy");
}

//                      option positions: 1 reserved xref, 2 box lines, 3 listing, 4 double
//                      space, 5 mono, 6 form feeds, 7 append, 8 page breaks, 9 destination,
//                      10 tab size, 11 line buffer, 12 mouse, 13 -, 14 file hierarchy,
//                      15 call hierarchy, 16 function xref, 17 symbol xref, 18 pause, 19, 20.
const ReportCase cases[] = {
    // The warnings example; ASCII lines, margins on all four sides, double-spaced listing,
    // no page breaks between sections.
    {"WARN.RPT", {"WARN.LSP"}, 80, 66, 5 * 256 + 3, 2 * 256 + 2, "00110" "00N284" "00" "1111" "000"},
    // The call hierarchy example; box lines, every section on a new page ending in a form
    // feed, reserved symbols listed, tab size 4.
    {"CALLS.RPT", {"CALLS.LSP"}, 80, 66, 0, 0, "11100" "10Y244" "00" "1111" "000"},
    // The cnt example on short, narrow pages: breaks inside sections, pages filled with
    // empty lines, only the listing on a new page.
    {"BOX.RPT", {"BOX.LSP"}, 60, 30, 0, 1 * 256 + 1, "01100" "00L284" "00" "1111" "000"},
    // Narrow page between a left margin of 4 and a right margin of 6: line numbers, declared
    // and used names wrap; no page breaks between the parts.
    {"WIDE.RPT", {"WIDE.LSP"}, 60, 66, 4 * 256 + 6, 0, "01100" "00N284" "00" "1111" "000"},
    // Two files: place names with file names, a page break inside the second listing.
    {"TWO.RPT", {"TWO.LSP", "UTIL.LSP"}, 80, 40, 0, 0, "11100" "00Y284" "00" "1111" "000"},
    // Frames that close at odd depths, SET values that are lists or quoted lists, FOREACH
    // and LAMBDA frames inside each other declaring the same names, a DEFUN inside a
    // FOREACH, a frame closed by a surplus parenthesis.
    {"FRAMES.RPT", {"FRAMES.LSP"}, 80, 66, 0, 0, "11100" "00N284" "00" "1111" "000"},
    // Visual LISP code checked against the shipped EXTERNAL.SYM: vla- calls and ActiveX
    // constants are external, colon constants need no setting; a user function named like
    // VLA-X is the program's own, and real faults beside them are still reported.
    {"ACTIVEX.RPT", {"ACTIVEX.LSP"}, 80, 66, 0, 0, "00000" "00N284" "00" "0010" "000"},
    // Today's code: quoted properties and system variables, quoted keywords in data, a
    // command with its own *ERROR* handler, LAMBDAs using their function's locals, a table
    // that replaces itself; beside them a real fault of each kind.
    {"MODERN.RPT", {"MODERN.LSP"}, 80, 66, 0, 0, "01000" "00N284" "00" "1111" "000"},
};

class SectionReports : public testing::TestWithParam<ReportCase> {};

TEST_P(SectionReports, MatchGoldenReport) {
    const ReportCase& c = GetParam();
    ASSERT_EQ(std::string(c.options).size(), 20u);
    int exitCode = -1;
    const std::string report = runReport(c, exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(mirntest::compareGolden(std::string("analyzer/golden/sections/") + c.golden, report),
              "");
}

INSTANTIATE_TEST_SUITE_P(Golden, SectionReports, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                             std::string name = info.param.golden;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
