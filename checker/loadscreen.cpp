/*
 * Draws the loading screen and the bottom-row message on a plat::Screen. paintLoadingScreen has to
 * run first: it writes the "Percent read" label that showPercent later overwrites digit by digit.
 * Any text holding kMarker bytes goes through writeFlex with the table from statusFlex.
 */
#include "checker/loadscreen.h"

#include "checker/options.h"
#include "common/product.h"
#include "platform/paths.h"

namespace mirnck {

plat::FlexTable statusFlex(const CheckerAttrs& attrs) {
    return plat::FlexTable{attrs.status, attrs.status, attrs.highlight, attrs.status};
}

void paintLoadingScreen(plat::Screen& screen, const CheckerAttrs& attrs, std::string_view fileName) {
    const plat::FlexTable flex = statusFlex(attrs);
    const std::string m(1, kMarker);
    // Each kMarker byte switches the following text between the status and highlight attributes.
    const std::string title = " " + m + std::string(product::kProductLine) + m + "   " +
                              std::string(product::kVersionLine) + "   " + m +
                              std::string(product::kMakerLine) + " " + m;
    screen.writeFlex(1, 1, title, flex);
    screen.fill(2, 1, 2, screen.cols(), ' ', attrs.row2);
    screen.fill(3, 1, 21, screen.cols(), 0xB1, attrs.background);
    // The bottom row is row 25 here whatever the screen height.
    screen.writeText(25, 1, plat::padRight("  Please wait...", 66), attrs.status);
    screen.writeFlex(25, 67, "[" + m + "Esc" + m + "] Aborts  ", flex);

    screen.frame(24, 9, 55, 12, attrs.frame, "MIRN Checker", attrs.title);
    screen.fill(10, 25, 11, 54, ' ', attrs.status);
    // Darkens column 56 for rows 10 to 12 and row 13 for columns 25 to 56, giving the box a shadow
    // on its right and below.
    screen.fillAttr(10, 56, 12, 56, attrs.shadow);
    screen.fillAttr(13, 25, 13, 56, attrs.shadow);
    screen.writeText(10, 26, "Reading file  : " + plat::justFileName(fileName), attrs.status);
    screen.writeText(11, 26, "Percent read  :   0", attrs.status);
}

void showPercent(plat::Screen& screen, int percent) {
    // Column 42 is just after the 16-character label that starts at column 26, so these 3 digits
    // replace the "  0".
    screen.writeKeepAttr(11, 42, plat::longToStringWidth(percent, 3));
}

int showMessage(plat::Screen& screen, const CheckerAttrs& attrs, std::string_view message) {
    const int row = screen.rows();
    screen.writeText(row, 1, plat::padRight(" " + std::string(message), static_cast<size_t>(screen.cols())),
                     attrs.status);
    // The blank takes column 1 and the message starts at column 2, so a 9-character message ends
    // at column 10 and the cursor goes to column 11.
    return static_cast<int>(message.size()) + 2;
}

}  // namespace mirnck
