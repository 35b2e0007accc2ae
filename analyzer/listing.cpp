#include "analyzer/listing.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "analyzer/lexical.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/textcode.h"
#include "platform/textlines.h"

namespace analyzer {

namespace {
using lexical::isDelimiter;

// No byte below 32 (a tab or another control character), tested eight bytes at a time: a
// byte b < 32 is the only one for which both b - 32 borrows into its top bit and b's own top
// bit is clear, and with no such byte there is no borrow between the bytes.
bool allPrintable(const char* p, size_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, p + i, 8);
        if (((x - kOnes * 32) & ~x & kTops) != 0) return false;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) < 32) return false;
    }
    return true;
}

// Where the next width - 1 characters hold no tab or control character, each takes one
// column, and the piece follows from them directly, exactly as the column walk of appendPiece
// gives it: the whole rest of the line and a blank when it fits; otherwise the characters up
// to the last delimiter among them (all of them, and a blank, when the cut falls between two
// delimiters; all of them without a blank when there is no delimiter). False when the
// characters are not all printable (or nothing is left): the column walk decides then.
bool appendPlainPiece(const std::string& line, size_t& position, int width,
                      std::string& buffer) {
    const size_t rest = line.size() - std::min(position, line.size());
    if (rest == 0 || width < 2) return false;
    const char* p = line.data() + position;
    const size_t taken = std::min(rest, static_cast<size_t>(width - 1));
    if (!allPrintable(p, taken)) return false;
    size_t k = taken + 1;   // the next free column
    if (taken < rest && !(isDelimiter(static_cast<unsigned char>(p[taken])) &&
                           isDelimiter(static_cast<unsigned char>(p[taken - 1])))) {
        size_t cut = taken;
        while (cut > 0 && !isDelimiter(static_cast<unsigned char>(p[cut - 1]))) --cut;
        k = cut > 0 ? cut : taken;
    }
    const size_t base = buffer.size();
    position += std::min(k, taken);
    buffer.append(p, std::min(k, taken));
    buffer.resize(base + k, ' ');
    return true;
}

// The piece is added to what the buffer already holds (the line head, a continuation's
// indentation), so that a report line is written at once.
void appendPiece(const std::string& line, size_t& position, int width, int tabSize,
                 std::string& buffer) {
    if (appendPlainPiece(line, position, width, buffer)) return;
    const size_t start = position;
    const size_t base = buffer.size();
    // k is the next free output column, counted from 1.
    int k = 1;
    size_t breakPos = start;
    int breakK = 1;
    size_t lastPos = start;
    int lastK = 0;
    // Columns are only ever written past the end (a tab leaves a gap of blanks).
    auto put = [&](int column, char c) {
        const size_t at = base + static_cast<size_t>(column - 1);
        if (buffer.size() < at) buffer.resize(at, ' ');
        buffer.push_back(c);
    };
    auto take = [&](unsigned char c) {
        if (c >= 32) {
            put(k, static_cast<char>(c));
        } else if (c == '\t') {
            k += tabSize - 1;
        } else {
            put(k, '^');
            put(k + 1, static_cast<char>(c + 64));
            ++k;
        }
        ++k;
    };
    while (position < line.size() && (k < width || position == start)) {
        const unsigned char c = static_cast<unsigned char>(line[position]);
        const int first = k;
        take(c);
        // Breaks and the last character end at the last column the character took, so a ^X
        // is never split. A tab ends at its first column: its further blanks may run past
        // the width, and a piece must not.
        const int end = c == '\t' ? first : k - 1;
        if (isDelimiter(c)) {
            breakPos = position + 1;
            breakK = end;
        }
        lastPos = position + 1;
        lastK = end;
        ++position;
    }
    const bool finished = position >= line.size();
    const bool betweenDelimiters =
        !finished && position > 0 && isDelimiter(static_cast<unsigned char>(line[position])) &&
        isDelimiter(static_cast<unsigned char>(line[position - 1]));
    if (k > width || (!finished && !betweenDelimiters)) {
        position = breakPos;
        k = breakK;
    }
    // Every piece takes at least one character, so a narrow page can never loop.
    if (position == start) {
        position = lastPos;
        k = lastK;
    }
    buffer.resize(base + static_cast<size_t>(k), ' ');
}

// The UTF-8 form of a listing line made of a head (line number or indentation) and a piece
// cut from the source characters [from, to): its CP437 form with the characters CP437 lacks,
// which it shows as '?', put back from the decoded line. The columns are those of the cut.
std::string pieceAsUtf8(std::string_view piece, size_t head, const std::u32string& chars,
                        size_t from, size_t to, int tabSize) {
    std::string out;
    size_t done = 0;   // piece bytes already in out
    size_t column = head;   // where the next character of the piece stands
    for (size_t p = from; p < to && column < piece.size(); ++p) {
        const char32_t u = chars[p];
        if (u == '\t') {
            column += static_cast<size_t>(tabSize);
            continue;
        }
        if (u < 32) {   // ^ and a letter
            column += 2;
            continue;
        }
        if (u != U'?' && piece[column] == '?') {
            plat::appendCp437AsUtf8(out, piece.substr(done, column - done));
            plat::appendUtf8(out, u);
            done = column + 1;
        }
        ++column;
    }
    plat::appendCp437AsUtf8(out, piece.substr(done));
    return out;
}

}  // namespace

