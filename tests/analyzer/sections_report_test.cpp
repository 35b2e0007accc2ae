// Whole reports: MIRNAN run on small programs with the FILE destination, the report file
// compared byte for byte with a golden report (UTF-8 by default, CP437 when the report setting
// asks for it; CR LF, form feeds; time and date masked). The golden files are the contract of
// the report layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/textcode.h"
#include "tests/support/harness.h"

namespace {

struct ReportCase {
    const char* golden;                 // file under tests/analyzer/golden/sections/
    std::vector<const char*> sources;   // fixtures copied into C:\LISP; the first is analyzed
    int width, length, leftRight, topBottom;
    const char* options;                // the 20-character option string
    const char* reportText = "UTF-8";   // MIRN_REPORT_TEXT
    bool windows1252 = false;           // the UTF-8 fixtures saved as Windows-1252
};

// A UTF-8 fixture as a Windows editor would save it (every character exists in 1252).
std::string toWindows1252(const std::string& utf8) {
    std::string out;
    for (size_t pos = 0; pos < utf8.size();) {
        const char32_t u = plat::nextUtf8(utf8, pos);
        int byte = u < 0x100 ? static_cast<int>(u) : -1;
        for (int b = 0x80; b < 0xA0 && byte < 0; ++b)
            if (plat::windows1252ToUnicode(static_cast<uint8_t>(b)) == u) byte = b;
        EXPECT_GE(byte, 0) << "no Windows-1252 byte for U+" << std::hex << int(u);
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

// Test names and messages show the golden file, not the bytes of the record.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.golden; }

std::string runReport(const ReportCase& c, int& exitCode) {
    mirntest::TempDir sandbox;
    const std::string fixtures = mirntest::testsDir() + "/analyzer/fixtures/sections/";
    mirntest::runProgram("/bin/mkdir", {sandbox.file("LISP")});
    for (const char* name : c.sources) {
        const std::string text = mirntest::readFile(fixtures + name);
        mirntest::writeFile(sandbox.file(std::string("LISP/") + name),
                            c.windows1252 ? toWindows1252(text) : text);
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
                              {{"MIRN_DRIVE_C", sandbox.path()},
                               {"ACAD", "\x01"},
                               {plat::kReportTextVar, c.reportText}},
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
    // French comments, strings and names (UTF-8 source) under box-drawing hierarchies; a
    // listing line with accents cut into pieces at the page width, a tab, characters CP437
    // lacks (œ € –: themselves in the UTF-8 listing, "?" in CP437). One report per report
    // encoding, and a Windows-1252 source giving the same report as the UTF-8 one.
    {"ACCENTS.RPT", {"ACCENTS.LSP"}, 70, 66, 0, 0, "11100" "00N284" "00" "1111" "000"},
    {"ACCENTS437.RPT", {"ACCENTS.LSP"}, 70, 66, 0, 0, "11100" "00N284" "00" "1111" "000",
     "CP437"},
    {"ACCENTS.RPT", {"ACCENTS.LSP"}, 70, 66, 0, 0, "11100" "00N284" "00" "1111" "000", "UTF-8",
     true},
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
                             name = name.substr(0, name.find('.'));
                             return info.param.windows1252 ? name + "_from1252" : name;
                         });

}  // namespace

namespace {

// The two reports of the accents program are one report in two encodings: the UTF-8 golden
// turned back into CP437 (where CP437 lacks a character, "?") is the CP437 golden byte for
// byte, and no UTF-8 line is wider in characters than the page (70), so multi-byte
// characters shifted nothing.
TEST(SectionReportEncodings, TheTwoGoldensAreOneReport) {
    const std::string dir = mirntest::testsDir() + "/analyzer/golden/sections/";
    const std::string utf8 = mirntest::readFile(dir + "ACCENTS.RPT");
    const std::string cp437 = mirntest::readFile(dir + "ACCENTS437.RPT");
    ASSERT_TRUE(plat::isValidUtf8(utf8));
    ASSERT_FALSE(plat::isValidUtf8(cp437));
    std::string back = utf8;
    plat::sourceToCp437(back, plat::TextEncoding::Utf8);
    EXPECT_EQ(back, cp437);
    size_t start = 0, widest = 0;
    for (size_t end; (end = utf8.find("\r\n", start)) != std::string::npos; start = end + 2)
        widest = std::max(widest, plat::utf8Columns(utf8.substr(start, end - start)));
    EXPECT_EQ(widest, 70u);
}

}  // namespace
