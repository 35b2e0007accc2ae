// The screen buffer: drawing operations, golden screens (text and attribute planes), the
// console stream, and CP437 to UTF-8.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "tests/support/harness.h"

namespace {

using plat::Screen;

TEST(ScreenBuffer, FlexFramesAndShadowGolden) {
    Screen s;
    s.clear(0x17);
    plat::FlexTable flex{0x70, 0x71, 0x74, 0x78};
    // Menu-bar-like flex text: nested switches, codes take no column.
    s.writeFlex(1, 1, " \x02" "F1\x02\xFA\x02H\x02" "elp \x03\x02" "F2\x02\xFAOpt\x03 end", flex);
    // Window with title, inner blanking and a one-cell shadow.
    s.frame(10, 4, 50, 10, 0x78, "Title", 0x74);
    s.fill(5, 11, 9, 49, ' ', 0x70);
    s.fillAttr(5, 51, 11, 51, 0x08);
    s.fillAttr(11, 11, 11, 51, 0x08);
    s.writeText(6, 12, "Inside \xFE\x10\x11\x18\x19", 0x70);
    s.writeKeepAttr(7, 12, "kept attributes");
    // A title wider than the frame is cut to the inner width.
    s.frame(60, 4, 68, 7, 0x4F, "A very long title", 0x1E);
    // A run of attributes that goes on into the next row.
    s.setAttr(14, 75, 10, 0x4E);
    // Writes past the edges are clipped.
    s.writeText(20, 76, "clipped text", 0x0A);
    s.writeText(0, 1, "never", 0x0A);
    s.writeText(26, 1, "never", 0x0A);
    EXPECT_EQ(mirntest::compareGolden("platform/golden/flex_frames.dump", plat::dumpScreen(s)), "");
}

// A run is cut at both edges; what is written returns the column after the whole text.
TEST(ScreenBuffer, TextRunsAreCutAtBothEdges) {
    struct Case {
        int row, col;
        const char* text;
        const char* row3;   // columns 1 to 6 and 77 to 80 of row 3 afterwards
        int returned;
    };
    const std::string longText(90, 'q');
    const Case cases[] = {
        {3, -2, "abcdef", "def...|....", 4},
        {3, 1, "ab", "ab....|....", 3},
        {3, 78, "wxyz", "......|.wxy", 82},
        {3, -10, "short", "......|....", -5},
        {3, 81, "past", "......|....", 85},
        {3, -1, longText.c_str(), "qqqqqq|qqqq", 89},
        {0, 1, "above", "......|....", 6},
    };
    for (const Case& c : cases) {
        for (bool keep : {false, true}) {
            Screen s;
            s.fill(3, 1, 3, 80, '.', 0x07);
            const int got = keep ? s.writeKeepAttr(c.row, c.col, c.text)
                                 : s.writeText(c.row, c.col, c.text, 0x1E);
            std::string seen;
            for (int col = 1; col <= 6; ++col) seen += static_cast<char>(s.at(3, col).ch);
            seen += '|';
            for (int col = 77; col <= 80; ++col) seen += static_cast<char>(s.at(3, col).ch);
            EXPECT_EQ(seen, c.row3) << c.col << " " << c.text;
            EXPECT_EQ(got, c.returned) << c.col << " " << c.text;
            for (int col = 1; col <= 80; ++col) {
                const bool written = s.at(3, col).ch != '.';
                EXPECT_EQ(s.at(3, col).attr, written && !keep ? 0x1E : 0x07) << col;
            }
        }
    }
}

TEST(ScreenBuffer, ScrollingGolden) {
    Screen s;
    for (int r = 1; r <= 25; ++r)
        s.writeText(r, 1, "Row " + std::to_string(r) + " ........................................",
                    static_cast<uint8_t>(r));
    s.scrollUp(3, 5, 8, 20, 2, 0x1F);      // part of rows 3..8 moves up two
    s.scrollDown(12, 1, 16, 80, 1, 0x2F);  // rows 12..16 move down one
    s.scrollUp(20, 1, 22, 80, 9, 0x3F);    // more than the height blanks the rectangle
    s.scrollDown(23, 1, 23, 80, 0, 0x4F);  // nothing moves
    EXPECT_EQ(mirntest::compareGolden("platform/golden/scrolling.dump", plat::dumpScreen(s)), "");
}

TEST(ScreenBuffer, SaveRestoreRoundTrip) {
    Screen s;
    s.writeText(5, 5, "keep me", 0x1E);
    Screen::Region r = s.save(4, 3, 6, 20);
    s.fill(1, 1, 25, 80, '#', 0x40);
    s.restore(r);
    EXPECT_EQ(s.rowText(5).substr(4, 7), "keep me");
    EXPECT_EQ(s.at(5, 5).attr, 0x1E);
    EXPECT_EQ(s.at(5, 2).ch, '#');
    EXPECT_EQ(s.at(7, 5).ch, '#');
    // A region saved partly outside the screen keeps only the inside.
    Screen::Region edge = s.save(24, 75, 30, 90);
    EXPECT_EQ(edge.row2, 25);
    EXPECT_EQ(edge.col2, 80);
    EXPECT_EQ(edge.cells.size(), 12u);
}

TEST(ScreenBuffer, SetRowsKeepsTopLeft) {
    Screen s;
    s.writeText(25, 1, "bottom", 0x07);
    s.writeText(1, 1, "top", 0x07);
    s.setRows(50);
    EXPECT_EQ(s.rows(), 50);
    EXPECT_EQ(s.rowText(25).substr(0, 6), "bottom");
    EXPECT_EQ(s.rowText(50), std::string(80, ' '));
    s.setRows(25);
    EXPECT_EQ(s.rowText(1).substr(0, 3), "top");
    EXPECT_EQ(s.windowRow2(), 25);
}

TEST(ScreenBuffer, ConsoleStream) {
    Screen s(25, 80);
    s.setWindow(2, 3, 4, 12);   // 3 rows of 10 columns
    s.setTextAttr(0x1F);
    s.conClear();
    s.conWrite("0123456789\r\n");   // exactly the width: one row, no empty row after it
    s.conWrite("abc\bX\x07\r\nline three");
    EXPECT_EQ(s.rowText(2).substr(2, 10), "0123456789");
    EXPECT_EQ(s.rowText(3).substr(2, 10), "abX       ");
    EXPECT_EQ(s.rowText(4).substr(2, 10), "line three");
    EXPECT_EQ(s.at(2, 3).attr, 0x1F);
    // The next character wraps, which scrolls inside the window only.
    s.conWrite("!");
    EXPECT_EQ(s.rowText(2).substr(2, 10), "abX       ");
    EXPECT_EQ(s.rowText(4).substr(2, 10), "!         ");
    EXPECT_EQ(s.at(1, 3).ch, ' ');
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_EQ(s.cursorCol(), 4);
    s.conNewLine();
    EXPECT_EQ(s.rowText(3).substr(2, 10), "!         ");
}

TEST(Cp437, ToUtf8) {
    struct Case {
        uint8_t code;
        const char* utf8;
        char ascii;
    };
    const Case cases[] = {
        {0, " ", ' '},         {1, "\u263A", 'o'},  {13, "\u266A", 'd'},  {24, "\u2191", '^'},
        {'A', "A", 'A'},       {127, "\u2302", '^'}, {130, "\u00E9", 'e'}, {176, "\u2591", '#'},
        {179, "\u2502", '|'},  {184, "\u2555", '+'}, {186, "\u2551", '|'}, {196, "\u2500", '-'},
        {205, "\u2550", '='},  {213, "\u2552", '+'}, {219, "\u2588", '#'}, {224, "\u03B1", 'a'},
        {250, "\u00B7", '.'},  {254, "\u25A0", '#'}, {255, "\u00A0", ' '},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::cp437ToUtf8(c.code), c.utf8) << int(c.code);
        EXPECT_EQ(plat::cp437ToAscii(c.code), c.ascii) << int(c.code);
    }
    EXPECT_EQ(plat::cp437ToUtf8(std::string_view("\xD5\xCD\xB8")), "\u2552\u2550\u2555");
    // Every code maps back, except 0 and the blank, which share a glyph.
    for (int c = 1; c < 256; ++c)
        if (c != 32) {
            EXPECT_EQ(plat::unicodeToCp437(plat::cp437ToUnicode(static_cast<uint8_t>(c))), c);
        }
    EXPECT_EQ(plat::unicodeToCp437(U'\u4E2D'), 0);
}

