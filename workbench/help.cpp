/*
 * Shows the key help screen: a framed window listing eighteen lines of key help, then a wait for
 * any key, after which the whole workbench screen is redrawn. The lines carry in-text markers that
 * writeFlex turns into colour changes, so the table is stored once and also handed out through
 * helpLines.
 */
#include "workbench/help.h"

#include "common/furniture.h"
#include "platform/terminal.h"
#include "workbench/dialog.h"

namespace wb {

namespace {

// \x02 key colour, \x01 hot letter, \xFA middle dot; glyphs 27 18 26 17 217 of the code page.
const char* const kHelpLines[18] = {
    "[\x02" "F2\x02]\xFA\xFA\xFA\x02" "Alt-O\x02\xFA\xFA\xFA\x01O\x01ptions - setup & configure MIRN, install user programs",
    "[\x02" "F3\x02]\xFA\xFA\xFA\x02" "Alt-F\x02\xFA\xFA\xFASelect LISP source \x01" "F\x01ile from pick window",
    "[\x02" "F4\x02]\xFA\xFA\xFA\x02" "Alt-C\x02\xFA\xFA\xFA\x01" "C\x01heck selected LISP source file with the MIRN Checker",
    "[\x02" "F5\x02]\xFA\xFA\xFA\x02" "Alt-A\x02\xFA\xFA\xFA\x01" "A\x01nalyze selected LISP source file with the MIRN Analyzer",
    "[\x02" "F7\x02]\xFA\xFA\xFA\x02" "Alt-B\x02\xFA\xFA\xFA" "Execute \x01" "B\x01rowser on selected LISP source file",
    "[\x02" "F8\x02]\xFA\xFA\xFA\x02" "Alt-E\x02\xFA\xFA\xFA" "Execute \x01" "E\x01" "ditor on selected LISP source file",
    "[\x02" "F9\x02]\xFA\xFA\xFA\x02" "Alt-S\x02\xFA\xFA\xFARun external program or temporarily \x01S\x01hell to DOS",
    "[\x02" "F10\x02]\xFA\xFA\x02" "Alt-X\x02\xFA\xFA\xFA" "E\x01x\x01it window / E\x01x\x01it MIRN",
    "[\x02^F1\x02]..[\x02^F8\x02]\xFA\xFA\xFA" "Execute user installed external program",
    "[\x02" "Esc\x02]\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFAUndo changes to entry / Abort command or process",
    "[\x02Ins\x02]\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFAToggle insert/overwrite mode",
    "[\x02\x1B\x12\x1A\x02]\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFAMove cursor right, up, down, left",
    "[\x02PgUp\x02]/[\x02PgDn\x02]\xFA\xFAPage up/down data entry screen or menu",
    "[\x02^\x1B\x02]/[\x02^\x1A\x02]\xFA\xFA\xFA\xFA\xFA\xFAMove cursor left/right one word",
    "[\x02Home\x02]/[\x02" "End\x02]\xFA\xFA\xFAMove cursor to start/end of entry string",
    "[\x02\x11\xD9\x02]\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA" "Enter/cursor down to next field",
    "[\x02" "BkSp\x02]/[\x02" "Del\x02]\xFA\xFA\xFA" "Delete character to left / delete character above cursor",
    "[\x02^Home\x02]/[\x02^End\x02]\xFA" "Delete from cursor to beginning/end of entry",
};

}  // namespace

// Hands out the fixed table of 18 lines; callers must not read past the last entry.
const char* const* helpLines() { return kHelpLines; }

void showHelpScreen(Session& s) {
    plat::Terminal& t = plat::Terminal::get();
    plat::Screen& scr = t.screen();
    const common::ColourSet& c = common::colours();
    common::drawBanner();
    scr.fill(2, 1, 2, 80, ' ', c.normalAttr);
    // Clears rows 4 to 21 inside the frame and puts the shadow on column 79 before the frame is
    // drawn over them.
    for (int row = 4; row <= 21; ++row) {
        scr.writeText(row, 3, std::string(75, ' '), c.windowAttr);
        scr.setAttr(row, 79, 1, c.shadowAttr);
    }
    common::drawWindow(2, 3, 78, 22, "[F1] Help", true);   // padded by the frame
    scr.fill(23, 1, 24, 80, ' ', c.normalAttr);
    // Each line starts at column 4, one row per line from row 4. writeFlex applies the flex
    // colours at the markers.
    for (int i = 0; i < 18; ++i) scr.writeFlex(4 + i, 4, kHelpLines[i], c.flex());
    // The mouse pointer is visible only while the screen waits for the key.
    if (s.st.mouseActive) t.mouseShow();
    common::showPrompt("Press any key to exit Help screen.", true, c.windowAttr);
    if (s.st.mouseActive) t.mouseHide();
    // Any pending command is dropped and the dialog is redrawn, so leaving help starts nothing.
    s.st.pendingCommand = command::None;
    redrawScreen(s);
}

}  // namespace wb
