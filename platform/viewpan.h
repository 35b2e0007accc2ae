#pragma once
// Which part of the screen buffer a terminal smaller than the buffer shows. The view pans, so
// that what the user must see stays in sight: the cursor where it is shown; otherwise the
// last row written to; and the bottom rows whenever the last row holds something, because
// that is where the programs put their prompts, status rows and input lines. Larger
// terminals show the whole buffer from its top-left corner.

namespace plat {

// One axis of the view, rows or columns, counted from 1.
struct PanAxis {
    int view = 0;              // terminal rows (columns)
    int buffer = 0;            // buffer rows (columns)
    int focus = 0;             // the row that must be in sight; 0: none
    bool preferEnd = false;    // show the last rows when the focus allows it
    int previousStart = 1;     // the first row shown until now
};

// The first buffer row (column) to show. Without a reason to move, the view stays where it
// was, so a changing row far from the focus never makes it jump.
int panStart(const PanAxis& axis);

// The rows of a screen, as the display knows them at an update.
struct RowFocus {
    int terminalRows = 0;
    int bufferRows = 0;
    int cursorRow = 0;         // the hardware cursor's row; 0 when it is hidden
    int writtenRow = 0;        // the lowest row changed by this update; 0 when none
    bool lastRowUsed = false;  // the buffer's last row holds a character other than a blank
    int previousTop = 1;
};

// The first buffer row to show on the terminal.
int viewTop(const RowFocus& rows);

}  // namespace plat
