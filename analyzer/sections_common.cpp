// Column bookkeeping, place names and connecting lines shared by the report sections.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "analyzer/sections.h"
#include "analyzer/tables.h"
#include "platform/paths.h"

namespace analyzer {

void writeTitleBlock(ReportWriter& out, const std::string& title) {
    const std::string rule(title.size(), out.lineChars().horizontal);
    const std::string& marginText = out.leftMarginText();
    out.writeText(marginText + rule);
    out.endLine();
    out.writeText(marginText + title);
    out.endLine();
    out.writeText(marginText + rule);
    out.endLine();
}

size_t formatDecimal(char* out, int32_t value) {
    return static_cast<size_t>(std::to_chars(out, out + 11, value).ptr - out);
}

void writeLineNumbers(ReportWriter& out, std::span<const int32_t> lines, int& column,
                      int continuationColumn) {
    thread_local std::string text;
    text.clear();
    appendLineNumbers(out, text, lines, column, continuationColumn);
    out.writeText(text);
}

void appendLineNumbers(ReportWriter& out, std::string& text, std::span<const int32_t> lines,
                       int& column, int continuationColumn) {
    // Numbers are formatted in place, a batch of them added to the text at once: this runs
    // for every group of every symbol.
    const int pageWidth = out.pageWidth();
    char batch[256];
    size_t used = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (used > sizeof batch - 16) {   // room for a number and its comma
            text.append(batch, used);
            used = 0;
        }
        char* number = batch + used;
        const size_t length = formatDecimal(number, lines[i]);
        const int width = static_cast<int>(length) + 1;   // the comma counts always
        if (pageWidth < column + width) {
            text.append(batch, used);
            out.writeLine(text);
            text.assign(static_cast<size_t>(std::max(continuationColumn, 0)), ' ');
            column = continuationColumn;
            std::memmove(batch, number, length);
            used = 0;
        }
        used += length;
        if (i + 1 < lines.size()) batch[used++] = ',';
        column += width;
    }
    text.append(batch, used);
}

void writeListName(ReportWriter& out, const std::string& name, int& column,
                   int continuationColumn, bool& firstOnLine) {
    std::string text;
    appendListName(out, text, name, column, continuationColumn, firstOnLine);
    out.writeText(text);
}

void appendListName(ReportWriter& out, std::string& text, std::string_view name, int& column,
                    int continuationColumn, bool& firstOnLine) {
    if (out.pageWidth() < static_cast<int>(name.size()) + column + 2) {
        out.writeLine(text);
        text.assign(static_cast<size_t>(std::max(continuationColumn, 0)), ' ');
        column = continuationColumn;
        firstOnLine = true;
    }
    if (!firstOnLine) {
        text.push_back(' ');
        ++column;
    }
    text.append(name);
    column += static_cast<int>(name.size());
    firstOnLine = false;
}

std::string placeName(const FunctionRecord* record, bool withFile, bool severalFiles) {
    std::string text;
    appendPlaceName(text, record, withFile, severalFiles);
    return text;
}

void appendPlaceName(std::string& text, const FunctionRecord* record, bool withFile,
                     bool severalFiles) {
    if (record == nullptr || record->isRoot) {
        text.append("(global)");
        return;
    }
    if (severalFiles && withFile && record->file != nullptr) {
        const std::string& shortName = record->file->shortName;
        text.append(shortName, 0, shortName.find('.'));
        text.push_back(' ');
    }
    text.append(record->rawName);
}

void connectHierarchyLines(std::vector<std::string>& lines, ReportWriter::LineChars chars) {
    // Columns of the upward walks still running, oldest first: at every line the walks act in
    // the order in which they started, as if each had run on its own to its end before the
    // next began. A second walk in a column that already has one changes nothing more (it
    // would stop no later and set the same characters), so it is not kept.
    std::vector<size_t> open;
    for (size_t k = lines.size(); k-- > 0;) {
        std::string& text = lines[k];
        size_t kept = 0;
        for (size_t column : open) {
            if (text.size() <= column || text[column - 1] != ' ') continue;   // walk ends
            text[column] = text[column] == chars.corner ? chars.tee : chars.vertical;
            open[kept++] = column;
        }
        open.resize(kept);
        const size_t corner = text.find(chars.corner);
        if (corner != std::string::npos && corner > 0 &&
            std::find(open.begin(), open.end(), corner) == open.end()) {
            open.push_back(corner);
        }
    }
}

}  // namespace analyzer
