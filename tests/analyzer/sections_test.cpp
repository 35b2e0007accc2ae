// The report sections written into memory: tables come from analyzing small programs, the
// writer is a plain string without pages, so each test sees exactly one section's text.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <sstream>

#include "analyzer/analysis.h"
#include "analyzer/sections.h"
#include "analyzer/tables.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "tests/support/harness.h"

using namespace analyzer;

namespace {

// Collects a section's output in a string: each line end becomes '\n', a page break '\f' and a
// section break one more '\n', so a whole section compares as one string. Line length comes only
// from `width` and the margin, and setProgressEvery calls are recorded for checking.
class StringWriter : public ReportWriter {
public:
    // Every character written, CP437 bytes as the writer received them; shown() turns them into
    // UTF-8 for comparing.
    std::string text;
    // The width that sections wrap against; tests narrow it to force wrapping, or widen it to keep
    // each list on one row.
    int width = 80;
    // Change it through setMargin so that leftMarginText stays the same number of blanks.
    int margin = 0;
    std::string marginText;
    bool box = false;
    std::vector<int> progress;   // every setProgressEvery value, in order

    void writeText(std::string_view t) override { text.append(t); }
    void endLine(int) override { text += '\n'; }
    // A form feed, so that any page break a section asks for shows up in the text.
    void newPage() override { text += '\f'; }
    void sectionBreak() override { text += '\n'; }
    int pageWidth() const override { return width; }
    int leftMargin() const override { return margin; }
    const std::string& leftMarginText() const override { return marginText; }
    bool isScreen() const override { return false; }
    int linesOnPage() const override { return 0; }
    int pageLength() const override { return 66; }
    int bottomMargin() const override { return 0; }
    void setListingActive(bool, const std::string&) override {}
    void setProgressEvery(int lines) override { progress.push_back(lines); }
    // The four bytes go in LineChars order: corner, horizontal, tee, vertical. The output's line
    // characters follow this writer, not the analyzer settings; the ASCII run at the end of the
    // call hierarchy test relies on that.
    LineChars lineChars() const override {
        if (box) return {'\xC0', '\xC4', '\xC3', '\xB3'};
        return {'+', '-', '+', '|'};
    }
    // Keeps the margin width and the margin text in step: m blanks.
    void setMargin(int m) {
        margin = m;
        marginText.assign(static_cast<size_t>(m), ' ');
    }
};

// One analyzed program: its files in a sandbox, its settings and its tables.
struct Analysis {
    // The sandbox with the program's files; shown() masks its path, so it must live as long as the
    // result.
    mirntest::TempDir dir;
    // The span passed to analyze points at sourceFile inside this object.
    AnalyzerSettings settings;
    // The tables and warnings that every write function reads.
    AnalysisResult result;
};

// Lines joined with CR LF, as DOS source files are.
std::string dosText(const std::vector<std::string>& lines) {
    // Every line, the last included, ends in CR LF, so each file ends with a line end.
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// files: name and lines; the first is the main file. extra: more files (EXTERNAL.SYM).
std::unique_ptr<Analysis> analyze(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& files,
    bool xrefReserved = false,
    const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    // The result is kept on the heap and handed out whole, so the sandbox, settings and result
    // stay together.
    auto a = std::make_unique<Analysis>();
    for (const auto& [name, lines] : files) mirntest::writeFile(a->dir.file(name), dosText(lines));
    for (const auto& [name, bytes] : extra) mirntest::writeFile(a->dir.file(name), bytes);
    // The sandbox as a DOS path; a path that can't be mapped gives "", and the file names then
    // start at a bare backslash.
    const std::string dosDir = plat::toDosPath(a->dir.path()).value_or("");
    a->settings.programDirectory = dosDir + "\\";
    a->settings.sourceFile = dosDir + "\\" + files.front().first;
    // Includes such as ;MIRN(UTIL) are looked up in the sandbox first, then under the empty entry.
    a->settings.searchPathList = {dosDir, ""};
    a->settings.xrefReserved = xrefReserved;
    // Box lines are on here; each test still picks its own characters through the writer's `box`
    // flag.
    a->settings.boxDrawingLines = true;
    SilentHost host;
    // Only the main file is named; included files are found through the search path.
    a->result = analyze(analysisSettings(a->settings), std::span(&a->settings.sourceFile, 1), host);
    return a;
}

// The section as UTF-8, line by line (line ends stay line ends), with the sandbox folder
// shown as C:\SANDBOX so that file names are stable.
std::string shown(const std::string& text, const Analysis& a) {
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        result += plat::cp437ToUtf8(std::string_view(text).substr(start, end - start));
        // No line end is added after a last piece that had none, so the text keeps its ending.
        if (end < text.size()) result += '\n';
        start = end + 1;
    }
    const std::string dosDir = plat::toDosPath(a.dir.path()).value_or("?");
    // The search resumes where the replacement starts, so every occurrence of the folder is
    // masked.
    for (size_t at = result.find(dosDir); at != std::string::npos; at = result.find(dosDir, at)) {
        result.replace(at, dosDir.size(), "C:\\SANDBOX");
    }
    return result;
}

// Rows of a text that pass a page width (margin included): none should.
std::vector<std::string> linesLongerThan(const std::string& text, size_t width) {
    std::vector<std::string> longer;
    std::istringstream in(text);
    std::string line;
    // Rows are split only at '\n', and size() counts bytes; the text is still CP437 here, one byte
    // per column.
    while (std::getline(in, line)) {
        if (line.size() > width) longer.push_back(line);
    }
    return longer;
}

// ---- Column bookkeeping ---------------------------------------------------------------------

TEST(SectionPieces, LineNumbersWrapBeforeTheNumberThatWouldPassTheWidth) {
    // width is the page width, column is where writing starts, continuation is the indent of
    // wrapped rows, endColumn is the column afterwards.
    struct Case {
        int width, column, continuation;
        std::vector<int32_t> lines;
        const char* expected;
        int endColumn;
    };
    // The column counts a comma after each number, the last one too: 10 + "100," + "200," gives 18
    // at width 18, which still fits; at 17, "200," would reach 18, so it wraps to 6 blanks and
    // ends at 6 + 4 = 10.
    const Case cases[] = {
        {80, 27, 6, {14, 15}, "14,15", 33},
        {20, 10, 6, {100, 200, 300}, "100,200,\n      300", 10},
        // Exactly at the width still fits; the last number counts its comma all the same.
        {18, 10, 6, {100, 200}, "100,200", 18},
        {17, 10, 6, {100, 200}, "100,\n      200", 10},
        // A number that does not fit even after the heading starts a new line at once.
        {12, 11, 2, {7}, "\n  7", 4},
        {80, 5, 5, {}, "", 5},
    };
    // Each case starts a fresh writer and its own column, so no case depends on another.
    for (const Case& c : cases) {
        StringWriter out;
        out.width = c.width;
        int column = c.column;
        writeLineNumbers(out, c.lines, column, c.continuation);
        EXPECT_EQ(out.text, c.expected) << "width " << c.width;
        EXPECT_EQ(column, c.endColumn) << "width " << c.width;
    }
}

// Every count of digits, and the numbers on both sides of each step to one more digit.
TEST(SectionPieces, DecimalNumbersAreTheirDigits) {
    // INT32_MIN is the longest text, a sign and ten digits, which the 12-byte buffer below holds.
    std::vector<int32_t> values{0, 1, 7, INT32_MAX, -1, -10, INT32_MIN};
    // p is 64-bit, so p * 10 past INT32_MAX ends the loop without overflow; the last round checks
    // 999999999, 1000000000 and 1000000001.
    for (int64_t p = 10; p <= INT32_MAX; p *= 10) {
        values.push_back(static_cast<int32_t>(p - 1));
        values.push_back(static_cast<int32_t>(p));
        values.push_back(static_cast<int32_t>(p + 1));
    }
    for (int32_t v : values) {
        char text[12];
        const size_t n = formatDecimal(text, v);
        EXPECT_EQ(std::string(text, n), std::to_string(v));
    }
}

TEST(SectionPieces, ListNamesTakeABlankBetweenAndWrapWithTwoColumnsToSpare) {
    StringWriter out;
    out.width = 20;
    int column = 8;
    bool first = true;
    std::string text;
    for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
        // Names gather in `text` and are written once at the end. The wrapped row starts at indent
        // 5, so column ends at 5 + "gamma" + " delta" = 16.
        appendListName(out, text, name, column, 5, first);
    }
    out.writeText(text);
    // alpha: 5+8+2 <= 20; beta: 4+13+2 <= 20 (" beta" to 18); gamma: 5+18+2 > 20: wraps.
    EXPECT_EQ(out.text, "alpha beta\n     gamma delta");
    EXPECT_EQ(column, 16);
}

