// The report sections written into memory: tables come from analyzing small programs, the
// writer is a plain string without pages, so each test sees exactly one section's text.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

#include "analyzer/sections.h"
#include "analyzer/tables.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

using namespace analyzer;

namespace {

class StringWriter : public ReportWriter {
public:
    std::string text;
    int width = 80;
    int margin = 0;
    std::string marginText;
    bool box = false;
    std::vector<int> progress;   // every setProgressEvery value, in order

    void writeText(std::string_view t) override { text.append(t); }
    void endLine(int) override { text += '\n'; }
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
    LineChars lineChars() const override {
        if (box) return {'\xC0', '\xC4', '\xC3', '\xB3'};
        return {'+', '-', '+', '|'};
    }
    void setMargin(int m) {
        margin = m;
        marginText.assign(static_cast<size_t>(m), ' ');
    }
};

class QuietHost : public AnalysisHost {
public:
    bool escPressed() override { return false; }
    void refreshCounters() override {}
    void showFileStarted(const std::string&) override {}
    void finalAnalysisStart(int32_t) override {}
    void finalAnalysisStep() override {}
    void finalAnalysisDone() override {}
};

// One analyzed program: its files in a sandbox, its settings and its tables.
struct Analysis {
    mirntest::TempDir dir;
    AnalyzerSettings settings;
    AnalysisTables tables;
    FailKind fail = FailKind::None;
};

// Lines joined with CR LF, as DOS source files are.
std::string dosText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// files: name and lines; the first is the main file. extra: more files (EXTERNAL.SYM).
std::unique_ptr<Analysis> analyze(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& files,
    bool xrefReserved = false,
    const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    auto a = std::make_unique<Analysis>();
    for (const auto& [name, lines] : files) mirntest::writeFile(a->dir.file(name), dosText(lines));
    for (const auto& [name, bytes] : extra) mirntest::writeFile(a->dir.file(name), bytes);
    const std::string dosDir = plat::toDosPath(a->dir.path()).value_or("");
    a->settings.programDirectory = dosDir + "\\";
    a->settings.sourceFile = dosDir + "\\" + files.front().first;
    a->settings.searchPathList = {dosDir, ""};
    a->settings.xrefReserved = xrefReserved;
    a->settings.boxDrawingLines = true;
    QuietHost host;
    a->fail = analyzeProgram(a->settings, host, a->tables);
    return a;
}

// Rows of a text that pass a page width (margin included): none should.
std::vector<std::string> linesLongerThan(const std::string& text, size_t width) {
    std::vector<std::string> longer;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > width) longer.push_back(line);
    }
    return longer;
}

// ---- Column bookkeeping ---------------------------------------------------------------------

TEST(SectionPieces, LineNumbersWrapBeforeTheNumberThatWouldPassTheWidth) {
    struct Case {
        int width, column, continuation;
        std::vector<int32_t> lines;
        const char* expected;
        int endColumn;
    };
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
    for (const Case& c : cases) {
        StringWriter out;
        out.width = c.width;
        int column = c.column;
        writeLineNumbers(out, c.lines, column, c.continuation);
        EXPECT_EQ(out.text, c.expected) << "width " << c.width;
        EXPECT_EQ(column, c.endColumn) << "width " << c.width;
    }
}

TEST(SectionPieces, ListNamesTakeABlankBetweenAndWrapWithTwoColumnsToSpare) {
    StringWriter out;
    out.width = 20;
    int column = 8;
    bool first = true;
    for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
        writeListName(out, name, column, 5, first);
    }
    // alpha: 5+8+2 <= 20; beta: 4+13+2 <= 20 (" beta" to 18); gamma: 5+18+2 > 20: wraps.
    EXPECT_EQ(out.text, "alpha beta\n     gamma delta");
    EXPECT_EQ(column, 16);
}

// ---- Connecting lines -------------------------------------------------------------------------

// The walk as it reads: from every line, last to first, upward on its own.
void walkEachLine(std::vector<std::string>& lines, ReportWriter::LineChars ch) {
    for (size_t k = lines.size(); k-- > 0;) {
        const size_t c = lines[k].find(ch.corner);
        if (c == std::string::npos || c == 0) continue;
        for (size_t j = k; j-- > 0;) {
            std::string& t = lines[j];
            if (t.size() <= c || t[c - 1] != ' ') break;
            t[c] = t[c] == ch.corner ? ch.tee : ch.vertical;
        }
    }
}

TEST(SectionPieces, ConnectingLinesDrawTeesAndVerticalsBetweenSiblings) {
    const ReportWriter::LineChars ascii{'+', '-', '+', '|'};
    std::vector<std::string> lines = {" +--(global)", " +--c:foo", "    +--bar", "       +--c:foo...",
                                      "    +--zap", " +--globalfn"};
    connectHierarchyLines(lines, ascii);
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
    std::mt19937 random(1234);
    const ReportWriter::LineChars sets[] = {{'+', '-', '+', '|'},
                                            {'\xC0', '\xC4', '\xC3', '\xB3'}};
    for (const ReportWriter::LineChars& ch : sets) {
        const char alphabet[] = {' ', ' ', ' ', ch.corner, ch.horizontal, 'a', '.', ch.tee};
        for (int round = 0; round < 3000; ++round) {
            std::vector<std::string> lines;
            const int count = static_cast<int>(random() % 12);
            for (int i = 0; i < count; ++i) {
                std::string text;
                if (random() % 3 != 0) {
                    // A tree line at some depth.
                    const int depth = 1 + static_cast<int>(random() % 4);
                    text = " " + std::string(static_cast<size_t>(3 * depth - 3), ' ') +
                           ch.corner + ch.horizontal + ch.horizontal + "fn";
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

}  // namespace
