// Screen buffer: every operation clips at the screen edges, so a caller's arithmetic can never
// reach outside the cells.
#include "platform/screen.h"

#include <algorithm>
#include <cassert>

#include "platform/cp437.h"
#include "platform/textcode.h"

namespace plat {

// Sizes below 1 become 1, so cells_ is never empty. The window's far corner starts at the full
// screen size.
Screen::Screen(int rows, int cols)
    : rows_(std::max(rows, 1)), cols_(std::max(cols, 1)),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_)),
      winRow2_(rows_), winCol2_(cols_) {}

void Screen::setRows(int rows) {
    rows = std::max(rows, 1);
    if (rows == rows_) return;
    // With cols_ unchanged and the layout row-major, resizing at the end of the vector keeps rows
    // 1..min(old, new) in place.
    cells_.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols_));
    // Rows kept keep their content (the layout is row-major); rows added are blank.
    rows_ = rows;
    // The old window or cursor may lie below the new last row, so the window is set back to the
    // full screen and the cursor is clamped.
    resetWindow();
    curRow_ = std::clamp(curRow_, 1, rows_);
    touch();
}

bool Screen::inside(int row, int col) const {
    return row >= 1 && row <= rows_ && col >= 1 && col <= cols_;
}

// The assert only works in debug builds, so callers check inside() first. This non-const form
// marks the screen touched even when a caller only reads through it.
Cell& Screen::at(int row, int col) {
    assert(inside(row, col));
    touch();
    return cells_[static_cast<size_t>(row - 1) * static_cast<size_t>(cols_) +
                  static_cast<size_t>(col - 1)];
}

const Cell& Screen::at(int row, int col) const {
    assert(inside(row, col));
    return cells_[static_cast<size_t>(row - 1) * static_cast<size_t>(cols_) +
                  static_cast<size_t>(col - 1)];
}

int Screen::writeText(int row, int col, std::string_view text, uint8_t attr) {
    // Clipped once for the whole run of cells: progress counters are written thousands of
    // times a run.
    const auto [from, to] = clipRun(row, col, text.size());
    // This is null for a bad row, but clipRun then gives {0, 0} and the loop does not run.
    Cell* cells = rowCells(row);
    for (long c = from; c < to; ++c)
        cells[c - 1] = Cell{static_cast<uint8_t>(text[static_cast<size_t>(c - col)]), attr};
    touch();
    // The column just past the whole text is returned even when it was clipped, so a following
    // write can go on from there.
    return static_cast<int>(col + static_cast<long>(text.size()));
}

int Screen::writeKeepAttr(int row, int col, std::string_view text) {
    const auto [from, to] = clipRun(row, col, text.size());
    Cell* cells = rowCells(row);
    // Only the character changes; each cell keeps its own attribute.
    for (long c = from; c < to; ++c)
        cells[c - 1] = Cell{static_cast<uint8_t>(text[static_cast<size_t>(c - col)]),
                            cells[c - 1].attr};
    touch();
    return static_cast<int>(col + static_cast<long>(text.size()));
}

std::pair<long, long> Screen::clipRun(int row, int col, size_t length) const {
    if (row < 1 || row > rows_) return {0, 0};
    const long from = std::max<long>(col, 1);
    const long to = std::min<long>(static_cast<long>(col) + static_cast<long>(length),
                                   static_cast<long>(cols_) + 1);
    return from < to ? std::pair<long, long>{from, to} : std::pair<long, long>{0, 0};
}

Cell* Screen::rowCells(int row) {
    if (row < 1 || row > rows_) return nullptr;
    return &cells_[static_cast<size_t>(row - 1) * static_cast<size_t>(cols_)];
}

