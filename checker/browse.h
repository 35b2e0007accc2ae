// The browse screen: rows with line numbers and nesting colours, the status row with the depth
// counter, paging and one-row scrolling, the Go-to prompt and the edit hand-off.
#pragma once
#include <cstdint>
#include <string>

#include "checker/attrs.h"
#include "checker/gotofield.h"
#include "checker/options.h"
#include "checker/rows.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace mirnck {

// Drawing, apart from the keyboard, so that pages can be checked on a bare screen buffer.
class BrowseView {
public:
    BrowseView(plat::Screen& screen, const RowTable& table, const CheckerAttrs& attrs,
               bool monochrome);

    int pageRows() const { return pageRows_; }
    void setPageRows(int rows) { pageRows_ = rows; }
    size_t topRow() const { return topRow_; }
    size_t currentRow() const { return currentRow_; }
    uint32_t currentLine() const;
    const ScanState& work() const { return work_; }

    // Clamps the first row to draw and loads the working state from the row before it.
    size_t prepare(long long firstToDraw);
    // Draws a full page from the first row (after Prepare).
    void drawPage(size_t first);
    // One-row scrolls (after Prepare with the row to bring in).
    void scrollInTop(size_t first);
    void scrollInBottom(size_t first);

    void drawLegend();
    // Depth counter and hint (the first hint, or the second after a cancelled Go-to).
    void showStatus(bool secondHint);
    // The first row to draw that puts a line's first row on the bottom text row.
    long long firstForLine(long long line) const;

    int statusRow() const { return screen_.rows(); }

private:
    plat::Screen& screen_;
    const RowTable& table_;
    CheckerAttrs attrs_;
    bool monochrome_;
    int pageRows_;
    int numberWidth_;
    size_t topRow_ = 1, currentRow_ = 0;
    ScanState work_;

    void drawRow(size_t index, int screenRow);
    uint8_t depthAttr(const ScanState& s, long long level) const;
};

// The interactive part; ends the program (exit 254 after a hand-off, 255 on leaving).
class Browser {
public:
    Browser(plat::Terminal& terminal, const RowTable& table, const CheckerOptions& options,
            const CheckerAttrs& attrs, bool monochrome, std::string handoffPath);
    [[noreturn]] void run();

private:
    enum class Move { Page, ScrollUp, ScrollDown };
    plat::Terminal& terminal_;
    const RowTable& table_;
    const CheckerOptions& options_;
    CheckerAttrs attrs_;
    BrowseView view_;
    bool monochrome_;
    std::string handoffPath_;
    bool lineModeOn_ = false;
    bool insertMode_ = false;

    // Handles keys until one asks for a redraw; sets the first row to draw and the move.
    void handleKeys(long long& first, Move& move);
    // The Go-to prompt; true with the new first row when a line was accepted.
    bool gotoPrompt(long long& first);
    [[noreturn]] void leave(int exitCode);
};

}  // namespace mirnck
