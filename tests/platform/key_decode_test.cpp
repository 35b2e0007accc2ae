// Terminal input decoding: bytes with arrival times in, BIOS key words out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/keydecode.h"

namespace {

using plat::InputEvent;
using plat::KeyDecoder;
using plat::KeyWord;

// Feeds all bytes at time 0, then lets the Esc delay pass; returns every key decoded.
std::vector<KeyWord> decodeAll(const std::string& bytes, bool utf8 = true) {
    KeyDecoder d(utf8);
    d.feed(bytes, 0);
    std::vector<KeyWord> keys;
    while (auto ev = d.next(0)) keys.push_back(ev->key);
    while (auto ev = d.next(plat::kEscDelayMs)) keys.push_back(ev->key);
    EXPECT_FALSE(d.pending()) << "bytes left over";
    return keys;
}

struct Case {
    const char* bytes;
    KeyWord key;
};

TEST(KeyDecode, EveryNamedKey) {
    const Case cases[] = {
        // Plain characters and control keys.
        {"a", {'a', 30}}, {"Q", {'Q', 16}}, {"7", {'7', 8}}, {" ", {' ', 57}},
        {"\r", {13, 28}}, {"\n", {10, 28}}, {"\t", {9, 15}}, {"\x7f", {8, 14}},
        {"\x08", {8, 14}}, {"\x03", {3, 46}}, {"\x19", {25, 21}},
        // Cursor keys: normal and application mode, xterm and vt220 forms.
        {"\x1b[A", {0, 72}}, {"\x1b[B", {0, 80}}, {"\x1b[C", {0, 77}}, {"\x1b[D", {0, 75}},
        {"\x1bOA", {0, 72}}, {"\x1bOB", {0, 80}}, {"\x1bOC", {0, 77}}, {"\x1bOD", {0, 75}},
        {"\x1b[H", {0, 71}}, {"\x1b[F", {0, 79}}, {"\x1bOH", {0, 71}}, {"\x1bOF", {0, 79}},
        {"\x1b[1~", {0, 71}}, {"\x1b[4~", {0, 79}}, {"\x1b[7~", {0, 71}}, {"\x1b[8~", {0, 79}},
        {"\x1b[2~", {0, 82}}, {"\x1b[3~", {0, 83}}, {"\x1b[5~", {0, 73}}, {"\x1b[6~", {0, 81}},
        // Function keys in the forms xterm, vt220, rxvt and the Linux console send.
        {"\x1bOP", {0, 59}}, {"\x1bOQ", {0, 60}}, {"\x1bOR", {0, 61}}, {"\x1bOS", {0, 62}},
        {"\x1b[11~", {0, 59}}, {"\x1b[12~", {0, 60}}, {"\x1b[13~", {0, 61}},
        {"\x1b[14~", {0, 62}}, {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}},
        {"\x1b[18~", {0, 65}}, {"\x1b[19~", {0, 66}}, {"\x1b[20~", {0, 67}},
        {"\x1b[21~", {0, 68}}, {"\x1b[[A", {0, 59}}, {"\x1b[[E", {0, 63}},
        // Ctrl + F1..F8 (xterm, and rxvt's caret form), Ctrl + cursor keys, Shift-Tab.
        {"\x1b[1;5P", {0, 94}}, {"\x1b[1;5Q", {0, 95}}, {"\x1b[1;5R", {0, 96}},
        {"\x1b[1;5S", {0, 97}}, {"\x1b[15;5~", {0, 98}}, {"\x1b[17;5~", {0, 99}},
        {"\x1b[18;5~", {0, 100}}, {"\x1b[19;5~", {0, 101}}, {"\x1bO5P", {0, 94}},
        {"\x1b[11^", {0, 94}}, {"\x1b[19^", {0, 101}},
        {"\x1b[1;5D", {0, 115}}, {"\x1b[1;5C", {0, 116}}, {"\x1b[1;5F", {0, 117}},
        {"\x1b[1;5H", {0, 119}}, {"\x1bOd", {0, 115}}, {"\x1bOc", {0, 116}},
        {"\x1b[7^", {0, 119}}, {"\x1b[8^", {0, 117}}, {"\x1b[Z", {0, 15}},
        // Other modifiers keep the key.
        {"\x1b[1;2A", {0, 72}}, {"\x1b[1;2P", {0, 84}}, {"\x1b[1;3D", {0, 155}},
        // Alt + digit; a lone Esc.
        {"\x1b" "1", {0, 120}}, {"\x1b" "0", {0, 129}}, {"\x1b", {27, 1}},
        // Characters beyond ASCII, typed on a UTF-8 terminal.
        {"\xc3\xa9", {130, 0}}, {"\xe2\x96\x91", {176, 0}},
    };
    for (const auto& c : cases) {
        auto keys = decodeAll(c.bytes);
        ASSERT_EQ(keys.size(), 1u) << "bytes: " << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(keys[0], c.key) << "bytes: " << testing::PrintToString(std::string(c.bytes))
                                  << " gave " << int(keys[0].ch) << "," << int(keys[0].scan);
    }
}

