// The field editor.
#include "common/fieldedit.h"

#include <algorithm>
#include <array>

#include "platform/paths.h"
#include "platform/terminal.h"

namespace common {

namespace {

// Shared by every field of the program: Ins flips it, the cursor shape follows it, and editField
// puts it back to false when a field ends.
bool g_insertMode = false;
// Read once at the start of editField: false puts the field in question mode, where a lone YES/NO
// field ends on its first answer.
bool g_pageOpen = false;

// One selectable word of a choice hint. A left click on kHelpRow between firstColumn and
// lastColumn (inclusive) picks the word.
struct ChoiceWord {
    std::string_view word;
    int firstColumn, lastColumn;   // of the bracketed letter through the end of the word
};
// A choice field's hint row: the hint text, the column it is written from, and up to four words,
// of which only the first count are used.
struct ChoiceKind {
    std::string_view hint;
    int column;
    std::array<ChoiceWord, 4> words;
    int count;
};

// Returning nullptr for NumberField and TextField is what makes editField treat a field as free
// text rather than a choice.
const ChoiceKind* choiceOf(FieldKind kind) {
    // The word columns follow the hint's layout. Here "[Y]es" starts at column 66 and spans
    // 66..70, so a click at column 68 picks YES. "[N]o" spans 73..76.
    static const ChoiceKind yesNo{"[Y]es  [N]o", 66, {{{"YES", 66, 70}, {"NO", 73, 76}}}, 2};
    static const ChoiceKind yesNoList{
        "[Y]es  [N]o  [L]ist", 58, {{{"YES", 58, 62}, {"NO", 65, 68}, {"LIST", 71, 76}}}, 3};
    static const ChoiceKind sort{
        "[N]ame  [S]ize  [T]ime", 55, {{{"NAME", 55, 60}, {"SIZE", 63, 68}, {"TIME", 71, 76}}},
        3};
    // The two LPT words share the letter L, so applyChoiceKey makes the L key alternate between
    // LPT1 and LPT2, and C alternate between COM1 and COM2.
    static const ChoiceKind port{"[L]pt1  [L]pt2  [C]om1  [C]om2",
                                 47,
                                 {{{"LPT1", 47, 52}, {"LPT2", 55, 60}, {"COM1", 63, 68},
                                   {"COM2", 71, 76}}},
                                 4};
    static const ChoiceKind swap{
        "[E]MS  [X]MS  [D]isk", 57, {{{"EMS", 57, 61}, {"XMS", 64, 68}, {"DISK", 71, 76}}}, 3};
    static const ChoiceKind sourceText{
        "[A]uto  [C]P437", 62, {{{"AUTO", 62, 67}, {"CP437", 70, 76}}}, 2};
    static const ChoiceKind reportText{
        "[U]TF-8  [C]P437", 61, {{{"UTF-8", 61, 67}, {"CP437", 70, 76}}}, 2};
    switch (kind) {
    case FieldKind::YesNoField: return &yesNo;
    case FieldKind::SourceTextField: return &sourceText;
    case FieldKind::ReportTextField: return &reportText;
    case FieldKind::YesNoListField: return &yesNoList;
    case FieldKind::SortField: return &sort;
    case FieldKind::PortField: return &port;
    case FieldKind::SwapField: return &swap;
    default: return nullptr;
    }
}

// F10 is not in the first range, so readFieldKey lets F10 through while it turns F1..F9 and
// Ctrl-F1..F8 into code 0.
bool isFKeyOrCtrlF(int code) {
    return (code >= cmd::F1 && code <= cmd::F9) || (code >= cmd::CtrlF1 && code <= cmd::CtrlF8);
}

// The commands a number field takes; anything else is swallowed.
bool numberFieldTakes(int code) {
    // Only digits among the printable keys, so letters and punctuation never reach a number field.
    if (code >= '0' && code <= '9') return true;
    switch (code) {
    case cmd::BkSp: case cmd::Enter: case cmd::Esc:
    case cmd::Home: case cmd::Up: case cmd::PgUp: case cmd::Left: case cmd::Right:
    case cmd::End: case cmd::Down: case cmd::PgDn: case cmd::Ins: case cmd::Del:
    case cmd::CtrlLeft: case cmd::CtrlRight: case cmd::CtrlEnd: case cmd::CtrlHome:
    case cmd::RightClick: case cmd::LeftClick:
        return true;
    default:
        return (code >= cmd::F1 && code <= cmd::F10) ||
               (code >= cmd::CtrlF1 && code <= cmd::CtrlF8);
    }
}

// Since readFieldKey has already zeroed F1..F9 and the Ctrl-F keys, F10 is the only function key
// of these ranges that reaches this test from editField.
bool endsEdit(int code) {
    switch (code) {
    case cmd::Enter: case cmd::Up: case cmd::PgUp: case cmd::Down: case cmd::PgDn:
    case cmd::LeftClick:
        return true;
    default:
        return (code >= cmd::F1 && code <= cmd::F5) || (code >= cmd::F7 && code <= cmd::F10) ||
               (code >= cmd::CtrlF1 && code <= cmd::CtrlF8);
    }
}

// Word boundaries for Ctrl-Left and Ctrl-Right: path separators, extension dots, list commas and
// blanks.
bool isWordBreak(char c) { return c == '\\' || c == '.' || c == ',' || c == ' '; }

void trimTrailingBlanks(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Reads one command with the mouse pointer shown while waiting.
Command readWithPointer() {
    plat::Terminal& t = plat::Terminal::get();
    const bool mouse = t.mouseActive();
    // The pointer is visible only while a key is awaited and is hidden again before the caller
    // redraws the field.
    if (mouse) t.mouseShow();
    const Command c = readCommand();
    if (mouse) t.mouseHide();
    return c;
}

// A choice key (upper-cased character) applied to the value.
void applyChoiceKey(FieldKind kind, std::string& v, uint8_t ch) {
    // Space steps to the next word in a fixed cycle. A matching letter sets its word, and any
    // other key leaves the value unchanged. A value outside the cycle goes to the cycle's first
    // word on Space: for a sort field, "TIME" or "" both become "NAME".
    switch (kind) {
    case FieldKind::YesNoField:
        if (ch == ' ') v = v == "YES" ? "NO" : "YES";
        else if (ch == 'Y') v = "YES";
        else if (ch == 'N') v = "NO";
        break;
    case FieldKind::YesNoListField:
        if (ch == ' ') v = v == "YES" ? "NO" : v == "NO" ? "LIST" : "YES";
        else if (ch == 'Y') v = "YES";
        else if (ch == 'N') v = "NO";
        else if (ch == 'L') v = "LIST";
        break;
    case FieldKind::SortField:
        if (ch == ' ') v = v == "NAME" ? "SIZE" : v == "SIZE" ? "TIME" : "NAME";
        else if (ch == 'N') v = "NAME";
        else if (ch == 'S') v = "SIZE";
        else if (ch == 'T') v = "TIME";
        break;
    case FieldKind::PortField:
        // Space cycles LPT1, LPT2, COM1, COM2 and back to LPT1. L and C toggle within their pair,
        // landing on LPT1 or COM1 from the other kind. The keys 1 and 2 change only the number and
        // keep the kind.
        if (ch == ' ') v = v == "LPT1" ? "LPT2" : v == "LPT2" ? "COM1" : v == "COM1" ? "COM2" : "LPT1";
        else if (ch == 'L') v = v == "LPT1" ? "LPT2" : "LPT1";
        else if (ch == 'C') v = v == "COM1" ? "COM2" : "COM1";
        else if (ch == '1') { if (v == "LPT2") v = "LPT1"; else if (v == "COM2") v = "COM1"; }
        else if (ch == '2') { if (v == "LPT1") v = "LPT2"; else if (v == "COM1") v = "COM2"; }
        break;
    case FieldKind::SwapField:
        if (ch == ' ') v = v == "EMS" ? "XMS" : v == "XMS" ? "DISK" : "EMS";
        else if (ch == 'E') v = "EMS";
        else if (ch == 'X') v = "XMS";
        else if (ch == 'D') v = "DISK";
        break;
    case FieldKind::SourceTextField:
        if (ch == ' ') v = v == "AUTO" ? "CP437" : "AUTO";
        else if (ch == 'A') v = "AUTO";
        else if (ch == 'C') v = "CP437";
        break;
    case FieldKind::ReportTextField:
        if (ch == ' ') v = v == "UTF-8" ? "CP437" : "UTF-8";
        else if (ch == 'U') v = "UTF-8";
        else if (ch == 'C') v = "CP437";
        break;
    default: break;
    }
}

// References to the working value and its cursor, so that the helpers move the cursor in place.
// cur counts from 1, and maxLength caps the text.
struct TextEdit {
    std::string& v;
    int& cur;
    int maxLength;
};

// A typed character: the first key of a type-over field replaces the rest of the text.
void typeChar(TextEdit e, char ch, bool typeOverNow) {
    std::string& v = e.v;
    int& cur = e.cur;
    // Type-over cuts the text at the cursor and appends the key. For example, "ABC" with the
    // cursor at 2 and X typed gives "AX", with the cursor at 3.
    if (typeOverNow) {
        if (cur - 1 < static_cast<int>(v.size())) v.erase(static_cast<size_t>(cur - 1));
        v += ch;
        ++cur;
        return;
    }
    // After the last position is typed, cur is maxLength + 1. Typing is ignored at that point, and
    // editField's show pulls the cursor back to maxLength, so further keys overwrite the last
    // character.
    if (cur > e.maxLength) return;
    // Fills with blanks when the cursor stands beyond the end of the text, as Right can leave it.
    if (static_cast<int>(v.size()) < cur - 1) v.resize(static_cast<size_t>(cur - 1), ' ');
    if (g_insertMode) {
        // A full value loses its last character to make room, so the length never exceeds
        // maxLength. With maxLength 4, "ABCD", the cursor at 2 and X typed, the result is "AXBC".
        if (static_cast<int>(v.size()) >= e.maxLength) v.pop_back();
        v.insert(static_cast<size_t>(cur - 1), 1, ch);
    } else if (cur - 1 < static_cast<int>(v.size())) {
        v[static_cast<size_t>(cur - 1)] = ch;
    } else {
        v += ch;
    }
    ++cur;
}

void applyTextKey(TextEdit e, const Command& c, bool typeOverNow) {
    // Printable codes take c.ch, which readFieldKey may already have upper-cased.
    if (c.code >= 32 && c.code <= 126) {
        typeChar(e, static_cast<char>(c.ch), typeOverNow);
        return;
    }
    std::string& v = e.v;
    int& cur = e.cur;
    const int len = static_cast<int>(v.size());
    switch (c.code) {
    case cmd::BkSp:
        // When the cursor is past the end of the text, BkSp only moves it left and deletes
        // nothing.
        if (cur > 1) {
            if (cur - 2 < len) v.erase(static_cast<size_t>(cur - 2), 1);
            --cur;
        }
        break;
    case cmd::Del:
        if (cur - 1 < len) v.erase(static_cast<size_t>(cur - 1), 1);
        break;
    case cmd::Left:
        if (cur > 1) --cur;
        break;
    case cmd::Right:
        if (cur < e.maxLength) {
            ++cur;
            if (static_cast<int>(v.size()) < cur - 1) v.resize(static_cast<size_t>(cur - 1), ' ');
        }
        break;
    case cmd::Home: cur = 1; break;
    case cmd::End:
        trimTrailingBlanks(v);
        cur = static_cast<int>(v.size()) + 1;
        break;
    case cmd::Ins: g_insertMode = !g_insertMode; break;
    case cmd::CtrlLeft:
        // Blanks are trimmed and the cursor is clamped to the end first. The search starts two
        // characters left of the cursor, so a repeated press passes the break it stopped after.
        // For "C:\UTIL\LIST" with the cursor at 13, the backslash at 8 puts the cursor at 9; a
        // second press finds the backslash at 3 and puts it at 4.
        if (cur > 1) {
            trimTrailingBlanks(v);
            cur = std::min(cur, static_cast<int>(v.size()) + 1);
            int found = 0;
            for (int p = cur - 2; p >= 1; --p)
                if (isWordBreak(v[static_cast<size_t>(p - 1)])) { found = p; break; }
            cur = found + 1;
        }
        break;
    case cmd::CtrlRight:
        if (cur < e.maxLength) {
            // The search looks forward from the character under the cursor and stops just after
            // the first break. For "C:\UTIL" with the cursor at 1, the backslash at 3 gives 4.
            // With no break ahead, the cursor goes to the end of the trimmed text.
            int found = 0;
            for (int p = cur; p <= static_cast<int>(v.size()); ++p)
                if (isWordBreak(v[static_cast<size_t>(p - 1)])) { found = p; break; }
            if (found != 0) {
                cur = found + 1;
            } else {
                trimTrailingBlanks(v);
                cur = static_cast<int>(v.size()) + 1;
            }
        }
        break;
    case cmd::CtrlEnd:
        // Deletes from the cursor to the end.
        if (cur - 1 < len) v.erase(static_cast<size_t>(cur - 1));
        break;
    case cmd::CtrlHome:
        // Deletes everything left of the cursor and moves the cursor to the start.
        v.erase(0, static_cast<size_t>(std::min(cur - 1, len)));
        cur = 1;
        break;
    default: break;
    }
}

// The next key as a field takes it: a click on the menu bar or the program bar is that
// bar's command, a right click in a choice field is a Space, letters are upper case unless
// the field keeps their case, and F-keys are no keys here. A number field swallows the keys
// it refuses; the key read in their place is taken as it comes.
Command readFieldKey(const FieldOptions& o, bool choice) {
    Command c = readWithPointer();
    // Row 1 is the menu bar and row 2 the user-program bar. A click off any entry, or with no
    // programBar given, stays a LeftClick carrying its position.
    if (c.code == cmd::LeftClick && !o.ignoreBarClicks) {
        int translated = 0;
        if (c.row == 1) translated = menuBarCommandAt(c.column);
        else if (c.row == 2 && o.programBar) translated = programBarCommandAt(*o.programBar, c.column);
        if (translated != 0) c.code = translated;
    }
    if (choice && c.code == cmd::RightClick) {
        c.code = cmd::Blank;
        c.ch = ' ';
    }
    // Choice fields are always upper-cased, so y and n match the Y and N tests. For a lower-case
    // letter, the code is replaced along with ch.
    if (!o.keepCase || choice) {
        c.ch = plat::upCase(c.ch);
        if (c.code >= 'a' && c.code <= 'z') c.code = c.ch;
    }
    // Code 0 ends nothing and matches no key, so the key is inert. This runs after the bar
    // translation above.
    if (isFKeyOrCtrlF(c.code)) c.code = 0;
    if (o.kind == FieldKind::NumberField) {
        while (!numberFieldTakes(c.code)) c = readWithPointer();
    }
    return c;
}

// A key in a choice field. A click on a word of the hint row chooses it (and never ends the
// edit by itself); Y and N answer a question. Returns whether an answer was given.
bool choiceFieldKey(const ChoiceKind& choice, FieldKind kind, Command& c, std::string& w) {
    // Keys, and clicks off the hint row, go to applyChoiceKey through their character.
    if (c.code != cmd::LeftClick || c.row != kHelpRow) {
        applyChoiceKey(kind, w, c.ch);
        // Any Y or N counts as an answer, but editField uses it only for a YesNoField in question
        // mode.
        return c.ch == 'Y' || c.ch == 'N';
    }
    bool answered = false;
    for (int i = 0; i < choice.count; ++i) {
        const ChoiceWord& word = choice.words[static_cast<size_t>(i)];
        if (c.column >= word.firstColumn && c.column <= word.lastColumn) {
            w = std::string(word.word);
            answered = true;
        }
    }
    // A click on the hint row is spent here, whether or not it hit a word, so it never ends the
    // edit.
    c.code = 0;
    return answered;
}

}  // namespace

std::string_view fieldHint(FieldKind kind) {
    const ChoiceKind* k = choiceOf(kind);
    return k ? k->hint : std::string_view{};
}

int fieldHintColumn(FieldKind kind) {
    const ChoiceKind* k = choiceOf(kind);
    return k ? k->column : 0;
}

bool insertMode() { return g_insertMode; }
void setInsertMode(bool on) { g_insertMode = on; }
bool pageOpen() { return g_pageOpen; }
void setPageOpen(bool open) { g_pageOpen = open; }

Command editField(std::string& value, int column, int row, int displayWidth, int maxLength,
                  const FieldOptions& o) {
    plat::Terminal& term = plat::Terminal::get();
    plat::Screen& s = term.screen();
    const ColourSet& colours = common::colours();
    const ChoiceKind* choice = choiceOf(o.kind);
    // The mode is fixed for the whole edit, even if pageOpen changes while it runs.
    const bool questionMode = !g_pageOpen;
    // The cap of kTextLength (255) keeps every field within the record's longest text limit.
    maxLength = std::clamp(maxLength, 1, static_cast<int>(kTextLength));
    displayWidth = std::max(displayWidth, 1);

    // A question on the prompt row first clears its width in the window colour, so no earlier
    // prompt text shows behind the field.
    if (row == kPromptRow) s.writeText(row, column, std::string(displayWidth, ' '), colours.windowAttr);
    std::string w = plat::cut(value, static_cast<size_t>(maxLength));
    // Kept for Esc, which restores it together with the first cursor position and type-over.
    const std::string original = w;
    const int firstCursor = std::clamp(o.startCursor, 1, maxLength);
    int cur = firstCursor;
    int scroll = 0;
    bool firstKey = true;
    if (choice) s.writeKeepAttr(kHelpRow, choice->column, choice->hint);

    // Text mode 7 gets its own half-block cursor shape; other modes use kCursorHalfBlock. The half
    // block marks insert mode.
    const plat::CursorShape halfBlock =
        (term.videoMode() & 0xFF) == 7 ? plat::CursorShape{8, 13, false} : plat::kCursorHalfBlock;
    // Clamps the cursor and scrolls so that it stays inside the window. With displayWidth 10, the
    // cursor at 15 and scroll 0, scroll becomes 5: characters 6..15 are shown and the cursor sits
    // at column + 9.
    auto show = [&]() {
        cur = std::clamp(cur, 1, maxLength);
        if (scroll + displayWidth < cur) scroll = cur - displayWidth;
        if (cur < scroll + 1) scroll = cur - 1;
        const std::string visible =
            static_cast<int>(w.size()) > scroll ? w.substr(static_cast<size_t>(scroll)) : "";
        s.writeKeepAttr(row, column, plat::padCut(visible, static_cast<size_t>(displayWidth)));
        s.setCursor(row, column + cur - scroll - 1);
        s.setCursorShape(g_insertMode ? halfBlock : plat::kCursorNormal);
    };

    Command c;
    for (;;) {
        show();

        c = readFieldKey(o, choice != nullptr);

        if (c.code == cmd::Esc) {
            // The first Esc on a changed value undoes the edit and keeps editing. An Esc on an
            // unchanged value, or with escUndoesFirst off, ends the field.
            if (w == original || !o.escUndoesFirst) break;
            w = original;
            cur = firstCursor;
            firstKey = true;
            continue;
        }

        bool answered = false;   // question mode: a YES/NO answer was given
        if (choice) {
            answered = choiceFieldKey(*choice, o.kind, c, w);
        } else {
            // In question mode a click on a text field is dropped instead of ending it.
            if (c.code == cmd::LeftClick && questionMode) c.code = 0;
            else applyTextKey(TextEdit{w, cur, maxLength}, c, o.typeOver && firstKey);
        }
        firstKey = false;

        if (questionMode && o.kind == FieldKind::YesNoField) {
            // A click that was not spent on the hint row also answers, so the caller sees Enter
            // whatever ended the question.
            if (answered || c.code == cmd::Enter || c.code == cmd::LeftClick) {
                c.code = cmd::Enter;
                break;
            }
            continue;   // every other command is ignored in a question
        }
        if (endsEdit(c.code)) break;
    }

    // Escaping a question is taken as NO.
    if (c.code == cmd::Esc && questionMode && o.kind == FieldKind::YesNoField) w = "NO";
    show();
    // Blanks padded in by Right or by moving past the end are removed here.
    value = plat::trim(w);
    g_insertMode = false;
    s.setCursorShape(plat::kCursorHidden);
    return c;
}

}  // namespace common
