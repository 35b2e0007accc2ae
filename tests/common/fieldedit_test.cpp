// The field editor: typeover, number fields, Esc undo, the save question, overwrite and
// insert at the length limit, scrolling, word moves, choice fields and clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <sstream>
#include <string>

#include "common/fieldedit.h"
#include "platform/terminal.h"

namespace {

// The comma expression sets MIRN_DISPLAY to headless and removes MIRN_KEYS during static
// initialisation, before any test body runs, and always yields true.
const bool kHeadless = (setenv("MIRN_DISPLAY", "headless", 1), unsetenv("MIRN_KEYS"), true);

// Every screen check in this file reads the screen held by the terminal singleton, which is the
// one the editor draws into.
plat::Screen& screen() { return plat::Terminal::get().screen(); }

// Keys in a small script: names, single characters, "text", click:C,R and rclick:C,R.
std::deque<common::RawInput> parseKeys(const std::string& script) {
    // Key names for the scripts. Plain keys carry a character and a scan; extended keys carry only
    // a scan. Tokens are matched against this table before the one-character rule, so "Space" is
    // one key and never five letters.
    static const std::map<std::string, plat::KeyWord> named{
        {"Enter", plat::keyChar(13, 28)},   {"Esc", plat::keyChar(27, 1)},
        {"Space", plat::keyChar(' ', 57)},  {"BkSp", plat::keyChar(8, 14)},
        {"Home", plat::keyExt(71)},         {"Up", plat::keyExt(72)},
        {"PgUp", plat::keyExt(73)},         {"Left", plat::keyExt(75)},
        {"Right", plat::keyExt(77)},        {"End", plat::keyExt(79)},
        {"Down", plat::keyExt(80)},         {"PgDn", plat::keyExt(81)},
        {"Ins", plat::keyExt(82)},          {"Del", plat::keyExt(83)},
        {"C-Left", plat::keyExt(115)},      {"C-Right", plat::keyExt(116)},
        {"C-End", plat::keyExt(117)},       {"C-Home", plat::keyExt(119)},
        {"F1", plat::keyExt(59)},           {"F3", plat::keyExt(61)},
        {"F10", plat::keyExt(68)},          {"C-F1", plat::keyExt(94)},
    };
    std::deque<common::RawInput> out;
    std::istringstream in(script);
    std::string tok;
    // Tokens are split on white space, so a quoted string cannot hold a blank. A blank is written
    // as its own Space token, as in "\"less\" Space \"-R\"".
    while (in >> tok) {
        int col = 0, row = 0;
        // sscanf returns 2 only when both numbers parse. Clicks keep their column and row; every
        // keyboard key gets 0,0.
        if (sscanf(tok.c_str(), "click:%d,%d", &col, &row) == 2) {
            out.push_back({plat::keyExt(plat::scan::MouseLeft), col, row});
        } else if (sscanf(tok.c_str(), "rclick:%d,%d", &col, &row) == 2) {
            out.push_back({plat::keyExt(plat::scan::MouseRight), col, row});
        } else if (named.count(tok)) {
            out.push_back({named.at(tok), 0, 0});
        } else if (tok.size() >= 2 && tok.front() == '"' && tok.back() == '"') {
            for (char c : tok.substr(1, tok.size() - 2))
                out.push_back({plat::keyChar(static_cast<uint8_t>(c)), 0, 0});
        } else if (tok.size() == 1) {
            out.push_back({plat::keyChar(static_cast<uint8_t>(tok[0])), 0, 0});
        } else {
            // The failure is recorded, the token is dropped and parsing goes on, so later keys are
            // still fed.
            ADD_FAILURE() << "unknown key token " << tok;
        }
    }
    return out;
}

// Installs a scripted input source for as long as the Feeder lives. Keys are handed out front
// first, and runCase checks afterwards that the editor took all of them.
struct Feeder {
    std::deque<common::RawInput> keys;
    explicit Feeder(const std::string& script) : keys(parseKeys(script)) {
        // The lambda holds this, so the Feeder has to stay where it was built while the source is
        // installed.
        common::setInputSource([this]() {
            // When the script runs dry, the test fails and the editor gets Esc rather than
            // blocking on a read.
            if (keys.empty()) {
                ADD_FAILURE() << "the editor wanted more keys";
                return common::RawInput{plat::keyChar(27, 1), 0, 0};
            }
            common::RawInput k = keys.front();
            keys.pop_front();
            return k;
        });
    }
    // An empty function removes the source, so a later test never reads keys left from this one.
    ~Feeder() { common::setInputSource({}); }
};

// One row of a table-driven test: the start value, field kind, width, length limit and typeover
// flag, then the key script, the value expected afterwards and the command code that should end
// the edit.
struct EditCase {
    const char* name;
    std::string value;
    common::FieldKind kind;
    // The display width is the number of columns shown; maxLength is the number of characters
    // kept. The scrolling test shows 59 columns of a value that may hold 254.
    int displayWidth, maxLength;
    bool typeOver;
    std::string keys;
    std::string expected;
    // This is the code of the command that ended the edit. In these tables 13 is Enter, 27 is Esc
    // and 239 is a left click, as translateKey returns them.
    int code;
};

// This is the field position for runCase. rowText indexes from 0 for column 1, so screen checks
// read this field at index kCol - 1.
constexpr int kCol = 20, kRow = 10;

// Opens page mode, feeds the script, edits value in place and closes page mode again. Page mode is
// a global setting, so it is switched off before returning to keep it from leaking into the next
// case.
common::Command runCase(std::string& value, common::FieldKind kind, int displayWidth,
                        int maxLength, bool typeOver, const std::string& keys,
                        bool pageMode = true, bool escUndoesFirst = true) {
    common::setPageOpen(pageMode);
    Feeder feed(keys);
    common::FieldOptions o;
    o.kind = kind;
    o.typeOver = typeOver;
    o.escUndoesFirst = escUndoesFirst;
    const common::Command c = common::editField(value, kCol, kRow, displayWidth, maxLength, o);
    // Keys left over mean the edit ended sooner than the script expected, for example on a key
    // that should have been ignored.
    EXPECT_TRUE(feed.keys.empty()) << "keys left over";
    common::setPageOpen(false);
    return c;
}

using common::FieldKind;
constexpr FieldKind kNum = FieldKind::NumberField;
constexpr FieldKind kText = FieldKind::TextField;

TEST(FieldEditor, PageModeEditing) {
    ASSERT_TRUE(kHeadless);
    const std::string path = "C:\\DOS\\EDIT.COM";
    // Traces: "End x Q 1" moves past "80", letters are refused and 1 is appended, giving "801".
    // "Ins X" on ABCDE at maxLength 5 gives XABCDE, which is cut to XABCD. "End Right Right X"
    // puts the cursor two past "ABC", so X lands at index 5 with blanks between, giving "ABC  X".
    // PgDn ends with 181, which is 100 plus its scan.
    const EditCase cases[] = {
        {"typeover 9 over 80", "80", kNum, 5, 5, true, "9 Enter", "9", 13},
        {"letters swallowed, cursor stays", "80", kNum, 5, 5, true, "End x Q 1 Enter", "801", 13},
        {"a refused key does not end the first-key state", "80", kNum, 5, 5, true, "x 5 Enter",
         "5", 13},
        {"Esc restores, second Esc leaves", "80", kNum, 5, 5, true, "9 Esc Esc", "80", 27},
        {"after Esc the first key types over again", "80", kNum, 5, 5, true, "9 Esc 7 Enter",
         "7", 13},
        {"Esc on an unchanged value leaves at once", "80", kNum, 5, 5, true, "Esc", "80", 27},
        {"overwrite at maxLength replaces the last character", "ABCDE", kText, 5, 5, false,
         "End X Y Enter", "ABCDY", 13},
        {"insert at maxLength drops the last character", "ABCDE", kText, 5, 5, false,
         "Ins X Enter", "XABCD", 13},
        {"insert in the middle", "ACD", kText, 10, 10, false, "Right Ins B Enter", "ABCD", 13},
        {"overwrite in the middle", "ACD", kText, 10, 10, false, "Right B Enter", "ABD", 13},
        {"typeover from the cursor on", "ABCDEF", kText, 10, 10, true, "X Y Enter", "XY", 13},
        {"Right beyond the end, then Enter", "ABC", kText, 10, 10, false,
         "End Right Right Enter", "ABC", 13},
        {"Right beyond the end, then a character", "ABC", kText, 10, 10, false,
         "End Right Right X Enter", "ABC  X", 13},
        {"lower case is upper-cased", "", kText, 10, 10, false, "\"ab1\" Enter", "AB1", 13},
        {"Backspace and Del", "ABCDE", kText, 10, 10, false, "Right Right BkSp Del Enter",
         "ADE", 13},
        {"Backspace at the start does nothing", "AB", kText, 10, 10, false, "BkSp Enter", "AB",
         13},
        {"Ctrl-End", "ABCDE", kText, 10, 10, false, "Right Right C-End Enter", "AB", 13},
        {"Ctrl-Home", "ABCDE", kText, 10, 10, false, "Right Right C-Home Enter", "CDE", 13},
        {"Ctrl-Left once", path, kText, 20, 20, false, "End C-Left Ins | Enter",
         "C:\\DOS\\EDIT.|COM", 13},
        {"Ctrl-Left twice", path, kText, 20, 20, false, "End C-Left C-Left Ins | Enter",
         "C:\\DOS\\|EDIT.COM", 13},
        {"Ctrl-Left three times", path, kText, 20, 20, false,
         "End C-Left C-Left C-Left Ins | Enter", "C:\\|DOS\\EDIT.COM", 13},
        {"Ctrl-Left four times", path, kText, 20, 20, false,
         "End C-Left C-Left C-Left C-Left Ins | Enter", "|C:\\DOS\\EDIT.COM", 13},
        {"Ctrl-Left after trailing blanks", "AB CD", kText, 20, 20, false,
         "End Right Right Right C-Left Ins | Enter", "AB |CD", 13},
        {"Ctrl-Right", path, kText, 20, 20, false, "C-Right Ins | Enter", "C:\\|DOS\\EDIT.COM",
         13},
        {"Ctrl-Right without a break goes to the end", "ABC", kText, 20, 20, false,
         "C-Right Ins | Enter", "ABC|", 13},
        {"F-keys are ignored, F10 ends", "AB", kText, 10, 10, false, "F1 F3 C-F1 F10", "AB",
         168},
        {"movement keys end the edit", "AB", kText, 10, 10, false, "PgDn", "AB", 181},
        {"leading and trailing blanks are removed", "  AB  ", kText, 10, 10, false, "Enter",
         "AB", 13},
        {"characters above 126 are not taken", "", kText, 10, 10, false, "\x81 A Enter", "A",
         13},
    };
    // SCOPED_TRACE names the failing case. The value is copied because editField rewrites it.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value = c.value;
        const common::Command got =
            runCase(value, c.kind, c.displayWidth, c.maxLength, c.typeOver, c.keys);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(got.code, c.code);
        // Insert mode has to be off once an edit ends, even in the cases that pressed Ins, so it
        // never carries into the next field.
        EXPECT_FALSE(common::insertMode());
    }
}

