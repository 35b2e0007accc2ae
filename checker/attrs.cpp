/*
 * Fills a CheckerAttrs with one of two fixed sets of attribute bytes and maps a nesting level onto
 * the set's nesting table. makeAttrs chooses the table and its length, and nestingColour only
 * reads them, so the two must stay in agreement.
 */
#include "checker/attrs.h"

namespace mirnck {

namespace {
constexpr uint8_t kMonoNesting[2] = {0x0F, 0x07};
constexpr uint8_t kColourNesting[10] = {0x0F, 0x05, 0x0E, 0x0C, 0x09, 0x0D, 0x0A, 0x06, 0x0B, 0x04};
// The resistor colour code for the digits 1..9 and 0, as the nearest text colours.
constexpr uint8_t kResistorNesting[10] = {0x06, 0x04, 0x0C, 0x0E, 0x0A, 0x09, 0x05, 0x07, 0x0F, 0x08};
}  // namespace

uint8_t CheckerAttrs::nestingColour(long long level) const {
    long long n = nestingCount;
    // Adding n before the second modulo keeps the index in 0..n-1 even for levels below 1, where
    // C++ % turns negative: with 10 entries, level 1 gives 0, level 11 gives 0 and level 0 gives
    // 9.
    long long i = ((level - 1) % n + n) % n;
    return nesting[i];
}

CheckerAttrs makeAttrs(bool monochrome, bool resistor) {
    CheckerAttrs a{};
    if (monochrome) {
        a.background = 0x07; a.row2 = 0x07; a.status = 0x70; a.highlight = 0x70;
        a.frame = 0x70; a.title = 0x70; a.shadow = 0x00;
        a.text = 0x0F; a.separator = 0x07; a.comment = 0x07; a.string = 0x07;
        a.fill = 0x08; a.unbalanced = 0x8F;
        a.nesting = kMonoNesting;
        // nestingCount must equal the length of the table assigned above, because nestingColour
        // indexes up to nestingCount-1.
        a.nestingCount = 2;
    } else {
        a.background = 0x17; a.row2 = 0x07; a.status = 0x70; a.highlight = 0x74;
        a.frame = 0x78; a.title = 0x74; a.shadow = 0x08;
        a.text = 0x07; a.separator = 0x07; a.comment = 0x03; a.string = 0x02;
        a.fill = 0x08; a.unbalanced = 0x8F;
        a.nesting = resistor ? kResistorNesting : kColourNesting;
        a.nestingCount = 10;
    }
    return a;
}

bool useMonochrome(bool monoOption, int videoMode) {
    return monoOption || (videoMode != 1 && videoMode != 3);
}

}  // namespace mirnck
