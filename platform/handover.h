// Handing the terminal over to child programs for a stretch of work around them. While it is
// handed over, what the program writes for the user and a pause for a key happen on the plain
// terminal, next to the child's own output, so that the output stays readable until the key.
// In headless mode the text goes to the screen's console stream and the key comes from the
// script, as for any other key.
#pragma once
#include <string_view>

namespace plat {

// Nested: the first begin hands the terminal over, the matching last end takes it back
// (redrawing from the screen buffer).
void beginHandOver();
void endHandOver();
bool handedOver();

// Writes console text (CP437, with CR and LF) at the cursor: into the screen's console stream,
// and while the terminal is handed over also onto the plain terminal.
void handOverWrite(std::string_view text);
// Waits for one key: on the plain terminal while it is handed over, else through the
// program's key reader.
void handOverWaitKey();

}  // namespace plat
