// The loading screen (title, shaded background, the progress box with its shadow) and the
// bottom-row failure message.
#pragma once
#include <string>
#include <string_view>

#include "checker/attrs.h"
#include "platform/screen.h"

namespace mirnck {

inline constexpr char kMarker = '\x02';   // switches between status and highlight attribute

plat::FlexTable statusFlex(const CheckerAttrs& attrs);

void paintLoadingScreen(plat::Screen& screen, const CheckerAttrs& attrs, std::string_view fileName);
// The percentage, right-aligned in 3 columns, keeping the attributes on screen.
void showPercent(plat::Screen& screen, int percent);
// A blank and the message, padded to the screen width, on the bottom row. Returns the column
// just after the message, where the cursor goes.
int showMessage(plat::Screen& screen, const CheckerAttrs& attrs, std::string_view message);

}  // namespace mirnck
