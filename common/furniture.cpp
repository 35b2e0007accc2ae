// Screen furniture and command input.
#include "common/furniture.h"

#include <array>

#include "common/product.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace common {

namespace {

// Monochrome until selectColourSet runs.
const ColourSet* g_colours = &kMonochromeSet;
// Also decides whether translateKey maps Alt-F or Alt-P to F3.
MenuBarVariant g_variant = MenuBarVariant::Normal;
// When set, readCommand takes its input from this source instead of the terminal, so input can be
// scripted.
std::function<RawInput()> g_inputSource;

plat::Screen& screen() { return plat::Terminal::get().screen(); }

// Flex switch codes: 2 = titleAttr, 3 = frameAttr (each code toggles).
constexpr char kTitle = '\x02';
constexpr char kFrame = '\x03';
constexpr char kDot = static_cast<char>(250);

// hot indexes the letter shown in the title colour. firstColumn..lastColumn is the span of the bar
// that menuBarCommandAt maps to code.
struct MenuItem {
    const char* key;
    const char* word;        // first variant
    const char* peekWord;    // second variant
    int hot;                 // index of the hot letter in the word
    int firstColumn, lastColumn;
    int code;
};
// The column spans include the blank before each item, so clicks between items, such as at column
// 9, hit nothing. The codes 159..168 lie in translateKey's scan + 100 range. There is no F6 item.
constexpr std::array<MenuItem, 9> kMenuItems{{
    {"F1", "Help", "Help", 0, 1, 8, 159},
    {"F2", "Opt", "Opt", 0, 10, 15, 160},
    {"F3", "File", "Peek", 0, 17, 23, 161},
    {"F4", "Check", "Check", 0, 25, 32, 162},
    {"F5", "Analyze", "Analyze", 0, 34, 43, 163},
    {"F7", "Browse", "Browse", 0, 45, 53, 165},
    {"F8", "Edit", "Edit", 0, 55, 61, 166},
    {"F9", "Shell", "Sort", 0, 63, 70, 167},
    {"F10", "Exit", "Exit", 1, 72, 80, 168},
}};

using product::kMakerLine;
using product::kProductLine;
using product::kVersionLine;

// The About box and the closing screen.
constexpr std::string_view kAboutTitle = "About MIRN";
constexpr std::string_view kAboutBottom = " Thank you for using MIRN ";
constexpr std::string_view kClosingTitle = "MIRN - The AutoLISP Programmer's Toolkit";
constexpr std::string_view kClosingLine = "Thank you for using MIRN - happy programming!";
// showAbout writes the first six lines to rows 4..9 and the last four to rows 11..14, leaving row
// 10 blank.
constexpr std::array<std::string_view, 10> kDescription{{
    // Rows 4 to 9.
    "MIRN checks AutoLISP programs before AutoCAD ever runs them. The",
    "analyzer follows every DEFUN, SETQ and include comment, resolves",
    "free variables by dynamic scope and reports quotes and parentheses",
    "left open, redefined and undefined functions, and symbols that are",
    "used but never set, reset although reserved, or declared unused.",
    "Its report adds file and call hierarchies and cross-references.",
    // Rows 11 to 14.
    "The checker shows the parenthesis depth of every line, setup keeps",
    "your settings in MIRN.CFG, and the installer hooks the workbench",
    "into AutoCAD. The workbench runs it all, together with your own",
    "browser, editor and eight programs of your choice.",
}};
// Rows of the eight-row block (index = row below the base row).
constexpr std::array<std::string_view, 8> kBlockLeft{{
    "MIRN for Linux terminals",   // About box only
    "MIRN",
    "AutoLISP Programmer's Toolkit",
    "Static analyzer, checker,",
    "workbench, setup and",
    "installer.",
    "",
    kMakerLine,
}};
constexpr std::array<std::string_view, 8> kBlockRight{{
    "", "", "", "Built with C++20", "for 80x25 screens", "and larger.", "", "Version 2.11",
}};
// Written beside the second row of the block at column 67.
constexpr std::string_view kBlockMark = "2.11";
constexpr std::array<std::string_view, 8> kLogo{{
    "  ___  ___  _ ___ ",
    " |  \\/  | || | _ \\",
    " | |\\/| | || |   /",
    " |_|  |_|_||_|_|_\\",
    "   _  _           ",
    "  | \\| |  (  )    ",
    "  | .` |  (())    ",
    "  |_|\\_|  AutoLISP",
}};

}  // namespace