// Bytes 1..3 switch attributes and take no column. The first one saves the current attribute and
// takes flex[ch]; the same byte again restores what it saved. "A\1B\1C" with flex[0] = 07 and
// flex[1] = 0F colours A and C with 07 and B with 0F.
int Screen::writeFlex(int row, int col, std::string_view text, const FlexTable& flex) {
    uint8_t attr = flex[0];
    bool active[4] = {false, false, false, false};
    uint8_t before[4] = {0, 0, 0, 0};
    for (unsigned char ch : text) {
        if (ch >= 1 && ch <= 3) {
            if (active[ch]) {
                attr = before[ch];
                active[ch] = false;
            } else {
                before[ch] = attr;
                attr = flex[ch];
                active[ch] = true;
            }
            continue;
        }
        if (inside(row, col)) at(row, col) = Cell{ch, attr};
        ++col;
    }
    touch();
    // This is the column after the last visible character, clipped characters counted.
    return col;
}

void Screen::setAttr(int row, int col, int count, uint8_t attr) {
    // Cells are consecutive in reading order, as in PC screen memory.
    long long pos = (static_cast<long long>(row) - 1) * cols_ + (col - 1);
    long long end = pos + std::max(count, 0);
    pos = std::max(pos, 0LL);
    end = std::min(end, static_cast<long long>(rows_) * cols_);
    for (; pos < end; ++pos) cells_[static_cast<size_t>(pos)].attr = attr;
    touch();
}

namespace {
struct Rect {
    int r1, c1, r2, c2;
    bool empty() const { return r1 > r2 || c1 > c2; }
};
// Corners are not swapped: reversed or fully outside corners give an empty rect, and the loops
// then do nothing.
Rect clipRect(int row1, int col1, int row2, int col2, int rows, int cols) {
    return Rect{std::max(row1, 1), std::max(col1, 1), std::min(row2, rows), std::min(col2, cols)};
}
}  // namespace

void Screen::fill(int row1, int col1, int row2, int col2, uint8_t ch, uint8_t attr) {
    Rect r = clipRect(row1, col1, row2, col2, rows_, cols_);
    for (int y = r.r1; y <= r.r2; ++y)
        for (int x = r.c1; x <= r.c2; ++x) at(y, x) = Cell{ch, attr};
    touch();
}

void Screen::fillAttr(int row1, int col1, int row2, int col2, uint8_t attr) {
    Rect r = clipRect(row1, col1, row2, col2, rows_, cols_);
    for (int y = r.r1; y <= r.r2; ++y)
        for (int x = r.c1; x <= r.c2; ++x) at(y, x).attr = attr;
    touch();
}

void Screen::frame(int col1, int row1, int col2, int row2, uint8_t frameAttr,
                   std::string_view title, uint8_t titleAttr) {
    // This one takes columns before rows. It needs at least two of each, since the corners must be
    // distinct.
    if (col2 <= col1 || row2 <= row1) return;   // no room for a frame
    auto put = [&](int row, int col, uint8_t ch) {
        if (inside(row, col)) at(row, col) = Cell{ch, frameAttr};
    };
    put(row1, col1, kFrameTopLeft);
    put(row1, col2, kFrameTopRight);
    put(row2, col1, kFrameBottomLeft);
    put(row2, col2, kFrameBottomRight);
    for (int x = col1 + 1; x < col2; ++x) {
        put(row1, x, kFrameHorizontal);
        put(row2, x, kFrameHorizontal);
    }
    for (int y = row1 + 1; y < row2; ++y) {
        put(y, col1, kFrameVertical);
        put(y, col2, kFrameVertical);
    }
    if (!title.empty()) {
        // The title is centred in the frame's inner width and cut to fit it. With col1 1, col2 20
        // and "MAIN", inner is 18 and " MAIN " is 6 wide, so it starts at 2 + 12 / 2 = 8.
        int inner = col2 - col1 - 1;
        std::string padded = " " + std::string(title) + " ";
        if (static_cast<int>(padded.size()) > inner) padded.resize(static_cast<size_t>(inner));
        int start = col1 + 1 + (inner - static_cast<int>(padded.size())) / 2;
        writeText(row1, start, padded, titleAttr);
    }
    touch();
}

