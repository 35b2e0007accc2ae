// The five configuration pages: geometry, items, showing and storing values.
#include <algorithm>
#include <array>

#include "common/fieldedit.h"
#include "common/furniture.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "setup/setup.h"

namespace setup {

using common::Command;
using common::Configuration;
using common::FieldKind;
namespace cmd = common::cmd;

namespace {

// One entry per page, indexed by the Page value, so the order of kPages must follow the enum.
struct PageGeometry {
    const char* title;
    // The frame is drawn one column left of left and at left + width; rows are cleared over width
    // cells.
    int left, width;          // inner area
    int firstRow, lastRow;    // item rows
    int valueColumn;
    // displayWidth is how many cells of the value are shown; maxLength is the longest text the
    // editor accepts. The printer rows show 59 cells but take up to 254.
    int displayWidth, maxLength;
    // With a leading blank and ": ", a label is labelWords + 3 cells wide: 28 + 16 + 3 = 47 on the
    // first three pages and 3 + 13 + 3 = 19 on the printer page, each equal to valueColumn. The
    // Install page builds its labels in labelOf without this width.
    int labelWords;           // width of the words and dots before ": "
};
// The row ranges match the item counts: 9..14 gives 6 Define items, 7..17 gives 11 Report items,
// 7..18 gives 12 Execution items and 10..12 gives 3 printer items; 7..16 gives the 10 program
// slots.
constexpr std::array<PageGeometry, 5> kPages{{
    {"Define Page", 28, 24, 9, 14, 47, 5, 5, 16},
    {"Report Options", 28, 24, 7, 17, 47, 5, 5, 16},
    {"Execution Options", 28, 24, 7, 18, 47, 5, 5, 16},
    {"Printer Setup", 3, 75, 10, 12, 19, 59, 254, 13},
    {"Install User Programs", 3, 75, 7, 16, 16, 62, 254, 10},
}};

struct Item {
    const char* words;
    const char* help;
    FieldKind kind;
};
constexpr FieldKind kNumber = FieldKind::NumberField;
constexpr FieldKind kSwitch = FieldKind::YesNoField;

// The ranges and defaults named in these help lines are the ones ruleOf enforces.
constexpr std::array<Item, 6> kDefineItems{{
    {"Page width", "Enter page width for report. (70..255, default = 80 characters)", kNumber},
    {"Left margin", "Enter left margin width for report. (0..10, default = 0 characters)", kNumber},
    {"Right margin", "Enter right margin width for report. (0..10, default = 0 characters)",
     kNumber},
    {"Page length", "Enter page length for report. (44..32767, default = 66 lines)", kNumber},
    {"Top margin", "Enter top margin length for report. (0..10, default = 2 lines)", kNumber},
    {"Bottom margin", "Enter bottom margin length for report. (0..10, default = 2 lines)",
     kNumber},
}};
constexpr std::array<Item, 11> kReportItems{{
    {"File hierarchy", "Print a file hierarchy of user defined functions?", kSwitch},
    {"Call hierarchy", "Print a call hierarchy of user defined functions?", kSwitch},
    {"X-Ref functions", "Print a cross-reference of user defined functions?", kSwitch},
    {"X-Ref symbols", "Print a cross-reference of user defined symbols?", kSwitch},
    {"X-Ref reserved", "Cross-reference reserved AutoLISP subrs & symbols?", kSwitch},
    {"Program listing", "Print a line-numbered program listing?", kSwitch},
    {"Double space", "Double space the program listing?", kSwitch},
    {"ASCII lines", "Use ASCII line characters in report?", kSwitch},
    {"Hard form feeds", "Use hard form feeds (ASCII 12) in report pages?", kSwitch},
    {"Page breaks", "New page at each report section, or at listings only?",
     FieldKind::YesNoListField},
    {"Report text", "Write report files in UTF-8 or in code page 437?",
     FieldKind::ReportTextField},
}};
constexpr std::array<Item, 12> kExecutionItems{{
    {"Tab expansion",
     "Enter number of spaces for Tabs to expand. (2..8, default = 8 spaces)", kNumber},
    {"Read buffer size",
     "Size of LISP file line read buffer?  (1..64, default 1K = 1024 characters)", kNumber},
    {"File sort method", "Default file sort method?", FieldKind::SortField},
    {"Browse 2 files", "Send both Report and Source files to Browser?", kSwitch},
    {"Edit 2 files", "Send both Report and Source files to Editor?", kSwitch},
    {"Pause Analyzer", "Pause after analysis, before writing report?", kSwitch},
    {"Use mouse", "Use mouse? (reload MIRN for change to take effect)", kSwitch},
    {"43/50 line mode", "Use EGA-43/VGA-50 line mode in Analyzer & Checker?", kSwitch},
    {"Resistor colors", "Use resistor color set for Checker?", kSwitch},
    {"Mono colors", "Force MIRN to use monochrome colors?", kSwitch},
    {"Swap MIRN to", "Where should MIRN swap when executing subprocesses?",
     FieldKind::SwapField},
    {"Source text", "Read LISP files as UTF-8/Windows-1252 (Auto) or CP437?",
     FieldKind::SourceTextField},
}};
constexpr std::array<Item, 3> kPrinterItems{{
    {"Printer port", "Choose default printer port.", FieldKind::PortField},
    {"Printer setup",
     "Optional printer setup string, in comma delimited decimal ASCII codes.",
     FieldKind::TextField},
    {"Printer reset",
     "Optional printer reset string, in comma delimited decimal ASCII codes.",
     FieldKind::TextField},
}};
constexpr const char* kProgramHelp =
    "Enter a program or DOS command, path and parameters may be included.  Prefix";
constexpr const char* kProgramHelp2 =
    " the path with @ to force directory change.  Add ? to prompt for parameters.";
constexpr const char* kProgramHelp3 =
    " Aliases:  ]=path\\file.ext  [=path\\file  ;=file  *=report file  ^=line number";

// The item of a row (page 4 has none: every row is a command).
const Item* itemOf(int page, int row) {
    // The row must lie between the page's firstRow and lastRow, because it indexes the page's item
    // array directly.
    const int i = row - kPages[static_cast<size_t>(page)].firstRow;
    switch (page) {
    case DefinePage: return &kDefineItems[static_cast<size_t>(i)];
    case ReportOptions: return &kReportItems[static_cast<size_t>(i)];
    case ExecutionOptions: return &kExecutionItems[static_cast<size_t>(i)];
    case PrinterSetup: return &kPrinterItems[static_cast<size_t>(i)];
    default: return nullptr;
    }
}

std::string labelOf(int page, int row) {
    const PageGeometry& g = kPages[static_cast<size_t>(page)];
    // Slot 0 is the browser, slot 1 the editor, and slots 2..9 are labelled "^F1" to "^F8".
    if (page == InstallUserPrograms) {
        const int slot = row - g.firstRow;
        if (slot == 0) return " F7 Browser: ";
        // One character 250 after "Editor" makes this label 13 cells, the same as " F7 Browser: ".
        if (slot == 1) return std::string(" F8 Editor") + static_cast<char>(250) + ": ";
        return "^F" + std::to_string(slot - 1) + " Program: ";
    }
    // The words are padded with character 250 up to labelWords cells.
    return " " + plat::padRight(itemOf(page, row)->words, static_cast<size_t>(g.labelWords),
                                static_cast<char>(250)) +
           ": ";
}

// Field pointers of the switch rows (const or not, as the record is).
template <class Config>
auto switchOf(Config& cfg, int page, int row) -> decltype(&cfg.fileHierarchy) {
    if (page == ReportOptions) {
        switch (row) {
        case 7: return &cfg.fileHierarchy;
        case 8: return &cfg.callHierarchy;
        case 9: return &cfg.xrefFunctions;
        case 10: return &cfg.xrefSymbols;
        case 11: return &cfg.xrefReserved;
        case 12: return &cfg.programListing;
        case 13: return &cfg.doubleSpace;
        case 14: return &cfg.asciiLines;
        case 15: return &cfg.hardFormFeeds;
        default: return nullptr;
        }
    }
    if (page == ExecutionOptions) {
        switch (row) {
        case 10: return &cfg.browseTwoFiles;
        case 11: return &cfg.editTwoFiles;
        case 12: return &cfg.pauseAnalyzer;
        case 13: return &cfg.useMouse;
        case 14: return &cfg.lineMode4350;
        case 15: return &cfg.resistorColors;
        case 16: return &cfg.monoColors;
        default: return nullptr;
        }
    }
    return nullptr;
}

template <class Config>
auto numberOf(Config& cfg, int page, int row) -> decltype(&cfg.pageWidth) {
    if (page == DefinePage) {
        switch (row) {
        case 9: return &cfg.pageWidth;
        case 10: return &cfg.leftMargin;
        case 11: return &cfg.rightMargin;
        case 12: return &cfg.pageLength;
        case 13: return &cfg.topMargin;
        case 14: return &cfg.bottomMargin;
        default: return nullptr;
        }
    }
    if (page == ExecutionOptions) {
        if (row == 7) return &cfg.tabExpansion;
        if (row == 8) return &cfg.readBufferSize;
    }
    return nullptr;
}

// Limits of a number row: what an entry that is not a number stores, and the range.
struct NumberRule {
    int notANumber, low, high;
};
// Called only for number rows, so on the Execution page any row other than 7 gets the read buffer
// rule.
NumberRule ruleOf(int page, int row) {
    if (page == DefinePage) {
        switch (row) {
        case 9: return {80, 70, 255};
        case 12: return {66, 44, 32767};
        default: return {0, 0, 10};   // margins: an empty entry stores 0, not the default
        }
    }
    // The Execution page's tab expansion row.
    if (row == 7) return {8, 2, 8};
    return {1, 1, 64};
}

// The fallback for text rows: on the printer page any row other than 10 and 11 reads the reset
// string, and on any other page the row picks a user program slot.
std::string textOf(const Configuration& cfg, int page, int row) {
    if (page == PrinterSetup) {
        if (row == 10) return cfg.printerPort;
        if (row == 11) return cfg.printerSetup;
        return cfg.printerReset;
    }
    return cfg.userPrograms[static_cast<size_t>(row - kPages[InstallUserPrograms].firstRow)]
        .command;
}

// A command is stored as typed: a Linux program name is rarely a DOS 8.3 name, and cutting it
// would make it name another program (llvm-strings is not llvm-str, nor llvm-stress).
std::string storedCommand(const std::string& text) {
    // Only the length is limited, to kTextLength.
    return plat::cut(text, common::kTextLength);
}

// Every byte at or below 32 (blanks and control codes) is dropped, so "27, 64" is stored as
// "27,64".
std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (static_cast<uint8_t>(c) > 32) out += c;
    return out;
}

}  // namespace

