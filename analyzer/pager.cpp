/*
 * Sends the report to the console and pauses it page by page. begin takes the screen and returns
 * the page length; write and newLine put text at the cursor; fullScreen shows the
 * Step/Page/Nonstop/Abort prompt on the bottom row and sets how many lines the new page already
 * holds; endOfReport waits for Esc. pagingActive_ is the state these calls share: Nonstop clears
 * it so that later full screens return without a prompt, and a key pressed while scrolling sets it
 * again.
 */
#include "analyzer/pager.h"

#include "platform/paths.h"
#include "platform/terminal.h"

namespace analyzer {

ScreenReport::ScreenReport(ProgressScreen& progress, plat::Terminal& terminal)
    : progress_(progress), term_(terminal) {}

plat::Screen& ScreenReport::screen() { return term_.screen(); }

int ScreenReport::begin(bool wideScreenMode, bool& wideModeOn) {
    wideModeOn = false;
    // Line mode is tried only in video mode 3 and when the terminal reports it available;
    // wideModeOn takes setLineMode's result.
    if (wideScreenMode && term_.videoMode() == 3 && term_.lineModeAvailable())
        wideModeOn = term_.setLineMode(true);
    plat::Screen& sc = screen();
    sc.resetWindow();
    sc.setTextAttr(progress_.attrs().background);
    sc.conClear();
    sc.setCursor(1, 1);
    pagingActive_ = true;
    term_.update();
    // The bottom row is kept for the prompt, so a 25-row screen gives a page of 24 report lines.
    return sc.rows() - 1;
}

int ScreenReport::write(std::string_view bytes) {
    screen().conWrite(bytes);
    return 0;
}

int ScreenReport::newLine() {
    screen().conNewLine();
    return 0;
}

void ScreenReport::blankBelowCursor() {
    plat::Screen& sc = screen();
    const int from = sc.cursorRow();
    if (from < sc.rows())
        sc.fill(from, 1, sc.rows() - 1, sc.cols(), ' ', sc.textAttr());
}

void ScreenReport::promptRow(const std::string& text) {
    plat::Screen& sc = screen();
    const int row = sc.rows();
    sc.writeText(row, 1, plat::padRight(text, 80), progress_.attrs().message);
    sc.setCursor(row, static_cast<int>(text.size()) + 1);
    sc.setCursorShape(plat::kCursorNormal);
}

void ScreenReport::clearPromptRow() {
    plat::Screen& sc = screen();
    sc.fill(sc.rows(), 1, sc.rows(), sc.cols(), ' ', sc.textAttr());
    sc.setCursorShape(plat::kCursorHidden);
}

FailKind ScreenReport::fullScreen(int& linesOnPage) {
    plat::Screen& sc = screen();
    const int rows = sc.rows();
    if (pagingActive_) blankBelowCursor();
    // While scrolling nonstop, readEsc drains the pending keys: Esc aborts, and any other key
    // turns paging back on and falls through to the prompt.
    if (!pagingActive_ && term_.keyPressed()) {
        // A key while the report scrolls stops it again at this line.
        if (progress_.readEsc()) return FailKind::UserAbort;
        pagingActive_ = true;
    }
    if (!pagingActive_) {
        linesOnPage = rows - 2;
        sc.setCursor(rows, 1);
        term_.update();
        return FailKind::None;
    }
    promptRow(" Step/<Page>/Nonstop or Abort: ");
    int key = 0;
    for (;;) {
        key = progress_.readKey();
        if (key >= 'a' && key <= 'z') key -= 32;
        // Lower-case letters are folded first; only these codes end the wait. Code 238 (right
        // mouse button) and 180 act like S below, while 239 (left button), 181, Space and Enter
        // take the new-page branch.
        if (key == 'S' || key == 'P' || key == 'N' || key == 'A' || key == ' ' || key == 13 ||
            key == 27 || key == 180 || key == 181 || key == 238 || key == 239)
            break;
    }
    clearPromptRow();
    if (key == 'A' || key == 27) return FailKind::AbortAtPrompt;
    if (key == 'N') {
        pagingActive_ = false;
        // linesOnPage becomes rows - 2, one below the page length begin returned, and the cursor
        // goes to the last row, where each new line scrolls the screen.
        linesOnPage = rows - 2;
        sc.setCursor(rows, 1);
    } else if (key == 'S' || key == 180 || key == 238) {
        linesOnPage = rows - 2;
        sc.setCursor(rows, 1);
    } else {
        // A new page: the last line stays on top as a reminder of where the report was.
        const int last = rows - 1;
        // Copies row rows - 1 to row 1 cell by cell, then blanks rows 2 onward; linesOnPage 1
        // counts that carried line.
        for (int col = 1; col <= sc.cols(); ++col) sc.at(1, col) = sc.at(last, col);
        sc.fill(2, 1, rows, sc.cols(), ' ', sc.textAttr());
        linesOnPage = 1;
        sc.setCursor(2, 1);
    }
    term_.update();
    return FailKind::None;
}

void ScreenReport::endOfReport() {
    blankBelowCursor();
    promptRow(" Finished.  Press [Esc] to continue.");
    // Only code 27 leaves the loop; keyCode also gives 27 when both mouse buttons are pressed.
    while (progress_.readKey() != 27) {
    }
    screen().setCursorShape(plat::kCursorHidden);
    term_.update();
}

}  // namespace analyzer
