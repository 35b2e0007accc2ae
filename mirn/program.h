// The program mirn checks: the .lsp files named or found under named folders, analyzed as one
// program with the files their include directives name, and its warnings with Linux paths.
// Shared by `mirn check` and the language server.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "analyzer/analysis.h"
#include "mirn/settings.h"

namespace mirn {

// A path that could not be used, with the system's reason ("Permission denied").
struct InputError {
    std::string path;
    std::string reason;
};

// The source files of a program, in the order they are analyzed, as Linux paths.
struct ProgramFiles {
    std::vector<std::string> files;
    std::vector<InputError> errors;
};
// Each named path: a file is taken as it is (whatever its extension); a folder gives every
// .lsp file under it (any case of the extension), recursively, in name order, hidden folders
// and links to folders left out. A file met twice is taken once.
ProgramFiles collectFiles(std::span<const std::string> paths);

// The suppression comments of a file: "; mirn: ignore KIND,..." silences those kinds on its
// line, "; mirn: ignore-file KIND,..." anywhere silences them in the whole file.
class Suppressions {
public:
    void addLine(std::string_view text, int32_t line);
    bool silences(WarningKind kind, int32_t line) const;
    bool empty() const { return empty_; }

private:
    using Kinds = std::array<bool, kKindCount>;
    Kinds wholeFile_{};
    std::vector<std::pair<int32_t, Kinds>> lines_;   // in line order
    bool empty_ = true;
};
// The suppression comments of a text held in memory.
Suppressions textSuppressions(std::string_view text);
// The suppression comments of a source file, read as the analyzer reads it (so the line
// numbers agree); none when it cannot be read.
Suppressions readSuppressions(const std::string& analyzedName);

// One warning, as mirn shows it.
struct Diagnostic {
    analyzer::WarningKind kind;
    std::string name;    // the symbol as written, in UTF-8; "" for the kinds a line carries
    std::string path;    // the file, a Linux path as named or relative to the current folder
    int32_t line;
};

struct ProgramCheck {
    analyzer::AnalysisResult result;
    std::vector<std::string> paths;          // by file index: the Linux path shown for it
    std::vector<Diagnostic> diagnostics;     // in the order of the report
    // The failure that stopped the analysis, in words, with the file it concerns; "" when the
    // analysis is complete.
    std::string failure;
    std::string failurePath;
};

// An editor's unsaved texts standing in for files on disk, by absolute, normal Linux path.
using Buffers = std::map<std::string, std::string, std::less<>>;

// Analyzes the files as one program, with the external symbols of EXTERNAL.SYM in the
// program's folder and the settings' lists; keeps the warnings of the kinds the settings
// report that no suppression comment silences. A file with a buffer is read from it.
ProgramCheck checkProgram(const Settings& settings, const std::vector<std::string>& files,
                          analyzer::AnalysisHost& host, const Buffers* buffers = nullptr);

}  // namespace mirn
