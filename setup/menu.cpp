// The options menu over the shaded main screen.
#include <array>

#include "common/furniture.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "setup/setup.h"

namespace setup {

using common::Command;
namespace cmd = common::cmd;

namespace {

// Rows 9..14 hold the six items in the order of kItems; rowOfLetter and the dispatch switch in
// runOptionsMenu use these same row numbers literally, so all three must change together.
constexpr int kFirstRow = 9, kLastRow = 14;
// Inner columns of the options window: a row's highlight spans 51 - 28 + 1 = 24 cells.
constexpr int kLeftColumn = 28, kRightColumn = 51;
// The top-left corner cell of the frame drawn at (27, 8); a left click on it is handled as F10.
constexpr int kCloseColumn = 27, kCloseRow = 8;
constexpr std::array<const char*, 6> kItems{{
    "Install User Programs", "Define Page", "Report Options", "Execution Options",
    "Printer Setup", "About MIRN",
}};
constexpr const char* kMenuHelp =
    "Choose configuration item, cursor and [Enter] or press I, D, R, E, P or A.";

plat::Screen& screen() { return plat::Terminal::get().screen(); }

// Colours the whole inner width of the row, then recolours one column: the first letter of the
// item, which sits after its leading blank.
void paintRow(int row, uint8_t attr, uint8_t hotAttr) {
    screen().setAttr(row, kLeftColumn, kRightColumn - kLeftColumn + 1, attr);
    screen().setAttr(row, kLeftColumn + 1, 1, hotAttr);
}

// The row a letter selects, or 0.
int rowOfLetter(uint8_t ch) {
    // Letters match in either case, so 'e' and 'E' both give row 12.
    switch (plat::upCase(ch)) {
    case 'I': return 9;
    case 'D': return 10;
    case 'R': return 11;
    case 'E': return 12;
    case 'P': return 13;
    case 'A': return 14;
    default: return 0;
    }
}

}  // namespace

void drawMainScreen(const SetupState& st) {
    plat::Screen& s = screen();
    const common::ColourSet& c = common::colours();
    common::Configuration bar = st.cfg;   // the menu bar alone does not touch the record
    common::setMenuBarVariant(common::MenuBarVariant::Normal);
    common::drawMenuBar(false, bar);
    // Started by the workbench, row 1 keeps its bar, dimmed over 70 columns, instead of getting
    // the banner.
    if (st.startedByWorkbench) s.setAttr(1, 1, 70, c.dimAttr);
    else common::drawBanner();
    // Rows 2 and 22..25 are blanked over all 80 columns so nothing from an earlier screen remains
    // there.
    for (int row : {2, 22, 23, 24, 25}) s.writeText(row, 1, std::string(80, ' '), c.normalAttr);
    // Rows 3..21 are filled with character 177 in the background colour; the window and its shadow
    // are drawn over this fill.
    s.fill(3, 1, 21, 80, 177, c.backgroundAttr);

    // The frame (27, 8)..(52, 15) encloses exactly the item rows 9..14 and the columns 28..51.
    common::drawWindow(27, 8, 52, 15, "Options", true);
    for (int i = 0; i < static_cast<int>(kItems.size()); ++i) {
        const int row = kFirstRow + i;
        // A leading blank plus the name padded or cut to 23 makes each row exactly 24 cells, the
        // full inner width.
        s.writeText(row, kLeftColumn, " " + plat::padCut(kItems[static_cast<size_t>(i)], 23),
                    c.windowAttr);
        s.setAttr(row, kLeftColumn + 1, 1, c.hotLetterAttr);
    }
    common::drawShadow(27, 8, 52, 15);
    common::showHelpLine(kMenuHelp);
}

void runOptionsMenu(SetupState& st) {
    // Both start at the first row, so the first pass paints only the highlight and restores
    // nothing.
    int previous = kFirstRow, current = kFirstRow;
    drawMainScreen(st);
    plat::Terminal& t = plat::Terminal::get();
    Command c;
    do {
        const common::ColourSet& colours = common::colours();
        // The row just left gets its normal colours back before the new row is highlighted; when
        // nothing moved, the current row is painted once.
        if (previous != current) paintRow(previous, colours.windowAttr, colours.hotLetterAttr);
        paintRow(current, colours.selectedAttr, colours.selectedHotAttr);

        // Keeps reading until a command the menu acts on; any other key is dropped here.
        for (;;) {
            // The pointer is shown only while waiting for input and hidden before anything is
            // repainted.
            if (t.mouseActive()) t.mouseShow();
            c = common::readCommand();
            if (t.mouseActive()) t.mouseHide();
            // A hot letter moves the selection to its row and turns into Enter, so it opens that
            // page at once.
            if (const int row = rowOfLetter(c.ch); row != 0) {
                current = row;
                c.code = cmd::Enter;
            }
            if (c.code == cmd::Enter || c.code == cmd::Esc || c.code == cmd::F10 ||
                c.code == cmd::Up || c.code == cmd::PgUp || c.code == cmd::Down ||
                c.code == cmd::PgDn || c.code == cmd::LeftClick)
                break;
        }
        if (c.code == cmd::LeftClick) {
            if (c.column == kCloseColumn && c.row == kCloseRow) {
                c.code = cmd::F10;
            } else if (c.row == 1 && c.column >= 71 && c.column <= 80) {
                c.code = cmd::Esc;
            } else if (c.row >= kFirstRow && c.row <= kLastRow && c.column >= kLeftColumn &&
                       c.column <= kRightColumn) {
                current = c.row;
                c.code = cmd::Enter;
            }
        }
        // Whether an item was chosen is taken before the navigation switch, which only moves
        // current.
        const bool chosen = c.code == cmd::Enter;
        // previous takes the row before the move, so the next pass restores its colours.
        previous = current;
        switch (c.code) {
        // Up on the first row wraps to the last (9 -> 14); Down on the last wraps back to 9.
        case cmd::Up: current = current == kFirstRow ? kLastRow : current - 1; break;
        case cmd::Down: current = current == kLastRow ? kFirstRow : current + 1; break;
        case cmd::PgUp: current = kFirstRow; break;
        case cmd::PgDn: current = kLastRow; break;
        default: break;
        }
        if (!chosen) continue;

        // Row 14, the last item, falls to the default and shows the About box.
        switch (current) {
        case 9: runPage(st, InstallUserPrograms); break;
        case 10: runPage(st, DefinePage); break;
        case 11: runPage(st, ReportOptions); break;
        case 12: runPage(st, ExecutionOptions); break;
        case 13:
            // The printer page is wider than the options window: it must not show through.
            screen().fill(8, 27, 16, 53, 177, common::colours().backgroundAttr);
            runPage(st, PrinterSetup);
            break;
        default:
            common::showAbout(false);
            break;
        }
        // Every page draws over the main screen, so the whole screen is rebuilt after it closes.
        drawMainScreen(st);
        c.code = 0;
    } while (c.code != cmd::Esc && c.code != cmd::F10);
}

}  // namespace setup
