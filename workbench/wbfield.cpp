/*
 * Edits one workbench field in place and returns the command that ended the edit. Text fields use
 * TextEdit, which has insert and overtype modes and keys that jump between words. Choice fields
 * hold one of a few fixed words, chosen by its letter, by Space or by a click on the prompt row,
 * with the tables held in table(). Each pass of wbEditField draws the field, reads a key through
 * readOne (the first key may end the start-up banner), normalises it in mapFieldKey, then passes
 * it to choiceKey or TextEdit. In a dialog, command keys, outside clicks and moves between rows
 * end the edit so the caller can act on them. The result is trimmed and cut, insert mode is turned
 * off and the cursor hidden.
 */
#include "workbench/wbfield.h"

#include <vector>

#include "common/fieldedit.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace wb {

namespace {

bool looksLikeHostPath(const std::string& text) {
    // A field holding a slash or starting with '~' is treated as a host path, and its letters keep
    // their case.
    return text.find('/') != std::string::npos || (!text.empty() && text[0] == '~');
}

// Both column bounds are inclusive.
struct ClickArea {
    int from, to;
    const char* word;
};
struct ChoiceTable {
    std::vector<std::string> words;
    const char* letters;   // letters[i] chooses words[i]
    // Clicks on any other row never match a word.
    int promptRow;
    std::vector<ClickArea> areas;
};

const ChoiceTable& table(WbFieldKind kind) {
    // Letter i picks word i, so "SFPBE" follows the word order; the click areas follow screen
    // order, which for overwrite puts ESC first.
    static const ChoiceTable destination{{"SCREEN", "FILE", "PRINTER", "BROWSER", "EDITOR"},
                                         "SFPBE", 22,
                                         {{29, 36, "SCREEN"}, {39, 44, "FILE"},
                                          {47, 55, "PRINTER"}, {58, 66, "BROWSER"},
                                          {69, 76, "EDITOR"}}};
    static const ChoiceTable overwrite{{"OVERWRITE", "ESC", "APPEND"}, "OEA", 22,
                                       {{49, 53, "ESC"}, {56, 66, "OVERWRITE"},
                                        {69, 76, "APPEND"}}};
    static const ChoiceTable sort{{"NAME", "SIZE", "TIME"}, "NST", 23,
                                  {{55, 60, "NAME"}, {63, 68, "SIZE"}, {71, 76, "TIME"}}};
    static const ChoiceTable yesNo{{"YES", "NO"}, "YN", 22, {{66, 70, "YES"}, {73, 76, "NO"}}};
    // With no letters and no words, choiceForLetter stops at once and nextChoice returns an empty
    // string.
    static const ChoiceTable none{{}, "", 0, {}};
    switch (kind) {
    case WbFieldKind::Destination: return destination;
    case WbFieldKind::Overwrite: return overwrite;
    case WbFieldKind::Sort: return sort;
    case WbFieldKind::YesNo: return yesNo;
    default: return none;
    }
}

bool isCommandKey(int code) {
    // F6 falls outside the accepted range; Ctrl-F1 to Ctrl-F8 are accepted.
    return (code >= common::cmd::F1 && code <= common::cmd::F10 && code != common::cmd::F6) ||
           (code >= common::cmd::CtrlF1 && code <= common::cmd::CtrlF8);
}

// The text-editing keys shared with setup's editor.
struct TextEdit {
    std::string& v;
    int& cursor;   // from 1
    int maxLength;

    void eraseToEnd() {
        // From the cursor onward is erased; a cursor past the end erases nothing.
        if (cursor - 1 < static_cast<int>(v.size())) v.erase(cursor - 1);
    }
    void trimTrailingBlanks() {
        while (!v.empty() && v.back() == ' ') v.pop_back();
    }
    // Word jumps stop at a backslash, a dot, a comma or a blank.
    static bool isBreak(char c) { return c == '\\' || c == '.' || c == ',' || c == ' '; }

    void type(char c, bool replaceRest) {
        if (replaceRest) {
            eraseToEnd();
        } else if (cursor > maxLength) {
            return;
        }
        // A cursor beyond the text pads it with blanks: "AB" with the cursor at 5 becomes "AB  "
        // before the character lands at 5.
        if (static_cast<int>(v.size()) < cursor - 1) v.resize(cursor - 1, ' ');
        if (!replaceRest && common::insertMode()) {
            // Inserting into a full field drops the last character first, so the length stays at
            // maxLength.
            if (static_cast<int>(v.size()) >= maxLength) v.pop_back();
            v.insert(v.begin() + (cursor - 1), c);
        } else if (cursor - 1 < static_cast<int>(v.size())) {
            v[cursor - 1] = c;
        } else {
            v += c;
        }
        if (static_cast<int>(v.size()) > maxLength) v.resize(maxLength);
        ++cursor;   // the next cycle keeps it within maxLength
    }

