#include <gtest/gtest.h>

#include <unistd.h>

#include "analyzer/listing.h"
#include "shell_support.h"
#include "tests/support/harness.h"

using namespace shelltest;

namespace {
// The listing lines of one source line on a page of the given width (no header: the lines
// are written straight to a memory writer and cut off after the opening).
std::string listed(const std::string& line, int pageWidth = 80, int tabSize = 8,
                   bool doubleSpace = false, int leftMargin = 0) {
    auto s = fileSettings();
    s.pageWidth = static_cast<int16_t>(pageWidth);
    s.tabSize = tabSize;
    s.doubleSpace = doubleSpace;
    s.leftMargin = leftMargin;
    s.leftMarginText = std::string(leftMargin, ' ');
    s.pageLength = 1000;
    MemorySink sink;
    RecordingHost host;
    analyzer::PageWriter w(s, sink, host, nullptr, facts());
    w.open();
    const size_t start = sink.bytes.size();
    analyzer::writeListingLine(w, s, 12, line);
    return visible(sink.bytes.substr(start));
}
}  // namespace

TEST(AnalyzerListing, PiecesGolden) {
    const std::string longLine =
        "  (setq total (+ total (* (nth 0 pt) (nth 1 pt))) count (1+ count) name \"a string "
        "with blanks in it\" other (list 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15) last (strcat "
        "\"abc\" \"def\"))";
    struct Case {
        const char* what;
        std::string out;
    } cases[] = {
        {"short line", listed("(defun c:door ()")},
        {"empty line", listed("")},
        {"tab at the start, tab size 4", listed("\t(princ)", 80, 4)},
        {"control characters", listed("(setq s \"\x01\x1b[0m\")")},
        {"long line wraps under its text", listed(longLine)},
        {"run without delimiters", listed(std::string(100, 'x'))},
        {"indented beyond the page", listed(std::string(90, ' ') + "(princ)")},
        {"double spacing", listed("(princ)", 80, 8, true)},
        {"left margin, narrow page", listed("(setq a 1 b 2 c 3)", 20, 8, false, 3)},
        {"tiny page width", listed("(ab cd)", 8)},
        {"control character at a break", listed("(a\x01\x02\x03\x04\x05\x06\x07)", 12)},
    };
    std::string all;
    for (const Case& c : cases) all += std::string("== ") + c.what + "\n" + c.out;
    EXPECT_EQ(mirntest::compareGolden("analyzer/golden/shell/listing_pieces.txt", all), "");
}

TEST(AnalyzerListing, EveryPieceTakesACharacter) {
    for (int width = 0; width <= 3; ++width) {
        for (const std::string line : {"abc", "(((", "\t\t", "\x01\x02", "a b"}) {
            size_t pos = 0;
            int pieces = 0;
            while (pos < line.size() && pieces < 10) {
                const size_t before = pos;
                analyzer::cutPiece(line, pos, width, 4);
                EXPECT_GT(pos, before);
                ++pieces;
            }
            EXPECT_EQ(pos, line.size()) << width;
        }
    }
}

TEST(AnalyzerListing, PieceEndsAfterLastDelimiterThatFits) {
    size_t pos = 0;
    // Width 10: nine columns are examined; the piece goes back to the last delimiter.
    const std::string line = "(setq abc defgh)";
    EXPECT_EQ(analyzer::cutPiece(line, pos, 10, 8), "(setq ");
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(analyzer::cutPiece(line, pos, 10, 8), "abc ");
    EXPECT_EQ(pos, 10u);
    EXPECT_EQ(analyzer::cutPiece(line, pos, 10, 8), "defgh) ");   // ends the line: one blank
    EXPECT_EQ(pos, line.size());
    pos = 0;
    EXPECT_EQ(analyzer::cutPiece("abcdefghijkl", pos, 5, 8), "abcd");
    EXPECT_EQ(pos, 4u);
    // A tab that runs past the width is the break: the piece ends at the tab's first column.
    pos = 0;
    EXPECT_EQ(analyzer::cutPiece("abcdefghij\tx", pos, 13, 8), "abcdefghij ");
    EXPECT_EQ(pos, 11u);
}

