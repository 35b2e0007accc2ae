// MIRNCK loading: the input after its first two bytes is the source file C:\CK\SRC.LSP; the
// first byte chooses the tab size (2..8) and the line buffer (1K..4K), the second the screen
// width that rows wrap at (10..137 columns).
// Oracles: loading ends with success, or with "line too long" exactly when some line is
// longer than the line buffer, or "not found" for an empty file; the row table has as many
// lines as the text-line rule gives, every line has rows, the rows are in line order and
// their texts lie in the text pool; and wrapping loses or invents nothing: the rows of a line
// show every visible character of its display form (decoded as UTF-8 or Windows-1252 by the
// whole file; tabs as blanks, a control character as ^ and a letter) in order, but for the
// second column of a control character that ends a row.
#include <algorithm>
#include <string>
#include <vector>

#include "checker/loader.h"
#include "fuzz/harness.h"
#include "fuzz/textref.h"
#include "platform/textcode.h"

namespace mirnfuzz {

namespace {

std::string g_file;

void prepare() { g_file = freshFolder("CK") + "/SRC.LSP"; }

// The visible characters of a line's display form (the line decoded as the whole file decides,
// in UTF-8), blanks left out: one unit a character, a control character one unit of two ("^"
// and the letter).
std::vector<std::string> visibleUnits(std::string_view raw, plat::TextEncoding encoding) {
    std::string line;
    plat::sourceToUtf8(raw, encoding, line);
    std::vector<std::string> units;
    for (size_t pos = 0; pos < line.size();) {
        const size_t from = pos;
        const char32_t c = plat::nextUtf8(line, pos);
        if (c == ' ' || c == '\t') continue;
        if (c < 32) units.push_back({'^', static_cast<char>(c + 64)});
        else units.emplace_back(line.substr(from, pos - from));
    }
    return units;
}

// Walks a row's text (blanks left out) over the units of its line from unit `at`. A row may
// end with only the "^" of a control character: its second column is lost at the row end.
bool rowMatches(std::string_view shown, const std::vector<std::string>& units, size_t& at) {
    for (size_t i = 0; i < shown.size(); ++at) {
        if (shown[i] == ' ') {
            ++i;
            --at;
            continue;
        }
        if (at >= units.size()) return false;
        const std::string& u = units[at];
        if (shown.compare(i, u.size(), u) == 0) i += u.size();
        else if (u.size() == 2 && i + 1 == shown.size() && shown[i] == '^') ++i;
        else return false;
    }
    return true;
}

void checkRows(const mirnck::RowTable& table, const TextLines& text,
               plat::TextEncoding encoding) {
    require(table.lineCount == text.lines.size(), "the checker counts another number of lines");
    size_t row = 1;
    for (uint32_t line = 1; line <= table.lineCount; ++line) {
        require(row <= table.lastRow() && table.row(row).lineNumber == line,
                "a line has no row of its own", std::to_string(line));
        require(table.firstRowOfLine(line) == row, "firstRowOfLine misses a line's first row");
        const std::vector<std::string> units = visibleUnits(text.lines[line - 1], encoding);
        size_t at = 0;
        for (; row <= table.lastRow() && table.row(row).lineNumber == line; ++row) {
            const mirnck::DisplayRow& r = table.row(row);
            require(r.textOffset + r.textLength <= table.texts.size(),
                    "a row's text lies outside the pool");
            require(rowMatches(table.text(row), units, at),
                    "a row shows characters its line does not hold there", std::to_string(line));
        }
        require(at == units.size(), "wrapping lost characters of a line", std::to_string(line));
    }
    require(row == table.lastRow() + 1, "rows after the last line");
}

void check(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    writeHostFile(g_file, bytes);
    mirnck::CheckerOptions options;
    options.sourcePath = "C:\\CK\\SRC.LSP";
    options.tabSize = 2 + data[0] % 7;
    options.lineBufferSize = 1024 * (1 + (data[0] >> 3) % 4);
    const int screenCols = 10 + data[1] % 128;

    mirnck::RowTable table;
    const mirnck::LoadFailure failure = mirnck::loadSource(options, screenCols, table, {});
    const TextLines text = splitTextLines(bytes);
    const bool tooLong = std::any_of(text.lines.begin(), text.lines.end(), [&](const auto& l) {
        return l.size() > options.lineBufferSize;
    });
    if (bytes.empty()) {
        require(failure == mirnck::LoadFailure::NotFound, "an empty file is not 'not found'");
        return;
    }
    if (tooLong) {
        require(failure == mirnck::LoadFailure::LineTooLong, "a line too long was loaded");
        return;
    }
    require(failure == mirnck::LoadFailure::None, "loading failed",
            mirnck::failureMessage(failure, 1));
    checkRows(table, text, plat::chooseEncoding(bytes, plat::SourceText::Auto));
}

}  // namespace

const Harness kCheckerHarness = {"checker", prepare, check};

}  // namespace mirnfuzz