    void key(int code) {
        using namespace common::cmd;
        int len = static_cast<int>(v.size());
        switch (code) {
        case BkSp:
            if (cursor > 1) {
                // Backspace past the end of the text only moves the cursor.
                if (cursor - 2 < len) v.erase(cursor - 2, 1);
                --cursor;
            }
            break;
        case Del:
            if (cursor - 1 < len) v.erase(cursor - 1, 1);
            break;
        case Left:
            if (cursor > 1) --cursor;
            break;
        case Right:
            if (cursor < maxLength) ++cursor;
            // Moving right past the end pads with blanks, which keeps the cursor at most one past
            // the text; End trims them again.
            if (cursor > len + 1) v.resize(cursor - 1, ' ');
            break;
        case Home: cursor = 1; break;
        case End:
            trimTrailingBlanks();
            cursor = static_cast<int>(v.size()) + 1;
            break;
        case Ins: common::setInsertMode(!common::insertMode()); break;
        case CtrlLeft:
            if (cursor > 1) {
                trimTrailingBlanks();
                if (cursor > static_cast<int>(v.size()) + 1) cursor = static_cast<int>(v.size()) + 1;
                int found = 0;
                // The cursor lands just after the last break before it: in "C:\DIR\FILE" with the
                // cursor at 12, the breaks sit at 3 and 7, so the cursor moves to 8, the start of
                // FILE.
                for (int p = 1; p <= cursor - 2; ++p)
                    if (isBreak(v[p - 1])) found = p;
                cursor = found ? found + 1 : 1;
            }
            break;
        case CtrlRight:
            if (cursor < maxLength) {
                int found = 0;
                // The search starts at the cursor's own character and stops past the first break;
                // with no break, the cursor goes to the end of the trimmed text.
                for (int p = cursor; p <= static_cast<int>(v.size()); ++p)
                    if (isBreak(v[p - 1])) {
                        found = p;
                        break;
                    }
                if (found) {
                    cursor = found + 1;
                } else {
                    trimTrailingBlanks();
                    cursor = static_cast<int>(v.size()) + 1;
                }
            }
            break;
        case CtrlEnd: eraseToEnd(); break;
        case CtrlHome:
            // Ctrl-Home deletes everything left of the cursor.
            v.erase(0, std::min<size_t>(v.size(), static_cast<size_t>(cursor - 1)));
            cursor = 1;
            break;
        default: break;
        }
    }
};

common::Command readOne(const WbFieldOptions& o) {
    // While the banner is pending, the first key is awaited with readKeyTimeout(2500). The flag is
    // cleared and the banner repaired whether or not a key came; with no key the normal read
    // follows.
    if (o.bannerPending && *o.bannerPending) {
        plat::Terminal& t = plat::Terminal::get();
        std::optional<plat::KeyWord> key = t.readKeyTimeout(2500);
        *o.bannerPending = false;
        if (o.repairBanner && o.session) o.repairBanner(*o.session);
        // The mouse position attached is the terminal's last one.
        if (key) return common::translateKey(*key, t.mouseCol(), t.mouseRow());
    }
    return common::readCommand();
}

}  // namespace

const std::vector<std::string>& choiceWords(WbFieldKind kind) { return table(kind).words; }

std::string choiceForLetter(WbFieldKind kind, char letter) {
    const ChoiceTable& t = table(kind);
    // The loop ends at the letters' terminating null, and the same index picks the word.
    for (size_t i = 0; t.letters[i]; ++i)
        if (t.letters[i] == letter) return t.words[i];
    return {};
}

std::string choiceAtClick(WbFieldKind kind, int row, int column) {
    const ChoiceTable& t = table(kind);
    if (row != t.promptRow) return {};
    for (const ClickArea& a : t.areas)
        if (column >= a.from && column <= a.to) return a.word;
    return {};
}

std::string nextChoice(WbFieldKind kind, const std::string& word) {
    const std::vector<std::string>& w = table(kind).words;
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] == word) return w[(i + 1) % w.size()];
    return w.empty() ? std::string() : w[0];
}