// ---- Colour sets ----------------------------------------------------------------------------

const ColourSet& chooseColourSet(bool monoColors, int videoMode) {
    // Only the low byte of the video mode counts. The colour set is used only in modes 1 and 3
    // with monoColors off; every other mode gets monochrome.
    const int mode = videoMode & 0xFF;
    if (!monoColors && (mode == 1 || mode == 3)) return kColourSet;
    return kMonochromeSet;
}

void selectColourSet(bool monoColors) {
    g_colours = &chooseColourSet(monoColors, plat::Terminal::get().videoMode());
}

const ColourSet& colours() { return *g_colours; }
// Compares addresses, so it holds only when the monochrome set itself is the current one.
bool monochromeSetInForce() { return g_colours == &kMonochromeSet; }

// ---- Menu bar ---------------------------------------------------------------------------------

void setMenuBarVariant(MenuBarVariant variant) { g_variant = variant; }
MenuBarVariant currentMenuBarVariant() { return g_variant; }

// Builds a flex string in which each kTitle pair puts the key and the hot letter in the title
// colour. In the peek variant, one kFrame switch opens before Help and closes after Opt, so both
// show wholly in the frame colour. The blanks keep each item on the columns that kMenuItems lists.
std::string menuBarText(MenuBarVariant variant) {
    const bool peek = variant == MenuBarVariant::Peek;
    std::string bar = " ";
    for (size_t i = 0; i < kMenuItems.size(); ++i) {
        const MenuItem& item = kMenuItems[i];
        const std::string word = peek ? item.peekWord : item.word;
        if (i > 0) bar += ' ';
        if (peek && i < 2) {
            // Help and Opt are not available while peeking: wholly in the frame colour.
            if (i == 0) bar += kFrame;
            bar += std::string(item.key) + kDot + word;
            if (i == 1) bar += kFrame;
            continue;
        }
        bar += kTitle + std::string(item.key) + kTitle + kDot;
        for (int c = 0; c < static_cast<int>(word.size()); ++c) {
            if (c == item.hot) bar += std::string{kTitle, word[c], kTitle};
            else bar += word[c];
        }
        if (peek && i == 7) bar += ' ';   // "Sort" is one shorter than "Shell"
    }
    bar += ' ';
    return bar;
}

// Returns 0 for columns outside every item, such as the gaps between items.
int menuBarCommandAt(int column) {
    for (const MenuItem& item : kMenuItems)
        if (column >= item.firstColumn && column <= item.lastColumn) return item.code;
    return 0;
}

void drawMenuBar(bool withProgramBar, Configuration& cfg) {
    screen().writeFlex(1, 1, menuBarText(g_variant), colours().flex());
    if (withProgramBar) drawUserProgramBar(cfg);
}

// ---- User-program bar ---------------------------------------------------------------------

std::string userProgramBarText(Configuration& cfg) {
    std::array<bool, kUserProgramCount> shown{};
    int width = 0, count = 0;
    for (int slot = kFirstUserSlot; slot < kUserProgramCount; ++slot) {
        const int n = static_cast<int>(cfg.userPrograms[slot].menuName.size());
        if (n == 0) continue;
        if (width + n + 5 <= 81) {
            width += n + 5;
            ++count;
            shown[slot] = true;
        }
    }
    // The last entry needs no separator. The remaining columns become equal gaps, and lead centres
    // the rest. For two four-letter names, width is 17, gap is 64 and lead is 0, so the entries
    // span columns 1..8 and 73..80.
    width -= 1;
    int gap = 1, lead = 1;
    if (count >= 2) {
        gap = (80 - width) / (count - 1) + 1;
        lead = (80 - ((gap - 1) * (count - 1) + width)) / 2;
    }
    std::string line(static_cast<size_t>(lead), ' ');
    for (int slot = kFirstUserSlot; slot < kUserProgramCount; ++slot) {
        UserProgram& p = cfg.userPrograms[slot];
        // Hidden slots get no span, so programBarCommandAt never hits them.
        p.barStart = p.barEnd = 0;
        if (!shown[slot]) continue;
        // A 1-based screen column, since the line starts at column 1.
        p.barStart = static_cast<uint8_t>(line.size() + 1);
        line += "^F" + std::to_string(slot - 1) + " " + p.menuName;
        p.barEnd = static_cast<uint8_t>(line.size());
        line += std::string(static_cast<size_t>(gap), ' ');
    }
    // The browser and editor slots never appear on this bar.
    for (int slot = 0; slot < kFirstUserSlot; ++slot)
        cfg.userPrograms[slot].barStart = cfg.userPrograms[slot].barEnd = 0;
    return plat::padCut(line, kScreenCols);
}

