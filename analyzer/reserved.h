// AutoLISP's own vocabulary: the reserved names (built-in functions, special forms and
// predefined symbols), the names that are reserved only inside a dialog action string, and the
// names of the data types.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace analyzer {

// The 239 reserved names, upper case, in ascending byte order.
const std::vector<std::string>& reservedTable();
// upperName is the upper-cased token; the action-string names count only while the scanner
// is inside a dialog action string.
bool isReserved(std::string_view upperName, bool inActionString = false);
// One of the type names (ENAME, EXSUBR, FILE, INT, LIST, PAGETB, PICKSET, REAL, STR, SUBR, SYM).
bool isTypeName(std::string_view upperName);
// A symbol whose name begins with a colon (:VLAX-TRUE, :VLR-MODIFIED) evaluates to itself: a
// constant that needs no setting.
bool isSelfEvaluating(std::string_view name);

}  // namespace analyzer
