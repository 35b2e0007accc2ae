#include "analyzer/analysis.h"

#include <cstdint>

#include "analyzer/externals.h"
#include "analyzer/scanner.h"
#include "platform/paths.h"

namespace analyzer {

namespace {

// The stages still read MIRNAN's settings record: the fields they use, filled from these.
AnalyzerSettings stageSettings(const AnalysisSettings& s) {
    AnalyzerSettings stage;
    stage.searchPathList = s.includePath;
    stage.sourceText = s.sourceText;
    stage.lineBufferSize = s.longestLine;
    stage.xrefReserved = s.keepReservedUses;
    stage.boxDrawingLines = s.boxDrawingLines;
    return stage;
}

// Makes the scanner look an include up beside the file that holds it: as each file starts,
// the search path the scanner reads (the stage settings it holds) becomes that file's folder
// followed by the settings' own path. The files start in the order of the file list.
class BesideFileHost : public AnalysisHost {
public:
    BesideFileHost(AnalysisHost& inner, AnalyzerSettings& stage)
        : inner_(inner), stage_(stage), path_(stage.searchPathList) {
        escStride_ = 4096;   // the inner host is asked through this one
    }
    bool escPressed() override { return inner_.escPressed(); }
    void refreshCounters() override { inner_.refreshCounters(); }
    void showFileStarted(const std::string& shortName) override {
        const SourceFileEntry& file = tables()->fileList[started_++];
        stage_.searchPathList.assign(1, plat::justPathName(file.fullName));
        stage_.searchPathList.insert(stage_.searchPathList.end(), path_.begin(), path_.end());
        inner_.showFileStarted(shortName);
    }
    void finalAnalysisStart(int32_t defined) override { inner_.finalAnalysisStart(defined); }
    void finalAnalysisStep() override { inner_.finalAnalysisStep(); }
    void finalAnalysisDone() override { inner_.finalAnalysisDone(); }

private:
    AnalysisHost& inner_;
    AnalyzerSettings& stage_;
    const std::vector<std::string> path_;
    size_t started_ = 0;
};

FailKind analyzeFiles(const AnalyzerSettings& stage, std::span<const std::string> files,
                      AnalysisHost& host, AnalysisTables& tables) {
    SourceAnalysis analysis(stage, host, tables);
    // Each named file with its includes before the next: a file met before is not added again.
    for (const std::string& file : files) {
        analysis.addFile(file);
        if (FailKind k = analysis.analyzeFiles(); k != FailKind::None) return k;
    }
    return finalAnalysis(stage, host, tables);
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
    settings.boxDrawingLines = s.boxDrawingLines;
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
    AnalyzerSettings stage = stageSettings(settings);
    if (settings.includeBesideFile) {
        BesideFileHost beside(host, stage);
        beside.watch(tables);
        result.failure_ = analyzeFiles(stage, files, beside, tables);
    } else {
        result.failure_ = analyzeFiles(stage, files, host, tables);
    }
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
        if (s->rawName.empty() || s->reservedOnly || s->definedLine == 0) continue;
        FunctionInfo& f = list.emplace_back(FunctionInfo{s, s->rawName, nullptr, 0, {}, {}});
        if (s->definedLine > 0 && s->definedIn != nullptr) {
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