// ---- Connecting lines -------------------------------------------------------------------------

// The walk as it reads: from every line, last to first, upward on its own.
void walkEachLine(std::vector<std::string>& lines, ReportWriter::LineChars ch) {
    // Lines are taken last to first. A corner in column 0 has no column to its left to test, so it
    // draws nothing.
    for (size_t k = lines.size(); k-- > 0;) {
        const size_t c = lines[k].find(ch.corner);
        if (c == std::string::npos || c == 0) continue;
        // The walk climbs from the line just above. It stops at a line too short to reach the
        // column, or one with something other than a blank left of it: that is the parent's row,
        // whose horizontal runs there.
        for (size_t j = k; j-- > 0;) {
            std::string& t = lines[j];
            if (t.size() <= c || t[c - 1] != ' ') break;
            // A corner above becomes a tee, since a sibling follows it below; anything else
            // becomes a vertical.
            t[c] = t[c] == ch.corner ? ch.tee : ch.vertical;
        }
    }
}

TEST(SectionPieces, ConnectingLinesDrawTeesAndVerticalsBetweenSiblings) {
    const ReportWriter::LineChars ascii{'+', '-', '+', '|'};
    std::vector<std::string> lines = {" +--(global)", " +--c:foo", "    +--bar", "       +--c:foo...",
                                      "    +--zap", " +--globalfn"};
    connectHierarchyLines(lines, ascii);
    // zap's corner in column 4 climbs through c:foo...'s blank (now '|') to bar's corner (now a
    // tee) and stops at c:foo's horizontal; globalfn's corner in column 1 turns the corners above
    // it into tees and the blanks between into verticals.
    const std::vector<std::string> expected = {" +--(global)", " +--c:foo", " |  +--bar",
                                               " |  |  +--c:foo...", " |  +--zap", " +--globalfn"};
    EXPECT_EQ(lines, expected);

    const ReportWriter::LineChars box{'\xC0', '\xC4', '\xC3', '\xB3'};
    std::vector<std::string> tree = {" \xC0\xC4\xC4" "a", "    \xC0\xC4\xC4" "b",
                                     " \xC0\xC4\xC4" "c"};
    connectHierarchyLines(tree, box);
    const std::vector<std::string> drawn = {" \xC3\xC4\xC4" "a", " \xB3  \xC0\xC4\xC4" "b",
                                            " \xC0\xC4\xC4" "c"};
    EXPECT_EQ(tree, drawn);
}

