/*
 * Draws the browse screen from a RowTable and runs its key loop. Browser::run asks
 * BrowseView::prepare for a clamped first row, and prepare also loads the working ScanState from
 * the row before it. drawPage or a one-row scroll then draws rows through drawRow, which advances
 * that state one character at a time to choose colours. Each draw method finishes by loading the
 * stored state after the bottom row, so the status counter shows the depth at the page's end.
 * handleKeys turns a key into a new first row and a move kind, or ends the program through leave
 * or the F8 hand-off.
 */
#include "checker/browse.h"

#include <algorithm>

#include "checker/handoff.h"
#include "checker/input.h"
#include "checker/loader.h"
#include "checker/loadscreen.h"
#include "platform/paths.h"
#include "platform/textcode.h"

namespace mirnck {

namespace {
const std::string M(1, kMarker);
// Each hint puts key names between kMarker characters, and cutFlex passes these markers through
// without counting them as columns.
const std::string kHint1 = " [" + M + "G" + M + "]oto [" + M + "A" + M + "]bort [" + M + "F8" + M +
                           "]Edit [" + M + "PgUp PgDn \x18 \x19 Home End" + M + "] ";
const std::string kHint2 = " [" + M + "G" + M + "]oto [" + M + "A" + M + "]bort [" + M + "\x18" + M +
                           "] [" + M + "\x19" + M + "] [" + M + "PgUp" + M + "] [" + M + "PgDn" +
                           M + "] [" + M + "Home" + M + "] [" + M + "End" + M + "]";
constexpr int kLegendColumn = 71;   // status texts end before the legend
// The Go-to field's digits are written from this column, to the right of the prompt text.
constexpr int kGotoColumn = 21;

// Cuts a text with markers to n visible columns.
std::string cutFlex(const std::string& text, int n) {
    std::string out;
    int visible = 0;
    // Markers are always kept, so groups stay paired even when their text is cut, and only other
    // characters count toward n. For example, x M G M y with n 2 keeps x, both markers and G, and
    // drops y.
    for (char c : text) {
        if (c == kMarker) out.push_back(c);
        else if (visible < n) {
            out.push_back(c);
            ++visible;
        }
    }
    return out;
}
}  // namespace

BrowseView::BrowseView(plat::Screen& screen, const RowTable& table, const CheckerAttrs& attrs,
                       bool monochrome)
    : screen_(screen), table_(table), attrs_(attrs), monochrome_(monochrome),
      pageRows_(screen.rows() - 1), numberWidth_(numberWidth(table.lineCount)) {}

uint32_t BrowseView::currentLine() const {
    if (currentRow_ == 0) return 1;   // nothing loaded (a file of Ctrl-Z only)
    return table_.row(currentRow_).lineNumber;
}

uint8_t BrowseView::depthAttr(const ScanState& s, long long level) const {
    // Once the state is marked unbalanced, every parenthesis takes the unbalanced attribute
    // instead of a level colour.
    return s.unbalanced ? attrs_.unbalanced : attrs_.nestingColour(level);
}

size_t BrowseView::prepare(long long firstToDraw) {
    const long long last = static_cast<long long>(table_.lastRow());
    // A first row past the end is pulled back to the last row. Anything below 2 starts at row 1
    // with an empty state, because row 1 has no row before it. This includes negative values from
    // paging up near the top.
    if (firstToDraw > last) firstToDraw = last;
    if (firstToDraw < 2) {
        work_ = ScanState{};
        return 1;
    }
    // Loading the state at the row's beginning makes a page drawn from the middle of the file
    // colour exactly as a scan from the top would.
    work_ = table_.stateBefore(static_cast<size_t>(firstToDraw));
    return static_cast<size_t>(firstToDraw);
}

void BrowseView::drawRow(size_t index, int r) {
    const DisplayRow& row = table_.row(index);
    const int cols = screen_.cols();
    // A continuation is a wrapped row of the same source line as the row above. Only a new line
    // clears the comment flag and calls forgetChars, so a comment carries across wrapped rows but
    // ends with its line.
    const bool continuation = index > 1 && table_.row(index - 1).lineNumber == row.lineNumber;
    if (!continuation) {
        work_.inComment = false;
        work_.forgetChars();
    }
    // The line number takes the colour of the innermost parenthesis open where the row begins.
    uint8_t numberAttr;
    if (work_.unbalanced) numberAttr = attrs_.unbalanced;
    else if (work_.openCount == work_.closeCount) numberAttr = attrs_.comment;
    else numberAttr = attrs_.nestingColour(work_.depth());
    // Continuation rows show a right-aligned + in place of a line number.
    const std::string number = continuation ? plat::padLeft("+", static_cast<size_t>(numberWidth_))
                                            : plat::padLeft(std::to_string(row.lineNumber),
                                                            static_cast<size_t>(numberWidth_));
    screen_.writeText(r, 1, number, numberAttr);
    // The separator sits right after the number column, so text begins at numberWidth_ + 2. With
    // the minimum width of 4, the separator is at column 5 and text starts at 6.
    const int sep = numberWidth_ + 1;
    screen_.writeText(r, sep, "\xB3", attrs_.separator);
    // An empty row is filled from after the separator to the right edge.
    if (row.textLength == 0) {
        screen_.fill(r, sep + 1, r, cols, 0xB0, attrs_.fill);
        return;
    }
    if (row.indent > 0) screen_.fill(r, sep + 1, r, sep + row.indent, 0xB0, attrs_.fill);
    int col = sep + 1 + row.indent;
    const std::string_view text = table_.text(index);
    for (size_t pos = 0; pos < text.size();) {
        // The scan sees a character's first byte: only ASCII characters mean anything to it.
        const auto first = static_cast<uint8_t>(text[pos]);
        // nextUtf8 moves pos past the whole character, so each character takes one column whatever
        // its byte length.
        const char32_t u = plat::nextUtf8(text, pos);
        uint8_t attr = attrs_.text;
        switch (scanChar(work_, first)) {
        case CharKind::Comment: attr = attrs_.comment; break;
        case CharKind::String: attr = attrs_.string; break;
        // scanChar runs before the case body reads depth(), so an opening parenthesis is coloured
        // at the depth after it is counted. A closing one is coloured one level deeper than the
        // depth after the scan.
        case CharKind::Open: attr = depthAttr(work_, work_.depth()); break;
        case CharKind::Close: attr = depthAttr(work_, work_.depth() + 1); break;
        case CharKind::Text: break;
        }
        // Characters beyond the right edge are still scanned, which keeps the state correct, but
        // they are not written.
        if (screen_.inside(r, col)) screen_.at(r, col) = plat::textCell(u, attr);
        ++col;
    }
    if (col <= cols) screen_.fill(r, col, r, cols, 0xB0, attrs_.fill);
}

void BrowseView::drawPage(size_t first) {
    const size_t last = table_.lastRow();
    int drawn = 0;
    // The last > 0 test keeps an empty table from drawing row 0. drawRow receives screen rows
    // 1..pageRows_.
    for (size_t i = first; drawn < pageRows_ && i <= last && last > 0; ++i) drawRow(i, ++drawn);
    topRow_ = first;
    // currentRow_ is the row now at the bottom of the screen, or 0 when nothing was drawn. PgDn
    // and Down continue from it.
    currentRow_ = drawn > 0 ? first + static_cast<size_t>(drawn) - 1 : 0;
    if (drawn < pageRows_) screen_.fill(drawn + 1, 1, pageRows_, screen_.cols(), 0xB0, attrs_.fill);
    // The counter shows the stored state, which is exact whatever the page starts with.
    work_ = table_.stateAfter(currentRow_);
}

void BrowseView::scrollInTop(size_t first) {
    // The page shifts down one row and the incoming row goes to screen row 1. The bottom row
    // becomes top + pageRows_ - 1, capped at the last row: with 24 page rows and first 10, the
    // bottom is row 33.
    screen_.scrollDown(1, 1, pageRows_, screen_.cols(), 1, attrs_.fill);
    drawRow(first, 1);
    topRow_ = first;
    currentRow_ = std::min(first + static_cast<size_t>(pageRows_) - 1, table_.lastRow());
    work_ = table_.stateAfter(currentRow_);
}

void BrowseView::scrollInBottom(size_t first) {
    screen_.scrollUp(1, 1, pageRows_, screen_.cols(), 1, attrs_.fill);
    drawRow(first, pageRows_);
    currentRow_ = first;
    // Drawing row first at the bottom makes the top first - pageRows_ + 1, or 1 when fewer rows
    // lie above. With 24 page rows and first 30, the top is row 7.
    topRow_ = first >= static_cast<size_t>(pageRows_) ? first - static_cast<size_t>(pageRows_) + 1 : 1;
    work_ = table_.stateAfter(currentRow_);
}

void BrowseView::drawLegend() {
    const int row = statusRow();
    if (monochrome_) {
        // In monochrome the legend area is blanked in the status attribute instead of showing
        // colours.
        screen_.fill(row, kLegendColumn, row, screen_.cols(), ' ', attrs_.status);
        return;
    }
    // Levels 1..10 place ten cells from kLegendColumn on, one full cycle of the colour tables.
    for (int level = 1; level <= 10; ++level) {
        if (screen_.inside(row, kLegendColumn + level - 1))
            screen_.at(row, kLegendColumn + level - 1) = plat::Cell{0xDE, attrs_.nestingColour(level)};
    }
}

void BrowseView::showStatus(bool secondHint) {
    const int row = statusRow();
    const std::string counter =
        plat::padRight(" Open parentheses:" + std::to_string(work_.depth()), 20);
    screen_.writeText(row, 1, counter, attrs_.status);
    // A counter wider than its 20 columns pushes the hint right; the hint never covers the legend.
    const int col = std::max(21, static_cast<int>(counter.size()) + 1);
    const std::string& hint = secondHint ? kHint2 : kHint1;
    screen_.writeFlex(row, col, cutFlex(hint, std::max(0, kLegendColumn - col)), statusFlex(attrs_));
}

long long BrowseView::firstForLine(long long line) const {
    if (table_.lastRow() == 0) return 1;
    line = std::clamp<long long>(line, 1, table_.lineCount);
    const size_t row = table_.firstRowOfLine(static_cast<uint32_t>(line));
    // Subtracting pageRows_ - 1 puts the line's first row on the bottom text row. Values below 2
    // are settled later by prepare: a line starting at row 5 with 24 page rows gives -18, which
    // becomes row 1.
    return static_cast<long long>(row) - (pageRows_ - 1);
}

Browser::Browser(plat::Terminal& terminal, const RowTable& table, const CheckerOptions& options,
                 const CheckerAttrs& attrs, bool monochrome, std::string handoffPath)
    : terminal_(terminal), table_(table), options_(options), attrs_(attrs),
      view_(terminal.screen(), table, attrs, monochrome), monochrome_(monochrome),
      handoffPath_(std::move(handoffPath)) {}

void Browser::run() {
    plat::Screen& screen = terminal_.screen();
    const int mode = terminal_.videoMode();
    // Line mode is turned on only when it is requested, the mode is 1 or 3, and the terminal
    // offers it. lineModeOn_ records the outcome so that leaving turns it off only when it was on.
    if (options_.lineMode && (mode == 1 || mode == 3) && terminal_.lineModeAvailable())
        lineModeOn_ = terminal_.setLineMode(true);
    // The page size is read after any mode change, and the last screen row is kept for the status
    // line.
    view_.setPageRows(screen.rows() - 1);
    screen.setCursorShape(plat::kCursorHidden);
    screen.resetWindow();
    screen.clear(0x07);
    view_.drawLegend();

    long long first = 1;
    long long line = 0;
    // A hand-off file written by an earlier F8 places the first page at that line. Lines below 1
    // are ignored.
    if (consumeHandoffFile(handoffPath_, line) && line >= 1) first = view_.firstForLine(line);

    Move move = Move::Page;
    // The loop has no exit: leave and the F8 hand-off end the program from inside handleKeys.
    for (;;) {
        const size_t f = view_.prepare(first);
        // An empty table is always redrawn as a whole page, because a scroll would need a row to
        // bring in.
        if (table_.lastRow() == 0 || move == Move::Page) view_.drawPage(f);
        else if (move == Move::ScrollUp) view_.scrollInTop(f);
        else view_.scrollInBottom(f);
        view_.showStatus(false);
        handleKeys(first, move);
    }
}

void Browser::handleKeys(long long& first, Move& move) {
    for (;;) {
        const CheckerKey key = mapKey(terminal_.readKey());
        if (key.ch == 'G') {
            // An accepted line redraws the page. A cancelled or rejected one only shows the second
            // hint and goes on reading keys.
            if (gotoPrompt(first)) {
                move = Move::Page;
                return;
            }
            view_.showStatus(true);
            continue;
        }
        // Both mouse buttons together arrive as Esc from mapKey, so they also leave, with exit
        // code 255.
        if (key.ch == 'A' || key.code == code::Esc) leave(255);
        const size_t last = table_.lastRow();
        const size_t current = view_.currentRow();
        // atEnd stops End, PgDn and Down from moving past the last row.
        const bool atEnd = current == last;
        switch (key.code) {
        case code::F8:
            // The program exits with 254 only after the file is written. If writing fails, the key
            // does nothing.
            if (writeHandoffFile(handoffPath_, view_.currentLine())) {
                plat::Screen& screen = terminal_.screen();
                screen.clear(0x07);
                if (lineModeOn_) terminal_.setLineMode(false);
                screen.setCursorShape(plat::kCursorNormal);
                plat::exitProgram(254);
            }
            break;
        case code::Home:
            first = 1;
            move = Move::Page;
            return;
        case code::End:
            if (!atEnd) {
                // This puts the last row at the bottom. A file shorter than a page gives a value
                // below 2, which prepare turns into row 1.
                first = static_cast<long long>(last) - view_.pageRows() + 1;
                move = Move::Page;
                return;
            }
            break;
        case code::PgUp:
            // This moves one page back from the top row. From near the top the value goes
            // negative, and prepare clamps it to row 1.
            first = static_cast<long long>(view_.topRow()) - view_.pageRows();
            move = Move::Page;
            return;
        case code::PgDn:
        case code::MouseLeft:
            if (!atEnd) {
                first = static_cast<long long>(current) + 1;
                move = Move::Page;
                return;
            }
            break;
        case code::Up:
            if (view_.topRow() > 1) {
                // The row above the top is brought in by scrollInTop.
                first = static_cast<long long>(view_.topRow()) - 1;
                move = Move::ScrollUp;
                return;
            }
            break;
        case code::Down:
        case code::MouseRight:
            if (!atEnd) {
                // The row after the current bottom is brought in by scrollInBottom.
                first = static_cast<long long>(current) + 1;
                move = Move::ScrollDown;
                return;
            }
            break;
        default: break;
        }
    }
}

bool Browser::gotoPrompt(long long& first) {
    plat::Screen& screen = terminal_.screen();
    const int row = view_.statusRow();
    // The prompt is padded to cols - 10 columns: on 80 columns that ends at column 70, just before
    // kLegendColumn.
    screen.writeText(row, 1, plat::padRight(" Go to line number:", static_cast<size_t>(screen.cols() - 10)),
                     attrs_.status);
    GotoField field;
    // Insert or overwrite mode carries over from one prompt to the next through insertMode_.
    field.insert = insertMode_;
    for (;;) {
        screen.writeKeepAttr(row, kGotoColumn, plat::padRight(field.text, GotoField::kWidth));
        screen.setCursor(row, kGotoColumn + field.pos);
        // Overwrite uses the normal cursor. Insert uses a fixed shape in monochrome and a half
        // block in colour.
        if (!field.insert) screen.setCursorShape(plat::kCursorNormal);
        else if (monochrome_) screen.setCursorShape(plat::CursorShape{8, 13, false});
        else screen.setCursorShape(plat::kCursorHalfBlock);
        const GotoField::Result result = field.apply(mapKey(terminal_.readKey()));
        insertMode_ = field.insert;
        if (result == GotoField::Result::Continue) continue;
        screen.setCursorShape(plat::kCursorHidden);
        if (result == GotoField::Result::Cancel) return false;
        const long long line = gotoValue(field.text);
        // A value of 0 from an empty or non-digit field, or an empty table, returns false and
        // leads to the second hint.
        if (line < 1 || table_.lastRow() == 0) return false;
        first = view_.firstForLine(line);
        return true;
    }
}

void Browser::leave(int exitCode) {
    plat::Screen& screen = terminal_.screen();
    // The line mode and the cursor are restored and the screen cleared before the program exits.
    if (lineModeOn_) terminal_.setLineMode(false);
    screen.setCursor(1, 1);
    screen.clear(0x07);
    screen.setCursorShape(plat::kCursorNormal);
    plat::exitProgram(exitCode);
}

}  // namespace mirnck
