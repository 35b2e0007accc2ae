// Code page 437 as Unicode, for showing the screen on a terminal and in dumps.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

char32_t cp437ToUnicode(uint8_t c);            // 0 gives a blank; 1..31 give the PC glyphs
std::string cp437ToUtf8(uint8_t c);
std::string cp437ToUtf8(std::string_view text);
char cp437ToAscii(uint8_t c);                  // stand-in for a terminal that is not UTF-8
// The reverse, for characters typed on a UTF-8 terminal; 0 when CP437 has no such character.
uint8_t unicodeToCp437(char32_t u);

}  // namespace plat
