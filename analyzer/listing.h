// The numbered program listing at the end of the report: every analyzed file read again with
// the analyzer's line reader, tabs expanded, control characters shown as ^X, long lines
// wrapped after delimiters.
#pragma once
#include <string>
#include <vector>

#include "analyzer/host.h"
#include "analyzer/report.h"
#include "analyzer/settings.h"

namespace analyzer {

// One piece of a source line cut for at most `width` output columns, starting at `position`
// (advanced past the piece). Returns the output columns of the piece.
std::string cutPiece(const std::string& line, size_t& position, int width, int tabSize);

// Writes the listing of one line (CP437): number, indentation and its pieces. chars, when
// given, are the line's characters (one a column) where CP437 lacks some of them; the pieces
// then also go out in UTF-8 with them.
void writeListingLine(ReportWriter& out, const AnalyzerSettings& settings, int64_t number,
                      const std::string& line, const std::u32string* chars = nullptr);

// Lists every file in order, each decoded as the analysis decoded it (encodings[i]; a file
// without an entry is decided now by the same rule). Returns the failure that ends the run
// (ReadError, LineTooLong, CloseError) or None.
FailKind writeListing(ReportWriter& out, const AnalyzerSettings& settings,
                      const std::vector<std::string>& fullNames,
                      const std::vector<plat::TextEncoding>& encodings = {});

}  // namespace analyzer