// Switch and number rows are found first through switchOf and numberOf; the listed special rows
// follow, and any other row shows its stored text.
std::string pageValueText(const Configuration& cfg, int page, int row) {
    if (const bool* sw = switchOf(cfg, page, row)) return *sw ? "YES" : "NO";
    if (const int16_t* n = numberOf(cfg, page, row)) return plat::longToString(*n);
    if (page == ReportOptions && row == 16)
        return cfg.pageBreaks == 'Y' ? "YES" : cfg.pageBreaks == 'N' ? "NO" : "LIST";
    if (page == ExecutionOptions && row == 9)
        return cfg.sortMethod == common::SortMethod::ByTime   ? "TIME"
               : cfg.sortMethod == common::SortMethod::BySize ? "SIZE"
                                                              : "NAME";
    if (page == ExecutionOptions && row == 17)
        return cfg.swapTo == 'E' ? "EMS" : cfg.swapTo == 'X' ? "XMS" : "DISK";
    if (page == ReportOptions && row == 17) return std::string(plat::reportTextWord(cfg.reportText));
    if (page == ExecutionOptions && row == 18)
        return cfg.sourceText == plat::SourceText::Cp437 ? "CP437" : "AUTO";
    return textOf(cfg, page, row);
}

void storePageValue(Configuration& cfg, int page, int row, const std::string& text) {
    // Only exactly "YES" sets the switch; any other text, including an empty one, stores false.
    if (bool* sw = switchOf(cfg, page, row)) {
        *sw = text == "YES";
        return;
    }
    if (int16_t* n = numberOf(cfg, page, row)) {
        const NumberRule r = ruleOf(page, row);
        long long v = 0;
        // Text that does not parse takes the row's notANumber value: an empty page width stores
        // 80, an empty margin stores 0.
        if (!plat::parseLong(text, v)) v = r.notANumber;
        *n = static_cast<int16_t>(std::clamp<long long>(v, r.low, r.high));
        return;
    }
    if (page == ReportOptions && row == 16) {
        // Each list row reverses the text mapping of pageValueText; unrecognised text falls to the
        // last choice (L, ByName, D, Utf8, Auto).
        cfg.pageBreaks = text == "YES" ? 'Y' : text == "NO" ? 'N' : 'L';
    } else if (page == ExecutionOptions && row == 9) {
        cfg.sortMethod = text == "TIME"   ? common::SortMethod::ByTime
                         : text == "SIZE" ? common::SortMethod::BySize
                                          : common::SortMethod::ByName;
    } else if (page == ExecutionOptions && row == 17) {
        cfg.swapTo = text == "EMS" ? 'E' : text == "XMS" ? 'X' : 'D';
    } else if (page == ReportOptions && row == 17) {
        cfg.reportText = text == "CP437" ? plat::ReportText::Cp437 : plat::ReportText::Utf8;
    } else if (page == ExecutionOptions && row == 18) {
        cfg.sourceText = text == "CP437" ? plat::SourceText::Cp437 : plat::SourceText::Auto;
    } else if (page == PrinterSetup) {
        // The port is cut to kPortLength; the setup and reset strings keep their length but lose
        // their blanks.
        if (row == 10) cfg.printerPort = plat::cut(text, common::kPortLength);
        else if (row == 11) cfg.printerSetup = withoutBlanks(text);
        else cfg.printerReset = withoutBlanks(text);
    } else if (page == InstallUserPrograms) {
        common::UserProgram& p =
            cfg.userPrograms[static_cast<size_t>(row - kPages[InstallUserPrograms].firstRow)];
        p.command = storedCommand(text);
    }
}

