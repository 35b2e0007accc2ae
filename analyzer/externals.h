// The external-symbol lists: names the analyzed program uses but that are defined outside it
// (other programs, AutoCAD's start-up files, newer built-in functions, ActiveX constants).
// Such names are never reported as unset or undefined.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


namespace analyzer {

struct AnalysisTables;

// Names are significant to their first 20 characters, in the lists as in the program.
inline constexpr size_t kExternalNameLength = 20;

// What a list line says of its name. A plain name is a symbol that may hold a function or a
// value, so both calling and reading it are fine. A name written after "!" (as !name at the
// command prompt shows a variable's value) is a value only: reading it is fine, but calling
// it is still a call of an undefined function.
enum class ExternalKind : uint8_t { Symbol, Value };

// How the analyzed program uses a name that is looked up.
enum class ExternalUse : uint8_t { Call, Read };

// One name or pattern read from a list line.
struct ExternalEntry {
    std::string name;   // upper-cased, at most 20 characters; for a pattern, its prefix
    ExternalKind kind = ExternalKind::Symbol;
    bool pattern = false;   // the line ended in "*": every name beginning with `name`
    bool operator==(const ExternalEntry&) const = default;
};

// The names of the lists, for lookups while the final analysis runs. Plain names are one hash
// look-up; patterns cost one hash look-up per distinct prefix length (a handful), however
// many patterns there are.
class ExternalSymbols {
public:
    void add(const ExternalEntry& entry);
    // The upper-cased name (compared on its first 20 characters) is named for this use.
    bool names(std::string_view upperName, ExternalUse use) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Table = std::unordered_map<std::string, ExternalKind, Hash, std::equal_to<>>;
    static void addTo(Table& table, const std::string& name, ExternalKind kind);
    static bool allows(ExternalKind kind, ExternalUse use) {
        return kind == ExternalKind::Symbol || use == ExternalUse::Read;
    }

    Table plain_;
    Table prefixes_;
    std::vector<size_t> prefixLengths_;   // the distinct lengths of prefixes_, ascending
};

// Reads one list file, appending its entries in file order. Each line is trimmed of codes
// 0..32 at both ends and upper-cased. Empty lines and comment lines (";...") are skipped. A
// leading "!" makes the name a value (the blanks after it are trimmed too). A trailing "*"
// makes a pattern of the text before it, unless the text also begins with "*": *DOC* is the
// usual spelling of one global variable, and a lone "*" (which would name everything) is the
// reserved multiplication. Names and prefixes are cut to 20 characters; reserved names and
// empty prefixes are skipped. A file that cannot be read adds nothing and returns false.
bool readExternalFile(std::string_view path, std::vector<ExternalEntry>& entries);

// The upper-cased name is named by the external lists for this use. A reserved name is never
// matched by a pattern, as a reserved name on a plain line is skipped.
bool isExternal(const AnalysisTables& tables, std::string_view upperName, ExternalUse use);

}  // namespace analyzer