TEST(SectionPieces, ConnectingLinesInOnePassEqualTheWalkFromEachLine) {
    // A fixed seed, so every run checks the same 6000 line sets.
    std::mt19937 random(1234);
    const ReportWriter::LineChars sets[] = {{'+', '-', '+', '|'},
                                            {'\xC0', '\xC4', '\xC3', '\xB3'}};
    for (const ReportWriter::LineChars& ch : sets) {
        // Three of the eight characters are blanks, so loose lines often leave a blank left of a
        // corner and extend or stop walks in odd places.
        const char alphabet[] = {' ', ' ', ' ', ch.corner, ch.horizontal, 'a', '.', ch.tee};
        for (int round = 0; round < 3000; ++round) {
            std::vector<std::string> lines;
            // 0 to 11 lines, so empty and one-line lists are checked as well.
            const int count = static_cast<int>(random() % 12);
            for (int i = 0; i < count; ++i) {
                std::string text;
                if (random() % 3 != 0) {
                    // A tree line at some depth.
                    const int depth = 1 + static_cast<int>(random() % 4);
                    // Depth d puts the corner in column 3d - 2, one blank and three columns per
                    // level, as the section draws it.
                    text = " " + std::string(static_cast<size_t>(3 * depth - 3), ' ') +
                           ch.corner + ch.horizontal + ch.horizontal + "fn";
                    // A second corner behind the name; only the first corner of a line may start a
                    // walk.
                    if (random() % 4 == 0) text += ch.corner;   // a corner in a name
                } else {
                    const int length = static_cast<int>(random() % 10);
                    for (int j = 0; j < length; ++j) text += alphabet[random() % sizeof alphabet];
                }
                lines.push_back(text);
            }
            std::vector<std::string> expected = lines;
            walkEachLine(expected, ch);
            connectHierarchyLines(lines, ch);
            ASSERT_EQ(lines, expected) << "round " << round;
        }
    }
}

// ---- Warnings ---------------------------------------------------------------------------------

// Padding comment lines so that the code lands on the line numbers a test wants.
void padTo(std::vector<std::string>& lines, size_t lineNumber) {
    while (lines.size() + 1 < lineNumber) lines.push_back(";");
}