namespace {

// Shows the stored value of a row at its value position.
void showValue(const SetupState& st, int page, int row) {
    // padCut to displayWidth cuts a longer value and blanks the rest of the field over a shorter
    // one.
    const PageGeometry& g = kPages[static_cast<size_t>(page)];
    const std::string text = pageValueText(st.cfg, page, row);
    plat::Terminal::get().screen().writeText(
        row, g.valueColumn, plat::padCut(text, static_cast<size_t>(g.displayWidth)),
        common::colours().windowAttr);
}

// Dims the same 70 cells of row 1 as drawMainScreen.
void dimWorkbenchBar() {
    plat::Terminal::get().screen().setAttr(1, 1, 70, common::colours().dimAttr);
}

void drawPage(const SetupState& st, int page) {
    const PageGeometry& g = kPages[static_cast<size_t>(page)];
    plat::Screen& s = plat::Terminal::get().screen();
    const common::ColourSet& c = common::colours();
    // For the Define page this gives the frame (27, 8)..(52, 15), the same place as the options
    // window.
    const int col1 = g.left - 1, col2 = g.left + g.width;
    const int row1 = g.firstRow - 1, row2 = g.lastRow + 1;
    common::drawWindow(col1, row1, col2, row2, g.title, true);
    for (int row = g.firstRow; row <= g.lastRow; ++row) {
        // Each row is blanked first, then gets its label and its value, so nothing from an earlier
        // drawing remains.
        s.writeText(row, g.left, std::string(static_cast<size_t>(g.width), ' '), c.windowAttr);
        s.writeText(row, g.left, labelOf(page, row), c.windowAttr);
        showValue(st, page, row);
    }
    common::drawShadow(col1, row1, col2, row2);
}

}  // namespace

