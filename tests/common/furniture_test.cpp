// Screen furniture: colour sets, menu bar, user-program bar, help and prompt rows, windows,
// and the key-to-command mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/furniture.h"
#include "platform/terminal.h"

namespace {

// Tests draw into the headless screen; nothing reads keys from the terminal here.
const bool kHeadless = (setenv("MIRN_DISPLAY", "headless", 1), unsetenv("MIRN_KEYS"), true);

// Every check reads the headless screen held by the terminal singleton, the one the drawing
// functions write into.
plat::Screen& screen() { return plat::Terminal::get().screen(); }

// Returns the row as a string whose index 0 is column 1.
std::string rowText(int row) { return screen().rowText(row); }

// Flex text without its switch codes.
std::string plain(const std::string& flex) {
    std::string out;
    for (char c : flex)
        if (c < 1 || c > 3) out += c;
    return out;
}

std::string dots(std::string s) {   // '.' stands for the middle dot (250) in expectations
    for (char& c : s)
        if (c == '.') c = static_cast<char>(250);
    return s;
}

// chooseColourSet returns a reference to one of two sets, so the test compares addresses. In these
// cases only modes 3, 1 and 0x103 without mono get the colour set; mono gives monochrome even in
// mode 3.
TEST(Furniture, ColourSetChoice) {
    ASSERT_TRUE(kHeadless);
    const struct {
        bool mono;
        int mode;
        bool colour;
    } cases[] = {{false, 3, true},  {false, 1, true},  {false, 7, false},
                 {false, 0, false}, {false, 2, false}, {true, 3, false},
                 {false, 0x103, true}};
    for (const auto& c : cases) {
        const common::ColourSet& set = common::chooseColourSet(c.mono, c.mode);
        EXPECT_EQ(&set == &common::kColourSet, c.colour) << c.mono << " " << c.mode;
    }
    EXPECT_EQ(common::kColourSet.backgroundAttr, 0x17);
    // Each flex table holds four attributes. The monochrome set uses 0x70 for all of them.
    EXPECT_EQ(common::kColourSet.flex(), (plat::FlexTable{0x70, 0x71, 0x74, 0x78}));
    EXPECT_EQ(common::kMonochromeSet.flex(), (plat::FlexTable{0x70, 0x70, 0x70, 0x70}));
}

// Both variants give 80 columns of plain text and differ only in the F3 and F9 items. "F9.Sort "
// carries one blank more than "F9.Shell" needs, so F10.Exit starts at the same column in both.
TEST(Furniture, MenuBarVariantsShareTheirColumns) {
    const std::string first = plain(common::menuBarText(common::MenuBarVariant::Normal));
    const std::string second = plain(common::menuBarText(common::MenuBarVariant::Peek));
    EXPECT_EQ(first, dots(" F1.Help F2.Opt F3.File F4.Check F5.Analyze F7.Browse F8.Edit "
                          "F9.Shell F10.Exit "));
    EXPECT_EQ(second, dots(" F1.Help F2.Opt F3.Peek F4.Check F5.Analyze F7.Browse F8.Edit "
                           "F9.Sort  F10.Exit "));
    ASSERT_EQ(first.size(), 80u);
    ASSERT_EQ(second.size(), 80u);
}

// Draws the bar in each variant and samples columns. The key name and the hot letter use
// titleAttr, and the rest uses windowAttr. Exit's hot letter is the x at column 77.
TEST(Furniture, MenuBarAttributes) {
    common::selectColourSet(false);
    ASSERT_FALSE(common::monochromeSetInForce());
    common::Configuration cfg;
    const common::ColourSet& c = common::kColourSet;
    for (auto variant : {common::MenuBarVariant::Normal, common::MenuBarVariant::Peek}) {
        common::setMenuBarVariant(variant);
        common::drawMenuBar(false, cfg);
        const bool peek = variant == common::MenuBarVariant::Peek;
        // Column: expected attribute. F1..Opt are in the frame colour while peeking.
        const struct {
            int col;
            uint8_t attr;
        } cells[] = {
            {1, c.windowAttr},
            {2, peek ? c.frameAttr : c.titleAttr},    // F of F1
            {5, peek ? c.frameAttr : c.titleAttr},    // H of Help
            {6, peek ? c.frameAttr : c.windowAttr},   // e
            {9, peek ? c.frameAttr : c.windowAttr},   // blank between the items
            {15, peek ? c.frameAttr : c.windowAttr},  // t of Opt
            {16, c.windowAttr},
            {17, c.titleAttr},                        // F3
            {20, c.titleAttr},                        // F or P
            {21, c.windowAttr},
            {72, c.titleAttr},                        // F10
            {76, c.windowAttr},                       // E of Exit
            {77, c.titleAttr},                        // x of Exit
            {80, c.windowAttr},
        };
        for (const auto& cell : cells)
            EXPECT_EQ(screen().at(1, cell.col).attr, cell.attr) << "column " << cell.col;
    }
    // The variant is global state, so it is put back to Normal for the tests that follow.
    common::setMenuBarVariant(common::MenuBarVariant::Normal);
}

// Each area runs from the blank before an item to its last letter, and 0 means no command. For
// example F1 covers columns 1 to 8, column 9 is the gap and F2 starts at 10. No column gives 164,
// and F7 gives 165.
TEST(Furniture, MenuBarMouseAreas) {
    const struct {
        int col, code;
    } cases[] = {{1, 159},  {8, 159},  {9, 0},    {10, 160}, {15, 160}, {16, 0},
                 {17, 161}, {23, 161}, {25, 162}, {34, 163}, {43, 163}, {44, 0},
                 {45, 165}, {55, 166}, {63, 167}, {70, 167}, {71, 0},   {72, 168},
                 {80, 168}};
    for (const auto& c : cases) EXPECT_EQ(common::menuBarCommandAt(c.col), c.code) << c.col;
}

// Names go into slots 2 upward. Slot 2 shows as ^F1 and clicks as 194, the same code translateKey
// gives Ctrl-F1; slot 7 gives 199.
common::Configuration withPrograms(const std::vector<std::string>& names) {
    common::Configuration cfg;
    for (size_t i = 0; i < names.size(); ++i) cfg.userPrograms[i + 2].menuName = names[i];
    return cfg;
}

TEST(Furniture, ProgramBarWithoutPrograms) {
    common::Configuration cfg = withPrograms({});
    EXPECT_EQ(common::userProgramBarText(cfg), std::string(80, ' '));
    // A barEnd of 0 marks a program with no area on the bar.
    for (const common::UserProgram& p : cfg.userPrograms) EXPECT_EQ(p.barEnd, 0);
}

TEST(Furniture, ProgramBarWithOneProgram) {
    common::Configuration cfg = withPrograms({"List"});
    const std::string line = common::userProgramBarText(cfg);
    // A single item starts after one blank, so its area is columns 2 to 9, inclusive at both ends.
    EXPECT_EQ(line, " ^F1 List" + std::string(71, ' '));
    EXPECT_EQ(cfg.userPrograms[2].barStart, 2);
    EXPECT_EQ(cfg.userPrograms[2].barEnd, 9);
    EXPECT_EQ(common::programBarCommandAt(cfg, 2), 194);
    EXPECT_EQ(common::programBarCommandAt(cfg, 9), 194);
    EXPECT_EQ(common::programBarCommandAt(cfg, 10), 0);
}

TEST(Furniture, ProgramBarWithEightLongNames) {
    common::Configuration cfg = withPrograms(
        {"Aaaaaaaa", "Bbbbbbbb", "Cccccccc", "Dddddddd", "Eeeeeeee", "Ffffffff", "Gggggggg",
         "Hhhhhhhh"});
    const std::string line = common::userProgramBarText(cfg);
    // Only six fit (6 x 13 = 78); the gap is one blank and the line starts with one blank.
    EXPECT_EQ(line,
              " ^F1 Aaaaaaaa ^F2 Bbbbbbbb ^F3 Cccccccc ^F4 Dddddddd ^F5 Eeeeeeee ^F6 Ffffffff"
              "  ");
    EXPECT_EQ(cfg.userPrograms[2].barStart, 2);
    EXPECT_EQ(cfg.userPrograms[2].barEnd, 13);
    EXPECT_EQ(cfg.userPrograms[7].barStart, 67);
    EXPECT_EQ(cfg.userPrograms[7].barEnd, 78);
    EXPECT_EQ(cfg.userPrograms[8].barEnd, 0);
    EXPECT_EQ(cfg.userPrograms[9].barStart, 0);
    EXPECT_EQ(common::programBarCommandAt(cfg, 70), 199);
    EXPECT_EQ(common::programBarCommandAt(cfg, 14), 0);
}

TEST(Furniture, ProgramBarSpreadsAndSkipsWhatDoesNotFit) {
    // Three short names: W = 9 + 10 + 7 - 1 = 25, g = (80 - 25) div 2 + 1 = 28,
    // lead = (80 - (27 * 2 + 25)) div 2 = 0.
    common::Configuration cfg = withPrograms({"List", "Qedit", "Ed"});
    // Trace: "^F1 List" fills columns 1 to 8, 28 blanks follow, then "^F2 Qedit" fills 37 to 45,
    // 28 blanks, then "^F3 Ed" fills 74 to 79, leaving column 80 blank.
    EXPECT_EQ(common::userProgramBarText(cfg), "^F1 List" + std::string(28, ' ') +
                                                   "^F2 Qedit" + std::string(28, ' ') +
                                                   "^F3 Ed" + std::string(1, ' '));
    EXPECT_EQ(cfg.userPrograms[4].barStart, 74);
    EXPECT_EQ(cfg.userPrograms[4].barEnd, 79);

    // A long name that no longer fits is left out; a later short one is still tried.
    common::Configuration crowded = withPrograms({"Aaaaaaaa", "Bbbbbbbb", "Cccccccc",
                                                  "Dddddddd", "Eeeeeeee", "Abc", "Hhhhhhhh",
                                                  "Zz"});
    // Hhhhhhhh in slot 8 does not fit after "^F6 Abc" ends at column 72 and is skipped. Zz keeps
    // its own number ^F8 and lands at columns 74 to 79.
    EXPECT_EQ(common::userProgramBarText(crowded),
              "^F1 Aaaaaaaa ^F2 Bbbbbbbb ^F3 Cccccccc ^F4 Dddddddd ^F5 Eeeeeeee ^F6 Abc ^F8 Zz"
              " ");
    EXPECT_EQ(crowded.userPrograms[8].barEnd, 0);
    EXPECT_EQ(crowded.userPrograms[9].barStart, 74);
    EXPECT_EQ(crowded.userPrograms[9].barEnd, 79);
}

TEST(Furniture, HelpLineAndPrompt) {
    common::selectColourSet(false);
    common::showHelpLine("Help me");
    // The help text is indented by two blanks and padded to 80. Empty text blanks the whole row.
    EXPECT_EQ(rowText(common::kHelpRow), "  Help me" + std::string(71, ' '));
    EXPECT_EQ(screen().at(common::kHelpRow, 1).attr, 0x07);
    common::showHelpLine("");
    EXPECT_EQ(rowText(common::kHelpRow), std::string(80, ' '));

    common::showPrompt("Save configuration changes? ", false, 0x70);
    EXPECT_EQ(rowText(common::kPromptRow),
              "  Save configuration changes? " + std::string(50, ' '));
    EXPECT_EQ(screen().at(common::kPromptRow, 80).attr, 0x70);
    EXPECT_EQ(screen().cursorCol(), 31);
    EXPECT_EQ(screen().cursorRow(), common::kPromptRow);
}

TEST(Furniture, WindowWithCloseBoxAndShadow) {
    common::selectColourSet(false);
    // The screen is cleared to 0x17 first, so cells outside the shadow can be told apart from it.
    screen().clear(0x17);
    common::drawWindow(27, 8, 52, 15, "Options", true);
    common::drawShadow(27, 8, 52, 15);
    const common::ColourSet& c = common::kColourSet;
    // The top-left corner is the close box (254) in the window colour; the rest of the frame is in
    // the frame colour.
    EXPECT_EQ(screen().at(8, 27).ch, 254);
    EXPECT_EQ(screen().at(8, 27).attr, c.windowAttr);
    EXPECT_EQ(screen().at(8, 52).ch, 184);
    EXPECT_EQ(screen().at(15, 27).ch, 212);
    EXPECT_EQ(screen().at(12, 52).ch, 179);
    EXPECT_EQ(screen().at(8, 28).attr, c.frameAttr);
    const std::string top = rowText(8);
    EXPECT_NE(top.find(" Options "), std::string::npos);
    EXPECT_EQ(screen().at(8, static_cast<int>(top.find("Options")) + 1).attr, c.titleAttr);
    // Shadow: column 53 from row 9 to 15, row 16 from column 28 to 53.
    EXPECT_EQ(screen().at(8, 53).attr, 0x17);
    EXPECT_EQ(screen().at(9, 53).attr, c.shadowAttr);
    EXPECT_EQ(screen().at(15, 53).attr, c.shadowAttr);
    EXPECT_EQ(screen().at(16, 27).attr, 0x17);
    EXPECT_EQ(screen().at(16, 28).attr, c.shadowAttr);
    EXPECT_EQ(screen().at(16, 53).attr, c.shadowAttr);
    EXPECT_EQ(screen().at(16, 54).attr, 0x17);
}

TEST(Furniture, BannerFillsTheRow) {
    // The switch codes are stripped before measuring, so the 80 counts only visible columns.
    const std::string text = plain(common::bannerText());
    ASSERT_EQ(text.size(), 80u);
    EXPECT_NE(text.find("   Version 2.11   "), std::string::npos);
    EXPECT_NE(text.find("MIRN"), std::string::npos);
    EXPECT_EQ(text.front(), ' ');
    EXPECT_EQ(text.back(), ' ');
}

TEST(Furniture, KeysBecomeCommands) {
    using plat::keyChar;
    using plat::keyExt;
    // Plain keys keep their character as both code and ch. Extended keys mostly give 100 plus the
    // scan with ch 0, for example 68 to 168; the scan 15 gives 158. Alt letters pick menu items by
    // hot letter, so Alt-F works only in Normal and Alt-P only in Peek. Both mouse buttons
    // together give Esc.
    const struct {
        plat::KeyWord key;
        common::MenuBarVariant variant;
        int code;
        uint8_t ch;
    } cases[] = {
        {keyChar('a', 30), common::MenuBarVariant::Normal, 'a', 'a'},
        {keyChar(13, 28), common::MenuBarVariant::Normal, 13, 13},
        {keyChar(27, 1), common::MenuBarVariant::Normal, 27, 27},
        {keyChar(8, 14), common::MenuBarVariant::Normal, 8, 8},
        {keyExt(59), common::MenuBarVariant::Normal, 159, 0},
        {keyExt(68), common::MenuBarVariant::Normal, 168, 0},
        {keyExt(71), common::MenuBarVariant::Normal, 171, 0},
        {keyExt(83), common::MenuBarVariant::Normal, 183, 0},
        {keyExt(94), common::MenuBarVariant::Normal, 194, 0},
        {keyExt(101), common::MenuBarVariant::Normal, 201, 0},
        {keyExt(115), common::MenuBarVariant::Normal, 215, 0},
        {keyExt(119), common::MenuBarVariant::Normal, 219, 0},
        {keyExt(132), common::MenuBarVariant::Normal, 232, 0},
        {keyExt(15), common::MenuBarVariant::Normal, 158, 0},
        {keyExt(plat::altLetterScan('H')), common::MenuBarVariant::Normal, 159, 0},
        {keyExt(plat::altLetterScan('O')), common::MenuBarVariant::Normal, 160, 0},
        {keyExt(plat::altLetterScan('F')), common::MenuBarVariant::Normal, 161, 0},
        {keyExt(plat::altLetterScan('F')), common::MenuBarVariant::Peek, 0, 0},
        {keyExt(plat::altLetterScan('P')), common::MenuBarVariant::Normal, 0, 0},
        {keyExt(plat::altLetterScan('P')), common::MenuBarVariant::Peek, 161, 0},
        {keyExt(plat::altLetterScan('C')), common::MenuBarVariant::Normal, 162, 0},
        {keyExt(plat::altLetterScan('A')), common::MenuBarVariant::Normal, 163, 0},
        {keyExt(plat::altLetterScan('B')), common::MenuBarVariant::Normal, 165, 0},
        {keyExt(plat::altLetterScan('E')), common::MenuBarVariant::Normal, 166, 0},
        {keyExt(plat::altLetterScan('S')), common::MenuBarVariant::Normal, 167, 0},
        {keyExt(plat::altLetterScan('X')), common::MenuBarVariant::Normal, 168, 0},
        {keyExt(plat::altLetterScan('Q')), common::MenuBarVariant::Normal, 0, 0},
        {keyExt(plat::scan::MouseBoth), common::MenuBarVariant::Normal, 27, 0},
        {keyExt(200), common::MenuBarVariant::Normal, 0, 0},
    };
    for (const auto& c : cases) {
        common::setMenuBarVariant(c.variant);
        // The last two arguments are the mouse column and row. They are passed along only for
        // mouse keys, as the left-click check below shows.
        const common::Command got = common::translateKey(c.key, 5, 6);
        EXPECT_EQ(got.code, c.code) << int(c.key.ch) << "/" << int(c.key.scan);
        EXPECT_EQ(got.ch, c.ch) << int(c.key.ch) << "/" << int(c.key.scan);
    }
    common::setMenuBarVariant(common::MenuBarVariant::Normal);

    const common::Command left = common::translateKey(keyExt(plat::scan::MouseLeft), 12, 3);
    EXPECT_EQ(left.code, 239);
    EXPECT_EQ(left.column, 12);
    EXPECT_EQ(left.row, 3);
    EXPECT_EQ(common::translateKey(keyExt(plat::scan::MouseRight), 1, 1).code, 238);
}

}  // namespace

