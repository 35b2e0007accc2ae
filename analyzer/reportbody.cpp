/*
 * Writes the report body in a fixed order: the warnings, then each optional section the settings
 * ask for, then the program listing. A break comes before an optional section only when an
 * optional section was written before it. The cross-reference lists are gathered once when any
 * cross-reference is wanted. Only the listing's failure is returned.
 */
#include "analyzer/reportbody.h"

#include <string>
#include <vector>

#include "analyzer/listing.h"
#include "analyzer/sections.h"

namespace analyzer {

FailKind writeReportBody(ReportWriter& out, const AnalyzerSettings& s,
                         const AnalysisResult& result) {
    writeWarnings(out, result);
    // The file hierarchy's break comes from here, because optionalBefore is still false when that
    // section runs.
    if (s.fileHierarchy) out.sectionBreak();
    // Later sections are parted by a break only from an optional section before them.
    bool optionalBefore = false;
    auto section = [&](bool wanted, auto write) {
        if (!wanted) return;
        if (optionalBefore) out.sectionBreak();
        write();
        optionalBefore = true;
    };
    section(s.fileHierarchy, [&] { writeFileHierarchy(out, result); });
    section(s.callHierarchy, [&] { writeCallHierarchy(out, result); });
    // One walk of the symbol table serves every cross-reference.
    XrefLists lists;
    if (s.xrefFunctions || s.xrefSymbols || s.xrefReserved) lists = gatherXrefLists(result);
    section(s.xrefFunctions, [&] { writeFunctionXref(out, result, &lists); });
    section(s.xrefSymbols, [&] { writeSymbolXref(out, result, &lists); });
    section(s.xrefReserved, [&] { writeReservedXref(out, result, &lists); });
    // Without a listing the result is None.
    if (!s.programListing) return FailKind::None;
    // Parallel lists: entry i of names and of encodings describe the same source file, in the
    // order of result.files().
    std::vector<std::string> names;
    std::vector<plat::TextEncoding> encodings;
    for (const SourceFileEntry& f : result.files()) {
        names.push_back(f.fullName);
        encodings.push_back(f.encoding);
    }
    return writeListing(out, s, names, encodings);
}

}  // namespace analyzer
