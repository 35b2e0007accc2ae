/*
 * Answers the scanner's questions about AutoLISP names: whether a name is reserved, whether it is
 * a type name and whether it evaluates to itself. reservedTable copies the sorted literal array
 * into a vector on its first call and returns that same vector after. isReserved binary-searches
 * that vector, and only inside a dialog action string does it also check six $-names. isTypeName
 * scans its small list linearly. Lookups compare bytes exactly, so callers must pass upper-cased
 * text.
 */
#include "analyzer/reserved.h"

#include <algorithm>
#include <array>

namespace analyzer {

namespace {

// Ascending byte order; the apostrophe is the quote token of the scanner.
const char* const kReserved[] = {
    "'", "*", "*ERROR*", "+", "-", "/", "/=", "1+", "1-", "<", "<=", "=", ">", ">=", "ABS",
    "ACTION_TILE", "ADD_LIST", "ADS", "ALERT", "ALLOC", "AND", "ANGLE", "ANGTOF", "ANGTOS",
    "APPEND", "APPLY", "ASCII", "ASSOC", "ATAN", "ATOF", "ATOI", "ATOM", "ATOMLIST",
    "ATOMS-FAMILY", "BOOLE", "BOUNDP", "CAAAAR", "CAAADR", "CAAAR", "CAADAR", "CAADDR", "CAADR",
    "CAAR", "CADAAR", "CADADR", "CADAR", "CADDAR", "CADDDR", "CADDR", "CADR", "CAR", "CDAAAR",
    "CDAADR", "CDAAR", "CDADAR", "CDADDR", "CDADR", "CDAR", "CDDAAR", "CDDADR", "CDDAR",
    "CDDDAR", "CDDDDR", "CDDDR", "CDDR", "CDR", "CHR", "CLIENT_DATA_TILE", "CLOSE", "COMMAND",
    "COND", "CONS", "COS", "CVUNIT", "DEFUN", "DIMX_TILE", "DIMY_TILE", "DISTANCE", "DISTOF",
    "DONE_DIALOG", "ENAME", "END_IMAGE", "END_LIST", "ENTDEL", "ENTGET", "ENTLAST", "ENTMAKE",
    "ENTMOD", "ENTNEXT", "ENTSEL", "ENTUPD", "EQ", "EQUAL", "EVAL", "EXIT", "EXP", "EXPAND",
    "EXPT", "EXSUBR", "FILE", "FILL_IMAGE", "FINDFILE", "FIX", "FLOAT", "FOREACH", "GC", "GCD",
    "GETANGLE", "GETCORNER", "GETDIST", "GETENV", "GETFILED", "GETINT", "GETKWORD", "GETORIENT",
    "GETPOINT", "GETREAL", "GETSTRING", "GETVAR", "GET_ATTR", "GET_TILE", "GRAPHSCR", "GRCLEAR",
    "GRDRAW", "GRREAD", "GRTEXT", "GRVECS", "HANDENT", "IF", "INITGET", "INT", "INTERS", "ITOA",
    "LAMBDA", "LAST", "LENGTH", "LIST", "LISTP", "LOAD", "LOAD_DIALOG", "LOG", "LOGAND",
    "LOGIOR", "LSH", "MAPCAR", "MAX", "MEM", "MEMBER", "MENUCMD", "MIN", "MINUSP", "MODE_TILE",
    "NENTSEL", "NENTSELP", "NEW_DIALOG", "NIL", "NOT", "NTH", "NULL", "NUMBERP", "OPEN", "OR",
    "OSNAP", "PAGETB", "PAUSE", "PI", "PICKSET", "POLAR", "PRIN1", "PRINC", "PRINT", "PROGN",
    "PROMPT", "QUIT", "QUOTE", "READ", "READ-CHAR", "READ-LINE", "REAL", "REDRAW", "REGAPP",
    "REM", "REPEAT", "REPORT", "REVERSE", "RTOS", "SET", "SETQ", "SETVAR", "SET_TILE", "SIN",
    "SLIDE_IMAGE", "SQRT", "SSADD", "SSDEL", "SSGET", "SSLENGTH", "SSMEMB", "SSNAME",
    "START_DIALOG", "START_IMAGE", "START_LIST", "STR", "STRCASE", "STRCAT", "STRLEN", "SUBR",
    "SUBST", "SUBSTR", "SYM", "T", "TABLET", "TBLNEXT", "TBLSEARCH", "TERM_DIALOG", "TERPRI",
    "TEXTBOX", "TEXTPAGE", "TEXTSCR", "TRACE", "TRANS", "TYPE", "UNLOAD_DIALOG", "UNTRACE",
    "VECTOR_IMAGE", "VER", "VMON", "VPORTS", "WCMATCH", "WHILE", "WRITE-CHAR", "WRITE-LINE",
    "XDROOM", "XDSIZE", "XLOAD", "XUNLOAD", "ZEROP", "_VER", "~",
};

// These names are reserved only inside a dialog action string. Keeping them out of kReserved keeps
// them out of the sorted search.
const std::array<std::string_view, 6> kActionStringNames = {"$VALUE", "$KEY", "$DATA",
                                                             "$REASON", "$X", "$Y"};

// Every one of these names also appears in kReserved, so isReserved returns true for them as well.
// Order does not matter because the search is linear.
const std::array<std::string_view, 11> kTypeNames = {
    "ENAME", "EXSUBR", "FILE", "INT", "LIST", "PAGETB", "PICKSET", "REAL", "STR", "SUBR", "SYM"};

}  // namespace

const std::vector<std::string>& reservedTable() {
    // A function-local static is built once, on first use, and the standard makes that first
    // initialization thread-safe.
    static const std::vector<std::string> table(std::begin(kReserved), std::end(kReserved));
    return table;
}

bool isReserved(std::string_view upperName, bool inActionString) {
    const auto& table = reservedTable();
    // The search holds only while kReserved stays in ascending byte order under this comparison.
    // For example, "_VER" sorts after "ZEROP" because '_' (0x5F) is above 'Z' (0x5A).
    if (std::binary_search(table.begin(), table.end(), upperName,
                           [](std::string_view a, std::string_view b) { return a < b; }))
        return true;
    // "$KEY" gives true here only when inActionString is set; otherwise it gives false.
    if (inActionString)
        for (auto n : kActionStringNames)
            if (n == upperName) return true;
    return false;
}

bool isTypeName(std::string_view upperName) {
    for (auto n : kTypeNames)
        if (n == upperName) return true;
    return false;
}

// An empty name gives false, and its first character is never read.
bool isSelfEvaluating(std::string_view name) { return !name.empty() && name.front() == ':'; }

}  // namespace analyzer
