/*
 * Holds one row per warning kind (short name, title, description), looks rows up by kind or by
 * short name, and words the one-line message of a warning. kindInfo finds a row by the kind's
 * value minus one, so the rows must follow WarningKind's numbering from 1. kindNamed searches the
 * rows in order. warningMessage builds its text apart from the table.
 */
#include "mirn/messages.h"

#include <array>

namespace mirn {

namespace {

// The rows' order is also the report's order, read through kindTable; each short name must be
// unique, since kindNamed returns the first match.
constexpr std::array<KindInfo, kKindCount> kKinds{{
    {WarningKind::QuoteNotClosed, "unclosed-quote", "Quote not closed",
     "A string opened on this line is not closed on it; the rest of the file may be read as "
     "text."},
    {WarningKind::ParenthesesNotClosed, "unclosed-paren", "Parentheses not closed",
     "The file ends with parentheses still open; a list is missing its closing parenthesis."},
    {WarningKind::TooManyClosing, "extra-paren", "Too many closing parentheses",
     "A closing parenthesis on or before this line has no opening one to match."},
    {WarningKind::FunctionRedefined, "redefined-function", "Function redefined",
     "The function is defined more than once in the program; the last definition loaded "
     "wins."},
    {WarningKind::UndefinedFunction, "undefined-function", "Undefined function",
     "The function is called but neither defined in the program nor built in or named as "
     "external."},
    {WarningKind::UnsetInScope, "unset-symbol", "Symbol read but unset in its scope",
     "The symbol is read, but no function that can be running at that point (the function "
     "itself or one that calls it, by dynamic scope) nor the top level ever sets it."},
    {WarningKind::ReservedReset, "reserved-reset", "Reserved symbol reset or redefined",
     "A built-in function or reserved symbol is set or redefined, which changes it for every "
     "program in the drawing."},
    {WarningKind::DeclaredNeverUsed, "unused-local", "Symbol declared but never used",
     "An argument or local symbol of a function is never used in it."},
}};

}  // namespace

const KindInfo* kindTable() { return kKinds.data(); }

// A kind whose value is 4 reads kKinds[3], the fourth row; only values 1 to kKindCount land in the
// table.
const KindInfo& kindInfo(WarningKind kind) { return kKinds[static_cast<size_t>(kind) - 1]; }

std::optional<WarningKind> kindNamed(std::string_view shortName) {
    // Matching is exact and case-sensitive, so "Unused-Local" finds nothing.
    for (const KindInfo& k : kKinds)
        if (k.shortName == shortName) return k.kind;
    return std::nullopt;
}

std::string warningMessage(WarningKind kind, std::string_view name) {
    // The quoted name is built for every kind, though the three syntax kinds leave it out of their
    // text.
    const std::string quoted = "`" + std::string(name) + "`";
    switch (kind) {
    case WarningKind::QuoteNotClosed: return "quote not closed on this line";
    case WarningKind::ParenthesesNotClosed: return "parentheses not closed at the end of the file";
    case WarningKind::TooManyClosing: return "too many closing parentheses on or before this line";
    case WarningKind::FunctionRedefined: return "function " + quoted + " is defined again";
    case WarningKind::UndefinedFunction: return "function " + quoted + " is not defined";
    case WarningKind::UnsetInScope:
        return "symbol " + quoted + " is read but never set in its scope";
    case WarningKind::ReservedReset: return "reserved symbol " + quoted + " is set or redefined";
    case WarningKind::DeclaredNeverUsed:
        return "symbol " + quoted + " is declared but never used";
    }
    // Reached only for a value that names no kind; the message is then empty.
    return {};
}

}  // namespace mirn
