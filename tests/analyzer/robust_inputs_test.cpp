// Damaged and extreme inputs, each analyzed by the whole MIRNAN (headless, FILE destination,
// every section and the listing on, 64K line buffer) on a small stack: every run ends with a
// report (exit code 0) or with its message on the bottom row and exit code 255, and never
// crashes, hangs or recurses with the depth of the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/analyzer_sandbox.h"

using namespace antest;

namespace {

// Reserved xref, ASCII lines, listing, page breaks L, FILE, tab 8, K = 64, file and call
// hierarchies, function and symbol cross-references.
Options allSections() {
    Options o;
    o.text = "1010000L28p001111000";
    return o;
}

// Runs MIRNAN with a 1 MB stack, so that recursion that grows with the input would crash.
mirntest::HeadlessRun runSmallStack(Sandbox& box, const std::string& source,
                                    const std::string& keys) {
    const std::vector<std::string> args = {
        "-c", "ulimit -s 1024 && exec \"$0\" \"$@\"", box.exe(), source, "80", "66", "0", "0",
        allSections().text, "C:\\R.RPT"};
    return mirntest::runHeadless("/bin/sh", args, keys, box.dumps.path(), box.env(),
                                 box.dir.path());
}

std::string repeat(const std::string& piece, int times) {
    std::string s;
    s.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// The report's lines without their line ends and trailing blanks.
std::vector<std::string> reportLines(const std::string& report) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < report.size()) {
        size_t end = report.find("\r\n", from);
        if (end == std::string::npos) end = report.size();
        lines.push_back(trimRight(report.substr(from, end - from)));
        from = end + 2;
    }
    return lines;
}

struct Input {
    const char* name;
    std::function<void(Sandbox&)> make;   // writes MAIN.LSP (and whatever else) into C:\ .
    int exitCode;                         // 0: a report; 255: a message
    std::vector<std::string> expected;    // texts the report holds (exit 0) or the message
};

// The same line 1,000,000 times split in lines of 100 characters.
std::string manyLines(char c, int total, int perLine) {
    std::string s;
    s.reserve(static_cast<size_t>(total) + static_cast<size_t>(total / perLine) * 2 + 2);
    for (int done = 0; done < total; done += perLine) {
        s.append(static_cast<size_t>(std::min(perLine, total - done)), c);
        s += "\r\n";
    }
    return s;
}

const std::vector<Input>& inputs() {
    static const std::vector<Input> list = {
        {"OpenParentheses",
         [](Sandbox& b) { b.write("MAIN.LSP", manyLines('(', 1000000, 100)); }, 0,
         {" 1 WARNINGS REPORTED", "  PARENTHESES NOT CLOSED ON LINE 10000"}},
        {"OpenParenthesesOnOneLine",
         [](Sandbox& b) { b.write("MAIN.LSP", std::string(1000000, '(')); }, 255,
         {"  Line too long, 64K is maximum line size.  Press any key."}},
        {"ClosingParentheses",
         [](Sandbox& b) { b.write("MAIN.LSP", manyLines(')', 1000000, 100)); }, 0,
         {" 1 WARNINGS REPORTED", "  TOO MANY CLOSING PARENTHESES ON OR BEFORE LINE 1"}},
        // The longest line the 64K buffer holds, then one character more.
        {"LongestLine",
         [](Sandbox& b) {
             b.write("MAIN.LSP", "(setq " + std::string(65520 - 9, 'x') + " 1)\r\n");
         },
         0, {" 0 WARNINGS REPORTED"}},
        {"LineOf64K",
         [](Sandbox& b) {
             b.write("MAIN.LSP", "(setq a 1)\r\n(setq " + std::string(65536 - 9, 'x') + " 1)\r\n");
         },
         255, {"  Line too long, 64K is maximum line size.  Press any key."}},
        {"NulBytes", [](Sandbox& b) { b.write("MAIN.LSP", std::string(60000, '\0')); }, 0,
         {" 0 WARNINGS REPORTED"}},
        {"ManyNulBytes", [](Sandbox& b) { b.write("MAIN.LSP", std::string(1 << 20, '\0')); },
         255, {"  Line too long, 64K is maximum line size.  Press any key."}},
        {"CarriageReturnsOnly",
         [](Sandbox& b) {
             b.write("MAIN.LSP", "(defun a ()\r  (b \"x\r y\"))\r(a)\r");
         },
         0,
         {" 2 WARNINGS REPORTED", "  QUOTE NOT CLOSED ON LINE 2", "  UNDEFINED FUNCTIONS:"}},
        {"ThreeHundredThousandLines",
         [](Sandbox& b) {
             b.write("MAIN.LSP", repeat("(setq a (1+ a))\r\n", 299999) + "(princ a)\r\n");
         },
         0,
         {" 0 WARNINGS REPORTED", " 300000  (princ a)"}},
        {"IncludeCycleOfThree",
         [](Sandbox& b) {
             b.write("MAIN.LSP", ";MIRN(B)\r\n(defun fa () (fb))\r\n");
             b.write("B.LSP", ";MIRN(C)\r\n(defun fb () (fc))\r\n");
             b.write("C.LSP", ";MIRN(MAIN)\r\n(defun fc () (fa))\r\n");
         },
         0,
         {" 0 WARNINGS REPORTED", " File C:\\B.LSP", "  +--fb (2-2)", " File C:\\C.LSP", " global",
          "  +--fc", "     +--fa", "        +--fb", "           +--fc..."}},
        {"IncludeNamingAFolder",
         [](Sandbox& b) {
             std::filesystem::create_directory(b.host("LIBDIR"));
             std::filesystem::create_directory(b.host("X.LSP"));
             b.write("MAIN.LSP", ";MIRN(LIBDIR)\r\n;MIRN(X)\r\n;MIRN(X.LSP)\r\n(princ)\r\n");
         },
         0, {" 0 WARNINGS REPORTED"}},
        {"ChainOfTwentyThousandFunctions",
         [](Sandbox& b) {
             std::string src;
             const int n = 20000;
             for (int i = 1; i <= n; ++i) {
                 src += "(defun f" + std::to_string(i) + " ()";
                 if (i < n) src += " (f" + std::to_string(i + 1) + ")";
                 src += ")\r\n";
             }
             src += "(f1)\r\n";
             b.write("MAIN.LSP", src);
         },
         0, {" 0 WARNINGS REPORTED", "  +--f1", "     +--f2", " f20000"}},
    };
    return list;
}

