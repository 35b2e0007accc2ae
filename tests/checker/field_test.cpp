// The command line, the key codes, the Go-to field and the hand-off number.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/gotofield.h"
#include "checker/handoff.h"
#include "checker/input.h"
#include "checker/options.h"
#include "platform/keys.h"

using namespace mirnck;

namespace {

// Options come as a 20-character string whose single characters each set one option; the tab size
// is read at index 9 and K at index 10, as the loading tests' optionString shows.
TEST(Options, DecodesThePositionsTheCheckerReads) {
    CheckerOptions o;
    //                                  5    10   15   20
    ASSERT_TRUE(parseCheckerArgs({"C:\\A.LSP", "00001000051100000011"}, o));
    EXPECT_TRUE(o.monochrome);
    EXPECT_EQ(o.tabSize, 5);
    EXPECT_EQ(o.k, 1);
    EXPECT_EQ(o.lineBufferSize, 1024u);
    EXPECT_TRUE(o.mouse);
    EXPECT_TRUE(o.lineMode);
    EXPECT_TRUE(o.resistor);

    // A ':' at index 10 gives K = 10, since K is the character's code minus '0'. The line buffer
    // is then K kilobytes: 10 * 1024.
    ASSERT_TRUE(parseCheckerArgs({"C:\\A.LSP", "0000000000:000000000"}, o));
    EXPECT_FALSE(o.monochrome);
    EXPECT_EQ(o.tabSize, 2);   // 0 counts as 2
    EXPECT_EQ(o.k, 10);
    EXPECT_EQ(o.lineBufferSize, 10u * 1024);

    // K is not limited to digits. '!' gives -15, and K of 0 or below still gets a 1024-byte
    // buffer. 'o' (63) gets 63 * 1024, while 'p' (64) and above are capped at 65520 bytes.
    struct {
        char k;
        int expectK;
        size_t bytes;
    } ks[] = {{'0', 0, 1024}, {'!', -15, 1024}, {'o', 63, 63u * 1024}, {'p', 64, 65520},
              {'z', 74, 65520}};
    for (const auto& c : ks) {
        std::string opt(20, '0');
        opt[10] = c.k;
        ASSERT_TRUE(parseCheckerArgs({"C:\\A.LSP", opt}, o));
        EXPECT_EQ(o.k, c.expectK) << c.k;
        EXPECT_EQ(o.lineBufferSize, c.bytes) << c.k;
    }
    // A source path longer than 56 characters is kept to its first 56.
    ASSERT_TRUE(parseCheckerArgs({std::string(60, 'X'), std::string(20, '0')}, o));
    EXPECT_EQ(o.sourcePath.size(), 56u);
}

// Only a path plus an option string of exactly 20 characters is accepted. A non-digit at index 9,
// the tab size, is refused as well.
TEST(Options, RefusesOtherArgumentLists) {
    CheckerOptions o;
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"C:\\A.LSP"},
        {"C:\\A.LSP", std::string(20, '0'), "X"},
        {"C:\\A.LSP", std::string(19, '0')},
        {"C:\\A.LSP", std::string(21, '0')},
        {"C:\\A.LSP", "000000000x0000000000"},
    };
    for (const auto& args : bad) EXPECT_FALSE(parseCheckerArgs(args, o)) << args.size();
    const std::string usage = usageText();
    EXPECT_EQ(usage.substr(0, 2), "\n\n");
    EXPECT_NE(usage.find("  Version 2.11  "), std::string::npos);
    EXPECT_NE(usage.find("\nMIRNCK is not a stand-alone program. It must be executed by "
                         "MIRNWB\n\n"),
              std::string::npos);
}

// Letters come back upper-cased in ch, while code keeps the key as typed. Different keys may share
// one code, as F8 and Alt+E both give 166. Both mouse buttons together act as Esc, and an unmapped
// Alt key gives 0 for both fields.
TEST(Keys, MapIntoTheSharedCodeSpace) {
    struct {
        plat::KeyWord key;
        int ch, code;
    } cases[] = {
        {plat::keyChar('g'), 'G', 'g'},
        {plat::keyChar(27, plat::scan::Esc), 27, 27},
        {plat::keyExt(plat::scan::F8), 0, 166},
        {plat::keyExt(plat::altLetterScan('E')), 0, 166},
        {plat::keyExt(plat::altLetterScan('A')), 0, 163},
        {plat::keyExt(plat::scan::ShiftTab), 0, 158},
        {plat::keyExt(plat::scan::Home), 0, 171},
        {plat::keyExt(plat::scan::PgDn), 0, 181},
        {plat::keyExt(plat::scan::Del), 0, 183},
        {plat::keyExt(plat::scan::MouseLeft), 0, 239},
        {plat::keyExt(plat::scan::MouseRight), 0, 238},
        {plat::keyExt(plat::scan::MouseBoth), 27, 27},
        {plat::keyExt(plat::altLetterScan('Q')), 0, 0},
    };
    for (const auto& c : cases) {
        const CheckerKey k = mapKey(c.key);
        EXPECT_EQ(k.ch, c.ch) << c.key.word();
        EXPECT_EQ(k.code, c.code) << c.key.word();
    }
}