std::string cutPiece(const std::string& line, size_t& position, int width, int tabSize) {
    std::string buffer;
    appendPiece(line, position, width, tabSize, buffer);
    return buffer;
}

void writeListingLine(ReportWriter& out, const AnalyzerSettings& s, int64_t number,
                      const std::string& line, const std::u32string* chars) {
    // One piece buffer for the whole run: a listing line is cut into pieces millions of times.
    thread_local std::string piece;
    // Margin, then " NNNN  ": the number right-aligned in four columns, wider when it needs
    // more; one write, as a printer gets it.
    char digits[24];
    const auto made = std::to_chars(digits, digits + sizeof digits, number);
    const size_t count = static_cast<size_t>(made.ptr - digits);
    piece.assign(out.leftMarginText());
    piece.push_back(' ');
    if (count < 4) piece.append(4 - count, ' ');
    piece.append(digits, count);
    piece.append("  ");
    int column = out.leftMargin() + 7;
    size_t position = 0;
    size_t b = 0;
    while (b < line.size() && line[b] == ' ') ++b;
    if (column + static_cast<int>(b) > out.pageWidth()) {
        position = b;
        b = 0;
    }
    const int continuation = column + static_cast<int>(b);
    // Each output line (head or indentation, then a piece) is written at once, with its
    // line end.
    if (position >= line.size()) out.writeLine(piece);
    while (position < line.size()) {
        const size_t from = position, head = piece.size();
        appendPiece(line, position, out.pageWidth() - column, s.tabSize, piece);
        if (chars != nullptr)
            out.writeLineUnicode(piece, pieceAsUtf8(piece, head, *chars, from, position, s.tabSize));
        else
            out.writeLine(piece);
        piece.assign(static_cast<size_t>(continuation), ' ');
        column = continuation;
    }
    if (s.doubleSpace) out.endLine(0);
}

namespace {

// The file's name between two rules, on a new page or after three empty lines.
void writeFileHeading(ReportWriter& out, const AnalyzerSettings& s, const std::string& name) {
    if (out.isScreen() || s.pageBreakMode == 'N')
        out.endLine(3);
    else
        out.newPage();
    const std::string rule(name.size() + 18, out.lineChars().horizontal);
    out.writeText(out.leftMarginText() + rule);
    out.endLine(0);
    out.writeText(out.leftMarginText() + " " + name + " PROGRAM LISTING");
    out.endLine(0);
    out.writeText(out.leftMarginText() + rule);
    out.endLine(0);
}

}  // namespace

FailKind writeListing(ReportWriter& out, const AnalyzerSettings& s,
                      const std::vector<std::string>& fullNames,
                      const std::vector<plat::TextEncoding>& encodings) {
    // A report stopped (Esc, or an output given up) writes nothing more: the listing stops
    // reading too, and a later read fault is not taken for the reason it stopped.
    for (size_t i = 0; i < fullNames.size() && !out.failed(); ++i) {
        const std::string& name = fullNames[i];
        plat::DosFile file;
        if (file.open(name, plat::DosFile::Mode::Read) != 0) return FailKind::ReadError;
        plat::TextEncoding encoding;
        if (i < encodings.size()) {
            encoding = encodings[i];
        } else {
            int error = 0;
            encoding = plat::chooseEncoding(file, s.sourceText, error);
            if (error != 0) return FailKind::ReadError;
        }
        writeFileHeading(out, s, name);
        out.setListingActive(true, plat::justFileName(name));
        out.setProgressEvery(32);

        plat::LineReader reader(file, kSourceReadBuffer);
        std::string line, raw, utf8;
        std::u32string chars;   // a line's characters, when CP437 lacks some of them
        while (!out.failed()) {
            plat::LineReader::Status st =
                reader.next(line, static_cast<size_t>(s.lineBufferSize));
            if (st == plat::LineReader::Status::End) break;
            if (st == plat::LineReader::Status::TooLong) return FailKind::LineTooLong;
            if (st == plat::LineReader::Status::Error) return FailKind::ReadError;
            // Plain ASCII is the same in every encoding.
            const bool high = plat::hasHighBytes(line);
            if (high) raw = line;
            const bool kept = !high || plat::sourceToCp437(line, encoding);
            // Trailing blanks go, as in the analysis, so both see the same lines.
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (kept) {
                writeListingLine(out, s, reader.lineNumber(), line);
                continue;
            }
            // One character a column in both forms, so the CP437 cut serves the UTF-8 line.
            plat::sourceToUtf8(raw, encoding, utf8);
            chars.clear();
            for (size_t pos = 0; pos < utf8.size() && chars.size() < line.size();)
                chars.push_back(plat::nextUtf8(utf8, pos));
            writeListingLine(out, s, reader.lineNumber(), line, &chars);
        }
        out.setListingActive(false);
        out.setProgressEvery(64);
        if (file.close() != 0) return FailKind::CloseError;
    }
    return FailKind::None;
}

}  // namespace analyzer
