// Keys and mouse buttons as the checker reads them: a character (upper-cased) and a code in
// the code space the toolkit shares (extended keys = scan code + 100, mouse buttons 238/239).
#pragma once
#include <cstdint>

#include "platform/keys.h"

namespace mirnck {

namespace code {
inline constexpr int Esc = 27, Enter = 13, BkSp = 8;
inline constexpr int F8 = 166, Home = 171, Up = 172, PgUp = 173, Left = 175, Right = 177,
    End = 179, Down = 180, PgDn = 181, Ins = 182, Del = 183;
inline constexpr int MouseRight = 238, MouseLeft = 239;
}  // namespace code

struct CheckerKey {
    uint8_t ch = 0;   // upper-cased character, 0 for extended keys
    int code = 0;
};

CheckerKey mapKey(plat::KeyWord key);

}  // namespace mirnck
