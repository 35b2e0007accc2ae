// The character classes of AutoLISP source, shared by the analyzer's scanner, the listing and
// the parenthesis checker, so that all three cut tokens and lines alike.
#pragma once
#include <array>
#include <cstdint>

namespace lexical {

// A character that ends a token; a long line may be wrapped after it.
constexpr bool isDelimiter(uint8_t c) {
    return c < 32 || c == ' ' || c == '"' || c == '(' || c == ')' || c == '\'' || c == ';';
}

// isDelimiter by byte, for inner loops.
inline constexpr std::array<bool, 256> kDelimiter = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = isDelimiter(static_cast<uint8_t>(c));
    return t;
}();

// A double quote after the characters prev (just before it) and prevPrev (before that) is
// escaped by a single backslash; after two backslashes the backslash itself was escaped.
constexpr bool quoteEscaped(uint8_t prev, uint8_t prevPrev) {
    return prev == '\\' && prevPrev != '\\';
}

// What a character outside strings does between tokens: one table look-up instead of a test
// per kind. The apostrophe starts a token.
enum class CharClass : uint8_t { Token, Blank, Parenthesis, End, Quote, Comment, Control };

constexpr CharClass charClass(uint8_t c) {
    if (c == ' ') return CharClass::Blank;
    if (c == '(' || c == ')') return CharClass::Parenthesis;
    if (c == '\r') return CharClass::End;   // the scanner's end-of-line marker
    if (c == '"') return CharClass::Quote;
    if (c == ';') return CharClass::Comment;
    if (c < 32) return CharClass::Control;
    return CharClass::Token;
}

inline constexpr std::array<CharClass, 256> kCharClass = [] {
    std::array<CharClass, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = charClass(static_cast<uint8_t>(c));
    return t;
}();

}  // namespace lexical
