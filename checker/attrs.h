// The checker's two attribute sets (monochrome and colour) and its nesting colours.
#pragma once
#include <cstdint>

namespace mirnck {

struct CheckerAttrs {
    // Loading screen and messages.
    uint8_t background, row2, status, highlight, frame, title, shadow;
    // Browse screen.
    uint8_t text, separator, comment, string, fill, unbalanced;
    const uint8_t* nesting;   // nestingCount entries
    int nestingCount;

    // Colour of nesting level (1 = outermost); levels beyond the table wrap around.
    uint8_t nestingColour(long long level) const;
};

CheckerAttrs makeAttrs(bool monochrome, bool resistor);

// The monochrome set is used when asked for, or when the video mode is neither 1 nor 3.
bool useMonochrome(bool monoOption, int videoMode);

}  // namespace mirnck
