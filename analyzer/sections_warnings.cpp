// The first section of every report: the problems found, file by file and kind by kind.
#include <cstring>
#include <span>
#include <vector>

#include "analyzer/analysis.h"
#include "analyzer/sections.h"
#include "platform/paths.h"

namespace analyzer {

namespace {

bool isLineLevel(WarningKind kind) {
    return kind == WarningKind::QuoteNotClosed || kind == WarningKind::ParenthesesNotClosed ||
           kind == WarningKind::TooManyClosing;
}

// The length of the entry that starts at records[i]: one name of one kind in one file.
size_t entryLength(std::span<const WarningRecord> records, size_t i) {
    const WarningRecord& first = records[i];
    size_t end = i + 1;
    while (end < records.size() && records[end].file == first.file &&
           records[end].kind == first.kind && records[end].name.data() == first.name.data())
        ++end;
    return end - i;
}

// A kind's heading; the line numbers of a line-level kind follow it on its line, the names
// of the others come on lines of their own.
void writeHeading(ReportWriter& out, WarningKind kind) {
    out.writeText(out.leftMarginText());
    out.writeText(warningHeading(kind));
    if (!isLineLevel(kind)) out.endLine();
}

void writeEntry(ReportWriter& out, std::span<const WarningRecord> entry,
                std::vector<int32_t>& lines) {
    const int margin = out.leftMargin();
    const WarningKind kind = entry.front().kind;
    int column = margin + static_cast<int>(std::strlen(warningHeading(kind)));
    if (!isLineLevel(kind)) {
        out.writeText(out.leftMarginText());
        out.writeText("    ");
        out.writeText(entry.front().name);
        out.writeText(" ");
        column = margin + static_cast<int>(entry.front().name.size()) + 5;
    }
    lines.clear();
    for (const WarningRecord& w : entry) lines.push_back(w.line);
    writeLineNumbers(out, lines, column, margin + 6);
    out.endLine();
}

}  // namespace

int32_t writeWarnings(ReportWriter& out, const AnalysisResult& result) {
    const std::vector<WarningRecord> records = result.warnings();
    // The head counts the entries that follow, so it always agrees with the list.
    int32_t count = 0;
    for (size_t i = 0; i < records.size(); i += entryLength(records, i)) ++count;
    writeTitleBlock(out, " " + plat::longToString(count) + " WARNINGS REPORTED ");
    const std::string& marginText = out.leftMarginText();
    if (count == 0) {
        out.writeText(marginText + " No problems found.");
        out.endLine();
        return 0;
    }
    const bool severalFiles = result.files().size() > 1;
    std::vector<int32_t> lines;
    const WarningRecord* previous = nullptr;
    for (size_t i = 0; i < records.size();) {
        const WarningRecord& first = records[i];
        const bool newFile = previous == nullptr || previous->file != first.file;
        if (newFile && severalFiles) {
            out.endLine();
            out.writeText(marginText + first.file->fullName);
            out.endLine();
        }
        if (newFile || previous->kind != first.kind) writeHeading(out, first.kind);
        const size_t length = entryLength(records, i);
        writeEntry(out, std::span(records).subspan(i, length), lines);
        previous = &first;
        i += length;
    }
    out.endLine();
    return count;
}

}  // namespace analyzer
