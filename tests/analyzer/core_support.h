// Test support of the analysis core: a fake host, running the analysis on source text, and
// readable views of the tables.
#pragma once
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer/sections.h"
#include "analyzer/analysis.h"
#include "analyzer/host.h"
#include "analyzer/scanner.h"
#include "analyzer/settings.h"
#include "analyzer/tables.h"

namespace coretest {

using namespace analyzer;

// Records each host callback so tests can check what the analysis reported, and fakes an Esc press
// after a set number of polls.
struct FakeHost : AnalysisHost {
    int escAfter = -1;   // escPressed answers true from this call on (-1: never)
    int escCalls = 0, refreshes = 0, steps = 0;
    bool started = false, done = false;
    std::vector<std::string> files;
    // escCalls only advances while escAfter is non-negative. With escAfter 0 the first poll
    // already answers true.
    bool escPressed() override { return escAfter >= 0 && ++escCalls > escAfter; }
    void refreshCounters() override { ++refreshes; }
    void showFileStarted(const std::string& s) override { files.push_back(s); }
    void finalAnalysisStart(int32_t) override { started = true; }
    void finalAnalysisStep() override { ++steps; }
    void finalAnalysisDone() override { done = true; }
};

// Splits on '\n' only, so a '\r' stays at the end of its line. Empty middle lines are kept, and a
// trailing newline adds no empty last line: "a\n\nb\n" gives "a", "", "b".
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// The analysis of a MIRNAN run of settings.sourceFile, through the entry point.
inline AnalysisResult analyzeFile(const AnalyzerSettings& settings, AnalysisHost& host) {
    // Converts the settings with analysisSettings, and passes the one source file as a span of a
    // single element.
    return analyze(analysisSettings(settings), std::span(&settings.sourceFile, 1), host);
}

// One analysis of source text held in memory (no files): scanning, then optionally the final
// analysis.
struct Analysis {
    // scanSettings, host and tables are declared before scan, so they exist when the constructor
    // builds the SourceAnalysis on them. Members are destroyed in reverse order, so scan is
    // destroyed before them.
    AnalysisSettings scanSettings;
    FakeHost host;
    AnalysisTables tables;
    std::unique_ptr<SourceAnalysis> scan;
    FailKind scanResult = FailKind::None, finalResult = FailKind::None;

    explicit Analysis(bool xrefReserved = false) {
        scanSettings.keepReservedUses = xrefReserved;
        scan = std::make_unique<SourceAnalysis>(scanSettings, host, tables);
    }
    // Scans one more file of the given text under the given name.
    FailKind scanText(const std::string& text, const std::string& name = "MAIN.LSP") {
        // Each call adds a new file entry, so a second call scans another file into the same
        // tables.
        SourceFileEntry* f = scan->addFile(name);
        std::vector<std::string> lines = splitLines(text);
        size_t i = 0;
        // The reader callback fills line with the next split line and answers true, then false
        // once all lines are used. i is captured by reference so it advances across calls.
        scanResult = scan->analyzeLines(*f, [&](std::string& line) {
            if (i == lines.size()) return false;
            line = lines[i++];
            return true;
        });
        return scanResult;
    }
    FailKind finish(const CompletionLimits& limits = {}) {
        // Runs the final analysis over every file scanned so far; the result is kept as well as
        // returned.
        finalResult = finalAnalysis(host, tables, limits);
        return finalResult;
    }
    // Scans and finishes.
    static std::unique_ptr<Analysis> of(const std::string& text, bool xrefReserved = false) {
        // Neither scan nor final result is checked here; tests read scanResult and finalResult
        // when they need them.
        auto a = std::make_unique<Analysis>(xrefReserved);
        a->scanText(text);
        a->finish();
        return a;
    }

