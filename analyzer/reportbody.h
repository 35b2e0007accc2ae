// The body of the report: the sections in their order, with the breaks between them, then the
// program listing. Shared by MIRNAN and the fuzzing pipeline, so both write the same report.
#pragma once
#include "analyzer/host.h"
#include "analyzer/report.h"
#include "analyzer/settings.h"
#include "analyzer/tables.h"

namespace analyzer {

// A section after the hierarchies starts with a break only when one of the optional sections
// before it was written. Returns the failure of the listing (a file that cannot be read).
FailKind writeReportBody(ReportWriter& out, const AnalyzerSettings& s,
                         const AnalysisTables& tables);

}  // namespace analyzer
