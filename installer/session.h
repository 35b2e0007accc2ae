// The installer's fixed screen and its one running state: attributes, dialogue and log areas,
// the banner row, key reading with the Ctrl+C rule, and every way the installer ends.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace mirnin {

inline constexpr std::string_view kVersion = "2.11";

struct InstallAttrs {
    uint8_t title;
    uint8_t dialog;     // rows 2 to 10 and the copied-file names
    uint8_t banner;     // row 11
    uint8_t log;        // rows 12 to 22
    uint8_t heading;    // heading of the copied-file list
};
InstallAttrs chooseAttrs(int videoMode);

// A key as the installer reads it: an ordinary key gives its character as both; an extended
// key gives character 0 and scan + 100 for scans 59..132, else code 0.
struct InKey {
    uint8_t ch = 0;
    int code = 0;
};
InKey mapKey(plat::KeyWord key);
inline constexpr uint8_t kCtrlC = 3;

enum class Mode { Installation, Configuration };

class Session {
public:
    explicit Session(plat::Terminal& terminal);

    plat::Terminal& terminal() { return terminal_; }
    plat::Screen& screen() { return screen_; }
    const InstallAttrs& attrs() const { return attrs_; }
    char startDrive() const { return startDrive_; }
    const std::string& startDir() const { return startDir_; }
    bool mono() const { return mono_; }

    // Keys typed before the start are read and dropped (Ctrl+C still ends the installer).
    void discardTypeAhead();
    // A blocking key read; Ctrl+C ends the installer at once.
    InKey readKey();
    // Reads a key only when one is waiting (the drive search); Ctrl+C ends the installer.
    void pollKey();

    void paintScreen();
    void setBanner(std::string_view text);   // row 11, centred
    std::string dateText();                   // MM/DD/YY

    // Clears columns 2..79 of rows 2..10; the next explanation line goes to row 3.
    void clearDialog();
    // Writes an explanation line at column 1 of the next dialogue row.
    void say(std::string_view line);
    int dialogRow() const { return dialogRow_; }
    // Rows of the dialogue area still free for Say.
    int dialogRowsLeft() const;
    void clearRow(int row);
    void writeAt(int row, int col, std::string_view text, uint8_t attr);
    // One line of the log area (rows 12 to 22; further lines scroll it).
    void log(std::string_view line);

    // Goes back to the start drive and directory.
    void backToStart();

    // Endings. All of them restore the starting cursor and attribute, go back to the start
    // drive and directory and end with exit code 0.
    [[noreturn]] void abortCtrlC();
    [[noreturn]] void abortQuit();
    // The message is already in the dialogue area.
    [[noreturn]] void endAtRow(int cursorRow);
    // The error line, then the lines that say where the files stand.
    [[noreturn]] void fileError(int step, const std::vector<std::string>& state = {});
    [[noreturn]] void copyError(int number, std::string_view source, std::string_view target);

private:
    plat::Terminal& terminal_;
    plat::Screen& screen_;
    InstallAttrs attrs_;
    bool mono_;
    char startDrive_;
    std::string startDir_;
    uint8_t startAttr_;
    plat::CursorShape startShape_;
    int dialogRow_ = 3;
    int logRow_ = 12;

    [[noreturn]] void finish(int cursorRow);
    void clearWhole();
};

}  // namespace mirnin
