// Screen furniture shared by the workbench and setup: colour sets, the menu bar and the
// user-program bar, the banner, framed windows, the help and prompt rows, the About box and
// closing screen, and readCommand, which turns keys and mouse clicks into command codes.
// Everything draws into the program's one screen (plat::Terminal).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/config.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace common {

// Fixed rows: 1 menu bar (or banner), 2 user-program bar, 3..21 work area.
inline constexpr int kHelpRow = 22;     // hints and pending messages (23, 24 for extra lines)
inline constexpr int kPromptRow = 25;   // questions and "Press any key" messages
inline constexpr int kScreenCols = 80;

struct ColourSet {
    uint8_t backgroundAttr;
    uint8_t normalAttr;
    uint8_t windowAttr;
    uint8_t hotLetterAttr;
    uint8_t selectedAttr;
    uint8_t selectedDriveAttr;
    uint8_t selectedHotAttr;
    uint8_t frameAttr;
    uint8_t titleAttr;
    uint8_t shadowAttr;
    uint8_t dimAttr;
    // Flex text: 0 windowAttr, 1 hotLetterAttr, 2 titleAttr, 3 frameAttr.
    plat::FlexTable flex() const { return {windowAttr, hotLetterAttr, titleAttr, frameAttr}; }
};

inline constexpr ColourSet kMonochromeSet{0x07, 0x07, 0x70, 0x70, 0x07, 0x0F,
                                          0x0F, 0x70, 0x70, 0x00, 0x00};
inline constexpr ColourSet kColourSet{0x17, 0x07, 0x70, 0x71, 0x30, 0x34,
                                      0x31, 0x78, 0x74, 0x08, 0x78};

// The colour set for a video mode: colour when monoColors is off and the mode (low byte) is
// 1 or 3, else monochrome.
const ColourSet& chooseColourSet(bool monoColors, int videoMode);
// Chooses by the terminal's video mode and makes the choice program-wide.
void selectColourSet(bool monoColors);
// The set in force (the monochrome set until selectColourSet runs).
const ColourSet& colours();
bool monochromeSetInForce();

// Menu-bar variants: Normal (F3 File, F9 Shell) and Peek (F3 Peek, F9 Sort; F1 and F2 dimmed).
enum class MenuBarVariant { Normal, Peek };
void setMenuBarVariant(MenuBarVariant variant);
MenuBarVariant currentMenuBarVariant();
// The bar as flex text (80 columns once the control codes are taken out).
std::string menuBarText(MenuBarVariant variant);
// Command code of a left click on row 1 at this column (the F-key of the mouse area), or 0.
int menuBarCommandAt(int column);

// Writes the menu bar variant in force on row 1 and, when asked, the user-program bar on
// row 2 (which records barStart/barEnd in cfg).
void drawMenuBar(bool withProgramBar, Configuration& cfg);
// Row 2: the user programs of slots 2..9 that have a menu name, spread over 80 columns;
// records barStart/barEnd of every slot (0 when not shown) and blanks kPromptRow.
void drawUserProgramBar(Configuration& cfg);
// The bar's 80 characters (and barStart/barEnd), without drawing.
std::string userProgramBarText(Configuration& cfg);
// Command code (194..201, Ctrl-F1..F8) of a left click on row 2 at this column, or 0.
int programBarCommandAt(const Configuration& cfg, int column);

// The product banner as flex text (80 columns), and drawn on row 1.
std::string bannerText();
void drawBanner();

// A framed window: frame in frameAttr, centred title in titleAttr; with closeBox, character
// 254 in windowAttr on the top-left corner. The inside is not cleared.
void drawWindow(int col1, int row1, int col2, int row2, std::string_view title, bool closeBox);
// The drop shadow of a window whose frame runs from (col1,row1) to (col2,row2).
void drawShadow(int col1, int row1, int col2, int row2);
inline constexpr uint8_t kCloseBoxChar = 254;

// A blank and the text, padded to 79 characters, at kHelpRow from column 2 in normalAttr.
void showHelpLine(std::string_view text);

// A command: its code and the character of its key; for clicks (239, 238) the pointer.
struct Command {
    int code = 0;
    uint8_t ch = 0;
    int column = 0;
    int row = 0;
};
namespace cmd {
inline constexpr int BkSp = 8, Enter = 13, Esc = 27, Blank = 32;
inline constexpr int ShiftTab = 158;
inline constexpr int F1 = 159, F2 = 160, F3 = 161, F4 = 162, F5 = 163, F6 = 164, F7 = 165,
                     F8 = 166, F9 = 167, F10 = 168;
inline constexpr int Home = 171, Up = 172, PgUp = 173, Left = 175, Right = 177, End = 179,
                     Down = 180, PgDn = 181, Ins = 182, Del = 183;
inline constexpr int CtrlF1 = 194, CtrlF8 = 201;
inline constexpr int CtrlLeft = 215, CtrlRight = 216, CtrlEnd = 217, CtrlHome = 219;
inline constexpr int RightClick = 238, LeftClick = 239;
}  // namespace cmd

// Two blanks and the text (cut at 80), padded to 80, on kPromptRow in attr; cursor just after
// the text. With wait: normal cursor, one readCommand, cursor hidden, kPromptRow blanked in
// normalAttr, and the command read is returned. Without wait it returns a zero command.
Command showPrompt(std::string_view text, bool wait, uint8_t attr);

// Maps one raw key word to a command, using the menu-bar variant in force for Alt-F/Alt-P.
// column/row are the pointer position for mouse events.
Command translateKey(plat::KeyWord key, int column, int row);
// Blocks until a key or mouse event arrives and returns it as a command.
Command readCommand();

// Where readCommand takes its keys from: the terminal by default. Tests put a source here.
struct RawInput {
    plat::KeyWord key;
    int column = 0;
    int row = 0;
};
void setInputSource(std::function<RawInput()> source);   // empty function: the terminal

// The About box (false) or the workbench's closing screen (true). Returns after the key.
void showAbout(bool asExitScreen);

}  // namespace common
