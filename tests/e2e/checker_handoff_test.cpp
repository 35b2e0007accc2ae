// MIRNCK's edit hand-off: MIRNTEMP.$$$ in the program directory, exit code 254, and the next
// start opening at that line and deleting the file.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/checker_support.h"

using checkertest::numberOn;
using checkertest::numberedLines;
using checkertest::optionString;
using checkertest::Sandbox;

namespace {

// 80 lines; line 5 is long enough to wrap into two rows, so row and line numbers part.
std::string eightyLines() {
    std::string text = numberedLines(4);
    text += "(setq long \"" + std::string(70, 'w') + "\")\r\n";
    for (int i = 6; i <= 80; ++i) text += "(setq v" + std::to_string(i) + " " + std::to_string(i) + ")\r\n";
    return text;
}

TEST(CheckerHandoff, F8WritesTheBottomRowsLine) {
    struct Case {
        const char* keys;
        const char* written;
    } cases[] = {
        {"F8", "23\r\n"},                // 24 rows, line 5 takes two
        {"A-E", "23\r\n"},               // Alt+E acts as F8
        {"G 3 Enter F8", "23\r\n"},      // the bottom row, not the line jumped to
        {"PgDn F8", "47\r\n"},
        {"End F8", "80\r\n"},
        {"G 5 Enter Up F8", "23\r\n"},
    };
    for (const Case& c : cases) {
        Sandbox box;
        box.source(eightyLines());
        const auto run = box.run(c.keys);
        EXPECT_EQ(run.result.exitCode, 254) << c.keys << run.result.err;
        EXPECT_EQ(mirntest::readFile(box.handoffPath()), c.written) << c.keys;
        EXPECT_EQ(run.text[0], std::string(80, ' ')) << c.keys;   // the screen is cleared
    }
}

TEST(CheckerHandoff, NextStartOpensAtTheLineAndDeletesTheFile) {
    Sandbox box;
    box.source(eightyLines());
    auto run = box.run("PgDn F8");
    ASSERT_EQ(run.result.exitCode, 254);
    ASSERT_EQ(mirntest::readFile(box.handoffPath()), "47\r\n");

    run = box.run("");
    EXPECT_EQ(run.result.exitCode, 99);
    EXPECT_EQ(numberOn(run, 24), "47");
    EXPECT_EQ(numberOn(run, 1), "24");
    EXPECT_FALSE(mirntest::fileExists(box.handoffPath()));

    // Once consumed, the next start begins at the top again.
    run = box.run("");
    EXPECT_EQ(numberOn(run, 1), "1");
}

TEST(CheckerHandoff, StoredLineIsClampedOrIgnored) {
    struct Case {
        const char* content;
        const char* top;
        const char* bottom;
        bool deleted;
    } cases[] = {
        {"120\r\n", "57", "80", true},     // beyond the file: its last line at the bottom
        {"  50\r\n", "27", "50", true},
        {"0\r\n", "1", "23", true},
        {"-7\r\n", "1", "23", true},
        {"2\r\n", "1", "23", true},        // near the top: the top of the file comes first
        {"abc\r\n", "1", "23", false},     // no number: left in place
        {"", "1", "23", false},
    };
    for (const Case& c : cases) {
        Sandbox box;
        box.source(eightyLines());
        mirntest::writeFile(box.handoffPath(), c.content);
        const auto run = box.run("");
        EXPECT_EQ(run.result.exitCode, 99) << c.content;
        EXPECT_EQ(numberOn(run, 1), c.top) << c.content;
        EXPECT_EQ(numberOn(run, 24), c.bottom) << c.content;
        EXPECT_EQ(mirntest::fileExists(box.handoffPath()), !c.deleted) << c.content;
    }
}

TEST(CheckerHandoff, TheLineAfterAWrappedLineIsNeverAContinuationRow) {
    // Line 40 wraps into two rows; a jump to line 41 lands on its own row, and the hand-off
    // gives the source line number, not the row index.
    Sandbox box;
    std::string text = numberedLines(39);
    text += "(setq long \"" + std::string(70, 'w') + "\")\r\n";
    for (int i = 41; i <= 60; ++i) text += "(setq v" + std::to_string(i) + " 0)\r\n";
    box.source(text);
    auto run = box.run("G 4 1 Enter");
    EXPECT_EQ(run.result.exitCode, 99);
    EXPECT_EQ(numberOn(run, 22), "40");
    EXPECT_EQ(numberOn(run, 23), "+");
    EXPECT_EQ(numberOn(run, 24), "41");
    run = box.run("G 4 1 Enter Up F8");
    EXPECT_EQ(run.result.exitCode, 254);
    EXPECT_EQ(mirntest::readFile(box.handoffPath()), "40\r\n");   // the continuation's line
}

}  // namespace
