// The external-symbol lists: names the analyzed program uses but that are defined outside it
// (other programs, AutoCAD's start-up files, newer built-in functions). Such names are never
// reported as unset or undefined.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/settings.h"

namespace analyzer {

struct AnalysisTables;

// Reads one list file into names (appended unsorted): each line trimmed of codes 0..32 at both
// ends, upper-cased, cut to 20 characters; empty lines, comment lines (";...") and reserved
// names are skipped. A file that cannot be read adds nothing; returns false then.
bool readExternalFile(std::string_view path, std::vector<std::string>& names);

// Reads programDirectory + "EXTERNAL.SYM", then the source file's name with the extension
// ".SYM", into tables.externalList, sorted ascending.
void loadExternalSymbols(const AnalyzerSettings& settings, AnalysisTables& tables);

// The upper-cased name is in the external list.
bool isExternal(const AnalysisTables& tables, std::string_view upperName);

}  // namespace analyzer