TEST(KeyDecode, EveryAltLetter) {
    for (char l = 'a'; l <= 'z'; ++l) {
        for (char letter : {l, static_cast<char>(l - 32)}) {
            std::string bytes = std::string("\x1b") + letter;
            auto keys = decodeAll(bytes);
            ASSERT_EQ(keys.size(), 1u) << letter;
            EXPECT_EQ(keys[0], plat::keyExt(plat::altLetterScan(letter))) << letter;
            EXPECT_EQ(plat::altScanLetter(keys[0].scan), l - 32);
        }
    }
    const uint8_t expected[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) EXPECT_EQ(plat::altLetterScan(static_cast<char>('A' + i)), expected[i]);
}

TEST(KeyDecode, EscWaitsForTheDelay) {
    KeyDecoder d;
    d.feed("\x1b", 1000);
    EXPECT_FALSE(d.next(1000));
    EXPECT_FALSE(d.next(1000 + plat::kEscDelayMs - 1)) << "a lone Esc is not decided early";
    EXPECT_EQ(d.msUntilResolved(1010), plat::kEscDelayMs - 10);
    auto ev = d.next(1000 + plat::kEscDelayMs);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->key, (KeyWord{27, 1}));
    EXPECT_EQ(d.msUntilResolved(2000), -1);

    // Esc and a letter within the delay: Alt + letter. After it: Esc, then the letter.
    d.feed("\x1b", 2000);
    d.feed("x", 2010);
    EXPECT_EQ(d.next(2010)->key, plat::keyExt(45));
    d.feed("\x1b", 3000);
    EXPECT_EQ(d.next(3000 + plat::kEscDelayMs)->key, (KeyWord{27, 1}));
    d.feed("x", 3100);
    EXPECT_EQ(d.next(3100)->key, (KeyWord{'x', 45}));

    // A sequence split over two reads completes; "ESC O" alone is Alt-O.
    d.feed("\x1b[1;", 4000);
    EXPECT_FALSE(d.next(4001));
    d.feed("5D", 4002);
    EXPECT_EQ(d.next(4002)->key, plat::keyExt(115));
    d.feed("\x1bO", 5000);
    EXPECT_FALSE(d.next(5001));
    EXPECT_EQ(d.next(5000 + plat::kEscDelayMs)->key, plat::keyExt(24));
    // Esc Esc: two Esc keys.
    auto keys = decodeAll("\x1b\x1b");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], (KeyWord{27, 1}));
}

TEST(KeyDecode, MouseReports) {
    struct MouseCase {
        const char* bytes;
        std::vector<InputEvent> events;
    };
    auto click = [](uint8_t scan, int col, int row) {
        InputEvent e;
        e.key = plat::keyExt(scan);
        e.mouse = true;
        e.col = col;
        e.row = row;
        return e;
    };
    const MouseCase cases[] = {
        // X10 reports: button + 32, column + 32, row + 32; release is button 3.
        {"\x1b[M !!\x1b[M#!!", {click(239, 1, 1)}},
        {"\x1b[M\"%*\x1b[M#%*", {click(238, 5, 10)}},
        {"\x1b[M!p9", {click(237, 80, 25)}},
        // SGR reports; right pressed while left is held: both buttons.
        {"\x1b[<0;12;7M\x1b[<2;12;7M\x1b[<2;12;7m\x1b[<0;12;7m",
         {click(239, 12, 7), click(237, 12, 7)}},
        {"\x1b[<2;200;60M", {click(238, 200, 60)}},
        // Wheel and motion are not buttons.
        {"\x1b[<64;3;3M\x1b[<32;3;3M\x1b[M`##", {}},
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        d.feed(c.bytes, 0);
        std::vector<InputEvent> got;
        while (auto ev = d.next(0)) got.push_back(*ev);
        EXPECT_EQ(got, c.events) << testing::PrintToString(std::string(c.bytes));
        EXPECT_FALSE(d.pending());
    }
}

TEST(KeyDecode, ReportsAndBrokenInputAreDropped) {
    // A device report, an unknown sequence, a broken UTF-8 byte: nothing, and the keys after
    // them still come through.
    auto keys = decodeAll("\x1b[?1;2cx\x1b[99~y\x80z\xe4", true);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].ch, 'x');
    EXPECT_EQ(keys[1].ch, 'y');
    EXPECT_EQ(keys[2].ch, 'z');
    // A terminal that is not UTF-8: the byte is taken as Latin-1.
    keys = decodeAll("\xe9", false);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], (KeyWord{130, 0}));
}

}  // namespace