void drawUserProgramBar(Configuration& cfg) {
    const uint8_t normal = colours().normalAttr;
    screen().writeText(2, 1, userProgramBarText(cfg), normal);
    // The prompt row is cleared with the bar.
    screen().writeText(kPromptRow, 1, std::string(kScreenCols, ' '), normal);
}

int programBarCommandAt(const Configuration& cfg, int column) {
    for (int slot = kFirstUserSlot; slot < kUserProgramCount; ++slot) {
        const UserProgram& p = cfg.userPrograms[slot];
        // Returns 192 + slot, so slot 2 (shown as ^F1) gives 194, inside translateKey's scan + 100
        // range.
        if (p.barEnd != 0 && column >= p.barStart && column <= p.barEnd) return 192 + slot;
    }
    return 0;
}

// ---- Banner, windows, help and prompt rows ------------------------------------------------

std::string bannerText() {
    // kTitle pairs put the product and maker lines in the title colour.
    return " " + std::string{kTitle} + std::string(kProductLine) + kTitle + "   " +
           std::string(kVersionLine) + "   " + kTitle + std::string(kMakerLine) + kTitle + " ";
}

void drawBanner() { screen().writeFlex(1, 1, bannerText(), colours().flex()); }

void drawWindow(int col1, int row1, int col2, int row2, std::string_view title, bool closeBox) {
    const ColourSet& c = colours();
    screen().frame(col1, row1, col2, row2, c.frameAttr, title, c.titleAttr);
    // The close box overwrites the frame's top-left corner.
    if (closeBox)
        screen().writeText(row1, col1, std::string(1, static_cast<char>(kCloseBoxChar)),
                           c.windowAttr);
}

// The shadow is a column just right of the window from row1 + 1 down to row2, plus a row just
// below it from col1 + 1 to col2 + 1, so it is offset by one.
void drawShadow(int col1, int row1, int col2, int row2) {
    const uint8_t shadow = colours().shadowAttr;
    screen().fillAttr(row1 + 1, col2 + 1, row2, col2 + 1, shadow);
    screen().fillAttr(row2 + 1, col1 + 1, row2 + 1, col2 + 1, shadow);
}

void showHelpLine(std::string_view text) {
    // The text starts at column 2 with one leading blank and is padded or cut to 79 columns.
    screen().writeText(kHelpRow, 2, plat::padCut(" " + std::string(text), 79),
                       colours().normalAttr);
}

Command showPrompt(std::string_view text, bool wait, uint8_t attr) {
    // The text is cut to 80 characters and indented two blanks, and the cursor is left just after
    // it at column length + 3.
    const std::string shown = plat::cut(text, 80);
    screen().writeText(kPromptRow, 1, plat::padCut("  " + shown, kScreenCols), attr);
    screen().setCursor(kPromptRow, static_cast<int>(shown.size()) + 3);
    if (!wait) return {};
    // When waiting, the cursor is shown only while one command is read, and the row is cleared
    // afterwards.
    screen().setCursorShape(plat::kCursorNormal);
    const Command command = readCommand();
    screen().setCursorShape(plat::kCursorHidden);
    screen().writeText(kPromptRow, 1, std::string(kScreenCols, ' '), colours().normalAttr);
    return command;
}

// ---- Commands ---------------------------------------------------------------------------------

