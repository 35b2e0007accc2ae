#pragma once
// The terminal's own line-drawing and block characters, for a terminal whose locale is not
// UTF-8: the code page 437 character that one of them stands for is shown with it (the
// alternate character set, named by its VT100 letter as the terminfo "acsc" string names it).
#include <cstdint>

namespace plat {

// The VT100 alternate-set letter nearest to a CP437 character ('q' for both the single and
// the double horizontal line, 'a' for the shades), or 0 when there is none.
char lineDrawLetter(uint8_t cp437);

}  // namespace plat
