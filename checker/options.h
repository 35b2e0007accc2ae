// The checker's command line: program path, source file and the 20-character option string
// shared with the analyzer, of which the checker reads six positions.
#pragma once
#include "common/product.h"
#include <cstddef>
#include <string>
#include <vector>

#include "platform/textcode.h"

namespace mirnck {

struct CheckerOptions {
    std::string sourcePath;        // first 56 characters of argument 1
    bool monochrome = false;       // position 5
    int tabSize = 2;               // position 10, 2..8
    int k = 1;                     // position 11: character code - 48, shown in messages
    size_t lineBufferSize = 1024;  // 1024..65520 bytes
    bool mouse = false;            // position 12
    bool lineMode = false;         // position 19: 43/50 rows
    bool resistor = false;         // position 20: resistor colours for the nesting levels
    // Not in the argument list: the workbench hands it over in the environment.
    plat::SourceText sourceText = plat::SourceText::Auto;
};

// args are the arguments after the program path. False when the argument list is not one the
// workbench builds.
bool parseCheckerArgs(const std::vector<std::string>& args, CheckerOptions& out);

// The console lines of the usage error.
std::string usageText();

// What --help says.
extern const product::ProgramInfo kProgramInfo;

}  // namespace mirnck
