/*
 * Implements the installer's keyboard questions. classify turns each key into an editing action:
 * extended keys arrive with ch 0 and a code, and WordStar-style control letters map to the same
 * actions. inputField redraws the field after every key and applies the action. It returns the
 * trimmed text on Enter. answerPrompt and numberPrompt place a field just after their prompt and
 * keep asking until the answer is allowed, showing their complaint on the row below.
 */
#include "installer/input.h"

#include "platform/paths.h"

namespace mirnin {

namespace {

// Editing codes: the extended keys (scan + 100) and their control-letter twins.
constexpr int kHome = 171, kLeft = 175, kRight = 177, kEnd = 179, kIns = 182, kDel = 183;
// Backspace and Enter are the ASCII control codes.
constexpr int kBackspace = 8, kEnter = 13;
constexpr int kCtrlD = 4, kCtrlG = 7, kCtrlR = 18, kCtrlS = 19;

enum class Edit { None, Char, Backspace, Enter, Del, Left, Right, Home, End, Ins };

// Control codes are matched before the printable-range test, because all of them are below 32 and
// would otherwise be dropped.
Edit classify(const InKey& key, bool digitsOnly) {
    if (key.ch == 0) {
        switch (key.code) {
            case kHome: return Edit::Home;
            case kLeft: return Edit::Left;
            case kRight: return Edit::Right;
            case kEnd: return Edit::End;
            case kIns: return Edit::Ins;
            case kDel: return Edit::Del;
            default: return Edit::None;
        }
    }
    switch (key.ch) {
        case kBackspace: return Edit::Backspace;
        case kEnter: return Edit::Enter;
        case kCtrlG: return Edit::Del;
        case kCtrlS: return Edit::Left;
        case kCtrlD: return Edit::Right;
        case kCtrlR: return Edit::Home;
        default: break;
    }
    // A digit-only field refuses every other printable key, space included.
    if (digitsOnly) return key.ch >= '0' && key.ch <= '9' ? Edit::Char : Edit::None;
    return key.ch >= 32 && key.ch <= 126 ? Edit::Char : Edit::None;
}

}  // namespace

std::string inputField(Session& session, const FieldSpec& spec) {
    plat::Screen& screen = session.screen();
    const uint8_t attr = session.attrs().dialog;
    // A width of zero or less is treated as 1, so the field always has one column.
    const size_t width = static_cast<size_t>(spec.width > 0 ? spec.width : 1);
    // On a monochrome display the insert cursor is the explicit 8..13 shape instead of the half
    // block.
    const plat::CursorShape insertShape =
        session.mono() ? plat::CursorShape{8, 13, false} : plat::kCursorHalfBlock;
    // Initial text longer than the field is cut to the width. The cursor still starts at column 0.
    std::string text = spec.initial.substr(0, width);
    size_t pos = 0;
    bool insert = false;
    bool first = true;

    for (;;) {
        // padCut fills the rest of the field with blanks so erased characters disappear from the
        // screen.
        screen.writeText(spec.row, spec.col, plat::padCut(text, width), attr);
        screen.setCursor(spec.row, spec.col + static_cast<int>(pos));
        screen.setCursorShape(insert ? insertShape : plat::kCursorNormal);
        const InKey key = session.readKey();
        const Edit edit = classify(key, spec.digitsOnly);
        // Ignored keys do not count as the first key, so replaceFirst stays armed until a real
        // edit.
        if (edit == Edit::None) continue;
        const bool firstKey = first;
        first = false;
        switch (edit) {
            case Edit::Char:
                // On the first key the cursor is still at 0, so erase(pos) clears the whole
                // initial text. Example: initial "C:\MIRN", typing D leaves "D" with the cursor at
                // 1.
                if (firstKey && spec.replaceFirst) {
                    text.erase(pos);
                    text += static_cast<char>(key.ch);
                    pos = text.size();
                } else if (pos < width) {
                    if (insert) {
                        // In insert mode a full field loses its last character so that the length
                        // stays within the width.
                        if (text.size() >= width) text.pop_back();
                        text.insert(pos, 1, static_cast<char>(key.ch));
                    } else if (pos < text.size()) {
                        text[pos] = static_cast<char>(key.ch);
                    } else {
                        text += static_cast<char>(key.ch);
                    }
                    ++pos;
                }
                break;
            case Edit::Backspace:
                if (pos > 0) text.erase(--pos, 1);
                break;
            case Edit::Del:
                if (pos < text.size()) text.erase(pos, 1);
                break;
            case Edit::Left:
                if (pos > 0) --pos;
                break;
            case Edit::Right:
                if (pos < text.size()) ++pos;
                else if (pos < width) text += ' ', ++pos;
                break;
            case Edit::Home: pos = 0; break;
            case Edit::End:
                // End first drops trailing spaces so the cursor lands just after the last real
                // character.
                text = plat::trimTrailing(text);
                pos = text.size();
                break;
            case Edit::Ins: insert = !insert; break;
            case Edit::Enter:
                // The normal cursor is restored because insert mode may have changed it.
                screen.setCursorShape(plat::kCursorNormal);
                return plat::trim(text);
            case Edit::None: break;
        }
    }
}

char answerPrompt(Session& session, int row, std::string_view question,
                  std::string_view letters, char defaultLetter) {
    for (;;) {
        session.clearRow(row);
        session.writeAt(row, 1, " " + std::string(question), session.attrs().dialog);
        FieldSpec spec;
        spec.row = row;
        // " " + question takes columns 1 to size+1, and one blank column is left before the
        // one-character field.
        spec.col = static_cast<int>(question.size()) + 3;
        spec.width = 1;
        const std::string answer = inputField(session, spec);
        // Clears the previous "Invalid response." line before the new answer is judged.
        session.clearRow(row + 1);
        // Only the first character counts, upper-cased, so 'c' answers "RQC" as 'C'. An empty
        // answer takes the default letter, which is not itself checked against the letters.
        const char letter =
            answer.empty() ? defaultLetter : static_cast<char>(plat::upCase(uint8_t(answer[0])));
        if (letters.find(letter) != std::string_view::npos) return letter;
        session.writeAt(row + 1, 1, " Invalid response.", session.attrs().dialog);
    }
}

long long numberPrompt(Session& session, int row, std::string_view prompt, int width,
                       long long value, long long lo, long long hi) {
    // An out-of-range starting value shows an empty field rather than a number that would be
    // refused.
    std::string shown = value >= lo && value <= hi ? plat::longToString(value) : "";
    for (;;) {
        session.clearRow(row);
        session.writeAt(row, 1, " " + std::string(prompt), session.attrs().dialog);
        FieldSpec spec;
        spec.row = row;
        spec.col = static_cast<int>(prompt.size()) + 3;
        spec.width = width;
        spec.initial = shown;
        spec.replaceFirst = true;
        spec.digitsOnly = true;
        const std::string answer = inputField(session, spec);
        session.clearRow(row + 1);
        long long number = 0;
        // Blank input, a failed parse or a number outside lo..hi all re-ask. Example: lo 0, hi
        // 100, entering 250 shows the range message.
        if (!answer.empty() && plat::parseLong(answer, number) && number >= lo && number <= hi)
            return number;
        session.writeAt(row + 1, 1, " Please enter value within range.", session.attrs().dialog);
        // After a bad answer, the retry field starts empty instead of showing the old value.
        shown.clear();
    }
}

}  // namespace mirnin
