// Scan codes of the PC keyboard (US layout), as the BIOS reports them.
#include "platform/keys.h"

namespace plat {

namespace {
// Scan code of each letter key, 'A'..'Z'.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Scan code of each ASCII character 32..126 (the key that types it).
constexpr uint8_t kPrintableScan[95] = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,   // ' '..'/'
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 39, 39, 51, 13, 52, 53,   // '0'..'?'
    3,  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,   // '@'..'O'
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 7,  12,   // 'P'..'_'
    41, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,   // '`'..'o'
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 41,       // 'p'..'~'
};
}  // namespace

uint8_t altLetterScan(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return 0;
    return kLetterScan[letter - 'A'];
}

char altScanLetter(uint8_t scan) {
    for (int i = 0; i < 26; ++i)
        if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
    return 0;
}

uint8_t charScan(uint8_t ch) {
    switch (ch) {
    case 8: case 127: return scan::BkSp;
    case 9: return scan::Tab;
    case 10: case 13: return scan::Enter;
    case 27: return scan::Esc;
    default: break;
    }
    if (ch >= 1 && ch <= 26) return kLetterScan[ch - 1];   // Ctrl + letter
    if (ch >= 32 && ch <= 126) return kPrintableScan[ch - 32];
    return 0;
}

KeyWord keyForChar(uint8_t ch) {
    if (ch == 127) return KeyWord{8, scan::BkSp};   // the Backspace key of a terminal
    return KeyWord{ch, charScan(ch)};
}

}  // namespace plat