std::vector<std::string> warningsExample() {
    std::vector<std::string> p = {"(defun c:door (/ pt)", "  (setq pt (getpoint))",
                                  "  (princ pt))"};
    padTo(p, 14);
    p.insert(p.end(), {"(setq msg \"first", "second", "third\")", "(princ msg)"});
    padTo(p, 22);
    p.push_back("(drawbox 1)");
    padTo(p, 31);
    p.push_back("(drawbox 2)");
    padTo(p, 40);
    p.push_back("(zoomit)");
    return p;
}

TEST(WarningsSection, PrintsKindsWithNamesAndLineNumbers) {
    auto a = analyze({{"DOOR.LSP", warningsExample()}});
    ASSERT_EQ(a->result.failure(), FailKind::None);
    StringWriter out;
    out.box = true;
    // The return value equals the count in the heading: the open string and the two undefined
    // names.
    const int32_t r = writeWarnings(out, a->result);
    EXPECT_EQ(r, 3);
    // The rules are as wide as the heading text with one blank on each side: 21 here.
    EXPECT_EQ(shown(out.text, *a),
              "─────────────────────\n"
              " 3 WARNINGS REPORTED \n"
              "─────────────────────\n"
              "  QUOTE NOT CLOSED ON LINE 14,15\n"
              "  UNDEFINED FUNCTIONS:\n"
              "    drawbox 22,31\n"
              "    zoomit 40\n"
              "\n");
}

TEST(WarningsSection, NoProblemsEndsTheBlockWithoutAnEmptyLine) {
    auto a = analyze({{"OK.LSP", {"(defun c:ok () (princ))"}}});
    StringWriter out;
    // Every line, rules included, starts with the two-blank margin text.
    out.setMargin(2);
    EXPECT_EQ(writeWarnings(out, a->result), 0);
    EXPECT_EQ(out.text,
              "  ---------------------\n"
              "   0 WARNINGS REPORTED \n"
              "  ---------------------\n"
              "   No problems found.\n");
}

TEST(WarningsSection, SeveralFilesNameEachFileWithWarningsAndWrapLongLineLists) {
    // DOOR: a string open from line 2 to line 27 (25 lines end inside it); UTIL resets T;
    // CLEAN has nothing to report and is not named.
    std::vector<std::string> door = {";MIRN(UTIL)", ";MIRN(CLEAN)", "(setq s \"start"};
    padTo(door, 28);
    door.push_back("end\")");
    auto a = analyze({{"DOOR.LSP", door},
                      {"UTIL.LSP", {"(defun util ()", "  (setq t 1))"}},
                      {"CLEAN.LSP", {"(princ)"}}});
    // Both includes were followed: DOOR, UTIL and CLEAN.
    ASSERT_EQ(a->result.tables().fileList.size(), 3u);
    StringWriter out;
    const int32_t r = writeWarnings(out, a->result);
    // One warning per file with problems: DOOR's string and UTIL's setting of t.
    EXPECT_EQ(r, 2);
    EXPECT_EQ(shown(out.text, *a),
              "---------------------\n"
              " 2 WARNINGS REPORTED \n"
              "---------------------\n"
              "\n"
              "C:\\SANDBOX\\DOOR.LSP\n"
              "  QUOTE NOT CLOSED ON LINE 3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,\n"
              "      23,24,25,26,27\n"
              "\n"
              "C:\\SANDBOX\\UTIL.LSP\n"
              "  RESERVED SYMBOLS RESET OR REDEFINED:\n"
              "    t 2\n"
              "\n");
    EXPECT_TRUE(linesLongerThan(out.text, 80).empty());
}

// ---- Hierarchies ------------------------------------------------------------------------------