Command translateKey(plat::KeyWord key, int column, int row) {
    Command c;
    // A character key's code is the character itself.
    if (key.ch != 0) {
        c.code = key.ch;
        c.ch = key.ch;
        return c;
    }
    const int s = key.scan;
    // Scan codes 59..132 become 159..232, the range that the menu bar and program bar codes use.
    if (s >= 59 && s <= 132) {
        c.code = s + 100;
    } else if (s == plat::scan::ShiftTab) {
        c.code = cmd::ShiftTab;
    } else if (s == plat::scan::MouseLeft || s == plat::scan::MouseRight) {
        c.code = s;
        c.column = column;
        c.row = row;
    } else if (s == plat::scan::MouseBoth) {
        // Both buttons together act as Esc.
        c.code = cmd::Esc;
    } else {
        switch (plat::altScanLetter(key.scan)) {
        case 'H': c.code = cmd::F1; break;
        case 'O': c.code = cmd::F2; break;
        // Alt-F gives F3 only on the normal bar and Alt-P only on the peek bar, matching the word
        // shown for F3.
        case 'F': c.code = g_variant == MenuBarVariant::Normal ? cmd::F3 : 0; break;
        case 'P': c.code = g_variant == MenuBarVariant::Peek ? cmd::F3 : 0; break;
        case 'C': c.code = cmd::F4; break;
        case 'A': c.code = cmd::F5; break;
        case 'B': c.code = cmd::F7; break;
        case 'E': c.code = cmd::F8; break;
        case 'S': c.code = cmd::F9; break;
        case 'X': c.code = cmd::F10; break;
        // Keys with no meaning here become 0.
        default: c.code = 0; break;
        }
    }
    return c;
}

Command readCommand() {
    if (g_inputSource) {
        const RawInput in = g_inputSource();
        return translateKey(in.key, in.column, in.row);
    }
    plat::Terminal& t = plat::Terminal::get();
    const plat::KeyWord key = t.readKey();
    return translateKey(key, t.mouseCol(), t.mouseRow());
}

void setInputSource(std::function<RawInput()> source) { g_inputSource = std::move(source); }

// ---- About box and closing screen ---------------------------------------------------------

void showAbout(bool asExitScreen) {
    plat::Terminal& t = plat::Terminal::get();
    plat::Screen& s = screen();
    const ColourSet& c = colours();
    drawBanner();
    s.writeText(2, 1, std::string(kScreenCols, ' '), c.normalAttr);
    showHelpLine("");

    // base is the top row of the eight-row block: row 8 in the About box and row 15 on the closing
    // screen.
    int base;
    if (!asExitScreen) {
        drawWindow(2, 7, 78, 16, kAboutTitle, true);
        s.fill(8, 3, 15, 77, ' ', c.windowAttr);
        drawShadow(2, 7, 78, 16);
        s.writeText(16, 28, kAboutBottom, c.titleAttr);
        base = 8;
        // Block row 0 appears in the About box only.
        s.writeText(base, 6, kBlockLeft[0], c.windowAttr);
    } else {
        drawWindow(2, 3, 78, 23, kClosingTitle, false);
        s.fill(4, 3, 22, 77, ' ', c.windowAttr);
        // The closing window has a shadow only on column 79, rows 4..23, not the full drawShadow
        // outline.
        s.fillAttr(4, 79, 23, 79, c.shadowAttr);
        for (int i = 0; i < 10; ++i)
            s.writeText(i < 6 ? 4 + i : 5 + i, 6, kDescription[i], c.windowAttr);
        base = 15;
    }
    for (int r = 1; r <= 7; ++r) {
        // Block row 6 is empty, and rows 1 and 7 are highlighted.
        if (r == 6) continue;
        const uint8_t attr = (r == 1 || r == 7) ? c.hotLetterAttr : c.windowAttr;
        s.writeText(base + r, 6, kBlockLeft[r], attr);
    }
    for (int r : {3, 4, 5, 7}) s.writeText(base + r, 56, kBlockRight[r], c.windowAttr);
    s.writeText(base + 1, 67, kBlockMark, c.windowAttr);
    for (int r = 0; r < 8; ++r) s.writeText(base + r, 37, kLogo[r], c.hotLetterAttr);

    // The pointer shows only while the screen waits for a key.
    if (t.mouseActive()) t.mouseShow();
    if (!asExitScreen) {
        showPrompt("Press any key to return.", true, c.windowAttr);
    } else {
        s.writeText(kPromptRow, 1, plat::padCut("  " + std::string(kClosingLine), kScreenCols),
                    c.titleAttr);
        // The closing line is shown, then delay(3000) runs before the prompt asks for a key.
        t.update();
        t.delay(3000);
        showPrompt("Press any key to continue.", true, c.windowAttr);
    }
    if (t.mouseActive()) t.mouseHide();
}

}  // namespace common
