// The first section of every report: the problems found, file by file and kind by kind.
#include <cstring>

#include "analyzer/analysis.h"
#include "analyzer/sections.h"
#include "platform/paths.h"

namespace analyzer {

namespace {

// Only these three kinds print their line numbers on the heading's own line; every other kind
// lists names under its heading.
bool isLineLevel(WarningKind kind) {
    return kind == WarningKind::QuoteNotClosed || kind == WarningKind::ParenthesesNotClosed ||
           kind == WarningKind::TooManyClosing;
}

// Writes one kind's heading after the margin, then its entries; numbers that pass the page width
// continue on a new line six columns past the margin.
void writeKind(ReportWriter& out, WarningKind kind, const WarningList& list) {
    const int margin = out.leftMargin();
    const char* heading = warningHeading(kind);
    const int continuationColumn = margin + 6;
    out.writeText(out.leftMarginText());
    out.writeText(heading);
    if (isLineLevel(kind)) {
        // The entry "." only carries line numbers; they follow the heading.
        int column = margin + static_cast<int>(std::strlen(heading));
        for (const auto& [key, entry] : list) {
            writeLineNumbers(out, entry.lines, column, continuationColumn);
            out.endLine();
        }
        return;
    }
    out.endLine();
    for (const auto& [key, entry] : list) {
        out.writeText(out.leftMarginText());
        out.writeText("    ");
        out.writeText(entry.name);
        out.writeText(" ");
        // The column counts the four blanks, the name and the blank after it: with margin 2 and
        // name "FOO" the numbers start at column 2 + 3 + 5 = 10.
        int column = margin + static_cast<int>(entry.name.size()) + 5;
        writeLineNumbers(out, entry.lines, column, continuationColumn);
        out.endLine();
    }
}

}  // namespace

int32_t writeWarnings(ReportWriter& out, const AnalysisResult& result) {
    const std::deque<SourceFileEntry>& files = result.files();
    // The head counts the entries that follow, so it always agrees with the list.
    int32_t count = 0;
    // The total is the sum of every list's entries across all files and kinds, so it is known
    // before the title is written.
    for (const SourceFileEntry& file : files)
        for (const WarningList& list : file.warnings) count += static_cast<int32_t>(list.size());
    writeTitleBlock(out, " " + plat::longToString(count) + " WARNINGS REPORTED ");
    const std::string& marginText = out.leftMarginText();
    if (count == 0) {
        out.writeText(marginText + " No problems found.");
        out.endLine();
        return 0;
    }
    const bool severalFiles = files.size() > 1;
    for (const SourceFileEntry& file : files) {
        // A file without warnings gets no name line either.
        if (!file.hasWarnings()) continue;
        // The file's name, after an empty line, is shown only when the report covers more than one
        // file.
        if (severalFiles) {
            out.endLine();
            out.writeText(marginText + file.fullName);
            out.endLine();
        }
        // Kinds are written in ascending numeric order starting at 1.
        for (int kind = 1; kind <= WarningKindCount; ++kind) {
            const WarningKind k = static_cast<WarningKind>(kind);
            const WarningList& list = file.warningList(k);
            if (!list.empty()) writeKind(out, k, list);
        }
    }
    out.endLine();
    return count;
}

}  // namespace analyzer