TEST(FileHierarchySection, FilesAndNestedDefinitionsWithConnectingLines) {
    // helper is declared local to c:door and defined inside it, so its entry sits one level
    // deeper, and the LAMBDA inside it gets a numbered name. open-end is never closed, so its
    // range shows only its first line.
    auto a = analyze({{"DOOR.LSP",
                       {";MIRN(UTIL)", "(defun c:door (/ helper)", "  (defun helper (x)",
                        "    (mapcar '(lambda (y) (* y 2)) x))", "  (helper '(1 2)))",
                        "(defun c:frame ()", "  (princ))"}},
                      {"UTIL.LSP", {"(defun util1 ()", "  (princ))", "(defun open-end ()",
                                    "  (princ)"}}});
    StringWriter out;
    out.box = true;
    out.setMargin(1);
    const int32_t r = writeFileHierarchy(out, a->result);
    // The count is the number of rows below the heading: two file rows and six definitions.
    EXPECT_EQ(r, 8);
    EXPECT_EQ(shown(out.text, *a),
              " ─────────────────────────────────────────\n"
              "  FILE HIERARCHY - USER DEFINED FUNCTIONS \n"
              " ─────────────────────────────────────────\n"
              "  File C:\\SANDBOX\\DOOR.LSP\n"
              "   ├──c:door (2-5)\n"
              "   │  └──helper (3-4)\n"
              "   │     └──lambda#01 (4-4)\n"
              "   ├──c:frame (6-7)\n"
              "  File C:\\SANDBOX\\UTIL.LSP\n"
              "   ├──util1 (1-2)\n"
              "   └──open-end (3\n"
              "\n");
}

TEST(FileHierarchySection, LinesAreCutAtEightyCharacters) {
    // Twenty DEFUNs, each inside the one before, with names of the longest significant length.
    std::vector<std::string> source;
    // Each name is f, two digits and 17 x's, 20 characters, and each DEFUN opens inside the one
    // before.
    for (int i = 1; i <= 20; ++i) source.push_back("(defun f" + std::to_string(i + 10) + std::string(17, 'x') + " ()");
    source.push_back(std::string(20, ')'));
    auto a = analyze({{"DEEP.LSP", source}});
    StringWriter out;
    const int32_t r = writeFileHierarchy(out, a->result);
    // One file row and twenty definitions.
    EXPECT_EQ(r, 21);
    std::istringstream lines(out.text);
    // A window over the last four rows of the section.
    std::vector<std::string> last(4);
    for (std::string line; std::getline(lines, line);) {
        last.erase(last.begin());
        last.push_back(line);
    }
    // Each level indents three more columns (53, 56, 59), so deeper rows lose first the range's
    // end, then the range, then characters of the name.
    EXPECT_EQ(last[0], std::string(53, ' ') + "+--f28xxxxxxxxxxxxxxxxx (18-") << "its end is cut";
    EXPECT_EQ(last[1], std::string(56, ' ') + "+--f29xxxxxxxxxxxxxxxxx (") << "the lines cut";
    EXPECT_EQ(last[2], std::string(59, ' ') + "+--f30xxxxxxxxxxxxxxxx") << "the name cut";
    // The section ends with an empty line.
    EXPECT_EQ(last[3], "");
}

TEST(CallHierarchySection, FollowsCallsAndMarksFunctionsAlreadyOnThePath) {
    // c:foo calls bar and zap, and bar calls c:foo again. That inner call is shown as c:foo... and
    // not followed, since c:foo is already on the path. globalfn is called by nobody, so it hangs
    // from global.
    auto a = analyze({{"FOO.LSP", {"(defun c:foo () (bar) (zap))", "(defun bar () (c:foo))",
                                   "(defun zap () (princ))", "(defun globalfn () (princ))"}}});
    StringWriter out;
    out.box = true;
    const int32_t r = writeCallHierarchy(out, a->result);
    // Rows below " global": its own row is not counted.
    EXPECT_EQ(r, 5);
    EXPECT_EQ(shown(out.text, *a),
              "─────────────────────────────────────────\n"
              " FUNCTION CALL HIERARCHY - DYNAMIC SCOPE \n"
              "─────────────────────────────────────────\n"
              " global\n"
              "  ├──c:foo\n"
              "  │  ├──bar\n"
              "  │  │  └──c:foo...\n"
              "  │  └──zap\n"
              "  └──globalfn\n"
              "\n");

    // The same tree in ASCII characters, and a program without functions.
    StringWriter ascii;
    // The same analysis through a writer left at ASCII gives the same tree with ASCII characters.
    writeCallHierarchy(ascii, a->result);
    EXPECT_NE(ascii.text.find("  |  |  +--c:foo...\n  |  +--zap\n  +--globalfn\n"),
              std::string::npos) << ascii.text;
    auto empty = analyze({{"NONE.LSP", {"(princ)"}}});
    StringWriter bare;
    // No functions: nothing is counted, and the section ends right after " global" and its empty
    // line.
    EXPECT_EQ(writeCallHierarchy(bare, empty->result), 0);
    EXPECT_EQ(bare.text.substr(bare.text.find(" global")), " global\n\n");
}

