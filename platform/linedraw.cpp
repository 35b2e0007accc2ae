// CP437 box drawing, shades and a few symbols to the VT100 alternate character set. The set
// has single lines only, so double and mixed lines take the single line of the same shape.
#include "platform/linedraw.h"

namespace plat {

namespace {

struct Letter {
    uint8_t cp437;
    char letter;
};

// VT100 letters: j lower right, k upper right, l upper left, m lower left, n cross, q
// horizontal, x vertical, t tee pointing right, u tee pointing left, v tee up, w tee down,
// a checkerboard, h board of squares (not used: few terminals draw it), 0 solid block, f
// degree, g plus/minus, ~ bullet, y less-or-equal, z greater-or-equal, { pi, } pound,
// , + - . arrows left, right, up, down, ` diamond.
constexpr Letter kLetters[] = {
    {176, 'a'}, {177, 'a'}, {178, 'a'}, {219, '0'},
    {179, 'x'}, {186, 'x'},
    {196, 'q'}, {205, 'q'},
    {180, 'u'}, {181, 'u'}, {182, 'u'}, {185, 'u'},
    {195, 't'}, {198, 't'}, {199, 't'}, {204, 't'},
    {193, 'v'}, {202, 'v'}, {207, 'v'}, {208, 'v'},
    {194, 'w'}, {203, 'w'}, {209, 'w'}, {210, 'w'},
    {197, 'n'}, {206, 'n'}, {215, 'n'}, {216, 'n'},
    {191, 'k'}, {183, 'k'}, {184, 'k'}, {187, 'k'},
    {192, 'm'}, {200, 'm'}, {211, 'm'}, {212, 'm'},
    {217, 'j'}, {188, 'j'}, {189, 'j'}, {190, 'j'},
    {218, 'l'}, {201, 'l'}, {213, 'l'}, {214, 'l'},
    {248, 'f'}, {241, 'g'}, {249, '~'}, {250, '~'}, {7, '~'},
    {243, 'y'}, {242, 'z'}, {227, '{'}, {156, '}'},
    {24, '-'}, {30, '-'}, {25, '.'}, {31, '.'}, {26, '+'}, {16, '+'}, {27, ','}, {17, ','},
    {4, '`'},
};

}  // namespace

char lineDrawLetter(uint8_t cp437) {
    for (const Letter& l : kLetters)
        if (l.cp437 == cp437) return l.letter;
    return 0;
}

}  // namespace plat
