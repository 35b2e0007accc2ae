// The headless key script: every token kind, bad tokens, and consumption from a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/keyscript.h"
#include "tests/support/harness.h"

namespace {

using plat::KeyWord;
using plat::ScriptToken;

struct KeyCase {
    const char* token;
    KeyWord key;
};

// Each name is parsed alone, starting at position 0. Alt letters keep the plain letter's scan with
// ch 0, so "A-A" gives 0,30 where "a" gives 'a',30. The lowercase "a-h" is accepted too. C-C gives
// ch 3 with C's scan 46.
TEST(KeyScript, EveryKeyName) {
    namespace sc = plat::scan;
    const KeyCase cases[] = {
        {"a", {'a', 30}},          {"Z", {'Z', 44}},          {"1", {'1', 2}},
        {"?", {'?', 53}},          {"Enter", {13, sc::Enter}}, {"Esc", {27, sc::Esc}},
        {"Tab", {9, sc::Tab}},     {"BkSp", {8, sc::BkSp}},    {"Space", {' ', sc::Space}},
        {"F1", {0, 59}},           {"F5", {0, 63}},            {"F10", {0, 68}},
        {"C-F1", {0, 94}},         {"C-F8", {0, 101}},         {"A-A", {0, 30}},
        {"A-B", {0, 48}},          {"A-C", {0, 46}},           {"A-X", {0, 45}},
        {"a-h", {0, 35}},          {"Home", {0, 71}},          {"End", {0, 79}},
        {"PgUp", {0, 73}},         {"PgDn", {0, 81}},          {"Up", {0, 72}},
        {"Down", {0, 80}},         {"Left", {0, 75}},          {"Right", {0, 77}},
        {"Ins", {0, 82}},          {"Del", {0, 83}},           {"C-Left", {0, 115}},
        {"C-Right", {0, 116}},     {"C-Home", {0, 119}},       {"C-End", {0, 117}},
        {"S-Tab", {0, 15}},        {"C-C", {3, 46}},           {"C-Y", {25, 21}},
        {"ahead:Esc", {27, 1}},
    };
    for (const auto& c : cases) {
        size_t pos = 0;
        std::string error;
        auto t = plat::nextScriptToken(c.token, pos, error);
        ASSERT_TRUE(t) << c.token << ": " << error;
        ASSERT_EQ(t->kind, ScriptToken::Kind::Keys) << c.token;
        ASSERT_EQ(t->keys.size(), 1u) << c.token;
        EXPECT_EQ(t->keys[0], c.key) << c.token;
        // rfind at position 0 is a prefix test, so the ahead flag must be set exactly for names
        // written with "ahead:".
        EXPECT_EQ(t->ahead, std::string(c.token).rfind("ahead:", 0) == 0) << c.token;
    }
}

// One position is carried through the whole script, so leading blanks are skipped. Each call
// returns the next token: the four-key text, three mouse tokens, the wait, the ahead: click, a
// lone quote and x.
TEST(KeyScript, TextMouseAndWaitTokens) {
    std::string script = "  \"ab c\"  click:3,4 rclick:80,25 both:1,1 wait:250 ahead:click:2,2 \" x";
    size_t pos = 0;
    std::string error;
    auto t = plat::nextScriptToken(script, pos, error);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->keys.size(), 4u);
    EXPECT_EQ(t->keys[2], (KeyWord{' ', 57}));
    EXPECT_TRUE(t->text);
    struct MouseCase {
        uint8_t button;
        int col, row;
        bool ahead;
    };
    // The buttons use the same codes the probe reports: 239 for click, 238 for rclick, 237 for
    // both.
    const MouseCase mice[] = {{239, 3, 4, false}, {238, 80, 25, false}, {237, 1, 1, false}};
    for (const auto& m : mice) {
        t = plat::nextScriptToken(script, pos, error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->kind, ScriptToken::Kind::Mouse);
        EXPECT_EQ(t->button, m.button);
        EXPECT_EQ(t->col, m.col);
        EXPECT_EQ(t->row, m.row);
    }
    t = plat::nextScriptToken(script, pos, error);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, ScriptToken::Kind::Wait);
    EXPECT_EQ(t->ms, 250);
    t = plat::nextScriptToken(script, pos, error);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->ahead);
    EXPECT_EQ(t->kind, ScriptToken::Kind::Mouse);
    // This quote is followed by a space and has no closing quote, yet it does not raise the
    // unterminated-text error.
    t = plat::nextScriptToken(script, pos, error);   // a lone quote is the quote character
    ASSERT_TRUE(t);
    EXPECT_EQ(t->keys[0].ch, '"');
    t = plat::nextScriptToken(script, pos, error);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->keys[0].ch, 'x');
    // At the end of the script the call returns nothing and leaves error empty. This is how the
    // end is told apart from a bad token.
    EXPECT_FALSE(plat::nextScriptToken(script, pos, error));
    EXPECT_EQ(error, "");
}