// The call hierarchy arrives with its connecting lines drawn line by line; drawn again from
// bare corners by the backward pass over all lines, it must come out the same.
TEST(CallHierarchySection, StreamedConnectingLinesEqualTheBackwardPass) {
    std::mt19937 random(4321);
    const ReportWriter::LineChars box{'\xC0', '\xC4', '\xC3', '\xB3'};
    for (int round = 0; round < 12; ++round) {
        // 8 to 17 functions, each calling up to two of them at random, itself included, so
        // recursion and repeated paths give marked lines.
        const int functions = 8 + static_cast<int>(random() % 10);
        std::vector<std::string> p;
        for (int f = 0; f < functions; ++f) {
            std::string line = "(defun f" + std::to_string(f) + " ()";
            const int calls = static_cast<int>(random() % 3);
            for (int c = 0; c < calls; ++c) {
                line += " (f" + std::to_string(random() % functions) + ")";
            }
            // A quarter of the functions also define a nested one that calls f0.
            if (random() % 4 == 0) line += " (defun inner" + std::to_string(f) + " () (f0))";
            p.push_back(line + ")");
        }
        auto a = analyze({{"CALLS.LSP", p}});
        CallHierarchyLines lines(a->result.tables(), {box.corner, box.horizontal, box.tee, box.vertical});
        // The root's line has its corner in column 1, like the top-level rows, so the top-level
        // siblings connect up through it.
        std::vector<std::string> streamed = {" \xC0\xC4\xC4(global)"};
        std::string text;
        while (lines.next(text) && streamed.size() < 100000) streamed.push_back(text);
        // Every tee goes back to a corner and every vertical to a blank, so only corners remain
        // for connectHierarchyLines to draw from. Names are ASCII, so no name byte is changed.
        std::vector<std::string> redrawn = streamed;
        for (std::string& line : redrawn) {
            for (char& ch : line) {
                if (ch == box.tee) ch = box.corner;
                if (ch == box.vertical) ch = ' ';
            }
        }
        connectHierarchyLines(redrawn, box);
        // The root's line only anchors the walk; it is never printed.
        streamed.erase(streamed.begin());
        redrawn.erase(redrawn.begin());
        // At least four rows, so that the comparison covers real connecting lines.
        ASSERT_GT(streamed.size(), 3u);
        ASSERT_EQ(streamed, redrawn) << "round " << round;
    }
}

// ---- Cross-references -------------------------------------------------------------------------

std::vector<std::string> cntExample() {
    std::vector<std::string> p;
    padTo(p, 12);
    p.insert(p.end(), {"(defun drawbox (/ cnt)", "  (princ)", "  (setq cnt 1)", "  (princ cnt)",
                       "  (fillbox)"});
    padTo(p, 20);
    p.insert(p.end(), {"  (setq cnt 2)", ")"});
    padTo(p, 32);
    p.insert(p.end(), {"(defun fillbox ()", "  (princ cnt)", ")"});
    return p;
}

TEST(SymbolXref, LocalWithDynamicUseInACalledFunction) {
    auto a = analyze({{"BOX.LSP", cntExample()}});
    StringWriter out;
    const int32_t r = writeSymbolXref(out, a->result);
    // cnt is the only user symbol.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(out.text,
              "-------------------------------------------\n"
              " CROSS-REFERENCE OF 1 USER DEFINED SYMBOLS \n"
              "-------------------------------------------\n"
              " dec=declared(local scope)  ref=referenced  set=set\n"
              " fcv=foreach control variable  *=dynamic free variable\n"
              "\n"
              " cnt\n"
              "   dec in drawbox 12\n"
              "   set in drawbox 14,20\n"
              "   ref in drawbox 15\n"
              "  *ref in fillbox 33\n"
              "\n");
}

TEST(FunctionXref, DefinitionsCallsDeclaresAndUses) {
    auto a = analyze({{"BOX.LSP", cntExample()}});
    StringWriter out;
    const int32_t r = writeFunctionXref(out, a->result);
    EXPECT_EQ(r, 2);
    // Two setProgressEvery calls were made, with 8 and 64, in that order.
    EXPECT_EQ(out.progress, (std::vector<int>{8, 64}));
    EXPECT_EQ(out.text,
              "---------------------------------------------\n"
              " CROSS-REFERENCE OF 2 USER DEFINED FUNCTIONS \n"
              "---------------------------------------------\n"
              " dec=declared(local scope)  cal=called  def=defined\n"
              " ref=referenced  set=set  decs=declares  uses=uses\n"
              "\n"
              " drawbox\n"
              "   undeclared (global)\n"
              "   def in (global) 12\n"
              "   decs cnt\n"
              "   uses cnt fillbox\n"
              "\n"
              " fillbox\n"
              "   undeclared (global)\n"
              "   def in (global) 32\n"
              "   cal in drawbox 16\n"
              "   decs (none)\n"
              "   uses cnt\n"
              "\n");
}