TEST(FieldEditor, ChoiceFields) {
    // Blank and right click step through each kind's words: YES and NO; YES, NO, LIST; NAME then
    // SIZE; anything to EMS; COM2 to LPT1 to LPT2. A letter picks the word it starts, in either
    // case. For ports, L toggles LPT1 and LPT2 or gives LPT1 from COM, C steps COM1 to COM2, and a
    // digit keeps the port type. Clicks on row 22 hit the hint words drawn there.
    const EditCase cases[] = {
        {"yes/no blank toggles", "YES", FieldKind::YesNoField, 5, 5, false, "Space Enter", "NO", 13},
        {"yes/no letters", "YES", FieldKind::YesNoField, 5, 5, false, "n Enter", "NO", 13},
        {"right click counts as blank", "NO", FieldKind::YesNoField, 5, 5, false,
         "rclick:5,5 Enter", "YES", 13},
        {"other keys do nothing", "YES", FieldKind::YesNoField, 5, 5, false, "X BkSp Del Enter",
         "YES", 13},
        {"list cycle", "YES", FieldKind::YesNoListField, 5, 5, false, "Space Space Enter", "LIST",
         13},
        {"list letter", "NO", FieldKind::YesNoListField, 5, 5, false, "l Enter", "LIST", 13},
        {"sort cycle", "NAME", FieldKind::SortField, 5, 5, false, "Space Enter", "SIZE", 13},
        {"sort letter", "NAME", FieldKind::SortField, 5, 5, false, "t Enter", "TIME", 13},
        {"swap cycle from anything", "FOO", FieldKind::SwapField, 5, 5, false, "Space Enter",
         "EMS", 13},
        {"swap letters", "EMS", FieldKind::SwapField, 5, 5, false, "d Enter", "DISK", 13},
        {"port L toggles LPT1 and LPT2", "LPT1", FieldKind::PortField, 5, 5, false,
         "L Enter", "LPT2", 13},
        {"port L from COM", "COM2", FieldKind::PortField, 5, 5, false, "L Enter", "LPT1", 13},
        {"port C", "COM1", FieldKind::PortField, 5, 5, false, "C Enter", "COM2", 13},
        {"port digits", "LPT1", FieldKind::PortField, 5, 5, false, "2 Enter", "LPT2", 13},
        {"port digit 1 on COM2", "COM2", FieldKind::PortField, 5, 5, false, "1 Enter", "COM1",
         13},
        {"port blank cycle", "COM2", FieldKind::PortField, 5, 5, false, "Space Space Enter",
         "LPT2", 13},
        {"click on a hint word selects it and stays", "YES", FieldKind::YesNoListField, 5, 5,
         false, "click:72,22 Enter", "LIST", 13},
        {"click beside the hint words is ignored", "YES", FieldKind::SortField, 5, 5, false,
         "click:62,22 click:10,22 Enter", "YES", 13},
        {"click on the port hint", "LPT1", FieldKind::PortField, 5, 5, false,
         "click:64,22 Enter", "COM1", 13},
        {"click on another row ends in page mode", "YES", FieldKind::YesNoField, 5, 5, false,
         "click:30,12", "YES", 239},
    };
    // Same loop as the text cases, without the insert-mode check.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value = c.value;
        const common::Command got =
            runCase(value, c.kind, c.displayWidth, c.maxLength, c.typeOver, c.keys);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(got.code, c.code);
    }
}

