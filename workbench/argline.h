// The argument lines of the checker and the analyzer, the option string they share, and the
// small hand-off files around their runs (MIRN.PRN before, MIRNTEMP.$$$ after).
#pragma once
#include <string>
#include <string_view>

#include "workbench/state.h"

namespace wb {

// The 20-character option string, built from "0000000L121000000000" position by position.
std::string buildOptionString(const common::Configuration& cfg, bool appendReport,
                              bool mouseActive);

// Argument 7: "+\" and the report's file name part when the report lies in the source file's
// directory; otherwise the report target as it stands (CON and printer ports included).
std::string reportTargetArgument(std::string_view reportFile, std::string_view lastFile);

// "FILE OPTIONS" for the checker.
std::string checkerArguments(const Session& s);
// "FILE WIDTH LENGTH MARGINS TOPBOTTOM OPTIONS TARGET" for the analyzer.
std::string analyzerArguments(const Session& s);

// MIRN.PRN in the run-time folder of the program directory (the directory itself when it is
// writable): printerSetup and printerReset as two CR LF lines. Failures are ignored (the
// analyzer then finds no file or an incomplete one).
void writePrinterCodes(const common::Configuration& cfg, std::string_view programDirectory);

// The line number the checker left in MIRNTEMP.$$$ in the same folder (the first number,
// 16-bit). False when the file cannot be opened or holds no number.
bool readEditLine(std::string_view programDirectory, long& line);

}  // namespace wb
