// MIRN.SCR: one AutoLISP load line per analyzed file, in the order of analysis, for the
// routine that offers to load the last analyzed program inside AutoCAD.
#pragma once
#include <string>
#include <vector>

namespace analyzer {

// "(LOAD\"C:/LISP/DOOR.LSP\")": the name with every backslash turned into a slash.
std::string loadLine(const std::string& fileName);

// Creates the file anew and writes the lines with CR LF. Returns the DOS result code of the
// first operation that failed (0: written and closed).
int writeMirnScr(const std::string& path, const std::vector<std::string>& fileNames);

}  // namespace analyzer