// The help row is first filled with dots, so the test can see exactly which cells the hint wrote.
// substr(54, 22) covers columns 55 to 76, and row[53] and row[76] are columns 54 and 77 just
// outside it.
TEST(FieldEditor, ChoiceHintOnTheHelpRow) {
    common::selectColourSet(false);
    screen().fill(22, 1, 22, 80, '.', 0x07);
    std::string value = "NAME";
    runCase(value, FieldKind::SortField, 5, 5, false, "Enter");
    const std::string row = screen().rowText(22);
    EXPECT_EQ(row.substr(54, 22), "[N]ame  [S]ize  [T]ime");
    EXPECT_EQ(row[53], '.');
    EXPECT_EQ(row[76], '.');
}

// The yes/no answer to the save question sits on the prompt row outside page mode. With
// escUndoesFirst off, Esc answers NO at once with code 27, and Enter keeps YES. A click on the
// hint at column 74 answers NO, while a click anywhere else accepts YES with 13.
TEST(FieldEditor, SaveQuestion) {
    const struct {
        const char* keys;
        const char* answer;
        int code;
    } cases[] = {
        {"y", "YES", 13},
        {"Y", "YES", 13},
        {"n", "NO", 13},
        {"N", "NO", 13},
        {"Enter", "YES", 13},
        {"Esc", "NO", 27},
        {"Space Enter", "NO", 13},
        {"Space Space Enter", "YES", 13},
        {"Space Up F10 PgDn x Enter", "NO", 13},   // everything but the answers is ignored
        {"click:74,22", "NO", 13},                  // a click on the hint answers
        {"click:40,12", "YES", 13},                 // a click elsewhere takes the offer
        {"Space Esc", "NO", 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string answer = "YES";
        common::FieldOptions o;
        o.kind = FieldKind::YesNoField;
        o.escUndoesFirst = false;
        o.ignoreBarClicks = true;
        Feeder feed(c.keys);
        common::setPageOpen(false);
        // Column 31 is where showPrompt leaves the cursor after "  Save configuration changes? "
        // (2 + 28 characters). The field is 9 wide.
        const common::Command got = common::editField(answer, 31, common::kPromptRow, 9, 9, o);
        EXPECT_TRUE(feed.keys.empty());
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(got.code, c.code);
        // The answer is shown padded to the field width. For example "NO" has to appear as NO
        // followed by 7 blanks in columns 31 to 39.
        EXPECT_EQ(screen().rowText(common::kPromptRow).substr(30, 9),
                  std::string(c.answer) + std::string(9 - std::string(c.answer).size(), ' '));
    }
}

// The row is painted with blanks in attribute 0x30 first, so the test can tell which cells the
// editor wrote and whether it kept their colours.
TEST(FieldEditor, ScrollsLongValuesToKeepTheCursorInside) {
    screen().fill(kRow, 1, kRow, 80, ' ', 0x30);
    std::string typed;
    for (int i = 0; i < 70; ++i) typed += static_cast<char>('A' + i % 26);
    std::string value;
    // 70 characters in a field 59 wide: cursor at 71, so the first 12 scroll out of view.
    runCase(value, kText, 59, 254, true, "\"" + typed + "\" Enter");
    // Typing 70 characters leaves the cursor at position 71. The window shows positions 13 to 71,
    // so the row holds typed.substr(12), 58 letters, then the blank under the cursor in the
    // field's last column, kCol + 58.
    EXPECT_EQ(value, typed);
    const std::string row = screen().rowText(kRow);
    EXPECT_EQ(row.substr(kCol - 1, 59), typed.substr(12) + " ");
    EXPECT_EQ(screen().cursorCol(), kCol + 58);
    EXPECT_EQ(row.substr(kCol - 1 + 59, 1), " ");   // nothing is written beyond the field
    EXPECT_EQ(screen().at(kRow, kCol).attr, 0x30);   // the caller's colours are kept

    // Home brings the start back into view.
    value = typed;
    // Without typeover the keys only move the cursor. End scrolls to the tail, Home returns the
    // window to the first 59 characters and puts the cursor back on kCol.
    runCase(value, kText, 59, 254, false, "End Home Enter");
    EXPECT_EQ(screen().rowText(kRow).substr(kCol - 1, 59), typed.substr(0, 59));
    EXPECT_EQ(screen().cursorCol(), kCol);
}

TEST(FieldEditor, InsertModeShowsAHalfBlockCursor) {
    common::setPageOpen(true);
    bool sawHalfBlock = false;
    int reads = 0;
    // The first read gives Ins and the second gives Enter. The shape is sampled at the second
    // read, after Ins has been handled and the cursor redrawn.
    common::setInputSource([&]() {
        ++reads;
        if (reads == 2) sawHalfBlock = screen().cursorShape() == plat::kCursorHalfBlock;
        return common::RawInput{reads == 1 ? plat::keyExt(82) : plat::keyChar(13, 28), 0, 0};
    });
    std::string value = "AB";
    common::FieldOptions o;
    common::editField(value, kCol, kRow, 10, 10, o);
    common::setInputSource({});
    common::setPageOpen(false);
    EXPECT_TRUE(sawHalfBlock);
    // When the editor returns, it leaves the cursor hidden.
    EXPECT_TRUE(screen().cursorShape().hidden);
}

// These are clicks on the menu bar (row 1) and row 2 in page mode. Column 75 lies in the Exit area
// and acts as F10 (168). Column 9 is a gap, which menuBarCommandAt gives as 0, so it stays a plain
// click (239). The F3 area yields an F-key that the field ignores, so Enter then ends it.
TEST(FieldEditor, BarClicks) {
    const struct {
        const char* keys;
        bool ignoreBarClicks;
        int code;
    } cases[] = {
        {"click:75,1", false, 168},    // Exit area: F10
        {"click:9,1", false, 239},     // between two areas: a plain click
        {"click:20,1 Enter", false, 13},   // F3 area: F-keys are ignored in setup's fields
        {"click:75,1", true, 239},     // bar clicks left alone
        {"click:5,2", false, 239},     // no program bar given: a plain click
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        common::setPageOpen(true);
        Feeder feed(c.keys);
        common::FieldOptions o;
        // With ignoreBarClicks set, the same Exit click comes back as the plain click 239.
        o.ignoreBarClicks = c.ignoreBarClicks;
        std::string value = "X";
        EXPECT_EQ(common::editField(value, kCol, kRow, 5, 5, o).code, c.code);
        common::setPageOpen(false);
    }
}

// Outside page mode, a click on a text field is ignored rather than ending the edit, so the
// following Enter is what returns 13.
TEST(FieldEditor, TextClickInQuestionModeIsIgnored) {
    std::string value = "AB";
    const common::Command c = runCase(value, kText, 10, 10, false, "click:3,3 Enter", false);
    EXPECT_EQ(c.code, 13);
}

}  // namespace

