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
InstallAttrs ChooseAttrs(int videoMode);

// A key as the installer reads it: an ordinary key gives its character as both; an extended
// key gives character 0 and scan + 100 for scans 59..132, else code 0.
struct InKey {
    uint8_t ch = 0;
    int code = 0;
};
InKey MapKey(plat::KeyWord key);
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
    void DiscardTypeAhead();
    // A blocking key read; Ctrl+C ends the installer at once.
    InKey ReadKey();
    // Reads a key only when one is waiting (the drive search); Ctrl+C ends the installer.
    void PollKey();

    void PaintScreen();
    void SetBanner(std::string_view text);   // row 11, centred
    std::string DateText();                   // MM/DD/YY

    // Clears columns 2..79 of rows 2..10; the next explanation line goes to row 3.
    void ClearDialog();
    // Writes an explanation line at column 1 of the next dialogue row.
    void Say(std::string_view line);
    int dialogRow() const { return dialogRow_; }
    // Rows of the dialogue area still free for Say.
    int dialogRowsLeft() const;
    void ClearRow(int row);
    void WriteAt(int row, int col, std::string_view text, uint8_t attr);
    // One line of the log area (rows 12 to 22; further lines scroll it).
    void Log(std::string_view line);

    // Goes back to the start drive and directory.
    void BackToStart();

    // Endings. All of them restore the starting cursor and attribute, go back to the start
    // drive and directory and end with exit code 0.
    [[noreturn]] void AbortCtrlC();
    [[noreturn]] void AbortQuit();
    // The message is already in the dialogue area.
    [[noreturn]] void EndAtRow(int cursorRow);
    // The error line, then the lines that say where the files stand.
    [[noreturn]] void FileError(int step, const std::vector<std::string>& state = {});
    [[noreturn]] void CopyError(int number, std::string_view source, std::string_view target);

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

    [[noreturn]] void Finish(int cursorRow);
    void ClearWhole();
};

}  // namespace mirnin
