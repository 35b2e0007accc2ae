/*
 * Splits bytes into lines in one pass. The first CR or LF fixes the file kind for the rest of the
 * input, and the two predicates scan the split lines for bytes that would read back differently.
 */
#include "fuzz/textref.h"

namespace mirnfuzz {

TextLines splitTextLines(std::string_view bytes) {
    TextLines out;
    std::string line;
    bool lineStarted = false;   // some byte of the current line has been seen
    auto endLine = [&] {
        out.lines.push_back(line);
        line.clear();
        lineStarted = false;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool lfNext = i + 1 < bytes.size() && bytes[i + 1] == '\n';
        // A Ctrl-Z inside a line is kept as an ordinary byte.
        if (!lineStarted && c == '\x1a') return out;
        if (c == '\r' && out.kind == TextKind::Unknown) out.kind = TextKind::Dos;
        if (c == '\n' && out.kind == TextKind::Unknown) out.kind = TextKind::Unix;
        // For example, in "A\r\nB" the CR marks the file as DOS, the LF is skipped, and the lines
        // are A and B. In a Unix file, "A\rB\n" keeps its CR inside line "A\rB".
        if (c == '\r' && (out.kind == TextKind::Dos || lfNext)) {
            if (lfNext) ++i;
            endLine();
        } else if (c == '\n' && out.kind == TextKind::Unix) {
            endLine();
        } else {
            line += c;
            lineStarted = true;
        }
    }
    // An empty input gives no lines and kind Unknown. A last line made only of Ctrl-Z never
    // starts, so nothing is added for it.
    if (lineStarted) {
        while (!line.empty() && line.back() == '\x1a') line.pop_back();
        out.lines.push_back(line);
    }
    return out;
}

bool holdsCarriageReturn(const TextLines& text) {
    for (const std::string& line : text.lines)
        if (line.find('\r') != std::string::npos) return true;
    return false;
}

bool holdsLineEndByte(const TextLines& text) {
    for (const std::string& line : text.lines)
        if (line.find_first_of("\r\n") != std::string::npos) return true;
    return false;
}

}  // namespace mirnfuzz
