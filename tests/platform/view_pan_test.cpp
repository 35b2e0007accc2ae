// The panning rule of a terminal smaller than the screen buffer: which rows (columns) are
// shown, given the terminal's size, the buffer's, the cursor, the row written and the view so
// far.
#include <gtest/gtest.h>

#include <string>

#include "platform/linedraw.h"
#include "platform/viewpan.h"

namespace {

struct RowCase {
    const char* what;
    plat::RowFocus in;   // terminal rows, buffer rows, cursor row, written row, last row used, top
    int top;
};

const RowCase kRowCases[] = {
    {"the terminal holds the screen", {25, 25, 25, 0, true, 1}, 1},
    {"a taller terminal", {30, 25, 3, 25, true, 1}, 1},
    {"line mode on a terminal of its size", {50, 50, 50, 0, true, 1}, 1},
    {"no rows at all", {0, 25, 5, 0, true, 3}, 1},
    {"a prompt on the last row, cursor hidden", {24, 25, 0, 0, true, 1}, 2},
    {"a prompt on the last row, cursor on it", {24, 25, 25, 25, true, 1}, 2},
    {"a prompt on the last row, a clock on the first", {24, 25, 0, 1, true, 2}, 2},
    {"the cursor on the first row wins over the prompt", {24, 25, 1, 25, true, 2}, 1},
    {"nothing to show: the view stays at the top", {24, 25, 0, 0, false, 1}, 1},
    {"nothing to show: the view stays panned", {24, 25, 0, 0, false, 2}, 2},
    {"the last row written, cursor hidden", {24, 25, 0, 25, false, 1}, 2},
    {"the cursor shown, the last row blank", {24, 25, 12, 0, false, 2}, 2},
    {"a small terminal: the prompt and the cursor above it", {10, 25, 5, 0, true, 1}, 5},
    {"a small terminal: cursor and prompt together", {10, 25, 20, 0, true, 1}, 16},
    {"a small terminal: written downwards, minimal pan", {10, 25, 0, 12, false, 1}, 3},
    {"a small terminal: written above the view", {10, 25, 0, 2, false, 10}, 2},
    {"a cursor outside the buffer is no focus", {10, 25, 30, 0, true, 1}, 16},
    {"line mode on a terminal shrunk below it", {40, 43, 0, 0, true, 1}, 4},
    {"line mode, the cursor at its top", {40, 43, 2, 0, true, 1}, 2},
};

class ViewTop : public testing::TestWithParam<RowCase> {};

TEST_P(ViewTop, ShowsWhatMustBeSeen) {
    const RowCase& c = GetParam();
    EXPECT_EQ(plat::viewTop(c.in), c.top) << c.what;
    // Whatever the rule picks, the rows shown lie inside the buffer.
    const int shown = std::min(c.in.terminalRows, c.in.bufferRows);
    EXPECT_GE(c.top, 1);
    EXPECT_LE(c.top + std::max(shown, 1) - 1, c.in.bufferRows);
}

INSTANTIATE_TEST_SUITE_P(Rows, ViewTop, testing::ValuesIn(kRowCases));

struct ColumnCase {
    int view, buffer, focus, previous, start;
};

TEST(PanStart, ColumnsFollowTheCursorOnly) {
    const ColumnCase cases[] = {
        {80, 80, 80, 1, 1},    // fits
        {40, 80, 60, 1, 21},   // the cursor to the right: the view's last column
        {40, 80, 10, 21, 10},  // back to the left: its first column
        {40, 80, 30, 21, 21},  // inside the view: no move
        {40, 80, 0, 21, 21},   // no cursor: the view stays
        {40, 80, 0, 60, 41},   // a view left past the end (the terminal grew) comes back
    };
    for (const ColumnCase& c : cases) {
        plat::PanAxis a;
        a.view = c.view;
        a.buffer = c.buffer;
        a.focus = c.focus;
        a.previousStart = c.previous;
        EXPECT_EQ(plat::panStart(a), c.start)
            << c.view << " of " << c.buffer << ", cursor " << c.focus << ", was " << c.previous;
    }
}

// On a terminal that is not UTF-8 every frame character has a line of the terminal's own, and
// the shades one of its board characters.
TEST(LineDraw, EveryBoxCharacterHasALine) {
    for (int c = 179; c <= 218; ++c)
        EXPECT_NE(plat::lineDrawLetter(static_cast<uint8_t>(c)), 0) << c;
    const std::pair<int, char> cases[] = {{176, 'a'}, {177, 'a'}, {178, 'a'}, {219, '0'},
                                          {196, 'q'}, {205, 'q'}, {179, 'x'}, {186, 'x'},
                                          {213, 'l'}, {184, 'k'}, {212, 'm'}, {190, 'j'},
                                          {'A', 0},   {220, 0},   {32, 0}};
    for (auto [code, letter] : cases)
        EXPECT_EQ(plat::lineDrawLetter(static_cast<uint8_t>(code)), letter) << code;
}

}  // namespace