// Keys for the field: digits, and names for the editing keys.
CheckerKey K(const std::string& name) {
    // A one-character name is a plain key whose ch and code are both that character. An unknown
    // name fails the test and returns an empty key.
    if (name.size() == 1) return CheckerKey{static_cast<uint8_t>(name[0]), name[0]};
    if (name == "Ins") return CheckerKey{0, code::Ins};
    if (name == "Del") return CheckerKey{0, code::Del};
    if (name == "Left") return CheckerKey{0, code::Left};
    if (name == "Right") return CheckerKey{0, code::Right};
    if (name == "Home") return CheckerKey{0, code::Home};
    if (name == "End") return CheckerKey{0, code::End};
    if (name == "BkSp") return CheckerKey{8, code::BkSp};
    ADD_FAILURE() << name;
    return {};
}

// In overwrite mode a ninth digit is ignored and pos stays at 8. In insert mode on a full field
// the digits shift right and the last one is lost: "12345678" with 9 typed at Home becomes
// "91234567". Moving right past the text adds nothing until a digit is typed, which then pads the
// gap with blanks ("1  5"). Keys the field does not handle still return Continue.
TEST(GotoField, EditsLikeAFieldOfEightDigits) {
    struct Case {
        bool insert;
        std::vector<std::string> keys;
        std::string text;
        int pos;
    } cases[] = {
        {false, {"1", "2", "3"}, "123", 3},
        {false, {"1", "2", "3", "Home", "9"}, "923", 1},               // overwrite replaces
        {true, {"1", "2", "3", "Home", "9"}, "9123", 1},               // insert shifts
        {true, {"1", "2", "3", "4", "5", "6", "7", "8", "Home", "9"}, "91234567", 1},
        {false, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "12345678", 8},
        {false, {"1", "2", "BkSp"}, "1", 1},
        {false, {"1", "2", "Home", "Del"}, "2", 0},
        {false, {"1", "Right", "Right", "5"}, "1  5", 4},              // past the end: blanks
        {false, {"1", "Right", "Right", "End"}, "1", 1},
        {false, {"Left", "BkSp", "a", "Z", "7"}, "7", 1},              // letters ignored
        {false, {"1", "Ins", "Home", "2"}, "21", 1},
    };
    for (const Case& c : cases) {
        GotoField f;
        f.insert = c.insert;
        for (const auto& k : c.keys) EXPECT_EQ(f.apply(K(k)), GotoField::Result::Continue);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.pos, c.pos);
    }
    GotoField f;
    EXPECT_EQ(f.apply(CheckerKey{13, code::Enter}), GotoField::Result::Enter);
    EXPECT_EQ(f.apply(CheckerKey{27, code::Esc}), GotoField::Result::Cancel);
    // Surrounding blanks are allowed, but a blank between digits makes the value 0, the same as an
    // empty field.
    EXPECT_EQ(gotoValue(" 42 "), 42);
    EXPECT_EQ(gotoValue(""), 0);
    EXPECT_EQ(gotoValue("0"), 0);
    EXPECT_EQ(gotoValue("1 5"), 0);
    EXPECT_EQ(gotoValue("99999999"), 99999999);
}

// The number may follow blanks or a tab and be followed by blanks, but any other trailing
// character fails. An out-of-range value is clamped to the largest long long rather than refused.
TEST(Handoff, ReadsTheNumberAtTheStartOfTheLine) {
    struct {
        const char* line;
        bool ok;
        long long value;
    } cases[] = {
        {"120", true, 120}, {"   7", true, 7}, {"\t12 ", true, 12}, {"-3", true, -3},
        {"", false, 0},     {"abc", false, 0}, {"12x", false, 0},  {"99999999999999999999999", true, 9223372036854775807LL},
    };
    for (const auto& c : cases) {
        long long v = 0;
        EXPECT_EQ(parseHandoffNumber(c.line, v), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.line;
        }
    }
}

}  // namespace