void runPage(SetupState& st, int page) {
    const PageGeometry& g = kPages[static_cast<size_t>(page)];
    plat::Screen& s = plat::Terminal::get().screen();
    // Stays set from here until the page is left, when it is cleared again.
    common::setPageOpen(true);
    // The colour set is switched on leaving only when the mono switch differs from its value at
    // opening.
    const bool monoAtOpen = st.cfg.monoColors;

    // The Install page's help takes the help line plus rows 23 and 24, written once; the loop
    // below clears rows 22..24 only on the other pages, so this text stays.
    if (page == InstallUserPrograms) {
        common::showHelpLine(kProgramHelp);
        s.writeText(23, 2, kProgramHelp2, common::colours().normalAttr);
        s.writeText(24, 2, kProgramHelp3, common::colours().normalAttr);
    }
    int current = g.firstRow, previous = g.firstRow;
    if (st.startedByWorkbench) dimWorkbenchBar();
    drawPage(st, page);

    // The frame's top-left corner; a click there is handled as F10.
    const int closeCol = g.left - 1, closeRow = g.firstRow - 1;
    Command c;
    do {
        const common::ColourSet& colours = common::colours();
        if (previous != current) s.setAttr(previous, g.left, g.width, colours.windowAttr);
        if (page != InstallUserPrograms)
            s.fill(22, 1, 24, 80, ' ', colours.normalAttr);

        // The editor starts from the value as shown and leaves its final text in edit.
        std::string edit = pageValueText(st.cfg, page, current);
        common::FieldOptions o;
        o.programBar = &st.cfg;
        if (const Item* item = itemOf(page, current)) {
            o.kind = item->kind;
            // Number and text fields are typed over; switches and list fields are not.
            o.typeOver = item->kind == FieldKind::NumberField || item->kind == FieldKind::TextField;
            common::showHelpLine(item->help);
        } else {
            // A command line for a Linux program: options and arguments keep their case.
            o.kind = FieldKind::TextField;
            o.typeOver = true;
            o.keepCase = true;
        }
        s.setAttr(current, g.left, g.width, colours.selectedAttr);
        // Returns the command that ended editing of this field.
        c = common::editField(edit, g.valueColumn, current, g.displayWidth, g.maxLength, o);

        previous = current;
        // The text is stored on every exit from the field, Esc included, and then shown in its
        // stored form: "abc" typed as page width shows as 80.
        storePageValue(st.cfg, page, current, edit);
        showValue(st, page, current);

        if (c.code == cmd::LeftClick) {
            if (c.column == closeCol && c.row == closeRow) c.code = cmd::F10;
            else if (c.row == 1 && c.column >= 71 && c.column <= 80) c.code = cmd::Esc;
            else if (c.row >= g.firstRow && c.row <= g.lastRow && c.column >= g.left &&
                     c.column < g.left + g.width)
                current = c.row;
        }
        switch (c.code) {
        case cmd::Up: current = current == g.firstRow ? g.lastRow : current - 1; break;
        case cmd::Down:
        // Enter moves to the next row, wrapping from the last to the first, unlike the menu, where
        // Enter opens an item.
        case cmd::Enter: current = current == g.lastRow ? g.firstRow : current + 1; break;
        case cmd::PgUp: current = g.firstRow; break;
        case cmd::PgDn: current = g.lastRow; break;
        default: break;
        }
    } while (c.code != cmd::Esc && c.code != cmd::F10);

    // Clears rows 23 and 24, the Install page's extra help lines.
    s.fill(23, 1, 24, 80, ' ', common::colours().normalAttr);
    common::setPageOpen(false);
    // Runs only after the Install page, the one page that edits the user program slots.
    if (page == InstallUserPrograms) common::deriveMenuNames(st.cfg);
    if (st.cfg.monoColors != monoAtOpen) common::selectColourSet(st.cfg.monoColors);
}

}  // namespace setup
