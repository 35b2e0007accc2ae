#include "analyzer/analysis.h"

#include <cstdint>

#include "analyzer/externals.h"
#include "analyzer/scanner.h"
#include "platform/paths.h"

namespace analyzer {

namespace {

FailKind analyzeFiles(const AnalysisSettings& settings, std::span<const std::string> files,
                      AnalysisHost& host, AnalysisTables& tables) {
    SourceAnalysis analysis(settings, host, tables);
    // Each named file with its includes before the next: a file met before is not added again.
    for (const std::string& file : files) {
        analysis.addFile(file);
        if (FailKind k = analysis.analyzeFiles(); k != FailKind::None) return k;
    }
    return finalAnalysis(host, tables);
}

}  // namespace

AnalysisSettings analysisSettings(const AnalyzerSettings& s) {
    AnalysisSettings settings;
    settings.includePath = s.searchPathList;
    settings.externalLists.push_back(s.programDirectory + "EXTERNAL.SYM");
    if (!s.sourceFile.empty())
        settings.externalLists.push_back(plat::forceExtension(s.sourceFile, "SYM"));
    settings.sourceText = s.sourceText;
    settings.longestLine = s.lineBufferSize;
    settings.keepReservedUses = s.xrefReserved;
    return settings;
}

AnalysisResult::AnalysisResult() : tables_(std::make_unique<AnalysisTables>()) {}

AnalysisResult analyze(const AnalysisSettings& settings, std::span<const std::string> files,
                       AnalysisHost& host) {
    AnalysisResult result;
    AnalysisTables& tables = *result.tables_;
    host.watch(tables);
    std::vector<ExternalEntry> entries;
    for (const std::string& list : settings.externalLists) readExternalFile(list, entries);
    for (const ExternalEntry& entry : entries) tables.externals.add(entry);
    result.failure_ = analyzeFiles(settings, files, host, tables);
    return result;
}

std::vector<WarningRecord> AnalysisResult::warnings() const {
    std::vector<WarningRecord> records;
    for (const SourceFileEntry& file : files())
        for (int k = 1; k <= WarningKindCount; ++k) {
            const auto kind = static_cast<WarningKind>(k);
            for (const auto& [key, entry] : file.warningList(kind))
                for (int32_t line : entry.lines)
                    records.push_back({kind, entry.name, &file, line});
        }
    return records;
}

std::vector<FunctionInfo> AnalysisResult::functions() const {
    const AnalysisTables& t = *tables_;
    const auto records = static_cast<size_t>(t.functionRecordCount());
    std::vector<FunctionInfo> list;
    // By function record: its callees, and the last function listed with it as a caller
    // (a caller's groups in several files are one caller).
    std::vector<std::vector<const SymbolRecord*>> callees(records);
    std::vector<size_t> calledLast(records, SIZE_MAX);
    for (const SymbolRecord* s : symbols()) {
        if (s->mergedAway || s->reservedOnly || s->definition == Definition::None) continue;
        FunctionInfo& f = list.emplace_back(FunctionInfo{s, s->rawName, nullptr, 0, {}, {}});
        if (s->definition == Definition::Defined && s->definedIn != nullptr) {
            f.file = s->definedIn->file;
            f.line = s->definedLine;
        }
        for (const ReferenceGroup* g : s->references) {
            const auto caller = static_cast<size_t>(g->functionId);
            if (g->callLines().empty() || calledLast[caller] == list.size()) continue;
            calledLast[caller] = list.size();
            f.callers.push_back(g->function);
            callees[caller].push_back(s);
        }
    }
    // A name defined in several scopes shows the callees of its first record, as the report.
    for (FunctionInfo& f : list) {
        const std::vector<FunctionRecord*>& byName = t.callerListByNameId(f.symbol->nameId);
        if (!byName.empty()) f.callees = callees[static_cast<size_t>(byName.front()->id)];
    }
    return list;
}

}  // namespace analyzer