class RobustInputs : public testing::TestWithParam<size_t> {};

TEST_P(RobustInputs, EndWithAReportOrTheirMessage) {
    const Input& in = inputs()[GetParam()];
    Sandbox box;
    in.make(box);
    if (in.exitCode == 0) {
        const mirntest::HeadlessRun run = runSmallStack(box, "C:\\MAIN.LSP", "");
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const std::vector<std::string> lines = reportLines(mirntest::readFile(box.host("R.RPT")));
        ASSERT_FALSE(lines.empty());
        for (const std::string& text : in.expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
        return;
    }
    // Without a key the run stops at the message (the key script is used up: code 99) ...
    const mirntest::HeadlessRun shown = runSmallStack(box, "C:\\MAIN.LSP", "");
    ASSERT_EQ(shown.result.exitCode, 99) << shown.result.err;
    EXPECT_EQ(trimRight(lastRow(shown)), in.expected.front());
    // ... and with one it ends with 255, the partly written report removed.
    const mirntest::HeadlessRun ended = runSmallStack(box, "C:\\MAIN.LSP", "x");
    EXPECT_EQ(ended.result.exitCode, in.exitCode);
    EXPECT_FALSE(mirntest::fileExists(box.host("R.RPT")));
}

INSTANTIATE_TEST_SUITE_P(Whole, RobustInputs, testing::Range<size_t>(0, inputs().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return std::string(inputs()[info.param].name);
                         });

// The include cycle: every file is analyzed once, in the order first named.
TEST(RobustIncludes, CycleOfThreeAnalyzesEachFileOnce) {
    Sandbox box;
    box.write("MAIN.LSP", ";MIRN(B)\r\n(defun fa () (fb))\r\n");
    box.write("B.LSP", ";MIRN(C)\r\n(defun fb () (fc))\r\n");
    box.write("C.LSP", ";MIRN(MAIN)\r\n(defun fc () (fa))\r\n");
    const mirntest::HeadlessRun run = runSmallStack(box, "C:\\MAIN.LSP", "");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(mirntest::readFile(box.host("BIN/MIRN.SCR")),
              "(LOAD\"C:/MAIN.LSP\")\r\n(LOAD\"C:/B.LSP\")\r\n(LOAD\"C:/C.LSP\")\r\n");
}

// A folder named by an include is never opened as a source.
TEST(RobustIncludes, FolderIsNotASource) {
    Sandbox box;
    std::filesystem::create_directory(box.host("LIBDIR"));
    std::filesystem::create_directory(box.host("X.LSP"));
    box.write("MAIN.LSP", ";MIRN(LIBDIR)\r\n;MIRN(X)\r\n(princ)\r\n");
    const mirntest::HeadlessRun run = runSmallStack(box, "C:\\MAIN.LSP", "");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(mirntest::readFile(box.host("BIN/MIRN.SCR")), "(LOAD\"C:/MAIN.LSP\")\r\n");
}

}  // namespace
