// The configuration record shared by the workbench and setup, and its text file MIRN.CFG.
// One option per line ("/" + key + value), CR LF on writing; a bare LF is accepted on reading.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/textcode.h"

namespace common {

enum class SortMethod : uint8_t { ByName = 0, ByTime = 1, BySize = 2 };

// Text limits of the record's fields (a longer value is cut to its limit).
inline constexpr size_t kPortLength = 4;
inline constexpr size_t kTextLength = 255;       // printer strings, commands, a line
inline constexpr size_t kMenuNameLength = 8;
inline constexpr size_t kPathLength = 56;        // lastFile, destination, directories
inline constexpr size_t kMaskLength = 13;
inline constexpr size_t kConfigNameLength = 80;  // configDirectory + "MIRN.CFG"

// Slot 0 the browser (F7), slot 1 the editor (F8), slots 2..9 the user programs (Ctrl-F1..F8).
inline constexpr int kUserProgramCount = 10;
inline constexpr int kBrowserSlot = 0, kEditorSlot = 1, kFirstUserSlot = 2;

struct UserProgram {
    std::string command;    // as entered; empty = not installed
    std::string menuName;   // slots 2..9 only, derived from command; not stored
    uint8_t barEnd = 0;     // last column of the entry on the user-program bar; 0 = not shown
    uint8_t barStart = 0;   // first column (the "^") of the entry
};

struct Configuration {
    // Report layout.
    int16_t pageWidth = 80;
    int16_t leftMargin = 0;
    int16_t rightMargin = 0;
    int16_t pageLength = 66;
    int16_t topMargin = 2;
    int16_t bottomMargin = 2;

    // Report contents.
    bool fileHierarchy = true;
    bool callHierarchy = true;
    bool xrefFunctions = true;
    bool xrefSymbols = true;
    bool xrefReserved = false;
    bool programListing = true;
    bool doubleSpace = false;
    bool asciiLines = true;
    bool hardFormFeeds = false;
    char pageBreaks = 'L';          // 'Y', 'N', 'L'

    // Execution.
    int16_t tabExpansion = 8;
    int16_t readBufferSize = 1;     // units of 1024 characters
    SortMethod sortMethod = SortMethod::ByName;
    bool browseTwoFiles = false;
    bool editTwoFiles = false;
    bool pauseAnalyzer = false;
    bool useMouse = false;          // the stored choice; each run decides once at start-up
    bool lineMode4350 = false;
    bool resistorColors = false;
    bool monoColors = false;
    char swapTo = 'D';              // 'E', 'X', 'D'
    // Text encodings: "/ESC" makes every source file CP437 (else UTF-8 when valid, otherwise
    // Windows-1252); "/ERC" writes report files in CP437 (else UTF-8). The workbench hands
    // both to the analyzer and the checker in their environment.
    plat::SourceText sourceText = plat::SourceText::Auto;
    plat::ReportText reportText = plat::ReportText::Utf8;

    // Printer.
    std::string printerPort = "LPT1";
    std::string printerSetup;       // decimal codes separated by commas, e.g. 27,69
    std::string printerReset;

    std::array<UserProgram, kUserProgramCount> userPrograms;

    // Workbench values: start values are set by each program's start-up, not by setDefaults.
    std::string lastFile;
    std::string fileMask = "*.LSP";
    std::string destination = "SCREEN";
    std::string sourceDirectory;
    std::string reportDirectory;
    uint8_t mouseColumn = 0;
    uint8_t mouseRow = 0;

    // The workbench's current pick-window order: follows sortMethod whenever setDefaults runs
    // or a "/2S" line is read. Not stored.
    SortMethod currentSortOrder = SortMethod::ByName;
};

// Puts every field that has a default to it, currentSortOrder to ByName, and empties all ten
// user-program slots. The workbench values are left alone.
void setDefaults(Configuration& cfg);

// The directory MIRN.CFG lives in: DOS form, ending in "\" or ":" unless empty (the current
// directory). Starts as the running program's directory.
const std::string& configDirectory();
// Sets it to a directory (DOS form), with a backslash added unless it already ends in "\",
// "/" or ":"; an empty text means the current directory.
void setConfigDirectory(std::string_view directory);
// configDirectory() + "MIRN.CFG", cut at 80 characters.
std::string configFileName();

// setDefaults, then every line of MIRN.CFG through applyOptionLine(line, true, ...).
// A missing or unreadable file leaves the defaults without a message.
void loadConfiguration(Configuration& cfg, bool loadWorkbenchValues);

// fromFile: one MIRN.CFG line by the reading rules (unknown or short lines are skipped).
// Not fromFile: one workbench command-line argument ("+..." ignored; otherwise, while
// lastFile is empty, an argument of at least 3 characters becomes lastFile, upper-cased,
// cleaned to 8.3 form and given the extension LSP when it has none).
void applyOptionLine(Configuration& cfg, std::string_view text, bool fromFile,
                     bool loadWorkbenchValues);

// The menu name of a user program: first word, file-name part, no extension, lower case
// with a capital first letter, at most 8 characters. "C:\UTIL\LIST.COM /S" gives "List".
std::string menuNameOf(std::string_view command);
// Derives menuName of slots 2..9 from their commands (slots 0 and 1 get none).
void deriveMenuNames(Configuration& cfg);

// What a save needs besides the record.
struct SaveContext {
    // useMouse was on when this run started: "/AX" and "/AY" are written with the pointer
    // position below (both 0 when no mouse driver answered).
    bool mouseOnAtStart = false;
    int mouseColumn = 0;
    int mouseRow = 0;
    // The workbench holds these directories as invalid: their lines are left out.
    bool sourceDirectoryInvalid = false;
    bool reportDirectoryInvalid = false;
    // Writes one line's bytes to the new file; replaceable so that tests can make a write
    // fail like a full disk. Returns a DOS result code.
    std::function<int(plat::DosFile&, std::string_view)> writeBytes;
};

// The lines of MIRN.CFG in their order, without line ends.
std::vector<std::string> configurationLines(const Configuration& cfg, const SaveContext& ctx);

// Writes MIRN.CFG. The new text goes to a file beside the old one, which is replaced only when
// every line was written, flushed and closed; so a failed save leaves the previous MIRN.CFG
// whole. Returns false on failure with the DOS code in lastIoError().
bool saveConfiguration(const Configuration& cfg, const SaveContext& ctx = {});
int lastIoError();

// "File Not Found" (2), "Path Not Found" (3), "Access Denied" (5), "Disk Full" (101),
// "I/O" for any other code.
std::string saveErrorMessage(int code);
// Follows saveErrorMessage on the prompt row.
inline constexpr std::string_view kSaveErrorTail =
    " error saving configuration file.  Press any key.";

}  // namespace common
