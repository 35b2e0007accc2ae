// The analyzer's command line: seven arguments checked in order and decoded into the
// settings record, and the include search path built from the source directory and ACAD.
#pragma once
#include <string>
#include <vector>

#include "analyzer/settings.h"

namespace analyzer {

// Checks the arguments (without the program name) and fills the settings as each one is
// accepted. programDirectory and acadPath are stored first. False: a usage error.
bool parseCommandLine(const std::vector<std::string>& args, const std::string& programDirectory,
                      const std::string& acadEnvironment, AnalyzerSettings& settings);

// The directories searched for included files: the source directory (when there is one),
// every non-empty piece of ACAD, and the empty entry (the current directory) last.
std::vector<std::string> buildSearchPathList(const std::string& sourceFile,
                                             const std::string& acadPath);

// The page geometry of a screen report: width 79, no margins, rows - 1 lines.
void applyScreenGeometry(AnalyzerSettings& settings, int screenRows);

// Printer code strings: decimal codes separated by anything that is not a digit; each run of
// digits gives one character from its first three digits, values above 255 are skipped.
std::string parsePrinterCodes(const std::string& text);

}  // namespace analyzer
