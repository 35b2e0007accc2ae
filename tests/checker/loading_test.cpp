// Loading a file into display rows: the line reader, indentation, wrapping and the scan of
// strings, comments and parentheses.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/loader.h"
#include "checker/options.h"
#include "checker/rows.h"
#include "tests/support/harness.h"

using namespace mirnck;

namespace {

// One row as "line:text|open,close|flags|indent"; flags S (in string), U (unbalanced),
// C (in comment) or "-".
std::string describe(const RowTable& t, size_t i) {
    const DisplayRow& r = t.row(i);
    std::string flags;
    if (r.inString) flags += 'S';
    if (r.unbalanced) flags += 'U';
    if (r.inComment) flags += 'C';
    if (flags.empty()) flags = "-";
    return std::to_string(r.lineNumber) + ":" + std::string(t.text(i)) + "|" +
           std::to_string(r.openCount) + "," + std::to_string(r.closeCount) + "|" + flags + "|" +
           std::to_string(r.indent);
}

std::vector<std::string> describeAll(const RowTable& t) {
    std::vector<std::string> out;
    for (size_t i = 1; i <= t.lastRow(); ++i) out.push_back(describe(t, i));
    return out;
}

// Options as the workbench passes them: tab size 4, K = 8 unless a case says otherwise.
std::string optionString(char tab = '4', char k = '8') {
    std::string s(20, '0');
    s[9] = tab;
    s[10] = k;
    return s;
}

struct FileCase {
    const char* name;
    std::string bytes;
    std::string options;
    LoadFailure failure;
    std::vector<std::string> rows;
};

class LoadFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(LoadFileTest, LoadsRowsOrFails) {
    const FileCase& c = GetParam();
    mirntest::TempDir dir;
    ::setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    ASSERT_TRUE(mirntest::writeFile(dir.file("src.lsp"), c.bytes));
    CheckerOptions options;
    ASSERT_TRUE(parseCheckerArgs({"C:\\SRC.LSP", c.options}, options));
    RowTable table;
    bool opened = false;
    LoadHooks hooks;
    hooks.opened = [&] { opened = true; };
    const LoadFailure failure = loadSource(options, 80, table, hooks);
    EXPECT_EQ(static_cast<int>(failure), static_cast<int>(c.failure));
    if (c.failure == LoadFailure::None) {
        EXPECT_TRUE(opened);
        EXPECT_EQ(describeAll(table), c.rows);
    }
}

const std::string k1024(1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFileTest,
    ::testing::Values(
        FileCase{"EmptyFile", "", optionString(), LoadFailure::NotFound, {}},
        FileCase{"CtrlZAfterLastLine", "(a)\r\n\x1A\x1A", optionString(), LoadFailure::None,
                 {"1:(a)|1,1|-|0"}},
        FileCase{"LastLineWithoutLineEnd", "(a)\r\n(b c\x1A", optionString(), LoadFailure::None,
                 {"1:(a)|1,1|-|0", "2:(b c|2,1|-|0"}},
        FileCase{"CtrlZStartsLineEndsFile", "(a)\r\n\x1A(b)\r\n", optionString(),
                 LoadFailure::None, {"1:(a)|1,1|-|0"}},
        FileCase{"CtrlZInsideLineShowsAsCaret", "(a\x1A" "b)\r\n(c)\r\n", optionString(),
                 LoadFailure::None, {"1:(a^Zb)|1,1|-|0", "2:(c)|2,2|-|0"}},
        FileCase{"ControlCharacterShowsAsCaret", "(a\x01" "b\x1B)\r\n", optionString(),
                 LoadFailure::None, {"1:(a^Ab^[)|1,1|-|0"}},
        // The first line end makes the file a DOS file; a later lone LF is a character.
        FileCase{"LoneLineFeedInDosFile", "(c)\r\n(a\nb)\r\n", optionString(), LoadFailure::None,
                 {"1:(c)|1,1|-|0", "2:(a^Jb)|2,2|-|0"}},
        FileCase{"CarriageReturnOnly", "(a)\r(b)\r", optionString(), LoadFailure::None,
                 {"1:(a)|1,1|-|0", "2:(b)|2,2|-|0"}},
        FileCase{"UnixFile", "(a)\n  (b)\n", optionString(), LoadFailure::None,
                 {"1:(a)|1,1|-|0", "2:(b)|2,2|-|2"}},
        FileCase{"TabInLineWidensByTabSize", "\t(a\tb)\r\n", optionString('3'), LoadFailure::None,
                 {"1:(a   b)|1,1|-|3"}},
        FileCase{"TabSizeBelowTwoCountsTwo", "(a\tb)\r\n", optionString('1'), LoadFailure::None,
                 {"1:(a  b)|1,1|-|0"}},
        FileCase{"TabSizeAboveEightCountsEight", "(a\tb)\r\n", optionString('9'), LoadFailure::None,
                 {"1:(a        b)|1,1|-|0"}},
        FileCase{"BlankLinesHaveNoTextAndNoIndent", "(a\r\n\r\n  \t  \r\n)\r\n", optionString(),
                 LoadFailure::None,
                 {"1:(a|1,0|-|0", "2:|1,0|-|0", "3:|1,0|-|0", "4:)|1,1|-|0"}},
        FileCase{"KOneLineOf1025TooLong", "(a)\r\n" + k1024 + "y\r\n", optionString('4', '1'),
                 LoadFailure::LineTooLong, {}},
        FileCase{"StringWithSemicolon", "(princ \"a;b\")\r\n", optionString(), LoadFailure::None,
                 {"1:(princ \"a;b\")|1,1|-|0"}},
        FileCase{"StringWithEscapedQuoteAndParen", "(princ \"a\\\"(\")\r\n", optionString(),
                 LoadFailure::None, {"1:(princ \"a\\\"(\")|1,1|-|0"}},
        FileCase{"DoubleBackslashDoesNotEscape", "(princ \"a\\\\\")\r\n", optionString(),
                 LoadFailure::None, {"1:(princ \"a\\\\\")|1,1|-|0"}},
        FileCase{"ParenAfterSemicolonIsComment", "(a) ;(\r\n", optionString(), LoadFailure::None,
                 {"1:(a) ;(|1,1|C|0"}},
        FileCase{"CommentEndsAtLineEnd", "; (\r\n(a)\r\n", optionString(), LoadFailure::None,
                 {"1:; (|0,0|C|0", "2:(a)|1,1|-|0"}},
        FileCase{"StringSpansLines", "(setq s \"x(\r\n)y\" )\r\n", optionString(),
                 LoadFailure::None, {"1:(setq s \"x(|1,0|S|0", "2:)y\" )|1,1|-|0"}},
        FileCase{"FileBeginningCloseOpen", ")(\r\n(a)\r\n\r\n", optionString(), LoadFailure::None,
                 {"1:)(|1,1|U|0", "2:(a)|2,2|U|0", "3:|2,2|U|0"}},
        FileCase{"DeepIndentIsCapped",
                 std::string(70, ' ') + "(a)\r\n", optionString(), LoadFailure::None,
                 {"1:(a)|1,1|-|55"}},
        FileCase{"TrailingBlanksRemoved", "(a)   \r\n", optionString(), LoadFailure::None,
                 {"1:(a)|1,1|-|0"}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(LoadFile, KOneLimitsAndMessage) {
    mirntest::TempDir dir;
    ::setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    ASSERT_TRUE(mirntest::writeFile(dir.file("src.lsp"), std::string(1024, 'x') + "\r\n"));
    CheckerOptions options;
    ASSERT_TRUE(parseCheckerArgs({"C:\\SRC.LSP", optionString('4', '1')}, options));
    EXPECT_EQ(options.lineBufferSize, 1024u);
    RowTable table;
    ASSERT_EQ(loadSource(options, 80, table, {}), LoadFailure::None);
    // 1024 characters wrap into 74-column rows of one line.
    EXPECT_EQ(table.lineCount, 1u);
    EXPECT_EQ(table.lastRow(), 14u);
    EXPECT_EQ(table.row(14).lineNumber, 1u);
    EXPECT_EQ(failureMessage(LoadFailure::LineTooLong, options.k),
              "Line too long, 1K is maximum line size.  Press any key.");
    EXPECT_EQ(failureMessage(LoadFailure::NoBufferMemory, 64),
              "Insufficient memory for 64K line buffer.  Press any key.");
}

TEST(LoadFile, CrLfSplitAcrossBufferFills) {
    // The file is read 2048 bytes at a time: the CR is the last byte of the first fill and
    // its LF the first byte of the next.
    mirntest::TempDir dir;
    ::setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    std::string first = "(" + std::string(2045, 'a') + ")";
    ASSERT_EQ(first.size(), 2047u);
    ASSERT_TRUE(mirntest::writeFile(dir.file("src.lsp"), first + "\r\n(b)\r\n"));
    CheckerOptions options;
    ASSERT_TRUE(parseCheckerArgs({"C:\\SRC.LSP", optionString('4', '4')}, options));
    RowTable table;
    ASSERT_EQ(loadSource(options, 80, table, {}), LoadFailure::None);
    EXPECT_EQ(table.lineCount, 2u);
    EXPECT_EQ(describe(table, table.lastRow()), "2:(b)|2,2|-|0");
}

TEST(LoadFile, MissingFileAndProgress) {
    mirntest::TempDir dir;
    ::setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    CheckerOptions options;
    ASSERT_TRUE(parseCheckerArgs({"C:\\NONE.LSP", optionString()}, options));
    RowTable table;
    EXPECT_EQ(loadSource(options, 80, table, {}), LoadFailure::NotFound);

    // 100 lines of 9 characters + CR LF: the percentage climbs to 100 (line ends not counted).
    std::string text;
    for (int i = 0; i < 100; ++i) text += "(a bc de)\r\n";
    ASSERT_TRUE(mirntest::writeFile(dir.file("src.lsp"), text));
    ASSERT_TRUE(parseCheckerArgs({"C:\\SRC.LSP", optionString()}, options));
    std::vector<int> shown;
    LoadHooks hooks;
    hooks.progress = [&](int p) { shown.push_back(p); };
    ASSERT_EQ(loadSource(options, 80, table, hooks), LoadFailure::None);
    ASSERT_FALSE(shown.empty());
    // divisor = 1100 / 50 = 22; after 100 lines 900 bytes: 2 * (900 / 22) = 80.
    EXPECT_EQ(shown.back(), 80);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);

    hooks.abortRequested = [] { return true; };
    EXPECT_EQ(loadSource(options, 80, table, hooks), LoadFailure::Aborted);
}

// Esc ends the loading soon after it is pressed, however the file is cut into lines: within
// about 2 KB of source (a line end counted as one byte), or before the first line when it was
// typed ahead. Without Esc every line is loaded.
TEST(LoadFile, EscIsAnsweredWithinTwoKilobytesOfSource) {
    mirntest::TempDir dir;
    ::setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    CheckerOptions options;
    ASSERT_TRUE(parseCheckerArgs({"C:\\SRC.LSP", optionString()}, options));
    constexpr int kNever = -1;
    struct Case {
        const char* name;
        std::string line;   // without its line end
        int lines;
        int escAt;          // lines loaded when Esc is pressed
    } cases[] = {
        {"typed ahead", "(a bc de)", 100, 0},
        {"short lines", "(a bc de)", 2050, 700},
        {"empty lines", "", 10000, 3000},
        {"long lines", std::string(300, 'x'), 200, 50},
        {"no Esc", "(a bc de)", 2050, kNever},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int i = 0; i < c.lines; ++i) text += c.line + "\r\n";
        ASSERT_TRUE(mirntest::writeFile(dir.file("src.lsp"), text));
        RowTable table;
        LoadHooks hooks;
        hooks.abortRequested = [&] {
            return c.escAt != kNever && table.lineCount >= static_cast<uint32_t>(c.escAt);
        };
        const LoadFailure result = loadSource(options, 80, table, hooks);
        if (c.escAt == kNever) {
            EXPECT_EQ(result, LoadFailure::None);
            EXPECT_EQ(static_cast<int>(table.lineCount), c.lines);
            continue;
        }
        EXPECT_EQ(result, LoadFailure::Aborted);
        const int after = static_cast<int>(table.lineCount) - c.escAt;
        EXPECT_GE(after, 0);
        const int lineBytes = static_cast<int>(c.line.size()) + 1;
        EXPECT_LE(after * lineBytes, 2048 + lineBytes) << after << " lines after the Esc";
        if (c.escAt == 0) {
            EXPECT_EQ(table.lineCount, 0u) << "typed ahead: not one line loaded";
        }
    }
}

// ---- Wrapping ------------------------------------------------------------------------------

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct WrapCase {
    const char* name;
    std::string line;
    int widthBase;
    std::vector<std::string> rows;   // the texts of the rows
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, CutsAtDelimiters) {
    const WrapCase& c = GetParam();
    RowTable table;
    RowLoader loader(table, 4, c.widthBase);
    ASSERT_TRUE(loader.addLine(c.line));
    std::vector<std::string> texts;
    for (size_t i = 1; i <= table.lastRow(); ++i) {
        EXPECT_EQ(table.row(i).lineNumber, 1u);
        texts.emplace_back(table.text(i));
    }
    EXPECT_EQ(texts, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(
        // W = 80 - 5 = 75: a segment is at most 74 columns.
        WrapCase{"NoBreakCharacterCutsAt74", std::string(100, 'x'), 80,
                 {std::string(74, 'x'), std::string(26, 'x')}},
        WrapCase{"CutAfterLastBlank", "(setq a " + std::string(80, 'b'), 80,
                 {"(setq a", std::string(74, 'b'), std::string(6, 'b')}},
        WrapCase{"CutEndsWithBreakCharacter", "(princ " + std::string(66, 'c') + "(d e))", 80,
                 {"(princ " + std::string(66, 'c') + "(", "d e))"}},
        WrapCase{"TwoBreakCharactersAtTheLimitKeepGoing",
                 std::string(72, 'a') + " ((b))", 80, {std::string(72, 'a') + " (", "(b))"}},
        WrapCase{"IndentNarrowsTheWidth", "          " + std::string(70, 'x'), 80,
                 {std::string(64, 'x'), std::string(6, 'x')}},
        WrapCase{"StopBeforeTabGoesBackToTheBlank", std::string(72, 'a') + " b\tc", 80,
                 {std::string(72, 'a'), "b    c"}},
        WrapCase{"TabPastTheLimitEndsTheSegment", std::string(71, 'a') + " b\tc", 80,
                 {std::string(71, 'a') + " b", "c"}},
        // A character of two or three UTF-8 bytes takes one column: 100 of them cut at 74
        // as plain letters do, and never inside a character.
        WrapCase{"TwoByteCharactersCountOneColumn", repeat("\xC3\xA9", 100), 80,
                 {repeat("\xC3\xA9", 74), repeat("\xC3\xA9", 26)}},
        WrapCase{"ThreeByteCharactersBeforeABlank",
                 repeat("\xE2\x82\xAC", 70) + " " + std::string(10, 'b'), 80,
                 {repeat("\xE2\x82\xAC", 70), std::string(10, 'b')}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(Wrap, ContinuationRowKeepsStringAndCommentState) {
    // A comment begun on the first row of a line covers its continuation rows; the next line
    // starts outside it.
    RowTable table;
    RowLoader loader(table, 4, 80);
    ASSERT_TRUE(loader.addLine("(a) ; " + std::string(40, 'c') + " " + std::string(40, 'd') + " (x"));
    ASSERT_TRUE(loader.addLine("(b)"));
    ASSERT_EQ(table.lastRow(), 3u);
    EXPECT_EQ(describe(table, 1), "1:(a) ; " + std::string(40, 'c') + "|1,1|C|0");
    EXPECT_EQ(describe(table, 2), "1:" + std::string(40, 'd') + " (x|1,1|C|0");
    EXPECT_EQ(describe(table, 3), "2:(b)|2,2|-|0");
    EXPECT_EQ(table.firstRowOfLine(1), 1u);
    EXPECT_EQ(table.firstRowOfLine(2), 3u);
}

TEST(Wrap, WidthBaseLeavesRoomForWideLineNumbers) {
    EXPECT_EQ(wrapWidthBase(80, 99999), 80);     // five digits fit
    EXPECT_EQ(wrapWidthBase(80, 100000), 79);    // six digits
    EXPECT_EQ(wrapWidthBase(80, 5000000), 78);   // seven digits
    EXPECT_EQ(numberWidth(80), 4);
    EXPECT_EQ(numberWidth(200000), 6);
}

// Loads the text through loadSource on an 80-column screen.
RowTable loadText(const mirntest::TempDir& dir, const std::string& bytes) {
    ::setenv("MIRN_DRIVE_C", dir.path().c_str(), 1);
    mirntest::writeFile(dir.file("src.lsp"), bytes);
    CheckerOptions options;
    EXPECT_TRUE(parseCheckerArgs({"C:\\SRC.LSP", optionString()}, options));
    RowTable table;
    EXPECT_EQ(static_cast<int>(loadSource(options, 80, table, LoadHooks{})),
              static_cast<int>(LoadFailure::None));
    return table;
}

TEST(Wrap, LargeFileWrapsAtTheScreenWidthUnlessItsLineNumbersNeedMore) {
    mirntest::TempDir dir;
    // Over 100,000 bytes in 1,000 lines: the number column keeps four digits, and a row takes
    // the full 74 columns.
    std::string text;
    for (int i = 0; i < 1000; ++i) text += std::string(120, 'x') + "\r\n";
    RowTable table = loadText(dir, text);
    ASSERT_EQ(table.lineCount, 1000u);
    EXPECT_EQ(table.text(1).size(), 74u);
    EXPECT_EQ(table.text(2).size(), 46u);

    // 100,000 lines need a six-digit column: every row is one column narrower.
    text = std::string(120, 'x') + "\r\n";
    for (int i = 1; i < 100000; ++i) text += "(a)\r\n";
    table = loadText(dir, text);
    ASSERT_EQ(table.lineCount, 100000u);
    EXPECT_EQ(table.text(1).size(), 73u);
    EXPECT_EQ(table.text(2).size(), 47u);
    EXPECT_EQ(table.lastRow(), 100001u);
    EXPECT_EQ(table.row(100001).openCount, 99999u);
}

TEST(Scan, BackslashRules) {
    struct Case {
        const char* text;
        bool inString;
    } cases[] = {
        {"\"a\\\"", true},        // "a\"   escaped quote: still inside
        {"\"a\\\\\"", false},     // "a\\"  two backslashes: the quote closes
        {"\\\"", false},          // \" outside a string opens nothing
        {"\"x\" ; \"y", false},   // a quote in a comment toggles nothing
    };
    for (const Case& c : cases) {
        ScanState s;
        scanText(s, c.text);
        EXPECT_EQ(s.inString, c.inString) << c.text;
    }
}

}  // namespace