void Screen::clear(uint8_t attr) {
    std::fill(cells_.begin(), cells_.end(), Cell{' ', attr});
    touch();
}

Screen::Region Screen::save(int row1, int col1, int row2, int col2) const {
    Region region;
    Rect r = clipRect(row1, col1, row2, col2, rows_, cols_);
    // A rect wholly off screen returns a Region with no cells.
    if (r.empty()) return region;
    region.row1 = r.r1;
    region.col1 = r.c1;
    region.row2 = r.r2;
    region.col2 = r.c2;
    region.cells.reserve(static_cast<size_t>(r.r2 - r.r1 + 1) * static_cast<size_t>(r.c2 - r.c1 + 1));
    for (int y = r.r1; y <= r.r2; ++y)
        for (int x = r.c1; x <= r.c2; ++x) region.cells.push_back(at(y, x));
    return region;
}

void Screen::restore(const Region& region) {
    if (region.row2 < region.row1 || region.col2 < region.col1) return;
    int width = region.col2 - region.col1 + 1;
    size_t need = static_cast<size_t>(region.row2 - region.row1 + 1) * static_cast<size_t>(width);
    if (region.cells.size() < need) return;   // not a region that save() made
    for (int y = region.row1; y <= region.row2; ++y)
        for (int x = region.col1; x <= region.col2; ++x)
            if (inside(y, x))
                at(y, x) = region.cells[static_cast<size_t>(y - region.row1) * static_cast<size_t>(width) +
                                        static_cast<size_t>(x - region.col1)];
    touch();
}

void Screen::scrollUp(int row1, int col1, int row2, int col2, int n, uint8_t attr) {
    Rect r = clipRect(row1, col1, row2, col2, rows_, cols_);
    if (r.empty() || n <= 0) return;
    int height = r.r2 - r.r1 + 1;
    // n is capped at the height, so scrolling by the height or more blanks the whole area. Rows
    // are copied top-down so that each source row is read before it is overwritten; scrollDown
    // copies bottom-up for the same reason.
    n = std::min(n, height);
    for (int y = r.r1; y <= r.r2 - n; ++y)
        for (int x = r.c1; x <= r.c2; ++x) at(y, x) = at(y + n, x);
    // This blanks the n bottom rows that the copy left behind.
    fill(r.r2 - n + 1, r.c1, r.r2, r.c2, ' ', attr);
}

void Screen::scrollDown(int row1, int col1, int row2, int col2, int n, uint8_t attr) {
    Rect r = clipRect(row1, col1, row2, col2, rows_, cols_);
    if (r.empty() || n <= 0) return;
    int height = r.r2 - r.r1 + 1;
    n = std::min(n, height);
    for (int y = r.r2; y >= r.r1 + n; --y)
        for (int x = r.c1; x <= r.c2; ++x) at(y, x) = at(y - n, x);
    fill(r.r1, r.c1, r.r1 + n - 1, r.c2, ' ', attr);
}

void Screen::setCursor(int row, int col) {
    curRow_ = row;
    curCol_ = col;
    // The cursor is not clamped here; conWrite pulls it into the window before it writes.
    wrapPending_ = false;
    touch();
}

void Screen::setWindow(int row1, int col1, int row2, int col2) {
    Rect r = clipRect(row1, col1, row2, col2, rows_, cols_);
    if (r.empty()) return;   // an impossible window leaves the current one
    winRow1_ = r.r1;
    winCol1_ = r.c1;
    winRow2_ = r.r2;
    winCol2_ = r.c2;
    // Setting a window homes the cursor to its top left cell.
    curRow_ = winRow1_;
    curCol_ = winCol1_;
    wrapPending_ = false;
    touch();
}

void Screen::resetWindow() {
    winRow1_ = 1;
    winCol1_ = 1;
    winRow2_ = rows_;
    winCol2_ = cols_;
    curRow_ = std::clamp(curRow_, 1, rows_);
    curCol_ = std::clamp(curCol_, 1, cols_);
    wrapPending_ = false;
}

