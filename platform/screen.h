// The text screen: a plain cell buffer (CP437 character + PC attribute byte) that every
// program draws into and that a display (terminal or headless) shows.
// Rows and columns are counted from 1, as on the PC text screen. Writes are clipped at the
// screen edges; nothing outside the buffer is ever touched.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// A cell holds a CP437 character, so every program compares and draws CP437 as on the PC. A
// character of source text that CP437 lacks is carried in `wide` (its Unicode code point) with
// '?' in `ch` as what CP437 can say of it; the terminal and the dumps show `wide`.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    char32_t wide = 0;   // 0: ch is the character
    bool operator==(const Cell&) const = default;
};
// The cell of a Unicode character: its CP437 byte when CP437 has it (and it is no control
// character), otherwise '?' with the code point.
Cell textCell(char32_t u, uint8_t attr);
// The character a cell shows.
char32_t cellUnicode(const Cell& cell);

// Cursor shape by scan lines, as the BIOS sets it (a colour card has 8 lines, 0..7).
struct CursorShape {
    uint8_t start = 6;
    uint8_t end = 7;
    bool hidden = false;
    bool operator==(const CursorShape&) const = default;
};
inline constexpr CursorShape kCursorNormal{6, 7, false};   // underline
inline constexpr CursorShape kCursorHalfBlock{4, 7, false};
inline constexpr CursorShape kCursorBlock{0, 7, false};
inline constexpr CursorShape kCursorHidden{6, 7, true};

// A flex table: attribute 0 is the base; codes 1..3 in the text switch to entry n and the next
// occurrence of the same code switches back to the attribute in force before it.
using FlexTable = std::array<uint8_t, 4>;

// Frame characters (CP437): double horizontal, single vertical.
inline constexpr uint8_t kFrameTopLeft = 213, kFrameTopRight = 184, kFrameBottomLeft = 212,
                         kFrameBottomRight = 190, kFrameHorizontal = 205, kFrameVertical = 179;

class Screen {
public:
    explicit Screen(int rows = 25, int cols = 80);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Changes the row count (25, 43 or 50); keeps the top-left content, blanks new rows.
    void setRows(int rows);

    Cell& at(int row, int col);              // row/col must be inside; asserts otherwise
    const Cell& at(int row, int col) const;
    bool inside(int row, int col) const;

    // Text is CP437 bytes. Returns the column after the last cell written (even if clipped).
    int writeText(int row, int col, std::string_view text, uint8_t attr);
    // Writes characters, keeping the attributes already on screen.
    int writeKeepAttr(int row, int col, std::string_view text);
    // Flex text: control codes 1, 2, 3 switch attributes (see FlexTable) and take no column.
    int writeFlex(int row, int col, std::string_view text, const FlexTable& flex);
    void setAttr(int row, int col, int count, uint8_t attr);   // runs on into the next rows
    void fill(int row1, int col1, int row2, int col2, uint8_t ch, uint8_t attr);
    void fillAttr(int row1, int col1, int row2, int col2, uint8_t attr);
    // Framed window: frame from (col1,row1) to (col2,row2) in frameAttr; the title, padded by
    // one blank each side, centred in the top line in titleAttr (cut to the inner width).
    // The inside is not cleared.
    void frame(int col1, int row1, int col2, int row2, uint8_t frameAttr,
               std::string_view title = {}, uint8_t titleAttr = 0);
    void clear(uint8_t attr = 0x07);

    struct Region {
        int row1 = 1, col1 = 1, row2 = 0, col2 = 0;
        std::vector<Cell> cells;
    };
    Region save(int row1, int col1, int row2, int col2) const;
    void restore(const Region& region);
    // Moves the rows of a rectangle up (or down) by n, blanking the rows left free in attr.
    void scrollUp(int row1, int col1, int row2, int col2, int n, uint8_t attr);
    void scrollDown(int row1, int col1, int row2, int col2, int n, uint8_t attr);

    // Hardware cursor.
    void setCursor(int row, int col);
    int cursorRow() const { return curRow_; }
    int cursorCol() const { return curCol_; }
    void setCursorShape(CursorShape shape) { shape_ = shape; }
    CursorShape cursorShape() const { return shape_; }

    // The console stream (what DOS gives a program writing to CON): text at the cursor in the
    // current text attribute, CR, LF (new line), BS, BEL ignored, wrapping at the window's
    // right edge and scrolling inside the current window.
    void setWindow(int row1, int col1, int row2, int col2);
    void resetWindow();   // the whole screen
    void setTextAttr(uint8_t attr) { textAttr_ = attr; }
    uint8_t textAttr() const { return textAttr_; }
    void conWrite(std::string_view text);
    void conNewLine();
    void conClear();   // clears the window in the text attribute, cursor to its top-left
    int windowRow1() const { return winRow1_; }
    int windowCol1() const { return winCol1_; }
    int windowRow2() const { return winRow2_; }
    int windowCol2() const { return winCol2_; }

    // Text and attribute planes, for dumps and golden screens.
    std::string rowText(int row) const;   // CP437 bytes of one row
    std::string rowAttrHex(int row) const;   // two upper-case hex digits a cell

    // Incremented on every change, so a display can tell whether it must redraw.
    uint64_t version() const { return version_; }

private:
    // The columns [first, end) of a run of length cells from (row, col) that lie on the
    // screen; {0, 0} when none does.
    std::pair<long, long> clipRun(int row, int col, size_t length) const;
    Cell* rowCells(int row);   // the row's first cell; null outside the screen
    int rows_, cols_;
    std::vector<Cell> cells_;
    int curRow_ = 1, curCol_ = 1;
    CursorShape shape_ = kCursorNormal;
    int winRow1_ = 1, winCol1_ = 1, winRow2_, winCol2_;
    uint8_t textAttr_ = 0x07;
    // The console stream wraps lazily: a character written into the window's last column
    // leaves the cursor there, and the next character starts the new line. So a line exactly
    // as wide as the window followed by CR LF takes one row, not two.
    bool wrapPending_ = false;
    uint64_t version_ = 0;
    void touch() { ++version_; }
};

// The screen as the headless display dumps it: each row as UTF-8 text, an empty line, then
// each row's attributes as two hex digits a cell; every line ends with a line feed.
std::string dumpScreen(const Screen& screen);

}  // namespace plat
