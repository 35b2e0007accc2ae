#include "analyzer/reportbody.h"

#include <string>
#include <vector>

#include "analyzer/listing.h"
#include "analyzer/sections.h"

namespace analyzer {

FailKind writeReportBody(ReportWriter& out, const AnalyzerSettings& s,
                         const AnalysisTables& tables) {
    writeWarnings(out, s, tables);
    bool fileWritten = false, anyWritten = false;
    if (s.fileHierarchy) {
        out.sectionBreak();
        fileWritten = writeFileHierarchy(out, s, tables).written;
        anyWritten = fileWritten;
    }
    if (s.callHierarchy) {
        if (fileWritten) out.sectionBreak();
        anyWritten = writeCallHierarchy(out, s, tables).written || anyWritten;
    }
    // One walk of the symbol table serves every cross-reference.
    XrefLists lists;
    if (s.xrefFunctions || s.xrefSymbols || s.xrefReserved) lists = gatherXrefLists(tables);
    if (s.xrefFunctions) {
        if (anyWritten) out.sectionBreak();
        anyWritten = writeFunctionXref(out, s, tables, &lists).written || anyWritten;
    }
    if (s.xrefSymbols) {
        if (anyWritten) out.sectionBreak();
        anyWritten = writeSymbolXref(out, s, tables, &lists).written || anyWritten;
    }
    if (s.xrefReserved) {
        if (anyWritten) out.sectionBreak();
        writeReservedXref(out, s, tables, &lists);
    }
    if (!s.programListing) return FailKind::None;
    std::vector<std::string> names;
    std::vector<plat::TextEncoding> encodings;
    for (const SourceFileEntry& f : tables.fileList) {
        names.push_back(f.fullName);
        encodings.push_back(f.encoding);
    }
    return writeListing(out, s, names, encodings);
}

}  // namespace analyzer
