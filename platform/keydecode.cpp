#include "platform/keydecode.h"

#include "platform/cp437.h"

namespace plat {

namespace {

// The PC keys a terminal sends as sequences, with the scan code the BIOS gives alone and
// with Shift, Ctrl and Alt.
struct PcKey {
    uint8_t plain, shift, ctrl, alt;
};
enum KeyIndex { KUp, KDown, KRight, KLeft, KHome, KEnd, KPgUp, KPgDn, KIns, KDel,
                KF1, KF2, KF3, KF4, KF5, KF6, KF7, KF8, KF9, KF10, KF11, KF12, KBackTab,
                KNone };
constexpr PcKey kPcKeys[] = {
    {72, 72, 141, 152},   {80, 80, 145, 160},   {77, 77, 116, 157},   {75, 75, 115, 155},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},   {59, 84, 94, 104},    {60, 85, 95, 105},
    {61, 86, 96, 106},    {62, 87, 97, 107},    {63, 88, 98, 108},    {64, 89, 99, 109},
    {65, 90, 100, 110},   {66, 91, 101, 111},   {67, 92, 102, 112},   {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140}, {15, 15, 15, 15},
};

// Final letter of "ESC [ ... X" or "ESC O ... X".
struct LetterKey {
    char final;
    KeyIndex key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', KUp}, {'B', KDown}, {'C', KRight}, {'D', KLeft}, {'H', KHome}, {'F', KEnd},
    {'P', KF1}, {'Q', KF2},   {'R', KF3},    {'S', KF4},   {'Z', KBackTab},
};

// Number of "ESC [ n ~" (vt220 style).
struct TildeKey {
    int number;
    KeyIndex key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, KHome},  {2, KIns},   {3, KDel},   {4, KEnd},   {5, KPgUp},  {6, KPgDn},
    {7, KHome},  {8, KEnd},   {11, KF1},   {12, KF2},   {13, KF3},   {14, KF4},
    {15, KF5},   {17, KF6},   {18, KF7},   {19, KF8},   {20, KF9},   {21, KF10},
    {23, KF11},  {24, KF12},
};

// The Linux console's F1..F5: "ESC [ [ A" .. "ESC [ [ E".
constexpr KeyIndex kConsoleF[] = {KF1, KF2, KF3, KF4, KF5};

// rxvt's Ctrl + arrows in SS3 form: "ESC O a" .. "ESC O d".
constexpr KeyIndex kRxvtCtrlArrows[] = {KUp, KDown, KRight, KLeft};

enum Modifier : unsigned { ModShift = 1, ModAlt = 2, ModCtrl = 4 };

InputEvent pcKey(KeyIndex k, unsigned mods) {
    const PcKey& p = kPcKeys[k];
    uint8_t scan = (mods & ModCtrl) ? p.ctrl : (mods & ModAlt) ? p.alt : (mods & ModShift) ? p.shift
                                                                                          : p.plain;
    InputEvent ev;
    ev.key = keyExt(scan);
    return ev;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers of a sequence, separated by ';' (at most four; each held below 10,000).
struct SequenceParams {
    int values[4] = {0, 0, 0, 0};
    int count = 0;      // separators seen, at most 3
    bool any = false;   // a digit was seen
};

SequenceParams readParams(const std::string& b, size_t& i) {
    SequenceParams p;
    while (i < b.size() && (isDigit(b[i]) || b[i] == ';')) {
        if (b[i] == ';') {
            if (p.count < 3) ++p.count;
        } else if (p.values[p.count] < 10000) {
            p.values[p.count] = p.values[p.count] * 10 + (b[i] - '0');
            p.any = true;
        }
        ++i;
    }
    return p;
}

// The key a sequence's final byte names. The modifiers: xterm's second parameter (or the
// only one in "ESC O 5 P"), or rxvt's finals ^ $ @.
std::optional<InputEvent> keyOfFinal(bool csi, char final, const SequenceParams& p) {
    unsigned mods = 0;
    const int modParam = p.count >= 1 ? p.values[1] : (!csi && p.any ? p.values[0] : 0);
    if (modParam >= 2) mods = static_cast<unsigned>(modParam - 1);
    if (final == '^') mods |= ModCtrl;
    if (final == '$') mods |= ModShift;
    if (final == '@') mods |= ModCtrl | ModShift;
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        for (const auto& t : kTildeKeys)
            if (t.number == p.values[0]) return pcKey(t.key, mods);
        return std::nullopt;
    }
    if (!csi && final >= 'a' && final <= 'd') return pcKey(kRxvtCtrlArrows[final - 'a'], ModCtrl);
    for (const auto& l : kLetterKeys)
        if (l.final == final) return pcKey(l.key, mods);
    return std::nullopt;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, long long nowMs) {
    if (bytes.empty()) return;
    buf_.append(bytes);
    lastByteMs_ = nowMs;
}

void KeyDecoder::clear() {
    buf_.clear();
    heldButtons_ = 0;
}

int KeyDecoder::msUntilResolved(long long nowMs) const {
    if (buf_.empty()) return -1;
    long long left = lastByteMs_ + kEscDelayMs - nowMs;
    return left <= 0 ? 0 : static_cast<int>(left);
}

std::optional<InputEvent> KeyDecoder::next(long long nowMs) {
    bool timedOut = !buf_.empty() && nowMs - lastByteMs_ >= kEscDelayMs;
    while (!buf_.empty()) {
        std::optional<InputEvent> ev;
        size_t used = decodeHead(timedOut, ev);
        if (used == 0) return std::nullopt;   // the rest of a sequence is still to come
        buf_.erase(0, used);
        if (ev) return ev;
    }
    return std::nullopt;
}

