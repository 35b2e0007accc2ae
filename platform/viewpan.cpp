// The panning rule of a view smaller than the screen buffer.
#include "platform/viewpan.h"

#include <algorithm>

namespace plat {

int panStart(const PanAxis& a) {
    if (a.view <= 0 || a.view >= a.buffer) return 1;
    const int lastStart = a.buffer - a.view + 1;
    int low = 1, high = lastStart;
    if (a.focus >= 1 && a.focus <= a.buffer) {
        low = std::max(1, a.focus - a.view + 1);
        high = std::min(a.focus, lastStart);
    }
    const int wanted = a.preferEnd ? lastStart : a.previousStart;
    return std::clamp(wanted, low, high);
}

int viewTop(const RowFocus& r) {
    PanAxis a;
    a.view = r.terminalRows;
    a.buffer = r.bufferRows;
    a.preferEnd = r.lastRowUsed;
    a.previousStart = r.previousTop;
    // A row written elsewhere (a clock, a counter) must not pull the view away from a prompt
    // on the last row; the cursor, where the user types, always wins.
    if (r.cursorRow > 0) a.focus = r.cursorRow;
    else if (!r.lastRowUsed) a.focus = r.writtenRow;
    return panStart(a);
}

}  // namespace plat
