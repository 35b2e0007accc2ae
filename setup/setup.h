// MIRNSU: the settings editor. The options menu, the five configuration pages and the
// program-wide state they share.
#pragma once
#include <string>

#include "common/config.h"

namespace setup {

struct SetupState {
    common::Configuration cfg;
    bool startedByWorkbench = false;   // first argument exactly "WB"
    int mouseStartColumn = 40;
    int mouseStartRow = 14;
    bool mouseOnAtStart = false;       // useMouse when this run started
};

// Page numbers.
enum Page { DefinePage = 0, ReportOptions = 1, ExecutionOptions = 2, PrinterSetup = 3,
            InstallUserPrograms = 4 };

// The options menu loop: returns when the user leaves it with Esc or F10 (or a click).
void runOptionsMenu(SetupState& st);
// Draws the banner or the dimmed workbench bar, the shaded background and the options window.
void drawMainScreen(const SetupState& st);

// Opens a page, lets the user edit it, closes it.
void runPage(SetupState& st, int page);

// The value of a page row as it is shown (and offered to the field editor).
std::string pageValueText(const common::Configuration& cfg, int page, int row);
// Checks an edited text and stores it into the record by the row's rule.
void storePageValue(common::Configuration& cfg, int page, int row, const std::string& text);

}  // namespace setup
