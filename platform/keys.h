// BIOS key words: character + scan code. Extended keys have character 0.
// Mouse buttons arrive as key words too, with character 0 and the pseudo scan codes below.
#pragma once
#include <cstdint>

namespace plat {

struct KeyWord {
    uint8_t ch = 0;
    uint8_t scan = 0;
    uint16_t word() const { return static_cast<uint16_t>(scan << 8 | ch); }
    bool extended() const { return ch == 0; }
    bool operator==(const KeyWord&) const = default;
};

namespace scan {
inline constexpr uint8_t Esc = 1, BkSp = 14, Tab = 15 /* also Shift-Tab with ch 0 */, Enter = 28,
    Space = 57;
inline constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
    F9 = 67, F10 = 68;
inline constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
    Down = 80, PgDn = 81, Ins = 82, Del = 83;
inline constexpr uint8_t CtrlF1 = 94;   // .. CtrlF8 = 101 (CtrlF9 102, CtrlF10 103)
inline constexpr uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlHome = 119;
inline constexpr uint8_t ShiftTab = 15;
// Mouse pseudo scan codes.
inline constexpr uint8_t MouseLeft = 239, MouseRight = 238, MouseBoth = 237;
}  // namespace scan

// Scan code of Alt + letter ('A'..'Z', either case); 0 for anything else.
uint8_t altLetterScan(char letter);
// The letter of an Alt scan code, or 0.
char altScanLetter(uint8_t scan);

// Scan code that comes with an ASCII character typed on the PC keyboard (Ctrl + letter gives
// the letter's key); 0 for characters no key types.
uint8_t charScan(uint8_t ch);
// The key word of a typed character (127, a terminal's Backspace, gives Backspace 8).
KeyWord keyForChar(uint8_t ch);
// Alt + digit 1..9, 0 (scan 120..129).
inline constexpr uint8_t kAltDigitFirst = 120;

inline constexpr KeyWord keyChar(uint8_t ch, uint8_t scan = 0) { return KeyWord{ch, scan}; }
inline constexpr KeyWord keyExt(uint8_t scan) { return KeyWord{0, scan}; }

}  // namespace plat