void Screen::conNewLine() {
    wrapPending_ = false;
    curCol_ = winCol1_;
    // On the window's last row the window scrolls up one line instead, and the new line is blanked
    // with textAttr_.
    if (curRow_ < winRow2_) {
        ++curRow_;
    } else {
        curRow_ = winRow2_;
        scrollUp(winRow1_, winCol1_, winRow2_, winCol2_, 1, textAttr_);
    }
    touch();
}

void Screen::conWrite(std::string_view text) {
    // A cursor placed outside the window writes at the nearest window cell.
    curRow_ = std::clamp(curRow_, winRow1_, winRow2_);
    curCol_ = std::clamp(curCol_, winCol1_, winCol2_);
    for (unsigned char ch : text) {
        switch (ch) {
        case '\r':
            curCol_ = winCol1_;
            wrapPending_ = false;
            break;
        case '\n':
            conNewLine();
            break;
        case '\b':
            wrapPending_ = false;
            // Backspace only moves the cursor left, stopping at the window edge; it erases
            // nothing.
            if (curCol_ > winCol1_) --curCol_;
            break;
        // The bell byte is swallowed and takes no cell.
        case 7:
            break;
        default:
            // Wrapping is deferred. Writing into the last column only sets wrapPending_, and the
            // line break happens when the next printable character comes. A full line followed by
            // '\n' therefore gives one line break, not two.
            if (wrapPending_) conNewLine();
            at(curRow_, curCol_) = Cell{ch, textAttr_};
            if (curCol_ < winCol2_) ++curCol_;
            else wrapPending_ = true;
        }
    }
    touch();
}

void Screen::conClear() {
    fill(winRow1_, winCol1_, winRow2_, winCol2_, ' ', textAttr_);
    curRow_ = winRow1_;
    curCol_ = winCol1_;
    wrapPending_ = false;
}

std::string Screen::rowText(int row) const {
    std::string out;
    if (row < 1 || row > rows_) return out;
    out.reserve(static_cast<size_t>(cols_));
    // These are the raw CP437 bytes. A cell that holds a wide code point shows its '?' here.
    for (int c = 1; c <= cols_; ++c) out.push_back(static_cast<char>(at(row, c).ch));
    return out;
}

std::string Screen::rowAttrHex(int row) const {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (row < 1 || row > rows_) return out;
    out.reserve(static_cast<size_t>(cols_) * 2);
    for (int c = 1; c <= cols_; ++c) {
        uint8_t a = at(row, c).attr;
        // Each cell gives two hex digits, high nibble first, so attribute 1F gives "1F".
        out.push_back(digits[a >> 4]);
        out.push_back(digits[a & 15]);
    }
    return out;
}

// ASCII is stored directly. A result below 0x80 from unicodeToCp437 is taken as no CP437 form: the
// cell then shows '?' and keeps the code point in its third field.
Cell textCell(char32_t u, uint8_t attr) {
    if (u < 0x80) return Cell{static_cast<uint8_t>(u), attr};
    const uint8_t c = unicodeToCp437(u);
    if (c >= 0x80) return Cell{c, attr};
    return Cell{'?', attr, u};
}

char32_t cellUnicode(const Cell& cell) {
    // A kept code point wins over the CP437 byte, so text stored with textCell comes back
    // unchanged.
    return cell.wide != 0 ? cell.wide : cp437ToUnicode(cell.ch);
}

// The output is every row as UTF-8 text, then an empty line, then every row's attributes in hex.
std::string dumpScreen(const Screen& screen) {
    std::string out;
    for (int r = 1; r <= screen.rows(); ++r) {
        for (int c = 1; c <= screen.cols(); ++c) appendUtf8(out, cellUnicode(screen.at(r, c)));
        out += '\n';
    }
    out += '\n';
    for (int r = 1; r <= screen.rows(); ++r) {
        out += screen.rowAttrHex(r);
        out += '\n';
    }
    return out;
}

}  // namespace plat
