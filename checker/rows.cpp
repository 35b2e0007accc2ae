#include "checker/rows.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "analyzer/lexical.h"
#include "platform/textcode.h"

namespace mirnck {

CharKind scanChar(ScanState& s, uint8_t c) {
    // A quote after a single backslash is escaped; after two backslashes it is not.
    if (!s.inComment && c == '"' && !lexical::quoteEscaped(s.prev, s.prevPrev))
        s.inString = !s.inString;
    if (!s.inString && c == ';') s.inComment = true;
    CharKind kind;
    if (s.inComment) {
        kind = CharKind::Comment;
    } else if (c == '(' && !s.inString) {
        ++s.openCount;
        kind = CharKind::Open;
    } else if (c == ')' && !s.inString) {
        ++s.closeCount;
        if (s.closeCount > s.openCount) s.unbalanced = true;
        kind = CharKind::Close;
    } else if (s.inString || c == '"') {
        kind = CharKind::String;
    } else {
        kind = CharKind::Text;
    }
    s.prevPrev = s.prev;
    s.prev = c;
    return kind;
}

void scanText(ScanState& state, std::string_view text) {
    for (char c : text) scanChar(state, static_cast<uint8_t>(c));
}

ScanState RowTable::stateAfter(size_t index) const {
    ScanState s;
    if (index < 1 || index > rows.size()) return s;
    const DisplayRow& r = row(index);
    s.openCount = r.openCount;
    s.closeCount = r.closeCount;
    s.inString = r.inString;
    s.unbalanced = r.unbalanced;
    s.inComment = r.inComment;
    return s;
}

ScanState RowTable::stateBefore(size_t index) const {
    ScanState s = stateAfter(index - 1);
    if (index < 2 || index > rows.size()) return s;
    const uint32_t line = row(index).lineNumber;
    int got = 0;
    for (size_t i = index - 1; i >= 1 && got < 2 && row(i).lineNumber == line; --i) {
        const std::string_view t = text(i);
        for (size_t j = t.size(); j > 0 && got < 2; --j, ++got)
            (got == 0 ? s.prev : s.prevPrev) = static_cast<uint8_t>(t[j - 1]);
    }
    return s;
}

size_t RowTable::firstRowOfLine(uint32_t line) const {
    if (rows.empty()) return 0;
    // A line's first row never has an index below its line number; rows are in line order.
    size_t from = std::min<size_t>(std::max<uint32_t>(line, 1), rows.size()) - 1;
    auto it = std::lower_bound(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end(), line,
                               [](const DisplayRow& r, uint32_t l) { return r.lineNumber < l; });
    if (it == rows.end()) return rows.size();
    return static_cast<size_t>(it - rows.begin()) + 1;
}

namespace {

// The segment cut with a work string of Char: char when the bytes it can reach are plain ASCII
// (one byte a character, the common case), char32_t for UTF-8 text.
template <typename Char>
std::string cutSegment(std::string_view line, size_t& pos, int width, int tabSize) {
    // Column c of the work string is work[c - 1]; it starts out all blanks. A character of
    // several UTF-8 bytes takes one column. One buffer serves every segment of a load.
    thread_local std::basic_string<Char> work;
    work.assign(static_cast<size_t>(width + tabSize + 2), Char{' '});
    const size_t start = pos;
    size_t breakPos = start, lastPos = start;
    int col = 1, breakCol = 1, lastCol = 1;
    while (pos < line.size() && col < width) {
        const auto b = static_cast<uint8_t>(line[pos]);
        const char32_t u = sizeof(Char) == 1 ? line[pos++] : plat::nextUtf8(line, pos);
        // pos is now after the character.
        if (lexical::isDelimiter(b)) {
            breakPos = pos;
            breakCol = col;
        }
        lastPos = pos;
        lastCol = col;
        if (u == '\t') {
            col += tabSize;
        } else if (u < 32) {
            work[static_cast<size_t>(col - 1)] = Char{'^'};
            work[static_cast<size_t>(col)] = static_cast<Char>(u + 64);
            col += 2;
        } else {
            work[static_cast<size_t>(col - 1)] = static_cast<Char>(u);
            ++col;
        }
    }
    if (col > width) {
        pos = breakPos;
        col = breakCol;
    } else if (pos < line.size() && !(lexical::isDelimiter(static_cast<uint8_t>(line[pos])) &&
                                      lexical::isDelimiter(static_cast<uint8_t>(line[pos - 1])))) {
        pos = breakPos;
        col = breakCol;
    }
    if (pos == start) {   // no break character taken: cut after the last character
        pos = lastPos;
        col = lastCol;
    }
    size_t n = static_cast<size_t>(col);
    while (n > 0 && static_cast<char32_t>(work[n - 1]) <= 32) --n;
    if constexpr (sizeof(Char) == 1) {
        return std::string(work.data(), n);
    } else {
        std::string text;
        for (size_t i = 0; i < n; ++i) plat::appendUtf8(text, work[i]);
        return text;
    }
}

}  // namespace

std::string nextSegment(std::string_view line, size_t& pos, int width, int tabSize) {
    width = std::max(width, 2);   // a segment always takes at least one character
    // A segment reads at most width characters and the byte after them.
    const bool plain = !plat::hasHighBytes(line.substr(pos, static_cast<size_t>(width) + 1));
    return plain ? cutSegment<char>(line, pos, width, tabSize)
                 : cutSegment<char32_t>(line, pos, width, tabSize);
}

RowLoader::RowLoader(RowTable& table, int tabSize, int widthBase)
    : table_(table), tabSize_(tabSize), widthBase_(widthBase) {}

bool RowLoader::startRow() {
    try {
        DisplayRow row;
        row.lineNumber = table_.lineCount;
        table_.rows.push_back(row);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void RowLoader::storeState(DisplayRow& row, uint16_t indent) const {
    row.openCount = state_.openCount;
    row.closeCount = state_.closeCount;
    row.inString = state_.inString;
    row.unbalanced = state_.unbalanced;
    row.inComment = state_.inComment;
    row.indent = indent;
}

bool RowLoader::addLine(std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    ++table_.lineCount;
    if (!startRow()) return false;
    state_.forgetChars();

    size_t pos = 0;
    int columns = 0;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
        columns += line[pos] == '\t' ? tabSize_ : 1;
        ++pos;
    }
    // At least 20 columns stay for the text however deep the indentation.
    const int indent = std::min(columns, std::max(0, widthBase_ - 25));
    state_.inComment = false;   // a comment ends with its line; a string does not

    if (pos >= line.size()) {
        storeState(table_.rows.back(), 0);
        return true;
    }
    const int width = widthBase_ - indent - 5;
    for (;;) {
        std::string segment = nextSegment(line, pos, width, tabSize_);
        scanText(state_, segment);
        DisplayRow& row = table_.rows.back();
        if (!segment.empty()) {
            try {
                row.textOffset = table_.texts.size();
                table_.texts.append(segment);
            } catch (const std::bad_alloc&) {
                return false;
            } catch (const std::length_error&) {
                return false;
            }
            row.textLength = static_cast<uint16_t>(segment.size());
        }
        storeState(row, static_cast<uint16_t>(indent));
        if (pos >= line.size()) break;
        if (!startRow()) return false;
    }
    return true;
}

}  // namespace mirnck