// However the tabs fall, no listing line passes the page width.
TEST(AnalyzerListing, TabsNeverPassThePageWidth) {
    for (int width : {20, 40, 80}) {
        for (int tab : {2, 4, 8}) {
            for (int at = 0; at < 30; ++at) {
                const std::string line = std::string(static_cast<size_t>(at), 'a') +
                                         "\t(setq x\ty)\t\t" + std::string(40, 'b') + "\tc";
                std::string out = listed(line, width, tab);
                size_t start = 0;
                while (start < out.size()) {
                    size_t end = out.find("|\n", start);
                    ASSERT_NE(end, std::string::npos);
                    EXPECT_LE(static_cast<int>(end - start), width)
                        << "width " << width << " tab " << tab << " at " << at << ": "
                        << out.substr(start, end - start);
                    start = end + 2;
                }
            }
        }
    }
}

// Two files, a page break inside the second listing: its first line after the header says
// " UTIL.LSP continued...".
TEST(AnalyzerListing, TwoFilesGolden) {
    mirntest::TempDir dir;
    std::string util;
    for (int i = 1; i <= 30; ++i) util += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    ASSERT_TRUE(mirntest::writeFile(dir.file("DOOR.LSP"), "(load \"util\")\r\n;MIRN(UTIL)\r\n\x1a"));
    ASSERT_TRUE(mirntest::writeFile(dir.file("UTIL.LSP"), util));
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    for (char mode : {'L', 'N'}) {
        auto s = fileSettings();
        s.pageLength = 30;
        s.bottomMargin = 2;
        s.pageBreakMode = mode;
        s.programListing = true;
        MemorySink sink;
        RecordingHost host;
        analyzer::PageWriter w(s, sink, host, nullptr, facts(2));
        w.open();
        EXPECT_EQ(analyzer::writeListing(w, s, {"DOOR.LSP", "UTIL.LSP"}), analyzer::FailKind::None);
        w.finish();
        EXPECT_EQ(mirntest::compareGolden(std::string("analyzer/golden/shell/listing_two_files_") +
                                              mode + ".txt",
                                          visible(sink.bytes)),
                  "");
    }
    // A line longer than the buffer stops the listing with its own failure.
    ASSERT_TRUE(mirntest::writeFile(dir.file("LONG.LSP"), std::string(1100, 'x') + "\r\n"));
    auto s = fileSettings();
    MemorySink sink;
    RecordingHost host;
    analyzer::PageWriter w(s, sink, host, nullptr, facts(1));
    w.open();
    EXPECT_EQ(analyzer::writeListing(w, s, {"LONG.LSP"}), analyzer::FailKind::LineTooLong);
    EXPECT_EQ(analyzer::writeListing(w, s, {"MISSING.LSP"}), analyzer::FailKind::ReadError);

    // After Esc the listing reads no further: the long line past it and the missing file
    // are not reached, and the report ends as stopped by the user.
    ASSERT_TRUE(mirntest::writeFile(dir.file("LATE.LSP"),
                                    util + std::string(1100, 'x') + "\r\n"));
    MemorySink stoppedSink;
    RecordingHost escHost;
    escHost.escAt = 5;
    analyzer::PageWriter stopped(s, stoppedSink, escHost, nullptr, facts(2));
    stopped.open();
    EXPECT_EQ(analyzer::writeListing(stopped, s, {"LATE.LSP", "MISSING.LSP"}),
              analyzer::FailKind::None);
    EXPECT_EQ(stopped.failure(), analyzer::FailKind::UserAbort);
    ASSERT_EQ(chdir(old), 0);
}

// A control character at any place of a plain line (the plain runs are looked at a few bytes
// at a time) is shown whole as ^X, no piece is wider than the page, and the pieces put
// together give the line as shown.
TEST(AnalyzerListing, ControlCharactersAnywhereShowWholeInThePieces) {
    for (int width : {5, 9, 12, 17, 80}) {
        for (size_t length = 1; length <= 24; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::string line(length, 'a');
                line[at] = '\x07';
                std::string shown = line.substr(0, at) + "^G" + line.substr(at + 1);
                std::string joined;
                size_t pos = 0;
                int pieces = 0;
                while (pos < line.size() && pieces < 40) {
                    const std::string piece = analyzer::cutPiece(line, pos, width, 8);
                    EXPECT_LE(static_cast<int>(piece.size()), width) << piece;
                    EXPECT_NE(piece.back(), '^') << "width " << width << " at " << at;
                    joined += piece;
                    ++pieces;
                }
                ASSERT_EQ(pos, line.size());
                // A last piece that fits with room to spare ends with one blank.
                if (!joined.empty() && joined.back() == ' ') joined.pop_back();
                EXPECT_EQ(joined, shown) << "width " << width << " at " << at;
            }
        }
    }
}
