// FILE HIERARCHY and FUNCTION CALL HIERARCHY: trees drawn with the report's line characters.
#include "analyzer/analysis.h"
#include "analyzer/sections.h"

namespace analyzer {

namespace {

constexpr size_t kHierarchyWidth = 80;   // a FILE HIERARCHY line is cut there

// An entry's line before the connecting lines are drawn. A file's starts with the corner (the
// main file's with a character never printed, so that no connecting line goes up from it); a
// function's stands three columns further in for each depth and ends with its lines.
std::string entryText(const HierarchyEntry& e, ReportWriter::LineChars chars) {
    std::string text(1, ' ');
    if (!e.function) {
        text += e.file->index == 0 ? '\x01' : chars.corner;
        text += "File " + e.file->fullName;
    } else {
        text.append(static_cast<size_t>(e.depth - 1) * 3, ' ');
        text += chars.corner;
        text.append(2, chars.horizontal);
        text += e.rawName + " (" + std::to_string(e.firstLine);
        if (e.closed) text += '-' + std::to_string(e.lastLine) + ')';
    }
    if (text.size() > kHierarchyWidth) text.resize(kHierarchyWidth);
    return text;
}

}  // namespace

int32_t writeFileHierarchy(ReportWriter& out, const AnalysisResult& result) {
    const AnalysisTables& tables = result.tables();
    const ReportWriter::LineChars chars = out.lineChars();
    writeTitleBlock(out, " FILE HIERARCHY - USER DEFINED FUNCTIONS ");

    std::vector<std::string> lines;
    lines.reserve(tables.fileHierarchy.size());
    for (const HierarchyEntry& entry : tables.fileHierarchy) lines.push_back(entryText(entry, chars));
    connectHierarchyLines(lines, chars);

    std::string line;   // margin, blank and text, made in one kept buffer
    for (std::string& text : lines) {
        // A file line (" " + corner + "File ...") loses its first two characters, so that
        // "File " stands right after the margin's blank and its functions one column further.
        if (text.size() >= 3 && text[1] != ' ' && text[2] != ' ' && text[2] != chars.horizontal) {
            text.erase(0, 2);
        }
        const size_t end = text.find_last_not_of(' ');
        line.assign(out.leftMarginText());
        line.push_back(' ');
        line.append(text, 0, end == std::string::npos ? 0 : end + 1);
        out.writeLine(line);
    }
    out.endLine();
    return static_cast<int32_t>(lines.size());
}

int32_t writeCallHierarchy(ReportWriter& out, const AnalysisResult& result) {
    const AnalysisTables& tables = result.tables();
    const ReportWriter::LineChars chars = out.lineChars();
    writeTitleBlock(out, " FUNCTION CALL HIERARCHY - DYNAMIC SCOPE ");
    out.writeText(out.leftMarginText() + " global");
    out.endLine();

    // The lines come one at a time, connecting lines drawn, so that a tree whose shared
    // subtrees unfold into many lines never has to be held whole.
    int32_t count = 0;
    if (tables.callTreeRoot != nullptr) {
        CallHierarchyLines lines(tables, {chars.corner, chars.horizontal, chars.tee,
                                          chars.vertical});
        std::string text, line;
        while (lines.next(text)) {
            line.assign(out.leftMarginText());
            line.push_back(' ');
            line.append(text);
            out.writeLine(line);
            ++count;
        }
    }
    out.endLine();
    return count;
}

}  // namespace analyzer