size_t KeyDecoder::decodeHead(bool timedOut, std::optional<InputEvent>& out) {
    if (buf_[0] == '\x1b') return decodeEscape(timedOut, out);
    return decodeChar(timedOut, out);
}

size_t KeyDecoder::decodeChar(bool timedOut, std::optional<InputEvent>& out) {
    unsigned char c = static_cast<unsigned char>(buf_[0]);
    if (c < 0x80) {
        if (c != 0) out = InputEvent{keyForChar(c)};
        return 1;
    }
    if (!utf8_) {   // a single-byte terminal: take the byte as Latin-1
        if (uint8_t pc = unicodeToCp437(c)) out = InputEvent{KeyWord{pc, 0}};
        return 1;
    }
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (len == 1) return 1;   // a stray continuation byte
    if (buf_.size() < len) return timedOut ? buf_.size() : 0;
    char32_t u = c & (0x3F >> (len - 1));
    for (size_t i = 1; i < len; ++i) {
        unsigned char cc = static_cast<unsigned char>(buf_[i]);
        if ((cc & 0xC0) != 0x80) return i;   // broken: drop what was read
        u = (u << 6) | (cc & 0x3F);
    }
    if (uint8_t pc = unicodeToCp437(u)) out = InputEvent{KeyWord{pc, 0}};
    return len;
}

std::optional<InputEvent> KeyDecoder::mouseEvent(unsigned code, int col, int row, bool release) {
    if (code & 64) return std::nullopt;   // wheel
    if (code & 32) return std::nullopt;   // motion
    unsigned button = code & 3;
    if (release) {
        if (button == 3) heldButtons_ = 0;   // X10 reports do not say which button
        else heldButtons_ &= ~(1u << button);
        return std::nullopt;
    }
    if (button == 3) {
        heldButtons_ = 0;
        return std::nullopt;
    }
    uint8_t scanCode;
    if (button == 1 || (heldButtons_ & ~(1u << button)) != 0) scanCode = scan::MouseBoth;
    else scanCode = button == 0 ? scan::MouseLeft : scan::MouseRight;
    heldButtons_ |= 1u << button;
    InputEvent ev;
    ev.key = keyExt(scanCode);
    ev.mouse = true;
    ev.col = col;
    ev.row = row;
    return ev;
}

size_t KeyDecoder::decodeEscape(bool timedOut, std::optional<InputEvent>& out) {
    const std::string& b = buf_;
    if (b.size() == 1) {
        if (!timedOut) return 0;
        out = InputEvent{keyForChar(27)};
        return 1;
    }
    if (b[1] == '[' || b[1] == 'O') return decodeSequence(timedOut, out);
    // Esc + a character: Alt + that key.
    unsigned char c = static_cast<unsigned char>(b[1]);
    if (c == 0x1b) {   // Esc Esc: the first is a key of its own
        out = InputEvent{keyForChar(27)};
        return 1;
    }
    if (uint8_t s = altLetterScan(static_cast<char>(c))) {
        out = InputEvent{keyExt(s)};
        return 2;
    }
    if (c >= '1' && c <= '9') {
        out = InputEvent{keyExt(static_cast<uint8_t>(kAltDigitFirst + (c - '1')))};
        return 2;
    }
    if (c == '0') {
        out = InputEvent{keyExt(static_cast<uint8_t>(kAltDigitFirst + 9))};
        return 2;
    }
    // Alt with any other key: the key itself.
    return 1;
}

// ESC [ (CSI) or ESC O (SS3), then parameters and a final byte.
size_t KeyDecoder::decodeSequence(bool timedOut, std::optional<InputEvent>& out) {
    const std::string& b = buf_;
    const bool csi = b[1] == '[';
    if (b.size() == 2) {
        if (!timedOut) return 0;
        // Nothing followed: Alt-O, or Esc and then "[" as typed.
        if (!csi) out = InputEvent{keyExt(altLetterScan('O'))};
        else out = InputEvent{keyForChar(27)};
        return csi ? 1 : 2;
    }
    // X10 mouse report: ESC [ M b x y.
    if (csi && b[2] == 'M') {
        if (b.size() < 6) return timedOut ? b.size() : 0;
        unsigned code = static_cast<unsigned char>(b[3]) - 32u;
        int col = static_cast<unsigned char>(b[4]) - 32;
        int row = static_cast<unsigned char>(b[5]) - 32;
        out = mouseEvent(code, col, row, false);
        return 6;
    }
    // Linux console F1..F5: ESC [ [ A..E.
    if (csi && b[2] == '[') {
        if (b.size() < 4) return timedOut ? b.size() : 0;
        if (b[3] >= 'A' && b[3] <= 'E') out = pcKey(kConsoleF[b[3] - 'A'], 0);
        return 4;
    }
    size_t i = 2;
    const bool sgrMouse = csi && b[2] == '<';
    const bool privateMark = csi && (b[2] == '?' || b[2] == '=' || b[2] == '>');
    if (sgrMouse || privateMark) ++i;
    const SequenceParams p = readParams(b, i);
    // Intermediate bytes (rxvt's "$" is a final byte here).
    while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F && b[i] != '$') ++i;
    if (i >= b.size()) return timedOut ? b.size() : 0;   // the final byte is still to come
    const char final = b[i];
    if (sgrMouse) {
        if ((final == 'M' || final == 'm') && p.count >= 2)
            out = mouseEvent(static_cast<unsigned>(p.values[0]), p.values[1], p.values[2],
                             final == 'm');
    } else if (!privateMark && (final == '$' || (final >= 0x40 && final <= 0x7E))) {
        out = keyOfFinal(csi, final, p);
    }   // else a report or a broken sequence: dropped
    return i + 1;
}

}  // namespace plat
