/*
 * Edits the Go-to field one key at a time and turns its text into a line number.
 * Browser::gotoPrompt calls apply for each key until Enter or Esc, then passes the text to
 * gotoValue.
 */
#include "checker/gotofield.h"

#include "platform/paths.h"

namespace mirnck {

GotoField::Result GotoField::apply(const CheckerKey& key) {
    const size_t p = static_cast<size_t>(pos);
    if (key.code >= '0' && key.code <= '9') {
        // Digits are taken only while the cursor is inside the 8 columns.
        if (pos >= kWidth) return Result::Continue;
        if (insert) {
            // Inserting into a full field drops the last character so the text never passes
            // kWidth. For example, 12345678 with pos 2 and digit 9 becomes 12934567.
            if (text.size() >= static_cast<size_t>(kWidth)) text.pop_back();
            text.insert(p, 1, static_cast<char>(key.code));
        } else if (p < text.size()) {
            text[p] = static_cast<char>(key.code);
        } else {
            text.push_back(static_cast<char>(key.code));
        }
        ++pos;
        return Result::Continue;
    }
    switch (key.code) {
    case code::BkSp:
        if (pos > 0) {
            text.erase(p - 1, 1);
            --pos;
        }
        break;
    case code::Del:
        if (p < text.size()) text.erase(p, 1);
        break;
    case code::Left:
        if (pos > 0) --pos;
        break;
    case code::Right:
        if (pos < kWidth) {
            ++pos;
            // Moving right past the end pads the text with a blank, so pos never exceeds
            // text.size(). gotoValue trims such padding.
            if (text.size() < static_cast<size_t>(pos)) text.push_back(' ');
        }
        break;
    case code::Home: pos = 0; break;
    case code::End:
        while (!text.empty() && text.back() == ' ') text.pop_back();
        pos = static_cast<int>(text.size());
        break;
    case code::Ins: insert = !insert; break;
    case code::Enter: return Result::Enter;
    case code::Esc: return Result::Cancel;
    default: break;
    }
    return Result::Continue;
}

long long gotoValue(const std::string& text) {
    const std::string t = plat::trim(text);
    if (t.empty()) return 0;
    long long value = 0;
    for (char c : t) {
        // Any non-digit, including a blank between digits, yields 0, which the prompt treats as no
        // line.
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');   // at most 8 digits
    }
    return value;
}

}  // namespace mirnck
