// The File/Destination dialog's name rules: cleaning, completing the LISP file name and the
// report target from the fields and the destination. Nothing is shown here; only a path that
// would pass the path limit is looked up, to put it on a drive of its own.
#pragma once
#include <string>
#include <string_view>

#include "workbench/state.h"

namespace wb {

// Upper case, '/' as '\', doubled backslashes reduced (not after a drive colon), every part cut
// to 8.3.
std::string upcaseClean(std::string_view name);
// A path that passes the path limit, given on a drive mapped to its folder so that it is never
// cut; cut only when no drive letter is free.
std::string fittedPath(std::string_view path);
// What follows the last ':' or '\'; empty for "", "C:" or "C:\LISP\".
bool hasFileNamePart(std::string_view path);

// The text of a directory field as committed: a lone letter X becomes X:\, "X:" gets its
// backslash; upper case, trailing backslash. Empty stays empty.
std::string completeDirectory(std::string_view text);
// The mask field as committed: the file name part of the cleaned text (at most 12
// characters), "*.LSP" when that is empty.
std::string completeMask(std::string_view text);

// lastFile completed with the File directory and the extension LSP (at most 56 characters).
std::string deriveLispFileName(const Session& s);
// reportFile (and for FILE/EDITOR reportFileName) after a change of file, report directory,
// report name or destination.
void deriveReportFileName(Session& s);
// After the destination changed: FILE and EDITOR derive the report path, BROWSER the .BRZ
// file, SCREEN gives CON, PRINTER the printer port (LPT1 when none is set).
void applyDestinationRules(Session& s);
bool destinationHasReportField(std::string_view destination);   // FILE or EDITOR

// The load line that AutoCAD reads from MIRN.SCR: (LOAD"C:/LISP/A.LSP")
std::string loadLine(std::string_view lispFile);

}  // namespace wb