// Only the start of each error is compared, so the messages may go on with more text. The cases
// show what is rejected: only F1 to F10 are named, the first column is 1, a wait needs a number
// that is not negative, and ahead: may not prefix a wait or stand alone.
TEST(KeyScript, BadTokens) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"Enter Foo", "unknown key token 'Foo'"},
        {"F11", "unknown key token 'F11'"},
        {"C-F0", "unknown key token 'C-F0'"},
        {"click:3", "malformed mouse token 'click:3'"},
        {"click:0,5", "malformed mouse token 'click:0,5'"},
        {"rclick:a,b", "malformed mouse token 'rclick:a,b'"},
        {"both:1,2,3", "malformed mouse token 'both:1,2,3'"},
        {"wait:", "malformed wait token 'wait:'"},
        {"wait:-5", "malformed wait token 'wait:-5'"},
        {"\"open", "unterminated text token"},
        {"ahead:wait:10", "ahead: cannot be given a wait: token"},
        {"ahead:", "ahead: without a key"},
    };
    for (const auto& c : cases) {
        std::string error = plat::checkScript(c.script);
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.script << " gave: " << error;
    }
    // A valid script gives an empty error string.
    EXPECT_EQ(plat::checkScript("Enter \"two words\" wait:5 click:1,2"), "");
}

// Each consume writes the rest of the script back to the file. The text "abc" shrinks to "bc".
// After c is taken, the emptied token and its trailing blank go as well.
TEST(KeyScript, ConsumedFromTheFile) {
    mirntest::TempDir dir;
    std::string path = dir.file("keys");
    ASSERT_TRUE(mirntest::writeFile(path, "\"abc\" ahead:Esc wait:300 Enter"));
    plat::KeyScript s = plat::KeyScript::fromFile(path);
    std::string error;
    ASSERT_TRUE(s.load(error));
    s.consumeKey();
    EXPECT_EQ(mirntest::readFile(path), "\"bc\" ahead:Esc wait:300 Enter");
    s.consumeKey();
    s.consumeKey();
    EXPECT_EQ(mirntest::readFile(path), "ahead:Esc wait:300 Enter");
    EXPECT_TRUE(s.aheadWaiting());
    s.discardAhead();
    EXPECT_FALSE(s.aheadWaiting());
    // wait:300 less 100 leaves wait:200. The written file also shows that discardAhead removed
    // ahead:Esc.
    s.shortenWait(100);
    EXPECT_EQ(mirntest::readFile(path), "wait:200 Enter");
    // Another process changed the file: load() sees it.
    ASSERT_TRUE(mirntest::writeFile(path, "F1"));
    ASSERT_TRUE(s.load(error));
    EXPECT_EQ(s.peek()->keys[0], plat::keyExt(59));
    s.consumeToken();
    EXPECT_EQ(mirntest::readFile(path), "");
    EXPECT_FALSE(s.peek());

    plat::KeyScript missing = plat::KeyScript::fromFile(dir.file("none"));
    EXPECT_FALSE(missing.load(error));
    EXPECT_NE(error.find("cannot read the key file"), std::string::npos);
}

// A text token consumed one character at a time gives every character of its text in order,
// also when the rest starts with a blank of any kind (a quote followed by a tab, line feed
// or carriage return would otherwise read as the quote character).
TEST(KeyScript, TextConsumedKeyByKeyKeepsEveryCharacter) {
    // Each text puts a blank right after a character that consumeKey will remove. The rest must
    // still read as the remaining text, not as a lone quote.
    for (const std::string text : {"a b", "a  b", "a\tb", "a\nb", "a\r\tb", "x\t", "ab \t\n"}) {
        SCOPED_TRACE(text);
        // With the ahead: prefix, every character of the text must keep the ahead flag, not just
        // the first.
        for (const std::string prefix : {"", "ahead:"}) {
            plat::KeyScript s(prefix + "\"" + text + "\" Esc");
            for (char c : text) {
                const auto t = s.peek();
                ASSERT_TRUE(t) << s.lastError() << " in " << s.text();
                EXPECT_EQ(t->keys.front(), plat::keyForChar(static_cast<uint8_t>(c))) << s.text();
                EXPECT_EQ(t->ahead, !prefix.empty()) << s.text();
                s.consumeKey();
            }
            // Once every character has been taken, the Esc after the text is the next token.
            const auto esc = s.peek();
            ASSERT_TRUE(esc);
            EXPECT_EQ(esc->keys.front().ch, 27);
        }
    }
}

// refresh() skips the read while the file is the one last read or written, and sees every way
// another process changes it: renamed over with the same length, rewritten in place, removed.
TEST(KeyScript, RefreshSeesChangesByOthers) {
    mirntest::TempDir dir;
    const std::string path = dir.file("keys");
    ASSERT_TRUE(mirntest::writeFile(path, "a b c"));
    plat::KeyScript s = plat::KeyScript::fromFile(path);
    std::string error;
    ASSERT_TRUE(s.refresh(error));
    EXPECT_EQ(s.text(), "a b c");
    // consumeToken wrote "b c" itself, so refresh must return that text.
    s.consumeToken();   // written back by this object: still current
    ASSERT_TRUE(s.refresh(error));
    EXPECT_EQ(s.text(), "b c");

    // Renamed over, same length as before.
    const std::string other = dir.file("other");
    ASSERT_TRUE(mirntest::writeFile(other, "x y"));
    // "x y" has the same length as "b c", so refresh has to notice a change that is not a change
    // of length.
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    ASSERT_TRUE(s.refresh(error));
    EXPECT_EQ(s.text(), "x y");
    // Rewritten in place, shorter.
    ASSERT_TRUE(mirntest::writeFile(path, "q"));
    ASSERT_TRUE(s.refresh(error));
    EXPECT_EQ(s.text(), "q");
    // Removed: an error, as for load().
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // A removed file fails refresh with the same message load() gives.
    EXPECT_FALSE(s.refresh(error));
    EXPECT_NE(error.find("cannot read the key file"), std::string::npos);
}

}  // namespace