namespace {

// An input source that always answers 'x' and counts its reads, so a test can check that exactly
// one key was waited for. It is removed when the object goes out of scope.
struct OneKey {
    int reads = 0;
    OneKey() {
        common::setInputSource([this]() {
            ++reads;
            return common::RawInput{plat::keyChar('x'), 0, 0};
        });
    }
    ~OneKey() { common::setInputSource({}); }
};

// showAbout(false) draws the banner on row 1, blanks row 2 and opens a window at row 7 with a
// close box and a shadow in column 79. It then reads one key and blanks the prompt row afterwards.
TEST(Furniture, AboutBoxWaitsForOneKey) {
    common::selectColourSet(false);
    OneKey key;
    common::showAbout(false);
    EXPECT_EQ(key.reads, 1);
    EXPECT_NE(rowText(1).find("Version 2.11"), std::string::npos);
    EXPECT_EQ(rowText(2), std::string(80, ' '));
    EXPECT_EQ(screen().at(7, 2).ch, 254);   // close box
    EXPECT_NE(rowText(7).find(" About MIRN "), std::string::npos);
    EXPECT_EQ(screen().at(9, 6).attr, common::kColourSet.hotLetterAttr);
    EXPECT_EQ(screen().at(10, 6).attr, common::kColourSet.windowAttr);
    EXPECT_EQ(screen().at(8, 79).attr, common::kColourSet.shadowAttr);
    EXPECT_EQ(rowText(common::kPromptRow), std::string(80, ' '));   // blanked after the key
}

// showAbout(true) opens its window at row 3 without a close box. It puts text in columns 6 to 15
// of rows 4, 9, 11 and 14, keeps row 10 blank between columns 3 and 77, and casts its shadow down
// to row 12.
TEST(Furniture, ClosingScreen) {
    common::selectColourSet(false);
    OneKey key;
    common::showAbout(true);
    EXPECT_EQ(key.reads, 1);
    EXPECT_EQ(screen().at(3, 2).ch, 213);   // no close box on the closing screen
    for (int row : {4, 9, 11, 14}) EXPECT_NE(rowText(row).substr(5, 10), std::string(10, ' ')) << row;
    EXPECT_EQ(rowText(10).substr(2, 75), std::string(75, ' '));
    EXPECT_EQ(screen().at(16, 6).attr, common::kColourSet.hotLetterAttr);
    EXPECT_EQ(screen().at(22, 6).attr, common::kColourSet.hotLetterAttr);
    EXPECT_EQ(screen().at(12, 79).attr, common::kColourSet.shadowAttr);
}

}  // namespace
