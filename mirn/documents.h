// The machine-readable forms of a check: the analysis result as one JSON document for
// scripts, and SARIF 2.1.0 for code scanning and editors.
#pragma once
#include <ostream>
#include <string>

#include "mirn/program.h"

namespace mirn {

// The files, the warnings (kind, name, path, line, message), the user functions (name, path,
// defining line, callers, callees) and the symbols (declaration; set, read and call lines by
// function) as one JSON document, each record on a line of its own.
void writeJson(const ProgramCheck& check, std::ostream& out);

// A path as a URI reference: relative ones stay relative (to the checked folder), absolute
// ones become file URIs; every byte outside the unreserved set and '/' is percent-encoded.
std::string uriOf(const std::string& path);

// One run of mirn: a rule per warning kind, a result per warning at its file and line.
std::string sarifDocument(const ProgramCheck& check);

}  // namespace mirn