// Command lines for Linux programs keep the case the user typed; choice fields still take
// their letters in either case.
TEST(FieldEditor, KeepCaseFieldsKeepWhatIsTyped) {
    ASSERT_TRUE(kHeadless);
    const struct {
        const char* name;
        FieldKind kind;
        std::string value;
        std::string keys;
        std::string expected;
    } cases[] = {
        {"a command with a lower-case option", kText, "", "\"less\" Space \"-R\" Space ] Enter",
         "less -R ]"},
        {"typeover keeps the case too", kText, "LESS ]", "\"vi\" Space ] Enter", "vi ]"},
        {"insert in the middle", kText, "grep ]", "End Left Ins Space \"-i\" Enter",
         "grep  -i]"},
        {"a choice field answers a lower-case letter", FieldKind::SwapField, "DISK", "x Enter",
         "XMS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::setPageOpen(true);
        Feeder feed(c.keys);
        common::FieldOptions o;
        o.kind = c.kind;
        // Typeover is set only for text fields. Traces: "vi" typed over "LESS ]" replaces all of
        // it, giving "vi ]". In "grep ]", End then Left puts the cursor on the ], and the inserted
        // blank and -i go before it, giving "grep  -i]".
        o.typeOver = c.kind == kText;
        o.keepCase = true;
        std::string value = c.value;
        // The field is 40 columns wide and 254 long, so none of these values scroll or get cut.
        const common::Command got = common::editField(value, kCol, kRow, 40, 254, o);
        common::setPageOpen(false);
        EXPECT_TRUE(feed.keys.empty());
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(got.code, 13);
    }
}