// Characters CP437 lacks ride in the cell beside the '?' that CP437 code sees; every write of
// a CP437 character replaces them, and the dump shows what the cell holds.
TEST(ScreenCells, CharactersOutsideCp437) {
    EXPECT_EQ(plat::textCell(U'\u00E9', 0x07), (plat::Cell{0x82, 0x07}));
    EXPECT_EQ(plat::textCell(U'\u2500', 0x07), (plat::Cell{0xC4, 0x07}));
    EXPECT_EQ(plat::textCell(U'\u20AC', 0x1E), (plat::Cell{'?', 0x1E, U'\u20AC'}));
    EXPECT_EQ(plat::textCell(U'\u263A', 0x07), (plat::Cell{'?', 0x07, U'\u263A'}));   // no ^A
    EXPECT_EQ(plat::cellUnicode(plat::textCell(U'\u20AC', 0x07)), U'\u20AC');

    Screen s(2, 4);
    s.at(1, 1) = plat::textCell(U'\u20AC', 0x07);
    s.at(1, 2) = plat::textCell(U'\u201C', 0x07);
    s.at(1, 3) = plat::textCell(U'\u00E9', 0x07);
    EXPECT_EQ(s.rowText(1), std::string("??\x82 "));
    EXPECT_EQ(plat::dumpScreen(s).substr(0, 10), "\xE2\x82\xAC\xE2\x80\x9C\xC3\xA9 \n");
    s.writeKeepAttr(1, 1, "a");
    s.writeText(1, 2, "b", 0x07);
    s.fill(1, 3, 1, 3, 'c', 0x07);
    EXPECT_EQ(plat::dumpScreen(s).substr(0, 5), "abc \n");
}

}  // namespace
