// The workbench's session: the configuration it works on and the state that is never saved.
#pragma once
#include <cstdint>
#include <string>

#include "common/config.h"
#include "platform/screen.h"

namespace wb {

// One value per dialog row.
enum class DialogField { MaskField, SourceDirField, ReportDirField, FileField,
                         DestinationField, ReportField };

// Command codes the workbench acts on (the key reader's codes); None is 0.
namespace command {
inline constexpr int None = 0;
inline constexpr int Help = 159, Options = 160, File = 161, Check = 162, Analyze = 163,
                     Browse = 165, Edit = 166, Shell = 167, Exit = 168;
inline constexpr int User1 = 194, User8 = 201;   // Ctrl-F1..Ctrl-F8: slots 2..9
}  // namespace command
inline bool isUserProgramCommand(int code) {
    return code >= command::User1 && code <= command::User8;
}

struct WorkbenchState {
    char startDrive = 'C';
    std::string startDirectory;      // with drive, without trailing backslash
    std::string swapFileName;
    std::string reportFileName;      // the Report file name field
    std::string reportFile;          // derived report target: a path, "CON" or a printer port
    std::string dosCommand;          // the last Shell command line
    // The temporary report last handed to the browser. A browser may pass it on to another
    // process and return at once, so it stays until the next one replaces it or the
    // workbench ends.
    std::string browserReport;
    DialogField currentField = DialogField::FileField;
    DialogField previousField = DialogField::FileField;
    int pendingCommand = command::None;
    std::string fileError, sourceDirError, reportDirError;
    bool fileVerified = false;
    bool reportCleared = true;
    bool reportExists = false;
    bool appendReport = false;
    std::string lastVerifiedFile, lastVerifiedReport;
    bool bannerPending = true;
    bool pathsChecked = false;
    bool analyzeRequested = false;
    bool mouseActive = false;
    uint16_t childStatus = 0;
    // The mouse pointer as the workbench placed it (a terminal's pointer cannot be moved by
    // the program): where it was put, and the terminal's last event position at that moment,
    // so that any later event takes over.
    int pointerColumn = 40, pointerRow = 14;
    int pointerSeenColumn = 0, pointerSeenRow = 0;
    long editLine = 0;

    // Screen state of the moment of start-up, restored before every child and at exit.
    uint8_t savedTextAttr = 0x07;
    int savedCursorRow = 1, savedCursorCol = 1;
    plat::CursorShape savedCursorShape = plat::kCursorNormal;
};

// Everything a workbench operation works on.
struct Session {
    common::Configuration cfg;
    WorkbenchState st;
};

// A value that matches no file name, so that the next verification runs whatever the
// fields hold.
inline const std::string kNoName = std::string(1, '\x01');

}  // namespace wb
