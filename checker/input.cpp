/*
 * Turns a raw key word into the checker's upper-cased character and key code. Plain keys keep
 * their byte as the code, while extended keys and mouse buttons become codes in the shared space
 * that the browser and the Go-to field compare against.
 */
#include "checker/input.h"

#include "platform/paths.h"

namespace mirnck {

CheckerKey mapKey(plat::KeyWord key) {
    CheckerKey k;
    if (!key.extended()) {
        k.ch = plat::upCase(key.ch);
        k.code = key.ch;
        return k;
    }
    switch (key.scan) {
    case plat::scan::MouseLeft: k.code = code::MouseLeft; return k;
    case plat::scan::MouseRight: k.code = code::MouseRight; return k;
    // Both buttons together act as Esc, which leaves the browser.
    case plat::scan::MouseBoth: k.ch = 27; k.code = code::Esc; return k;
    default: break;
    }
    if (key.scan >= 59 && key.scan <= 132) {
        // For example, scan 71 becomes 171, which is code::Home.
        k.code = key.scan + 100;
        return k;
    }
    // Alt letters that share a function key's code; only Alt+E (as F8) acts here.
    switch (plat::altScanLetter(key.scan)) {
    case 'E': k.code = 166; break;
    case 'H': k.code = 159; break;
    case 'P': k.code = 160; break;
    case 'F': k.code = 161; break;
    case 'A': k.code = 163; break;
    case 'B': k.code = 165; break;
    case 'S': k.code = 167; break;
    case 'X': k.code = 168; break;
    // Other extended keys get code 0, which the browser and the Go-to field ignore.
    default: k.code = key.scan == plat::scan::ShiftTab ? 158 : 0; break;
    }
    return k;
}

}  // namespace mirnck
