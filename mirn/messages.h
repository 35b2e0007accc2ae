// What mirn says of a warning: the kind's short name (for --select, --ignore, suppression
// comments, JSON, SARIF and editors) and its message in words. Shared by `mirn check` and the
// language server.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "analyzer/tables.h"

namespace mirn {

using analyzer::WarningKind;

// The kinds in the order of the report, with their names and descriptions.
struct KindInfo {
    WarningKind kind;
    std::string_view shortName;     // "undefined-function"
    std::string_view title;         // a short description: "Undefined function"
    std::string_view description;   // what it means and why it matters, one or two sentences
};
const KindInfo& kindInfo(WarningKind kind);
// All kinds, in the order of the report.
const KindInfo* kindTable();
inline constexpr int kKindCount = analyzer::WarningKindCount;
// The kind of a short name; nothing for an unknown name.
std::optional<WarningKind> kindNamed(std::string_view shortName);

// Unclosed quotes and parentheses (and extra closing ones) break the program: errors, where
// the other kinds are warnings.
inline bool breaksProgram(WarningKind k) {
    return k == WarningKind::QuoteNotClosed || k == WarningKind::ParenthesesNotClosed ||
           k == WarningKind::TooManyClosing;
}

// The message of a warning about name (the symbol as written; ignored by the kinds a line
// carries alone): "function `foo` is not defined".
std::string warningMessage(WarningKind kind, std::string_view name);

}  // namespace mirn
