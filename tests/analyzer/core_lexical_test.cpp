// The shared character classes: token delimiters, the escaped quote, and what a character
// does between tokens.
#include <gtest/gtest.h>

#include "analyzer/lexical.h"

namespace {

using lexical::CharClass;

// Checks both the function and the 256-entry table for every byte, so the two must agree: bytes 0
// to 31 and the listed punctuation delimit, while 127 and above do not.
TEST(Lexical, DelimitersAndTheirByteTable) {
    struct Case {
        uint8_t c;
        bool delimiter;
    };
    const Case cases[] = {
        {' ', true},  {'"', true},  {'(', true},  {')', true},  {'\'', true}, {';', true},
        {'\t', true}, {'\r', true}, {0, true},    {31, true},   {'a', false}, {'Z', false},
        {'0', false}, {'.', false}, {'\\', false}, {'#', false}, {'$', false}, {'*', false},
        {127, false}, {128, false}, {255, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(lexical::isDelimiter(k.c), k.delimiter) << int(k.c);
        EXPECT_EQ(lexical::kDelimiter[k.c], k.delimiter) << int(k.c);
    }
}

// A quote counts as escaped only when the character before it is a backslash that is not itself
// preceded by one; 0 stands for no character.
TEST(Lexical, QuoteEscapedOnlyBySingleBackslash) {
    struct Case {
        uint8_t prev, prevPrev;
        bool escaped;
    };
    const Case cases[] = {
        {'\\', 'x', true},    // x\"  escaped
        {'\\', 0, true},      // \" at the start of a line
        {'\\', '\\', false},  // \\"  the backslash was escaped, the quote is not
        {'x', '\\', false},   // \x"
        {0, 0, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(lexical::quoteEscaped(k.prev, k.prevPrev), k.escaped)
            << k.prev << " " << k.prevPrev;
}

// Tab and the other control bytes are Control, not Blank; carriage return ends a line; apostrophe,
// backslash and high bytes count as part of a token.
TEST(Lexical, CharacterClassesBetweenTokens) {
    struct Case {
        uint8_t c;
        CharClass kind;
    };
    const Case cases[] = {
        {' ', CharClass::Blank},       {'(', CharClass::Parenthesis},
        {')', CharClass::Parenthesis}, {'\r', CharClass::End},
        {'"', CharClass::Quote},       {';', CharClass::Comment},
        {'\t', CharClass::Control},    {1, CharClass::Control},
        {'\'', CharClass::Token},      {'a', CharClass::Token},
        {'\\', CharClass::Token},      {200, CharClass::Token},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(lexical::charClass(k.c), k.kind) << int(k.c);
        EXPECT_EQ(lexical::kCharClass[k.c], k.kind) << int(k.c);
    }
}

}  // namespace