TEST(SymbolXref, SeveralFilesPlaceUsesByFileAndFunction) {
    // With more than one file, places carry the file name without its extension; the setting at
    // top level is placed in (global).
    auto a = analyze({{"DOOR.LSP", {";MIRN(UTIL)", "(setq scale 2.0)",
                                    "(defun c:door () (foo) (princ scale))"}},
                      {"UTIL.LSP", {"(defun foo ()", "  (princ scale))"}}});
    StringWriter symbols;
    writeSymbolXref(symbols, a->result);
    EXPECT_NE(symbols.text.find(" scale\n"
                                "   undeclared (global)\n"
                                "   set in (global) 2\n"
                                "   ref in DOOR c:door 3\n"
                                "   ref in UTIL foo 2\n\n"),
              std::string::npos)
        << symbols.text;
    StringWriter functions;
    writeFunctionXref(functions, a->result);
    EXPECT_NE(functions.text.find(" foo\n"
                                  "   undeclared (global)\n"
                                  "   def in UTIL (global) 1\n"
                                  "   cal in DOOR c:door 3\n"
                                  "   decs (none)\n"
                                  "   uses scale\n\n"),
              std::string::npos)
        << functions.text;
}

TEST(FunctionXref, ExternalAndUndefinedFunctions) {
    // EXTERNAL.SYM holds a comment line and a name padded with blanks; extfn is still found as
    // external, while nowhere is defined nowhere.
    auto a = analyze({{"GO.LSP", {"(defun c:go ()", "  (extfn)", "  (nowhere))"}}}, false,
                     {{"EXTERNAL.SYM", "; shared library\r\n  extfn  \r\n"}});
    StringWriter out;
    const int32_t r = writeFunctionXref(out, a->result);
    // c:go, extfn and nowhere.
    EXPECT_EQ(r, 3);
    const std::string& t = out.text;
    EXPECT_NE(t.find(" extfn\n   def in (external)\n   cal in c:go 2\n   decs (none)\n"
                     "   uses (none)\n\n"),
              std::string::npos) << t;
    EXPECT_NE(t.find(" nowhere\n   def in (undefined)\n   cal in c:go 3\n"), std::string::npos)
        << t;
    EXPECT_NE(t.find(" c:go\n   undeclared (global)\n   def in (global) 1\n   decs (none)\n"
                     "   uses extfn nowhere\n\n"),
              std::string::npos) << t;
}

TEST(FunctionXref, LambdaPseudoFunctionsShowNoScopeHoweverLambdaIsWritten) {
    // Each pseudo-function keeps LAMBDA as it was written and gets the next number within f: 01,
    // then 02.
    auto a = analyze({{"L.LSP", {"(defun f (lst)", "  (mapcar '(lambda (x) x) lst)",
                                 "  (mapcar '(LAMBDA (y) y) lst))"}}});
    StringWriter out;
    writeFunctionXref(out, a->result);
    EXPECT_NE(out.text.find("\n lambda#01\n   def in f 2\n   decs x\n"), std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("\n LAMBDA#02\n   def in f 3\n   decs y\n"), std::string::npos)
        << out.text;
}

TEST(FunctionXref, DeclaredNamesWrapAtThePageWidthBehindTheMargin) {
    // Names are listed in alphabetical order, not declaration order.
    auto a = analyze({{"W.LSP", {"(defun wide (alpha beta gamma / delta epsilon)",
                                 "  (setq delta alpha epsilon (list beta gamma)))"}}});
    StringWriter out;
    out.setMargin(2);
    out.width = 28;
    // "     decs alpha beta delta" reaches column 26; " epsilon" plus two spare columns would pass
    // 28, so it wraps to an indent of 7, the margin plus five.
    writeFunctionXref(out, a->result);
    const size_t entry = out.text.find("\n   wide\n");
    ASSERT_NE(entry, std::string::npos) << out.text;
    EXPECT_EQ(out.text.substr(entry),
              "\n   wide\n"
                            "     undeclared (global)\n"
                            "     def in (global) 1\n"
                            "     decs alpha beta delta\n"
                            "       epsilon gamma\n"
                            "     uses alpha beta delta\n"
                            "       epsilon gamma\n\n");
    EXPECT_TRUE(linesLongerThan(out.text.substr(entry), 28).empty()) << out.text;
}

