// The report sections between the page header and the listing: the warnings, the two
// hierarchies and the three cross-references. Each writes its whole section (heading, body,
// closing empty line) through the report stream; the order of the sections and the breaks
// between them belong to the report driver.
#pragma once
#include <cstdint>

#include "analyzer/report.h"
#include "analyzer/settings.h"

namespace analyzer {

struct AnalysisTables;

// What a section writer tells the driver.
struct SectionResult {
    bool written = false;   // the section was written (the next one needs a sectionBreak)
    int32_t entries = 0;    // entries listed (warnings, hierarchy lines, cross-reference entries)
};

// " n WARNINGS REPORTED", then per file and kind the names with their line numbers; always
// written.
SectionResult writeWarnings(ReportWriter& out, const AnalyzerSettings& settings,
                            const AnalysisTables& tables);

// " FILE HIERARCHY - USER DEFINED FUNCTIONS ": every file and its definitions, with
// connecting lines.
SectionResult writeFileHierarchy(ReportWriter& out, const AnalyzerSettings& settings,
                                 const AnalysisTables& tables);

// " FUNCTION CALL HIERARCHY - DYNAMIC SCOPE ": the completed call tree from " global".
SectionResult writeCallHierarchy(ReportWriter& out, const AnalyzerSettings& settings,
                                 const AnalysisTables& tables);

// " CROSS-REFERENCE OF n USER DEFINED FUNCTIONS ", with "decs" and "uses" lines; sets the
// progress cadence to 8 lines while it runs and back to 64 after.
SectionResult writeFunctionXref(ReportWriter& out, const AnalyzerSettings& settings,
                                const AnalysisTables& tables);

// " CROSS-REFERENCE OF n USER DEFINED SYMBOLS ".
SectionResult writeSymbolXref(ReportWriter& out, const AnalyzerSettings& settings,
                              const AnalysisTables& tables);

// " CROSS-REFERENCE OF n RESERVED LISP SUBRS AND SYMBOLS ".
SectionResult writeReservedXref(ReportWriter& out, const AnalyzerSettings& settings,
                                const AnalysisTables& tables);

}  // namespace analyzer