namespace {

// What a key leaves the field loop to do.
enum class Step { Stay, Leave };

// The key as the field sees it: a click on the menu bar or the program bar is that bar's
// command, a right click in a choice field is a Space, and a typed letter is upper case
// unless the field holds a host path.
void mapFieldKey(common::Command& c, const WbFieldOptions& o, bool choice,
                 const std::string& work) {
    using namespace common::cmd;
    // Row 1 is the menu bar and row 2 the program bar; a lookup result of 0 keeps the key as a
    // click.
    if (o.dialog && c.code == LeftClick && (c.row == 1 || c.row == 2)) {
        int mapped = c.row == 1 ? common::menuBarCommandAt(c.column)
                                : (o.programBar ? common::programBarCommandAt(*o.programBar,
                                                                               c.column)
                                                : 0);
        if (mapped) c.code = mapped;
    }
    // A right click acts as Space, so it moves to the next word.
    if (choice && c.code == RightClick) {
        c.code = Blank;
        c.ch = ' ';
    }
    if (c.ch) {
        // The code is set to the character itself, which lets the text branch tell typed
        // characters from command codes by c.code == c.ch.
        if (!(o.hostPaths && looksLikeHostPath(work))) c.ch = plat::upCase(c.ch);
        c.code = c.ch;
    }
}

// A key in a field that takes one of a few words: a click on a word or its letter chooses
// it (and answers a YES/NO question at once), Space takes the next word.
Step choiceKey(common::Command& c, const WbFieldOptions& o, std::string& work) {
    using namespace common::cmd;
    const bool yesNo = o.kind == WbFieldKind::YesNo;
    // A click off every word stays on the prompt row and otherwise ends a YES/NO field with Enter.
    // A dialog also leaves so its caller handles the click; anywhere else the click is ignored.
    if (c.code == LeftClick) {
        const std::string chosen = choiceAtClick(o.kind, c.row, c.column);
        if (chosen.empty()) {
            if (c.row == table(o.kind).promptRow) return Step::Stay;   // between the words
            if (yesNo) {
                c.code = Enter;
                return Step::Leave;
            }
            return o.dialog ? Step::Leave : Step::Stay;
        }
        work = chosen;
        // Outside YES/NO a chosen word only changes the value, and editing continues.
        if (!yesNo) return Step::Stay;
        c.code = Enter;
        return Step::Leave;
    }
    if (c.code == Blank) {
        work = nextChoice(o.kind, work);
    } else if (c.ch >= 'A' && c.ch <= 'Z') {
        const std::string chosen = choiceForLetter(o.kind, static_cast<char>(c.ch));
        if (!chosen.empty()) work = chosen;
        if (yesNo && !chosen.empty()) {
            c.code = Enter;
            return Step::Leave;
        }
    } else if (c.code == Enter) {
        return Step::Leave;
    } else if (o.dialog && (c.code == Up || c.code == Down || c.code == PgUp || c.code == PgDn)) {
        return Step::Leave;
    }
    return Step::Stay;
}

}  // namespace

common::Command wbEditField(std::string& value, int column, int row, int displayWidth,
                            int maxLength, const WbFieldOptions& o) {
    using namespace common::cmd;
    plat::Screen& scr = plat::Terminal::get().screen();
    // On the prompt row the full display width is blanked first.
    if (row == common::kPromptRow)
        scr.writeText(row, column, std::string(displayWidth, ' '), common::colours().windowAttr);
    const bool choice = o.kind != WbFieldKind::Text;
    // Edits go to a copy; value is written only when the loop ends.
    std::string work = plat::cut(value, maxLength);
    const std::string start = work;
    // The start cursor is capped at maxLength here; show raises a value below 1 to 1.
    int cursor = std::min(o.startCursor, maxLength);
    int scroll = 0;
    bool firstKey = true;
    TextEdit edit{work, cursor, maxLength};
    common::Command c;

    auto show = [&] {
        if (cursor < 1) cursor = 1;
        if (cursor > maxLength) cursor = maxLength;
        // The window scrolls to keep the cursor visible: width 10 and cursor 15 give scroll 5, so
        // the cursor sits at column+9.
        if (scroll + displayWidth < cursor) scroll = cursor - displayWidth;
        if (cursor < scroll + 1) scroll = cursor - 1;
        std::string visible = scroll < static_cast<int>(work.size()) ? work.substr(scroll) : "";
        scr.writeKeepAttr(row, column, plat::padCut(visible, displayWidth));
        scr.setCursor(row, column + cursor - scroll - 1);
        scr.setCursorShape(common::insertMode() ? plat::kCursorHalfBlock : plat::kCursorNormal);
    };

    for (;;) {
        show();
        c = readOne(o);
        mapFieldKey(c, o, choice, work);
        // In a dialog a command key ends the edit and is returned; outside one it is ignored.
        if (isCommandKey(c.code)) {
            if (o.dialog) break;
            continue;
        }
        // Outside a dialog, Esc ends the edit, and a YES/NO field then answers NO. In a dialog,
        // Esc restores the starting text and cursor and the edit goes on.
        if (c.code == Esc) {
            if (!o.dialog) {
                if (o.kind == WbFieldKind::YesNo) work = "NO";
                break;
            }
            work = start;
            cursor = std::min(o.startCursor, maxLength);
            firstKey = true;
            continue;
        }
        if (choice) {
            if (choiceKey(c, o, work) == Step::Leave) break;
            continue;
        }
        // Text fields.
        if (c.code == LeftClick) {
            if (o.dialog) break;
            continue;
        }
        // Only printable characters typed as themselves reach type; the first of them replaces the
        // rest when typeOver is set.
        if (c.ch >= 32 && c.ch <= 126 && c.code == c.ch) {
            edit.type(static_cast<char>(c.ch), o.typeOver && firstKey);
        } else if (c.code == Enter || c.code == Up || c.code == Down || c.code == PgUp ||
                   c.code == PgDn) {
            break;
        } else {
            edit.key(c.code);
        }
        // Any key in a text field clears firstKey, so type-over applies only to the first key.
        firstKey = false;
    }
    show();
    // The result is trimmed and cut, and insert mode is reset to off after every edit.
    value = plat::cut(plat::trim(work), maxLength);
    common::setInsertMode(false);
    scr.setCursorShape(plat::kCursorHidden);
    return c;
}

}  // namespace wb