    SymbolRecord* sym(const std::string& upper, const std::string& scopeQualified = "(GLOBAL)") {
        std::string key = upper;
        // Pads with spaces to at least 20 characters but never truncates. A longer name must be
        // passed already cut to 20, and callers pass it upper-cased. "A" becomes "A" plus 19
        // spaces, then "(GLOBAL)".
        key.resize(std::max<size_t>(20, key.size()), ' ');
        return tables.lookupSymbol(key + scopeQualified);
    }
};

inline std::string joinLines(std::span<const int32_t> l) {
    std::string s;
    // Comma-separated with no spaces, such as "1,2,3"; an empty span gives "".
    for (size_t i = 0; i < l.size(); ++i) s += (i ? "," : "") + std::to_string(l[i]);
    return s;
}

// "ref in FOO 3,4; *cal in BAR 5" style summary of a symbol's groups.
inline std::string groups(const SymbolRecord* s) {
    // Within each group, set, call and ref lines are printed in that order, and empty kinds are
    // skipped. A dynamic group is prefixed with "*".
    if (!s) return "<none>";
    std::string out;
    for (const ReferenceGroup* g : s->references) {
        auto part = [&](const char* what, std::span<const int32_t> l) {
            if (l.empty()) return;
            if (!out.empty()) out += "; ";
            out += std::string(g->dynamic ? "*" : "") + what + " in " + g->function->rawName +
                   " " + joinLines(l);
        };
        part("set", g->setLines());
        part("cal", g->callLines());
        part("ref", g->refLines());
    }
    return out;
}

// All warnings of all files: "file KIND name lines" one a line.
inline std::string warnings(const AnalysisTables& t) {
    // Index 0 is empty so that index k holds kind k's label, while each file's warnings are stored
    // at k - 1.
    static const char* const kinds[] = {"", "QuoteNotClosed", "ParenthesesNotClosed",
                                        "TooManyClosing", "FunctionRedefined",
                                        "UndefinedFunction", "UnsetInScope", "ReservedReset",
                                        "DeclaredNeverUsed"};
    std::string out;
    // Output is grouped by file, then by kind in this order, then by the order of the warning keys
    // in each map.
    for (const auto& f : t.fileList)
        for (int k = 1; k <= WarningKindCount; ++k)
            for (const auto& [key, e] : f.warnings[k - 1])
                out += f.shortName + " " + kinds[k] + " " + e.name + " " + joinLines(e.lines) +
                       "\n";
    return out;
}

// A full dump of the tables after the final analysis (for comparing two implementations).
inline std::string dumpTables(const AnalysisTables& t) {
    // The first line gives the four counts, followed by one line per symbol and one indented line
    // per reference group.
    std::ostringstream o;
    o << "functions " << t.functionCount << " symbols " << t.symbolCount << " reserved "
      << t.reservedCount << " warnings " << t.warningCount << "\n";
    for (const auto& [key, s] : t.symbols) {
        o << "[" << key << "] raw=" << s->rawName << " scope=" << s->scope->qualifiedName
          << " dec=" << s->declaredLine << " def=" << static_cast<int>(s->definition) << ":"
          << s->definedLine << " merged=" << s->mergedAway
          << " in=" << (s->definedIn ? s->definedIn->qualifiedName : "-")
          << " ro=" << s->reservedOnly << " ha=" << s->handlerArgument << "\n";
        for (const ReferenceGroup* g : s->references)
            o << "   " << (g->dynamic ? "*" : " ") << g->function->qualifiedName << "@"
              << g->file->shortName << " s" << joinLines(g->setLines()) << " c"
              << joinLines(g->callLines()) << " r" << joinLines(g->refLines()) << " d"
              << joinLines(t.dataLines(g->lines)) << "\n";
    }
    o << warnings(t);
    return o.str();
}

inline std::vector<std::string> hierarchy(const AnalysisTables& t) {
    // Passes four drawing characters, then collects each line of text until next answers false.
    CallHierarchyLines lines(t, {'+', '-', '+', '|'});
    std::vector<std::string> out;
    std::string text;
    while (lines.next(text)) out.push_back(text);
    return out;
}

}  // namespace coretest
