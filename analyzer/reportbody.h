// The body of the report: the sections in their order, with the breaks between them, then the
// program listing. Shared by MIRNAN and the fuzzing pipeline, so both write the same report.
#pragma once
#include "analyzer/analysis.h"
#include "analyzer/report.h"
#include "analyzer/settings.h"

namespace analyzer {

// The sections the settings ask for, from the analysis result. Returns the failure of the
// listing (a file that cannot be read).
FailKind writeReportBody(ReportWriter& out, const AnalyzerSettings& s,
                         const AnalysisResult& result);

}  // namespace analyzer