TEST(ReservedXref, ListsOnlyReservedSymbolsTheProgramNeverSets) {
    // Only with reserved symbols cross-referenced does writeReservedXref have anything to list.
    auto a = analyze({{"R.LSP", {"(setq lst (list 1 2))", "(princ (car lst))", "(setq car 5)"}}},
                     true);
    StringWriter out;
    const int32_t r = writeReservedXref(out, a->result);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(out.text,
              "------------------------------------------------------\n"
              " CROSS-REFERENCE OF 3 RESERVED LISP SUBRS AND SYMBOLS \n"
              "------------------------------------------------------\n"
              " cal=called   ref=referenced   set=set\n"
              "\n"
              " list\n"
              "   cal in (global) 1\n"
              "\n"
              " princ\n"
              "   cal in (global) 2\n"
              "\n"
              " setq\n"
              "   cal in (global) 1,3\n"
              "\n");
    // CAR was set, so it is a user symbol now.
    StringWriter symbols;
    writeSymbolXref(symbols, a->result);
    EXPECT_NE(symbols.text.find(" car\n   undeclared (global)\n   set in (global) 3\n"
                                "   cal in (global) 2\n"),
              std::string::npos)
        << symbols.text;
}

// The "uses" lines come from an index; here they are checked against the walk of the whole
// symbol table for each function, on a program with many functions and shared names.
TEST(FunctionXref, UsesLinesEqualTheWalkOfTheWholeTable) {
    std::mt19937 random(77);
    std::vector<std::string> p;
    const int functions = 120;
    for (int f = 0; f < functions; ++f) {
        // Every function declares one of seven argument names and one of five local names, so
        // names are shared between many functions; the calls and global settings are random.
        std::string line = "(defun fn" + std::to_string(f) + " (a" + std::to_string(f % 7) +
                           " / l" + std::to_string(f % 5) + ")";
        for (int u = 0; u < 4; ++u) {
            switch (random() % 3) {
                case 0: line += " (setq g" + std::to_string(random() % 30) + " 1)"; break;
                case 1: line += " (fn" + std::to_string(random() % functions) + ")"; break;
                default: line += " (princ l" + std::to_string(f % 5) + ")"; break;
            }
        }
        p.push_back(line + ")");
    }
    auto a = analyze({{"MANY.LSP", p}});
    StringWriter out;
    // With the width far beyond any list, each "uses" line is one row and can be compared whole.
    out.width = 2000;   // one output line per list
    writeFunctionXref(out, a->result);

    int checked = 0;
    // Only user-defined functions get an entry; symbols that are reserved only, merged away or
    // never defined are skipped.
    for (const auto& [key, symbol] : a->result.tables().symbols) {
        if (symbol->reservedOnly || symbol->definition == Definition::None || symbol->mergedAway)
            continue;
        // The function's own record is the first of its caller list; a symbol counts as used when
        // one of its reference groups belongs to that record.
        const auto& records = a->result.tables().callerListByName(symbol->upperName());
        if (records.empty()) continue;
        std::string expected = "   uses ";
        bool any = false;
        for (const auto& [key2, s] : a->result.tables().symbols) {
            if (s->reservedOnly || s->mergedAway) continue;
            // Top-level names that are neither defined nor referenced never appear in a uses list.
            if (s->scope->isRoot && s->definition == Definition::None && s->references.empty())
                continue;
            for (const ReferenceGroup* g : s->references) {
                if (g->function != records.front()) continue;
                // Names follow the order of the symbol table, so the index must give the same
                // order as the walk.
                expected += (any ? " " : "") + s->rawName;
                any = true;
            }
        }
        if (!any) expected += "(none)";
        const std::string head = "\n " + symbol->rawName + "\n";
        const size_t entry = out.text.find(head);
        ASSERT_NE(entry, std::string::npos) << symbol->rawName;
        const size_t uses = out.text.find("   uses ", entry);
        ASSERT_NE(uses, std::string::npos);
        EXPECT_EQ(out.text.substr(uses, out.text.find('\n', uses) - uses), expected)
            << symbol->rawName;
        ++checked;
    }
    // Each of the 120 functions had a record and was checked, and no other symbol reached the
    // comparison.
    EXPECT_EQ(checked, functions);
}

}  // namespace
