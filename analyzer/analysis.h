// The analyzer as a library: settings and the files of one program in, an analysis result
// out. The stages behind it (reading, scanning, scope analysis, the final passes) talk to the
// running program only through the host; failures come back in the result.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/host.h"
#include "analyzer/tables.h"
#include "platform/textcode.h"

namespace analyzer {

struct AnalysisSettings {
    // Folders searched, in order, for an include directive's file named without a folder;
    // "" is the current folder. None: only the current folder.
    std::vector<std::string> includePath;
    // External-symbol lists, read in order; a list that cannot be read adds nothing.
    std::vector<std::string> externalLists;
    plat::SourceText sourceText = plat::SourceText::Auto;
    int32_t longestLine = 1024;       // a longer source line ends the run (LineTooLong)
    bool keepReservedUses = false;    // record the uses of reserved names too
    // An include directive's file named without a folder is looked up in the folder of the
    // file holding the directive first, then along includePath, and never in the current
    // folder (MIRNAN: along includePath only, which ends with the current folder).
    bool includeBesideFile = false;
    // Text standing in for a file on disk (an editor's unsaved buffer): by a file's fullName,
    // its whole text, or nullptr to read the file. Unset: every file is read from disk.
    std::function<const std::string*(const std::string& fullName)> bufferFor;
};

// The settings of a MIRNAN run: its include search path, EXTERNAL.SYM in the program folder
// and the source's own list (its name with the extension ".SYM"), its text and line limits.
AnalysisSettings analysisSettings(const AnalyzerSettings& s);

// One warning at one line.
struct WarningRecord {
    WarningKind kind;
    std::string_view name;            // as written; "." for the kinds a line carries alone
    const SourceFileEntry* file;
    int32_t line;
};

// A user function: where its DEFUN stands and who calls whom.
struct FunctionInfo {
    const SymbolRecord* symbol;       // its uses by function, line by line
    std::string_view name;            // as first written
    const SourceFileEntry* file;      // of the DEFUN (the last one, if it was redefined)
    int32_t line;
    std::vector<const FunctionRecord*> callers;   // functions (or the root) calling it
    std::vector<const SymbolRecord*> callees;     // user functions it calls, in key order
};

class AnalysisResult {
public:
    AnalysisResult();
    // The failure that ended the run (FailKind::None: the analysis is complete).
    FailKind failure() const { return failure_; }
    // The analyzed files, the main (or first listed) file first, then in the order they were
    // met; each with its warnings.
    const std::deque<SourceFileEntry>& files() const { return tables_->fileList; }
    // Every warning, in the order of the report: by file, kind, upper-cased name, line.
    std::vector<WarningRecord> warnings() const;
    // The user functions in key order, defined or not (an undefined one has no file).
    std::vector<FunctionInfo> functions() const;
    // The symbol records in key order, each with its declaration and its reference groups
    // (set, read and call lines by function); a record mergedAway was merged into another
    // and is no symbol of its own.
    const std::vector<SymbolRecord*>& symbols() const { return tables_->symbols.inKeyOrder(); }
    // The completed call tree from the root, the program's top-level code.
    const CallNode* callTree() const { return tables_->callTreeRoot; }
    // Everything above and the counters, as the report sections read them.
    const AnalysisTables& tables() const { return *tables_; }

private:
    friend AnalysisResult analyze(const AnalysisSettings&, std::span<const std::string>,
                                  AnalysisHost&);
    std::unique_ptr<AnalysisTables> tables_;
    FailKind failure_ = FailKind::None;
};

// Analyzes the files as one program: each file, then the files its include directives name
// (each file once), then the final passes. The host shows progress and may stop the run with
// Esc (UserAbort). The result holds what was analyzed up to a failure.
AnalysisResult analyze(const AnalysisSettings& settings, std::span<const std::string> files,
                       AnalysisHost& host);

}  // namespace analyzer
